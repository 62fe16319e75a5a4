// Operator dialog.
#include "system/operatordialog.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shop/operators.h"
#include "system/operatorlist.h"
#include "shell/session.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

QLineEdit *makeEdit(QWidget *parent, const QString &name, const QString &caption)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAccessibleName(caption);
    e->setMinimumWidth(200);
    return e;
}

} // namespace

QString TFtjyh1::markerText(Mode mode)
{
    switch (mode) {
    case Add:
        return QStringLiteral("新增操作员");
    case Edit:
        return QStringLiteral("修改操作员");
    case ChangeMine:
        break;
    }
    return QStringLiteral("更改我的密码");
}

TFtjyh1::TFtjyh1(Mode mode, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("Ftjyh1"));
    const QString marker = markerText(mode);
    setWindowTitle(marker);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    ST1 = new QLabel(marker, this);
    ST1->setObjectName(QStringLiteral("ST1"));
    ST1->hide();

    const bool adding = mode == Add;
    auto *st2 = new QLabel(QStringLiteral("用户名称"), this);
    ST3 = new QLabel(adding ? QStringLiteral("用户密码") : QStringLiteral("原设密码"), this);
    ST3->setObjectName(QStringLiteral("ST3"));
    ST4 = new QLabel(adding ? QStringLiteral("密码确认") : QStringLiteral("新设密码"), this);
    ST4->setObjectName(QStringLiteral("ST4"));

    Edit1 = makeEdit(this, QStringLiteral("Edit1"), st2->text());
    Edit2 = makeEdit(this, QStringLiteral("Edit2"), ST3->text());
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = makeEdit(this, QStringLiteral("Edit3"), ST4->text());
    Edit3->setEchoMode(QLineEdit::Password);
    st2->setBuddy(Edit1);
    ST3->setBuddy(Edit2);
    ST4->setBuddy(Edit3);

    if (mode == Edit) {
        Dataset *q = DM1->AQyhsz1;
        if (q->active() && !q->isEmpty())
            Edit1->setText(q->fieldByName(QStringLiteral("yhmc")).asString());
    } else if (mode == ChangeMine) {
        Edit1->setText(Session::STyhm);
    }
    Edit1->setReadOnly(!adding);

    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"), 90);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("关闭"), 90);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(10);
    g->addWidget(st2, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(ST3, 1, 0);
    g->addWidget(Edit2, 1, 1);
    g->addWidget(ST4, 2, 0);
    g->addWidget(Edit3, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(30, 24, 30, 18);
    v->setSpacing(18);
    v->addLayout(g);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    Command::onClick(BitBtn1, this, &TFtjyh1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit *e : {Edit1, Edit2, Edit3})
        e->installEventFilter(this);
}

void TFtjyh1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    (m_mode == Add ? Edit1 : Edit2)->setFocus();
}

void TFtjyh1::save()
{
    if (m_mode == Add) {
        const Operators::Outcome r = Operators::add(Edit1->text(), Edit2->text(), Edit3->text());
        sayOperatorOutcome(r);
        if (r.ok) {
            // Stays open for the next operator.
            Edit1->clear();
            Edit2->clear();
            Edit3->clear();
        }
        if (r.focus == Operators::Focus::Name)
            Edit1->setFocus();
        else if (r.focus == Operators::Focus::Confirm)
            Edit3->setFocus();
        return;
    }
    // Passwords are changed exactly as typed: blanks count.
    const Operators::Outcome r = m_mode == Edit ? Operators::changeCurrent(Edit2->text(), Edit3->text())
                                                : Operators::changeMine(Edit1->text(), Edit2->text(), Edit3->text());
    sayOperatorOutcome(r);
    if (r.ok)
        accept();
}

bool TFtjyh1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else if (watched == Edit2)
                Edit3->setFocus();
            else
                Command::run([this] { save(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
