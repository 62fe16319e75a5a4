// Gifts.
#include "points/gifts.h"

#include "masterdata/units.h"
#include "masterdata/listimport.h"
#include "masterdata/pinyinfield.h"
#include "shop/redemption.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/datamodule.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kNone = QStringLiteral("无");

} // namespace

TFzp1::TFzp1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fzp1"));
    setWindowTitle(QStringLiteral("赠品资料"));
    setDataset(DM1->AQzp1, QStringLiteral("zp"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"txm", "编码", 110},
                {"ppgg", "赠品名称", 180},
                {"dw", "单位", 50},
                {"sl", "库存数量", 80, true, right},
                {"jg", "库存单价", 80, true, right},
                {"je", "库存金额", 90, true, right},
                {"jfjs", "所需积分", 80, true, right}});
    addLegend(Qt::red, QStringLiteral("数量＜＝0：不正常库存"));
    addButton(QStringLiteral("SB33"), QStringLiteral("导入"), [this] { importGifts(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addGift(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editGift(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteGift(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { queryGifts(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(
        QStringLiteral("删除"), [this] { deleteGift(); }, QStringLiteral("N1"));
    setDoubleClick([this] { editGift(); });
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = !(Money::parse(ds.textAt(row, QStringLiteral("sl"))) > Money());
        return c;
    });
    setTotalsStatus({}, QStringLiteral("默认显示全部库存"));
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("ppgg")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jg")},
               {QStringLiteral("0"), 0, QStringLiteral("je"), right},
               {QString(), 0, QStringLiteral("jfjs")},
               {QStringLiteral("默认显示全部库存"), 0}});
    setWindowSize(820, 520);
}

void TFzp1::defaultQuery()
{
    runQuery({}, {});
}

void TFzp1::runQuery(const QStringList &conditions, const Params &params)
{
    const RowSet sums = DM1->ADOC1->execute(
        QStringLiteral("SELECT sum(sl),sum(je) FROM zp ") + conditions.join(QLatin1Char(' ')), params);
    setPanelText(QuantityPanel, Money::fromVariant(sums.value(0, 0)).toPlain());
    setPanelText(AmountPanel, Money::fromVariant(sums.value(0, 1)).toPlain());
    requery(conditions, params);
}

void TFzp1::showWalkedTotals()
{
    const auto [sl, je] = Redemption::walkTotals(*dataset(), QStringLiteral("je"));
    setPanelText(QuantityPanel, sl.toPlain());
    setPanelText(AmountPanel, je.toPlain());
}

void TFzp1::importGifts()
{
    if (!guardOpen())
        return;
    importInto(this, QStringLiteral("zp"));
    showWalkedTotals();
}

void TFzp1::addGift()
{
    openForAdding();
    TFtjzp1 e(EntryMode::Add, this);
    e.exec();
}

void TFzp1::editGift()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjzp1 e(EntryMode::Change, this);
    e.exec();
}

void TFzp1::deleteGift()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除此赠品么？")))
        return;
    // Redemption records naming the gift stay as they are.
    dataset()->remove();
    showWalkedTotals();
}

void TFzp1::queryGifts()
{
    TFcxzp1 q(this);
    q.exec();
}

void TFzp1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::gifts(), dataset(), panelTexts(), this);
}

// ---- editor ------------------------------------------------------------------------------

TFtjzp1::TFtjzp1(EntryMode mode, QWidget *parent)
    : EditDialog(
          DM1->AQzp1, QStringLiteral("zp"),
          mode == EntryMode::Add ? QStringLiteral("新增赠品资料") : QStringLiteral("修改赠品资料"), mode,
          {{"Edit1", "赠品名称", "ppgg", EditField::Text, "品名规格型号不可为空！"},
           {"Edit7", "　拼音码", "pym"},
           {.name = "Edit2", .caption = "赠品编码", .column = "txm", .kind = EditField::Text, .proposed = "无"},
           {.name = "Edit3",
            .caption = "计量单位",
            .column = "dw",
            .kind = EditField::Text,
            .readOnly = true,
            .picker = [this] { pickUnit(); },
            .pickerHint = "选择计量单位"},
           {.name = "Edit4", .caption = "库存数量", .column = "sl", .kind = EditField::Number, .proposed = "0"},
           {.name = "Edit5", .caption = "库存单价", .column = "jg", .kind = EditField::Number, .proposed = "0"},
           {.name = "Edit6", .caption = "所需积分", .column = "jfjs", .kind = EditField::Number, .proposed = "0"}},
          parent)
{
    setObjectName(QStringLiteral("Ftjzp1"));
    PinyinField::follow(qobject_cast<QLineEdit *>(field(QStringLiteral("Edit1"))),
                        qobject_cast<QLineEdit *>(field(QStringLiteral("Edit7"))));
}

void TFtjzp1::pickUnit()
{
    TFdw1 w(
        QStringLiteral("tjzp"), [this](const QString &dw) { setText(QStringLiteral("Edit3"), dw); }, this);
    w.exec();
}

bool TFtjzp1::check()
{
    if (number(QStringLiteral("Edit4")).isZero()) {
        refuse(QStringLiteral("Edit4"), QStringLiteral("提示"), QStringLiteral("数量不可为0！"), false);
        return false;
    }
    if (text(QStringLiteral("Edit2")).trimmed().isEmpty())
        setText(QStringLiteral("Edit2"), kNone);
    if (adding()) {
        const RowSet rs =
            DM1->ADOC1->execute(QStringLiteral("SELECT id FROM zp WHERE ppgg IS :ppgg AND txm IS :txm AND dw IS :dw"),
                                {{QStringLiteral("ppgg"), text(QStringLiteral("Edit1")).trimmed()},
                                 {QStringLiteral("txm"), text(QStringLiteral("Edit2")).trimmed()},
                                 {QStringLiteral("dw"), text(QStringLiteral("Edit3")).trimmed()}});
        if (!rs.isEmpty()) {
            refuse(QStringLiteral("Edit2"), QStringLiteral("警告"), QStringLiteral("商品不可重复！"), true);
            return false;
        }
    }
    return true;
}

void TFtjzp1::write(Dataset *ds)
{
    const Money sl = number(QStringLiteral("Edit4"));
    const Money jg = number(QStringLiteral("Edit5"));
    ds->fieldByName(QStringLiteral("ppgg")).setAsString(text(QStringLiteral("Edit1")).trimmed());
    ds->fieldByName(QStringLiteral("txm")).setAsString(text(QStringLiteral("Edit2")).trimmed());
    ds->fieldByName(QStringLiteral("dw")).setAsString(text(QStringLiteral("Edit3")).trimmed());
    ds->fieldByName(QStringLiteral("pym"))
        .setAsString(PinyinField::toSave(text(QStringLiteral("Edit1")), text(QStringLiteral("Edit7"))));
    ds->fieldByName(QStringLiteral("sl")).setAsMoney(sl);
    ds->fieldByName(QStringLiteral("jg")).setAsMoney(jg);
    ds->fieldByName(QStringLiteral("jfjs")).setAsMoney(number(QStringLiteral("Edit6")));
    ds->fieldByName(QStringLiteral("je")).setAsMoney(Redemption::stockValue(jg, sl));
}

// The gift list's totals follow every gift written, also while the editor stays open.
void TFtjzp1::saved()
{
    TFzp1 *list = qobject_cast<TFzp1 *>(parentWidget());
    if (!list)
        list = Fzp1;
    if (list)
        list->showWalkedTotals();
}

// The next gift keeps name, unit and numbers; only the code starts again.
void TFtjzp1::resetForNext()
{
    setText(QStringLiteral("Edit2"), kNone);
    field(QStringLiteral("Edit1"))->setFocus();
}

// ---- query dialog ------------------------------------------------------------------------

TFcxzp1::TFcxzp1(TFzp1 *list)
    : QueryDialog(list, {{"Edit1", "　　编码", "txm"},
                         {"Edit2", "赠品名称", "ppgg"},
                         {"ComboBox1", "库存数量", "sl", QueryField::Choice, {"库存＞0", "库存＝0", "库存＜0"}}}),
      m_gifts(list)
{
    setObjectName(QStringLiteral("Fcxzp1"));
}

QStringList TFcxzp1::conditions(Params *params) const
{
    QStringList lines{QStringLiteral("where ppgg like :name"), QStringLiteral("and txm like :code")};
    params->insert(QStringLiteral("name"), QStringLiteral("%") + value(1) + QStringLiteral("%"));
    params->insert(QStringLiteral("code"), QStringLiteral("%") + value(0) + QStringLiteral("%"));
    const QString stock = value(2);
    if (stock == QStringLiteral("库存＞0"))
        lines << QStringLiteral("and sl>0");
    else if (stock == QStringLiteral("库存＝0"))
        lines << QStringLiteral("and sl=0");
    else if (stock == QStringLiteral("库存＜0"))
        lines << QStringLiteral("and sl<0");
    return lines;
}

void TFcxzp1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    m_gifts->runQuery(lines, params);
    accept();
}

// ---- picker ------------------------------------------------------------------------------

TFzp2::TFzp2(const QString &callerTag, std::function<void(const PickedGift &)> sink, QWidget *parent)
    : SearchPicker(DM1->AQzp1, QStringLiteral("zp"), {QStringLiteral("按增品编码查询"), QStringLiteral("txm")},
                   {QStringLiteral("按赠品名称查询"), QStringLiteral("ppgg")}, QStringLiteral("txm"),
                   QStringLiteral("没有增品可选择！"), parent)
{
    setObjectName(QStringLiteral("Fzp2"));
    setWindowTitle(QStringLiteral("选择赠品资料"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    setColumns({{"txm", "编码", 110},
                {"ppgg", "赠品名称", 180},
                {"dw", "单位", 50},
                {"sl", "库存数量", 80, true, right},
                {"jfjs", "所需积分", 80, true, right}});
    setServedTags({QStringLiteral("tjdui")});
    setCaller(callerTag, [this, sink = std::move(sink)](const QString &txm) {
        if (!sink)
            return;
        Dataset *ds = dataset();
        sink({txm, ds->fieldByName(QStringLiteral("ppgg")).asString(), ds->fieldByName(QStringLiteral("dw")).asString(),
              ds->fieldByName(QStringLiteral("jfjs")).asMoney()});
    });
    setAddAction([this] {
        TFtjzp1 e(EntryMode::Add, this);
        e.exec();
        search();
    });
    setWindowSize(700, 460);
}

void TFzp2::search()
{
    // Code and name are found anywhere in them; typed initials find the gifts whose pinyin
    // code starts with them, in either field.
    Params p;
    const QString byCode =
        PinyinField::searchClause(QStringLiteral("where"), QStringLiteral("txm"), Edit1->text(), QStringLiteral("s1"), p);
    const QString byName =
        PinyinField::searchClause(QStringLiteral("and"), QStringLiteral("ppgg"), Edit2->text(), QStringLiteral("s2"), p);
    requery({byCode, byName}, p);
}
