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

#include <QTableView>

// A grid that lines are added to one at a time (the till's slip): a row added at the end
// repaints that row, not the whole grid as the view's own layout pass would.
class AppendingGrid : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
    void setModel(QAbstractItemModel *model) override;
    void doItemsLayout() override;

private:
    // Rows added at the end since the last layout pass; -1 when anything else changed.
    int m_firstAdded = -1;
    int m_lastAdded = -1;
    bool m_otherChange = false;
};
