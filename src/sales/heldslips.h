// Fxzxs1
// Held-slip picker: chooses a held (not audited) sales slip to reopen in the sales slip.
#pragma once

#include "shell/listwindow.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFxzxs1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFxzxs1(QWidget *parent = nullptr);

    QLineEdit *Edit1; // 会员卡号
    QLineEdit *Edit2; // 会员姓名
    QCheckBox *CheckBox1; // 日期
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 查询 选择 关闭

    void query();
    // Leaves the chosen slip as the current row of AQxsz1 and closes accepted.
    void choose();
    void defaultQuery() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
