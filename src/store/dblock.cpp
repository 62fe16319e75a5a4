// Database lock.
#include "store/dblock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString DatabaseLock::lockFileOf(const QString &databasePath)
{
    // Hidden, so the program folder shows the shop its files and nothing else.
    const QFileInfo db(databasePath);
    return db.dir().filePath(QLatin1Char('.') + db.fileName() + QStringLiteral(".lock"));
}

DatabaseLock::Result DatabaseLock::acquire(const QString &databasePath)
{
    const QString lockPath = lockFileOf(databasePath);
    if (held() && m_path == lockPath)
        return Result::Taken;
    release();
    const QByteArray name = QFile::encodeName(lockPath);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return Result::Failed;
    // flock belongs to the open file, so a second lock in the same program is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::Busy : Result::Failed;
    }
    m_fd = fd;
    m_path = lockPath;
    return Result::Taken;
}

void DatabaseLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}
