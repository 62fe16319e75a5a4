// Application: Chinese texts and the application-wide database error handler.
#include "shell/application.h"

#include "shell/msg.h"
#include "shell/pictures.h"
#include "shell/session.h"
#include "store/connection.h"

#include <QDate>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

namespace {

// The environment variable that decides the toolkit's date format, and its value before the
// program changed it.
struct TimeLocale
{
    QByteArray name;
    QByteArray before;
    bool wasSet = false;
};

TimeLocale &savedTimeLocale()
{
    static TimeLocale saved;
    return saved;
}

// The file chooser formats its dates with the system locale, which the toolkit reads from the
// environment once, when it first asks. On a desktop whose dates are not Chinese the
// environment is pointed at Chinese for that moment; the application constructor puts it back.
int &withChineseDates(int &argc)
{
    TimeLocale &t = savedTimeLocale();
    // LC_ALL overrides LC_TIME; LANG only stands in when neither is set.
    t.name = qEnvironmentVariableIsEmpty("LC_ALL") ? QByteArrayLiteral("LC_TIME") : QByteArrayLiteral("LC_ALL");
    t.wasSet = qEnvironmentVariableIsSet(t.name.constData());
    t.before = qgetenv(t.name.constData());
    const QByteArray effective = !t.before.isEmpty() ? t.before : qgetenv("LANG");
    if (effective.startsWith("zh_CN"))
        t.name.clear();
    else
        qputenv(t.name.constData(), QByteArrayLiteral("zh_CN.UTF-8"));
    return argc;
}

void restoreTimeLocale()
{
    const TimeLocale &t = savedTimeLocale();
    if (t.name.isEmpty())
        return;
    // The toolkit keeps what it read; programs started from here (the calculator, the
    // spreadsheet program) get the desktop's own settings.
    (void)QLocale::system().toString(QDate(2000, 1, 1), QLocale::ShortFormat);
    if (t.wasSet)
        qputenv(t.name.constData(), t.before);
    else
        qunsetenv(t.name.constData());
    std::setlocale(LC_ALL, "");
}

// Words that Qt's own Chinese catalogue lacks or words badly in the file chooser. Installed
// after that catalogue, so it is asked first; anything else it leaves to the catalogue.
class ChineseAmendments : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        struct Word
        {
            const char *context;
            const char *source;
            const char *chinese;
        };
        static const Word words[] = {
            {"QFileSystemModel", "Size", "大小"},
            {"QAbstractFileIconProvider", "Folder", "文件夹"},
            {"QAbstractFileIconProvider", "File Folder", "文件夹"},
            {"QAbstractFileIconProvider", "Drive", "驱动器"},
            {"QAbstractFileIconProvider", "Unknown", "未知"},
            {"QAbstractFileIconProvider", "Shortcut", "快捷方式"},
            {"QAbstractFileIconProvider", "Alias", "别名"},
            {"QAbstractFileIconProvider", "%1 File", "%1 文件"},
        };
        if (!context || !sourceText)
            return QString();
        for (const Word &w : words)
            if (qstrcmp(context, w.context) == 0 && qstrcmp(sourceText, w.source) == 0)
                return QString::fromUtf8(w.chinese);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

KApplication::KApplication(int &argc, char **argv) : QApplication(withChineseDates(argc), argv)
{
    restoreTimeLocale();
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

QString KApplication::sentenceThenDetail(const QString &sentence, const QString &detail)
{
    return detail.trimmed().isEmpty() ? sentence : sentence + QStringLiteral("\n\n") + detail.trimmed();
}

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
    case DbError::Reason::Damaged:
        return sentenceThenDetail(QStringLiteral("数据库文件已损坏，本次操作没有保存！请用最近的备份恢复数据库。"),
                                  e.message());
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
    // The toolkit's own file and colour choosers speak the catalogue's Chinese; a desktop's
    // native one would speak the desktop's language.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    static QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
    static ChineseAmendments amendments;
    QCoreApplication::removeTranslator(&amendments);
    QCoreApplication::installTranslator(&amendments);
}
