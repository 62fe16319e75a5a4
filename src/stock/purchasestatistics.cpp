// Purchase statistics.
#include "stock/purchasestatistics.h"

#include "shell/frame.h"
#include "stock/purchaselist.h"
#include "store/datamodule.h"

#include <QRadioButton>

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TFcgtj1::TFcgtj1(QWidget *parent) : StatsWindow(parent)
{
    setObjectName(QStringLiteral("Fcgtj1"));
    setWindowTitle(QStringLiteral("采购统计表"));
    setDataset(DM1->AQcgtj1, QStringLiteral("cgtj1"));
    setGroupedQuery(QStringLiteral("txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje from cgfx"), QStringLiteral("txm,ppgg,dw"),
                    QStringLiteral("txm"),
                    {{QStringLiteral("分组"), {}},
                     {QStringLiteral("厂商"), QStringLiteral("ghs")},
                     {QStringLiteral("经办人"), QStringLiteral("jsr")}},
                    GroupColumn);
    applyColumns();
    setCyanColumns({QStringLiteral("zsl"), QStringLiteral("zje")});
    declareGroupedCommands(QStringLiteral("数量＜0：采购退货"));
    declareChart({QStringLiteral("ppgg")}, QStringLiteral("zje"));
    setTotals({{QStringLiteral("zsl"), QuantityPanel}, {QStringLiteral("zje"), AmountPanel}}, QStringLiteral("0"));
    setTotalsStatus({}, QString());
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QStringLiteral("0"), 0, QStringLiteral("zsl"), kRight},
               {QStringLiteral("0"), 0, QStringLiteral("zje"), kRight},
               {QString(), 0}});
    setWindowSize(800, 560);
}

void TFcgtj1::applyColumns()
{
    setColumns({{"txm", "编码", 110},
                {"ppgg", "商品名称", 180},
                {"dw", "单位", 50},
                {"zsl", "数量", 80, true, kRight},
                {"zje", "金额", 90, true, kRight},
                {"fenzu", groupTitleOf(group()), 120, group() != 0}});
}

void TFcgtj1::openQuery()
{
    TFcxcgtj1 d(this);
    d.exec();
}

void TFcgtj1::showDetails(const QStringList &lines, const Params &params)
{
    // An open list comes to the front with the rows behind the statistics row.
    TFcgfx1 *records = showSingleWindow(Fcgfx1);
    records->runQuery(lines, params);
}

void TFcgtj1::printRows()
{
    ListReports::printList(ListReports::purchaseStatistics(), dataset(), panelTexts(), this, printGrouping());
}

// ---- statistics dialog ----------------------------------------------------------------------

namespace {
// Positions of the dialog's fields.
enum { FType, FSupplier, FCode, FName, FHandler };
} // namespace

TFcxcgtj1::TFcxcgtj1(TFcgtj1 *list)
    : StatsQueryDialog(
          list,
          {{"ComboBox1", "类　型", "sl", QueryField::Choice, {"进货", "退货"}},
           {"Edit1", "厂　商", "ghs"},
           {"Edit2", "编　　码", "txm"},
           {"Edit3", "商品名称", "ppgg"},
           {"Edit4", "员　　工", "jsr"}},
          {{QStringLiteral("不分组统计"), QStringLiteral("厂商分组统计"), QStringLiteral("员工分组统计")},
           {{FSupplier, QStringLiteral("where ghs like :q0")},
            {FCode, QStringLiteral("and txm like :q1")},
            {FName, QStringLiteral("and ppgg like :q2")},
            {FHandler, QStringLiteral("and jsr like :q3")}},
           FType,
           QStringLiteral("进货"),
           QStringLiteral("Edit2"),
           QStringLiteral("Edit4"),
           QStringLiteral("Edit1")},
          [list](int g) { list->setGrouping(TFcgtj1::Grouping(g)); },
          [list](const QString &from, const QString &to) { list->setDateRange(from, to); },
          [list](const QStringList &lines, const Params &p) { list->runStatistics(lines, p); })
{
    setObjectName(QStringLiteral("Fcxcgtj1"));
}
