// Fzhaoling1
// Checkout dialog: takes the payment for the slip on the sales slip window, shows the change,
// prints the receipt and saves and posts the slip.
#pragma once

#include "shop/payments.h"
#include "sales/receiptdata.h"

#include <QDialog>
#include <functional>

class NumberEdit;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TFtjxsd1;

class TFzhaoling1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFzhaoling1(TFtjxsd1 *slip);

    QLineEdit *bcjf;     // 本次积分
    QLineEdit *zjf;      // 累计积分
    QLineEdit *yse;      // 应收金额
    NumberEdit *zhifu;   // 顾客支付
    QLineEdit *zhaoling; // 本店找零
    QLabel *sheru;       // "舍入 +0.03" / "抹零 -0.04" when the total was rounded to the amount due
    QCheckBox *CheckBox1; // 收款后立即打印
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4; // 付清 确定收款 预览大单241 返回
    // How the customer pays: "F1 现金" … "F5 其他" and "F6 组合支付" (zffs1 … zffs6).
    QButtonGroup *zffs;
    // The amounts of a split payment, one per method (zf1 … zf5); shown for "组合支付".
    QWidget *zhpanel;
    QList<NumberEdit *> zf;

    // Chooses a method (Payments::Method), or the split with Payments::MethodCount. A method
    // other than cash takes the amount due at once, as the customer pays it exactly.
    void chooseMethod(int method);
    int method() const;
    // What the customer hands over, per method.
    Payments::Tender tender() const;

    Money due() const;
    // What rounding the slip total to the amount due added (or took off, when negative).
    Money rounding() const;
    // The till's line for the sale just taken: "上一单：应收 61.50　实收 100.00　找零 38.50（现金）".
    static QString lastSaleText(const ReceiptData &sale, const QString &method);
    // "确定收款"; true when the slip was saved and posted.
    bool confirm();
    void payInFull();
    void preview241();
    // What the receipt shows for the current payment.
    ReceiptData receipt() const;

    // How receipts are printed and previewed; tests replace them.
    static void setPrinter(std::function<void(const ReceiptData &)> print);
    static void setPreviewer(std::function<void(const ReceiptData &, QWidget *)> preview);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paidChanged();
    void leavePaid();
    void splitChanged();
    // Whether the amounts typed so far settle the amount due.
    bool covered() const;
    TFtjxsd1 *m_slip;
};
