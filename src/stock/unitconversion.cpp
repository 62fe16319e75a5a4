// Unit-conversion dialog.
#include "stock/unitconversion.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shop/goodslookup.h"
#include "shop/unitconversion.h"
#include "stock/currentstock.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFxgkcfx2::TFxgkcfx2(TFkcfx1 *stock, QWidget *parent) : QDialog(parent), m_stock(stock)
{
    setObjectName(QStringLiteral("Fxgkcfx2"));
    setWindowTitle(QStringLiteral("同一商品不同单位换算"));
    auto edit = [this](QLineEdit *e, const char *name, const QString &caption, bool readOnly) {
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->installEventFilter(this);
        return e;
    };
    Edit1 = edit(new QLineEdit(this), "Edit1", QStringLiteral("编码"), true);
    Edit2 = edit(new QLineEdit(this), "Edit2", QStringLiteral("商品名称"), true);
    Edit3 = edit(new QLineEdit(this), "Edit3", QStringLiteral("计量单位"), true);
    Edit4 = edit(new QLineEdit(this), "Edit4", QStringLiteral("库存数量"), true);
    Edit5 = edit(new QLineEdit(this), "Edit5", QStringLiteral("换算商品编码"), false);
    Edit6 = edit(new QLineEdit(this), "Edit6", QStringLiteral("换算商品名称"), true);
    Edit7 = edit(new QLineEdit(this), "Edit7", QStringLiteral("换算商品计量单位"), true);
    Edit8 = static_cast<NumberEdit *>(edit(new NumberEdit(this), "Edit8", QStringLiteral("换算基数"), false));
    Edit9 = static_cast<NumberEdit *>(edit(new NumberEdit(this), "Edit9", QStringLiteral("换算数量"), false));
    Edit10 = edit(new QLineEdit(this), "Edit10", QStringLiteral("完成总量"), true);
    Edit5->setToolTip(QStringLiteral("双击选择商品"));

    auto group = [this](const char *name, const QString &title, const QList<std::pair<QString, QWidget *>> &rows) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QLatin1String(name));
        auto *g = new QGridLayout(box);
        int r = 0;
        for (const auto &[caption, w] : rows) {
            g->addWidget(new QLabel(caption, box), r, 0);
            g->addWidget(w, r, 1);
            ++r;
        }
        return std::make_pair(box, g);
    };
    auto [source, sg] = group("GroupBox1", QStringLiteral("当前商品"),
                              {{QStringLiteral("编　　码"), Edit1},
                               {QStringLiteral("商品名称"), Edit2},
                               {QStringLiteral("计量单位"), Edit3},
                               {QStringLiteral("库存数量"), Edit4}});
    auto [target, tg] = group("GroupBox2", QStringLiteral("换算商品"),
                              {{QStringLiteral("编　　码"), Edit5},
                               {QStringLiteral("商品名称"), Edit6},
                               {QStringLiteral("计量单位"), Edit7},
                               {QStringLiteral("换算基数"), Edit8},
                               {QStringLiteral("换算数量"), Edit9},
                               {QStringLiteral("完成总量"), Edit10}});
    BitBtn3 = new QPushButton(QStringLiteral("选择商品"), target);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    tg->addWidget(BitBtn3, 0, 2);
    Edit8->setToolTip(QStringLiteral("每1个当前单位折合的换算单位数"));
    // Both groups keep their fields at one width beside the picker button.
    for (QGridLayout *l : {sg, tg}) {
        l->setColumnMinimumWidth(2, BitBtn3->sizeHint().width());
        l->setColumnStretch(1, 1);
    }
    BitBtn1 = new QPushButton(QStringLiteral("保存"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    Command::onClick(BitBtn1, this, &TFxgkcfx2::save);
    Command::onClick(BitBtn2, this, &QDialog::reject);
    Command::onClick(BitBtn3, this, &TFxgkcfx2::pickGoods);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(source);
    v->addWidget(target);
    v->addLayout(buttons);
    setMinimumWidth(420);

    Dataset *q = DM1->AQkcfx1;
    if (q->active() && q->recordCount() > 0) {
        Edit1->setText(q->fieldByName(QStringLiteral("txm")).asString());
        Edit2->setText(q->fieldByName(QStringLiteral("ppgg")).asString());
        Edit3->setText(q->fieldByName(QStringLiteral("dw")).asString());
        Edit4->setText(q->fieldByName(QStringLiteral("kcsl")).asString());
    }
    Edit8->setText(QStringLiteral("0"));
    Edit9->setText(QStringLiteral("0"));
    Edit10->setText(QStringLiteral("0"));
    connect(Edit5, &QLineEdit::textChanged, this, &TFxgkcfx2::lookUpTarget);
    connect(Edit8, &QLineEdit::textChanged, this, &TFxgkcfx2::recompute);
    connect(Edit9, &QLineEdit::textChanged, this, &TFxgkcfx2::recompute);
    Edit5->setFocus();
}

void TFxgkcfx2::lookUpTarget()
{
    // While scanning, the code alone finds the target; the picker fills all three itself.
    if (m_marker != QStringLiteral("sao"))
        return;
    const auto g = lookUpGoods(*DM1->ADOC1, Edit5->text());
    Edit6->setText(g ? g->ppgg : QString());
    Edit7->setText(g ? g->dw : QString());
}

void TFxgkcfx2::recompute()
{
    for (NumberEdit *e : {Edit8, Edit9}) {
        if (e->text().isEmpty())
            e->setText(QStringLiteral("0"));
    }
    Edit10->setText(NumberEdit::amountText([this] { return Edit8->value() * Edit9->value(); }));
}

void TFxgkcfx2::pickGoods()
{
    m_marker = QStringLiteral("xuan");
    TFsp2 p(QStringLiteral("xgkc2"), this, this);
    // Here the remark helps tell the units apart; cost and description do not.
    p.grid()->setColumnHidden(5, true);  // 库存单价
    p.grid()->setColumnHidden(6, true);  // 商品描述
    p.grid()->setColumnHidden(7, false); // 备注
    p.exec();
    m_marker = QStringLiteral("sao");
}

void TFxgkcfx2::setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw, const std::optional<Money> &)
{
    Edit5->setText(txm);
    Edit6->setText(ppgg);
    Edit7->setText(dw);
}

bool TFxgkcfx2::save()
{
    if (!Edit8->checkForSave() || !Edit9->checkForSave() ||
        !NumberEdit::productInRange(Edit8->value(), Edit9->value(), QStringLiteral("完成总量"), Edit9))
        return false;
    Edit8->normalizedForSave();
    Edit9->normalizedForSave();
    const auto refuse = [](const QString &text, QWidget *focus) {
        Msg::info(QStringLiteral("提示"), text);
        focus->setFocus();
        return false;
    };
    if (Edit6->text().trimmed().isEmpty())
        return refuse(QStringLiteral("换算商品不可为空！"), Edit5);
    if (Edit3->text().trimmed() == Edit7->text().trimmed())
        return refuse(QStringLiteral("计量单位相同，不可转换！"), Edit3);
    if (Edit8->value().isZero())
        return refuse(QStringLiteral("换算基数不可为0！"), Edit8);
    if (Edit9->value().isZero())
        return refuse(QStringLiteral("换算数量不可为0！"), Edit9);
    Dataset *q = DM1->AQkcfx1;
    // Units that differ only in letter case still name one goods row; moving stock onto the
    // row it comes from would only corrupt its value.
    const qint64 target = StockMoves::goodsRowId(Edit5->text(), Edit6->text(), Edit7->text());
    if (target != 0 && target == q->fieldByName(QStringLiteral("id")).asInteger())
        return refuse(QStringLiteral("换算商品不可与当前商品相同！"), Edit5);

    StockMoves::convert(*q, Edit5->text(), Edit6->text(), Edit7->text(), Edit9->value(), Money::parse(Edit10->text()));
    if (m_stock)
        m_stock->showWalkedTotals();
    accept();
    return true;
}

bool TFxgkcfx2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == Edit5) {
        Command::run([&] { pickGoods(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == Edit1 || watched == Edit2 || watched == Edit3 || watched == Edit4) {
        Edit5->setFocus();
    } else if (watched == Edit5) {
        if (Edit6->text().trimmed().isEmpty())
            Command::run([&] { pickGoods(); });
        else
            Edit8->setFocus();
    } else if (watched == Edit6 || watched == Edit7) {
        Edit8->setFocus();
    } else if (watched == Edit8) {
        Edit9->setFocus();
    } else if (watched == Edit9 || watched == Edit10) {
        Command::run([&] { save(); });
    } else {
        return QDialog::eventFilter(watched, event);
    }
    return true;
}
