// Frijie1
// Daily closing "日结": for one sales date, the audited slips with how each was paid, the
// takings per method, the cash the drawer should hold, the receivables written that day and
// the shifts started that day; printed through the report engine.
#pragma once

#include "shell/listwindow.h"
#include "shop/payments.h"
#include "shop/shifts.h"

class QDateEdit;
class QLabel;
class QTableWidget;
class Report;

class TFrijie1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFrijie1(QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // the day closed
    QLabel *Label1;             // the day's figures
    QTableWidget *DBGrid2;      // the day's shifts

    void defaultQuery() override;
    // Shows the day chosen.
    void showDay();
    // The figures as shown, one line each.
    QStringList figureLines() const;
    // The day's shifts as shown, one line each.
    QStringList shiftLines() const;
    // The printed closing: the slips of the day, then the figures.
    Report *buildReport(QObject *parent) const;
    void print(); // 打印

private:
    Payments::DailyClosing m_closing;
    QList<Shifts::DayShift> m_shifts;
};

inline QPointer<TFrijie1> Frijie1;
