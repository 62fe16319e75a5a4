// Debt dialogs and the debt picker.
#include "finance/debtdialogs.h"

#include "masterdata/employees.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shop/numbering.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/dataset.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

DocField handler(const QString &name, const std::function<void()> &pick)
{
    return {.name = name,
            .caption = QStringLiteral("　经办人"),
            .kind = DocField::ReadOnly,
            .picker = pick,
            .pickerButton = QStringLiteral("选择经办人")};
}

void pickEmployee(QWidget *parent, const QString &tag, QLineEdit *into)
{
    TFyg2 p(
        tag, [into](const QString &xm) { into->setText(xm); }, parent);
    p.exec();
}

} // namespace

// ---- debt dialog -------------------------------------------------------------------------

DebtDialog::DebtDialog(Dataset *debts, const Debts::Side &side, const QString &title, EntryMode mode, const QString &dh,
                       QWidget *parent)
    : DocEntryDialog(title, mode, parent), m_ds(debts), m_side(side), m_dh(dh)
{}

void DebtDialog::declare(const QVector<DocField> &party, const QString &amountCaption, const QString &tag)
{
    m_amountCaption = amountCaption;
    QVector<DocField> fields{{QStringLiteral("DateTimePicker1"), QStringLiteral("　　日期"), DocField::Date}};
    fields += party;
    fields << DocField{amountField(), amountCaption, DocField::Amount}
           << handler(handlerField(), [this, tag] { pickEmployee(this, tag, line(handlerField())); })
           << DocField{remarkField(), QStringLiteral("备注说明")};
    setFields(fields);
    if (adding() || !m_ds->active() || m_ds->recordCount() == 0)
        return;
    auto f = [this](const QString &c) { return m_ds->fieldByName(c).asString(); };
    m_dh = f(QStringLiteral("dh"));
    setText(QStringLiteral("DateTimePicker1"), f(QStringLiteral("rq")));
    // In field order: a card's lookup runs first, then the stored name replaces what it found.
    for (int i = 0; i < m_side.party.size(); ++i)
        setText(partyField(i), f(m_side.party.at(i)));
    setText(amountField(), m_ds->fieldByName(QStringLiteral("qk")).asMoney().toPlain());
    setText(handlerField(), f(QStringLiteral("jsr")));
    setText(remarkField(), f(QStringLiteral("bz")));
}

bool DebtDialog::check()
{
    if (!checkParty())
        return false;
    if (amount(amountField())->value().isZero())
        return refuse(amountField(), m_amountCaption + QStringLiteral("不可为零！"));
    if (text(handlerField()).trimmed().isEmpty())
        return refuse(handlerField(), QStringLiteral("经办人不可为空！"));
    return true;
}

bool DebtDialog::write()
{
    Debts::Debt d{m_dh,
                  dateText(QStringLiteral("DateTimePicker1")),
                  {},
                  amount(amountField())->value(),
                  text(handlerField()),
                  text(remarkField())};
    for (int i = 0; i < m_side.party.size(); ++i)
        d.party << text(partyField(i));
    m_dh = Debts::saveDebt(*m_ds, m_side, d, adding(), Clock::today());
    return true;
}

void DebtDialog::resetForNext()
{
    // Date and handler stay for the next debt.
    for (int i = 0; i < m_side.party.size(); ++i)
        setText(partyField(i), QString());
    setText(remarkField(), QString());
    setText(amountField(), QStringLiteral("0"));
    if (Debts::nextNumber(m_side, m_dh, Clock::today(), &m_dh) == Debts::Numbering::LimitReached) {
        Msg::warn(QStringLiteral("警告"), DocNumbers::limitMessage());
        reject();
    }
}

// ---- repayment dialog --------------------------------------------------------------------

RepaymentDialog::RepaymentDialog(Dataset *payments, const Debts::Side &side, const QString &title, EntryMode mode,
                                 const QString &tag, QWidget *parent)
    : DocEntryDialog(title, mode, parent), m_ds(payments), m_side(side)
{
    const bool supplier = side.party.size() == 1;
    const auto pick = [this] { pickDebt(); };
    // The party and number come only from the chosen debt; Enter there picks one until
    // there is a number, then goes on to the amount.
    auto chosen = [&](const QString &name, const QString &caption, const QString &hint, bool beside) {
        DocField f{name, caption, DocField::ReadOnly, hint, pick};
        f.blankTest = numberField();
        f.enterTo = payField();
        f.beside = beside;
        return f;
    };
    QVector<DocField> fields{{QStringLiteral("DateTimePicker1"), QStringLiteral("　　日期"), DocField::Date}};
    if (supplier) {
        fields << chosen(partyField(0), QStringLiteral("　　厂商"), {}, false);
    } else {
        fields << chosen(partyField(0), QStringLiteral("　　会员"), QStringLiteral("会员卡号"), false)
               << chosen(partyField(1), {}, QStringLiteral("会员姓名"), true);
    }
    fields.last().pickerButton = QStringLiteral("选择欠款帐单");
    fields << chosen(numberField(), QStringLiteral("　　单号"), {}, false);
    fields << DocField{openField(), QStringLiteral("　") + side.debtWord, DocField::ReadOnly};
    DocField pay{payField(), side.payWord, DocField::Amount};
    pay.note = side.payWord.right(2) + QStringLiteral("＜0：退款");
    fields << pay << handler(handlerField(), [this, tag] { pickEmployee(this, tag, line(handlerField())); })
           << DocField{remarkField(), QStringLiteral("备注说明")};
    setFields(fields);
    setFirstField(partyField(0));
    setText(openField(), QStringLiteral("0"));
    connect(line(numberField()), &QLineEdit::textChanged, this, [this] { lookUpDebt(); });

    if (adding() || !m_ds->active() || m_ds->recordCount() == 0)
        return;
    auto f = [this](const QString &c) { return m_ds->fieldByName(c).asString(); };
    setText(QStringLiteral("DateTimePicker1"), f(QStringLiteral("rq")));
    QStringList party;
    for (const QString &c : side.party)
        party << f(c);
    setDebt(party, f(QStringLiteral("dh")));
    setText(payField(), m_ds->fieldByName(QStringLiteral("je")).asMoney().toPlain());
    setText(handlerField(), f(QStringLiteral("jsr")));
    setText(remarkField(), f(QStringLiteral("bz")));
}

void RepaymentDialog::setDebt(const QStringList &party, const QString &dh)
{
    for (int i = 0; i < m_side.party.size(); ++i)
        setText(partyField(i), party.value(i));
    setText(numberField(), dh);
}

void RepaymentDialog::lookUpDebt()
{
    // The dialog's own lookup: an open list of debts keeps the rows it shows.
    const QString dh = text(numberField());
    bool found = false;
    const Money qk = dh.isEmpty() ? Money() : Debts::openAmount(*DM1->ADOC1, m_side, dh, &found);
    setText(openField(), found ? qk.toPlain() : QStringLiteral("0"));
}

bool RepaymentDialog::check()
{
    if (text(numberField()).trimmed().isEmpty())
        return refuse(partyField(0), QStringLiteral("帐单不可为空！"));
    if (Money::parse(text(openField())).isZero())
        return refuse(openField(), m_side.debtWord + QStringLiteral("为零，无须支付！"));
    if (amount(payField())->value().isZero())
        return refuse(payField(), m_side.payWord + QStringLiteral("不可为零！"));
    if (text(handlerField()).trimmed().isEmpty())
        return refuse(handlerField(), QStringLiteral("经办人不可为空！"));
    return true;
}

bool RepaymentDialog::write()
{
    Debts::Repayment r{dateText(QStringLiteral("DateTimePicker1")),
                       text(numberField()),
                       {},
                       amount(payField())->value(),
                       text(handlerField()),
                       text(remarkField())};
    for (int i = 0; i < m_side.party.size(); ++i)
        r.party << text(partyField(i));
    switch (Debts::settle(*m_ds, m_side, r, adding())) {
    case Debts::Settle::Saved:
        return true;
    case Debts::Settle::DebtGone:
        lookUpDebt();
        return refuse(openField(), m_side.debtWord + QStringLiteral("为零，无须支付！"));
    case Debts::Settle::AlreadyAudited:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Debts::Settle::NoRecord:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已被删除，请重新查询！"));
        return false;
    }
    return false;
}

void RepaymentDialog::resetForNext()
{
    // Date and handler stay for the next payment.
    for (int i = 0; i < m_side.party.size(); ++i)
        setText(partyField(i), QString());
    setText(numberField(), QString());
    setText(remarkField(), QString());
    setText(openField(), QStringLiteral("0"));
    setText(payField(), QStringLiteral("0"));
}

// ---- debt picker -------------------------------------------------------------------------

DebtPicker::DebtPicker(const Debts::Side &side, const QVector<Search> &searches, Sink sink, QWidget *parent)
    : ListWindow(parent), m_side(side), m_searches(searches), m_sink(std::move(sink))
{
    setDataset(side.debtTable == Debts::payables().debtTable ? DM1->AQyffx1 : DM1->AQysfx1, side.debtTable);
    setToolbarVisible(false);
    setStatusVisible(false);
    auto *bar = new QWidget(this);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(6, 4, 6, 4);
    for (const Search &s : searches) {
        if (!s.caption.isEmpty())
            h->addWidget(new QLabel(s.caption, bar));
        auto *e = new QLineEdit(bar);
        e->setObjectName(s.name);
        e->setAccessibleName(s.caption.isEmpty() ? s.hint : s.caption);
        e->setPlaceholderText(s.hint);
        e->installEventFilter(this);
        h->addWidget(e);
        m_edits << e;
    }
    h->addStretch(1);
    auto button = [bar, h](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bar);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        h->addWidget(b);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("查询"));
    BitBtn2 = button("BitBtn2", QStringLiteral("选择"));
    BitBtn3 = button("BitBtn3", QStringLiteral("关闭"));
    Command::onClick(BitBtn1, this, &DebtPicker::search);
    Command::onClick(BitBtn2, this, &DebtPicker::choose);
    Command::onClick(BitBtn3, this, &ListWindow::closeWindow);
    setBottomWidget(bar);
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(860, 480);
}

QLineEdit *DebtPicker::searchField(const QString &name) const
{
    for (QLineEdit *e : m_edits) {
        if (e->objectName() == name)
            return e;
    }
    return nullptr;
}

void DebtPicker::defaultQuery()
{
    for (QLineEdit *e : std::as_const(m_edits))
        e->clear();
    search();
}

void DebtPicker::search()
{
    QStringList lines;
    Params p;
    for (int i = 0; i < m_searches.size(); ++i) {
        const QString name = QStringLiteral("s%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 0 ? QStringLiteral("where") : QStringLiteral("and"), m_searches.at(i).column, name);
        p.insert(name, QStringLiteral("%") + m_edits.at(i)->text() + QStringLiteral("%"));
    }
    requery(lines, p);
    grid()->setFocus();
}

void DebtPicker::choose()
{
    if (!guardRows(QStringLiteral("没有帐单可选择！")))
        return;
    QStringList party;
    for (const QString &c : m_side.party)
        party << dataset()->fieldByName(c).asString();
    const QString dh = dataset()->fieldByName(QStringLiteral("dh")).asString();
    if (m_sink)
        m_sink(party, dh);
    closeWindow();
}

bool DebtPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int i = int(m_edits.indexOf(qobject_cast<QLineEdit *>(watched)));
        if (i >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            if (i + 1 < m_edits.size())
                m_edits.at(i + 1)->setFocus();
            else
                Command::run([&] { search(); });
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
