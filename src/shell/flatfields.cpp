// Flat fields for the windows that repaint them at every scan.
#include "shell/flatfields.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOption>

FlatFieldStyle::FlatFieldStyle() : QProxyStyle(QApplication::style()->name())
{
}

void FlatFieldStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit: {
        const QPalette &pal = option->palette;
        const bool enabled = option->state & State_Enabled;
        painter->fillRect(option->rect, pal.brush(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Base));
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0)
            drawPrimitive(PE_FrameLineEdit, option, painter, widget);
        return;
    }
    case PE_FrameLineEdit: {
        const bool focused = (option->state & State_HasFocus) && (option->state & State_Enabled);
        const QColor edge = focused ? option->palette.color(QPalette::Highlight)
                                    : option->palette.color(QPalette::Mid);
        painter->save();
        painter->setPen(edge);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void FlatFieldStyle::apply(QWidget *window)
{
    auto *style = new FlatFieldStyle;
    style->setParent(window);
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        if (qobject_cast<QWidget *>(e->parent()) && e->parent()->inherits("QAbstractSpinBox"))
            continue; // a date field's text is part of its box
        e->setStyle(style);
        // The panel fills the whole field: nothing of the window behind it needs repainting.
        e->setAttribute(Qt::WA_OpaquePaintEvent);
    }
}
