// Main window: the automatic backups — when one is due, the status bar's panel and the backup
// at quit. Nothing here opens a dialog except at quit, where the operator asked for it.
#include "app/mainwindow.h"

#include "shell/msg.h"
#include "store/autobackup.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

void TFmain1::startAutoBackups()
{
    if (!m_backupTimer) {
        m_backupTimer = new QTimer(this);
        m_backupTimer->setObjectName(QStringLiteral("BackupTimer"));
        m_backupTimer->setInterval(60 * 1000);
        connect(m_backupTimer, &QTimer::timeout, this, [this] { checkAutoBackup(); });
    }
    m_backupTimer->start();
    // After the window has shown: the day's first backup does not hold up the start.
    QTimer::singleShot(0, this, [this] { checkAutoBackup(true); });
}

void TFmain1::checkAutoBackup(bool atStart)
{
    if (!DM1)
        return;
    // A dialog or a command under way is never interrupted: the copy waits for the next check.
    const bool busy =
        QApplication::activeModalWidget() || QApplication::activePopupWidget() || DM1->ADOC1->transactionDepth() > 0;
    try {
        // Nor a sale being rung up (the till open between sales is no matter).
        if (!busy && !AutoBackup::saleUnderWay(*DM1)) {
            const AutoBackup::Settings s = AutoBackup::read(*DM1);
            const QDateTime now = Clock::now();
            // The day's backup, also for a program left open past midnight; after a failure
            // the checks in between wait an hour rather than fail every minute.
            const bool resting = !atStart && AutoBackup::lastTryFailed(s) && s.lastFailure.secsTo(now) < 3600;
            if ((AutoBackup::dueAtStart(s, now) && !resting) || (!atStart && AutoBackup::dueByInterval(s, now))) {
                const AutoBackup::Result r = AutoBackup::run(*DM1, now, true);
                // Shown once, in the status bar; the panel keeps saying it until a backup succeeds.
                statusBar()->showMessage(r.summary(), 30 * 1000);
            }
        }
    } catch (const DbError &e) {
        statusBar()->showMessage(QStringLiteral("自动备份失败：%1").arg(e.message()), 30 * 1000);
    }
    showBackupStatus();
}

void TFmain1::showBackupStatus()
{
    if (!DM1 || !DM1->ADOC1->connected())
        return;
    try {
        const AutoBackup::Settings s = AutoBackup::read(*DM1);
        bool warn = false;
        StatusPanel2->setText(AutoBackup::statusText(s, Clock::now(), &warn));
        StatusPanel2->setStyleSheet(warn ? QStringLiteral("color: red") : QString());
    } catch (const DbError &) {
        StatusPanel2->clear();
    }
}

bool TFmain1::backupAtQuit()
{
    AutoBackup::Settings s;
    try {
        s = AutoBackup::read(*DM1);
    } catch (const DbError &) {
        DM1->ADOC1->disconnect();
        return false;
    }
    // With automatic backups off the operator chooses the file, as always.
    if (!s.on) {
        DM1->ADOC1->disconnect();
        return false;
    }
    const AutoBackup::Result r = AutoBackup::run(*DM1, Clock::now(), false);
    if (r.ok())
        Msg::info(QStringLiteral("提示"), QStringLiteral("数据库备份成功！\n%1").arg(QDir::toNativeSeparators(r.path)));
    else
        Msg::warn(QStringLiteral("提示"), r.summary());
    return true;
}
