// Messages: one place that shows message boxes, or records them under test.
#include "shell/msg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace Msg {

namespace {
Recorder *g_recorder = nullptr;
}

Recorder::Recorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

Recorder::~Recorder()
{
    g_recorder = m_previous;
}

QStringList Recorder::texts() const
{
    QStringList out;
    for (const Shown &s : m_shown)
        out << s.text;
    return out;
}

Answer show(Icon icon, Buttons buttons, const QString &title, const QString &text, const QString &action)
{
    if (g_recorder) {
        g_recorder->m_shown << Shown{icon, buttons, title, text, buttons == Buttons::OkAndAction ? action : QString()};
        Answer a = buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
        if (!g_recorder->m_answers.isEmpty())
            a = g_recorder->m_answers.takeFirst();
        if (buttons == Buttons::Ok || (buttons == Buttons::OkAndAction && a != Answer::Action))
            a = Answer::Ok;
        return a;
    }
    QMessageBox::Icon qi = QMessageBox::Information;
    switch (icon) {
    case Icon::Information: qi = QMessageBox::Information; break;
    case Icon::Warning: qi = QMessageBox::Warning; break;
    case Icon::Question: qi = QMessageBox::Question; break;
    case Icon::Error:
    case Icon::Stop: qi = QMessageBox::Critical; break;
    }
    QMessageBox::StandardButtons sb = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel)
        sb = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == Buttons::YesNo)
        sb = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(qi, title, text, sb, QApplication::activeWindow());
    QAbstractButton *actionButton = nullptr;
    if (buttons == Buttons::OkAndAction) {
        actionButton = box.addButton(action, QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
    }
    const int r = box.exec();
    if (actionButton && box.clickedButton() == actionButton)
        return Answer::Action;
    switch (r) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void info(const QString &title, const QString &text)
{
    show(Icon::Information, Buttons::Ok, title, text);
}

void warn(const QString &title, const QString &text)
{
    show(Icon::Warning, Buttons::Ok, title, text);
}

void error(const QString &title, const QString &text)
{
    show(Icon::Error, Buttons::Ok, title, text);
}

void stop(const QString &title, const QString &text)
{
    show(Icon::Stop, Buttons::Ok, title, text);
}

bool infoWithAction(const QString &title, const QString &text, const QString &action)
{
    return show(Icon::Information, Buttons::OkAndAction, title, text, action) == Answer::Action;
}

bool okCancel(const QString &title, const QString &text)
{
    return show(Icon::Question, Buttons::OkCancel, title, text) == Answer::Ok;
}

bool yesNo(const QString &title, const QString &text)
{
    return show(Icon::Question, Buttons::YesNo, title, text) == Answer::Yes;
}

} // namespace Msg
