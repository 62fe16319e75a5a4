#pragma once
// Sales report forms: the 241 mm sales slip for continuous paper and the two 57 mm receipts
// for a receipt printer with a driver, laid out on the report engine.

#include "reports/report.h"
#include "sales/receiptdata.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// What the printed sale takes from the shop information row.
struct ShopPrint
{
    QString mcdy;  // the shop name as printed
    QString dybz1; // sales slip footnotes, upper and lower line
    QString dybz2;
    QString dybz3; // receipt footnotes, upper and lower line
    QString dybz4;
    QString dy;  // the print mode
    QString dyj; // the printer the driver forms go to, once chosen

    // The first row of ATdanwei1, opened when it is closed.
    static ShopPrint read();
};

// Sales slip on continuous paper 241 mm wide, 93 mm a form: heading, customer, number, date
// and remark; a ruled table of the lines; totals with the amount in capitals, salesperson,
// operator and the two footnotes.
class TFdyxsd1 : public QObject
{
    Q_OBJECT
public:
    explicit TFdyxsd1(QObject *parent = nullptr);

    // Fills every text of the form from one sale and points the table at its lines.
    void apply(const ReceiptData &sale, const ShopPrint &shop);

    Report *QuickRep1;
    ReportItem *QRLdw;   // mcdy + "销售单"
    ReportItem *QRLgk;   // customer: name and contact
    ReportItem *QRLdh;   // slip number
    ReportItem *QRLbz;   // remark
    ReportItem *QRLrq;   // date
    ReportItem *QRLdx;   // "(大写)" + capitals
    ReportItem *QRLhjsl; // total quantity
    ReportItem *QRLhjje; // "￥" + total amount
    ReportItem *QRLjsr;  // salesperson
    ReportItem *QRLzd;   // operator
    ReportItem *QRLzfbt; // "付款:" and the payment methods, when not wholly in cash
    ReportItem *QRLzf;
    ReportItem *QRLbz1;  // footnotes
    ReportItem *QRLbz2;
    ReportItem *QRLyh; // "本单共优惠…元", when a promotion priced a line
    QList<ReportItem *> fields; // ppgg (with "（促销：…）" after a promoted line's name), dw, sl, jg, je
};

// Receipt on 57 mm paper: heading, number and date, the lines on two rows each (three, with
// "促销：…" on the third, when a promotion priced any line of the sale), the three
// amounts of the checkout, member and points, and the two receipt footnotes. The two forms
// share the layout and differ in margins and summary height.
class TFdyReceipt : public QObject
{
    Q_OBJECT
public:
    // The designed paper length; a receipt with more lines grows longer, as a roll allows.
    static constexpr double kDesignLengthMm = 70;

    // Fills every text from one sale printed at `now` and sizes the paper to fit it.
    void apply(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now);

    Report *QuickRep1;
    ReportItem *QRLdw; // mcdy
    ReportItem *QRLdh; // slip number
    ReportItem *QRLrq; // date and time
    ReportItem *QRLys; // amount due
    ReportItem *QRLfk; // paid
    ReportItem *QRLzl; // change
    QList<ReportItem *> payCaptions; // "应付：人民币" … as the sale reads them
    ReportItem *QRLsm;               // "退货" and the rounding, when there is either
    ReportItem *QRLhy; // member
    ReportItem *QRLjf; // points
    ReportItem *QRLbz3;
    ReportItem *QRLbz4;
    ReportItem *QRLzfbt; // "支付：" and the payment methods, when not wholly in cash
    ReportItem *QRLzf;
    QList<ReportItem *> fields; // ppgg, sl, jg, je
    ReportItem *cxmc; // "促销：" + the promotion that priced the line, on the third row

protected:
    TFdyReceipt(const QString &name, const QMarginsF &margins, double summaryHeight, QObject *parent);

private:
    double m_summaryHeight = 0;
};

// "USB口小票1": 57 mm with 5 mm left and 4 mm right margins.
class TFdyxsd2 : public TFdyReceipt
{
    Q_OBJECT
public:
    explicit TFdyxsd2(QObject *parent = nullptr);
};

// "USB口小票2": 57 mm without margins, a taller summary.
class TFdyxsd3 : public TFdyReceipt
{
    Q_OBJECT
public:
    explicit TFdyxsd3(QObject *parent = nullptr);
};

namespace ReceiptForms {

// The forms, created on first use and kept for the whole run.
TFdyxsd1 *slip();
TFdyxsd2 *receipt1();
TFdyxsd3 *receipt2();
// Creates all three (start-up).
void createForms();

// "￥" + the plain total; "(大写)" + capitals, with "(退)" after those of a negative total.
QString totalText(Money total);
QString capitalsText(Money total);

} // namespace ReceiptForms
