#pragma once
// Receipt printer: where the text receipt goes (a device that is present, or a raw queue of
// the printing service), the paper's width, the ESC/POS commands around the text, and the
// writing of the bytes, which either all reach the printer or fail with the reason.

#include "devices/printerror.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace ReceiptPrinter {

// The shop's receipt printer, as the shop information keeps it (danwei).
struct Settings
{
    QString device;      // xpdk: "/dev/usb/lp0", "/dev/ttyUSB0"…; empty: defaultDevice()
    QString queue;       // xpdl: a raw print queue; when set it is used instead of a device
    int baud = 0;        // xpbtl: a serial device's speed; 0 leaves the port's own
    int paperMm = 58;    // xpkd: 58 or 80
    bool escpos = true;  // escpos "是": initialise before the receipt and cut after it
    bool drawer = false; // qxbj "开钱箱": open the cash drawer after a sale paid in cash

    // Characters a line holds: 32 on 58 mm paper, 48 on 80 mm.
    int columns() const { return paperMm >= 80 ? 48 : 32; }
    // The device or queue the bytes go to, as messages name it.
    QString target() const;
    // The first row of ATdanwei1, opened when it is closed.
    static Settings read();
};

inline const QString EscposOn = QStringLiteral("是");
inline const QString EscposOff = QStringLiteral("否");
inline const QString DrawerOn = QStringLiteral("开钱箱");
inline const QString DrawerOff = QStringLiteral("不开钱箱");

// ESC/POS: ESC @ resets the printer; GS V 1 cuts the paper (partial cut, the receipt stays on
// a thread); ESC p 0 25 250 is the drawer-kick pulse on pin 2 (50 ms on, 500 ms off).
inline const QByteArray Init = QByteArray("\x1B\x40", 2);
// FS & selects the Chinese character mode: a printer whose own start-up mode is another code
// page then prints the GBK bytes as Chinese. It is left on after the receipt, being what a
// Chinese printer starts in and what the next receipt needs.
inline const QByteArray ChineseMode = QByteArray("\x1C\x26", 2);
inline const QByteArray Cut = QByteArray("\x1D\x56\x01", 3);
inline const QByteArray DrawerPulse = QByteArray("\x1B\x70\x00\x19\xFA", 5);

// The text between the commands: initialise and select the Chinese mode first, cut after the
// text's own feed lines, then the drawer pulse when asked. Without ESC/POS the text alone.
QByteArray frame(const QByteArray &text, bool escpos, bool drawer);

// Text in the GBK code page; a character GBK lacks becomes "?".
QByteArray toGbk(const QString &text);

// GBK text preceded by half the room left on a line of `columns` bytes (none when full).
QByteArray centred(const QByteArray &gbk, int columns);

// GBK text broken into lines of at most `columns` bytes (a Chinese character takes two), so
// the printer never breaks a line inside a character; a Latin word or number that fits on a
// line is carried over whole. Empty text is one empty line.
QList<QByteArray> wrap(const QByteArray &gbk, int columns);

// The device used when none is chosen: $KESTRELO_LPT (tests), else /dev/lp0.
QString defaultDevice();
// Receipt printer devices present under `root`: USB printers (usb/lp*), parallel ports (lp*),
// serial ports (ttyUSB*, ttyS*), in that order.
QStringList devices(const QString &root = QStringLiteral("/dev"));
bool isSerial(const QString &device);
// The speeds offered for a serial printer.
QList<int> baudRates();
// The printing service's queues, for a queue set up as raw.
QStringList queues();

// Sends the bytes to the printer the settings name. A device is opened only when it is
// present, never created. Throws PrintError when it is missing, is no device, cannot be
// opened, or does not take every byte in time.
void send(const QByteArray &bytes, const Settings &s);

// How long a printer may take no bytes before send() gives up (5 seconds; tests shorten it).
void setWriteTimeout(int ms);

// A short receipt that shows the width, the Chinese text and the cut.
QByteArray testReceipt(const Settings &s, const QString &shopName, const QDateTime &now);

} // namespace ReceiptPrinter
