// Settings of the database server.
#include "store/serverconfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace ServerConfig {

Result load(const QString &folder)
{
    Result r;
    const QString path = QDir(folder).filePath(FileName);
    if (!QFileInfo(path).isFile())
        return r;
    QSettings ini(path, QSettings::IniFormat);
    const QString engine = ini.value(QStringLiteral("database/engine")).toString().trimmed().toLower();
    if (engine.isEmpty() || engine == QLatin1String("sqlite"))
        return r;
    r.server = true;
    if (engine != QLatin1String("postgresql")) {
        r.error = QStringLiteral("设置文件 %1 中的数据库类型“%2”无效").arg(FileName, engine);
        return r;
    }
    ServerSettings &s = r.settings;
    s.host = ini.value(QStringLiteral("database/host"), QStringLiteral("localhost")).toString().trimmed();
    bool ok = true;
    s.port = ini.value(QStringLiteral("database/port"), 5432).toInt(&ok);
    if (!ok || s.port <= 0 || s.port > 65535) {
        r.error = QStringLiteral("设置文件 %1 中的端口无效").arg(FileName);
        return r;
    }
    s.database = ini.value(QStringLiteral("database/database"), QStringLiteral("kestrelo")).toString().trimmed();
    s.user = ini.value(QStringLiteral("database/user")).toString().trimmed();
    const QString passwordFile = ini.value(QStringLiteral("database/passwordfile")).toString().trimmed();
    if (!passwordFile.isEmpty()) {
        const QString p = QDir(folder).absoluteFilePath(passwordFile);
        QFile f(p);
        // A password others can read is no secret: the file must be its owner's alone.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("读不到密码文件 %1").arg(passwordFile);
            return r;
        }
        if (f.permissions() & others) {
            r.error = QStringLiteral("密码文件 %1 可被其他用户读取").arg(passwordFile);
            return r;
        }
        s.password = QString::fromUtf8(f.readLine()).trimmed();
    }
    return r;
}

} // namespace ServerConfig
