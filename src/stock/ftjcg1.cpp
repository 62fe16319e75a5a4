// Purchase entry dialog.
#include "stock/ftjcg1.h"

#include "masterdata/fghs1.h"
#include "masterdata/fyg1.h"
#include "masterdata/goodslookup.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/clock.h"
#include "store/dm1.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *pickButton(QWidget *parent, const QString &name, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("…"));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

TFtjcg1::TFtjcg1(Dataset *purchases, const QString &mode, QWidget *parent)
    : QDialog(parent), m_ds(purchases), m_mode(mode)
{
    setObjectName(QStringLiteral("Ftjcg1"));
    setWindowTitle(adding() ? QStringLiteral("新增采购入库") : QStringLiteral("修改采购入库"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    m_modeLabel = new QLabel(mode, this);
    m_modeLabel->setObjectName(QStringLiteral("STbj"));
    m_modeLabel->hide();

    auto line = [this](const char *name, const QString &caption, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->setMinimumWidth(170);
        return e;
    };
    auto number = [this](const char *name, const QString &caption, bool negative) {
        auto *e = new NumberEdit(this, negative);
        e->setObjectName(QString::fromLatin1(name));
        e->setAccessibleName(caption);
        e->setMinimumWidth(110);
        return e;
    };
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    Edit1 = line("Edit1", QStringLiteral("厂商"), true);
    Edit2 = line("Edit2", QStringLiteral("经办人"), true);
    Edit3 = line("Edit3", QStringLiteral("编码"), false);
    Edit4 = line("Edit4", QStringLiteral("商品名称"), true);
    Edit5 = number("Edit5", QStringLiteral("采购单价"), false);
    Edit6 = number("Edit6", QStringLiteral("采购数量"), true);
    Edit7 = line("Edit7", QStringLiteral("单位"), true);
    Edit7->setMinimumWidth(50);
    Edit7->setMaximumWidth(60);
    Edit8 = line("Edit8", QStringLiteral("采购金额"), true);
    Edit9 = line("Edit9", QStringLiteral("备注说明"), false);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    int row = 0;
    auto addRow = [&](const QString &caption, QWidget *input, QWidget *extra = nullptr, QWidget *extra2 = nullptr) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(input);
        form->addWidget(label, row, 0, Qt::AlignRight);
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(input, 1);
        if (extra)
            cell->addWidget(extra);
        if (extra2)
            cell->addWidget(extra2);
        form->addLayout(cell, row++, 1);
    };
    QToolButton *b1 = pickButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("选择厂商"));
    QToolButton *b2 = pickButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("选择经办人"));
    QToolButton *b3 = pickButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("选择商品"));
    connect(b1, &QToolButton::clicked, this, &TFtjcg1::pickSupplier);
    connect(b2, &QToolButton::clicked, this, &TFtjcg1::pickHandler);
    connect(b3, &QToolButton::clicked, this, &TFtjcg1::pickGoods);
    auto *returnNote = new QLabel(QStringLiteral("数量＜0：退货"), this);
    returnNote->setObjectName(QStringLiteral("Label10"));
    returnNote->setStyleSheet(QStringLiteral("color: #c00;"));
    addRow(QStringLiteral("　　日期"), DateTimePicker1);
    addRow(QStringLiteral("　　厂商"), Edit1, b1);
    addRow(QStringLiteral("　经办人"), Edit2, b2);
    addRow(QStringLiteral("　　编码"), Edit3, b3);
    addRow(QStringLiteral("商品名称"), Edit4);
    addRow(QStringLiteral("采购单价"), Edit5);
    addRow(QStringLiteral("采购数量"), Edit6, Edit7, returnNote);
    addRow(QStringLiteral("采购金额"), Edit8);
    addRow(QStringLiteral("备注说明"), Edit9);

    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(QStringLiteral("保存"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("关闭"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(QStringLiteral("关闭"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { save(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);

    for (QWidget *w : {static_cast<QWidget *>(DateTimePicker1), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3), static_cast<QWidget *>(Edit4),
                       static_cast<QWidget *>(Edit5), static_cast<QWidget *>(Edit6), static_cast<QWidget *>(Edit7),
                       static_cast<QWidget *>(Edit8), static_cast<QWidget *>(Edit9)})
        w->installEventFilter(this);
    setTabOrder(DateTimePicker1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Edit6);
    setTabOrder(Edit6, Edit7);
    setTabOrder(Edit7, Edit8);
    setTabOrder(Edit8, Edit9);

    if (adding() || !m_ds || !m_ds->active() || m_ds->recordCount() == 0) {
        DateTimePicker1->setDate(Clock::today());
        Edit5->setText(QStringLiteral("0"));
        Edit6->setText(QStringLiteral("0"));
        Edit8->setText(QStringLiteral("0"));
    } else {
        // The opener fills the fields; no code lookup runs meanwhile.
        m_lookup = QStringLiteral("xuan");
        auto f = [this](const char *c) { return m_ds->fieldByName(QString::fromLatin1(c)).asString(); };
        DateTimePicker1->setDate(QDate::fromString(f("rq"), QStringLiteral("yyyy-MM-dd")));
        Edit1->setText(f("ghs"));
        Edit2->setText(f("jsr"));
        Edit3->setText(f("txm"));
        Edit4->setText(f("ppgg"));
        Edit7->setText(f("dw"));
        Edit5->setText(f("jg"));
        Edit6->setText(f("sl"));
        Edit8->setText(f("je"));
        Edit9->setText(f("bz"));
    }
    connect(Edit3, &QLineEdit::textChanged, this, [this] {
        if (m_lookup == QStringLiteral("sao"))
            lookUpCode();
    });
    connect(Edit5, &QLineEdit::textChanged, this, &TFtjcg1::recompute);
    connect(Edit6, &QLineEdit::textChanged, this, &TFtjcg1::recompute);
}

void TFtjcg1::setLookupMarker(const QString &marker)
{
    m_lookup = marker;
}

void TFtjcg1::setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                             const std::optional<Money> &price)
{
    Edit3->setText(txm);
    Edit4->setText(ppgg);
    Edit7->setText(dw);
    if (price)
        Edit5->setText(price->toPlain());
}

// A typed code that names exactly one goods row fills name, unit and purchase price.
void TFtjcg1::lookUpCode()
{
    if (const auto g = lookUpGoods(*DM1->ADOC1, Edit3->text())) {
        Edit4->setText(g->ppgg);
        Edit7->setText(g->dw);
        Edit5->setText(g->jj.toPlain());
    } else {
        Edit4->clear();
        Edit7->clear();
        Edit5->setText(QStringLiteral("0"));
    }
}

void TFtjcg1::recompute()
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

void TFtjcg1::pickSupplier()
{
    TFghs2 p(
        QStringLiteral("tjcg"), [this](const QString &mc) { Edit1->setText(mc); }, this);
    p.exec();
}

void TFtjcg1::pickHandler()
{
    TFyg2 p(
        QStringLiteral("tjcg"), [this](const QString &xm) { Edit2->setText(xm); }, this);
    p.exec();
}

void TFtjcg1::pickGoods()
{
    m_lookup = QStringLiteral("xuan");
    TFsp2 p(QStringLiteral("tjcg"), this, this);
    p.exec();
}

void TFtjcg1::refuse(QWidget *focus, const QString &text)
{
    Msg::info(QStringLiteral("提示"), text);
    focus->setFocus();
}

bool TFtjcg1::save()
{
    if (Edit6->text() == QStringLiteral("-"))
        Edit6->setText(QStringLiteral("0"));
    if (!Edit5->checkForSave() || !Edit6->checkForSave() ||
        !NumberEdit::productInRange(Edit5->value(), Edit6->value(), QStringLiteral("金额"), Edit6))
        return false;
    // Rewriting price or quantity recomputes the amount from the stored values.
    Edit5->normalizedForSave();
    Edit6->normalizedForSave();

    Purchases::Line l;
    l.rq = DateTimePicker1->date().toString(QStringLiteral("yyyy-MM-dd"));
    l.ghs = Edit1->text().trimmed();
    l.jsr = Edit2->text().trimmed();
    l.txm = Edit3->text().trimmed();
    l.ppgg = Edit4->text().trimmed();
    l.dw = Edit7->text().trimmed();
    l.bz = Edit9->text().trimmed();
    l.jg = Edit5->value();
    l.sl = Edit6->value();
    l.je = Purchases::amountOf(l.jg, l.sl);
    if (const auto r = Purchases::check(l)) {
        QWidget *focus = r->field == QStringLiteral("ghs")   ? static_cast<QWidget *>(Edit1)
                         : r->field == QStringLiteral("jsr") ? static_cast<QWidget *>(Edit2)
                         : r->field == QStringLiteral("txm") ? static_cast<QWidget *>(Edit3)
                                                             : static_cast<QWidget *>(Edit6);
        refuse(focus, r->text);
        return false;
    }
    switch (Purchases::saveLine(*m_ds, l, adding())) {
    case Purchases::SaveResult::AlreadyAudited:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("审核数据不可修改，请先反审！"));
        return false;
    case Purchases::SaveResult::NoRecord:
        Msg::warn(QStringLiteral("警告"), QStringLiteral("数据已经删除，不可修改！"));
        return false;
    case Purchases::SaveResult::Saved:
        break;
    }
    if (m_saved)
        m_saved();
    if (adding()) {
        Edit3->clear();
        Edit4->clear();
        Edit7->clear();
        Edit9->clear();
        Edit5->setText(QStringLiteral("0"));
        Edit6->setText(QStringLiteral("0"));
        Edit8->setText(QStringLiteral("0"));
        Edit3->setFocus();
    } else {
        accept();
    }
    return true;
}

void TFtjcg1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    (adding() ? Edit1 : Edit3)->setFocus();
}

void TFtjcg1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TFtjcg1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == Edit3)
        m_lookup = QStringLiteral("sao");
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == Edit1)
            pickSupplier();
        else if (watched == Edit2)
            pickHandler();
        else if (watched == Edit3)
            pickGoods();
        else
            return QDialog::eventFilter(watched, event);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    auto to = [](QWidget *w) {
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->selectAll();
    };
    if (watched == DateTimePicker1)
        to(Edit1);
    else if (watched == Edit1)
        Edit1->text().trimmed().isEmpty() ? pickSupplier() : to(Edit2);
    else if (watched == Edit2)
        Edit2->text().trimmed().isEmpty() ? pickHandler() : to(Edit3);
    else if (watched == Edit3 || watched == Edit4)
        Edit4->text().trimmed().isEmpty() ? pickGoods() : to(Edit5);
    else if (watched == Edit5)
        to(Edit6);
    else if (watched == Edit6 || watched == Edit7)
        to(Edit9);
    else if (watched == Edit8)
        to(Edit9);
    else if (watched == Edit9)
        save();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}
