// Points redemption list, entry dialog and query dialog.
#include "points/redemptions.h"

#include "masterdata/members.h"
#include "masterdata/employees.h"
#include "points/gifts.h"
#include "reports/listreport.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

namespace {

// Title of every warning box shown by the list and the entry dialog in this file.
const QString kWarn = QStringLiteral("警告");

} // namespace

TFduihuan1::TFduihuan1(QWidget *parent) : DocumentList(parent)
{
    setObjectName(QStringLiteral("Fduihuan1"));
    setWindowTitle(QStringLiteral("积分兑换赠品"));
    setDataset(DM1->AQduihuan1, QStringLiteral("duihuan"));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Each column names its dataset field, title and width; the numeric columns sl, jfjs and bcjf
    // are right-aligned like the panels that sit under them.
    setColumns({{"shbj", "审核", 60},
                {"rq", "日期", 85},
                {"txm", "编码", 110},
                {"ppgg", "赠品名称", 150},
                {"dw", "单位", 50},
                {"sl", "数量", 70, true, right},
                {"jfjs", "扣分基数", 70, true, right},
                {"bcjf", "本次扣分", 80, true, right},
                {"hybm", "会员卡号", 100},
                {"hymc", "会员姓名", 80},
                {"jsr", "经办人", 70},
                {"bz", "备注", 120}});
    // The legend explains the colour that the row rule below gives to rows it marks lightGreen,
    // which are those whose shbj equals Redemption::Held.
    addLegend(QColor(225, 255, 225), QStringLiteral("未审核数据"));
    declareCommands(true);
    // Evaluated per row: only the audit flag decides the colour, and every other row keeps the
    // default colours.
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Redemption::Held;
        return c;
    });
    // The sum of sl goes to panel 2 and the sum of bcjf to panel 4, the two panels below that
    // start as "0" and sit under those columns.
    setSums(QStringLiteral("duihuan"), {{QStringLiteral("sl"), QuantityPanel}, {QStringLiteral("bcjf"), PointsPanel}});
    setTotalsStatus({}, QStringLiteral("默认显示当天兑换"));
    // Seven panels, each optionally tied to a column name: panel 0 holds the caption, panels 2 and
    // 4 hold the totals, and the last one repeats the default-range note.
    setPanels({{QStringLiteral("总计"), 0},
               {QString(), 0, QStringLiteral("dw")},
               {QStringLiteral("0"), 0, QStringLiteral("sl"), right},
               {QString(), 0, QStringLiteral("jfjs")},
               {QStringLiteral("0"), 0, QStringLiteral("bcjf"), right},
               {QString(), 0, QStringLiteral("hybm")},
               {QStringLiteral("默认显示当天兑换"), 0}});
    setWindowSize(1060, 560);
}

void TFduihuan1::takeBack()
{
    // Redemption::cancel works on the current row of the list's dataset; only its two refusals
    // need a message, while a missing row and a finished cancel stay silent.
    switch (Redemption::cancel(*dataset())) {
    case Redemption::CancelResult::AlreadyHeld:
        Msg::warn(kWarn, QStringLiteral("数据已经反审！"));
        break;
    case Redemption::CancelResult::NoMember:
        Msg::warn(kWarn, QStringLiteral("会员资料不存在，不可反审！"));
        break;
    case Redemption::CancelResult::NoRecord:
    case Redemption::CancelResult::Done:
        break;
    }
}

bool TFduihuan1::editable()
{
    // The list asks this before a change; an audited row is refused with the hint to cancel the
    // audit first.
    if (Redemption::editable(*dataset()))
        return true;
    Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
    return false;
}

void TFduihuan1::openEntry(EntryMode mode)
{
    runEntry<TFtjdui1>(mode);
}

void TFduihuan1::openQuery()
{
    // Modal and on the stack, so the list, whose runQuery its runner calls, outlives it.
    TFcxdui1 q(this);
    q.exec();
}

void TFduihuan1::printRows()
{
    // The status-bar texts go along, so the printed total under the quantity column is the same
    // figure as panel 2.
    ListReports::printList(ListReports::redemptions(), dataset(), panelTexts(), this);
}

// ---- entry dialog ------------------------------------------------------------------------

TFtjdui1::TFtjdui1(Dataset *redemptions, EntryMode mode, QWidget *parent)
    : DocEntryDialog(mode == EntryMode::Add ? QStringLiteral("新增兑换赠品") : QStringLiteral("修改兑换赠品"), mode,
                     parent),
      m_ds(redemptions)
{
    setObjectName(QStringLiteral("Ftjdui1"));
    setCompactPickerButtons(true);
    const QString edit1 = QStringLiteral("Edit1"), edit2 = QStringLiteral("Edit2"), edit4 = QStringLiteral("Edit4"),
                  edit5 = QStringLiteral("Edit5"), edit11 = QStringLiteral("Edit11");
    // The card and the name share the member picker, and the code and the gift name share the gift
    // picker.
    const auto member = [this] { pickMember(); };
    const auto gift = [this] { pickGift(); };
    // Enter in the card or the name picks a member until there is a name; in the code or the
    // gift's name it picks a gift until there is one.
    auto picked = [](const QString &name, const QString &caption, DocField::Kind kind, const QString &hint,
                     std::function<void()> pick, const QString &button, const QString &test, const QString &to) {
        DocField f{name, caption, kind, hint, std::move(pick), button, test, to};
        // Only fields with a picker button, the card and the code, also open their picker on
        // double-click.
        f.pickOnDoubleClick = !button.isEmpty();
        return f;
    };
    // The member's points sit beside the card; Enter here moves to the handler.
    DocField points{.name = QStringLiteral("Edit10"), .kind = DocField::ReadOnly, .hint = QStringLiteral("会员积分")};
    points.beside = true;
    points.enterTo = QStringLiteral("Edit3");
    // The name is read-only but still picks a member on Enter while it is empty, then moves on to
    // the handler.
    DocField name = picked(edit2, {}, DocField::ReadOnly, QStringLiteral("会员姓名"), member, {}, edit2, "Edit3");
    name.beside = true;
    DocField code =
        picked(edit4, QStringLiteral("　　编码"), DocField::Text, {}, gift, QStringLiteral("选择增品"), edit5, "Edit7");
    // Besides Enter-to-pick, the code field has a direct lookup that fills name, unit and points
    // per unit from the typed code.
    code.lookup = [this] { lookUpGift(); };
    DocField quantity{QStringLiteral("Edit7"), QStringLiteral("兑换数量"), DocField::Number};
    // Enter in the quantity goes straight to the remark, past the read-only unit and points.
    quantity.enterTo = edit11;
    DocField unit{.name = QStringLiteral("Edit8"), .kind = DocField::ReadOnly, .hint = QStringLiteral("计量单位")};
    unit.beside = true;
    unit.maxWidth = 60;
    unit.enterTo = edit11;
    setFields({{QStringLiteral("DateTimePicker1"), QStringLiteral("　　日期"), DocField::Date},
               points,
               picked(edit1, QStringLiteral("会员卡号"), DocField::Text, {}, member, QStringLiteral("选择会员"), edit2,
                      "Edit3"),
               name,
               {.name = QStringLiteral("Edit3"),
                .caption = QStringLiteral("　经办人"),
                .kind = DocField::ReadOnly,
                .picker = [this] { pickHandler(); },
                .pickerButton = QStringLiteral("选择经办人")},
               code,
               picked(edit5, QStringLiteral("赠品名称"), DocField::ReadOnly, {}, gift, {}, edit5, "Edit7"),
               {QStringLiteral("Edit6"), QStringLiteral("扣分基数"), DocField::ReadOnly},
               quantity,
               unit,
               {QStringLiteral("Edit9"), QStringLiteral("本次扣分"), DocField::ReadOnly},
               {edit11, QStringLiteral("备注说明")}});
    // The widgets exist only after setFields has built the fields, so these lookups must follow
    // it.
    DateTimePicker1 = date(QStringLiteral("DateTimePicker1"));
    Edit10 = line(QStringLiteral("Edit10"));
    Edit1 = line(edit1);
    Edit2 = line(edit2);
    Edit3 = line(QStringLiteral("Edit3"));
    Edit4 = line(edit4);
    Edit5 = line(edit5);
    Edit6 = line(QStringLiteral("Edit6"));
    Edit7 = amount(QStringLiteral("Edit7"));
    Edit8 = line(QStringLiteral("Edit8"));
    Edit9 = line(QStringLiteral("Edit9"));
    Edit11 = line(edit11);
    BitBtn1 = saveButton();
    BitBtn2 = closeButton();
    // These three fields have a hint rather than a caption; each shows its accessible name as
    // tooltip.
    for (QLineEdit *e : {Edit10, Edit2, Edit8})
        e->setToolTip(e->accessibleName());
    // The card takes the first focus; the gift code is named as the next field, matching
    // resetForNext, which empties only the gift part.
    setFirstField(edit1);
    setNextField(edit4);

    // Connected before the fill, so loading a record's card also fills name and points; every
    // keystroke in the card repeats the lookup.
    connect(Edit1, &QLineEdit::textChanged, this, &TFtjdui1::lookUpMember);
    // Start values for the read-only figures, so an unknown member or gift shows 0 rather than an
    // empty field.
    for (QLineEdit *e : {Edit10, Edit6, Edit9})
        e->setText(QStringLiteral("0"));
    // Only when changing a record are the fields loaded from the current row of m_ds.
    if (editsRecord(m_ds)) {
        setLookupMarker(QStringLiteral("xuan"));
        // The card fills name and points.
        fillFrom(m_ds, {{QStringLiteral("DateTimePicker1"), QStringLiteral("rq")},
                        {edit1, QStringLiteral("hybm")},
                        {QStringLiteral("Edit3"), QStringLiteral("jsr")},
                        {edit4, QStringLiteral("txm")},
                        {edit5, QStringLiteral("ppgg")},
                        {QStringLiteral("Edit8"), QStringLiteral("dw")},
                        {QStringLiteral("Edit6"), QStringLiteral("jfjs")},
                        {QStringLiteral("Edit7"), QStringLiteral("sl")},
                        {QStringLiteral("Edit9"), QStringLiteral("bcjf")},
                        {edit11, QStringLiteral("bz")}});
    }
    // Connected only after the fill, so loading a record does not recompute: Edit9 keeps the
    // stored bcjf until the quantity or the points per unit change.
    connect(Edit7, &QLineEdit::textChanged, this, &TFtjdui1::recompute);
    connect(Edit6, &QLineEdit::textChanged, this, &TFtjdui1::recompute);
}

void TFtjdui1::lookUpMember()
{
    // Looked up in DM1->ADOC1 by the card as typed; a miss clears the name and shows 0 points,
    // which check later compares against.
    if (const auto m = Redemption::member(*DM1->ADOC1, Edit1->text())) {
        Edit2->setText(m->name);
        Edit10->setText(m->points.toPlain());
    } else {
        Edit2->clear();
        Edit10->setText(QStringLiteral("0"));
    }
}

void TFtjdui1::lookUpGift()
{
    // A miss blanks name and unit and sets the points per unit to "0", which through textChanged
    // runs recompute again.
    if (const auto g = Redemption::giftByCode(*DM1->ADOC1, Edit4->text())) {
        Edit5->setText(g->ppgg);
        Edit8->setText(g->dw);
        Edit6->setText(g->jfjs.toPlain());
    } else {
        Edit5->clear();
        Edit8->clear();
        Edit6->setText(QStringLiteral("0"));
    }
}

// The points follow the quantity and the gift's points per unit, whichever is entered last.
void TFtjdui1::recompute()
{
    // Clearing the quantity sets it to "0"; that setText fires textChanged again, and the second
    // pass computes the points.
    if (Edit7->text().isEmpty()) {
        Edit7->setText(QStringLiteral("0")); // comes back here
        return;
    }
    // The points come from Redemption::pointsFor of the quantity and the points per unit,
    // formatted by NumberEdit::amountText.
    Edit9->setText(
        NumberEdit::amountText([this] { return Redemption::pointsFor(Edit7->value(), Money::parse(Edit6->text())); }));
}

void TFtjdui1::pickMember()
{
    // The picker writes the chosen card into Edit1, whose textChanged then fills name and points
    // through lookUpMember.
    TFkh2 p(
        QStringLiteral("tjdui"), [this](const QString &bm) { Edit1->setText(bm); }, this);
    p.exec();
}

void TFtjdui1::pickHandler()
{
    // The handler field is read-only, so this picker is the only way to fill it.
    TFyg2 p(
        QStringLiteral("tjdui"), [this](const QString &xm) { Edit3->setText(xm); }, this);
    p.exec();
}

void TFtjdui1::pickGift()
{
    // The marker is "xuan" while the picker is open and "sao" again after it closes, whatever the
    // picker returned.
    setLookupMarker(QStringLiteral("xuan"));
    TFzp2 p(
        QStringLiteral("tjdui"),
        [this](const PickedGift &g) {
            // Edit6 is written last, and its textChanged runs recompute with the new points per
            // unit, so the points follow the picked gift at once.
            Edit4->setText(g.txm);
            Edit5->setText(g.ppgg);
            Edit8->setText(g.dw);
            Edit6->setText(g.jfjs.toPlain());
        },
        this);
    p.exec();
    setLookupMarker(QStringLiteral("sao"));
    // The picker shares the gift list's dataset and closes it.
    if (Fzp1)
        Fzp1->defaultQuery();
}

bool TFtjdui1::checkNumbers()
{
    // Short-circuits: the product check runs only when the quantity passes its own check; when out
    // of range it names 本次扣分 and gives focus back to the quantity.
    return Edit7->checkForSave() &&
           NumberEdit::productInRange(Edit7->value(), Money::parse(Edit6->text()), QStringLiteral("本次扣分"), Edit7);
}

bool TFtjdui1::check()
{
    // The read-only figures are written through "0.00" where they carry more decimals.
    for (QLineEdit *e : {Edit6, Edit9}) {
        // E.g. "12.3456": the dot is at 2 and 7 − 2 − 1 = 4 decimals, so the text becomes
        // Money::parse(...).toFixed2(); "12.34" has exactly 2 and stays as it is.
        const int dot = int(e->text().indexOf(QLatin1Char('.')));
        if (dot >= 0 && e->text().size() - dot - 1 > 2)
            e->setText(Money::parse(e->text()).toFixed2());
    }
    // Filled into m_entry because write, which runs after a passing check, saves this very entry.
    Redemption::Entry &e = m_entry;
    e.rq = dateText(QStringLiteral("DateTimePicker1"));
    e.hybm = Edit1->text().trimmed();
    e.hymc = Edit2->text().trimmed();
    e.jsr = Edit3->text().trimmed();
    e.txm = Edit4->text().trimmed();
    e.ppgg = Edit5->text().trimmed();
    e.dw = Edit8->text().trimmed();
    e.bz = Edit11->text().trimmed();
    e.jfjs = Money::parse(Edit6->text());
    e.sl = Edit7->value();
    // Never what the field happens to show: a gift entered after the quantity, or changed after
    // "反审", takes its own points.
    e.bcjf = Redemption::pointsFor(e.sl, e.jfjs);
    // The dialog then shows exactly the points that are saved.
    Edit9->setText(e.bcjf.toFixed2());
    // Kept for write, which shows the balance after the saved points, and passed to
    // Redemption::check for the points test.
    m_shownPoints = Money::parse(Edit10->text());
    // An empty result means every rule passed.
    const auto r = Redemption::check(e, m_shownPoints);
    if (!r)
        return true;
    // Only card, handler and quantity have a field to focus; any other refused field gets an empty
    // focus name with the same message.
    const QString focus = r->field == QStringLiteral("hybm")  ? QStringLiteral("Edit1")
                          : r->field == QStringLiteral("jsr") ? QStringLiteral("Edit3")
                          : r->field == QStringLiteral("sl")  ? QStringLiteral("Edit7")
                                                              : QString();
    return refuse(focus, r->text);
}

bool TFtjdui1::write()
{
    // adding() chooses between inserting and changing the current row; each refusal returns false
    // and keeps the dialog open with the entered values.
    switch (Redemption::save(*m_ds, m_entry, adding())) {
    case Redemption::SaveResult::AlreadyAudited:
        Msg::warn(kWarn, QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Redemption::SaveResult::NoRecord:
        Msg::warn(kWarn, QStringLiteral("数据已经删除，不可修改！"));
        return false;
    case Redemption::SaveResult::NotEnoughPoints:
        // The shown points are refreshed before refusing, so the member's current balance is
        // visible.
        lookUpMember(); // the points another window took meanwhile
        return refuse(QStringLiteral("Edit1"), QStringLiteral("积分不够，不可兑换！"));
    case Redemption::SaveResult::Saved:
        break;
    }
    // Shows the balance after this redemption, e.g. 500 shown and a saved bcjf of 120 leave 380,
    // which the next check in the same dialog reads back from Edit10.
    Edit10->setText((m_shownPoints - m_ds->fieldByName(QStringLiteral("bcjf")).asMoney()).toPlain());
    return true;
}

void TFtjdui1::resetForNext()
{
    // For the next entry only the gift part is emptied; date, member, points and handler stay.
    for (QLineEdit *e : {Edit4, Edit5, Edit8, Edit11})
        e->clear();
    // Edit7 is a NumberEdit, hence the cast to share one list; setting it to "0" also runs
    // recompute.
    for (QLineEdit *e : {Edit6, static_cast<QLineEdit *>(Edit7), Edit9})
        e->setText(QStringLiteral("0"));
}

// ---- query dialog ------------------------------------------------------------------------

TFcxdui1::TFcxdui1(TFduihuan1 *list)
    : QueryDialog(list,
                  {{"Edit1", "编　　码", "txm"},
                   {"Edit2", "赠品名称", "ppgg"},
                   {"ComboBox1", "审　核", "shbj", QueryField::Choice, {"未审核", "已审核"}},
                   {"Edit4", "会　员", "hybm"},
                   {"Edit3", "员　　工", "jsr"}},
                  QStringLiteral("rq"))
{
    setObjectName(QStringLiteral("Fcxdui1"));
    // The dialog only builds the conditions; the list runs them with its own runQuery.
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    // Enter walks code, name, audit, member and handler; Enter in the handler runs the query.
    setEnterOrder({field(QStringLiteral("Edit1")), field(QStringLiteral("Edit2")), field(QStringLiteral("ComboBox1")),
                   field(QStringLiteral("Edit4")), field(QStringLiteral("Edit3"))});
}

QStringList TFcxdui1::conditions(Params *params) const
{
    // An empty field becomes "%%", which matches every non-null value, so each of the four
    // like-conditions is always present.
    auto like = [](const QString &v) { return QStringLiteral("%") + v + QStringLiteral("%"); };
    QStringList lines{QStringLiteral("where hybm like :member"), QStringLiteral("and txm like :code"),
                      QStringLiteral("and ppgg like :name"), QStringLiteral("and jsr like :handler")};
    // value(i) follows the declared field order: 0 code, 1 name, 2 audit choice, 3 member (Edit4),
    // 4 handler (Edit3), not the widget numbers.
    params->insert(QStringLiteral("member"), like(value(3)));
    params->insert(QStringLiteral("code"), like(value(0)));
    params->insert(QStringLiteral("name"), like(value(1)));
    params->insert(QStringLiteral("handler"), like(value(4)));
    const QString audit = value(2);
    // The audit filter is added only for a value equal to Redemption::Held or Redemption::Audited;
    // any other choice lists both.
    if (audit == Redemption::Held || audit == Redemption::Audited) {
        lines << QStringLiteral("and shbj=:audit");
        params->insert(QStringLiteral("audit"), audit);
    }
    // The date range uses column rq, which the constructor gave to the base class.
    appendDateRange(&lines, params);
    return lines;
}
