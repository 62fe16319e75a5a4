#pragma once
// Stand-ins for a receipt printer's device in a temporary folder: a named pipe whose reading
// end the test holds (a USB or parallel printer), or a pseudo-terminal (a serial printer).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace FakeDevice {

// Everything written so far to the device behind `fd`.
inline QByteArray drain(int fd)
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return out;
}

} // namespace FakeDevice

// A printer on a named pipe: present until unplugged.
class FakePrinter
{
public:
    explicit FakePrinter(const QString &name = QStringLiteral("lp0"))
    {
        path = m_dir.filePath(name);
        const QByteArray local = QFile::encodeName(path);
        if (::mkfifo(local.constData(), 0600) == 0)
            m_fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK);
    }
    ~FakePrinter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FakePrinter(const FakePrinter &) = delete;
    FakePrinter &operator=(const FakePrinter &) = delete;

    bool ok() const { return m_fd >= 0; }
    QByteArray read() { return m_fd >= 0 ? FakeDevice::drain(m_fd) : QByteArray(); }
    // The printer taken away: the device is gone.
    void unplug()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        QFile::remove(path);
    }

    QString path;

private:
    QTemporaryDir m_dir;
    int m_fd = -1;
};

// A serial device (receipt printer, pole display) on a pseudo-terminal; the test keeps the
// device end open to read what arrived and how the line was set up.
class FakeSerialLine
{
public:
    FakeSerialLine()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        path = QString::fromLocal8Bit(::ptsname(m_master));
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~FakeSerialLine()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    FakeSerialLine(const FakeSerialLine &) = delete;
    FakeSerialLine &operator=(const FakeSerialLine &) = delete;

    bool ok() const { return m_slave >= 0; }
    QByteArray read() { return FakeDevice::drain(m_master); }
    // Fills the line until it takes no more: the device has stopped reading.
    void stopReading()
    {
        const QByteArray junk(512, 'x');
        while (::write(m_slave, junk.constData(), size_t(junk.size())) > 0) {
        }
    }
    termios line() const
    {
        termios t{};
        ::tcgetattr(m_slave, &t);
        return t;
    }

    QString path;

private:
    int m_master = -1;
    int m_slave = -1;
};

using FakeSerialPrinter = FakeSerialLine;

// A counter scale on a pseudo-terminal: the test sends the lines the scale would send.
class FakeScale
{
public:
    FakeScale()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        path = QString::fromLocal8Bit(::ptsname(m_master));
        // Held open so the line stays up between the program's opening and closing it.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~FakeScale()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        if (m_master >= 0)
            ::close(m_master);
    }
    FakeScale(const FakeScale &) = delete;
    FakeScale &operator=(const FakeScale &) = delete;

    bool ok() const { return m_slave >= 0; }
    bool send(const QByteArray &bytes) { return ::write(m_master, bytes.constData(), bytes.size()) == bytes.size(); }

    QString path;

private:
    int m_master = -1;
    int m_slave = -1;
};
