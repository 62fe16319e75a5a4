// Sales details.
#include "sales/salesdetails.h"

#include "reports/listreport.h"
#include "shell/command.h"
#include "shell/session.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TFxsfx1::TFxsfx1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fxsfx1"));
    setWindowTitle(QStringLiteral("销售明细表"));
    setDataset(DM1->AQxsfx1, QStringLiteral("xsfx"));
    const bool admin = Session::isAdmin();
    // Cost and profit are the administrator's business only: for anyone else the grid has
    // no such columns at all.
    if (!admin)
        withholdColumns({QStringLiteral("cbje"), QStringLiteral("maoli")});
    setColumns({{"rq", "日期", 85},
                {"txm", "编码", 110},
                {"ppgg", "商品名称", 160},
                {"dw", "单位", 45},
                {"sl", "数量", 60, true, kRight},
                {"jg", "单价", 65, true, kRight},
                {"je", "金额", 75, true, kRight},
                {"cbje", "成本额", 75, true, kRight},
                {"maoli", "毛利润", 75, true, kRight},
                {"hybm", "会员卡号", 85},
                {"hymc", "会员姓名", 80},
                {"jsr", "销售员", 65},
                {"bz", "备注", 100},
                {"dh", "单号", 120}});
    addLegend(Qt::red, QStringLiteral("数量＜0：销售退货"));
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryDetails(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("sl")))) < Money(0);
        return c;
    });
    // Totals style with panels of its own: the sums are filled by runQuery.
    setTotalsStatus({}, QStringLiteral("默认当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), kRight},
               {QString(), 0, QStringLiteral("jg")},
               {QStringLiteral("0"), 0, QStringLiteral("je"), kRight},
               {admin ? QStringLiteral("0") : QString(), 0, QStringLiteral("cbje"), kRight},
               {admin ? QStringLiteral("0") : QString(), 0, QStringLiteral("maoli"), kRight},
               {QStringLiteral("默认当天数据"), 0}});
    setWindowSize(1000, 560);
}

void TFxsfx1::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void TFxsfx1::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums = DM1->ADOC1->execute(QStringLiteral("SELECT sum(sl),sum(je),sum(cbje),sum(maoli) FROM xsfx ") +
                                                conditions.join(QLatin1Char(' ')),
                                            params);
    const bool admin = Session::isAdmin();
    auto sum = [&sums](int i) { return Money::fromVariant(sums.value(0, i)).toPlain(); };
    setPanelText(2, sum(0));
    setPanelText(4, sum(1));
    // Cost and profit are the administrator's business only.
    setPanelText(5, admin ? sum(2) : QString());
    setPanelText(6, admin ? sum(3) : QString());
    requery(conditions, params);
}

void TFxsfx1::queryDetails()
{
    TFcxxs1 q(this);
    q.exec();
}

void TFxsfx1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::salesDetails(), dataset(), panelTexts(), this);
}

// ---- query dialog ------------------------------------------------------------------------

TFcxxs1::TFcxxs1(TFxsfx1 *list)
    : QueryDialog(list,
                  {{"Edit1", "编　　码", "txm"},
                   {"Edit2", "商品名称", "ppgg"},
                   {"Edit3", "员　　工", "jsr"},
                   {"Edit4", "会　员", "hybm"},
                   {"ComboBox1", "类　型", "sl", QueryField::Choice, {"销货", "退货"}}},
                  QStringLiteral("rq")),
      m_details(list)
{
    setObjectName(QStringLiteral("Fcxxs1"));
}

// Every pattern adds its line, empty or not: an empty one matches any value present.
QStringList TFcxxs1::conditions(Params *params) const
{
    QStringList lines;
    // Member first, then code, name and salesperson.
    const int order[] = {3, 0, 1, 2};
    for (int i : order) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(lines.isEmpty() ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    appendMovementType(&lines, value(4), QStringLiteral("销货"));
    appendDateRange(&lines, params);
    return lines;
}

void TFcxxs1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_details->runQuery(lines, params);
    accept();
}

bool TFcxxs1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == field(QStringLiteral("Edit3"))) {
                Command::run([&] { query(); });
                return true;
            }
            if (watched == field(QStringLiteral("ComboBox1"))) {
                field(QStringLiteral("Edit4"))->setFocus();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}
