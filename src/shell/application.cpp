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
        showError(errorText(e));
    } catch (const std::exception &e) {
        showError(errorText(e));
    }
    return false;
}

namespace {
QString sentenceThenDetail(const QString &sentence, const QString &detail)
{
    return detail.trimmed().isEmpty() ? sentence : sentence + QStringLiteral("\n\n") + detail.trimmed();
}
} // namespace

QString KApplication::errorText(const DbError &e)
{
    // The command stopped and its transaction rolled back.
    switch (e.reason()) {
    case DbError::Reason::Busy:
        return sentenceThenDetail(QStringLiteral("数据库正忙，请稍后再试！"), e.message());
    case DbError::Reason::DiskFull:
        return sentenceThenDetail(QStringLiteral("磁盘空间不足，本次操作没有保存！请腾出磁盘空间后再试一次。"),
                                  e.message());
    case DbError::Reason::ReadOnly:
        return sentenceThenDetail(QStringLiteral("数据库文件不能写入，本次操作没有保存！"), e.message());
    default:
        return sentenceThenDetail(QStringLiteral("数据库操作失败，本次操作没有保存！"), e.message());
    }
}

QString KApplication::errorText(const std::exception &e)
{
    return sentenceThenDetail(QStringLiteral("程序出错，本次操作没有完成！"), QString::fromLocal8Bit(e.what()));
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
