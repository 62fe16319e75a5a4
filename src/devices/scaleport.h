#pragma once
// Counter scale on a serial port: reads the weights the scale sends on its own, without ever
// waiting for it; tells when it stops talking. The till shows the last reading and takes a
// stable one as a weighed line's quantity.

#include "devices/scaleweight.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSerialPort;

class ScalePort : public QObject
{
    Q_OBJECT
public:
    enum class Status { NotOpen, Waiting, Talking, Silent };

    // `device` "/dev/ttyUSB0" and the like; `baud` 0 keeps the port's own speed.
    ScalePort(const QString &device, int baud, QObject *parent = nullptr);
    ~ScalePort() override;

    // The serial ports of this computer ("/dev/ttyUSB0"…), for the settings to offer.
    static QStringList ports();
    // The speeds a scale is set to.
    static QList<int> baudRates() { return {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}; }

    // Opens the port; false (see error()) when it cannot be opened. Never blocks.
    bool open();
    QString error() const { return m_error; }

    Status status() const { return m_status; }
    // The last weight read; meaningful while Talking.
    ScaleWeight::Reading reading() const { return m_reading; }
    // What the till shows: "电子秤：1.234 千克 稳定", "电子秤无响应", "电子秤未连接：…".
    QString statusText() const;
    // How long without a weight before the scale counts as silent (2 s by default).
    void setSilenceMs(int ms) { m_silence.setInterval(ms); }

signals:
    void changed();

private:
    void readSome();
    void setStatus(Status s);

    QString m_device;
    int m_baud;
    QSerialPort *m_port;
    QByteArray m_buffer;
    QTimer m_silence;
    ScaleWeight::Steadiness m_steady;
    ScaleWeight::Reading m_reading;
    Status m_status = Status::NotOpen;
    QString m_error;
};
