// Backup dialog.
#include "system/backup.h"

#include "shell/msg.h"
#include "store/autobackup.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QDir>
#include <QLineEdit>

TFbeifen1::TFbeifen1(When when, QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Fbeifen1"), QStringLiteral("数据备份（请先关闭其他窗口）"),
                        QStringLiteral("备份"), QMargins(24, 20, 24, 14), parent),
      m_when(when)
{
    chooseFile = [](QWidget *p, const QString &folder, const QString &proposed) {
        return askBackupFile(p, true, folder, proposed);
    };
    addFileChoice(QStringLiteral("保存数据备份文件"));
    Label1 = fileLabel();
    Edit1 = fileEdit();
    SpeedButton1 = browseButton();
    m_folder = DM1 ? Maintenance::backupFolder(*DM1) : QString();
    if (DM1)
        Edit1->setText(QDir::toNativeSeparators(Maintenance::proposedBackupPath(*DM1)));
}

void TFbeifen1::showEvent(QShowEvent *e)
{
    MaintenanceDialog::showEvent(e);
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
    const QString target = chosenFile();
    if (target.isEmpty())
        return;
    // Only a new file, or an earlier backup the user agrees to replace.
    QString why;
    bool replaceAgreed = false;
    switch (Maintenance::backupTarget(*DM1, target, &why)) {
    case Maintenance::Target::Refused:
        Msg::info(QStringLiteral("提示"), why + QStringLiteral("\n请另选备份文件名！"));
        Edit1->setFocus();
        return;
    case Maintenance::Target::ReplacesBackup:
        if (!Msg::yesNo(QStringLiteral("提示"), QStringLiteral("备份文件已存在，确定要覆盖么？\n%1").arg(target))) {
            Edit1->setFocus();
            return;
        }
        replaceAgreed = true;
        break;
    case Maintenance::Target::Free:
        break;
    }
    const Maintenance::Outcome o =
        perform([&] { return Maintenance::backup(*DM1, target, m_when == FromMenu, replaceAgreed); },
                QStringLiteral("数据库备份成功！"), QStringLiteral("数据库备份失败！"), m_when == FromMenu);
    // The status bar and the dashboard count it as the last backup.
    if (o.done)
        AutoBackup::recordSuccess(*DM1, Clock::now());
    accept();
}
