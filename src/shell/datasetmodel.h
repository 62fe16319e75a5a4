#pragma once
// Grid model over a shared dataset: the columns a screen shows, its titles, the bold sort
// title and the row-colouring rule. Reads rows straight from the dataset's snapshot.

#include "store/dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <functional>

struct GridColumn
{
    QString code;   // dataset column
    QString title;  // grid title
    int width = 80; // pixels
    bool visible = true;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// Colours a row may take: red text and/or the light green background of unaudited rows.
struct RowColours
{
    bool red = false;
    bool lightGreen = false;
};

class QTableView;

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The model counts as a viewer of `ds` (see Dataset::hasViewers) until it goes or
    // releaseDataset() is called.
    DatasetModel(Dataset *ds, const QVector<GridColumn> &columns, QObject *parent = nullptr);
    ~DatasetModel() override;

    // The window stops showing the dataset (it is closing).
    void releaseDataset();
    // The view's highlighted row follows the dataset's current row and the other way round,
    // so the row a command acts on is always the row the grid highlights.
    void followCursor(QTableView *view);

    Dataset *dataset() const { return m_ds; }
    const QVector<GridColumn> &columns() const { return m_columns; }
    void setColumns(const QVector<GridColumn> &columns);
    // Looks at a row (by shown position) and decides its colours.
    void setRowRule(std::function<RowColours(Dataset &, int row)> rule) { m_rule = std::move(rule); }
    void setBoldColumn(int column);
    int boldColumn() const { return m_bold; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Paints a column's cells on `colour` where the row's own colour leaves them plain.
    void setColumnTint(const QString &code, const QColor &colour);
    QColor columnTint(const QString &code) const { return m_tints.value(code); }

    static QColor lightGreen() { return QColor(225, 255, 225); }
    // The background of the quantity and amount columns of many lists.
    static QColor lightCyan() { return QColor(222, 253, 254); }

private:
    QPointer<Dataset> m_ds;
    QVector<GridColumn> m_columns;
    std::function<RowColours(Dataset &, int)> m_rule;
    QHash<QString, QColor> m_tints;
    int m_bold = -1;
};
