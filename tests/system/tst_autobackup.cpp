// Automatic backups: the rotation, when one is due, the test restore that keeps a damaged
// copy from counting, the second folder missing or full, the status line, the backup at quit
// and the "备份" page; the shop's folder an installed program keeps in the user's data folder.
#include "app/mainwindow.h"
#include "app/shopfolder.h"
#include "app/startup.h"
#include "fixture.h"
#include "store/autobackup.h"
#include "store/clock.h"
#include "store/maintenance.h"
#include "system/login.h"
#include "system/shopinfo.h"
#include "testmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <unistd.h>

// Four data-driven tests check rotation, due times and the status line on made-up inputs with no
// database. The others build a Fixture and run backups against its database and folders.
class TestAutoBackup : public QObject
{
    Q_OBJECT
private slots:
    void rotation_data();
    void rotation();
    void due_data();
    void due();
    void status_data();
    void status();

    void backupIsCheckedRotatedAndRecorded();
    void damagedCopyNeverCounts();
    void secondFolderMissingOrFull_data();
    void secondFolderMissingOrFull();
    void secondFolderGetsTheCopy();
    void failedBackupIsRecorded();
    void quitMakesTheAutomaticBackup();
    void mainWindowWaitsForTheSale();
    void settingsPage();

    void installedProgramUsesDataFolder();
    void writableProgramFolderKeepsEverythingBeside();

    // Runs after every test function. It clears the 4096-byte space probe that
    // secondFolderMissingOrFull sets, so no later test sees that probe.
    void cleanup() { AutoBackup::setSpaceProbe({}); }
};

namespace {

// Only the rotation table counts from here. The other tests use Fixture::fixedNow(), which the
// expected file names place at 10:30 on the same day.
const QDateTime kBase(QDate(2026, 12, 12), QTime(22, 0)); // a Saturday

// Copies made on the given days before kBase (at 22:00, or at the hour after the colon).
QList<AutoBackup::Copy> copiesAt(const QStringList &offsets)
{
    QList<AutoBackup::Copy> copies;
    for (const QString &o : offsets) {
        // Each offset is "days" or "days:hour". For example, "1:18" gives 11 Dec at 18:00, and "5"
        // gives 7 Dec at 22:00.
        const QStringList p = o.split(':');
        QDateTime t = kBase.addDays(-p.at(0).toInt());
        if (p.size() > 1)
            t.setTime(QTime(p.at(1).toInt(), 0));
        // The rotation test matches copies by name, so names must come from the same
        // AutoBackup::fileName that real runs use.
        copies.append({AutoBackup::fileName(t), t});
    }
    return copies;
}

// Inclusive at both ends: range(0, 6) gives seven offsets, "0" to "6".
QStringList range(int from, int to)
{
    QStringList r;
    for (int i = from; i <= to; ++i)
        r << QString::number(i);
    return r;
}

void setRow(const QString &column, const QVariant &value)
{
    // The column name is spliced into the SQL and the value is bound as a parameter. With no where
    // clause, every row of danwei is updated.
    DM1->ADOC1->exec(QStringLiteral("update danwei set %1=:v").arg(column), {{QStringLiteral("v"), value}});
}

QStringList backupsIn(const QString &folder)
{
    // Only names starting with 自动备份 are listed, so the user's own .bak files stay out of the
    // comparisons. The list comes back in QDir's default name order.
    return QDir(folder).entryList({QStringLiteral("自动备份*")}, QDir::Files);
}

} // namespace

void TestAutoBackup::rotation_data()
{
    QTest::addColumn<QStringList>("made"); // days before kBase
    QTest::addColumn<QString>("keep");     // daily,weekly,monthly
    QTest::addColumn<QStringList>("kept"); // days before kBase

    // Ten copies against seven daily slots, so offsets 7, 8 and 9 are the expected deletions.
    QTest::newRow("seven days of ten") << range(0, 9) << "7,0,0" << range(0, 6);
    // Two copies on one day fill one daily slot, and the 18:00 copy, being later, is the one kept.
    QTest::newRow("two a day: the later one")
        << QStringList{"0:9", "0:18", "1:9", "1:18"} << "2,0,0" << QStringList{"0:18", "1:18"};
    // Sat 12 Dec; the weeks before end Sun 6 Dec and Sun 29 Nov.
    QTest::newRow("three weeks") << range(0, 20) << "0,3,0" << QStringList{"0", "6", "13"};
    // The newest of December and the newest of November (30 Nov).
    QTest::newRow("two months") << range(0, 70) << "0,0,2" << QStringList{"0", "12"};
    // The keeps merge as follows. Daily gives 0 and 1, weekly adds 6, and monthly adds 12 (30 Nov)
    // and 42 (31 Oct). This week and December are already covered by day 0.
    QTest::newRow("days, weeks and months overlap")
        << range(0, 70) << "2,2,3" << QStringList{"0", "1", "6", "12", "42"};
    // The three newest copies span ten calendar days and are all kept; only offset 30 goes.
    QTest::newRow("gaps: days with copies count, not calendar days")
        << QStringList{"0", "5", "9", "30"} << "3,0,0" << QStringList{"0", "5", "9"};
    // With every count at zero, toDelete is still expected to spare offset 0.
    QTest::newRow("nothing to keep still keeps the newest") << range(0, 3) << "0,0,0" << QStringList{"0"};
    // Three copies against large limits, so the expected deletion list is empty.
    QTest::newRow("fewer than kept") << range(0, 2) << "7,4,12" << range(0, 2);
}

void TestAutoBackup::rotation()
{
    QFETCH(QStringList, made);
    QFETCH(QString, keep);
    QFETCH(QStringList, kept);
    const QList<AutoBackup::Copy> all = copiesAt(made);
    QStringList expectedGone;
    const QList<AutoBackup::Copy> keptCopies = copiesAt(kept);
    // Expected deletions are every made copy whose name is not in the kept list.
    for (const AutoBackup::Copy &c : all) {
        if (std::none_of(keptCopies.begin(), keptCopies.end(),
                         [&](const AutoBackup::Copy &k) { return k.name == c.name; }))
            expectedGone << c.name;
    }
    QStringList gone = AutoBackup::toDelete(all, AutoBackup::parseKeep(keep));
    // Both lists are sorted, so toDelete may return names in any order.
    gone.sort();
    expectedGone.sort();
    QCOMPARE(gone, expectedGone);
}

void TestAutoBackup::due_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("hours");
    QTest::addColumn<QString>("success"); // empty: never
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("atStart");
    QTest::addColumn<bool>("byInterval");

    QTest::newRow("never backed up") << true << 0 << ""
                                     << "" << true << false;
    // Switched off, neither check fires, even with no success ever recorded.
    QTest::newRow("off") << false << 4 << ""
                         << "" << false << false;
    // A success on an earlier day makes the start-of-day backup due; one from this morning, as in
    // the next row, does not.
    QTest::newRow("yesterday") << true << 0 << "2026-12-11 21:00:00"
                               << "" << true << false;
    QTest::newRow("this morning, no interval") << true << 0 << "2026-12-12 08:00:00"
                                               << "" << false << false;
    // 08:30 to the fixed now of 10:30 is exactly two hours, so the interval is reached at its
    // boundary.
    QTest::newRow("this morning, every 2 hours") << true << 2 << "2026-12-12 08:30:00"
                                                 << "" << false << true;
    // 09:31 leaves 59 minutes, short of the two hours.
    QTest::newRow("an hour ago, every 2 hours") << true << 2 << "2026-12-12 09:31:00"
                                                << "" << false << false;
    // The success is 3.5 hours old, but the failure at 10:00 is half an hour old. So the interval
    // counts from the failure and nothing is due.
    QTest::newRow("a failure just now waits its hours") << true << 2 << "2026-12-12 07:00:00"
                                                        << "2026-12-12 10:00:00" << false << false;
}

void TestAutoBackup::due()
{
    QFETCH(bool, on);
    QFETCH(int, hours);
    QFETCH(QString, success);
    QFETCH(QString, failure);
    QFETCH(bool, atStart);
    QFETCH(bool, byInterval);
    AutoBackup::Settings s;
    s.on = on;
    s.everyHours = hours;
    // An empty string parses to an invalid QDateTime, which stands for "never" in the checks.
    s.lastSuccess = QDateTime::fromString(success, "yyyy-MM-dd hh:mm:ss");
    s.lastFailure = QDateTime::fromString(failure, "yyyy-MM-dd hh:mm:ss");
    const QDateTime now = Fixture::fixedNow();
    QCOMPARE(AutoBackup::dueAtStart(s, now), atStart);
    QCOMPARE(AutoBackup::dueByInterval(s, now), byInterval);
}

void TestAutoBackup::status_data()
{
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warn");

    // No success at all gives the never-backed-up text with a warning.
    QTest::newRow("never") << ""
                           << ""
                           << "最近一次成功备份：从未备份" << true;
    QTest::newRow("yesterday") << "2026-12-11 09:00:00"
                               << ""
                               << "最近一次成功备份：2026-12-11 09:00" << false;
    // 10 Dec 09:00 is over two days before 12 Dec 10:30 and warns. 11 Dec 09:00 (25.5 hours) in
    // the row above does not.
    QTest::newRow("older than two days") << "2026-12-10 09:00:00"
                                         << ""
                                         << "最近一次成功备份：2026-12-10 09:00" << true;
    // A failure after the last success adds its reason, the text after the timestamp, in brackets.
    QTest::newRow("failed since") << "2026-12-12 09:00:00"
                                  << "2026-12-12 10:00:00 找不到文件夹"
                                  << "最近一次成功备份：2026-12-12 09:00（上次备份失败：找不到文件夹）" << true;
    // A failure dated before the last success is left out and does not warn.
    QTest::newRow("an old failure") << "2026-12-12 09:00:00"
                                    << "2026-12-01 10:00:00 找不到文件夹"
                                    << "最近一次成功备份：2026-12-12 09:00" << false;
}

void TestAutoBackup::status()
{
    QFETCH(QString, success);
    QFETCH(QString, failure);
    QFETCH(QString, text);
    QFETCH(bool, warn);
    Fixture f;
    setRow("bfcg", success);
    setRow("bfsb", failure);
    // The flag starts as the opposite of the expected value, so the check fails unless statusText
    // writes it.
    bool warned = !warn;
    QCOMPARE(AutoBackup::statusText(AutoBackup::read(*DM1), Clock::now(), &warned), text);
    QCOMPARE(warned, warn);
}

void TestAutoBackup::backupIsCheckedRotatedAndRecorded()
{
    Fixture f;
    // Two daily slots, so only yesterday's old copy and today's new one should survive the run.
    setRow("bfbl", "2,0,0");
    const QString folder = Maintenance::backupFolder(*DM1);
    QDir().mkpath(folder);
    // Three earlier copies and a backup of the user's own, which the rotation never touches.
    for (int d = 1; d <= 3; ++d) {
        // Copies dated 1, 2 and 3 days back are created empty; each QFile closes when it leaves
        // the loop body.
        QFile old(QDir(folder).filePath(AutoBackup::fileName(Fixture::fixedNow().addDays(-d))));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    // This file has no automatic prefix, so backupsIn skips it and the rotation must leave it in
    // place.
    QFile own(QDir(folder).filePath("XKR20261201.bak"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();

    f.exec("update danwei set mczc='备份前'");
    const AutoBackup::Result r = AutoBackup::run(*DM1, Clock::now());
    QVERIFY2(r.ok(), qPrintable(r.summary()));
    // The run must leave the database connection open.
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(QFileInfo(r.path).fileName(), QStringLiteral("自动备份20261212_103000.bak"));
    // The new copy must carry a seal that checks Sound and be recognised as this program's
    // database.
    QCOMPARE(Maintenance::sealOf(r.path), Maintenance::Seal::Sound);
    QVERIFY(Maintenance::isKestreloDatabase(r.path));
    // Days 2 and 3 are removed, while day 1 and today fill the two daily slots.
    QCOMPARE(backupsIn(folder), QStringList({"自动备份20261211_103000.bak", "自动备份20261212_103000.bak"}));
    QVERIFY(QFileInfo::exists(own.fileName()));
    // No .tmp file beside the result may remain.
    QVERIFY(!QFileInfo::exists(r.path + ".tmp"));

    const AutoBackup::Settings s = AutoBackup::read(*DM1);
    // The success time is stored and read back. With it dated today, a start-of-day backup is no
    // longer due.
    QCOMPARE(s.lastSuccess, Fixture::fixedNow());
    QVERIFY(!AutoBackup::lastTryFailed(s));
    QVERIFY(!AutoBackup::dueAtStart(s, Clock::now()));
}

void TestAutoBackup::damagedCopyNeverCounts()
{
    Fixture f;
    const QString path = QDir(f.folder()).filePath("good.bak");
    // Maintenance::backup writes a sealed copy, which testRestore must accept; why carries the
    // reason if it does not.
    QVERIFY(Maintenance::backup(*DM1, path).done);
    QString why;
    QVERIFY2(AutoBackup::testRestore(path, &why), qPrintable(why));

    // One byte changed after sealing.
    const QString flipped = QDir(f.folder()).filePath("flipped.bak");
    QVERIFY(QFile::copy(path, flipped));
    {
        QFile b(flipped);
        QVERIFY(b.open(QIODevice::ReadWrite));
        // The middle byte is read and written back XOR 0x5a, changing exactly one byte. The file
        // closes when b leaves the block, before testRestore reads it.
        QVERIFY(b.seek(b.size() / 2));
        char c = 0;
        QVERIFY(b.getChar(&c));
        QVERIFY(b.seek(b.size() / 2));
        QVERIFY(b.putChar(char(c ^ 0x5a)));
    }
    QVERIFY(!AutoBackup::testRestore(flipped, &why));
    // Cut short, as a full disk leaves it.
    const QString cut = QDir(f.folder()).filePath("cut.bak");
    QVERIFY(QFile::copy(path, cut));
    // Halving the size truncates the copy.
    QVERIFY(QFile::resize(cut, QFileInfo(cut).size() / 2));
    QVERIFY(!AutoBackup::testRestore(cut, &why));
    // A copy of the database made by hand carries no seal: not proof of a good backup.
    QVERIFY(!AutoBackup::testRestore(f.dbPath(), &why) || Fixture::onServer());
}

void TestAutoBackup::secondFolderMissingOrFull_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << false << "找不到第二备份文件夹";
    // With the folder present, the probe reports 4096 bytes free, which the run must treat as too
    // little.
    QTest::newRow("full") << true << "第二备份文件夹空间不足";
}

void TestAutoBackup::secondFolderMissingOrFull()
{
    QFETCH(bool, present);
    QFETCH(QString, reason);
    Fixture f;
    const QString usb = QDir(f.folder()).filePath("usb");
    if (present) {
        QDir().mkpath(usb);
        AutoBackup::setSpaceProbe([](const QString &) { return qint64(4096); });
    }
    setRow("bfml2", usb);
    const AutoBackup::Result r = AutoBackup::run(*DM1, Clock::now());
    // The main copy is made and good all the same.
    QVERIFY(r.done);
    QVERIFY(QFileInfo::exists(r.path));
    QVERIFY2(r.secondError.contains(reason), qPrintable(r.secondError));
    QVERIFY(backupsIn(usb).isEmpty());
    QVERIFY(r.summary().contains(reason));
    // Shown until a backup succeeds whole.
    const AutoBackup::Settings s = AutoBackup::read(*DM1);
    // The success time is recorded, yet lastTryFailed stays true, so the status line keeps the
    // reason and warns.
    QCOMPARE(s.lastSuccess, Fixture::fixedNow());
    QVERIFY(AutoBackup::lastTryFailed(s));
    bool warn = false;
    QVERIFY(AutoBackup::statusText(s, Clock::now(), &warn).contains(reason));
    QVERIFY(warn);
}

void TestAutoBackup::secondFolderGetsTheCopy()
{
    Fixture f;
    const QString usb = QDir(f.folder()).filePath("usb");
    QDir().mkpath(usb);
    setRow("bfml2", usb);
    // One daily slot plus yesterday's copy in the second folder, so rotation there must leave only
    // today's copy.
    setRow("bfbl", "1,0,0");
    QFile old(QDir(usb).filePath(AutoBackup::fileName(Fixture::fixedNow().addDays(-1))));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    const AutoBackup::Result r = AutoBackup::run(*DM1, Clock::now());
    QVERIFY2(r.ok(), qPrintable(r.summary()));
    QCOMPARE(backupsIn(usb), QStringList({"自动备份20261212_103000.bak"}));
    // The second folder's copy is sealed and checks Sound like the main one.
    QCOMPARE(Maintenance::sealOf(QDir(usb).filePath("自动备份20261212_103000.bak")), Maintenance::Seal::Sound);
}

void TestAutoBackup::failedBackupIsRecorded()
{
    Fixture f;
    // The backup folder's name taken by a file: nothing can be written there.
    QFile blocker(Maintenance::backupFolder(*DM1));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AutoBackup::Result r = AutoBackup::run(*DM1, Clock::now());
    QVERIFY(!r.done);
    QVERIFY(!r.error.isEmpty());
    // After the failure the connection is back, no success is stored, the failure is, and a backup
    // stays due at the next start.
    QVERIFY(DM1->ADOC1->connected());
    const AutoBackup::Settings s = AutoBackup::read(*DM1);
    QVERIFY(!s.lastSuccess.isValid());
    QVERIFY(AutoBackup::lastTryFailed(s));
    QVERIFY(AutoBackup::dueAtStart(s, Clock::now()));
}

void TestAutoBackup::quitMakesTheAutomaticBackup()
{
    Fixture f;
    auto *w = new TFmain1;
    // Two queued answers for the dialogs that close shows, taken in order: Ok, then Yes.
    f.msgs.answer(Msg::Answer::Ok);
    f.msgs.answer(Msg::Answer::Yes);
    QVERIFY(w->close());
    // Closing disconnects the database and makes the automatic backup on the way out.
    QVERIFY(!DM1->ADOC1->connected());
    QCOMPARE(backupsIn(Maintenance::backupFolder(*DM1)), QStringList({"自动备份20261212_103000.bak"}));
    // lastText is the last message shown; it must be the success note.
    QVERIFY2(f.msgs.lastText().startsWith("数据库备份成功！"), qPrintable(f.msgs.lastText()));
    delete w;
}

void TestAutoBackup::mainWindowWaitsForTheSale()
{
    Fixture f;
    TFmain1 w;
    const QString folder = Maintenance::backupFolder(*DM1);
    // A line rung up and not yet saved: the day's first backup waits.
    f.exec("insert into xsglc (dh,txm,bj,skj) values ('XS202612120001','6901','dz',:t)", {{"t", DM1->till()}});
    // With nothing made, the status panel shows the never-backed-up text in red.
    w.checkAutoBackup(true);
    QVERIFY(backupsIn(folder).isEmpty());
    QVERIFY(w.StatusPanel2->text().contains("从未备份"));
    QVERIFY(w.StatusPanel2->styleSheet().contains("red"));
    // The sale saved (its lines no longer pending), the next check makes it.
    f.exec("update xsglc set bj='yz'");
    w.checkAutoBackup(true);
    QCOMPARE(backupsIn(folder), QStringList({"自动备份20261212_103000.bak"}));
    QCOMPARE(w.StatusPanel2->text(), QStringLiteral("最近一次成功备份：2026-12-12 10:30"));
    QVERIFY(!w.StatusPanel2->styleSheet().contains("red"));
    QVERIFY(DM1->ADOC1->connected());
    // Done for today; with no interval set nothing more is made.
    Clock::setFixed(Fixture::fixedNow().addSecs(5 * 3600));
    w.checkAutoBackup();
    QCOMPARE(backupsIn(folder).size(), 1);
    // Every two hours: the next one, which takes the day's place in the rotation.
    f.exec("update danwei set bfjg=2");
    w.checkAutoBackup();
    // bfjg=2 makes a backup due after five hours. The 10:30 copy is gone because the rotation
    // keeps the day's later copy, as the two-a-day row in rotation_data expects.
    QCOMPARE(backupsIn(folder), QStringList({"自动备份20261212_153000.bak"}));
}

void TestAutoBackup::settingsPage()
{
    Fixture f;
    setRow("bfbl", "5,3,6");
    setRow("bfjg", 4);
    DM1->ATdanwei1->close();
    TFdanwei1 d;
    d.show();
    QVERIFY(d.CheckBox4->isChecked()); // empty means on
    // SpinBox1 shows bfjg, and SpinBox2 to SpinBox4 show the daily, weekly and monthly counts in
    // bfbl's order.
    QCOMPARE(d.SpinBox1->value(), 4);
    QCOMPARE(d.SpinBox2->value(), 5);
    QCOMPARE(d.SpinBox3->value(), 3);
    QCOMPARE(d.SpinBox4->value(), 6);
    QVERIFY(d.Label16->text().startsWith("最近一次成功备份："));

    d.Edit16->setText("relative/usb");
    // A relative second folder is refused. The message is shown, the tab holding GroupBox6 comes
    // to the front and the page stays open.
    d.save();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("第二备份文件夹要写完整的路径！"));
    QCOMPARE(d.TabControl1->currentWidget(), d.GroupBox6->parentWidget());
    QVERIFY(d.isVisible());

    d.Edit16->setText("/media/usb/备份");
    d.CheckBox4->setChecked(false);
    d.SpinBox1->setValue(0);
    d.SpinBox2->setValue(10);
    // With the checkbox off, interval 0 and daily 10, the row reads 否, 0 and 10,3,6; weekly and
    // monthly keep their loaded values.
    d.save();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("保存成功！"));
    QCOMPARE(f.joined("select zdbf,bfjg,bfml2,bfbl from danwei", "|"), QStringLiteral("否|0|/media/usb/备份|10,3,6"));
    QVERIFY(!AutoBackup::read(*DM1).on);
}

void TestAutoBackup::installedProgramUsesDataFolder()
{
    // program plays the program's folder, and home the user's data folder through XDG_DATA_HOME.
    QTemporaryDir program, home;
    QDir(program.path()).mkpath("数据导入模版");
    QFile t(QDir(program.path()).filePath("数据导入模版/商品资料.xls"));
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.close();
    QFile manual(QDir(program.path()).filePath("Kestrelo操作说明书.html"));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    QFile binary(QDir(program.path()).filePath("kestrelo"));
    QVERIFY(binary.open(QIODevice::WriteOnly));
    binary.close();
    // The old value is saved and restored at the end; a null value means it was unset.
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // Read and execute only, so the folder looks like an unwritable, installed one.
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // Where the folder can be written anyway (the administrator), the package's mark says it
    // is installed.
    if (!ShopFolder::isInstalled(program.path())) {
        // This branch is expected only under effective user id 0. Write permission is restored
        // first so the marker can be created.
        QVERIFY(geteuid() == 0);
        QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile mark(QDir(program.path()).filePath(ShopFolder::InstalledMarker));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        QVERIFY(ShopFolder::isInstalled(program.path()));
    }

    const ShopFolder::Prepared first = ShopFolder::choose(program.path());
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    // The shop folder is a fixed subfolder of the data home.
    QCOMPARE(first.folder, QDir(home.path()).filePath("kestrelo"));
    QVERIFY(first.created);
    // The new database, the import template and the manual are put in place, along with the backup
    // folder 数据备份库.
    QVERIFY(Maintenance::isKestreloDatabase(QDir(first.folder).filePath("XKRData1.mdb")));
    QVERIFY(QFileInfo::exists(QDir(first.folder).filePath("数据导入模版/商品资料.xls")));
    QVERIFY(QFileInfo::exists(QDir(first.folder).filePath("Kestrelo操作说明书.html")));
    // The help documents, not the programs.
    QVERIFY(!QFileInfo::exists(QDir(first.folder).filePath("kestrelo")));
    QVERIFY(QFileInfo(QDir(first.folder).filePath("数据备份库")).isDir());
    // The first-start note shows the folder with native separators.
    QVERIFY(ShopFolder::firstStartText(first).contains(QDir::toNativeSeparators(first.folder)));
    // Nothing is in the program's folder.
    QVERIFY(!QFileInfo::exists(QDir(program.path()).filePath("XKRData1.mdb")));

    // The start-up says where the new shop's folder is, before the login.
    {
        Msg::Recorder rec;
        // The login dialog would block Startup::run. Every 10 ms this timer looks for a visible
        // TFdl1 among top-level windows, rejects it and stops, so run returns.
        QTimer endLogin;
        connect(&endLogin, &QTimer::timeout, &endLogin, [&endLogin] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<TFdl1 *>(w); d && d->isVisible()) {
                    d->reject();
                    endLogin.stop();
                }
            }
        });
        endLogin.start(10);
        Startup::Options o;
        o.splashMs = 0;
        o.firstStartNote = ShopFolder::firstStartText(first);
        QCOMPARE(Startup::run(first.folder, o), 0);
        // Exactly one message was shown: the first-start note naming the folder.
        QCOMPARE(rec.shown().size(), 1);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("已建立新的数据库。")));
        QVERIFY(rec.last().text.contains(first.folder));
    }

    // The second start finds the shop's data and makes nothing new.
    const QByteArray db = [&] {
        QFile f(QDir(first.folder).filePath("XKRData1.mdb"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const ShopFolder::Prepared second = ShopFolder::choose(program.path());
    QVERIFY(!second.created);
    QFile again(QDir(first.folder).filePath("XKRData1.mdb"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), db);
    again.close();
    // A shop's folder that lost its database does not quietly start again empty.
    QVERIFY(QFile::remove(again.fileName()));
    // With the database removed, choose neither reports created nor makes a new file.
    const ShopFolder::Prepared lost = ShopFolder::choose(program.path());
    QVERIFY(!lost.created);
    QVERIFY(!QFileInfo::exists(again.fileName()));

    // Write permission is given back so QTemporaryDir can remove the folder.
    QFile::setPermissions(program.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (before.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", before);
}

void TestAutoBackup::writableProgramFolderKeepsEverythingBeside()
{
    QTemporaryDir program;
    // A writable, uninstalled program folder is used as it is. choose reports nothing created and
    // writes nothing into it, hidden files included.
    const ShopFolder::Prepared p = ShopFolder::choose(program.path());
    QCOMPARE(p.folder, program.path());
    QVERIFY(!p.created);
    QVERIFY(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
}

KTEST_REGISTER(TestAutoBackup)
#include "tst_autobackup.moc"
