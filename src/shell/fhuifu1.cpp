// Restore dialog.
#include "shell/fhuifu1.h"

#include "shell/application.h"
#include "shell/msg.h"
#include "store/dm1.h"
#include "store/maintenance.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace {

template <typename W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

QString openFileDialog(QWidget *parent, const QString &folder)
{
    QFileDialog dlg(parent, QStringLiteral("打开数据备份文件"), QString(),
                    QStringLiteral("数据备份文件（*.bak）(*.bak)"));
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setDirectory(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath());
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace

TFhuifu1::TFhuifu1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fhuifu1"));
    setWindowTitle(QStringLiteral("数据恢复（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    chooseFile = openFileDialog;

    Label1 = named(new QLabel(QStringLiteral("打开数据备份文件"), this), QStringLiteral("Label1"),
                   QStringLiteral("打开数据备份文件"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"), QStringLiteral("打开数据备份文件"));
    Edit1->setMinimumWidth(420);
    Label1->setBuddy(Edit1);
    SpeedButton1 = named(new QToolButton(this), QStringLiteral("SpeedButton1"), QStringLiteral("浏览"));
    SpeedButton1->setToolTip(QStringLiteral("浏览"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BitBtn1 = named(new QPushButton(QStringLiteral("恢复"), this), QStringLiteral("BitBtn1"), QStringLiteral("恢复"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
    }

    auto *g = new QGridLayout(this);
    g->setContentsMargins(24, 20, 24, 14);
    g->setVerticalSpacing(8);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(Edit1, 1, 0);
    g->addWidget(SpeedButton1, 1, 1);
    g->setRowMinimumHeight(2, 10);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->addLayout(buttons, 3, 0, 1, 2);
    setFixedSize(sizeHint());

    m_folder = DM1 ? Maintenance::backupFolder(*DM1) : QString();

    connect(SpeedButton1, &QToolButton::clicked, this, &TFhuifu1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFhuifu1::restore);
    connect(BitBtn2, &QPushButton::clicked, this, &TFhuifu1::cancel);
    Edit1->installEventFilter(this);
}

void TFhuifu1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        Edit1->clear();
    Edit1->setFocus();
}

void TFhuifu1::browse()
{
    const QString chosen = chooseFile ? chooseFile(this, m_folder) : QString();
    if (!chosen.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(chosen));
    Edit1->setFocus();
}

void TFhuifu1::restore()
{
    const QString source = Edit1->text().trimmed();
    if (source.isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("真的要恢复数据库吗？")))
        return;
    const Maintenance::Outcome o = Maintenance::restore(*DM1, source);
    Msg::info(QStringLiteral("提示"), o.done ? QStringLiteral("数据库恢复成功！") : QStringLiteral("数据库恢复失败！"));
    if (!o.reconnected)
        KApplication::showError(o.reconnectError);
    if (o.done)
        accept();
}

void TFhuifu1::cancel()
{
    reject();
}

void TFhuifu1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool TFhuifu1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Edit1->text().trimmed().isEmpty())
                browse();
            else
                restore();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
