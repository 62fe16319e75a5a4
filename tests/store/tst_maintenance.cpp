// Database maintenance rules: clearing groups, backup names and copies, restore, compaction.
#include "fixture.h"
#include "shop/clearing.h"
#include "store/maintenance.h"
#include "store/schema.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Clearing::Group;
// Registers Clearing::Group with Qt's meta-type system so that QTest::addColumn<Group> and QFETCH
// can carry it through the data rows of clearGroup.
Q_DECLARE_METATYPE(Clearing::Group)

class TestMaintenance : public QObject
{
    Q_OBJECT
private slots:
    // Each slot ending in _data fills a table of rows, and QtTest runs the slot of the same name
    // once per row, with QFETCH reading that row's columns.
    void clearGroup_data();
    void clearGroup();
    void clearStockKeepsGoodsAtZero();
    void clearIsAllOrNothing();

    void proposedBackupName();
    void backupSuffix_data();
    void backupSuffix();

    void backupCopiesAndReplaces();
    void backupFolders_data();
    void backupFolders();
    void backupTargets();
    void restoreChecksTheSeal();
    void failedBackupKeepsOlderCopy();
    void backupWithoutReconnect();

    void restoreBringsRowsBack();
    void restoreUpgradesAnEarlierVersion();
    void restoreRefuses_data();
    void restoreRefuses();

    void compactKeepsRowsAndVersion();
    void compactFailureLeavesFileUntouched();
};

namespace {

// Yields the whole file, or an empty array when it cannot be opened (missing path, or a folder),
// so before/after comparisons also work on targets that were never written.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly on a QFile truncates, so the file holds exactly the given bytes afterwards. A failed
// QVERIFY here only returns from this helper, and the calling test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// One or two rows in every table besides the built-in ones.
void seedEveryTable(Fixture &f)
{
    // The two sp rows hold one positive and one negative stock, so clearing stock is seen to zero
    // both signs. The yhsz and quanxian rows belong to a user other than the one kept in
    // clearGroup's data, which puts the survivor count strictly between zero and the total.
    const QStringList inserts = {
        "INSERT INTO ghs (mc) VALUES ('华联')",
        "INSERT INTO yg (xm) VALUES ('小王')",
        "INSERT INTO sp (txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('690001','可乐','瓶',12,2.5,30)",
        "INSERT INTO sp (txm,ppgg,dw,kcsl,kcjg,kcje) VALUES ('无','散米','斤',-3,1.25,-3.75)",
        "INSERT INTO lb (lb) VALUES ('饮料')",
        "INSERT INTO dw (dw) VALUES ('瓶')",
        "INSERT INTO yhsz (yhmc,yhmm) VALUES ('张三','abc')",
        "INSERT INTO quanxian (yh,qx) VALUES ('张三','销售管理')",
        "INSERT INTO kh (bm,mc,dj) VALUES ('1001','李四','金卡')",
        "INSERT INTO dj (dj,zk) VALUES ('金卡',0.9)",
        "INSERT INTO zp (ppgg,sl) VALUES ('雨伞',5)",
        "INSERT INTO duihuan (ppgg,sl) VALUES ('雨伞',1)",
        "INSERT INTO cgfx (ppgg,sl) VALUES ('可乐',10)",
        "INSERT INTO cgtj1 (ppgg) VALUES ('可乐')",
        "INSERT INTO xsglz (dh) VALUES ('XS202612120001')",
        "INSERT INTO xsglc (dh,bj) VALUES ('XS202612120001','yz')",
        "INSERT INTO xsfx (dh) VALUES ('XS202612120001')",
        "INSERT INTO xstj1 (ppgg) VALUES ('可乐')",
        "INSERT INTO xstj2 (yuangong) VALUES ('小王')",
        "INSERT INTO rklx (lx) VALUES ('盘盈')",
        "INSERT INTO cklx (lx) VALUES ('报损')",
        "INSERT INTO rkfx (ppgg) VALUES ('可乐')",
        "INSERT INTO ckfx (ppgg) VALUES ('可乐')",
        "INSERT INTO yffx (dh) VALUES ('YF202612120001')",
        "INSERT INTO ysfx (dh) VALUES ('YS202612120001')",
        "INSERT INTO fkfx (dh) VALUES ('YF202612120001')",
        "INSERT INTO skfx (dh) VALUES ('YS202612120001')",
        "INSERT INTO szxm (lb,xm) VALUES ('支出','房租')",
        "INSERT INTO szfx (xm) VALUES ('房租')",
        "INSERT INTO cx (mc,lx) VALUES ('可乐特价','特价')",
        "INSERT INTO cxmx (cxid,txm) VALUES (1,'690001')",
    };
    for (const QString &s : inserts)
        f.exec(s);
}

// Row count of every table in Schema::tableNames(), keyed by name. Comparing two of these hashes
// compares every key and value, so any single table that differs fails the comparison.
QHash<QString, int> countAll(Fixture &f)
{
    QHash<QString, int> out;
    for (const QString &t : Schema::tableNames())
        out.insert(t, f.count(t));
    return out;
}

} // namespace

void TestMaintenance::clearGroup_data()
{
    QTest::addColumn<Group>("group");
    QTest::addColumn<QStringList>("emptied");
    // "table|condition": only the rows meeting the condition survive.
    QTest::addColumn<QStringList>("survivors");
    // Each survivor entry is "table|condition": after clearing, only the rows meeting the
    // condition remain in that table.
    QTest::newRow("basic") << Group::Basic << QStringList{"ghs", "yg", "sp", "lb", "dw", "cx", "cxmx"}
                           << QStringList{"yhsz|yhmc='系统管理员'", "quanxian|yh='系统管理员'"};
    QTest::newRow("members") << Group::Members << QStringList{"zp", "duihuan"}
                             << QStringList{"kh|bm='0'", "dj|dj='无卡顾客'"};
    QTest::newRow("purchases") << Group::Purchases << QStringList{"cgfx", "cgtj1"} << QStringList{};
    QTest::newRow("sales") << Group::Sales << QStringList{"xsglz", "xsglc", "xsfx", "xstj1", "xstj2"} << QStringList{};
    QTest::newRow("stock") << Group::Stock << QStringList{"rklx", "cklx", "rkfx", "ckfx"} << QStringList{};
    QTest::newRow("finance") << Group::Finance << QStringList{"yffx", "ysfx", "fkfx", "skfx", "szxm", "szfx"}
                             << QStringList{};
}

void TestMaintenance::clearGroup()
{
    QFETCH(Group, group);
    QFETCH(QStringList, emptied);
    QFETCH(QStringList, survivors);
    Fixture f;
    seedEveryTable(f);
    // expected starts as the counts before clearing. Emptied tables are then set to zero and
    // survivor tables to their matching rows. For example, if yhsz held one row meeting
    // yhmc='系统管理员' plus the seeded 张三 row, before is 2 and expected becomes 1.
    const QHash<QString, int> before = countAll(f);
    QHash<QString, int> expected = before;
    for (const QString &t : emptied)
        expected[t] = 0;
    for (const QString &s : survivors) {
        // section('|', 0, 0) is the text before the first bar and section('|', 1) is everything
        // after it, so a condition that itself contains a bar stays whole.
        const QString table = s.section('|', 0, 0), where = s.section('|', 1);
        const int keep = f.count(table, where);
        // A survivor count of zero, or one equal to the whole table, could not tell a cleared
        // table from an untouched one.
        QVERIFY2(keep > 0 && keep < before[table], qPrintable(s));
        expected[table] = keep;
    }

    Clearing::clear(*DM1, {group});

    // The group's tables are emptied down to their survivors; every other table is as it was.
    QCOMPARE(countAll(f), expected);
    // Counting again by the condition catches a table left with the right number of rows but the
    // wrong ones.
    for (const QString &s : survivors)
        QCOMPARE(f.count(s.section('|', 0, 0), s.section('|', 1)), expected[s.section('|', 0, 0)]);
    // The datasets it went through are open again on their whole tables.
    for (const Clearing::Statement &s : Clearing::statements(group)) {
        // Statements with no dataset name touch no dataset, so there is nothing to check open.
        if (s.dataset.isEmpty())
            continue;
        Dataset *ds = DM1->dataset(s.dataset);
        QVERIFY2(ds->active(), qPrintable(s.dataset));
        // A record count equal to the table's expected count shows the dataset was reopened on the
        // whole table rather than left on a narrower query.
        QCOMPARE(ds->recordCount(), expected[ds->tableName()]);
    }
}

void TestMaintenance::clearStockKeepsGoodsAtZero()
{
    Fixture f;
    seedEveryTable(f);
    Clearing::clear(*DM1, {Group::Stock});
    // ORDER BY id returns the rows in insert order, matching the unitCost entries: 690001 first,
    // then 无.
    const RowSet rs = f.db().execute("SELECT kcsl, kcje, kcjg FROM sp ORDER BY id");
    QCOMPARE(rs.size(), 2);
    // Quantity and amount go to zero, including the row that held -3 and -3.75, while the unit
    // cost kcjg stays as seeded.
    const double unitCost[] = {2.5, 1.25};
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(rs.value(i, 0).toDouble(), 0.0);
        QCOMPARE(rs.value(i, 1).toDouble(), 0.0);
        QCOMPARE(rs.value(i, 2).toDouble(), unitCost[i]);
    }
    // The dataset's SQL text after clearing is compared character for character.
    QCOMPARE(DM1->AQkcfx1->sqlText(), QStringLiteral("SELECT *from sp"));
}

void TestMaintenance::clearIsAllOrNothing()
{
    Fixture f;
    seedEveryTable(f);
    // The last statement of the last group is refused by the engine.
    f.refuse("no_szfx", "BEFORE DELETE ON szfx", "", "拒绝删除");
    const QHash<QString, int> before = countAll(f);
    // Passes only if a DbError (or a type derived from it) leaves clear.
    QVERIFY_THROWS_EXCEPTION(DbError, Clearing::clear(*DM1, {Group::Finance, Group::Basic, Group::Members}));
    QCOMPARE(countAll(f), before);
    // No transaction may stay open after the failure, or the next clear would run inside it.
    QCOMPARE(f.db().transactionDepth(), 0);
    // The connection goes on working.
    Clearing::clear(*DM1, {Group::Members});
    // Clearing Members leaves kh with only its bm='0' survivor.
    QCOMPARE(f.count("kh"), 1);
}

void TestMaintenance::proposedBackupName()
{
    Fixture f;
    // The name is XKR, the date as yyyyMMdd, then .bak: 2012-05-01 gives XKR20120501.bak.
    QCOMPARE(Maintenance::proposedBackupName(QDate(2012, 5, 1)), QStringLiteral("XKR20120501.bak"));
    QCOMPARE(Maintenance::backupFolder(*DM1), QDir(f.folder()).filePath("数据备份库"));
    // The proposed path carries 20261212, so this passes only when DM1 takes that date as today.
    QCOMPARE(Maintenance::proposedBackupPath(*DM1), QDir(f.folder()).filePath("数据备份库/XKR20261212.bak"));
}

void TestMaintenance::backupSuffix_data()
{
    // Going by the rows, .bak is appended unless the path already contains ".bak" with its dot and
    // in lower case, anywhere, even before another extension or in a folder name.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("name");
    QTest::newRow("no extension") << "a"
                                  << "a.bak";
    QTest::newRow("other extension") << "/b/shop.db"
                                     << "/b/shop.db.bak";
    QTest::newRow("already .bak") << "/b/XKR20261212.bak"
                                  << "/b/XKR20261212.bak";
    QTest::newRow(".bak before another extension") << "a.bak.old"
                                                   << "a.bak.old";
    QTest::newRow(".bak inside a folder name") << "/b/old.bak/copy"
                                               << "/b/old.bak/copy";
    QTest::newRow("bak without the dot") << "mybak"
                                         << "mybak.bak";
    QTest::newRow("case counts") << "a.BAK"
                                 << "a.BAK.bak";
}

void TestMaintenance::backupSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, name);
    QCOMPARE(Maintenance::withBackupSuffix(chosen), name);
}

void TestMaintenance::backupCopiesAndReplaces()
{
    Fixture f;
    const QString target = QDir(Maintenance::backupFolder(*DM1)).filePath("copy.bak");
    // A first backup to a path that does not exist yet succeeds with the default arguments.
    QVERIFY(Maintenance::backup(*DM1, target).done); // an older backup
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    // An earlier backup is replaced only once the user agreed.
    QVERIFY(!Maintenance::backup(*DM1, target).done);
    // With both flags set the existing copy is overwritten. The third flag, as
    // backupWithoutReconnect shows when it is false, governs whether the connection is started
    // again.
    const Maintenance::Outcome o = Maintenance::backup(*DM1, target, true, true);
    QVERIFY2(o.done, qPrintable(o.error));
    // A freshly written backup reads as Sound.
    QCOMPARE(Maintenance::sealOf(target), Maintenance::Seal::Sound);
    QVERIFY(o.reconnected);
    QVERIFY(DM1->ADOC1->connected());
    QVERIFY(DM1->ATdanwei1->active());
    QVERIFY(Maintenance::isKestreloDatabase(target));
    Connection c("copy");
    c.setDatabaseFile(target);
    c.connect();
    QCOMPARE(c.execute("SELECT mc FROM ghs").value(0, 0).toString(), QStringLiteral("华联"));
    c.disconnect();
    // Nothing but the copy is left in the backup folder.
    QCOMPARE(QDir(Maintenance::backupFolder(*DM1)).entryList(QDir::Files).size(), 1);
}

// A backup writes a new file, or replaces an earlier backup of this program; never another
// file, and nothing in the program's own folder.
void TestMaintenance::backupTargets()
{
    Fixture f;
    const QString elsewhere = QDir(Maintenance::backupFolder(*DM1)).filePath("old.bak");
    // This file is a backup the program wrote, so it counts as ReplacesBackup rather than Refused.
    QVERIFY(Maintenance::backup(*DM1, elsewhere).done);
    // Two files that are not backups, one in the program's folder and one in the backup folder:
    // neither may be overwritten.
    const QString reader = QDir(f.folder()).filePath("kestrelo-sheet");
    writeFile(reader, "\x7f" "ELF a program");
    const QString sheet = QDir(Maintenance::backupFolder(*DM1)).filePath("价格表.xlsx");
    writeFile(sheet, "PK a workbook");
    const QString ownCopy = QDir(f.folder()).filePath("copy.bak");
    // A new file in the program's folder is allowed. Once it exists it is refused, as the ownCopy
    // case checks.
    QVERIFY(Maintenance::backup(*DM1, ownCopy).done); // a new file there is fine
    struct Case
    {
        QString path;
        Maintenance::Target target;
    };
    const QList<Case> cases{
        {QDir(Maintenance::backupFolder(*DM1)).filePath("new.bak"), Maintenance::Target::Free},
        {elsewhere, Maintenance::Target::ReplacesBackup},
        {sheet, Maintenance::Target::Refused},
        {reader, Maintenance::Target::Refused},
        {ownCopy, Maintenance::Target::Refused},
        {f.dbPath(), Maintenance::Target::Refused},
    };
    for (const Case &c : cases) {
        QString why;
        QCOMPARE(Maintenance::backupTarget(*DM1, c.path, &why), c.target);
        // why is filled exactly when the target is refused.
        QCOMPARE(why.isEmpty(), c.target != Maintenance::Target::Refused);
        if (c.target != Maintenance::Target::Refused)
            continue;
        // Even with both flags set, a refused target keeps its bytes, and the outcome's error is
        // the same text backupTarget gave. For f.dbPath() this is the live database itself.
        const QByteArray before = bytesOf(c.path);
        const Maintenance::Outcome o = Maintenance::backup(*DM1, c.path, true, true);
        QVERIFY(!o.done);
        QCOMPARE(o.error, why);
        QCOMPARE(bytesOf(c.path), before);
    }
    // The refused attempts leave the connection up.
    QVERIFY(DM1->ADOC1->connected());
}

// A backup cut short (or changed) no longer matches its checksum and is never restored; a
// file without one (an older version's backup) only when the user agreed.
void TestMaintenance::restoreChecksTheSeal()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    const QString copy = QDir(Maintenance::backupFolder(*DM1)).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    QCOMPARE(Maintenance::sealOf(copy), Maintenance::Seal::Sound);
    // Emptying ghs after the backup makes a successful restore show up as one ghs row again.
    f.exec("DELETE FROM ghs");
    const QByteArray whole = bytesOf(copy);

    // Dropping the last byte is enough for sealOf to report Broken.
    writeFile(copy, whole.left(whole.size() - 1));
    QCOMPARE(Maintenance::sealOf(copy), Maintenance::Seal::Broken);
    // The refused restore must leave the live data and the connection as they were, and name the
    // damage at the start of its error.
    const QByteArray before = f.liveData();
    Maintenance::Outcome o = Maintenance::restore(*DM1, copy);
    QVERIFY(!o.done);
    QVERIFY(o.error.startsWith(QStringLiteral("备份文件不完整或已损坏")));
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(f.liveData(), before);

    QByteArray unsealed = whole;
    // Zeroing these four bytes makes sealOf report Unsealed rather than Broken, as the next
    // comparison checks.
    unsealed.replace(68, 4, QByteArray(4, '\0'));
    writeFile(copy, unsealed);
    QCOMPARE(Maintenance::sealOf(copy), Maintenance::Seal::Unsealed);
    // An unsealed file is refused by default and restored only when the third argument is true.
    QVERIFY(!Maintenance::restore(*DM1, copy).done);
    QCOMPARE(f.count("ghs"), 0);
    o = Maintenance::restore(*DM1, copy, true);
    QVERIFY2(o.done, qPrintable(o.error));
    QCOMPARE(f.count("ghs"), 1);
    // The live file carries no seal; the copy kept before the restore carries its own.
    if (!Fixture::onServer())
        QCOMPARE(Maintenance::sealOf(f.dbPath()), Maintenance::Seal::Unsealed);
    // Exactly one file matching the 恢复前自动保留*.bak pattern is kept. It reads as Sound even though
    // the live file it was taken from is Unsealed.
    const QStringList kept = QDir(Maintenance::backupFolder(*DM1)).entryList({"恢复前自动保留*.bak"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(Maintenance::sealOf(QDir(Maintenance::backupFolder(*DM1)).filePath(kept.first())),
             Maintenance::Seal::Sound);
}

void TestMaintenance::backupFolders_data()
{
    QTest::addColumn<QString>("target"); // relative to the program's folder
    QTest::addColumn<bool>("done");
    // Targets are relative to the program's folder. The backup folder is made on demand, but any
    // other missing folder is not, as the check on 没有的文件夹 shows.
    QTest::newRow("backup folder made when missing") << "数据备份库/XKR20261212.bak" << true;
    QTest::newRow("a typed folder that does not exist") << "没有的文件夹/XKR20261212.bak" << false;
    // "." names the program's folder itself, which is not a file to write.
    QTest::newRow("a folder as the target") << "." << false;
}

void TestMaintenance::backupFolders()
{
    QFETCH(QString, target);
    QFETCH(bool, done);
    Fixture f;
    const Maintenance::Outcome o = Maintenance::backup(*DM1, QDir(f.folder()).filePath(target));
    QCOMPARE(o.done, done);
    QCOMPARE(QFileInfo(QDir(f.folder()).filePath(target)).isFile(), done);
    QVERIFY(!QFileInfo::exists(QDir(f.folder()).filePath("没有的文件夹")));
    // Success or not, every row ends with the connection started again.
    QVERIFY(o.reconnected);
    QVERIFY(DM1->ADOC1->connected());
}

void TestMaintenance::failedBackupKeepsOlderCopy()
{
    Fixture f;
    const QString target = QDir(Maintenance::backupFolder(*DM1)).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, target).done);
    const QByteArray older = bytesOf(target);
    // Without the database the copy cannot be made, nor the connection started again.
    f.takeDatabaseAway();
    // Replacing is agreed, yet the failed copy leaves the older backup's bytes untouched and no
    // partial file beside it. Since the connection cannot start either, reconnected is false and
    // reconnectError says why.
    const Maintenance::Outcome o = Maintenance::backup(*DM1, target, true, true);
    QVERIFY(!o.done);
    QVERIFY(!o.reconnected);
    QVERIFY(!o.reconnectError.isEmpty());
    QCOMPARE(bytesOf(target), older);
    QCOMPARE(QDir(Maintenance::backupFolder(*DM1)).entryList(QDir::Files).size(), 1);
}

void TestMaintenance::backupWithoutReconnect()
{
    Fixture f;
    DM1->ADOC1->disconnect(); // as the quit leaves it
    const QString target = QDir(f.folder()).filePath("quit.bak");
    // A false third argument makes the copy from the disconnected state and leaves the connection
    // closed afterwards.
    const Maintenance::Outcome o = Maintenance::backup(*DM1, target, false);
    QVERIFY(o.done);
    QVERIFY(!o.reconnected);
    QVERIFY(!DM1->ADOC1->connected());
    QVERIFY(Maintenance::isKestreloDatabase(target));
}

void TestMaintenance::restoreBringsRowsBack()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    const QString copy = QDir(f.folder()).filePath("copy.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    f.exec("DELETE FROM ghs");
    // This row is added after the backup, so the restore removes it from the live data, while the
    // kept copy must still hold it.
    f.exec("INSERT INTO yg (xm) VALUES ('小王')");

    const Maintenance::Outcome o = Maintenance::restore(*DM1, copy);
    QVERIFY2(o.done, qPrintable(o.error));
    QVERIFY(o.reconnected);
    QCOMPARE(f.scalar("SELECT mc FROM ghs").toString(), QStringLiteral("华联"));
    QCOMPARE(f.count("yg"), 0);
    QVERIFY(DM1->ATdanwei1->active());
    // The restore adds no plain file of its own to the program folder: the kept copy goes into the
    // backup folder.
    QCOMPARE(QDir(f.folder()).entryList(QDir::Files).size(), 2);
    // The file that was replaced is kept in the backup folder, whole.
    const QStringList kept = QDir(Maintenance::backupFolder(*DM1)).entryList({"恢复前自动保留*.bak"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = QDir(Maintenance::backupFolder(*DM1)).filePath(kept.first());
    QVERIFY(Maintenance::isKestreloDatabase(keptPath));
    Connection c("kept");
    c.setDatabaseFile(keptPath);
    c.connect();
    // The kept copy is the state just before the restore, with the 小王 row added after the backup.
    QCOMPARE(c.execute("SELECT xm FROM yg").value(0, 0).toString(), QStringLiteral("小王"));
    c.disconnect();
}

void TestMaintenance::restoreUpgradesAnEarlierVersion()
{
    Fixture f;
    const QString copy = QDir(f.folder()).filePath("old.bak");
    QVERIFY(Maintenance::backup(*DM1, copy).done);
    {
        // As a version-1 file kept it: blank text as ''.
        Connection c("old");
        c.setDatabaseFile(copy);
        c.connect();
        // The UPDATE sets bz to '' again on the row just inserted, so the file holds an empty
        // string as an older version would.
        c.exec("INSERT INTO ghs (mc,bz) VALUES ('华联','')");
        c.exec("UPDATE ghs SET bz='' WHERE mc='华联'");
        // Without the columns later versions added.
        dropToLayout(c, 1);
        c.exec("PRAGMA user_version=1");
        c.disconnect();
    }
    // An older version's backup carries no checksum: restored once the user agreed.
    QByteArray old = bytesOf(copy);
    // Cleared as in restoreChecksTheSeal, so the file reads as Unsealed and needs the third
    // argument to be restored.
    old.replace(68, 4, QByteArray(4, '\0'));
    writeFile(copy, old);
    const Maintenance::Outcome o = Maintenance::restore(*DM1, copy, true);
    QVERIFY2(o.done, qPrintable(o.error));
    // The restore raises the layout to Schema::Version and turns the '' in bz into no value.
    QCOMPARE(f.db().layoutVersion(), Schema::Version);
    QCOMPARE(f.count("ghs", "mc='华联' AND bz IS NULL"), 1);
}

void TestMaintenance::restoreRefuses_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("foreign SQLite file") << "foreign";
    QTest::newRow("right version, no tables") << "bare";
    QTest::newRow("from a newer version") << "newer";
    QTest::newRow("no shop row") << "noshop";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("one damaged block") << "damaged";
    QTest::newRow("a column renamed") << "columns";
}

void TestMaintenance::restoreRefuses()
{
    QFETCH(QString, kind);
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    const QString source = QDir(f.folder()).filePath("chosen.bak");
    // Makes sure a file exists at the path, then runs the statements on it through a connection of
    // its own.
    auto sqlite = [&](const QStringList &statements) {
        Connection c("restore-source");
        if (!QFileInfo::exists(source))
            QFile(source).open(QIODevice::WriteOnly);
        c.setDatabaseFile(source);
        c.connect();
        for (const QString &s : statements)
            c.exec(s);
        c.disconnect();
    };
    if (kind == "text")
        writeFile(source, "SQLite format 3 is what this is not\n");
    else if (kind == "empty")
        writeFile(source, "");
    else if (kind == "foreign")
        sqlite({"CREATE TABLE t (a)", "INSERT INTO t VALUES (1)"});
    else if (kind == "bare")
        sqlite({"PRAGMA user_version=1", "CREATE TABLE ghs (id INTEGER PRIMARY KEY, mc TEXT)"});
    else if (kind == "newer" || kind == "noshop" || kind == "columns") {
        // These three start from a real backup and spoil one thing: a layout version one above
        // Schema::Version, no danwei rows, or the lxr column of ghs renamed.
        QVERIFY(Maintenance::backup(*DM1, source).done);
        sqlite({kind == "newer"    ? QString("PRAGMA user_version=%1").arg(Schema::Version + 1)
                : kind == "noshop" ? QString("DELETE FROM danwei")
                                   : QString("ALTER TABLE ghs RENAME COLUMN lxr TO lxr2")});
    } else if (kind == "damaged") {
        QVERIFY(Maintenance::backup(*DM1, source).done);
        // Page 3 of the copy (a table's first page) overwritten with noise.
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file must be longer than four 4096-byte blocks so the overwritten third block lies
        // inside it.
        QVERIFY(file.size() > 4 * 4096);
        // Every byte is computed from its index, so each run damages the file the same way.
        // Qt::Uninitialized skips zero-filling, since the loop sets every byte.
        QByteArray noise(4096, Qt::Uninitialized);
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) & 0xFF);
        // Offset 2 * 4096 is the start of the third 4096-byte block.
        file.seek(2 * 4096);
        file.write(noise);
    } else if (kind == "folder")
        QVERIFY(QDir().mkpath(source));
    const QByteArray before = f.liveData();
    // Every kind must already fail the database check, so restore refuses it before touching the
    // live file.
    QVERIFY(!Maintenance::isKestreloDatabase(source));

    const Maintenance::Outcome o = Maintenance::restore(*DM1, source);
    QVERIFY(!o.done);
    QVERIFY(!o.error.isEmpty());
    // A refusal still reports the connection as back and keeps the live rows byte for byte.
    QVERIFY(o.reconnected);
    QVERIFY(DM1->ADOC1->connected());
    QCOMPARE(f.liveData(), before);
    QCOMPARE(f.scalar("SELECT mc FROM ghs").toString(), QStringLiteral("华联"));
    // Nothing was kept, since nothing was replaced.
    QVERIFY(QDir(Maintenance::backupFolder(*DM1)).entryList({"恢复前*"}, QDir::Files).isEmpty());
}

void TestMaintenance::compactKeepsRowsAndVersion()
{
    Fixture f;
    {
        // One transaction around the 3000 inserts commits them together. Each row carries 200
        // characters in bz, so sp fills many pages.
        Transaction t(f.db());
        for (int i = 0; i < 3000; ++i)
            f.exec("INSERT INTO sp (txm,ppgg,bz) VALUES (:t,'商品',:bz)",
                   {{"t", QString::number(i)}, {"bz", QString(200, QChar(u'备'))}});
        t.commit();
    }
    // Only txm "0" to "99" are kept, which leaves 100 of the 3000 rows and a lot of free space.
    f.exec("DELETE FROM sp WHERE CAST(txm AS INTEGER) >= 100");
    const QHash<QString, int> before = countAll(f);
    // Lists the tables and their columns, from information_schema on a server or sqlite_master on
    // a file. The listing is compared after compaction, so the compaction may change no table
    // definition.
    const auto layout = [&] {
        return f.db()
            .execute(Fixture::onServer() ? "SELECT table_name, column_name, data_type FROM information_schema.columns "
                                           "WHERE table_schema='public' ORDER BY 1, 2"
                                         : "SELECT type, name, sql FROM sqlite_master ORDER BY name")
            .rows;
    };
    const auto layoutBefore = layout();
    const qint64 sizeBefore = f.spaceOf("sp");
    // A work file left by an earlier run is replaced.
    if (!Fixture::onServer())
        writeFile(Maintenance::compactWorkFile(*DM1), "left over");

    const Maintenance::Outcome o = Maintenance::compact(*DM1);
    QVERIFY2(o.done, qPrintable(o.error));
    QVERIFY(o.reconnected);
    // With 100 of 3000 rows left, sp must shrink below a quarter of its earlier space, so freed
    // pages are really given back.
    QVERIFY(f.spaceOf("sp") < sizeBefore / 4);
    QVERIFY(!QFileInfo::exists(Maintenance::compactWorkFile(*DM1)));
    QCOMPARE(countAll(f), before);
    QCOMPARE(f.db().layoutVersion(), Schema::Version);
    QCOMPARE(layout(), layoutBefore);
}

void TestMaintenance::compactFailureLeavesFileUntouched()
{
    Fixture f;
    f.exec("INSERT INTO ghs (mc) VALUES ('华联')");
    if (Fixture::onServer()) {
        // A server out of reach: the compaction says it failed, and the rows are as they were.
        const QByteArray before = f.liveData();
        // The failure is provoked by taking the database away. bringDatabaseBack and DM1->start
        // come before the comparison, so the rows are read through a fresh start.
        f.takeDatabaseAway();
        const Maintenance::Outcome o = Maintenance::compact(*DM1);
        QVERIFY(!o.done);
        QVERIFY(!o.error.isEmpty());
        QVERIFY(!o.reconnected);
        f.bringDatabaseBack();
        DM1->start();
        QCOMPARE(f.liveData(), before);
        return;
    }
    // A work "file" that cannot be deleted: a folder with something in it.
    const QString work = Maintenance::compactWorkFile(*DM1);
    // A folder holding a file stands where the work file goes, so it cannot be removed and
    // compaction has to fail.
    QVERIFY(QDir().mkpath(work));
    writeFile(QDir(work).filePath("keep"), "x");
    // The engine's journal of a work file is cleaned up after a failure too.
    writeFile(work + "-journal", "left over");
    // The live file's bytes are taken with the connection closed, and the failed compaction must
    // leave them the same.
    DM1->ADOC1->disconnect();
    const QByteArray before = bytesOf(f.dbPath());

    const Maintenance::Outcome o = Maintenance::compact(*DM1);
    QVERIFY(!o.done);
    QVERIFY(!o.error.isEmpty());
    QCOMPARE(bytesOf(f.dbPath()), before);
    // The stray journal beside the work path is removed even though compaction failed, and the
    // connection comes back with the ghs row.
    QVERIFY(!QFileInfo::exists(work + "-journal"));
    QVERIFY(o.reconnected);
    QCOMPARE(f.count("ghs"), 1);
}

KTEST_REGISTER(TestMaintenance)
#include "tst_maintenance.moc"
