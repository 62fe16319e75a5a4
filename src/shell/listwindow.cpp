// List window framework.
#include "shell/listwindow.h"

#include "devices/xlsxexport.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/screenfit.h"
#include "store/clock.h"
#include "store/history.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

// The small coloured square of a legend.
QPixmap legendSquare(const QColor &c)
{
    QPixmap pm(12, 12);
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, 11, 11);
    return pm;
}

} // namespace

ListWindow::ListWindow(QWidget *parent) : QDialog(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 251, 240)); // cream
    setPalette(pal);

    m_toolbar = new QFrame(this);
    m_toolbar->setObjectName(QStringLiteral("Panel1"));
    m_toolbar->setFixedHeight(60);
    m_toolbar->setFrameShape(QFrame::StyledPanel);
    auto *tb = new QHBoxLayout(m_toolbar);
    tb->setContentsMargins(6, 2, 6, 2);
    m_legendBox = new QHBoxLayout;
    tb->addLayout(m_legendBox);
    tb->addStretch(1);
    auto *sep = new QFrame(m_toolbar);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    tb->addWidget(sep);
    m_buttonBox = new QHBoxLayout;
    m_buttonBox->setSpacing(2);
    tb->addLayout(m_buttonBox);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setSortingEnabled(false);
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    m_grid->setContextMenuPolicy(Qt::DefaultContextMenu);

    m_statusBar = new QWidget(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setFixedHeight(22);
    m_statusBar->installEventFilter(this);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->addWidget(m_grid);
    m_split->setChildrenCollapsible(false);
    m_main = new QVBoxLayout(this);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(0);
    m_main->addWidget(m_toolbar);
    m_main->addWidget(m_split, 1);
    m_main->addWidget(m_statusBar);

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));

    Command::on(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_doubleClick)
            m_doubleClick();
    });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ListWindow::sortByColumn);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &ListWindow::layoutPanels);
    connect(m_grid->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &ListWindow::layoutPanels);
    setCountStatus();
}

void ListWindow::setWindowSize(int w, int h)
{
    resize(w, h);
}

void ListWindow::setDataset(Dataset *ds, const QString &table)
{
    m_ds = ds;
    m_table = table;
    delete m_model;
    m_model = new DatasetModel(ds, {}, this);
    m_grid->setModel(m_model);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (m_syncing || !m_ds || !m_ds->active() || !cur.isValid())
            return;
        m_syncing = true;
        m_ds->setRecNo(cur.row());
        m_syncing = false;
    });
    connect(ds, &Dataset::currentChanged, this, [this] { syncGridToDataset(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        syncGridToDataset();
        // The count follows the rows shown, also when another window re-queried the dataset.
        if (!m_totals && m_countPanel >= 0)
            refreshStatus();
    });
    // ...and when a row is added or deleted here or in a dialog over the same dataset.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, [this] {
            if (!m_totals && m_countPanel >= 0)
                refreshStatus();
        });
}

void ListWindow::syncGridToDataset()
{
    if (m_syncing || !m_ds || m_ds->controlsDisabled())
        return;
    const int row = m_ds->recNo();
    if (row < 0)
        return;
    m_syncing = true;
    const QModelIndex idx = m_model->index(row, qMax(0, m_grid->currentIndex().column()));
    m_grid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void ListWindow::setColumns(const QVector<GridColumn> &columns)
{
    m_declared = columns;
    QVector<GridColumn> shown;
    for (const GridColumn &c : columns) {
        if (!m_withheld.contains(c.code, Qt::CaseInsensitive))
            shown << c;
    }
    m_model->setColumns(shown);
    for (int i = 0; i < shown.size(); ++i) {
        m_grid->setColumnWidth(i, shown.at(i).width);
        m_grid->setColumnHidden(i, !shown.at(i).visible);
    }
    if (!m_sortCode.isEmpty())
        m_model->setBoldColumn(gridColumn(m_sortCode));
    rebuildPanels();
}

void ListWindow::withholdColumns(const QStringList &codes)
{
    if (codes == m_withheld)
        return;
    m_withheld = codes;
    if (!m_model || m_declared.isEmpty())
        return;
    // The status bar keeps what it shows.
    const QStringList texts = panelTexts();
    setColumns(m_declared);
    for (int i = 0; i < texts.size() && i < m_panels.size(); ++i)
        m_panels.at(i)->setText(texts.at(i));
    layoutPanels();
}

int ListWindow::gridColumn(const QString &code) const
{
    const auto &cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols.at(i).code.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QToolButton *ListWindow::addButton(const QString &name, const QString &caption, std::function<void()> action,
                                   const QString &hint)
{
    auto *b = new QToolButton(m_toolbar);
    b->setObjectName(name);
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setToolTip(hint.isEmpty() ? caption : hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(56, 50);
    b->setFocusPolicy(Qt::NoFocus);
    Command::onClick(b, this, [action] {
        if (action)
            action();
    });
    m_buttonBox->addWidget(b);
    return b;
}

QToolButton *ListWindow::button(const QString &name) const
{
    return m_toolbar->findChild<QToolButton *>(name);
}

void ListWindow::addLegend(const QColor &colour, const QString &text)
{
    auto *sq = new QLabel(m_toolbar);
    sq->setPixmap(legendSquare(colour));
    auto *t = new QLabel(text, m_toolbar);
    t->setObjectName(QStringLiteral("Legend%1").arg(m_legendBox->count() / 2 + 1));
    m_legendBox->addWidget(sq);
    m_legendBox->addWidget(t);
    m_legendBox->addSpacing(10);
}

void ListWindow::addLegendWidget(QWidget *w)
{
    w->setParent(m_toolbar);
    m_legendBox->addWidget(w);
}

void ListWindow::setSideWidget(QWidget *w, int width)
{
    m_split->insertWidget(0, w);
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({width, 600});
}

void ListWindow::setLowerWidget(QWidget *w, int height)
{
    auto *column = new QSplitter(Qt::Vertical, this);
    column->setObjectName(QStringLiteral("Splitter2"));
    const int at = m_split->indexOf(m_grid);
    m_split->insertWidget(at, column);
    m_split->setStretchFactor(at, 1);
    column->addWidget(m_grid);
    column->addWidget(w);
    // The grid takes what the window gains; the widget keeps its height until the operator
    // moves the border, and may be folded away, never the grid.
    column->setStretchFactor(0, 1);
    column->setStretchFactor(1, 0);
    column->setCollapsible(0, false);
    column->setCollapsible(1, true);
    column->setSizes({600, height});
}

void ListWindow::setBottomWidget(QWidget *w)
{
    m_main->insertWidget(2, w);
}

void ListWindow::setToolbarVisible(bool on)
{
    m_toolbar->setVisible(on);
}

void ListWindow::setStatusVisible(bool on)
{
    m_statusBar->setVisible(on);
}

void ListWindow::setRowRule(std::function<RowColours(Dataset &, int)> rule)
{
    m_model->setRowRule(std::move(rule));
}

void ListWindow::setColumnTint(const QString &code, const QColor &colour)
{
    m_model->setColumnTint(code, colour);
}

void ListWindow::setCyanColumns(const QStringList &codes)
{
    for (const QString &code : codes)
        m_model->setColumnTint(code, DatasetModel::lightCyan());
}

void ListWindow::addPopup(const QString &caption, std::function<void()> action, const QString &name)
{
    QAction *a = m_popup->addAction(caption);
    a->setObjectName(name.isEmpty() ? caption : name);
    Command::onTriggered(a, this, [action] { action(); });
}

// ---- status bar --------------------------------------------------------------------------

void ListWindow::setDefaultQuery(const QString &dateColumn, const QString &orderLine)
{
    m_dateColumn = dateColumn;
    m_defaultAll = dateColumn.isEmpty();
    m_orderLine = orderLine;
}

void ListWindow::defaultQuery()
{
    if (!m_ds)
        return;
    if (m_defaultAll)
        requery({});
    else
        requery({QStringLiteral("where %1=:today").arg(m_dateColumn)}, {{QStringLiteral("today"), Clock::todayText()}});
}

void ListWindow::requery(const QStringList &conditions, const Params &params)
{
    // Years of history without a date range: the operator decides before the rows load, and
    // sees them coming.
    const qint64 many = History::rowsToConfirm(m_ds->connection(), m_table, conditions, params);
    const QHash<int, QString> before = std::exchange(m_panelUndo, {});
    if (many > 0) {
        if (!Msg::okCancel(QStringLiteral("提示"), History::confirmText(many))) {
            for (auto it = before.constBegin(); it != before.constEnd(); ++it)
                m_panels.at(it.key())->setText(it.value());
            layoutPanels();
            return;
        }
    }
    std::unique_ptr<QProgressDialog> progress;
    if (many > 0) {
        progress = std::make_unique<QProgressDialog>(QStringLiteral("正在读取数据…"), QString(), 0, 100, this);
        progress->setWindowTitle(QStringLiteral("提示"));
        progress->setWindowModality(Qt::ApplicationModal);
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    auto loaded = [&progress, many](qint64 rows) {
        if (progress)
            progress->setValue(int(std::min<qint64>(100, rows * 100 / many)));
    };
    m_ds->disableControls();
    try {
        if (m_totals && !m_sums.isEmpty()) {
            QStringList sums;
            for (const QString &s : std::as_const(m_sums))
                sums << QStringLiteral("sum(%1)").arg(s);
            m_ds->sqlClear();
            m_ds->sqlAdd(QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QLatin1Char(',')), m_table));
            for (const QString &c : conditions)
                m_ds->sqlAdd(c);
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                m_ds->setParam(it.key(), it.value());
            m_ds->open();
            for (int i = 0; i < m_sums.size(); ++i)
                setPanelText(m_sumPanels.at(i), m_ds->fields(i).asMoney().toPlain());
        }
        m_ds->sqlClear();
        m_ds->sqlAdd(QStringLiteral("SELECT * FROM %1").arg(m_table));
        for (const QString &c : conditions)
            m_ds->sqlAdd(c);
        if (!m_orderLine.isEmpty())
            m_ds->sqlAdd(m_orderLine);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            m_ds->setParam(it.key(), it.value());
        if (progress) {
            m_ds->open(loaded);
        } else {
            // The first screen shows at once; the rest of a long list follows while it is shown.
            m_ds->openInSteps();
        }
        if (m_ds->fetching() && !m_totals) {
            // The count comes from the engine rather than from reading every row first. The
            // statement being read holds the file, so the two agree.
            QStringList lines = m_ds->sql();
            if (!m_orderLine.isEmpty() && lines.last() == m_orderLine)
                lines.removeLast();
            m_sqlCount = m_ds->connection()
                             .execute(QStringLiteral("SELECT count(*) FROM (%1) AS n").arg(lines.join(QLatin1Char('\n'))),
                                      m_ds->params())
                             .value(0, 0)
                             .toLongLong();
        }
        restoreSort();
        if (!m_totals)
            refreshStatus();
    } catch (...) {
        m_ds->enableControls();
        throw;
    }
    m_ds->enableControls();
}

// ---- guards and commands -----------------------------------------------------------------

bool ListWindow::guardOpen()
{
    if (!m_ds || !m_ds->active()) {
        Msg::warn(QStringLiteral("警告"), m_openGuardText);
        return false;
    }
    return true;
}

bool ListWindow::guardRows(const QString &emptyText)
{
    if (!guardOpen())
        return false;
    if (m_ds->recordCount() == 0) {
        Msg::warn(QStringLiteral("警告"), emptyText);
        return false;
    }
    return true;
}

void ListWindow::openForAdding()
{
    if (m_ds && !m_ds->active())
        defaultQuery();
}

void ListWindow::deleteCurrent(const QString &emptyText, const QString &confirmText, std::function<bool()> refuse)
{
    if (!guardRows(emptyText))
        return;
    if (refuse && refuse())
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), confirmText))
        return;
    m_ds->remove();
    refreshStatus();
}

void ListWindow::sortByColumn(int gridColumn)
{
    if (!m_sortable || !m_ds || !m_ds->active() || !m_model)
        return;
    const QString code = m_model->columns().value(gridColumn).code;
    if (code.isEmpty())
        return;
    const QString asc = code + QStringLiteral(" ASC");
    m_sortDesc = m_ds->sort() == asc;
    m_sortCode = code;
    m_ds->setSort(m_sortDesc ? code + QStringLiteral(" DESC") : asc);
    m_model->setBoldColumn(gridColumn);
}

void ListWindow::restoreSort()
{
    // A re-query gives the statement's order; the operator's last choice stands, and so does
    // its bold title. A result without that column (another grouping) keeps its own order.
    if (m_sortCode.isEmpty() || !m_ds || !m_ds->active() || !m_ds->sort().isEmpty() || !m_ds->hasField(m_sortCode))
        return;
    m_ds->setSort(m_sortCode + (m_sortDesc ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    m_ds->first();
}

// ---- window ------------------------------------------------------------------------------

void ListWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // A list opened on its own (a picker) never reaches past the screen.
    ScreenFit::fit(this);
    layoutPanels();
    if (!m_shown) {
        m_shown = true;
        defaultQuery();
    }
}

void ListWindow::finishClosing()
{
    if (m_closed)
        return;
    m_closed = true;
    aboutToClose();
    // A dataset another open window still shows stays open: that window keeps its rows.
    if (m_model)
        m_model->releaseDataset();
    if (m_ds && m_closesDataset && !m_ds->hasViewers())
        m_ds->close();
}

void ListWindow::closeEvent(QCloseEvent *e)
{
    finishClosing();
    // Not QDialog's: it would reject() and, while the window still shows, refuse the close,
    // so the frame's close box would do nothing.
    QWidget::closeEvent(e);
}

void ListWindow::reject()
{
    closeWindow();
}

void ListWindow::closeWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        sub->close();
    } else {
        finishClosing();
        QDialog::done(result() == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected);
        close();
    }
}

void ListWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { closeWindow(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Escape) {
            Command::run([&] { closeWindow(); });
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (m_enterRunsDoubleClick && m_doubleClick) {
                Command::run([&] { m_doubleClick(); });
                return true;
            }
            if (m_enterAsTab) {
                focusNextChild();
                return true;
            }
        }
    }
    if (watched == m_grid->viewport() && event->type() == QEvent::ContextMenu && !m_popup->isEmpty()) {
        auto *ce = static_cast<QContextMenuEvent *>(event);
        const QModelIndex idx = m_grid->indexAt(ce->pos());
        if (idx.isValid())
            m_grid->setCurrentIndex(idx);
        m_popup->popup(ce->globalPos());
        return true;
    }
    if (watched == m_statusBar && event->type() == QEvent::Resize)
        layoutPanels();
    return QDialog::eventFilter(watched, event);
}
