// Statistics window base.
#include "shell/statswindow.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shell/session.h"

#include <QTableView>

StatsWindow::StatsWindow(QWidget *parent) : ListWindow(parent)
{
    // The message for a command that finds the result dataset not yet opened by a statistics run.
    setOpenGuardText(QStringLiteral("数据表未打开，请先统计！"));
}

void StatsWindow::setTotals(const QVector<StatsTotal> &totals, const QString &cleared)
{
    // `cleared` is the text every total panel shows while there is no result; the order of
    // `totals` is the order showResult expects its summed values in.
    m_totals = totals;
    m_cleared = cleared;
}

void StatsWindow::setGroupedQuery(const QString &sums, const QString &keys, const QString &order,
                                  const QVector<StatsGroup> &groups, int groupColumn)
{
    m_sums = sums;
    m_keys = keys;
    m_order = order;
    m_groups = groups;
    m_groupColumn = groupColumn;
}

void StatsWindow::declareGroupedCommands(const QString &legend)
{
    addLegend(Qt::red, legend);
    addButton(QStringLiteral("SB66"), QStringLiteral("统计"), [this] { statistics(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("明细"), [this] { drillDown(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setDoubleClick([this] { drillDown(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        // A row is red exactly when its zsl value, read as Money, is below zero.
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("zsl")))) < Money(0);
        return c;
    });
}

void StatsWindow::declareChart(const QStringList &labelColumns, const QString &amountColumn)
{
    m_chartLabels = labelColumns;
    m_chartAmount = amountColumn;
    m_chart = new StatsChartView(this);
    setLowerWidget(m_chart, 220);
    Command::on(m_chart, &StatsChartView::rowClicked, this, [this](int row) {
        // The bar's row becomes the current record after a bounds check against recordCount, since
        // a click can come after the result was closed or re-queried. Only when a group column was
        // declared does it go on to drill down.
        if (!dataset()->active() || row >= dataset()->recordCount())
            return;
        dataset()->setRecNo(row);
        if (m_groupColumn >= 0)
            drillDown();
    });
}

QImage StatsWindow::chartPicture() const
{
    // A null image when there is no chart or it has no bars, so a print can leave the picture out;
    // otherwise the widget is rendered as it stands on screen.
    if (!m_chart || m_chart->bars().isEmpty())
        return QImage();
    return m_chart->grab().toImage();
}

void StatsWindow::showEvent(QShowEvent *e)
{
    ListWindow::showEvent(e);
    // m_started lets only the first showing start afresh; a window shown again keeps its result,
    // dates and grouping.
    if (m_started)
        return;
    m_started = true;
    startAfresh();
}

void StatsWindow::startAfresh()
{
    // Clears the dates and returns to grouping 0 before the columns are declared, so applyColumns
    // sees the first grouping.
    setDateRange(QString(), QString());
    m_group = 0;
    applyColumns();
    clearResult();
}

void StatsWindow::clearResult()
{
    // Zero amounts sized to the declared totals; with cleared set only the size matters.
    showResult(QVector<Money>(m_totals.size()), true);
}

void StatsWindow::showResult(const QVector<Money> &totals, bool cleared)
{
    const bool admin = Session::isAdmin();
    for (int i = 0; i < m_totals.size(); ++i) {
        const StatsTotal &t = m_totals.at(i);
        // With cleared, every panel shows m_cleared. Otherwise a total marked adminOnly stays
        // blank for anyone but an administrator.
        if (cleared)
            setPanelText(t.panel, m_cleared);
        else
            setPanelText(t.panel, t.adminOnly && !admin ? QString() : totals.value(i).toPlain());
    }
    if (m_chart) {
        Dataset *ds = dataset();
        QStringList labels = m_chartLabels;
        // The group value leads each bar label only when the result has fenzu and the grid shows
        // that column, so the bars name the grouping the grid shows.
        if (ds->active() && ds->hasField(QStringLiteral("fenzu")) && groupShown())
            labels.prepend(QStringLiteral("fenzu"));
        // A cleared or closed result empties the chart.
        m_chart->setBars(cleared || !ds->active() ? QVector<StatsChart::Bar>()
                                                  : StatsChart::bars(*ds, labels, m_chartAmount));
    }
}

void StatsWindow::setDateRange(const QString &from, const QString &to)
{
    m_from = from;
    m_to = to;
}

void StatsWindow::setGroup(int g)
{
    // Closing first keeps a result computed under the old grouping from appearing under the new
    // columns.
    dataset()->close();
    m_group = g;
    applyColumns();
    clearResult();
}

bool StatsWindow::groupShown() const
{
    // -1 when no group column was declared or the grid has no fenzu column.
    const int c = m_groupColumn >= 0 ? gridColumn(QStringLiteral("fenzu")) : -1;
    return c >= 0 && !grid()->isColumnHidden(c);
}

QString StatsWindow::groupTitle() const
{
    const int c = m_groupColumn >= 0 ? gridColumn(QStringLiteral("fenzu")) : -1;
    return c >= 0 ? model()->columns().at(c).title : QString();
}

void StatsWindow::statistics()
{
    setDateRange(QString(), QString());
    openQuery();
}

void StatsWindow::runStatistics(const QStringList &conditions, const Params &params)
{
    QString head = QStringLiteral("select ") + m_sums;
    QString group = QStringLiteral("group by ") + m_keys;
    QString order = QStringLiteral("order by ") + m_order;
    // A grouping with a column, say "x", gives "select x as fenzu,<sums>", "group by x,<keys>" and
    // "order by x". A grouping with an empty column uses m_sums, m_keys and m_order as they stand.
    if (const QString c = m_groups.value(m_group).column; !c.isEmpty()) {
        head = QStringLiteral("select %1 as fenzu,").arg(c) + m_sums;
        group = QStringLiteral("group by %1,").arg(c) + m_keys;
        order = QStringLiteral("order by ") + c;
    }
    // The condition lines go between the select-from head and the group by.
    runSql(QStringList{head} + conditions + QStringList{group, order}, params);
}

void StatsWindow::runSql(const QStringList &lines, const Params &params)
{
    Dataset *ds = dataset();
    // Controls stay disabled while the totals walk moves the cursor, and are enabled again before
    // a failure is rethrown.
    ds->disableControls();
    QVector<Money> totals(m_totals.size());
    try {
        ds->close();
        ds->setSql(lines, params);
        ds->open();
        restoreSort();
        for (ds->first(); !ds->eof(); ds->next()) {
            for (int i = 0; i < m_totals.size(); ++i)
                totals[i] += Money::fromVariant(ds->fieldByName(m_totals.at(i).column).value());
        }
        ds->first();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    // Reached only after a successful run; an exception skips both the result and the message.
    showResult(totals, false);
    Msg::info(QStringLiteral("提示"), QStringLiteral("统计完毕！"));
}

void StatsWindow::drillDown()
{
    if (!guardOpen())
        return;
    Dataset *ds = dataset();
    if (ds->isEmpty())
        return;
    QStringList lines{QStringLiteral("where ppgg IS :ppgg"), QStringLiteral("and txm IS :txm"),
                      QStringLiteral("and dw IS :dw")};
    Params params{{QStringLiteral("ppgg"), ds->fieldByName(QStringLiteral("ppgg")).asString()},
                  {QStringLiteral("txm"), ds->fieldByName(QStringLiteral("txm")).asString()},
                  {QStringLiteral("dw"), ds->fieldByName(QStringLiteral("dw")).asString()}};
    // The grouping of the result on screen decides, not the dialog's last choice.
    if (ds->hasField(QStringLiteral("fenzu")) && groupShown()) {
        const QString title = groupTitle();
        for (const StatsGroup &g : std::as_const(m_groups)) {
            if (!g.column.isEmpty() && g.title == title) {
                lines << QStringLiteral("and %1 IS :grp").arg(g.column);
                params.insert(QStringLiteral("grp"), ds->fieldByName(QStringLiteral("fenzu")).asString());
                break;
            }
        }
    }
    // Only a complete range narrows the details; from and to are the "yyyy-MM-dd" strings kept by
    // setDateRange.
    if (!m_from.isEmpty() && !m_to.isEmpty()) {
        lines << QStringLiteral("and rq>=:d1 and rq<=:d2");
        params.insert(QStringLiteral("d1"), m_from);
        params.insert(QStringLiteral("d2"), m_to);
    }
    showDetails(lines, params);
}

void StatsWindow::print()
{
    // Without rows the message shows and nothing is printed.
    if (!guardRows(QStringLiteral("没有数据可打印，请先统计！")))
        return;
    printRows();
}
