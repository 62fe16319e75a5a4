// Database lock.
#include "store/dblock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString DatabaseLock::lockFileOf(const QString &databasePath)
{
    const QString real = QFileInfo(databasePath).canonicalFilePath();
    return real.isEmpty() ? databasePath : real;
}

bool DatabaseLock::covers(const QString &databasePath) const
{
    struct stat held, now;
    return m_fd >= 0 && ::fstat(m_fd, &held) == 0 &&
           ::stat(QFile::encodeName(databasePath).constData(), &now) == 0 && held.st_dev == now.st_dev &&
           held.st_ino == now.st_ino;
}

DatabaseLock::Result DatabaseLock::acquire(const QString &databasePath)
{
    if (covers(databasePath))
        return Result::Taken;
    release();
    const QString lockPath = lockFileOf(databasePath);
    const QByteArray name = QFile::encodeName(lockPath);
    // Read-only: the lock needs no more, and a read-only file is still refused to a second
    // program.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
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
