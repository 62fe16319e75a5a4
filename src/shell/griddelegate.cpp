// The grids' cell painter.
#include "shell/griddelegate.h"

#include <QPainter>

#include <algorithm>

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

void AppendingGrid::setModel(QAbstractItemModel *model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        if (first == this->model()->rowCount() - (last - first + 1) && !m_otherChange) {
            m_firstAdded = m_firstAdded < 0 ? first : std::min(m_firstAdded, first);
            m_lastAdded = std::max(m_lastAdded, last);
        } else {
            m_otherChange = true;
        }
    });
    auto other = [this] { m_otherChange = true; };
    connect(model, &QAbstractItemModel::rowsRemoved, this, other);
    connect(model, &QAbstractItemModel::columnsInserted, this, other);
    connect(model, &QAbstractItemModel::columnsRemoved, this, other);
    connect(model, &QAbstractItemModel::modelReset, this, other);
    connect(model, &QAbstractItemModel::layoutChanged, this, other);
}

void AppendingGrid::doItemsLayout()
{
    const bool appendedOnly = m_firstAdded >= 0 && !m_otherChange;
    const int first = m_firstAdded;
    const int last = m_lastAdded;
    m_firstAdded = m_lastAdded = -1;
    m_otherChange = false;
    if (!appendedOnly) {
        QTableView::doItemsLayout();
        return;
    }
    // The view's layout pass ends by repainting all it shows. Rows added below change no
    // row above them: the pass runs with the viewport's updates held, then only the new
    // rows are repainted (scrolling to them, if it must, repaints what it uncovers itself).
    QWidget *port = viewport();
    const bool held = port->testAttribute(Qt::WA_UpdatesDisabled);
    port->setAttribute(Qt::WA_UpdatesDisabled, true);
    QTableView::doItemsLayout();
    port->setAttribute(Qt::WA_UpdatesDisabled, held);
    const int top = rowViewportPosition(first);
    const int bottom = rowViewportPosition(last) + rowHeight(last);
    if (bottom > 0 && top < port->height())
        port->update(QRect(0, top, port->width(), bottom - top));
}
