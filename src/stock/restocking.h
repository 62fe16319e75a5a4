// Fxgkcfx3
// Restocking dialog: a quick purchase of the current goods from one supplier at its purchase
// price, written as an audited purchase record and booked into stock at the moving average.
#pragma once

#include "store/money.h"

#include <QDialog>

class Dataset;
class NumberEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TFxgkcfx3 : public QDialog
{
    Q_OBJECT
public:
    // Works on the current row of AQkcfx1 (none: its save is refused).
    explicit TFxgkcfx3(QWidget *parent = nullptr);

    QLineEdit *Edit1;                         // 厂商
    QLineEdit *Edit2;                         // 编码
    QLineEdit *Edit3;                         // 商品名称
    QLineEdit *Edit4;                         // 当前库存
    QLabel *Label5;                           // the unit beside the stock
    NumberEdit *Edit5;                        // 补货数量
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 确定 取消 选择厂商

    // The purchase price and the amount it comes to; never shown.
    Money unitPrice() const { return m_price; }
    Money amount() const { return m_amount; }

    void pickSupplier();
    bool save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void recompute();
    QString m_dw;
    Money m_price;
    Money m_amount;
};
