// Spreadsheet export: titles, text and number cells, trimmed values, hidden columns, progress
// and cancelling, the dataset walk, the message after it; read back through the workbook reader.
#include "devices/xlsxexport.h"
#include "devices/xlsxreader.h"
#include "fixture.h"
#include "masterdata/goods.h"
#include "stock/currentstock.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace XlsxExport;

// Each slot writes a workbook through the XlsxExport functions or through a list window, then
// opens the file again with XlsxReader. The reader counts rows and columns from 1, and row 1 holds
// the titles, so data row i of the source is sheet row i + 2.
class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void gridGoesToSheetAsText();
    void progressAndCancel();
    void unwritablePathFails();
    void freshPathsDoNotCollide();
    void datasetWalkInShownOrder();
    // QTest runs cellTypes once per row that cellTypes_data adds, and each row carries its own
    // insert, statement and expected cell; exportNames and openerOutcome are paired with their
    // _data slots the same way.
    void cellTypes_data();
    void cellTypes();
    void stockValueSums();
    void datasetFailures();
    void exportNames_data();
    void exportNames();
    void goodsListExportIsFoundAgain();
    void openerOutcome_data();
    void openerOutcome();
};

namespace {

// Small stand-ins for the desktop's programs in `dir`: "name=status" exits with that status,
// "name=hang" keeps running; each writes the file it was given to "name.arg".
void fakePrograms(const QString &dir, const QString &spec)
{
    // Each space-separated entry is split at its first '='. For example, "xdg-open=3" gives the
    // name "xdg-open" and the mode "3". An entry without '=' gives an empty mode.
    for (const QString &p : spec.split(' ', Qt::SkipEmptyParts)) {
        const QString name = p.section('=', 0, 0);
        const QString how = p.section('=', 1);
        QFile f(QDir(dir).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script records its first argument in name.arg, so a test can see which program was
        // started and with which file. A missing .arg file means the program never ran.
        const QString arg = QDir(dir).filePath(name + ".arg");
        // printf '%s' writes the argument with no trailing newline, so readAll can compare it to
        // the path exactly. For "hang" the shell is replaced by a three-second sleep, so the
        // process keeps running. Otherwise the script exits with the given status.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2\n")
                    .arg(arg, how == "hang" ? QStringLiteral("exec /bin/sleep 3") : "exit " + how)
                    .toUtf8());
        f.close();
        // The script has to be executable to be found as a program once its folder is put on PATH.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string. A missing .arg therefore compares
    // unequal to any path, and QTRY_COMPARE keeps retrying until the started script has written
    // it.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Records what the desktop was asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL the desktop was asked to open, in call order.
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler calls this by name through Qt's meta-object system, so it
    // has to stay a slot and keep this signature.
    void open(const QUrl &url) { urls << url; }
};

} // namespace

void TestExport::gridGoesToSheetAsText()
{
    // QTemporaryDir deletes the folder and everything written into it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath("grid.xlsx");
    // The third grid column is hidden: sheet column C stays empty, D holds the fourth. E is a
    // number column: numbers go in as numbers, text that is none stays text.
    const QList<Column> cols{
        {"编码", true}, {"名称", true}, {"成本", false}, {"数量", true}, {"金额", true, Kind::Number, 3}};
    // Worked cases: " 001" becomes "001". "12.50 " in text column D stays the text "12.50". "
    // 12.50 " in number column E becomes the number 12.5. "   " writes no cell. "约十元" in E stays
    // text.
    const QList<QStringList> rows{{" 001", "  可乐 ", "secret", "12.50 ", " 12.50 "},
                                  {"0002", "雪碧", "x", "   ", "约十元"}};
    // The cell callback gets zero-based indices into the grid, including hidden columns; the sheet
    // places grid column c in sheet column c + 1.
    const Result r = writeXlsx(path, cols, int(rows.size()), [&](int row, int col) { return rows[row][col]; });
    QVERIFY2(r.ok(), qPrintable(r.error));
    // When a path is given, the result reports that same path.
    QCOMPARE(r.path, path);

    XlsxReader x;
    QVERIFY2(x.open(path), qPrintable(x.errorString()));
    QCOMPARE(x.sheetNames(), QStringList{"Sheet1"});
    QCOMPARE(x.text(1, 1), QStringLiteral("编码"));
    QCOMPARE(x.text(1, 2), QStringLiteral("名称"));
    QCOMPARE(x.text(1, 4), QStringLiteral("数量"));
    QCOMPARE(x.text(2, 1), QStringLiteral("001")); // leading blank gone, leading zeros kept
    QCOMPARE(x.text(2, 2), QStringLiteral("可乐"));
    QCOMPARE(x.text(2, 4), QStringLiteral("12.50")); // text, not the number 12.5
    QCOMPARE(x.text(3, 1), QStringLiteral("0002"));
    QVERIFY(!x.hasCell(3, 4)); // only blanks: nothing written
    for (int row = 1; row <= 3; ++row)
        QVERIFY2(!x.hasCell(row, 3), "a hidden grid column leaves its sheet column empty");
    // Three rows are one title row plus two data rows. Five columns count the hidden one, whose
    // sheet column stays empty.
    QCOMPARE(x.rowCount(), 3);
    QCOMPARE(x.columnCount(), 5);

    // Text columns carry the text format "@" on the column, the title cell and each data cell. A
    // spreadsheet program then keeps later typed values such as leading zeros as text.
    for (int col : {1, 2, 4}) {
        QCOMPARE(x.columnFormat(col), QStringLiteral("@"));
        QCOMPARE(x.cellFormat(1, col), QStringLiteral("@"));
        QCOMPARE(x.cellFormat(2, col), QStringLiteral("@"));
        QVERIFY(!x.isNumber(2, col));
    }
    // The hidden column gets no text format and keeps the default General.
    QCOMPARE(x.columnFormat(3), QStringLiteral("General"));
    QCOMPARE(x.columnFormat(5), QStringLiteral("0.000"));
    // A number column's title is still written as text in "@".
    QVERIFY(!x.isNumber(1, 5)); // the title
    QCOMPARE(x.cellFormat(1, 5), QStringLiteral("@"));
    QVERIFY(x.isNumber(2, 5));
    // The cell stores 12.5; the column's 0.000 format only changes how it is displayed.
    QCOMPARE(x.text(2, 5), QStringLiteral("12.5"));
    QCOMPARE(x.cellFormat(2, 5), QStringLiteral("0.000"));
    QVERIFY(!x.isNumber(3, 5));
    QCOMPARE(x.text(3, 5), QStringLiteral("约十元"));
}

void TestExport::progressAndCancel()
{
    QTemporaryDir dir;
    const QList<Column> cols{{"编码", true}};
    // Each cell holds its zero-based row number, so the last of 120 rows reads "119".
    auto cell = [](int row, int) { return QString::number(row); };

    QList<int> calls;
    // The progress callback gets (done, total) and the final 50 is the step. The expected calls
    // 50, 100, 120 show one report every 50 rows plus one at the end. Returning true lets the
    // export go on.
    Result r = writeXlsx(
        dir.filePath("all.xlsx"), cols, 120, cell,
        [&](int done, int total) {
            calls << done;
            return total == 120;
        },
        50);
    QVERIFY(r.ok());
    QCOMPARE(calls, (QList<int>{50, 100, 120}));
    XlsxReader x;
    QVERIFY(x.open(r.path));
    // 121 rows are the title plus 120 data rows.
    QCOMPARE(x.rowCount(), 121);
    QCOMPARE(x.text(121, 1), QStringLiteral("119"));

    const QString cancelled = dir.filePath("cancelled.xlsx");
    // done < 100 is true at 50 and false at 100, so the export stops at the second report.
    r = writeXlsx(
        cancelled, cols, 120, cell, [](int done, int) { return done < 100; }, 50);
    QCOMPARE(int(r.status), int(Status::Cancelled));
    // A cancelled result carries no path, and the partly written file is removed.
    QVERIFY(r.path.isEmpty());
    QVERIFY2(!QFile::exists(cancelled), "a cancelled export leaves no file");
}

void TestExport::unwritablePathFails()
{
    QTemporaryDir dir;
    // The missing folders are not created: the write fails and the result carries a message.
    const Result r = writeXlsx(dir.filePath("no/such/folder/x.xlsx"), {{"编码", true}}, 1,
                               [](int, int) { return QStringLiteral("1"); });
    QCOMPARE(int(r.status), int(Status::Failed));
    QVERIFY(!r.error.isEmpty());
}

void TestExport::freshPathsDoNotCollide()
{
    Fixture f;
    // With no path given, exportGrid chooses the file name itself. Even zero rows give a file,
    // which holds just the titles.
    const Result a = exportGrid({{"编码", true}}, 0, [](int, int) { return QString(); });
    const Result b = exportGrid({{"编码", true}}, 0, [](int, int) { return QString(); });
    QVERIFY(a.ok() && b.ok());
    // Two exports made one right after the other must not overwrite each other; exportNames shows
    // the _2 suffix that separates them.
    QVERIFY(a.path != b.path);
    QVERIFY(a.path.endsWith(".xlsx"));
    QVERIFY(QFile::exists(a.path) && QFile::exists(b.path));
    // These files are not in a QTemporaryDir, so they are removed by hand.
    QFile::remove(a.path);
    QFile::remove(b.path);
}

void TestExport::datasetWalkInShownOrder()
{
    Fixture f;
    // The leading blank in ' 张三' is trimmed on export, as checked in sheet row 3.
    f.exec("INSERT INTO kh (bm,mc,zk,ztbj) VALUES ('007',' 张三',0.9,'可用')");
    f.exec("INSERT INTO kh (bm,mc,zk,ztbj) VALUES ('1002','李四',1,'不可用')");
    Dataset *ds = DM1->AQkh1;
    ds->sqlClear();
    // bm<>'0' keeps out the fixture's own row, the one whose bm '0' is the duplicate in the list
    // framework tests.
    ds->sqlAdd("select * from kh where bm<>'0'");
    ds->open();
    // The export follows the dataset's sort. As strings, '1002' sorts above '007' in descending
    // order, so it lands in sheet row 2.
    ds->setSort("bm DESC");
    // With two rows, last() leaves recNo at 1. The check after the export shows that the walk puts
    // the cursor back.
    ds->last();

    QTemporaryDir dir;
    // The zk column is hidden, so sheet column B gets neither a title nor values. "nosuch" matches
    // no field: it keeps its title and writes no data cells.
    const QList<DatasetColumn> fields{
        {"bm", "会员卡号", true}, {"zk", "会员折扣", false}, {"mc", "会员姓名", true}, {"nosuch", "没有", true}};
    const Result r = exportDataset(ds, fields, dir.filePath("kh.xlsx"));
    QVERIFY2(r.ok(), qPrintable(r.error));
    // The dataset's controls are enabled again once the walk is done, whether it succeeded or
    // failed (see datasetFailures).
    QVERIFY(!ds->controlsDisabled());
    QCOMPARE(ds->recNo(), 1); // the walk does not move the cursor

    XlsxReader x;
    QVERIFY(x.open(r.path));
    QCOMPARE(x.text(1, 1), QStringLiteral("会员卡号"));
    QVERIFY(!x.hasCell(1, 2));
    QCOMPARE(x.text(1, 4), QStringLiteral("没有"));
    QCOMPARE(x.text(2, 1), QStringLiteral("1002"));
    QCOMPARE(x.text(3, 1), QStringLiteral("007"));
    QCOMPARE(x.text(3, 3), QStringLiteral("张三"));
    QVERIFY(!x.hasCell(3, 2));
    QVERIFY(!x.hasCell(2, 4));
}

// Identifiers stay text whatever digits they hold; money, quantities, prices and points are
// numbers with two decimals or as many as the column's values carry.
void TestExport::cellTypes_data()
{
    // Each row names an insert and the statement that reads it back, the field to export, and the
    // expected cell: whether it is a number, its text and its format.
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("select"); // the dataset's statement over the insert's table
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    const QString goods =
        "INSERT INTO sp (txm,ppgg,kcsl,kcjg,kcje,xj) VALUES ('0069012345678','可乐',12,3.3333,3523.65,3.5)";
    // zjf and zk are inserted as quoted strings yet expected as numbers, so the cell type follows
    // the field and not the literal.
    const QString member =
        "INSERT INTO kh (bm,mc,lxdh,zjf,zk,yb) VALUES ('007','张三','05718888','150','0.9','010000')";
    const QString slip = "INSERT INTO xsglz (dh,rq,hjje,hybm) VALUES ('202612120001','2026-12-12',-35.5,'0')";
    QTest::newRow("barcode") << goods << "select * from sp"
                             << "txm" << false << "0069012345678"
                             << "@";
    QTest::newRow("stock value") << goods << "select * from sp"
                                 << "kcje" << true << "3523.65"
                                 << "0.00";
    QTest::newRow("quantity") << goods << "select * from sp"
                              << "kcsl" << true << "12"
                              << "0.00";
    // The values carry four decimals, so the format widens from the default 0.00 to 0.0000.
    QTest::newRow("unit cost of four decimals") << goods << "select * from sp"
                                                << "kcjg" << true << "3.3333"
                                                << "0.0000";
    QTest::newRow("card number") << member << "select * from kh where bm<>'0'"
                                 << "bm" << false << "007"
                                 << "@";
    QTest::newRow("phone number") << member << "select * from kh where bm<>'0'"
                                  << "lxdh" << false << "05718888"
                                  << "@";
    QTest::newRow("postcode") << member << "select * from kh where bm<>'0'"
                              << "yb" << false << "010000"
                              << "@";
    QTest::newRow("points") << member << "select * from kh where bm<>'0'"
                            << "zjf" << true << "150"
                            << "0.00";
    QTest::newRow("discount") << member << "select * from kh where bm<>'0'"
                              << "zk" << true << "0.9"
                              << "0.00";
    QTest::newRow("slip number of digits") << slip << "select * from xsglz"
                                           << "dh" << false << "202612120001"
                                           << "@";
    QTest::newRow("negative amount") << slip << "select * from xsglz"
                                     << "hjje" << true << "-35.5"
                                     << "0.00";
    QTest::newRow("date") << slip << "select * from xsglz"
                          << "rq" << false << "2026-12-12"
                          << "@";
    // Fields of no table column: by what they hold.
    QTest::newRow("a sum") << goods << "select txm, sum(kcje) as zje from sp group by txm"
                           << "zje" << true << "3523.65"
                           << "0.00";
    QTest::newRow("a joined code") << goods << "select txm || '' as code from sp"
                                   << "code" << false << "0069012345678"
                                   << "@";
}

void TestExport::cellTypes()
{
    QFETCH(QString, insert);
    QFETCH(QString, select);
    QFETCH(QString, code);
    QFETCH(bool, number);
    QFETCH(QString, text);
    QFETCH(QString, format);
    Fixture f;
    f.exec(insert);
    // The table name is the word after " from ". For example, "select txm, sum(kcje) as zje from
    // sp group by txm" gives "sp".
    const QString table = select.section(" from ", 1).section(' ', 0, 0);
    // A dataset of the test's own on DM1's connection, so the shared datasets are not touched.
    Dataset ds(*DM1->ADOC1, "AQtest", table, select);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QTemporaryDir dir;
    // {} passes no progress callback.
    const Result r = exportDataset(&ds, {{code, "值", true}}, dir.filePath("t.xlsx"), {});
    QVERIFY2(r.ok(), qPrintable(r.error));
    XlsxReader x;
    QVERIFY(x.open(r.path));
    QCOMPARE(x.isNumber(2, 1), number);
    QCOMPARE(x.text(2, 1), text);
    QCOMPARE(x.cellFormat(2, 1), format);
    // The column format matches the format of its data cell.
    QCOMPARE(x.columnFormat(1), format);
    QVERIFY(!x.isNumber(1, 1));
}

// The stock list's value column sums in a spreadsheet to the list's own total.
void TestExport::stockValueSums()
{
    Fixture f;
    // The kcje values are 125, 3398.65 and 0, which add up to 3523.65. The codes keep their
    // leading zeros.
    f.exec("INSERT INTO sp (txm,ppgg,dw,kcsl,kcjg,kcje,xj) VALUES ('001','毛巾','条',10,12.5,125,15),"
           "('0069012345678','可乐','瓶',1000,3.39865,3398.65,3.5),('003','旧货','个',0,0,0,1)");
    TFkcfx1 w;
    w.show();
    QString path;
    // Replacing the file opener catches the workbook's path instead of starting a desktop program.
    // The scope guard below puts back the default opener with an empty function.
    ListWindow::setFileOpener([&](const QString &p) {
        path = p;
        return Opened::Yes;
    });
    const auto restore = qScopeGuard([] { ListWindow::setFileOpener({}); });
    QVERIFY(w.exportGrid());
    XlsxReader x;
    QVERIFY(x.open(path));
    // gridColumn is zero-based and the reader is one-based, hence the + 1.
    const int value = w.gridColumn("kcje") + 1;
    const int code = w.gridColumn("txm") + 1;
    QCOMPARE(x.text(1, value), QStringLiteral("库存金额"));
    Money sum;
    QStringList codes;
    for (int row = 2; row <= x.rowCount(); ++row) {
        QVERIFY2(x.isNumber(row, value), qPrintable(x.text(row, value)));
        QVERIFY(!x.isNumber(row, code));
        // The values are added up as Money parsed from the cell text, so the total is compared
        // exactly, without floating-point drift.
        sum += Money::parse(x.text(row, value));
        codes << x.text(row, code);
    }
    QCOMPARE(sum.toPlain(), QStringLiteral("3523.65"));
    // The codes come out in the list's order and as text, with their leading zeros intact.
    QCOMPARE(codes, (QStringList{"001", "0069012345678", "003"}));
    QCOMPARE(x.columnFormat(value), QStringLiteral("0.00"));
    QCOMPARE(x.columnFormat(w.gridColumn("kcjg") + 1), QStringLiteral("0.0000"));
}

void TestExport::datasetFailures()
{
    Fixture f;
    Dataset *ds = DM1->AQkh1;
    QTemporaryDir dir;
    const QList<DatasetColumn> fields{{"bm", "会员卡号", true}};

    ds->close();
    // A closed dataset makes the export fail with a status instead of walking it.
    QCOMPARE(int(exportDataset(ds, fields, dir.filePath("closed.xlsx")).status), int(Status::Failed));

    // Someone re-queries the list while window messages run: the export stops cleanly.
    for (int i = 0; i < 30; ++i)
        f.exec("INSERT INTO kh (bm,mc) VALUES (:bm,'x')", {{"bm", QString::number(100 + i)}});
    ds->sqlClear();
    ds->sqlAdd("select * from kh");
    ds->open();
    const QString path = dir.filePath("requeried.xlsx");
    const Result r = exportDataset(
        ds, fields, path,
        [&](int, int) {
            ds->close();
            ds->sqlClear();
            ds->sqlAdd("select * from kh where bm='0'");
            ds->open();
            return true;
        },
        10);
    QCOMPARE(int(r.status), int(Status::Failed));
    // The failed export removes its partial file.
    QVERIFY(!QFile::exists(path));
    QVERIFY2(!ds->controlsDisabled(), "controls are resumed after a failed export");
}

void TestExport::exportNames_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    // The name is the title, "_", the date and the hour and minute of `when`, then ".xlsx". The
    // seconds of `when` are dropped.
    QTest::newRow("list title") << "商品资料"
                                << "商品资料_20261212_1030.xlsx";
    QTest::newRow("brackets stay") << "本店欠款（采购应付）"
                                   << "本店欠款（采购应付）_20261212_1030.xlsx";
    QTest::newRow("separators go") << "a/b\\c:d*e?\"f<g>h|i"
                                   << "a_b_c_d_e__f_g_h_i_20261212_1030.xlsx";
    // A blank title falls back to 导出.
    QTest::newRow("blank") << "  "
                           << "导出_20261212_1030.xlsx";
    // A title that starts with a dot gets the 导出 prefix, so the file name does not start with a
    // dot.
    QTest::newRow("no hidden file") << "..x"
                                    << "导出..x_20261212_1030.xlsx";
}

void TestExport::exportNames()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QDateTime when(QDate(2026, 12, 12), QTime(10, 30, 59));
    const QString first = exportPath(what, when, dir.path());
    QCOMPARE(first, dir.filePath(expected));
    // Two exports in the same minute keep both files.
    QFile(first).open(QIODevice::WriteOnly);
    QCOMPARE(exportPath(what, when, dir.path()), dir.filePath(QString(expected).replace(".xlsx", "_2.xlsx")));
}

void TestExport::goodsListExportIsFoundAgain()
{
    Fixture f;
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw,xj,ztbj) VALUES ('饮料','6901234567892','可乐','瓶',3,'打折')");
    TFsp1 w;
    w.show();
    QStringList opened;
    // The opener reads `outcome` by reference, so the loop below can change what it reports.
    Opened outcome = Opened::Yes;
    ListWindow::setFileOpener([&](const QString &p) {
        opened << p;
        return outcome;
    });
    const auto restore = qScopeGuard([] { ListWindow::setFileOpener({}); });

    // Opened or not, the message says where the file is and offers its folder.
    UrlCatcher desktop;
    // file: URLs go to the catcher instead of the real desktop; the guard removes the handler
    // again.
    QDesktopServices::setUrlHandler("file", &desktop, "open");
    const auto restoreDesktop = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    // Answering with the action presses the message's 打开文件夹 button, which opens the folder checked
    // below.
    f.msgs.answer(Msg::Answer::Action);
    QVERIFY(w.exportGrid());
    // Exports go into the 导出数据 subfolder of the fixture's folder.
    const QDir folder(QDir(f.folder()).filePath("导出数据"));
    const QString first = folder.filePath("商品资料_20261212_1030.xlsx");
    QCOMPARE(opened, QStringList{first});
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Information));
    QCOMPARE(int(f.msgs.last().buttons), int(Msg::Buttons::OkAndAction));
    QCOMPARE(f.msgs.last().action, QStringLiteral("打开文件夹"));
    // The path in the message uses the platform's native separators.
    QCOMPARE(f.msgs.lastText(), "数据已导出到文件：\n" + QDir::toNativeSeparators(first));
    QCOMPARE(desktop.urls, QList<QUrl>{QUrl::fromLocalFile(folder.absolutePath())});
    XlsxReader x;
    QVERIFY(x.open(first));
    QCOMPARE(x.text(1, 1), QStringLiteral("编码"));
    QCOMPARE(x.text(2, 1), QStringLiteral("6901234567892"));
    QCOMPARE(x.columnFormat(1), QStringLiteral("@"));
    // The barcode shows whole: 13 digits and the cell's margins.
    QVERIFY2(x.columnWidth(1) >= 15, qPrintable(QString::number(x.columnWidth(1))));
    // A short column keeps at least the width of its Chinese title.
    QVERIFY(x.columnWidth(3) >= 6); // 单位

    // Not surely opened, with or without a program: the file is still there and the message
    // says where.
    // OK leaves the folder closed.
    for (Opened o : {Opened::NoProgram, Opened::NotConfirmed}) {
        f.msgs.clear();
        outcome = o;
        QVERIFY(w.exportGrid());
        QVERIFY(QFile::exists(opened.last()));
        QCOMPARE(f.msgs.shown().size(), 1);
        QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
        QCOMPARE(f.msgs.last().action, QStringLiteral("打开文件夹"));
        QVERIFY2(
            f.msgs.lastText().startsWith("数据已导出到文件：\n" + QDir::toNativeSeparators(opened.last()) + "\n\n"),
            qPrintable(f.msgs.lastText()));
    }
    QCOMPARE(desktop.urls.size(), 1);
    // The first export in this minute was the bare name, then _2 for NoProgram and _3 for
    // NotConfirmed.
    QCOMPARE(opened.last(), folder.filePath("商品资料_20261212_1030_3.xlsx"));

#ifndef Q_OS_WIN
    // The desktop's own opener with a spreadsheet program installed but no association for
    // the file: it fails, and the operator is told where the file is.
    QTemporaryDir bin;
    // A spreadsheet program exits 0, but the desktop opener exits 3.
    fakePrograms(bin.path(), "localc=0 xdg-open=3");
    const QByteArray oldPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", oldPath); });
    // PATH holds only the fake programs, so the real desktop tools cannot be started; the guard
    // puts the old PATH back.
    qputenv("PATH", bin.path().toLocal8Bit());
    // An empty function puts back the default opener, which runs the desktop's own program.
    ListWindow::setFileOpener({});
    f.msgs.clear();
    QVERIFY(w.exportGrid());
    const QString fourth = folder.filePath("商品资料_20261212_1030_4.xlsx");
    // The desktop opener was started with the fourth file of the minute.
    QCOMPARE(readAll(bin.filePath("xdg-open.arg")), fourth);
    QCOMPARE(f.msgs.shown().size(), 1);
    QVERIFY2(f.msgs.lastText().startsWith("数据已导出到文件：\n" + QDir::toNativeSeparators(fourth)),
             qPrintable(f.msgs.lastText()));
#endif
}

// Whether the desktop surely opened the file, from what its programs report.
void TestExport::openerOutcome_data()
{
    // For each row: which fake programs are on PATH, the Opened result expected, and which program
    // should have received the file (empty when none may run).
    QTest::addColumn<QString>("programs");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("startedWithFile");
    // The desktop opener is present but no spreadsheet program is, so nothing is started and the
    // result is NoProgram.
    QTest::newRow("no spreadsheet program") << "xdg-open=0" << int(Opened::NoProgram) << "";
    QTest::newRow("program, no desktop opener") << "localc=0" << int(Opened::NotConfirmed) << "localc";
    QTest::newRow("opener: no method available") << "localc=0 xdg-open=3" << int(Opened::NotConfirmed) << "xdg-open";
    QTest::newRow("opener opened it") << "soffice=0 xdg-open=0" << int(Opened::Yes) << "xdg-open";
    // The opener keeps running, so there is no exit status to read and the result stays
    // NotConfirmed.
    QTest::newRow("opener does not report") << "localc=0 xdg-open=hang" << int(Opened::NotConfirmed) << "xdg-open";
}

void TestExport::openerOutcome()
{
#ifdef Q_OS_WIN
    // On Windows the desktop reports the result itself, so there are no programs to fake.
    QSKIP("the desktop answers for itself there");
#endif
    QFETCH(QString, programs);
    QFETCH(int, expected);
    QFETCH(QString, startedWithFile);
    QTemporaryDir bin;
    fakePrograms(bin.path(), programs);
    const QByteArray oldPath = qgetenv("PATH");
    const auto restore = qScopeGuard([&] { qputenv("PATH", oldPath); });
    qputenv("PATH", bin.path().toLocal8Bit());

    // The file does not have to exist; only the path passed to the programs is compared.
    const QString file = bin.filePath("x.xlsx");
    QCOMPARE(int(openWithDesktop(file, 500)), expected);
    if (startedWithFile.isEmpty())
        QVERIFY(QDir(bin.path()).entryList({"*.arg"}, QDir::Files).isEmpty());
    else
        QTRY_COMPARE(readAll(bin.filePath(startedWithFile + ".arg")), file);
}

KTEST_REGISTER(TestExport)
#include "tst_export.moc"
