// Application: Chinese texts and the application-wide database error handler.
#include "shell/application.h"

#include "shell/msg.h"
#include "shell/pictures.h"
#include "shell/session.h"
#include "store/connection.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

KApplication::KApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Every window without an icon of its own shows the program's.
    setWindowIcon(Pictures::programIcon());
}

bool KApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void KApplication::showError(const QString &message)
{
    Msg::stop(Session::AppTitle, message);
}

void KApplication::loadChinese()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
}
