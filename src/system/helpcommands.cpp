// Help commands.
#include "system/helpcommands.h"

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

} // namespace HelpCommands
