#pragma once
// The frame every screen opens in, as the screens see it. The main window is the frame; it
// lives above every subsystem, so the screens reach it through this interface.

#include <QPointer>
#include <QWidget>

class WindowFrame
{
public:
    virtual ~WindowFrame() = default;
    // Shows `w` as a window of the frame, placed to fit, and returns to the opener on close.
    virtual void addChild(QWidget *w) = 0;
    // Brings an open window of the frame to the front.
    virtual void bringForward(QWidget *w) = 0;
};

// The open frame, or null when a screen runs on its own (tests, a window opened alone).
WindowFrame *frame();
// Set by the main window while it exists; `owner` is the widget whose lifetime bounds it.
void setFrame(WindowFrame *f, QWidget *owner);

// Opens `w` in the frame, or on its own without one.
void showInFrame(QWidget *w);
// Brings `w` to the front, in the frame or on its own.
void bringToFront(QWidget *w);

// Single-window opening from another screen (a drill-down): in the frame as the menu opens it,
// or, with no frame (a screen used on its own), as its own window. Either way an open window
// of the kind comes to the front.
template <typename T> T *showSingleWindow(QPointer<T> &var)
{
    if (var) {
        bringToFront(var);
        return var;
    }
    var = new T;
    if (!frame())
        var->setAttribute(Qt::WA_DeleteOnClose);
    showInFrame(var);
    return var;
}
