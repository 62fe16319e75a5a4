// Restore dialog.
#include "system/restore.h"

#include "shell/msg.h"
#include "store/datamodule.h"

#include <QDir>
#include <QLineEdit>
#include <QShowEvent>

TFhuifu1::TFhuifu1(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Fhuifu1"), QStringLiteral("数据恢复（请先关闭其他窗口）"),
                        QStringLiteral("恢复"), QMargins(24, 20, 24, 14), parent)
{
    chooseFile = [](QWidget *p, const QString &folder) { return askBackupFile(p, false, folder, QString()); };
    addFileChoice(QStringLiteral("打开数据备份文件"));
    Label1 = fileLabel();
    Edit1 = fileEdit();
    SpeedButton1 = browseButton();
    m_folder = DM1 ? Maintenance::backupFolder(*DM1) : QString();
}

void TFhuifu1::showEvent(QShowEvent *e)
{
    MaintenanceDialog::showEvent(e);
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
    const QString source = chosenFile();
    if (source.isEmpty())
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("真的要恢复数据库吗？")))
        return;
    const Maintenance::Outcome o = perform([&] { return Maintenance::restore(*DM1, source); },
                                           QStringLiteral("数据库恢复成功！"), QStringLiteral("数据库恢复失败！"));
    if (o.done)
        accept();
}
