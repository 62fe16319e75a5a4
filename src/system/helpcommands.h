#pragma once
// Help commands: the desktop's calculator and the two help files beside the program, read in
// the program's own help window (or handed to the desktop). Failures are never reported in a
// message box; the return values are for the caller's curiosity only.

#include <QString>
#include <QStringList>

class QWidget;
class TFhelp1;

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
// The two files handed to the desktop ("用浏览器打开" in the help window).
bool openManual(const QString &folder = QString());
bool openFaq(const QString &folder = QString());

// "操作说明" and "常见问题": the help window on the manual (Fhelp1) or the questions and answers
// (Fhelp2), opened once and brought to the front when already open. A missing file is said in
// the window.
TFhelp1 *showManual(QWidget *parent, const QString &folder = QString());
TFhelp1 *showFaq(QWidget *parent, const QString &folder = QString());

} // namespace HelpCommands
