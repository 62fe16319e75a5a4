// Ftixing1
// Birthday reminder: members whose birthday falls on one of the next five days.
#pragma once

#include "shell/listwindow.h"

class QLabel;

class TFtixing1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFtixing1(QWidget *parent = nullptr);

    QLabel *Label1;
    // Lists the members born on today + `days` (0..4).
    void showDay(int days);
    void defaultQuery() override;
    // How many members have a birthday on today or one of the next four days.
    static int birthdayCount(const QDate &today);
    // Status-bar panel that names that count, so an empty day does not read as "nobody".
    static constexpr int FiveDayPanel = 3;

private:
    void print();
};

inline QPointer<TFtixing1> Ftixing1;
