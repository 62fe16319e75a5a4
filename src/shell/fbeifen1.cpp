// Backup dialog.
#include "shell/fbeifen1.h"

#include "shell/application.h"
#include "shell/msg.h"
#include "store/clock.h"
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

QString saveFileDialog(QWidget *parent, const QString &folder, const QString &proposed)
{
    QFileDialog dlg(parent, QStringLiteral("保存数据备份文件"), QString(),
                    QStringLiteral("数据备份文件（*.bak）(*.bak)"));
    dlg.setObjectName(QStringLiteral("SaveDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    // The backup folder when it is there, the program's folder otherwise.
    dlg.setDirectory(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath());
    dlg.selectFile(proposed);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace

TFbeifen1::TFbeifen1(When when, QWidget *parent) : QDialog(parent), m_when(when)
{
    setObjectName(QStringLiteral("Fbeifen1"));
    setWindowTitle(QStringLiteral("数据备份（请先关闭其他窗口）"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    chooseFile = saveFileDialog;

    Label1 = named(new QLabel(QStringLiteral("保存数据备份文件"), this), QStringLiteral("Label1"),
                   QStringLiteral("保存数据备份文件"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"), QStringLiteral("保存数据备份文件"));
    Edit1->setMinimumWidth(420);
    Label1->setBuddy(Edit1);
    SpeedButton1 = named(new QToolButton(this), QStringLiteral("SpeedButton1"), QStringLiteral("浏览"));
    SpeedButton1->setToolTip(QStringLiteral("浏览"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    BitBtn1 = named(new QPushButton(QStringLiteral("备份"), this), QStringLiteral("BitBtn1"), QStringLiteral("备份"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    // Enter belongs to the name field's own rule, never to a default button.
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
    if (DM1)
        Edit1->setText(QDir::toNativeSeparators(Maintenance::proposedBackupPath(*DM1)));

    connect(SpeedButton1, &QToolButton::clicked, this, &TFbeifen1::browse);
    connect(BitBtn1, &QPushButton::clicked, this, &TFbeifen1::backup);
    connect(BitBtn2, &QPushButton::clicked, this, &TFbeifen1::cancel);
    Edit1->installEventFilter(this);
}

void TFbeifen1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->setFocus();
}

void TFbeifen1::browse()
{
    const QString chosen =
        chooseFile ? chooseFile(this, m_folder, Maintenance::proposedBackupName(Clock::today())) : QString();
    if (!chosen.isEmpty())
        Edit1->setText(QDir::toNativeSeparators(Maintenance::withBackupSuffix(chosen)));
    Edit1->setFocus();
}

void TFbeifen1::backup()
{
    const QString target = Edit1->text().trimmed();
    if (target.isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("数据库备份文件不可为空！"));
        browse();
        return;
    }
    const Maintenance::Outcome o = Maintenance::backup(*DM1, target, m_when == FromMenu);
    Msg::info(QStringLiteral("提示"), o.done ? QStringLiteral("数据库备份成功！") : QStringLiteral("数据库备份失败！"));
    if (m_when == FromMenu && !o.reconnected)
        KApplication::showError(o.reconnectError);
    accept();
}

void TFbeifen1::cancel()
{
    reject();
}

void TFbeifen1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool TFbeifen1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (Edit1->text().trimmed().isEmpty())
                browse();
            else
                backup();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
