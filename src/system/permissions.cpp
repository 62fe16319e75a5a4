// Permission dialog.
#include "system/permissions.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shop/operators.h"
#include "system/operatorlist.h"
#include "store/datamodule.h"
#include "store/schema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFquanxian1::TFquanxian1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fquanxian1"));
    setWindowTitle(QStringLiteral("权限设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *label = new QLabel(QStringLiteral("选择操作员"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(label->text());
    ComboBox1->setEditable(false);
    ComboBox1->setMinimumWidth(200);
    label->setBuddy(ComboBox1);

    auto *group = new QGroupBox(QStringLiteral("选择权限"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *g = new QGridLayout(group);
    g->setHorizontalSpacing(24);
    g->setVerticalSpacing(10);
    const QStringList names = Schema::permissionNames();
    for (int i = 0; i < 9; ++i) {
        CB[i] = new QCheckBox(names.at(i), group);
        CB[i]->setObjectName(QStringLiteral("CB%1").arg(i + 1));
        CB[i]->setAccessibleName(names.at(i));
        g->addWidget(CB[i], i / 3, i % 3);
    }

    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("授权"), 80);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("全选"), 80);
    BitBtn3 = namedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("全否"), 80);
    BitBtn4 = namedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("关闭"), 80);

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(ComboBox1);
    top->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 14);
    v->setSpacing(12);
    v->addLayout(top);
    v->addWidget(group);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    Command::on(ComboBox1, &QComboBox::activated, this, &TFquanxian1::operatorChosen);
    Command::onClick(BitBtn1, this, &TFquanxian1::grant);
    Command::onClick(BitBtn2, this, [this] { checkAll(true); });
    Command::onClick(BitBtn3, this, [this] { checkAll(false); });
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);
}

void TFquanxian1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    fillOperators();
    ComboBox1->setFocus();
}

void TFquanxian1::fillOperators()
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd(QStringLiteral("select * from yhsz"));
    q->open();
    ComboBox1->clear();
    for (int row = 0; row < q->recordCount(); ++row)
        ComboBox1->addItem(q->textAt(row, QStringLiteral("yhmc")));
    ComboBox1->setCurrentIndex(-1);
}

void TFquanxian1::operatorChosen()
{
    if (ComboBox1->currentIndex() < 0)
        return;
    const QStringList held = Operators::permissions(ComboBox1->currentText());
    for (QCheckBox *cb : CB)
        cb->setChecked(held.contains(cb->text()));
}

void TFquanxian1::checkAll(bool on)
{
    for (QCheckBox *cb : CB)
        cb->setChecked(on);
}

void TFquanxian1::grant()
{
    const QString name = ComboBox1->currentIndex() < 0 ? QString() : ComboBox1->currentText();
    QStringList granted;
    for (QCheckBox *cb : CB) {
        if (cb->isChecked())
            granted << cb->text();
    }
    const Operators::Outcome r = Operators::grant(name, granted);
    sayOperatorOutcome(r);
    if (!r.ok)
        ComboBox1->setFocus();
}
