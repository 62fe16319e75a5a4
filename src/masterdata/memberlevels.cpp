// Member levels.
#include "masterdata/memberlevels.h"

#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/datamodule.h"

namespace {

// The walk-in customer's level: it must always exist.
const QString kWalkInLevel = QStringLiteral("无卡顾客");

} // namespace

TFdj1::TFdj1(Chooser chooser, QWidget *parent) : ListWindow(parent), m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("Fdj1"));
    setWindowTitle(QStringLiteral("会员等级设置"));
    setDataset(DM1->AQdj1, QStringLiteral("dj"));
    setColumns({{"dj", "等级", 180},
                {"zk", "折扣", 90, true, Qt::AlignRight | Qt::AlignVCenter},
                {"jgfs", "售价", 70}});
    addButton(QStringLiteral("SB33"), QStringLiteral("选择"), [this] { choose(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addLevel(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteLevel(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteLevel(); }, QStringLiteral("N1"));
    for (int i = 0; i < priceKinds().size(); ++i) {
        const QString kind = priceKinds().at(i);
        addPopup(QStringLiteral("售价：") + kind, [this, kind] { setPriceKind(kind); }, QStringLiteral("N%1").arg(i + 2));
    }
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(450, 420);
}

void TFdj1::choose()
{
    if (!guardRows(QStringLiteral("没有等级可选择！")))
        return;
    if (m_chooser)
        m_chooser(dataset()->fieldByName(QStringLiteral("dj")).asString(),
                  dataset()->fieldByName(QStringLiteral("zk")).asString());
    closeWindow();
}

void TFdj1::addLevel()
{
    openForAdding();
    TFtjdj1 e(this);
    e.exec();
    refreshStatus();
}

QStringList TFdj1::priceKinds()
{
    return {QStringLiteral("零售价"), QStringLiteral("会员价"), QStringLiteral("批发价")};
}

void TFdj1::setPriceKind(const QString &kind)
{
    if (!guardRows(QStringLiteral("没有等级可修改！")))
        return;
    Dataset *q = dataset();
    q->edit();
    q->fieldByName(QStringLiteral("jgfs")).setAsString(kind);
    q->post();
}

void TFdj1::deleteLevel()
{
    deleteCurrent(QStringLiteral("没有等级可删除！"), QStringLiteral("确定要删除此等级么？"), [this] {
        // The walk-in customer's level stays. Levels have no rename, so the name is its identity.
        if (dataset()->fieldByName(QStringLiteral("dj")).asString().trimmed() == kWalkInLevel) {
            Msg::warn(QStringLiteral("警告"), QStringLiteral("不可删除“无卡顾客”！"));
            return true;
        }
        return false;
    });
}

TFtjdj1::TFtjdj1(QWidget *parent)
    : EditDialog(DM1->AQdj1, QStringLiteral("dj"), QStringLiteral("新增会员等级"), EntryMode::Add,
                 {{"Edit1", "等级", "dj", EditField::Text, "等级不可为空！", "等级不可重复！"},
                  {.name = "Edit2",
                   .caption = "折扣",
                   .column = "zk",
                   .kind = EditField::Number,
                   .proposed = "1",
                   .hint = "格式：八折写成0.8"}},
                 parent)
{
    setObjectName(QStringLiteral("Ftjdj1"));
    // A blank discount means full price.
    qobject_cast<NumberEdit *>(field(QStringLiteral("Edit2")))->setBlankValue(QStringLiteral("1"));
}
