// Help commands.
#include "system/helpcommands.h"
#include "system/helpwindow.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace HelpCommands {

QStringList calculators()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("xcalc")};
}

QString findCalculator()
{
    for (const QString &name : calculators()) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

bool startCalculator()
{
    const QString path = findCalculator();
    return !path.isEmpty() && QProcess::startDetached(path, {});
}

bool openHelpFile(const QString &file, const QString &folder)
{
    const QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    const QFileInfo info(dir.filePath(file));
    // A missing file would make the desktop show its own error; the command stays silent.
    if (!info.isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

bool openManual(const QString &folder)
{
    return openHelpFile(ManualFile, folder);
}

bool openFaq(const QString &folder)
{
    return openHelpFile(FaqFile, folder);
}

namespace {

TFhelp1 *showHelp(QPointer<TFhelp1> &window, const QString &name, const QString &title, const QString &file,
                  QWidget *parent, const QString &folder)
{
    if (!window)
        window = new TFhelp1(name, title, file, folder, parent);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

TFhelp1 *showManual(QWidget *parent, const QString &folder)
{
    return showHelp(Fhelp1, QStringLiteral("Fhelp1"), QStringLiteral("操作说明"), ManualFile, parent, folder);
}

TFhelp1 *showFaq(QWidget *parent, const QString &folder)
{
    return showHelp(Fhelp2, QStringLiteral("Fhelp2"), QStringLiteral("常见问题"), FaqFile, parent, folder);
}

} // namespace HelpCommands
