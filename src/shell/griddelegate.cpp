// The grids' cell painter.
#include "shell/griddelegate.h"

#include <QPainter>

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.isValid())
            painter->fillRect(option.rect, background.value<QBrush>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    QColor colour = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    if (!selected) {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.isValid())
            colour = foreground.value<QColor>();
    }
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const int flags = align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter);
    // The style's text margin, and "…" where the text is wider than its cell.
    const QRect room = option.rect.adjusted(3, 0, -3, 0);
    const QFontMetrics &metrics = option.fontMetrics;
    const QString shown =
        metrics.horizontalAdvance(text) > room.width() ? metrics.elidedText(text, Qt::ElideRight, room.width()) : text;
    painter->save();
    painter->setPen(colour);
    painter->setFont(option.font);
    painter->drawText(room, flags | Qt::TextSingleLine, shown);
    painter->restore();
}
