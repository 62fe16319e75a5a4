// Shop information dialog.
#include "fdanwei1.h"

#include "dm1.h"
#include "msg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The shop row's columns, in the order of Edit1..Edit12.
const char *const kColumns[] = {"mczc", "mcdy", "lxr",   "dh",    "cz",    "dz",
                                "bz1",  "bz2",  "dybz1", "dybz2", "dybz3", "dybz4"};

QLineEdit *makeEdit(QWidget *parent, int number, const QString &accessible)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit%1").arg(number));
    e->setAccessibleName(accessible);
    e->setMinimumWidth(380);
    return e;
}

QRadioButton *makeRadio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

} // namespace

QList<std::pair<QString, QString>> TFdanwei1::printModes()
{
    return {{QStringLiteral("RB1"), QStringLiteral("并口小票")},
            {QStringLiteral("RB4"), QStringLiteral("USB口小票1")},
            {QStringLiteral("RB5"), QStringLiteral("USB口小票2")},
            {QStringLiteral("RB2"), QStringLiteral("普通单据")},
            {QStringLiteral("RB3"), QStringLiteral("不打印")}};
}

TFdanwei1::TFdanwei1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdanwei1"));
    setWindowTitle(QStringLiteral("填写店铺信息"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    auto addRow = [&](int row, QLineEdit *e, const QString &caption, int rowSpan = 1) {
        auto *l = new QLabel(caption, this);
        l->setBuddy(e);
        l->setAlignment(Qt::AlignRight | (rowSpan > 1 ? Qt::AlignTop : Qt::AlignVCenter));
        if (rowSpan > 1)
            l->setContentsMargins(0, 4, 0, 0);
        form->addWidget(l, row, 0, rowSpan, 1);
        form->addWidget(e, row, 1);
    };
    const QStringList captions = {QStringLiteral("店铺名称"), QStringLiteral("打印抬头"), QStringLiteral("负责人"),
                                  QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("地址"),
                                  QStringLiteral("备注1"),    QStringLiteral("备注2")};
    QList<QLineEdit *> e;
    for (int i = 0; i < 8; ++i) {
        e << makeEdit(this, i + 1, captions[i]);
        addRow(i, e.last(), captions[i]);
    }
    // The two footnote pairs share a caption; each line is named for its place.
    const QString slipNotes = QStringLiteral("销售单据脚注（上下2行）");
    const QString receiptNotes = QStringLiteral("销售小票脚注（上下2行）");
    e << makeEdit(this, 9, QStringLiteral("销售单据脚注（上行）"))
      << makeEdit(this, 10, QStringLiteral("销售单据脚注（下行）"))
      << makeEdit(this, 11, QStringLiteral("销售小票脚注（上行）"))
      << makeEdit(this, 12, QStringLiteral("销售小票脚注（下行）"));
    addRow(8, e[8], slipNotes, 2);
    form->addWidget(e[9], 9, 1);
    addRow(10, e[10], receiptNotes, 2);
    form->addWidget(e[11], 11, 1);
    Edit1 = e[0], Edit2 = e[1], Edit3 = e[2], Edit4 = e[3], Edit5 = e[4], Edit6 = e[5];
    Edit7 = e[6], Edit8 = e[7], Edit9 = e[8], Edit10 = e[9], Edit11 = e[10], Edit12 = e[11];
    for (QLineEdit *edit : e)
        edit->installEventFilter(this);

    GroupBox1 = new QGroupBox(QStringLiteral("打印机设置"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RB1 = makeRadio(GroupBox1, QStringLiteral("RB1"), QStringLiteral("并口打印小票（不需安装打印驱动）"));
    RB4 = makeRadio(GroupBox1, QStringLiteral("RB4"), QStringLiteral("USB口打印小票1（需要安装打印驱动）"));
    RB5 = makeRadio(GroupBox1, QStringLiteral("RB5"), QStringLiteral("USB口打印小票2（需要安装打印驱动）"));
    RB2 = makeRadio(GroupBox1, QStringLiteral("RB2"), QStringLiteral("打印销售单据（普通针式打印机）"));
    RB3 = makeRadio(GroupBox1, QStringLiteral("RB3"), QStringLiteral("暂时不打印（电脑上没有打印机）"));
    auto *note = new QLabel(QStringLiteral("（串口小票打印机，选择USB口打印小票）"), GroupBox1);
    note->setObjectName(QStringLiteral("Label13"));
    auto *g = new QGridLayout(GroupBox1);
    g->addWidget(RB1, 0, 0);
    g->addWidget(RB4, 1, 0);
    g->addWidget(note, 1, 1);
    g->addWidget(RB5, 2, 0);
    g->addWidget(RB2, 3, 0);
    g->addWidget(RB3, 4, 0);
    g->setColumnStretch(1, 1);
    RB3->setChecked(true);

    BitBtn1 = makeButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"));
    BitBtn2 = makeButton(this, QStringLiteral("BitBtn2"), QStringLiteral("关闭"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->addLayout(form);
    v->addWidget(GroupBox1);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    QWidget *previous = Edit1;
    for (QWidget *w : std::initializer_list<QWidget *>{Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10,
                                                       Edit11, Edit12, RB1, RB4, RB5, RB2, RB3, BitBtn1, BitBtn2}) {
        setTabOrder(previous, w);
        previous = w;
    }

    connect(BitBtn1, &QPushButton::clicked, this, &TFdanwei1::save);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QLineEdit *> TFdanwei1::edits() const
{
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

QRadioButton *TFdanwei1::radioFor(const QString &dy) const
{
    for (const auto &[name, value] : printModes())
        if (value == dy)
            return findChild<QRadioButton *>(name);
    return nullptr;
}

QString TFdanwei1::chosenMode() const
{
    for (const auto &[name, value] : printModes())
        if (findChild<QRadioButton *>(name)->isChecked())
            return value;
    return QStringLiteral("不打印");
}

void TFdanwei1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        fill();
}

void TFdanwei1::fill()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    const QList<QLineEdit *> e = edits();
    const bool hasRow = dw->recordCount() > 0;
    for (int i = 0; i < e.size(); ++i)
        e[i]->setText(hasRow ? dw->textAt(0, QLatin1String(kColumns[i])) : QString());
    QRadioButton *chosen = radioFor(hasRow ? dw->textAt(0, QStringLiteral("dy")) : QString());
    (chosen ? chosen : RB3)->setChecked(true);
    Edit1->setFocus();
}

void TFdanwei1::save()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    if (dw->recordCount() == 0) {
        dw->append();
    } else {
        dw->first();
        dw->edit();
    }
    const QList<QLineEdit *> e = edits();
    for (int i = 0; i < e.size(); ++i)
        dw->fieldByName(QLatin1String(kColumns[i])).setAsString(e[i]->text());
    dw->fieldByName(QStringLiteral("dy")).setAsString(chosenMode());
    dw->post();
    Msg::info(QStringLiteral("提示"), QStringLiteral("保存成功！"));
    accept();
}

bool TFdanwei1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit *>(watched)) {
            // After the last field comes the print mode, at the one chosen.
            if (watched == Edit12)
                radioFor(chosenMode())->setFocus(Qt::TabFocusReason);
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
