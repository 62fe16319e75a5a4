// Clear dialog.
#include "system/clearing.h"

#include "shell/msg.h"
#include "system/adminpassword.h"
#include "store/datamodule.h"

#include <QCheckBox>

TFqingkong1::TFqingkong1(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Fqingkong1"), QStringLiteral("数据清空（请先关闭其他窗口）"),
                        QStringLiteral("清除"), QMargins(28, 20, 28, 14), parent)
{
    auto box = [this](const QString &name, const QString &caption) {
        return addBody(new QCheckBox(caption, this), name, caption);
    };
    CB1 = box(QStringLiteral("CB1"), QStringLiteral("清除所有基本数据（厂商、商品、员工）"));
    CB0 = box(QStringLiteral("CB0"), QStringLiteral("清除所有会员数据（会员、赠品、兑换）"));
    CB2 = box(QStringLiteral("CB2"), QStringLiteral("清除所有采购数据（采购、退货、统计）"));
    CB3 = box(QStringLiteral("CB3"), QStringLiteral("清除所有销售数据（销售、退货、统计）"));
    CB4 = box(QStringLiteral("CB4"), QStringLiteral("清除所有库存数据（入库、出库、查询）"));
    CB5 = box(QStringLiteral("CB5"), QStringLiteral("清除所有财务数据（欠款、还款、收支）"));
    CB6 = box(QStringLiteral("CB6"), QStringLiteral("清除操作日志（其他数据清除时保留）"));
    addSpacingBeforeButtons(8);
}

QList<Clearing::Group> TFqingkong1::chosenGroups() const
{
    using G = Clearing::Group;
    const std::pair<QCheckBox *, G> boxes[] = {{CB1, G::Basic}, {CB0, G::Members}, {CB2, G::Purchases},
                                               {CB3, G::Sales}, {CB4, G::Stock},   {CB5, G::Finance},
                                               {CB6, G::OwnerLog}};
    QList<G> out;
    for (const auto &[b, g] : boxes) {
        if (b->isChecked())
            out << g;
    }
    return out;
}

void TFqingkong1::clearChosen()
{
    if (!AdminPassword::confirm(this, QStringLiteral("清除数据")))
        return;
    busy([this] { Clearing::clear(*DM1, chosenGroups()); });
    Msg::info(QStringLiteral("提示"), QStringLiteral("数据清除完毕！"));
    accept();
}
