#pragma once
// Sales receipts: the form the shop chose in its print mode, printed at checkout; the text
// receipt for the receipt printer; the cash drawer; the 241 mm slip in preview.

#include "devices/receiptprinter.h"
#include "sales/receiptdata.h"
#include "sales/receiptforms.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

class QWidget;
class Report;

namespace Receipts {

// What checkout prints for a print mode (danwei.dy).
enum class Form {
    None,     // "不打印", and any value not below
    Text,     // "并口小票": the text receipt on the shop's receipt printer
    Receipt1, // "USB口小票1": TFdyxsd2 on the chosen printer
    Receipt2, // "USB口小票2": TFdyxsd3 on the chosen printer
    Slip241,  // "普通单据": TFdyxsd1 on the chosen printer
};
Form formFor(const QString &dy);

// How the text receipt is laid out and framed: 32 columns on 58 mm paper, 48 on 80 mm; with
// ESC/POS the printer is initialised and put in its Chinese mode first and the paper cut
// after the feed lines, and the drawer pulse follows where asked.
struct TextLayout
{
    int columns = 32;
    bool escpos = false;
    bool drawer = false;
};

// The text receipt as the printer gets it: GBK bytes, lines ended by CR LF (a line longer
// than the paper, a goods name say, goes on over further lines), six feed lines, framed as the
// layout says.
QByteArray textReceipt(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now,
                       const TextLayout &layout = {});
// The same with the shop's own information and receipt printer (ATdanwei1).
QByteArray textReceipt(const ReceiptData &sale, const QDateTime &now);
// What the sale's promotions took off the member's prices ("本单共优惠…元" on the receipt).
Money promotionSaving(const ReceiptData &sale);
// The layout the shop's receipt printer takes for this sale: its width, ESC/POS, and the
// drawer when the shop chose it and cash changed hands.
TextLayout layoutFor(const ReceiptPrinter::Settings &printer, const ReceiptData &sale);

// Text in the GBK code page; a character GBK lacks becomes "?".
inline QByteArray toGbk(const QString &text)
{
    return ReceiptPrinter::toGbk(text);
}

// The receipt printer's device when the shop chose none: $KESTRELO_LPT, else /dev/lp0.
inline QString portName()
{
    return ReceiptPrinter::defaultDevice();
}

// Checkout's "收款后立即打印": reads the print mode and prints the sale in that form, without
// preview, at the current time. Throws PrintError when the port or the printer fails, so the
// checkout stops before it saves anything.
void printAtCheckout(const ReceiptData &sale);

// After a sale paid in cash, where the shop chose the drawer: the drawer pulse, unless the
// receipt just printed carried it. Throws PrintError.
void openDrawerAfterSale(const ReceiptData &sale, bool receiptPrinted);
// "开钱箱": the drawer pulse through the receipt printer, without a sale. Throws PrintError
// when the shop has no ESC/POS receipt printer or it cannot be reached.
void openDrawer();

// "预览大单241": the 241 mm slip in the modal preview window, report title "打印预览".
void preview241(const ReceiptData &sale, QWidget *parent = nullptr);

// The form for a print mode filled with one sale (and `now` for the receipts), ready to lay
// out with prepare() and read through pages(); nullptr for Text and None.
Report *fill(Form form, const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now);

// How the driver forms reach their printer: the one chosen in the print dialog the first time
// and remembered in the shop row (danwei.dyj), asked again when it is gone. Replaced in tests
// (printing to a file); an empty function restores the default.
void setDirectPrint(std::function<void(Report &)> print);

} // namespace Receipts
