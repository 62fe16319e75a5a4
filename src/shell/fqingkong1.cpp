// Clear dialog.
#include "shell/fqingkong1.h"

#include "shell/msg.h"
#include "store/dm1.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

QCheckBox *box(QWidget *parent, const QString &name, const QString &caption)
{
    return named(new QCheckBox(caption, parent), name, caption);
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = named(new QPushButton(caption, parent), name, caption);
    // No default button: Enter must never clear data.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setMinimumWidth(90);
    return b;
}

} // namespace

TFqingkong1::TFqingkong1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fqingkong1"));
    setWindowTitle(QStringLiteral("数据清空（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    CB1 = box(this, QStringLiteral("CB1"), QStringLiteral("清除所有基本数据（厂商、商品、员工）"));
    CB0 = box(this, QStringLiteral("CB0"), QStringLiteral("清除所有会员数据（会员、赠品、兑换）"));
    CB2 = box(this, QStringLiteral("CB2"), QStringLiteral("清除所有采购数据（采购、退货、统计）"));
    CB3 = box(this, QStringLiteral("CB3"), QStringLiteral("清除所有销售数据（销售、退货、统计）"));
    CB4 = box(this, QStringLiteral("CB4"), QStringLiteral("清除所有库存数据（入库、出库、查询）"));
    CB5 = box(this, QStringLiteral("CB5"), QStringLiteral("清除所有财务数据（欠款、还款、收支）"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("清除"));
    BitBtn2 = button(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(28, 20, 28, 14);
    v->setSpacing(10);
    for (QCheckBox *b : {CB1, CB0, CB2, CB3, CB4, CB5})
        v->addWidget(b);
    v->addSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(BitBtn1, &QPushButton::clicked, this, &TFqingkong1::clearChosen);
    connect(BitBtn2, &QPushButton::clicked, this, &TFqingkong1::cancel);
}

QList<Maintenance::Group> TFqingkong1::chosenGroups() const
{
    using G = Maintenance::Group;
    const std::pair<QCheckBox *, G> boxes[] = {{CB1, G::Basic}, {CB0, G::Members}, {CB2, G::Purchases},
                                               {CB3, G::Sales}, {CB4, G::Stock},   {CB5, G::Finance}};
    QList<G> out;
    for (const auto &[b, g] : boxes) {
        if (b->isChecked())
            out << g;
    }
    return out;
}

void TFqingkong1::clearChosen()
{
    Maintenance::clear(*DM1, chosenGroups());
    Msg::info(QStringLiteral("提示"), QStringLiteral("数据清除完毕！"));
    accept();
}

void TFqingkong1::cancel()
{
    reject();
}

void TFqingkong1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}
