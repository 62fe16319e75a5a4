// Restore dialog.
#include "system/restore.h"

#include "system/adminpassword.h"

#include "shell/msg.h"
#include "shop/ownerlog.h"
#include "store/datamodule.h"

#include <QDir>
#include <QFileInfo>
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
    if (!AdminPassword::confirm(this, QStringLiteral("恢复数据库")))
        return;
    // A sound database without a checksum (an older version's backup, or a file copied by
    // hand) cannot be shown whole: the owner decides. Anything else is refused by the restore.
    bool unsealedAgreed = false;
    const QString path = QDir::fromNativeSeparators(source);
    if (QFileInfo(path).isFile() && Maintenance::sealOf(path) == Maintenance::Seal::Unsealed &&
        Maintenance::isKestreloDatabase(path)) {
        if (!Msg::yesNo(QStringLiteral("提示"), QStringLiteral("此备份文件没有校验码（可能来自旧版本），无法确认它是完整的。\n"
                                                               "确定要用它恢复数据库么？")))
            return;
        unsealedAgreed = true;
    }
    const Maintenance::Outcome o = perform([&] { return Maintenance::restore(*DM1, source, unsealedAgreed); },
                                           QStringLiteral("数据库恢复成功！"), QStringLiteral("数据库恢复失败！"));
    // The restored database keeps the mark of the restore itself; the log it brought stays
    // as the backup had it.
    if (o.done && o.reconnected)
        OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::Restore,
                                      .what = QStringLiteral("从备份恢复数据库：") + QDir::toNativeSeparators(path)});
    if (o.done)
        accept();
}
