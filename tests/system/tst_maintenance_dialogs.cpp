// The clear, backup, restore and compact dialogs: controls, keys, file choice, messages and
// what each leaves in the database file and the connection.
#include "fixture.h"
#include "system/backup.h"
#include "system/restore.h"
#include "system/clearing.h"
#include "system/compaction.h"
#include "system/adminpassword.h"
#include "store/maintenance.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// controls and escCancels are data-driven, running once for each row of their _data functions.
class TestMaintenanceDialogs : public QObject
{
    Q_OBJECT
private slots:
    void controls_data();
    void controls();
    void escCancels_data();
    void escCancels();

    void clearTicked();
    void clearNothingTicked();

    void backupProposesAndBrowses();
    void backupBlankNameAsksForOne();
    void backupToMissingFolder();
    void backupWithTheDatabaseGone();
    void backupAtQuitLeavesConnectionClosed();

    void restoreAsksThenRestores();
    void restoreRefusesForeignFile();
    void ownerActsAskForThePassword();
    void backupWillNotOverwriteAnotherFile();

    void compactCancelled();
    void compactConfirmed();
};

namespace {

// Maps a dialog object name to its class; any name not listed gives the compaction dialog.
std::unique_ptr<QDialog> makeDialog(const QString &which)
{
    if (which == "Fqingkong1")
        return std::make_unique<TFqingkong1>();
    if (which == "Fbeifen1")
        return std::make_unique<TFbeifen1>();
    if (which == "Fhuifu1")
        return std::make_unique<TFhuifu1>();
    return std::make_unique<TFyasuo1>();
}

// Only buttons and labels have a caption here. Every other widget gives an empty string, which is
// why rows such as "Edit1=" carry no caption.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    return QString();
}

// Makes free pages in the database file, which compaction would give back.
void makeFreeSpace(Fixture &f)
{
    // Writes 1000 rows of 300 characters each in one transaction and then deletes them all. That
    // is about 900 KB of text if stored as UTF-8, and the freed pages stay in the file until
    // compaction.
    Transaction t(f.db());
    for (int i = 0; i < 1000; ++i)
        f.exec("INSERT INTO yg (xm,bz) VALUES ('x',:bz)", {{"bz", QString(300, QChar(u'备'))}});
    t.commit();
    f.exec("DELETE FROM yg");
}

} // namespace

void TestMaintenanceDialogs::controls_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("controls"); // "objectName=caption"
    QTest::newRow("clear") << "Fqingkong1"
                           << "数据清空（请先关闭其他窗口）"
                           << QStringList{"CB1=清除所有基本数据（厂商、商品、员工）",
                                          "CB0=清除所有会员数据（会员、赠品、兑换）",
                                          "CB2=清除所有采购数据（采购、退货、统计）",
                                          "CB3=清除所有销售数据（销售、退货、统计）",
                                          "CB4=清除所有库存数据（入库、出库、查询）",
                                          "CB5=清除所有财务数据（欠款、还款、收支）",
                                          "BitBtn1=清除",
                                          "BitBtn2=取消"};
    QTest::newRow("backup") << "Fbeifen1"
                            << "数据备份（请先关闭其他窗口）"
                            << QStringList{"Label1=保存数据备份文件", "Edit1=", "SpeedButton1=", "BitBtn1=备份",
                                           "BitBtn2=取消"};
    QTest::newRow("restore") << "Fhuifu1"
                             << "数据恢复（请先关闭其他窗口）"
                             << QStringList{"Label1=打开数据备份文件", "Edit1=", "SpeedButton1=", "BitBtn1=恢复",
                                            "BitBtn2=取消"};
    QTest::newRow("compact") << "Fyasuo1"
                             << "压缩数据（请先关闭其他窗口）"
                             << QStringList{"Label1=1、压缩数据能有效减少数据文件大小，提高软件运行速度",
                                            "Label2=2、软件使用一段时间后，数据会越来越多，文件越来越大",
                                            "BitBtn1=压缩", "BitBtn2=取消"};
}

void TestMaintenanceDialogs::controls()
{
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    QFETCH(QStringList, controls);
    Fixture f;
    auto d = makeDialog(dialog);
    d->show();
    QCOMPARE(d->objectName(), dialog);
    QCOMPARE(d->windowTitle(), title);
    for (const QString &c : controls) {
        // section splits at the first '=' only, so a caption that contains '=' would stay whole.
        // "Edit1=" gives an empty caption, so only presence, accessible name and width are checked
        // for it.
        const QString name = c.section('=', 0, 0), caption = c.section('=', 1);
        auto *w = d->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // Every listed control needs an accessible name, even one without a caption.
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(name));
        if (!caption.isEmpty()) {
            QCOMPARE(textOf(w), caption);
            QCOMPARE(w->accessibleName(), caption);
        }
        // Nothing is cut off: every control gets at least the room it asks for.
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(name));
    }
    // No check box may start ticked.
    for (auto *b : d->findChildren<QCheckBox *>())
        QVERIFY(!b->isChecked());
}

void TestMaintenanceDialogs::escCancels_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *d : {"Fqingkong1", "Fbeifen1", "Fhuifu1", "Fyasuo1"})
        QTest::newRow(d) << d;
}

void TestMaintenanceDialogs::escCancels()
{
    QFETCH(QString, dialog);
    Fixture f;
    auto d = makeDialog(dialog);
    d->show();
    // Escape is sent to the focused widget if there is one, otherwise to the dialog itself.
    QWidget *target = d->focusWidget() ? d->focusWidget() : d.get();
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(d->result(), int(QDialog::Rejected));
    QVERIFY(!d->isVisible());
    QVERIFY(f.msgs.shown().isEmpty());
    // Cancelling must leave the database connection open.
    QVERIFY(DM1->ADOC1->connected());
}

void TestMaintenanceDialogs::clearTicked()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc) VALUES ('1001','李四')");
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    f.exec("INSERT INTO cgfx (ppgg) VALUES ('可乐')");
    TFqingkong1 d;
    d.show();
    // Only CB0 and CB2 are ticked. kh drops from the two rows it has (one from the Fixture plus
    // the one inserted) to one, cgfx is emptied, and ghs keeps its row because CB1 is unticked.
    d.CB0->setChecked(true);
    d.CB2->setChecked(true);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据清除完毕！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().icon, Msg::Icon::Information);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.count("kh"), 1);
    QCOMPARE(f.count("cgfx"), 0);
    QCOMPARE(f.count("ghs"), 1);
}

void TestMaintenanceDialogs::clearNothingTicked()
{
    Fixture f;
    f.exec("INSERT INTO kh (bm,mc) VALUES ('1001','李四')");
    TFqingkong1 d;
    d.show();
    // Enter does not clear; the button with nothing ticked only says it is done.
    QTest::keyClick(&d, Qt::Key_Return);
    QVERIFY(f.msgs.shown().isEmpty());
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据清除完毕！"});
    // Two rows: the one the Fixture starts with plus the one inserted; nothing was cleared.
    QCOMPARE(f.count("kh"), 2);
}

void TestMaintenanceDialogs::backupProposesAndBrowses()
{
    Fixture f;
    const QString folder = QDir(f.folder()).filePath("数据备份库");
    TFbeifen1 d;
    QStringList asked;
    QString answer = "/tmp/mine";
    // chooseFile replaces the file dialog. The lambda records the folder and the proposed name,
    // and an empty answer stands for a cancelled dialog.
    d.chooseFile = [&](QWidget *, const QString &dir, const QString &proposed) {
        asked << dir << proposed;
        return answer;
    };
    d.show();
    // The proposed path lies in the 数据备份库 folder under the Fixture folder, with native separators,
    // and the name field gets focus.
    QCOMPARE(d.Edit1->text(), QDir::toNativeSeparators(folder + "/XKR20261212.bak"));
    QCOMPARE(d.focusWidget(), d.Edit1);

    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    QCOMPARE(asked, (QStringList{folder, "XKR20261212.bak"}));
    // A name with no suffix gets ".bak" added; a name that already has a suffix, such as
    // "a.bak.old", is kept as chosen.
    QCOMPARE(d.Edit1->text(), QStringLiteral("/tmp/mine.bak"));
    answer = "/tmp/a.bak.old";
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    QCOMPARE(d.Edit1->text(), QStringLiteral("/tmp/a.bak.old"));
    // Cancelling the file dialog keeps the name.
    answer.clear();
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    QCOMPARE(d.Edit1->text(), QStringLiteral("/tmp/a.bak.old"));

    // Enter in a filled field backs up to that name.
    const QString target = QDir(f.folder()).filePath("enter.bak");
    d.Edit1->setText(target);
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    QCOMPARE(f.msgs.texts(), QStringList{"数据库备份成功！"});
    QVERIFY(Maintenance::isKestreloDatabase(target));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(DM1->ADOC1->connected());
    // After the backup the connection and the ATdanwei1 dataset are open again, and bfcg holds the
    // time of the last successful backup.
    QVERIFY(DM1->ATdanwei1->active());
    // The status bar and the dashboard count it as the last successful backup.
    QCOMPARE(DM1->ATdanwei1->textAt(0, "bfcg"), QStringLiteral("2026-12-12 10:30:00"));
}

void TestMaintenanceDialogs::backupBlankNameAsksForOne()
{
    Fixture f;
    TFbeifen1 d;
    int asked = 0;
    d.chooseFile = [&](QWidget *, const QString &, const QString &) {
        ++asked;
        return QString();
    };
    d.show();
    // Spaces alone count as an empty name. Enter opens the file chooser (asked = 1); the button
    // opens it again (asked = 2) and, still getting no name, shows the message and keeps the
    // dialog open.
    d.Edit1->setText("   ");
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    QCOMPARE(asked, 1);
    QVERIFY(f.msgs.shown().isEmpty());
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据库备份文件不可为空！"});
    QCOMPARE(asked, 2);
    QVERIFY(d.isVisible());
}

void TestMaintenanceDialogs::backupToMissingFolder()
{
    Fixture f;
    TFbeifen1 d;
    d.show();
    // A backup into a folder that does not exist fails with a message, closes the dialog and still
    // leaves the connection and dataset open.
    d.Edit1->setText(QDir(f.folder()).filePath("没有的文件夹/x.bak"));
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据库备份失败！"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QVERIFY(!d.isVisible());
    QVERIFY(DM1->ADOC1->connected());
    QVERIFY(DM1->ATdanwei1->active());
}

void TestMaintenanceDialogs::backupWithTheDatabaseGone()
{
    // The copy cannot be made, nor the connection started again: the engine's words come
    // after a Chinese sentence that says what it means.
    Fixture f;
    TFbeifen1 d;
    d.show();
    d.Edit1->setText(QDir(f.folder()).filePath("x.bak"));
    // The database is taken away only for the click and brought back at once, so the checks and
    // the Fixture teardown find it again.
    f.takeDatabaseAway();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    f.bringDatabaseBack();
    QCOMPARE(f.msgs.shown().size(), 2);
    QCOMPARE(f.msgs.shown().at(0).text, QStringLiteral("数据库备份失败！"));
    const QString reconnect = f.msgs.shown().at(1).text;
    QVERIFY2(reconnect.startsWith(QStringLiteral("数据库没有重新打开，软件暂时不能使用！请退出本软件后重新启动。\n\n")),
             qPrintable(reconnect));
    // The fixed sentence ends in two line breaks, so a longer text shows that the engine's own
    // error words follow it.
    QVERIFY(reconnect.size() > 40);
}

void TestMaintenanceDialogs::backupAtQuitLeavesConnectionClosed()
{
    Fixture f;
    DM1->ADOC1->disconnect(); // the quit closes it before asking
    // In AtQuit mode the backup goes to the proposed path without the name being touched, and the
    // connection stays closed afterwards.
    TFbeifen1 d(TFbeifen1::AtQuit);
    d.show();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"数据库备份成功！"});
    QVERIFY(Maintenance::isKestreloDatabase(Maintenance::proposedBackupPath(*DM1)));
    QVERIFY(!DM1->ADOC1->connected());
}

void TestMaintenanceDialogs::restoreAsksThenRestores()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    const QString copy = QDir(f.folder()).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    f.exec("DELETE FROM ghs");

    TFhuifu1 d;
    QString askedIn;
    d.chooseFile = [&](QWidget *, const QString &dir) {
        askedIn = dir;
        return copy;
    };
    d.Edit1->setText("left from before");
    // Text left in the field before show is cleared when the dialog is shown.
    d.show();
    QVERIFY(d.Edit1->text().isEmpty());
    QCOMPARE(d.focusWidget(), d.Edit1);
    // Enter in the empty field browses.
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    // Browsing starts in the backup folder under the Fixture folder.
    QCOMPARE(askedIn, QDir(f.folder()).filePath("数据备份库"));
    QCOMPARE(d.Edit1->text(), QDir::toNativeSeparators(copy));

    // The queued Cancel answers the confirmation, so nothing is restored and the dialog stays
    // open.
    f.msgs.answer(Msg::Answer::Cancel);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"真的要恢复数据库吗？"});
    QCOMPARE(f.msgs.last().buttons, Msg::Buttons::OkCancel);
    QCOMPARE(f.count("ghs"), 0);
    QVERIFY(d.isVisible());

    // With the queued answer cleared, the question is answered in a way that lets the restore go
    // ahead, and the row from the copy comes back.
    f.msgs.clear();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), (QStringList{"真的要恢复数据库吗？", "数据库恢复成功！"}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(f.count("ghs"), 1);
}

void TestMaintenanceDialogs::restoreRefusesForeignFile()
{
    Fixture f;
    const QString other = QDir(f.folder()).filePath("other.bak");
    QFile out(other);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("not a database at all");
    out.close();
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    // A raw snapshot of the live database; a refused restore must leave it byte for byte the same.
    const QByteArray before = f.liveData();

    TFhuifu1 d;
    d.show();
    d.Edit1->setText(other);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), (QStringList{"真的要恢复数据库吗？", "数据库恢复失败！"}));
    QVERIFY(d.isVisible());
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(f.liveData(), before);
    QCOMPARE(f.count("ghs"), 1);
}

void TestMaintenanceDialogs::ownerActsAskForThePassword()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    const QString copy = QDir(f.folder()).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    f.exec("DELETE FROM ghs");
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("8888");
    // asker returns a replaceable function. A value stands for the password typed, and an empty
    // optional stands for a cancelled prompt.
    AdminPassword::asker() = [&](QWidget *, const QString &prompt) {
        asked << prompt;
        return answer;
    };

    TFhuifu1 r;
    r.show();
    r.Edit1->setText(copy);
    QTest::mouseClick(r.BitBtn1, Qt::LeftButton);
    QCOMPARE(asked, QStringList{"恢复数据库只能由系统管理员进行，请输入系统管理员的密码："});
    // The confirmation comes first and the password prompt after it. A rejected password adds its
    // own message and restores nothing.
    QCOMPARE(f.msgs.texts(), (QStringList{"真的要恢复数据库吗？", "系统管理员的密码不正确，不能恢复数据库！"}));
    QCOMPARE(f.count("ghs"), 0);
    answer.reset(); // cancelled: nothing more is said
    f.msgs.clear();
    QTest::mouseClick(r.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"真的要恢复数据库吗？"});
    QCOMPARE(f.count("ghs"), 0);

    f.exec("INSERT INTO kh (bm,mc) VALUES ('1001','李四')");
    // A leading blank makes this password wrong as well.
    answer = QStringLiteral(" 888");
    f.msgs.clear();
    TFqingkong1 c;
    c.show();
    c.CB0->setChecked(true);
    QTest::mouseClick(c.BitBtn1, Qt::LeftButton);
    // Clearing asks for the password without a confirmation first, so the only message is the
    // refusal, and kh keeps both rows.
    QCOMPARE(f.msgs.texts(), QStringList{"系统管理员的密码不正确，不能清除数据！"});
    QCOMPARE(f.count("kh"), 2);
    QVERIFY(c.isVisible());
}

void TestMaintenanceDialogs::backupWillNotOverwriteAnotherFile()
{
    Fixture f;
    // Places a file that is not a backup in the backup folder. The dialog must refuse to overwrite
    // it and leave its bytes unchanged.
    QDir().mkpath(Maintenance::backupFolder(*DM1));
    const QString sheet = QDir(Maintenance::backupFolder(*DM1)).filePath("价格表.xlsx");
    QFile out(sheet);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("PK a workbook");
    out.close();
    TFbeifen1 d;
    d.show();
    d.Edit1->setText(sheet);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(),
             QStringList{QStringLiteral("文件已存在，且不是本软件的备份文件，不能覆盖：%1\n请另选备份文件名！").arg(sheet)});
    QVERIFY(d.isVisible());
    QFile in(sheet);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("PK a workbook"));

    // An earlier backup is replaced after the question.
    const QString older = QDir(Maintenance::backupFolder(*DM1)).filePath("older.bak");
    // An existing backup is different: overwriting it is asked about first.
    QVERIFY(Maintenance::backup(*DM1, older).done);
    f.msgs.clear();
    d.Edit1->setText(older);
    // No keeps the dialog open. After the clear, the same click goes on to overwrite and reports
    // success.
    f.msgs.answer(Msg::Answer::No);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{QStringLiteral("备份文件已存在，确定要覆盖么？\n%1").arg(older)});
    QVERIFY(d.isVisible());
    f.msgs.clear();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(),
             (QStringList{QStringLiteral("备份文件已存在，确定要覆盖么？\n%1").arg(older), "数据库备份成功！"}));
}

void TestMaintenanceDialogs::compactCancelled()
{
    Fixture f;
    makeFreeSpace(f);
    const qint64 size = f.spaceOf("yg");
    // The open dataset shows whether the connection was closed: cancelling must keep it active.
    DM1->AQkh1->open();
    TFyasuo1 d;
    d.show();
    f.msgs.answer(Msg::Answer::Cancel);
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"确定要压缩当前数据库吗？"});
    QCOMPARE(f.msgs.last().buttons, Msg::Buttons::OkCancel);
    // Cancelling the question also closes the dialog, and the table's space stays as it was.
    QVERIFY(!d.isVisible());
    // The connection was never closed, so the open dataset kept its rows.
    QVERIFY(DM1->AQkh1->active());
    QCOMPARE(f.spaceOf("yg"), size);
}

void TestMaintenanceDialogs::compactConfirmed()
{
    Fixture f;
    makeFreeSpace(f);
    const qint64 size = f.spaceOf("yg");
    TFyasuo1 d;
    d.show();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), (QStringList{"确定要压缩当前数据库吗？", "数据库压缩成功！"}));
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // A confirmed compaction gives back the freed space and leaves the connection open.
    QVERIFY(f.spaceOf("yg") < size);
    QVERIFY(DM1->ADOC1->connected());
}

KTEST_REGISTER(TestMaintenanceDialogs)
#include "tst_maintenance_dialogs.moc"
