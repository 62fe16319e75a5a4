// Grid model over a shared dataset.
#include "shell/datasetmodel.h"

#include <QFont>
#include <QTableView>

#include <memory>

DatasetModel::DatasetModel(Dataset *ds, const QVector<GridColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(columns)
{
    ds->addViewer(this);
    connect(ds, &Dataset::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(ds, &Dataset::rowAboutToBeAppended, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(ds, &Dataset::rowAppended, this, [this] { endInsertRows(); });
    connect(ds, &Dataset::rowsAboutToBeFetched, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(ds, &Dataset::rowsFetched, this, [this] { endInsertRows(); });
    connect(ds, &Dataset::rowChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

DatasetModel::~DatasetModel()
{
    releaseDataset();
}

void DatasetModel::releaseDataset()
{
    if (m_ds)
        m_ds->removeViewer(this);
}

void DatasetModel::followCursor(QTableView *view)
{
    auto syncing = std::make_shared<bool>(false);
    auto toView = [this, view, syncing] {
        if (*syncing || !m_ds || m_ds->controlsDisabled())
            return;
        const int row = m_ds->recNo();
        if (row < 0 || row >= rowCount())
            return;
        *syncing = true;
        const QModelIndex idx = index(row, qMax(0, view->currentIndex().column()));
        view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        *syncing = false;
    };
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, syncing](const QModelIndex &cur) {
                if (*syncing || !m_ds || !m_ds->active() || !cur.isValid() || cur.row() == m_ds->recNo())
                    return;
                *syncing = true;
                m_ds->setRecNo(cur.row());
                *syncing = false;
            });
    connect(m_ds, &Dataset::currentChanged, view, toView);
    connect(this, &QAbstractItemModel::modelReset, view, toView);
}

void DatasetModel::setColumns(const QVector<GridColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void DatasetModel::setBoldColumn(int column)
{
    m_bold = column;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // Only the rows read so far: a list still reading shows them and grows as the rest come.
    return parent.isValid() || !m_ds ? 0 : m_ds->fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

void DatasetModel::setColumnTint(const QString &code, const QColor &colour)
{
    beginResetModel();
    m_tints.insert(code, colour);
    endResetModel();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds || index.row() >= m_ds->fetchedCount())
        return QVariant();
    const GridColumn &c = m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return Dataset::displayText(m_ds->valueAt(index.row(), m_ds->fieldIndex(c.code)));
    case Qt::TextAlignmentRole: {
        // Numbers stand right-aligned unless the screen chose otherwise.
        if (c.align == (Qt::AlignLeft | Qt::AlignVCenter)) {
            const int t = m_ds->valueAt(index.row(), m_ds->fieldIndex(c.code)).typeId();
            if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
                return int(Qt::AlignRight | Qt::AlignVCenter);
        }
        return int(c.align);
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        const RowColours rc = m_rule ? m_rule(*m_ds, index.row()) : RowColours();
        if (role == Qt::ForegroundRole && rc.red)
            return QColor(Qt::red);
        if (role == Qt::BackgroundRole && rc.lightGreen)
            return lightGreen();
        // The row's own colour comes first; then the column's.
        if (role == Qt::BackgroundRole && m_tints.contains(c.code))
            return m_tints.value(c.code);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).title;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (section == m_bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}
