// Sales slip list.
#include "sales/sliplist.h"

#include "reports/listreport.h"
#include "sales/slipbrowser.h"
#include "shell/command.h"
#include "shell/frame.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/payments.h"
#include "shop/slipaudit.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>

namespace {

const QString kHeld = QStringLiteral("未审核");

} // namespace

TFxsgl1::TFxsgl1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fxsgl1"));
    setWindowTitle(QStringLiteral("销售出库单"));
    // The list keeps its own header rows: the sales slip window re-queries the shared ones.
    setDataset(new Dataset(*DM1->ADOC1, QStringLiteral("AQxsgl1"), QStringLiteral("xsglz"),
                           QStringLiteral("SELECT * FROM xsglz"), this),
               QStringLiteral("xsglz"));
    setColumns({{"shbj", "审核", 60},
                {"dh", "单号", 120},
                {"rq", "销售日期", 85},
                {"hybm", "会员卡号", 90},
                {"hymc", "会员姓名", 90},
                {"hjsl", "合计数量", 70, true, Qt::AlignRight | Qt::AlignVCenter},
                {"hjje", "合计金额", 80, true, Qt::AlignRight | Qt::AlignVCenter},
                {"bcjf", "本次积分", 70, true, Qt::AlignRight | Qt::AlignVCenter},
                {"jsr", "销售员", 70},
                {"zhidan", "操作员", 80},
                {"kdrq", "开单日期", 85},
                {"bz", "备注", 120},
                {"zffs", "支付方式", 80}});
    addLegend(DatasetModel::lightGreen(), QStringLiteral("未审核单据"));
    addButton(QStringLiteral("SB55"), QStringLiteral("查单"), [this] { viewSlip(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteSlip(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { querySlips(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    // "反审" comes last, after "关闭".
    addButton(QStringLiteral("SB44"), QStringLiteral("反审"), [this] { cancelAudit(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteSlip(); }, QStringLiteral("N1"));
    addPopup(
        QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    setDoubleClick([this] { viewSlip(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == kHeld;
        return c;
    });
    // Totals style with panels of its own: the sums are filled by runQuery.
    setTotalsStatus({}, QStringLiteral("默认显示当天数据"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("hybm")},
               {QStringLiteral("0"), 0, QStringLiteral("hjsl"), Qt::AlignRight | Qt::AlignVCenter},
               {QStringLiteral("0"), 0, QStringLiteral("hjje"), Qt::AlignRight | Qt::AlignVCenter},
               {QString(), 0, QStringLiteral("bcjf")},
               {QStringLiteral("默认显示当天数据"), 0}});
    // What the listed slips took, by method of payment.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    addLegendWidget(Label1);
    setWindowSize(1000, 560);
}

void TFxsgl1::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}},
             QStringLiteral("order by dh"));
}

void TFxsgl1::runQuery(const QStringList &conditions, const Params &params, const QString &orderLine)
{
    m_conditions = conditions;
    m_params = params;
    const RowSet sums = DM1->ADOC1->execute(
        QStringLiteral("SELECT sum(hjsl),sum(hjje) FROM xsglz ") + conditions.join(QLatin1Char(' ')), params);
    setPanelText(2, Money::fromVariant(sums.value(0, 0)).toPlain());
    setPanelText(3, Money::fromVariant(sums.value(0, 1)).toPlain());
    Label1->setText(QStringLiteral("实收：") + Payments::takings(DM1, conditions.join(QLatin1Char(' ')), params).text());
    setOrderLine(orderLine);
    requery(conditions, params);
}

void TFxsgl1::rerun()
{
    const int keep = dataset()->recNo();
    runQuery(m_conditions, m_params, orderLine());
    if (keep >= 0 && dataset()->recordCount() > 0)
        dataset()->setRecNo(qMin(keep, dataset()->recordCount() - 1));
}

// Views bound to the posted sales details and receivables show nothing stale.
void TFxsgl1::reopenPostedEmpty()
{
    for (Dataset *d : {DM1->AQxsfx1, DM1->AQysfx1}) {
        if (!d->active())
            continue;
        d->setSql({QStringLiteral("SELECT * FROM ") + d->tableName(), QStringLiteral("where dh=:none")},
                  {{QStringLiteral("none"), QStringLiteral("刷新数据")}});
        d->open();
    }
}

void TFxsgl1::viewSlip()
{
    if (!guardRows(QStringLiteral("没有单据可查看，请先查询！")))
        return;
    if (!Fllxsd1) {
        Fllxsd1 = new TFllxsd1;
        Fllxsd1->setHeader(dataset());
        showInFrame(Fllxsd1);
    } else {
        Fllxsd1->setHeader(dataset());
        bringToFront(Fllxsd1);
    }
    Fllxsd1->fill();
}

void TFxsgl1::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    Dataset *ds = dataset();
    if (ds->fieldByName(QStringLiteral("shbj")).asString() == kHeld) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("本单据已经反审！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审此单据么？")))
        return;
    switch (SlipAudit::cancelAudit(DM1, ds->fieldByName(QStringLiteral("id")).asInteger())) {
    case SlipAudit::CancelResult::NoMember:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("会员资料不存在，不可反审！"));
        return;
    case SlipAudit::CancelResult::AlreadyHeld:
        // Taken back meanwhile (another list or an earlier 反审 of a stale row).
        Msg::warn(QStringLiteral("警告"), QStringLiteral("本单据已经反审！"));
        break;
    case SlipAudit::CancelResult::NoSlip:
    case SlipAudit::CancelResult::Done:
        break;
    }
    reopenPostedEmpty();
    rerun();
}

void TFxsgl1::deleteSlip()
{
    if (!Session::isAdmin()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("对不起，你无权删除销售单据！"));
        return;
    }
    if (!guardRows(QStringLiteral("没有单据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"),
                       QStringLiteral("确定要删除此单据么？\n提醒：同时删除与本单对应的明细和欠款！")))
        return;
    SlipAudit::deleteSlip(DM1, dataset()->fieldByName(QStringLiteral("id")).asInteger());
    rerun();
    reopenPostedEmpty();
}

void TFxsgl1::querySlips()
{
    if (!guardOpen())
        return;
    TFcxxsd1 q(this);
    q.exec();
}

void TFxsgl1::print()
{
    if (!guardRows(QStringLiteral("没有单据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::salesSlips(), dataset(), panelTexts(), this);
}

// ---- query dialog ------------------------------------------------------------------------

TFcxxsd1::TFcxxsd1(TFxsgl1 *list)
    : QueryDialog(list,
                  {{"Edit1", "单　号", "dh"},
                   {"Edit2", "会员卡号", "hybm"},
                   {"Edit3", "会员姓名", "hymc"},
                   {"Edit4", "员　　工", "jsr"},
                   {"ComboBox1", "审　核", "shbj", QueryField::Choice, {"未审核", "已审核"}}},
                  QStringLiteral("rq")),
      m_slips(list)
{
    setObjectName(QStringLiteral("Fcxxsd1"));
}

// Every text field adds its line, empty or not: an empty one matches any value present.
QStringList TFcxxsd1::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 0; i < 4; ++i) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 0 ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    const QString audit = value(4);
    if (audit != QStringLiteral("全部")) {
        lines << QStringLiteral("and shbj=:q4");
        params->insert(QStringLiteral("q4"), audit);
    }
    appendDateRange(&lines, params);
    return lines;
}

void TFcxxsd1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_slips->runQuery(lines, params, QStringLiteral("order by id"));
    accept();
}

bool TFcxxsd1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == field(QStringLiteral("Edit4"))) {
                Command::run([&] { query(); });
                return true;
            }
            if (watched == field(QStringLiteral("ComboBox1"))) {
                field(QStringLiteral("Edit1"))->setFocus();
                return true;
            }
        }
    }
    return QueryDialog::eventFilter(watched, event);
}
