#pragma once
// Help commands: the desktop's calculator and the two help files beside the program.
// Failures are never reported to the operator; the return values are for the caller's
// curiosity only.

#include <QString>
#include <QStringList>

namespace HelpCommands {

// The manual is a web page (with its screenshots in a folder beside it) so that every desktop
// opens it without an office suite.
inline const QString ManualFile = QStringLiteral("Kestrelo操作说明书.html");
inline const QString ManualPictures = QStringLiteral("操作说明书图片");
inline const QString FaqFile = QStringLiteral("Kestrelo功能问答.txt");

// The calculators tried, first choice first.
QStringList calculators();
// The full path of the first calculator found on PATH; empty when none is installed.
QString findCalculator();
// Starts the calculator detached; the program goes on at once.
bool startCalculator();

// Opens `file` from `folder` (the program's folder when empty) in the application the
// desktop associates with it.
bool openHelpFile(const QString &file, const QString &folder = QString());
// "操作说明" and "常见问题".
bool openManual(const QString &folder = QString());
bool openFaq(const QString &folder = QString());

} // namespace HelpCommands
