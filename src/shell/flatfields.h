#pragma once
// Flat fields: a style for windows whose fields change many times a minute (the till). A
// field's panel is one filled rectangle with a one-pixel border instead of the desktop
// style's rounded, shaded frame, which cost the till more to repaint at every scan than the
// text inside it. Everything else is drawn by the application's style.

#include <QProxyStyle>

class QWidget;

class FlatFieldStyle : public QProxyStyle
{
    Q_OBJECT
public:
    FlatFieldStyle();
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

    // Gives the line edits under `window` flat panels. The style belongs to the window.
    static void apply(QWidget *window);
};
