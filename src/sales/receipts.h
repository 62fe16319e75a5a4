#pragma once
// Sales receipts: the form the shop chose in its print mode, printed at checkout; the 32-column
// text receipt for the parallel-port printer; the 241 mm slip in preview.

#include "receiptdata.h"
#include "receiptforms.h"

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
    Text,     // "并口小票": the text receipt on the parallel port
    Receipt1, // "USB口小票1": TFdyxsd2 on the default printer
    Receipt2, // "USB口小票2": TFdyxsd3 on the default printer
    Slip241,  // "普通单据": TFdyxsd1 on the default printer
};
Form formFor(const QString &dy);

// The text receipt as the printer gets it: GBK bytes, lines ended by CR LF, six feed lines.
QByteArray textReceipt(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now);
// The same with the shop's own information (ATdanwei1).
QByteArray textReceipt(const ReceiptData &sale, const QDateTime &now);

// Text in the GBK code page; a character GBK lacks becomes "?".
QByteArray toGbk(const QString &text);

// The parallel-port device: $KESTRELO_LPT, else /dev/lp0.
QString portName();
// Writes the bytes to the port in one go. Throws PrintError when the port cannot be opened or
// does not take every byte.
void writeToPort(const QByteArray &bytes);

// Checkout's "收款后立即打印": reads the print mode and prints the sale in that form, without
// preview, at the current time. Throws PrintError when the port or the printer fails, so the
// checkout stops before it saves anything.
void printAtCheckout(const ReceiptData &sale);

// "预览大单241": the 241 mm slip in the modal preview window, report title "打印预览".
void preview241(const ReceiptData &sale, QWidget *parent = nullptr);

// The form for a print mode filled with one sale (and `now` for the receipts), ready to lay
// out with prepare() and read through pages(); nullptr for Text and None.
Report *fill(Form form, const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now);

// How the driver forms reach the default printer: Report::printDirect() unless replaced (tests
// print to a file). An empty function restores the default.
void setDirectPrint(std::function<void(Report &)> print);

} // namespace Receipts
