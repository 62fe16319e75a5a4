// Stock line dialog base.
#include "stock/stocklinedialog.h"

#include "masterdata/employees.h"
#include "shop/expiry.h"
#include "shop/goodslookup.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/dataset.h"
#include "store/datamodule.h"

#include <QLineEdit>
#include <QPushButton>

StockLineDialog::StockLineDialog(Dataset *records, const QString &title, EntryMode mode, const Words &words,
                                 QWidget *parent)
    : DocEntryDialog(title, mode, parent), m_ds(records), m_words(words)
{
    setCompactPickerButtons(true);
    const auto goods = [this] { pickGoods(); };
    DocField party{.name = QStringLiteral("Edit1"),
                   .caption = words.party,
                   .kind = DocField::ReadOnly,
                   .picker = [this] { pickParty(); },
                   .pickerButton = words.partyButton};
    DocField handler{.name = QStringLiteral("Edit2"),
                     .caption = QStringLiteral("　经办人"),
                     .kind = DocField::ReadOnly,
                     .picker = [this] { pickHandler(); },
                     .pickerButton = QStringLiteral("选择经办人")};
    // Enter in the code or the name picks goods until there is a name, then goes to the price.
    DocField code{.name = QStringLiteral("Edit3"),
                  .caption = QStringLiteral("　　编码"),
                  .kind = DocField::Text,
                  .picker = goods,
                  .pickerButton = QStringLiteral("选择商品")};
    code.blankTest = QStringLiteral("Edit4");
    code.enterTo = QStringLiteral("Edit5");
    code.lookup = [this] { lookUpCode(); };
    DocField name{.name = QStringLiteral("Edit4"),
                  .caption = QStringLiteral("商品名称"),
                  .kind = DocField::ReadOnly,
                  .picker = goods};
    name.enterTo = QStringLiteral("Edit5");
    name.pickOnDoubleClick = false;
    DocField price{QStringLiteral("Edit5"), words.price, DocField::Number};
    DocField quantity{QStringLiteral("Edit6"), words.quantity, DocField::Number};
    quantity.negative = words.returns;
    quantity.enterTo = QStringLiteral("Edit9");
    DocField unit{.name = QStringLiteral("Edit7"), .kind = DocField::ReadOnly, .hint = QStringLiteral("单位")};
    unit.beside = true;
    unit.maxWidth = 60;
    unit.enterTo = QStringLiteral("Edit9");
    if (words.returns) {
        unit.note = QStringLiteral("数量＜0：退货");
        unit.noteName = QStringLiteral("Label10");
    }
    QVector<DocField> fields{{QStringLiteral("DateTimePicker1"), QStringLiteral("　　日期"), DocField::Date},
                             party,
                             handler,
                             code,
                             name,
                             price,
                             quantity,
                             unit,
                             {QStringLiteral("Edit8"), words.amount, DocField::ReadOnly}};
    if (words.expiry) {
        // Typed when the goods expire; Enter still goes from the quantity to the remark.
        DocField life{QStringLiteral("Edit11"), QStringLiteral("保质期"), DocField::Number};
        life.note = QStringLiteral("天");
        fields << DocField{QStringLiteral("Edit10"), QStringLiteral("生产日期")} << life
               << DocField{QStringLiteral("Edit12"), QStringLiteral("到期日期")};
    }
    fields << DocField{QStringLiteral("Edit9"), QStringLiteral("备注说明")};
    setFields(fields);
    DateTimePicker1 = date(QStringLiteral("DateTimePicker1"));
    Edit1 = line(QStringLiteral("Edit1"));
    Edit2 = line(QStringLiteral("Edit2"));
    Edit3 = line(QStringLiteral("Edit3"));
    Edit4 = line(QStringLiteral("Edit4"));
    Edit5 = amount(QStringLiteral("Edit5"));
    Edit6 = amount(QStringLiteral("Edit6"));
    Edit7 = line(QStringLiteral("Edit7"));
    Edit8 = line(QStringLiteral("Edit8"));
    Edit9 = line(QStringLiteral("Edit9"));
    BitBtn1 = saveButton();
    BitBtn2 = closeButton();
    setFirstField(editsRecord(m_ds) ? QStringLiteral("Edit3") : QStringLiteral("Edit1"));
    setNextField(QStringLiteral("Edit3"));

    if (editsRecord(m_ds)) {
        // The opener fills the fields; no code lookup runs meanwhile.
        DocEntryDialog::setLookupMarker(QStringLiteral("xuan"));
        fillFrom(m_ds, {{QStringLiteral("DateTimePicker1"), QStringLiteral("rq")},
                        {QStringLiteral("Edit1"), words.partyColumn},
                        {QStringLiteral("Edit2"), QStringLiteral("jsr")},
                        {QStringLiteral("Edit3"), QStringLiteral("txm")},
                        {QStringLiteral("Edit4"), QStringLiteral("ppgg")},
                        {QStringLiteral("Edit7"), QStringLiteral("dw")},
                        {QStringLiteral("Edit5"), QStringLiteral("jg")},
                        {QStringLiteral("Edit6"), QStringLiteral("sl")},
                        {QStringLiteral("Edit8"), QStringLiteral("je")},
                        {QStringLiteral("Edit9"), QStringLiteral("bz")}});
    } else {
        Edit8->setText(QStringLiteral("0"));
    }
    if (words.expiry) {
        Edit10 = line(QStringLiteral("Edit10"));
        Edit11 = amount(QStringLiteral("Edit11"));
        Edit12 = line(QStringLiteral("Edit12"));
        for (QLineEdit *e : {Edit10, Edit12})
            e->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
        if (editsRecord(m_ds))
            fillFrom(m_ds, {{QStringLiteral("Edit10"), QStringLiteral("scrq")},
                            {QStringLiteral("Edit11"), QStringLiteral("bzq")},
                            {QStringLiteral("Edit12"), QStringLiteral("dqrq")}});
        connect(Edit10, &QLineEdit::textEdited, this, &StockLineDialog::followExpiry);
        connect(Edit11, &QLineEdit::textEdited, this, &StockLineDialog::followExpiry);
    }
    connect(Edit5, &QLineEdit::textChanged, this, &StockLineDialog::recompute);
    connect(Edit6, &QLineEdit::textChanged, this, &StockLineDialog::recompute);
}

void StockLineDialog::setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                                     const std::optional<Money> &price)
{
    Edit3->setText(txm);
    Edit4->setText(ppgg);
    Edit7->setText(dw);
    if (price)
        Edit5->setText(price->toPlain());
}

// A typed code that names exactly one goods row fills name, unit and the proposed price.
void StockLineDialog::lookUpCode()
{
    if (const auto g = lookUpGoods(*DM1->ADOC1, Edit3->text())) {
        Edit4->setText(g->ppgg);
        Edit7->setText(g->dw);
        Edit5->setText(proposedPrice(*g).toPlain());
    } else {
        Edit4->clear();
        Edit7->clear();
        Edit5->setText(QStringLiteral("0"));
    }
}

void StockLineDialog::recompute()
{
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0")); // comes back here
    else if (Edit6->text().isEmpty())
        Edit6->setText(QStringLiteral("0"));
    else if (Edit6->text() == QStringLiteral("-"))
        Edit8->setText(QStringLiteral("0"));
    else
        Edit8->setText(NumberEdit::amountText([this] { return Purchases::amountOf(Edit5->value(), Edit6->value()); }));
}

// A production date typed: the shelf life comes from the goods when the line has none, and the
// expiry date follows.
void StockLineDialog::followExpiry()
{
    const QString made = Expiry::normalDate(Edit10->text());
    if (made.isEmpty())
        return;
    Money life = Edit11->value();
    if (life <= Money()) {
        life = Expiry::defaultShelfLife(*DM1->ADOC1, Edit3->text().trimmed(), Edit4->text().trimmed(),
                                        Edit7->text().trimmed());
        if (life > Money() && sender() != Edit11)
            Edit11->setValue(life);
    }
    const QDate until = Expiry::expiryOf(made, life, QString());
    if (until.isValid())
        Edit12->setText(until.toString(QStringLiteral("yyyy-MM-dd")));
}

void StockLineDialog::pickHandler()
{
    TFyg2 p(
        m_words.tag, [this](const QString &xm) { Edit2->setText(xm); }, this);
    p.exec();
}

void StockLineDialog::pickGoods()
{
    DocEntryDialog::setLookupMarker(QStringLiteral("xuan"));
    TFsp2 p(m_words.tag, this, this);
    p.exec();
}

bool StockLineDialog::checkNumbers()
{
    if (Edit6->text() == QStringLiteral("-"))
        Edit6->setText(QStringLiteral("0"));
    // Rewriting price or quantity afterwards recomputes the amount from the stored values.
    return Edit5->checkForSave() && Edit6->checkForSave() &&
           NumberEdit::productInRange(Edit5->value(), Edit6->value(), QStringLiteral("金额"), Edit6);
}

StockLine StockLineDialog::readLine() const
{
    StockLine l;
    l.rq = dateText(QStringLiteral("DateTimePicker1"));
    l.party = Edit1->text().trimmed();
    l.jsr = Edit2->text().trimmed();
    l.txm = Edit3->text().trimmed();
    l.ppgg = Edit4->text().trimmed();
    l.dw = Edit7->text().trimmed();
    l.bz = Edit9->text().trimmed();
    l.jg = Edit5->value();
    l.sl = Edit6->value();
    l.je = Purchases::amountOf(l.jg, l.sl);
    return l;
}

bool StockLineDialog::check()
{
    const auto r = refusal(readLine());
    if (!r && m_words.expiry) {
        if (const auto e = Expiry::check({Edit10->text(), Edit11->value(), Edit12->text()}))
            return refuse(e->field == QStringLiteral("scrq")   ? QStringLiteral("Edit10")
                          : e->field == QStringLiteral("bzq") ? QStringLiteral("Edit11")
                                                              : QStringLiteral("Edit12"),
                          e->text);
    }
    if (!r)
        return true;
    const QString focus = r->field == m_words.partyColumn     ? QStringLiteral("Edit1")
                          : r->field == QStringLiteral("jsr") ? QStringLiteral("Edit2")
                          : r->field == QStringLiteral("txm") ? QStringLiteral("Edit3")
                                                              : QStringLiteral("Edit6");
    return refuse(focus, r->text);
}

bool StockLineDialog::write()
{
    switch (saveLine(readLine())) {
    case Purchases::SaveResult::AlreadyAudited:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Purchases::SaveResult::NoRecord:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已经删除，不可修改！"));
        return false;
    case Purchases::SaveResult::Saved:
        break;
    }
    // The saved line is the current row; its dates go with it, in the same transaction.
    if (m_words.expiry)
        Expiry::writeDates(*m_ds, {Edit10->text(), Edit11->value(), Edit12->text()});
    return true;
}

void StockLineDialog::resetForNext()
{
    // Date, party and handler stay for the next line.
    for (QLineEdit *e : {Edit3, Edit4, Edit7, Edit9})
        e->clear();
    if (m_words.expiry) {
        Edit10->clear();
        Edit12->clear();
        Edit11->setText(QStringLiteral("0"));
    }
    for (QLineEdit *e : {static_cast<QLineEdit *>(Edit5), static_cast<QLineEdit *>(Edit6), Edit8})
        e->setText(QStringLiteral("0"));
}
