// Blank text has one form: written by a dataset or by a bound statement it is stored as no
// value, a file of the previous layout is converted on open with every row kept, and the
// identity lookups find a blank unit as equal to a blank unit.
#include "fixture.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestBlankText : public QObject
{
    Q_OBJECT
private slots:
    void blankIsStoredAsNoValue();
    void previousLayoutIsConverted();
};

void TestBlankText::blankIsStoredAsNoValue()
{
    Fixture f;
    f.exec("INSERT INTO zp (txm,ppgg,dw) VALUES (:t,:p,:d)", {{"t", "Z1"}, {"p", "茶叶"}, {"d", QString("")}});
    Dataset *ds = DM1->AQzp1;
    ds->open();
    ds->append();
    ds->fieldByName("txm").setAsString("Z2");
    ds->fieldByName("dw").setAsString("");
    ds->post();
    QCOMPARE(f.count("zp", "dw IS NULL"), 2);
    QCOMPARE(f.count("zp", "dw=''"), 0);
}

void TestBlankText::previousLayoutIsConverted()
{
    QTemporaryDir dir;
    const QString db = QDir(dir.path()).filePath(TDM1::databaseFileName());
    QVERIFY(Schema::createDatabase(db));
    {
        // A file as the previous version wrote it: some blanks as empty strings.
        Connection c(QStringLiteral("v1"));
        c.setDatabaseFile(db);
        c.connect();
        c.exec(
            "INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES ('Z1','茶叶','',3,2,6,10),('Z2','水杯','个',1,1,1,5)");
        c.exec("INSERT INTO kh (bm,mc,lxdh,lxdz) VALUES ('8001','张三','','东街')");
        c.exec("INSERT INTO xsfx (dh,txm,ppgg,dw,sl,je) VALUES ('XS1','Z1','茶叶','',1,2)");
        // Without the columns later layouts added (the shop row's receipt printer, the slip's
        // payment).
        dropToLayout(c, 1);
        c.exec("PRAGMA user_version=1");
        c.disconnect();
    }
    TDM1 dm(dir.path());
    dm.start();
    Connection &c = *dm.ADOC1;
    QCOMPARE(c.execute("PRAGMA user_version").value(0, 0).toInt(), Schema::Version);
    QCOMPARE(c.execute("SELECT count(*) FROM zp").value(0, 0).toInt(), 2);
    QCOMPARE(c.execute("SELECT count(*) FROM kh").value(0, 0).toInt(), 2); // with the walk-in customer
    QCOMPARE(c.execute("SELECT count(*) FROM xsfx").value(0, 0).toInt(), 1);
    for (const QString &table : Schema::tableNames()) {
        for (const QString &col : Schema::columnNames(table)) {
            if (c.columnKind(table, col) != ColumnKind::Text)
                continue;
            QCOMPARE(
                c.execute(QStringLiteral("SELECT count(*) FROM %1 WHERE %2=''").arg(table, col)).value(0, 0).toInt(),
                0);
        }
    }
    // Values that were there stay as they were.
    QCOMPARE(c.execute("SELECT jfjs FROM zp WHERE txm='Z1'").value(0, 0).toInt(), 10);
    QCOMPARE(c.execute("SELECT lxdz FROM kh WHERE bm='8001'").value(0, 0).toString(), QStringLiteral("东街"));
    QCOMPARE(c.execute("SELECT count(*) FROM zp WHERE txm='Z1' AND dw IS :d", {{"d", QString()}}).value(0, 0).toInt(),
             1);
}

KTEST_REGISTER(TestBlankText)
#include "tst_blanktext.moc"
