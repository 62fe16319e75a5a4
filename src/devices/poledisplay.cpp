// Customer pole display.
#include "devices/poledisplay.h"
#include "devices/serialspeed.h"

#include <QFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char ESC = 0x1b;
constexpr char CLR = 0x0c; // form feed: clears the display
constexpr char CR = 0x0d;
// What may wait for a slow display before it counts as stopped: a few frames, never a backlog
// that would show the customer old amounts.
constexpr qsizetype kMostPending = 256;

QByteArray bytes(std::initializer_list<char> b)
{
    return QByteArray(b.begin(), qsizetype(b.size()));
}

QByteArray toGb18030(const QString &text)
{
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == iconv_t(-1))
        return text.toLatin1();
    QByteArray in = text.toUtf8();
    QByteArray out(in.size() * 2 + 8, '\0');
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    // GB18030 covers all of Unicode; a failure is only a text cut in the middle of a character.
    iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    out.truncate(qsizetype(dst - out.data()));
    return out;
}

} // namespace

PoleDisplay::PoleDisplay(const QString &device, int baud, QObject *parent)
    : QObject(parent), m_device(device), m_baud(baud)
{
    m_deadline.setInterval(300);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (!m_pending.isEmpty())
            stop(QStringLiteral("客显无响应，已暂停（稍后重试）"));
    });
    m_retry.setInterval(5000);
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &PoleDisplay::retry);
}

PoleDisplay::~PoleDisplay()
{
    closePort();
}

QByteArray PoleDisplay::initFrame()
{
    return bytes({ESC, '@'}) + CLR;
}

QByteArray PoleDisplay::digits(const Money &amount)
{
    QByteArray d = amount.toFixed2().toLatin1();
    // Eight digit places (the point and the sign sit beside them): the highest digits give
    // way, never the cents.
    qsizetype count = std::count_if(d.cbegin(), d.cend(), [](char c) { return c >= '0' && c <= '9'; });
    const qsizetype first = d.startsWith('-') ? 1 : 0;
    if (count > 8)
        d.remove(first, count - 8);
    return d;
}

QByteArray PoleDisplay::numberFrame(Lamp lamp, const Money &amount)
{
    QByteArray f;
    f += CLR;
    f += bytes({ESC, 's', char(lamp)});
    f += bytes({ESC, 'Q', 'A'}) + digits(amount) + CR;
    return f;
}

QByteArray PoleDisplay::idleFrame(const QString &greeting)
{
    QByteArray f = numberFrame(Lamp::None, Money());
    // "ESC Q B" is the second line of a display that takes text; the eight-digit ones ignore it.
    if (!greeting.trimmed().isEmpty())
        f += bytes({ESC, 'Q', 'B'}) + toGb18030(greeting.trimmed()) + CR;
    return f;
}

bool PoleDisplay::open()
{
    closePort();
    const QByteArray local = QFile::encodeName(m_device);
    // Never O_CREAT; non-blocking, so neither opening nor writing waits for the display.
    m_fd = ::open(local.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_why = QStringLiteral("客显未连接：%1（%2）").arg(m_device, QString::fromLocal8Bit(std::strerror(errno)));
        m_on = false;
        m_retry.start();
        emit statusChanged();
        return false;
    }
    // A display is a character device; a plain file there would take every amount forever.
    struct stat st
    {
    };
    if (::fstat(m_fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        m_why = QStringLiteral("客显未连接：%1 不是串口设备").arg(m_device);
        m_on = false;
        emit statusChanged();
        return false; // not tried again: the setting is wrong
    }
    if (isatty(m_fd)) {
        termios tio{};
        if (tcgetattr(m_fd, &tio) == 0) {
            cfmakeraw(&tio);
            if (const speed_t s = serialSpeed(m_baud); s != B0) {
                cfsetispeed(&tio, s);
                cfsetospeed(&tio, s);
            }
            tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Write, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &PoleDisplay::writePending);
    m_on = true;
    send(initFrame() + m_last);
    return isOn();
}

void PoleDisplay::closePort()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pending.clear();
    m_deadline.stop();
}

QString PoleDisplay::statusText() const
{
    if (m_fd < 0 && m_why.isEmpty())
        return QStringLiteral("客显未连接：") + m_device;
    return m_why;
}

void PoleDisplay::showNumber(Lamp lamp, const Money &amount)
{
    show(numberFrame(lamp, amount));
}

void PoleDisplay::showIdle(const QString &greeting)
{
    show(idleFrame(greeting));
}

void PoleDisplay::show(const QByteArray &frame)
{
    // What the display already shows is not sent again (a new slip tells it 0 more than once).
    if (frame == m_last && isOn() && m_pending.isEmpty() && m_why.isEmpty())
        return;
    m_last = frame;
    send(frame);
}

void PoleDisplay::send(const QByteArray &frame)
{
    if (!isOn())
        return; // the retry shows the last frame
    if (!m_pending.isEmpty()) {
        // Still waiting for the display: the new frame queues behind, unless that would grow
        // into a backlog.
        if (m_pending.size() + frame.size() > kMostPending)
            return stop(QStringLiteral("客显无响应，已暂停（稍后重试）"));
        m_pending += frame;
        return;
    }
    m_pending = frame;
    writePending();
}

void PoleDisplay::writePending()
{
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::write(m_fd, m_pending.constData(), size_t(m_pending.size()));
        if (n > 0) {
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return stop(QStringLiteral("客显写入失败：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        // The display is busy: the rest goes when it can take it, within the write timeout.
        m_notifier->setEnabled(true);
        if (!m_deadline.isActive())
            m_deadline.start();
        return;
    }
    m_notifier->setEnabled(false);
    m_deadline.stop();
    // Everything taken: a display that had stopped is back.
    if (!m_why.isEmpty()) {
        m_why.clear();
        emit statusChanged();
    }
}

void PoleDisplay::stop(const QString &why)
{
    const bool was = m_why != why;
    m_on = false;
    m_why = why;
    m_pending.clear();
    m_deadline.stop();
    if (m_notifier)
        m_notifier->setEnabled(false);
    // What the display never took is dropped, so it does not show stale amounts when it wakes.
    if (m_fd >= 0 && isatty(m_fd))
        tcflush(m_fd, TCOFLUSH);
    m_retry.start();
    if (was)
        emit statusChanged();
}

void PoleDisplay::retry()
{
    if (m_fd < 0) {
        open();
        return;
    }
    // Shown as stopped until the display has taken this.
    m_on = true;
    send(initFrame() + m_last);
}
