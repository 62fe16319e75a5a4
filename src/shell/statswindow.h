#pragma once
// Statistics window: the base of the statistics screens (sales statistics, purchase
// statistics, employee commission) — a summing query into the grid, its totals in the status
// bar, print and export, and for the grouped statistics the query dialog, the grouping
// choice and the drill-down to the records behind a row. A concrete screen declares its
// grid, its totals, its grouped query and where a drill-down goes.
//
// A result is (re)shown in one place, showResult(): after each run and when a new grouping
// empties it. Whatever stands with the grid and follows the result hooks in there.

#include "shell/listwindow.h"
#include "shell/statschart.h"
#include "store/money.h"

// A summed column and the status-bar panel its total goes to.
struct StatsTotal
{
    QString column;
    int panel;
    bool adminOnly = false; // cost and profit are the administrator's business only
};

// A grouping: the title of its grid column and the column it groups by; the first grouping
// of a screen is none at all ("分组", empty column).
struct StatsGroup
{
    QString title;
    QString column;
};

class StatsWindow : public ListWindow
{
    Q_OBJECT
public:
    void statistics(); // SB66: the query dialog
    void drillDown();  // SB77, double-click
    void print();      // SB88

    // Closes the result, empties the totals and shows the group column as the grouping asks.
    void setGroup(int g);
    int group() const { return m_group; }
    // The group column as the grid shows it (what a print copies).
    bool groupShown() const;
    QString groupTitle() const;

    // Runs the grouped query with the filter's condition lines and fills the totals.
    void runStatistics(const QStringList &conditions, const Params &params);

    // Date range of the last statistics ("yyyy-MM-dd"), both empty without one.
    void setDateRange(const QString &from, const QString &to);
    QString dateFrom() const { return m_from; }
    QString dateTo() const { return m_to; }

    void defaultQuery() override {}

    // The chart below the grid, null on a screen without one.
    StatsChartView *chart() const { return m_chart; }
    // The chart as a picture for the print; null without a chart or bars.
    QImage chartPicture() const;

protected:
    explicit StatsWindow(QWidget *parent = nullptr);

    // The totals and the text their panels show while there is no result ("", "0", "0.00").
    void setTotals(const QVector<StatsTotal> &totals, const QString &cleared);
    // The grouped statistics: `sums` the summed select list with its "from" ("txm,ppgg,dw,
    // sum(sl)as zsl from cgfx"), grouped by `keys` and ordered by `order` without a grouping;
    // `groups` the choices, the group value in grid column `groupColumn` (counted among the
    // declared columns) as "fenzu".
    void setGroupedQuery(const QString &sums, const QString &keys, const QString &order,
                         const QVector<StatsGroup> &groups, int groupColumn);
    // The grouped statistics' toolbar ("统计", "明细", "打印", "导出", "关闭"), the double-click
    // that drills down and the red rows of a negative quantity "zsl", told by `legend`.
    void declareGroupedCommands(const QString &legend);
    // A chart of the result below the grid: the bars of `amountColumn`, labelled by the
    // group value (when the grid shows one) and `labelColumns`. A click on a bar does what a
    // double-click on its row does on a grouped statistics screen.
    void declareChart(const QStringList &labelColumns, const QString &amountColumn);
    // Opens the dataset on `lines`, walks the totals, shows the result and says so.
    void runSql(const QStringList &lines, const Params &params);

    // Shows a result: the totals of the rows in the grid, in the order declared; `cleared`
    // when there is none.
    virtual void showResult(const QVector<Money> &totals, bool cleared);
    // Declares the grid columns; the group column is titled groupTitleOf(group()).
    virtual void applyColumns() {}
    QString groupTitleOf(int g) const { return m_groups.value(g).title; }
    // The first showing starts afresh; a window coming back keeps its result.
    virtual void startAfresh();
    virtual void openQuery() {}
    // The records behind a statistics row, by their conditions.
    virtual void showDetails(const QStringList &, const Params &) {}
    virtual void printRows() = 0;

    // Shows that there is no result.
    void clearResult();

    void showEvent(QShowEvent *e) override;

private:
    QVector<StatsTotal> m_totals;
    QString m_cleared;
    QString m_sums, m_keys, m_order;
    QVector<StatsGroup> m_groups;
    int m_groupColumn = -1;
    int m_group = 0;
    QString m_from;
    QString m_to;
    bool m_started = false;
    StatsChartView *m_chart = nullptr;
    QStringList m_chartLabels;
    QString m_chartAmount;
};
