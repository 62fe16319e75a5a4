// Creates a new, empty Kestrelo database file, or the tables in the database of the server
// that FOLDER/kestrelo.ini names. Never overwrites an existing file or existing tables.
//   kestrelo-newdb [--if-missing] PATH
//   kestrelo-newdb --server FOLDER
#include "store/schema.h"
#include "store/serverconfig.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool ifMissing = args.removeAll(QStringLiteral("--if-missing")) > 0;
    if (args.size() == 2 && args.first() == QLatin1String("--server")) {
        const ServerConfig::Result where = ServerConfig::load(args.at(1));
        if (!where.server || !where.error.isEmpty()) {
            std::fprintf(stderr, "%s\n",
                         qPrintable(where.server
                                        ? where.error
                                        : QStringLiteral("%1 没有指定数据库服务器").arg(ServerConfig::FileName)));
            return 1;
        }
        QString error;
        if (!Schema::createOnServer(where.settings, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("created the tables in %s\n", qPrintable(where.settings.database));
        return 0;
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: kestrelo-newdb [--if-missing] PATH | kestrelo-newdb --server FOLDER\n");
        return 2;
    }
    const QString path = args.first();
    if (QFileInfo::exists(path)) {
        if (ifMissing)
            return 0;
        std::fprintf(stderr, "%s exists; it is never overwritten\n", qPrintable(path));
        return 1;
    }
    QString error;
    if (!Schema::createDatabase(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("created %s\n", qPrintable(path));
    return 0;
}
