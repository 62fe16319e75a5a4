// Restocking dialog.
#include "stock/restocking.h"

#include "masterdata/suppliers.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "shop/restocking.h"
#include "shop/stockvaluation.h"
#include "stock/unitconversion.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFxgkcfx3::TFxgkcfx3(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fxgkcfx3"));
    setWindowTitle(QStringLiteral("补货"));
    auto edit = [this](QLineEdit *e, const char *name, const QString &caption, bool readOnly) {
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(readOnly);
        e->installEventFilter(this);
        return e;
    };
    Edit1 = edit(new QLineEdit(this), "Edit1", QStringLiteral("厂商"), true);
    Edit2 = edit(new QLineEdit(this), "Edit2", QStringLiteral("编码"), true);
    Edit3 = edit(new QLineEdit(this), "Edit3", QStringLiteral("商品名称"), true);
    Edit4 = edit(new QLineEdit(this), "Edit4", QStringLiteral("当前库存"), true);
    Edit5 = static_cast<NumberEdit *>(edit(new NumberEdit(this), "Edit5", QStringLiteral("补货数量"), false));
    Edit1->setToolTip(QStringLiteral("双击选择厂商"));
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    BitBtn3 = new QPushButton(QStringLiteral("选择厂商"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));

    auto *g = new QGridLayout;
    const QList<std::pair<QString, QLineEdit *>> rows{{QStringLiteral("　　厂商"), Edit1},
                                                      {QStringLiteral("　　编码"), Edit2},
                                                      {QStringLiteral("商品名称"), Edit3},
                                                      {QStringLiteral("当前库存"), Edit4},
                                                      {QStringLiteral("补货数量"), Edit5}};
    for (int r = 0; r < rows.size(); ++r) {
        auto *l = new QLabel(rows.at(r).first, this);
        l->setBuddy(rows.at(r).second);
        g->addWidget(l, r, 0);
        g->addWidget(rows.at(r).second, r, 1);
    }
    g->addWidget(BitBtn3, 0, 2);
    g->addWidget(Label5, 3, 2);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3}) {
        b->setAccessibleName(b->text());
        b->setAutoDefault(false);
    }
    Command::onClick(BitBtn1, this, &TFxgkcfx3::save);
    Command::onClick(BitBtn2, this, &QDialog::reject);
    Command::onClick(BitBtn3, this, &TFxgkcfx3::pickSupplier);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(buttons);

    Dataset *q = DM1->AQkcfx1;
    if (q->active() && q->recordCount() > 0) {
        Edit2->setText(q->fieldByName(QStringLiteral("txm")).asString());
        Edit3->setText(q->fieldByName(QStringLiteral("ppgg")).asString());
        Edit4->setText(q->fieldByName(QStringLiteral("kcsl")).asString());
        m_dw = q->fieldByName(QStringLiteral("dw")).asString();
        m_price = q->fieldByName(QStringLiteral("jj")).asMoney();
    }
    Label5->setText(m_dw);
    Edit5->setText(QStringLiteral("0"));
    connect(Edit5, &QLineEdit::textChanged, this, &TFxgkcfx3::recompute);
    Edit1->setFocus();
}

void TFxgkcfx3::recompute()
{
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0"));
    // Figures past the range leave the amount at 0 until the save refuses them.
    m_amount =
        Money::parse(NumberEdit::amountText([this] { return StockValuation::toCents(m_price * Edit5->value()); }));
}

void TFxgkcfx3::pickSupplier()
{
    TFghs2 p(
        QStringLiteral("xgkc3"), [this](const QString &mc) { Edit1->setText(mc); }, this);
    p.exec();
}

bool TFxgkcfx3::save()
{
    if (!Edit5->checkForSave() || !NumberEdit::productInRange(m_price, Edit5->value(), QStringLiteral("金额"), Edit5))
        return false;
    Edit5->normalizedForSave();
    const auto refuse = [](const QString &text, QWidget *focus) {
        Msg::info(QStringLiteral("提示"), text);
        focus->setFocus();
        return false;
    };
    if (Edit1->text().trimmed().isEmpty())
        return refuse(QStringLiteral("厂商不可为空！"), Edit1);
    if (Edit3->text().trimmed().isEmpty())
        return refuse(QStringLiteral("商品不可为空！"), Edit2);
    if (Edit5->value().isZero())
        return refuse(QStringLiteral("补货数量不可为0！"), Edit5);
    StockMoves::restock(*DM1->AQkcfx1,
                        {Edit1->text(), Session::STyhm, Edit2->text(), Edit3->text(), m_dw, m_price, Edit5->value()});
    accept();
    return true;
}

bool TFxgkcfx3::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && watched == Edit1) {
        Command::run([&] { pickSupplier(); });
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == Edit1) {
        if (Edit1->text().trimmed().isEmpty())
            Command::run([&] { pickSupplier(); });
        else
            Edit5->setFocus();
    } else if (watched == Edit2 || watched == Edit3 || watched == Edit4) {
        Edit5->setFocus();
    } else if (watched == Edit5) {
        Command::run([&] { save(); });
    } else {
        return QDialog::eventFilter(watched, event);
    }
    return true;
}
