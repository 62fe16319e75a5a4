// Document list base.
#include "shell/documentlist.h"

#include "shell/msg.h"
#include "store/clock.h"
#include "store/datamodule.h"

DocumentList::DocumentList(QWidget *parent) : ListWindow(parent) {}

void DocumentList::declareCommands(bool withAudit)
{
    if (withAudit) {
        addButton(
            QStringLiteral("SB33"), QStringLiteral("反审"), [this] { cancelAudit(); }, QStringLiteral("取消审核"));
    }
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addRecord(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editRecord(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteRecord(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryRecords(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteRecord(); }, QStringLiteral("N1"));
    if (withAudit) {
        addPopup(
            QStringLiteral("反审核"), [this] { cancelAudit(); }, QStringLiteral("N2"));
    }
    setDoubleClick([this] { editRecord(); });
}

void DocumentList::setSums(const QString &table, const QVector<QPair<QString, int>> &sums)
{
    m_table = table;
    m_sums = sums;
}

void DocumentList::showSums(const QVector<Money> &sums)
{
    for (int i = 0; i < m_sums.size(); ++i)
        setPanelText(m_sums.at(i).second, sums.value(i).toPlain());
}

void DocumentList::defaultQuery()
{
    runQuery({QStringLiteral("where rq=:today")}, {{QStringLiteral("today"), Clock::todayText()}});
}

void DocumentList::runQuery(const QStringList &conditions, const Params &params)
{
    QStringList columns;
    for (const auto &s : std::as_const(m_sums))
        columns << QStringLiteral("sum(%1)").arg(s.first);
    const RowSet rs =
        DM1->ADOC1->execute(QStringLiteral("SELECT %1 FROM %2 ").arg(columns.join(QLatin1Char(',')), m_table) +
                                conditions.join(QLatin1Char(' ')),
                            params);
    QVector<Money> sums;
    for (int i = 0; i < m_sums.size(); ++i)
        sums << Money::fromVariant(rs.value(0, i));
    showSums(sums);
    requery(conditions, params);
}

void DocumentList::showWalkedTotals()
{
    QVector<Money> sums(m_sums.size());
    Dataset *ds = dataset();
    if (ds && ds->active()) {
        const int keep = ds->recNo();
        ds->disableControls();
        for (ds->first(); !ds->eof(); ds->next()) {
            for (int i = 0; i < m_sums.size(); ++i)
                sums[i] += ds->fieldByName(m_sums.at(i).first).asMoney();
        }
        if (keep >= 0)
            ds->setRecNo(keep);
        ds->enableControls();
    }
    showSums(sums);
}

void DocumentList::cancelAudit()
{
    if (!guardRows(QStringLiteral("没有数据可反审，请先查询！")))
        return;
    if (!audited()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已经反审！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要反审么？")))
        return;
    takeBack();
}

void DocumentList::addRecord()
{
    openForAdding();
    openEntry(EntryMode::Add);
}

void DocumentList::editRecord()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    if (!editable())
        return;
    openEntry(EntryMode::Change);
}

void DocumentList::deleteRecord()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除么？")))
        return;
    // What a booked document moved stays as it is: it is first taken back by 反审.
    dataset()->remove();
    showWalkedTotals();
}

void DocumentList::queryRecords()
{
    openQuery();
}

void DocumentList::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    printRows();
}
