#pragma once
// The grids' cell painter: each cell's background, text, colour and alignment as the model
// gives them, drawn straight with the painter. The style's item painting lays each cell's
// text out through a text layout and asks the model for every role; on the till's grid,
// repainted at every scan, that was most of what a scan cost.

#include <QStyledItemDelegate>

class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
