#pragma once
// Sales statistics "销售统计表": the posted sales lines summed per goods, optionally split by
// member or salesperson, with a drill-down to the sales details behind a row. Cost and gross
// profit are the administrator's business only.

#include "reports/listreport.h"
#include "shell/listwindow.h"
#include "shell/statsquerydialog.h"

class QRadioButton;

class TFxstj1 : public ListWindow
{
    Q_OBJECT
public:
    enum class Grouping { None, Member, Salesperson };

    explicit TFxstj1(QWidget *parent = nullptr);

    // Status-bar panels of the four totals.
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 3;
    static constexpr int CostPanel = 4;
    static constexpr int ProfitPanel = 5;
    // Grid column of the group value.
    static constexpr int GroupColumn = 7;

    void statistics(); // SB66
    void drillDown();  // SB77, double-click
    void print();      // SB88

    // Closes the result, empties the totals and shows the group column as the grouping asks.
    void setGrouping(Grouping g);
    Grouping grouping() const { return m_grouping; }
    // The group column as the print needs it.
    ListGrouping printGrouping() const;

    // Runs the grouped query with the filter's condition lines and fills the totals.
    void runStatistics(const QStringList &conditions, const Params &params);

    // Date range of the last statistics ("yyyy-MM-dd"), both empty without one.
    void setDateRange(const QString &from, const QString &to);
    QString dateFrom() const { return m_from; }
    QString dateTo() const { return m_to; }

    void defaultQuery() override {}

protected:
    void showEvent(QShowEvent *e) override;

private:
    void applyColumns();
    void clearTotals();

    Grouping m_grouping = Grouping::None;
    QString m_from;
    QString m_to;
    bool m_started = false;
};

// Statistics dialog "按条件统计" of the sales statistics.
class TFcxxstj1 : public StatsQueryDialog
{
    Q_OBJECT
public:
    explicit TFcxxstj1(TFxstj1 *list);

    QRadioButton *groupButton(TFxstj1::Grouping g) const { return groupButtonAt(int(g)); }
};

inline QPointer<TFxstj1> Fxstj1;
