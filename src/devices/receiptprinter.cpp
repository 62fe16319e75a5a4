// Receipt printer: devices, queues, ESC/POS framing and writing.
#include "devices/receiptprinter.h"
#include "devices/serialspeed.h"

#include "store/datamodule.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cups/cups.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace ReceiptPrinter {

namespace {

// How long a printer may refuse more bytes (paper out, cover open) before the print fails.
int &writeTimeout()
{
    static int ms = 5000;
    return ms;
}

// Bytes of one UTF-8 sequence starting with `lead`.
int utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

class Iconv
{
public:
    Iconv() : m_cd(iconv_open("GBK", "UTF-8"))
    {
        if (m_cd == iconv_t(-1))
            throw PrintError(QStringLiteral("系统缺少GBK编码转换，无法打印小票！"));
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Blocks SIGPIPE on this thread for its lifetime; a SIGPIPE raised meanwhile is taken off
// again, so the write sees EPIPE instead.
class SigpipeBlocked
{
public:
    SigpipeBlocked()
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~SigpipeBlocked()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!m_wasPending && sigismember(&pending, SIGPIPE)) {
            const timespec none{0, 0};
            sigtimedwait(&m_set, nullptr, &none);
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    SigpipeBlocked(const SigpipeBlocked &) = delete;
    SigpipeBlocked &operator=(const SigpipeBlocked &) = delete;

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_wasPending = false;
};

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Raw bytes on a serial line: no CR added before LF, no flow characters eaten.
void setUpSerial(int fd, int baud, const QString &path)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        throw PrintError(QStringLiteral("无法设置串口 %1：%2").arg(path, errnoText(errno)));
    cfmakeraw(&tio);
    if (baud > 0) {
        const speed_t speed = serialSpeed(baud);
        if (speed == B0)
            throw PrintError(QStringLiteral("串口 %1 不支持波特率 %2").arg(path).arg(baud));
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
    }
    if (tcsetattr(fd, TCSANOW, &tio) != 0)
        throw PrintError(QStringLiteral("无法设置串口 %1：%2").arg(path, errnoText(errno)));
}

void sendToDevice(const QByteArray &bytes, const QString &path, int baud)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st
    {
    };
    if (::stat(local.constData(), &st) != 0)
        throw PrintError(QStringLiteral("找不到小票打印机 %1，请检查打印机是否连接并打开电源！").arg(path));
    // A printer is a character device (or a pipe to one); a plain file here would swallow the
    // receipt without a word.
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        throw PrintError(QStringLiteral("%1 不是打印机设备，请在店铺信息中重新选择小票打印机！").arg(path));
    // Never O_CREAT. Non-blocking, so neither a pipe without a reader nor a stuck printer
    // hangs the till.
    Fd fd(::open(local.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        throw PrintError(QStringLiteral("无法打开小票打印机 %1：%2").arg(path, errnoText(errno)));
    if (isatty(fd.get()))
        setUpSerial(fd.get(), baud, path);
    // A pipe whose reader goes away must fail this print, not end the program.
    const SigpipeBlocked sigpipe;
    qsizetype done = 0;
    QElapsedTimer idle; // since the printer last took a byte
    idle.start();
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            idle.restart();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            throw PrintError(QStringLiteral("小票打印机 %1 写入失败：%2").arg(path, errnoText(errno)));
        const qint64 left = writeTimeout() - idle.elapsed();
        if (left <= 0)
            throw PrintError(QStringLiteral("小票打印机 %1 没有响应，请检查纸张和电源！").arg(path));
        // Short waits: some printer drivers say "ready" while they are still busy.
        pollfd p{fd.get(), POLLOUT, 0};
        const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 50)));
        if (ready < 0 && errno != EINTR)
            throw PrintError(QStringLiteral("小票打印机 %1 写入失败：%2").arg(path, errnoText(errno)));
        if (ready > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT))
            throw PrintError(QStringLiteral("小票打印机 %1 已断开").arg(path));
        if (ready > 0)
            ::usleep(10000);
    }
}

void sendToQueue(const QByteArray &bytes, const QString &queue)
{
    const QByteArray name = queue.toUtf8();
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        throw PrintError(QStringLiteral("找不到打印队列 %1，请在店铺信息中重新选择小票打印机！").arg(queue));
    cupsFreeDests(1, dest);
    auto fail = [&queue] {
        return PrintError(
            QStringLiteral("打印队列 %1 没有接受小票：%2").arg(queue, QString::fromUtf8(cupsLastErrorString())));
    };
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), "receipt", 0, nullptr);
    if (job == 0)
        throw fail();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, "receipt", CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE)
        throw fail();
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
        cupsCancelJob(name.constData(), job);
        throw fail();
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK)
        throw fail();
}

} // namespace

QString Settings::target() const
{
    if (!queue.isEmpty())
        return queue;
    return device.isEmpty() ? defaultDevice() : device;
}

Settings Settings::read()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    Settings s;
    if (dw->recordCount() == 0)
        return s;
    auto text = [dw](const char *col) { return dw->textAt(0, QLatin1String(col)); };
    s.device = text("xpdk");
    s.queue = text("xpdl");
    s.baud = text("xpbtl").toInt();
    s.paperMm = text("xpkd").toInt() >= 80 ? 80 : 58;
    s.escpos = text("escpos") != EscposOff;
    s.drawer = text("qxbj") == DrawerOn;
    return s;
}

QByteArray frame(const QByteArray &text, bool escpos, bool drawer)
{
    if (!escpos)
        return text;
    QByteArray out = Init + ChineseMode + text + Cut;
    if (drawer)
        out += DrawerPulse;
    return out;
}

QByteArray toGbk(const QString &text)
{
    const QByteArray in = text.toUtf8();
    // GBK never takes more than two bytes for what UTF-8 writes in at least one.
    QByteArray out(in.size() * 2 + 4, '\0');
    Iconv cd;
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            throw PrintError(QStringLiteral("小票文字无法转换为GBK编码！"));
        // A character GBK lacks: a question mark in its place.
        const size_t skip = std::min(size_t(utf8Length(static_cast<unsigned char>(*src))), srcLeft);
        src += skip;
        srcLeft -= skip;
        *dst++ = '?';
        --dstLeft;
    }
    out.truncate(int(dst - out.data()));
    return out;
}

QByteArray centred(const QByteArray &gbk, int columns)
{
    return QByteArray(std::max<qsizetype>(0, (columns - gbk.size()) / 2), ' ') + gbk;
}

QList<QByteArray> wrap(const QByteArray &gbk, int columns)
{
    auto isWordByte = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
    };
    QList<QByteArray> lines;
    QByteArray current;
    qsizetype wordStart = -1; // where the Latin word that ends the line begins, or -1
    for (qsizetype i = 0; i < gbk.size();) {
        // A GBK character is a lead byte 0x81..0xFE and its trail byte, or one ASCII byte.
        // (A trail byte may look like a letter, so words are tracked going forwards.)
        const auto lead = static_cast<unsigned char>(gbk.at(i));
        const qsizetype n = lead >= 0x81 && lead <= 0xFE && i + 1 < gbk.size() ? 2 : 1;
        const bool word = n == 1 && isWordByte(gbk.at(i));
        if (!current.isEmpty() && current.size() + n > columns) {
            QByteArray next;
            // Inside a Latin word: the word moves to the next line when it has room there.
            if (word && wordStart > 0) {
                qsizetype end = i;
                while (end < gbk.size() && isWordByte(gbk.at(end)))
                    ++end;
                if (current.size() - wordStart + (end - i) <= columns) {
                    next = current.mid(wordStart);
                    current.truncate(wordStart);
                }
            }
            lines << current;
            current = next;
            wordStart = current.isEmpty() ? -1 : 0;
            // A space where the line breaks is not carried to the start of the next.
            if (current.isEmpty() && gbk.at(i) == ' ') {
                ++i;
                continue;
            }
        }
        if (!word)
            wordStart = -1;
        else if (wordStart < 0)
            wordStart = current.size();
        current += gbk.mid(i, n);
        i += n;
    }
    lines << current;
    return lines;
}

QString defaultDevice()
{
    const QString env = qEnvironmentVariable("KESTRELO_LPT");
    return env.isEmpty() ? QStringLiteral("/dev/lp0") : env;
}

QStringList devices(const QString &root)
{
    QCollator numeric;
    numeric.setNumericMode(true);
    QStringList out;
    const QDir dev(root);
    const std::pair<const char *, const char *> kinds[] = {{"usb", "lp*"}, {"", "lp*"}, {"", "ttyUSB*"}, {"", "ttyS*"}};
    for (const auto &[sub, pattern] : kinds) {
        const QDir dir(sub[0] ? dev.filePath(QLatin1String(sub)) : dev.path());
        QStringList names = dir.entryList({QLatin1String(pattern)}, QDir::System | QDir::Files);
        std::sort(names.begin(), names.end(), numeric);
        for (const QString &n : names)
            out << dir.filePath(n);
    }
    return out;
}

bool isSerial(const QString &device)
{
    const QString name = QFileInfo(device).fileName();
    return name.startsWith(QLatin1String("ttyUSB")) || name.startsWith(QLatin1String("ttyS")) ||
           name.startsWith(QLatin1String("ttyACM"));
}

QList<int> baudRates()
{
    return {9600, 19200, 38400, 57600, 115200};
}

QStringList queues()
{
    cups_dest_t *dests = nullptr;
    const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::fromUtf8(dests[i].name);
    cupsFreeDests(n, dests);
    return out;
}

void setWriteTimeout(int ms)
{
    writeTimeout() = ms;
}

void send(const QByteArray &bytes, const Settings &s)
{
    if (!s.queue.isEmpty())
        sendToQueue(bytes, s.queue);
    else
        sendToDevice(bytes, s.target(), s.baud);
}

QByteArray testReceipt(const Settings &s, const QString &shopName, const QDateTime &now)
{
    const int width = s.columns();
    QByteArray out;
    auto line = [&out](const QByteArray &gbk) {
        out += gbk;
        out += "\r\n";
    };
    QByteArray ruler;
    for (int i = 1; i <= width; ++i)
        ruler += char('0' + i % 10);
    line(centred(toGbk(shopName), width));
    line(centred(toGbk(QStringLiteral("小票打印测试")), width));
    line(QByteArray(width, '-'));
    line(toGbk(QStringLiteral("纸宽：%1mm，每行%2字符").arg(s.paperMm).arg(width)));
    line(ruler);
    line(toGbk(QStringLiteral("中文：欢迎光临，谢谢惠顾")));
    line(toGbk(QStringLiteral("时间：") + now.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss"))));
    line(QByteArray(width, '-'));
    for (int i = 0; i < 6; ++i)
        line(QByteArray());
    return frame(out, s.escpos, false);
}

} // namespace ReceiptPrinter
