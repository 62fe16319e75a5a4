// The shop's folder: beside the program, or the user's data folder when installed.
#include "app/shopfolder.h"

#include "store/datamodule.h"
#include "store/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace ShopFolder {

namespace {

// Copies the files of `from` matching `pattern` into `to`, keeping any already there.
void copyMissing(const QString &from, const QString &to, const QString &pattern)
{
    const QDir src(from);
    if (!src.exists())
        return;
    QDir().mkpath(to);
    // Case matters: "Kestrelo…" are the help documents, "kestrelo…" the programs.
    for (const QString &n : src.entryList({pattern}, QDir::Files | QDir::CaseSensitive)) {
        const QString target = QDir(to).filePath(n);
        if (!QFileInfo::exists(target))
            QFile::copy(src.filePath(n), target);
    }
}

} // namespace

bool isInstalled(const QString &programFolder)
{
    const QDir dir(programFolder);
    if (QFileInfo::exists(dir.filePath(InstalledMarker)))
        return true;
    // Trying is the only sure test: permissions alone do not tell a read-only medium.
    QTemporaryFile probe(dir.filePath(QStringLiteral(".kestrelo-write-test-XXXXXX")));
    return !probe.open();
}

QString userDataFolder()
{
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::home().filePath(QStringLiteral(".local/share"));
    return QDir(home).filePath(QStringLiteral("kestrelo"));
}

Prepared prepare(const QString &folder, const QString &programFolder)
{
    Prepared p;
    p.folder = folder;
    // A new database only in a new folder: a shop's folder that lost its database says so at
    // start-up (and is restored from a backup) rather than starting again empty.
    const bool fresh = !QFileInfo::exists(folder) || QDir(folder).isEmpty();
    if (!QDir().mkpath(folder)) {
        p.error = QStringLiteral("不能建立数据文件夹：%1").arg(QDir::toNativeSeparators(folder));
        return p;
    }
    const QDir dir(folder);
    QDir().mkpath(dir.filePath(QStringLiteral("数据备份库")));
    copyMissing(QDir(programFolder).filePath(QStringLiteral("数据导入模版")),
                dir.filePath(QStringLiteral("数据导入模版")), QStringLiteral("*.xls"));
    copyMissing(programFolder, folder, QStringLiteral("Kestrelo*"));
    copyMissing(QDir(programFolder).filePath(QStringLiteral("操作说明书图片")),
                dir.filePath(QStringLiteral("操作说明书图片")), QStringLiteral("*.png"));
    const QString db = dir.filePath(TDM1::databaseFileName());
    if (fresh && !QFileInfo::exists(db)) {
        QString why;
        if (!Schema::createDatabase(db, &why))
            p.error = QStringLiteral("不能建立数据库文件：%1\n%2").arg(QDir::toNativeSeparators(db), why);
        else
            p.created = true;
    }
    return p;
}

Prepared choose(const QString &programFolder)
{
    if (!isInstalled(programFolder)) {
        Prepared p;
        p.folder = programFolder;
        return p;
    }
    return prepare(userDataFolder(), programFolder);
}

QString firstStartText(const Prepared &p)
{
    return QStringLiteral(
               "已建立新的数据库。\n店铺的数据（数据库、数据备份、导出文件、导入模版、帮助文档）都保存在：\n%1")
        .arg(QDir::toNativeSeparators(p.folder));
}

} // namespace ShopFolder
