#pragma once
// Messages: every message box of the program goes through here, so that tests can read
// what was shown and script the answers.

#include <QList>
#include <QString>

namespace Msg {

enum class Icon { Information, Warning, Question, Error, Stop };
// OkAndAction: OK and one button of the caller's, named by `action` ("打开文件夹").
enum class Buttons { Ok, OkCancel, YesNo, OkAndAction };
enum class Answer { Ok, Cancel, Yes, No, Action };

struct Shown
{
    Icon icon;
    Buttons buttons;
    QString title;
    QString text;
    QString action = {}; // the caller's button, with OkAndAction
};

// Information icon, OK.
void info(const QString &title, const QString &text);
// Warning icon, OK.
void warn(const QString &title, const QString &text);
// Error icon, OK.
void error(const QString &title, const QString &text);
// Stop icon, OK: the application's handler for database errors.
void stop(const QString &title, const QString &text);
// Question icon, OK and Cancel; true only on OK.
bool okCancel(const QString &title, const QString &text);
// Question icon, Yes and No; true only on Yes.
bool yesNo(const QString &title, const QString &text);
// Information icon, OK and a button of the caller's (`action`); true only on that button.
bool infoWithAction(const QString &title, const QString &text, const QString &action);
// The general form; returns the button pressed. `action` names the caller's button of
// OkAndAction.
Answer show(Icon icon, Buttons buttons, const QString &title, const QString &text, const QString &action = {});

// While a Recorder lives, no box is shown: each message is recorded and answered from the
// queue of scripted answers (OK or Yes when the queue is empty; Action presses the caller's
// button of OkAndAction).
class Recorder
{
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    void answer(Answer a) { m_answers << a; }
    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString lastText() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    Shown last() const { return m_shown.value(m_shown.size() - 1); }
    void clear() { m_shown.clear(); }

private:
    friend Answer show(Icon, Buttons, const QString &, const QString &, const QString &);
    QList<Shown> m_shown;
    QList<Answer> m_answers;
    Recorder *m_previous;
};

} // namespace Msg
