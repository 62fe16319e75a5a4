// Sales statistics.
#include "sales/salesstatistics.h"

#include "sales/salesdetails.h"
#include "shell/frame.h"
#include "shell/session.h"
#include "store/datamodule.h"

#include <QRadioButton>

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TFxstj1::TFxstj1(QWidget *parent) : StatsWindow(parent)
{
    setObjectName(QStringLiteral("Fxstj1"));
    setWindowTitle(QStringLiteral("销售统计表"));
    setDataset(DM1->AQxstj1, QStringLiteral("xstj1"));
    setGroupedQuery(
        QStringLiteral("txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje,sum(cbje)as zcb,sum(maoli)as zmaoli from xsfx"),
        QStringLiteral("txm,ppgg,dw"), QStringLiteral("txm"),
        {{QStringLiteral("分组"), {}},
         {QStringLiteral("会员卡号"), QStringLiteral("hybm")},
         {QStringLiteral("经办人"), QStringLiteral("jsr")},
         // By the name the line was posted with; a line no promotion priced (and every line
         // from before the promotions, whose id is empty) counts under 无促销.
         {QStringLiteral("促销活动"), QStringLiteral("case when cxid>0 then cxmc else '无促销' end")}},
        GroupColumn);
    // Cost and profit are the administrator's business only: for anyone else the grid has
    // no such columns at all.
    if (!Session::isAdmin())
        withholdColumns({QStringLiteral("zcb"), QStringLiteral("zmaoli")});
    applyColumns();
    declareGroupedCommands(QStringLiteral("数量＜0：销售退货"));
    declareChart({QStringLiteral("ppgg")}, QStringLiteral("zje"));
    setTotals({{QStringLiteral("zsl"), QuantityPanel},
               {QStringLiteral("zje"), AmountPanel},
               {QStringLiteral("zcb"), CostPanel, true},
               {QStringLiteral("zmaoli"), ProfitPanel, true}},
              QString());
    setTotalsStatus({}, QString());
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QString(), 0, QStringLiteral("zsl"), kRight},
               {QString(), 0, QStringLiteral("zje"), kRight},
               {QString(), 0, QStringLiteral("zcb"), kRight},
               {QString(), 0, QStringLiteral("zmaoli"), kRight},
               {QString(), 0}});
    setWindowSize(900, 560);
}

void TFxstj1::applyColumns()
{
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 180},
                {"dw", "单位", 50},
                {"zsl", "数量", 70, true, kRight},
                {"zje", "金额", 80, true, kRight},
                {"zcb", "成本额", 80, true, kRight},
                {"zmaoli", "毛利润", 80, true, kRight},
                {"fenzu", groupTitleOf(group()), 100, group() != 0}});
}

void TFxstj1::openQuery()
{
    TFcxxstj1 d(this);
    d.exec();
}

void TFxstj1::showDetails(const QStringList &lines, const Params &params)
{
    // An open list comes to the front with the rows behind the statistics row.
    TFxsfx1 *details = showSingleWindow(Fxsfx1);
    details->runQuery(lines, params);
}

void TFxstj1::printRows()
{
    ListReports::printList(ListReports::salesStatistics(), dataset(), panelTexts(), this, printGrouping());
}

// ---- statistics dialog ----------------------------------------------------------------------

namespace {
// Positions of the dialog's fields.
enum { FCode, FName, FType, FMember, FSalesperson };
} // namespace

TFcxxstj1::TFcxxstj1(TFxstj1 *list)
    : StatsQueryDialog(
          list,
          {{"Edit1", "编　　码", "txm"},
           {"Edit2", "商品名称", "ppgg"},
           {"ComboBox1", "类　型", "sl", QueryField::Choice, {"销货", "退货"}},
           {"Edit4", "会　员", "hybm"},
           {"Edit3", "员　　工", "jsr"}},
          {{QStringLiteral("不分组统计"), QStringLiteral("会员分组统计"), QStringLiteral("员工分组统计"),
            QStringLiteral("促销分组统计")},
           {{FMember, QStringLiteral("where hybm like :q0")},
            {FCode, QStringLiteral("and txm like :q1")},
            {FName, QStringLiteral("and ppgg like :q2")},
            {FSalesperson, QStringLiteral("and jsr like :q3")}},
           FType,
           QStringLiteral("销货"),
           QStringLiteral("Edit1"),
           QStringLiteral("Edit3"),
           QStringLiteral("Edit4")},
          [list](int g) { list->setGrouping(TFxstj1::Grouping(g)); },
          [list](const QString &from, const QString &to) { list->setDateRange(from, to); },
          [list](const QStringList &lines, const Params &p) { list->runStatistics(lines, p); })
{
    setObjectName(QStringLiteral("Fcxxstj1"));
}
