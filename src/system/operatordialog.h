// Ftjyh1
// Operator dialog: add an operator, change a chosen operator's password, or change my own.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TFtjyh1 : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Add, Edit, ChangeMine };

    // Edit works on the operator list's current row (DM1->AQyhsz1); ChangeMine on the
    // logged-in operator (Session::STyhm).
    explicit TFtjyh1(Mode mode, QWidget *parent = nullptr);

    Mode mode() const { return m_mode; }
    // The marker text of a mode, which is also the dialog's title.
    static QString markerText(Mode mode);

    QLabel *ST1; // hidden mode marker
    QLabel *ST3;
    QLabel *ST4;
    QLineEdit *Edit1;
    QLineEdit *Edit2;
    QLineEdit *Edit3;
    QPushButton *BitBtn1; // "保存"
    QPushButton *BitBtn2; // "关闭"

public slots:
    void save();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mode m_mode;
};
