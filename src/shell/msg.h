#pragma once
// Messages: every message box of the program goes through here, so that tests can read
// what was shown and script the answers.

#include <QList>
#include <QString>

namespace Msg {

enum class Icon { Information, Warning, Question, Error, Stop };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

struct Shown
{
    Icon icon;
    Buttons buttons;
    QString title;
    QString text;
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
// The general form; returns the button pressed.
Answer show(Icon icon, Buttons buttons, const QString &title, const QString &text);

// While a Recorder lives, no box is shown: each message is recorded and answered from the
// queue of scripted answers (OK or Yes when the queue is empty).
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
    friend Answer show(Icon, Buttons, const QString &, const QString &);
    QList<Shown> m_shown;
    QList<Answer> m_answers;
    Recorder *m_previous;
};

} // namespace Msg
