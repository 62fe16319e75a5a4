#pragma once
// Application: the QApplication that says in Chinese what stopped a command and what to do,
// then the engine's message, and lets the program go on. Commands catch their own errors
// (shell/command.h); the catch in event delivery is the last resort for any that slip past.

#include <QApplication>
#include <exception>

class DbError;

class KApplication : public QApplication
{
    Q_OBJECT
public:
    KApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // Loads Qt's own Simplified Chinese texts (确定, 取消, 是, 否), with a few words of the
    // file chooser amended, and the Chinese locale.
    static void loadChinese();
    // Shows an error that escaped a command: title is the application title, stop icon.
    static void showError(const QString &message);
    // What the operator reads about a failed command: a Chinese sentence first ("数据库正忙，
    // 请稍后再试！" when another program or till held the database too long), then the
    // engine's own words.
    static QString errorText(const DbError &e);
    static QString errorText(const std::exception &e);
    // A Chinese sentence, then (after a blank line) an engine's, driver's or system's own
    // words when there are any.
    static QString sentenceThenDetail(const QString &sentence, const QString &detail);
};
