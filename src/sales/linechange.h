// Fxgxsd1
// Line-change dialog of the sales slip: a line's quantity (returns below zero) or unit price.
#pragma once

#include <QDialog>

class NumberEdit;
class QLineEdit;
class QPushButton;

class TFxgxsd1 : public QDialog
{
    Q_OBJECT
public:
    // Works on the current line of AQxsc1; `noPoints` for the walk-in customer.
    TFxgxsd1(bool quantityMode, bool noPoints, QWidget *parent = nullptr);

    QLineEdit *Edit1;   // 编码
    QLineEdit *Edit2;   // 商品名称
    NumberEdit *Edit3;  // 销售单价
    NumberEdit *Edit4;  // 销售数量
    QLineEdit *Edit5;   // 销售金额
    QPushButton *BitBtn1, *BitBtn2; // 保存 返回

    bool save();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();
    bool m_quantityMode;
    bool m_noPoints;
};
