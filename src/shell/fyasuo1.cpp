// Compact dialog.
#include "shell/fyasuo1.h"

#include "shell/application.h"
#include "shell/msg.h"
#include "store/dm1.h"
#include "store/maintenance.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

} // namespace

TFyasuo1::TFyasuo1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fyasuo1"));
    setWindowTitle(QStringLiteral("压缩数据（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    const QString line1 = QStringLiteral("1、压缩数据能有效减少数据文件大小，提高软件运行速度");
    const QString line2 = QStringLiteral("2、软件使用一段时间后，数据会越来越多，文件越来越大");
    Label1 = named(new QLabel(line1, this), QStringLiteral("Label1"), line1);
    Label2 = named(new QLabel(line2, this), QStringLiteral("Label2"), line2);
    BitBtn1 = named(new QPushButton(QStringLiteral("压缩"), this), QStringLiteral("BitBtn1"), QStringLiteral("压缩"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(28, 22, 28, 14);
    v->setSpacing(10);
    v->addWidget(Label1);
    v->addWidget(Label2);
    v->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    connect(BitBtn1, &QPushButton::clicked, this, &TFyasuo1::compact);
    connect(BitBtn2, &QPushButton::clicked, this, &TFyasuo1::cancel);
}

void TFyasuo1::compact()
{
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要压缩当前数据库吗？"))) {
        reject();
        return;
    }
    const Maintenance::Outcome o = Maintenance::compact(*DM1);
    Msg::info(QStringLiteral("提示"), o.done ? QStringLiteral("数据库压缩成功！") : QStringLiteral("数据库压缩失败！"));
    if (!o.reconnected)
        KApplication::showError(o.reconnectError);
    accept();
}

void TFyasuo1::cancel()
{
    reject();
}

void TFyasuo1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}
