// Line-change dialog.
#include "sales/linechange.h"

#include "shell/command.h"
#include "shop/linepricing.h"

#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rewrites a text with more than two decimals with the pattern "0.00".
QString twoDecimals(const QString &t)
{
    const int dot = t.indexOf(QLatin1Char('.'));
    return dot >= 0 && t.size() - dot - 1 > 2 ? Money::parse(t).toFixed2() : t;
}

} // namespace

TFxgxsd1::TFxgxsd1(bool quantityMode, bool noPoints, QWidget *parent)
    : QDialog(parent), m_quantityMode(quantityMode), m_noPoints(noPoints)
{
    setObjectName(QStringLiteral("Fxgxsd1"));
    setWindowTitle(quantityMode ? QStringLiteral("修改销售数量") : QStringLiteral("修改销售单价"));
    auto ro = [this](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(true);
        return e;
    };
    Edit1 = ro("Edit1", QStringLiteral("编码"));
    Edit2 = ro("Edit2", QStringLiteral("商品名称"));
    Edit5 = ro("Edit5", QStringLiteral("销售金额"));
    Edit3 = new NumberEdit(this, false);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setAccessibleName(QStringLiteral("销售单价"));
    Edit4 = new NumberEdit(this, true);
    Edit4->setObjectName(QStringLiteral("Edit4"));
    Edit4->setAccessibleName(QStringLiteral("销售数量"));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("编　　码"), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("商品名称"), this), 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("销售单价"), this), 2, 0);
    g->addWidget(Edit3, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("销售数量"), this), 3, 0);
    g->addWidget(Edit4, 3, 1);
    auto *note = new QLabel(QStringLiteral("数量＜0：退货"), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    g->addWidget(note, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("销售金额"), this), 4, 0);
    g->addWidget(Edit5, 4, 1);
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("返回"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    Command::onClick(BitBtn1, this, &TFxgxsd1::save);
    Command::onClick(BitBtn2, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttons);

    Dataset *l = DM1->AQxsc1;
    Edit1->setText(l->fieldByName(QStringLiteral("txm")).asString());
    Edit2->setText(l->fieldByName(QStringLiteral("ppgg")).asString());
    Edit3->setText(l->fieldByName(QStringLiteral("jg")).asString());
    Edit4->setText(l->fieldByName(QStringLiteral("sl")).asString());
    Edit5->setText(l->fieldByName(QStringLiteral("je")).asString());
    connect(Edit3, &QLineEdit::textChanged, this, &TFxgxsd1::recompute);
    connect(Edit4, &QLineEdit::textChanged, this, &TFxgxsd1::recompute);
    Edit3->installEventFilter(this);
    Edit4->installEventFilter(this);
    (quantityMode ? Edit4 : Edit3)->setFocus();
    (quantityMode ? Edit4 : Edit3)->selectAll();
}

void TFxgxsd1::recompute()
{
    for (NumberEdit *e : {Edit3, Edit4}) {
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    }
    if (Edit4->text() == QStringLiteral("-")) {
        Edit5->setText(QStringLiteral("0"));
        return;
    }
    Edit5->setText(NumberEdit::amountText([this] { return Edit3->value() * Edit4->value(); }));
}

bool TFxgxsd1::save()
{
    if (Edit4->text() == QStringLiteral("-"))
        Edit4->setText(QStringLiteral("0"));
    if (!Edit3->checkForSave() || !Edit4->checkForSave() ||
        !NumberEdit::productInRange(Edit3->value(), Edit4->value(), QStringLiteral("销售金额"), Edit4))
        return false;
    Edit4->setText(twoDecimals(Edit4->text()));
    Edit3->setText(twoDecimals(Edit3->text()));
    Edit5->setText(twoDecimals(Edit5->text()));
    const Money sl = Edit4->value();
    if (m_quantityMode && sl.isZero()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("数量不可为0！"));
        Edit4->setFocus();
        return false;
    }
    changeSlipLine(DM1->AQxsc1, Edit3->value(), sl, Money::parse(Edit5->text()), m_noPoints);
    accept();
    return true;
}

void TFxgxsd1::keyPressEvent(QKeyEvent *e)
{
    // Esc saves (with its checks) and then closes.
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { save(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool TFxgxsd1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && (watched == Edit3 || watched == Edit4)) {
            Command::run([&] { save(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
