// The frame as the screens see it.
#include "shell/frame.h"

namespace {
WindowFrame *g_frame = nullptr;
QPointer<QWidget> g_owner;
} // namespace

WindowFrame *frame()
{
    return g_owner ? g_frame : nullptr;
}

void setFrame(WindowFrame *f, QWidget *owner)
{
    g_frame = f;
    g_owner = owner;
}

void showInFrame(QWidget *w)
{
    if (WindowFrame *f = frame()) {
        f->addChild(w);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void bringToFront(QWidget *w)
{
    if (WindowFrame *f = frame()) {
        f->bringForward(w);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}
