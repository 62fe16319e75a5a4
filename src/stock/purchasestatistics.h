// Fcgtj1, Fcxcgtj1
// Purchase statistics "采购统计表": the purchase records summed per goods, optionally split by
// supplier or handler, with a drill-down to the purchase records behind a row.
#pragma once

#include "reports/listreport.h"
#include "shell/statsquerydialog.h"
#include "shell/statswindow.h"

class QRadioButton;

class TFcgtj1 : public StatsWindow
{
    Q_OBJECT
public:
    enum class Grouping { None, Supplier, Handler };

    explicit TFcgtj1(QWidget *parent = nullptr);

    // Status-bar panels of the two totals.
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 3;
    // Grid column of the group value.
    static constexpr int GroupColumn = 5;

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

// Statistics dialog "按条件统计" of the purchase statistics.
class TFcxcgtj1 : public StatsQueryDialog
{
    Q_OBJECT
public:
    explicit TFcxcgtj1(TFcgtj1 *list);

    QRadioButton *groupButton(TFcgtj1::Grouping g) const { return groupButtonAt(int(g)); }
};

inline QPointer<TFcgtj1> Fcgtj1;
