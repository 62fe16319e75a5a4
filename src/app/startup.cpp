// Start-up sequence.
#include "app/startup.h"

#include "app/mainwindow.h"
#include "reports/listreport.h"
#include "sales/receiptforms.h"
#include "shell/application.h"
#include "system/login.h"
#include "system/splash.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "store/connection.h"
#include "store/datamodule.h"
#include "store/serverconfig.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include <cstdio>

namespace Startup {

int run(const QString &folder, const Options &options)
{
    auto *splash = new TFqd1;
    splash->show();
    // Wait for the window system to map the splash so the pause shows the picture.
    QElapsedTimer mapped;
    mapped.start();
    while (splash->windowHandle() && !splash->windowHandle()->isExposed() && mapped.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    splash->repaint();
    QApplication::processEvents();
    QApplication::sync();
    if (options.splashMs > 0)
        QThread::msleep(options.splashMs);

    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(Session::AppTitle);

    auto fail = [&](const QString &text) {
        delete splash;
        Msg::error(QStringLiteral("错误"), text);
        delete DM1.data();
        return 1;
    };
    const ServerConfig::Result where = ServerConfig::load(folder);
    if (!where.error.isEmpty())
        return fail(where.error + QStringLiteral("，软件无法运行！"));
    try {
        DM1 = new TDM1(folder);
        if (where.server)
            DM1->setServer(where.settings);
        DM1->start();
        // This program owns the file now: whatever a crashed run left unsaved goes. On a
        // server only what tills no longer connected left goes: the others are selling.
        DM1->recoverUnsavedLines();
        Fmain1 = new TFmain1; // hidden until the login succeeds
        // The report forms live for the whole run.
        ListReports::createForms();
        ReceiptForms::createForms();
        // The navigation map is a window of the frame, open when the frame first shows.
        Fmain1->showMap();
    } catch (const DbLockedError &) {
        delete Fmain1.data();
        return fail(QStringLiteral("数据库文件正被另一个程序使用，软件无法运行！"));
    } catch (const DbError &e) {
        delete Fmain1.data();
        if (where.server)
            return fail(e.message() + QStringLiteral("，软件无法运行！"));
        return fail(DM1 ? DM1->startFailureText(e) : e.message());
    }

    splash->hide();
    delete splash;
    if (!options.firstStartNote.isEmpty())
        Msg::info(QStringLiteral("提示"), options.firstStartNote);

    bool loggedIn = false;
    {
        TFdl1 login;
        loggedIn = login.exec() == QDialog::Accepted && !login.endRequested();
    }
    if (!loggedIn) {
        delete Fmain1.data();
        delete DM1.data();
        return 0;
    }
    Fmain1->setAttribute(Qt::WA_DeleteOnClose);
    // Without a window manager "maximised" means nothing; fill the screen ourselves.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        Fmain1->setGeometry(screen->availableGeometry());
    Fmain1->showMaximized();
    Fmain1->startAutoBackups();
    const int rc = QApplication::exec();
    delete Fmain1.data();
    delete DM1.data();
    return rc;
}

int check(const QString &folder)
{
    const ServerConfig::Result where = ServerConfig::load(folder);
    if (!where.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(where.error));
        return 1;
    }
    TDM1 dm(folder);
    if (where.server)
        dm.setServer(where.settings);
    try {
        dm.start();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(folder)));
    return 0;
}

} // namespace Startup
