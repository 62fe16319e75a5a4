// Kestrelo: a desktop program that runs a small retail shop.
//   kestrelo            the program
//   kestrelo --version  prints the version
//   kestrelo --check    starts the database without windows and prints where the shop's data is
#include "app/shopfolder.h"
#include "app/startup.h"
#include "shell/application.h"
#include "shell/msg.h"

#include <cstdio>

int main(int argc, char **argv)
{
    KApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QStringLiteral("--version"))) {
        std::printf("Kestrelo %s\n", KESTRELO_VERSION);
        return 0;
    }
    KApplication::loadChinese();
    // Installed, the shop's data lives in the user's data folder, made on the first start.
    const ShopFolder::Prepared where = ShopFolder::choose(QCoreApplication::applicationDirPath());
    if (args.contains(QStringLiteral("--check"))) {
        if (!where.error.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(where.error));
            return 1;
        }
        return Startup::check(where.folder);
    }
    if (!where.error.isEmpty()) {
        Msg::error(QStringLiteral("错误"), where.error + QStringLiteral("，软件无法运行！"));
        return 1;
    }
    Startup::Options options;
    if (where.created)
        options.firstStartNote = ShopFolder::firstStartText(where);
    return Startup::run(where.folder, options);
}
