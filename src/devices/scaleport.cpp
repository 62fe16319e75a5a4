// Counter scale on a serial port.
#include "devices/scaleport.h"

#include <QSerialPort>
#include <QSerialPortInfo>

#include <algorithm>

namespace {

// A line longer than any weight frame is noise; the buffer never grows past it.
constexpr int kLongestLine = 64;

} // namespace

ScalePort::ScalePort(const QString &device, int baud, QObject *parent)
    : QObject(parent), m_device(device), m_baud(baud), m_port(new QSerialPort(this))
{
    m_silence.setInterval(2000);
    m_silence.setSingleShot(true);
    connect(&m_silence, &QTimer::timeout, this, [this] { setStatus(Status::Silent); });
    connect(m_port, &QSerialPort::readyRead, this, &ScalePort::readSome);
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        // Unplugged while open: nothing more will come.
        if (e == QSerialPort::ResourceError && m_port->isOpen()) {
            m_error = m_port->errorString();
            m_port->close();
            m_silence.stop();
            setStatus(Status::NotOpen);
        }
    });
}

ScalePort::~ScalePort() = default;

QStringList ScalePort::ports()
{
    QStringList out;
    for (const QSerialPortInfo &p : QSerialPortInfo::availablePorts())
        out << p.systemLocation();
    return out;
}

bool ScalePort::open()
{
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadOnly)) {
        m_error = m_port->errorString();
        setStatus(Status::NotOpen);
        return false;
    }
    if (m_baud > 0)
        m_port->setBaudRate(m_baud);
    m_error.clear();
    m_silence.start();
    setStatus(Status::Waiting);
    return true;
}

void ScalePort::readSome()
{
    m_buffer += m_port->readAll();
    bool read = false;
    for (;;) {
        // Lines end in CR, LF or both, whichever comes first.
        const qsizetype lf = m_buffer.indexOf('\n'), cr = m_buffer.indexOf('\r');
        const qsizetype end = lf < 0 ? cr : cr < 0 ? lf : std::min(lf, cr);
        if (end < 0)
            break;
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        if (const std::optional<ScaleWeight::Reading> r = ScaleWeight::parse(line)) {
            m_reading = m_steady.feed(*r);
            read = true;
        }
    }
    if (m_buffer.size() > kLongestLine)
        m_buffer.clear();
    if (read) {
        m_silence.start();
        setStatus(Status::Talking);
        emit changed();
    }
}

void ScalePort::setStatus(Status s)
{
    if (m_status == s)
        return;
    m_status = s;
    emit changed();
}

QString ScalePort::statusText() const
{
    switch (m_status) {
    case Status::NotOpen:
        return QStringLiteral("电子秤未连接：") + (m_error.isEmpty() ? m_device : m_error);
    case Status::Waiting:
        return QStringLiteral("电子秤：等待读数…");
    case Status::Silent:
        return QStringLiteral("电子秤无响应，请检查连接");
    case Status::Talking:
        break;
    }
    return QStringLiteral("电子秤：") + ScaleWeight::text(m_reading);
}
