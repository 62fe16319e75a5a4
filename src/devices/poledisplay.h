#pragma once
// Customer pole display (客显) on a serial port: the command set the small two-line and
// eight-digit displays share (initialise, clear, light one of the 单价/总计/收款/找零 lamps, show
// a number, and on displays that take text a line in GB18030). The till never waits for it:
// writes go out without blocking, a display that stops taking them is marked off and tried
// again a few seconds later.

#include "store/money.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class PoleDisplay : public QObject
{
    Q_OBJECT
public:
    // The lamps under the digits; the value is the digit of "ESC s n".
    enum class Lamp : char { None = '0', Price = '1', Total = '2', Paid = '3', Change = '4' };

    // `device` "/dev/ttyS0" and the like; `baud` 0 keeps the port's own speed.
    PoleDisplay(const QString &device, int baud, QObject *parent = nullptr);
    ~PoleDisplay() override;

    // Opens the port and initialises the display; false (see statusText()) when it cannot be
    // opened, and it is tried again later. Never blocks.
    bool open();
    bool isOn() const { return m_fd >= 0 && m_on; }
    // Empty while the display takes what it is sent; else what the till shows:
    // "客显未连接：…", "客显无响应，已暂停（稍后重试）".
    QString statusText() const;

    // The amount under a lamp ("ESC s n" and "ESC Q A digits CR").
    void showNumber(Lamp lamp, const Money &amount);
    // Between customers: 0, and the greeting on the second line of a display that takes text.
    void showIdle(const QString &greeting);

    // How long a write may wait for the display before it counts as stopped (300 ms), and how
    // long a stopped display rests before it is tried again (5 s).
    void setWriteTimeoutMs(int ms) { m_deadline.setInterval(ms); }
    void setRetryMs(int ms) { m_retry.setInterval(ms); }

    // The frames, as sent.
    static QByteArray initFrame();
    static QByteArray numberFrame(Lamp lamp, const Money &amount);
    static QByteArray idleFrame(const QString &greeting);
    // The number as the digits show it: "12.50", "-3.00"; at most eight digits, the last ones.
    static QByteArray digits(const Money &amount);
    // The serial ports' speeds a display is set to.
    static QList<int> baudRates() { return {2400, 4800, 9600, 19200, 38400, 115200}; }

signals:
    void statusChanged();

private:
    void show(const QByteArray &frame);
    void send(const QByteArray &frame);
    void writePending();
    void stop(const QString &why);
    void retry();
    void closePort();

    QString m_device;
    int m_baud;
    int m_fd = -1;
    bool m_on = false;
    QString m_why;
    QByteArray m_pending; // what the display has not taken yet
    QByteArray m_last;    // the last frame, shown again when the display is back
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_deadline;
    QTimer m_retry;
};
