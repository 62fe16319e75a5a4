// Picture viewer.
#include "masterdata/goodspicture.h"

#include "masterdata/picturebox.h"
#include "shell/command.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFtjsp2::TFtjsp2(const QString &mode, QWidget *parent)
    : QDialog(parent), m_ds(mode == QStringLiteral("kc") ? DM1->AQkcfx1 : DM1->AQsp1), m_mode(mode)
{
    setObjectName(QStringLiteral("Ftjsp2"));
    setWindowTitle(QStringLiteral("查看商品图片"));
    auto edit = [this](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(true);
        return e;
    };
    Edit1 = edit("Edit1", QStringLiteral("类别"));
    Edit2 = edit("Edit2", QStringLiteral("编码"));
    Edit3 = edit("Edit3", QStringLiteral("品名"));
    Edit4 = edit("Edit4", QStringLiteral("库存"));
    Edit5 = edit("Edit5", QStringLiteral("单位"));
    Edit6 = edit("Edit6", QStringLiteral("图片"));
    Edit7 = edit("Edit7", QStringLiteral("销价"));
    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("类别"), this), 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("编码"), this), 0, 2);
    g->addWidget(Edit2, 0, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("品名"), this), 1, 0);
    g->addWidget(Edit3, 1, 1, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("库存"), this), 2, 0);
    g->addWidget(Edit4, 2, 1);
    g->addWidget(Edit5, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("销价"), this), 2, 3);
    g->addWidget(Edit7, 2, 4);
    g->addWidget(new QLabel(QStringLiteral("图片"), this), 3, 0);
    g->addWidget(Edit6, 3, 1, 1, 4);
    Image1 = new PictureBox(this);
    Image1->setMinimumSize(420, 320);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("第一张"));
    BitBtn2 = button("BitBtn2", QStringLiteral("前一张"));
    BitBtn3 = button("BitBtn3", QStringLiteral("后一张"));
    BitBtn4 = button("BitBtn4", QStringLiteral("尾一张"));
    BitBtn5 = button("BitBtn5", QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(Image1, 1);
    v->addLayout(buttons);
    Command::onClick(BitBtn1, this, &TFtjsp2::firstRow);
    Command::onClick(BitBtn2, this, &TFtjsp2::priorRow);
    Command::onClick(BitBtn3, this, &TFtjsp2::nextRow);
    Command::onClick(BitBtn4, this, &TFtjsp2::lastRow);
    Command::onClick(BitBtn5, this, &QDialog::reject);
    connect(Edit6, &QLineEdit::textChanged, this, [this](const QString &p) { Image1->showFile(p); });
    fill();
}

void TFtjsp2::fill()
{
    if (!m_ds->active() || m_ds->recordCount() == 0)
        return;
    auto f = [this](const char *c) { return m_ds->fieldByName(QLatin1String(c)).asString(); };
    Edit1->setText(f("lb"));
    Edit2->setText(f("txm"));
    Edit3->setText(f("ppgg"));
    Edit4->setText(f("kcsl"));
    Edit5->setText(f("dw"));
    Edit7->setText(f("xj"));
    Edit6->setText(f("bz"));
    Image1->showFile(Edit6->text());
}

void TFtjsp2::setEnds(bool atStart, bool atEnd)
{
    BitBtn1->setEnabled(!atStart);
    BitBtn2->setEnabled(!atStart);
    BitBtn3->setEnabled(!atEnd);
    BitBtn4->setEnabled(!atEnd);
}

void TFtjsp2::firstRow()
{
    m_ds->first();
    fill();
    setEnds(true, false);
}

void TFtjsp2::priorRow()
{
    const int before = m_ds->recNo();
    m_ds->prior();
    fill();
    setEnds(m_ds->recNo() == before, false);
}

void TFtjsp2::nextRow()
{
    const int before = m_ds->recNo();
    m_ds->next();
    fill();
    setEnds(false, m_ds->recNo() == before);
}

void TFtjsp2::lastRow()
{
    m_ds->last();
    fill();
    setEnds(false, true);
}
