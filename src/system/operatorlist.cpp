// Operator list.
#include "system/operatorlist.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shell/datasetmodel.h"
#include "system/permissions.h"
#include "system/operatordialog.h"
#include "shell/msg.h"
#include "shop/operators.h"
#include "store/datamodule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TFyhsz1::TFyhsz1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fyhsz1"));
    setWindowTitle(QStringLiteral("操作员设置"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Dataset *q = DM1->AQyhsz1;
    m_model = new DatasetModel(q,
                               {{QStringLiteral("yhmc"), QStringLiteral("用户名称"), 200},
                                {QStringLiteral("yhmm"), QStringLiteral("用户密码"), 200}},
                               this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("操作员"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    DBGrid1->verticalHeader()->setFixedWidth(20);
    DBGrid1->setColumnWidth(0, 200);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setFixedSize(440, 260);
    DBGrid1->installEventFilter(this);

    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("新增"), 80);
    BitBtn3 = namedButton(this, QStringLiteral("BitBtn3"), QStringLiteral("删除"), 80);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("修改"), 80);
    BitBtn4 = namedButton(this, QStringLiteral("BitBtn4"), QStringLiteral("权限"), 80);
    BitBtn5 = namedButton(this, QStringLiteral("BitBtn5"), QStringLiteral("关闭"), 80);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn2, BitBtn4, BitBtn5})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(12, 12, 12, 12);
    v->addWidget(DBGrid1);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    Command::onClick(BitBtn1, this, &TFyhsz1::addOperator);
    Command::onClick(BitBtn3, this, &TFyhsz1::deleteOperator);
    Command::onClick(BitBtn2, this, &TFyhsz1::editOperator);
    Command::onClick(BitBtn4, this, &TFyhsz1::openPermissions);
    connect(BitBtn5, &QPushButton::clicked, this, &QDialog::reject);
    Command::on(DBGrid1, &QTableView::doubleClicked, this, &TFyhsz1::editOperator);

    // The grid's current row is the dataset's current row, both ways.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [q](const QModelIndex &cur) {
        if (cur.isValid() && q->active() && cur.row() != q->recNo())
            q->setRecNo(cur.row());
    });
    connect(q, &Dataset::currentChanged, this, [this] { syncGridToDataset(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { syncGridToDataset(); });
}

void TFyhsz1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    requery();
    DBGrid1->setFocus();
}

void TFyhsz1::requery()
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd(QStringLiteral("SELECT * FROM yhsz"));
    q->open();
    q->first();
    syncGridToDataset();
}

void TFyhsz1::syncGridToDataset()
{
    Dataset *q = DM1->AQyhsz1;
    const int row = q->active() ? q->recNo() : -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (DBGrid1->currentIndex().row() != row)
        DBGrid1->setCurrentIndex(m_model->index(row, 0));
}

void TFyhsz1::addOperator()
{
    TFtjyh1 d(TFtjyh1::Add, this);
    d.exec();
}

void TFyhsz1::editOperator()
{
    Dataset *q = DM1->AQyhsz1;
    if (!q->active() || q->isEmpty()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("没有操作员可修改！"));
        return;
    }
    TFtjyh1 d(TFtjyh1::Edit, this);
    d.exec();
}

void TFyhsz1::deleteOperator()
{
    const Operators::Outcome may = Operators::removable();
    if (!may.ok) {
        sayOperatorOutcome(may);
        return;
    }
    if (Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确实要删除此操作员吗？")))
        Operators::removeCurrent();
}

void sayOperatorOutcome(const Operators::Outcome &o)
{
    if (o.message.isEmpty())
        return;
    if (o.warning)
        Msg::warn(QStringLiteral("警告"), o.message);
    else
        Msg::info(QStringLiteral("提示"), o.message);
}

void TFyhsz1::openPermissions()
{
    TFquanxian1 d(this);
    d.exec();
}

bool TFyhsz1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
