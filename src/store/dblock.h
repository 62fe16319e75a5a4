#pragma once
// Database lock: one program owns a database file at a time. The lock is an advisory lock on
// the database file itself, so every path to it (a link from another folder, a hard link) is
// one file; the system releases it when the program ends, however it ends, so a crashed
// program's successor simply takes it. The engine's own locks are of another kind and never
// meet it.

#include "store/connection.h"

#include <QString>

// Thrown when another program holds the database file.
class DbLockedError : public DbError
{
public:
    explicit DbLockedError(const QString &message) : DbError(message) {}
};

class DatabaseLock
{
public:
    DatabaseLock() = default;
    ~DatabaseLock() { release(); }
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // The file whose lock guards `databasePath`: the database file itself, links followed.
    static QString lockFileOf(const QString &databasePath);

    enum class Result { Taken, Busy, Failed };
    // Takes the lock of `databasePath` without waiting: Busy when another program (or another
    // lock in this one) holds it, Failed when the lock file cannot be made.
    Result acquire(const QString &databasePath);
    void release();
    bool held() const { return m_fd >= 0; }
    // Whether the lock held is on the file now at `databasePath` (a restore or a compaction
    // puts a new file in its place).
    bool covers(const QString &databasePath) const;
    QString path() const { return m_path; }

private:
    int m_fd = -1;
    QString m_path;
};
