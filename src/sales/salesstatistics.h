// Fxstj1, Fcxxstj1
// Sales statistics "销售统计表": the posted sales lines summed per goods, optionally split by
// member, salesperson or promotion, with a drill-down to the sales details behind a row. Cost and gross
// profit are the administrator's business only.
#pragma once

#include "reports/listreport.h"
#include "shell/statsquerydialog.h"
#include "shell/statswindow.h"

class QRadioButton;

class TFxstj1 : public StatsWindow
{
    Q_OBJECT
public:
    enum class Grouping { None, Member, Salesperson, Promotion };

    explicit TFxstj1(QWidget *parent = nullptr);

    // Status-bar panels of the four totals.
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 3;
    static constexpr int CostPanel = 4;
    static constexpr int ProfitPanel = 5;
    // Grid column of the group value, as declared (the administrator's grid).
    static constexpr int GroupColumn = 7;

    void setGrouping(Grouping g) { setGroup(int(g)); }
    Grouping grouping() const { return Grouping(group()); }
    // The group column as the print needs it.
    ListGrouping printGrouping() const { return {groupShown(), groupTitle(), chartPicture()}; }

protected:
    void applyColumns() override;
    void openQuery() override;
    void showDetails(const QStringList &lines, const Params &params) override;
    void printRows() override;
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
