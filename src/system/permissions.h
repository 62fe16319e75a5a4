// Fquanxian1
// Permission dialog: choose an operator, tick the permissions, grant them.
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

class TFquanxian1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFquanxian1(QWidget *parent = nullptr);

    QComboBox *ComboBox1;
    // CB1..CB9, captioned with the permission names in granting order.
    QCheckBox *CB[9];
    QPushButton *BitBtn1; // "授权"
    QPushButton *BitBtn2; // "全选"
    QPushButton *BitBtn3; // "全否"
    QPushButton *BitBtn4; // "关闭"

public slots:
    // Shows the permissions of the operator chosen in ComboBox1.
    void operatorChosen();
    void grant();
    void checkAll(bool on);

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillOperators();
};
