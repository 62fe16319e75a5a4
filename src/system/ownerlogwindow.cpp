// The owner's log window.
#include "system/ownerlogwindow.h"

#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/ownerlog.h"
#include "store/clock.h"
#include "store/datamodule.h"

namespace {

constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

const ListReportSpec &logReport()
{
    static const ListReportSpec s{QStringLiteral("Fdyczrz1"),
                                  QStringLiteral("操作日志"),
                                  {{QStringLiteral("时间"), QStringLiteral("sj"), 'C', 3.2},
                                   {QStringLiteral("操作员"), QStringLiteral("czy"), 'L', 1.8},
                                   {QStringLiteral("收款机"), QStringLiteral("skj"), 'C', 1.1},
                                   {QStringLiteral("类别"), QStringLiteral("lx"), 'L', 1.8},
                                   {QStringLiteral("内容"), QStringLiteral("nr"), 'L', 6},
                                   {QStringLiteral("金额"), QStringLiteral("je"), 'R', 1.6},
                                   {QStringLiteral("单号"), QStringLiteral("dh"), 'L', 2.8}},
                                  {{QStringLiteral("e1"), 4, 1}},
                                  QStringLiteral("记录数")};
    return s;
}

// Latest first: the owner reads what happened last.
const QString kOrder = QStringLiteral("order by sj desc,id desc");

} // namespace

TFczrz1::TFczrz1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fczrz1"));
    setWindowTitle(QStringLiteral("操作日志"));
    // Its own rows: no shared dataset shows the log.
    setDataset(new Dataset(*DM1->ADOC1, QStringLiteral("AQczrz1"), QStringLiteral("czrz"),
                           QStringLiteral("SELECT * FROM czrz"), this),
               QStringLiteral("czrz"));
    setColumns({{"sj", "时间", 140},
                {"czy", "操作员", 80},
                {"skj", "收款机", 55, true, Qt::AlignCenter},
                {"lx", "类别", 80},
                {"nr", "内容", 300},
                {"je", "金额", 75, true, kRight},
                {"dh", "单号", 120},
                {"txm", "商品编码", 110}});
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryLog(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    // Failed logins stand out.
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = ds.valueAt(row, ds.fieldIndex(QStringLiteral("lx"))).toString() == OwnerLog::Kind::FailedLogin;
        return c;
    });
    addLegend(Qt::red, QStringLiteral("登录失败"));
    // Amounts of different kinds do not add up: the status bar counts the rows.
    setCountStatus();
    setOrderLine(kOrder);
    setWindowSize(1000, 560);
}

bool TFczrz1::allowed()
{
    if (Session::isAdmin())
        return true;
    Msg::warn(QStringLiteral("警告"), QStringLiteral("只有系统管理员才能查看操作日志！"));
    return false;
}

void TFczrz1::defaultQuery()
{
    const QDate today = Clock::today();
    runQuery({QStringLiteral("where sj>=:d1 and sj<:d2")},
             {{QStringLiteral("d1"), today.toString(QStringLiteral("yyyy-MM-dd"))},
              {QStringLiteral("d2"), today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))}});
}

void TFczrz1::runQuery(const QStringList &conditions, const Params &params)
{
    requery(conditions, params);
}

void TFczrz1::queryLog()
{
    TFcxczrz1 q(this);
    q.exec();
}

void TFczrz1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(logReport(), dataset(), panelTexts(), this);
}

// ---- query dialog ------------------------------------------------------------------------

TFcxczrz1::TFcxczrz1(TFczrz1 *list)
    : QueryDialog(list,
                  {{"ComboBox1", "类　　别", "lx", QueryField::Choice, OwnerLog::kinds()},
                   {"Edit1", "操 作 员", "czy"},
                   {"Edit2", "内　　容", "nr"}},
                  QStringLiteral("sj"))
{
    setObjectName(QStringLiteral("Fcxczrz1"));
    setDateHoldsTime(true);
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    setFirstFocus(QStringLiteral("Edit1"));
    setEnterJump(field(QStringLiteral("Edit2")), nullptr);
}
