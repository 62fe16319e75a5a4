// Spreadsheet import: the rules per table, the failures that add nothing, the templates and
// the import dialog.
#include "fixture.h"
#include "masterdata/spreadsheetimport.h"
#include "masterdata/xlsimport.h"
#include "store/datamodule.h"
#include "testmain.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "devices/xlsxexport.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <freexl.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace XlsImport;

namespace {

QString dataFile(const QString &name)
{
    // Test workbooks sit in the data folder beside this source file, found through __FILE__, so
    // the tests run from any build directory.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("data/") + name);
}

QString templateFile(const QString &name)
{
    // The templates are read from resources/templates, two folders above this source.
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .filePath(QStringLiteral("../../resources/templates/") + name);
}

// A row of worksheet "Sheet1" (from 1), read straight through FreeXL: a text cell as its text,
// a number as "#" and its value; `rows` tells how many rows the sheet has.
QStringList sheetRowOf(const QString &path, int row, unsigned int *rows = nullptr)
{
    // Returns an empty list when the file does not open, its first sheet is not named Sheet1, or
    // row lies past the sheet's row count; *rows is written only when all of these checks pass.
    QStringList out;
    const void *h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) == FREEXL_OK) {
        const char *name = nullptr;
        unsigned int count = 0;
        unsigned short cols = 0;
        if (freexl_get_worksheet_name(h, 0, &name) == FREEXL_OK && QString::fromUtf8(name) == "Sheet1" &&
            freexl_select_active_worksheet(h, 0) == FREEXL_OK &&
            freexl_worksheet_dimensions(h, &count, &cols) == FREEXL_OK && unsigned(row) <= count) {
            if (rows)
                *rows = count;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                // FreeXL counts rows and columns from 0, hence row − 1.
                freexl_get_cell_value(h, unsigned(row - 1), c, &v);
                // Text comes back bare, numbers come back with a leading "#", and any other cell
                // comes back as "?". A heading stored as a number would therefore not match its
                // text.
                if (v.type == FREEXL_CELL_SST_TEXT || v.type == FREEXL_CELL_TEXT)
                    out << QString::fromUtf8(v.value.text_value);
                else if (v.type == FREEXL_CELL_DOUBLE)
                    out << "#" + QString::number(v.value.double_value);
                else if (v.type == FREEXL_CELL_INT)
                    out << "#" + QString::number(v.value.int_value);
                else
                    out << QStringLiteral("?");
            }
        }
    }
    freexl_close(h);
    return out;
}

QVariant cell(Fixture &f, const QString &table, const QString &where, const QString &column)
{
    // column, table and where are pasted into the SQL as given, so callers write their own
    // quoting.
    return f.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where));
}

// A workbook of the given cells only ({row, column, text}, counted from 1), however far
// apart: the sheet then claims every row and column up to its last cell.
struct SheetCell
{
    int row;
    int col;
    QString text;
    // Defaults to false, so a cell written with three values is text.
    bool number = false; // a number cell of the value `text`
};
bool writeSparse(const QString &path, const QList<SheetCell> &cells)
{
    // libxlsxwriter stores only the cells it is given. A cell at a far row keeps the file small
    // while the sheet's dimensions stretch to it.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    for (const SheetCell &c : cells) {
        if (c.number)
            worksheet_write_number(ws, lxw_row_t(c.row - 1), lxw_col_t(c.col - 1), c.text.toDouble(), nullptr);
        else
            worksheet_write_string(ws, lxw_row_t(c.row - 1), lxw_col_t(c.col - 1), c.text.toUtf8().constData(),
                                   nullptr);
    }
    // workbook_close writes the file out, and its result decides success.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// The headings of a mode in row 1, from column A.
QList<SheetCell> headingCells(const QString &mode)
{
    QList<SheetCell> out;
    for (const Heading &h : headingsOf(mode))
        out << SheetCell{1, int(out.size()) + 1, h.text};
    return out;
}

// A row of a mode's sheet: "heading=text" pairs, "heading#=number" for a number cell.
QList<SheetCell> sheetRow(const QString &mode, int row, const QStringList &pairs)
{
    QList<SheetCell> out;
    QStringList headings;
    for (const Heading &h : headingsOf(mode))
        headings << h.text;
    for (const QString &p : pairs) {
        QString heading = p.section('=', 0, 0);
        const bool number = heading.endsWith('#');
        if (number)
            heading.chop(1);
        // The column is the heading's place in headingsOf, counted from 1 to match headingCells.
        out << SheetCell{row, int(headings.indexOf(heading)) + 1, p.section('=', 1), number};
    }
    return out;
}

// Peak resident memory in MB: of this program (RUSAGE_SELF), or of the largest child it
// has waited for, the reader (RUSAGE_CHILDREN).
long peakMb(int who)
{
    struct rusage u = {};
    getrusage(who, &u);
    // On Linux ru_maxrss is in kilobytes, hence / 1024. It is a peak that never falls, so callers
    // compare before and after.
    return u.ru_maxrss / 1024;
}

} // namespace

// Registers SheetCell so that QList<SheetCell> can serve as a QTest data column.
Q_DECLARE_METATYPE(SheetCell)

// Records what the desktop was asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Must stay a slot named open, since QDesktopServices::setUrlHandler calls it by that name.
    void open(const QUrl &url) { urls << url; }
};

class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void goodsAsTheyStandAndTwiceDoubles();
    void suppliersSkipNamesAlreadyThere();
    void membersSkipCardsAndKeepEmptyFlag();
    void giftsAreSummed();
    void failuresAddNothing_data();
    void failuresAddNothing();
    void rowErrorsNameRowAndColumn_data();
    void rowErrorsNameRowAndColumn();
    void templatesHoldTheHeadings();
    void exportedGoodsListImportsAgain();
    void mutatedWorkbooksNeverHalfImport();
    void sparseSheetsCostTheirData_data();
    void sparseSheetsCostTheirData();
    void sheetBeyondTheBoundIsRefused();

    void dialogLayoutAndShow();
    void dialogImportsOnEnterAndCloses();
    void dialogFailureStaysOpen_data();
    void dialogFailureStaysOpen();
    void dialogEnterOnBlankChoosesFile();
    void dialogReconnectFailure();
    void dialogOpensTemplate();
};

void TestImport::goodsAsTheyStandAndTwiceDoubles()
{
    Fixture f;
    // Result gives ok and error, the inserted and skipped counts, the row count of the reopened
    // list, and the gift sums, as these tests read them.
    Result r = importSheet("sp", dataFile("sp.xls"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.inserted, 2); // the blank row between them is passed over
    QCOMPARE(f.count("sp"), 2);
    // The goods' categories join the category list, once each; open trees follow it.
    const QString imported = f.joined("SELECT DISTINCT lb FROM sp WHERE lb IS NOT NULL ORDER BY lb");
    QVERIFY(!imported.isEmpty());
    QCOMPARE(f.joined("SELECT lb FROM lb ORDER BY lb"), imported);
    // The category dataset is reopened, so trees built on it see the new entries.
    QVERIFY(DM1->AQlb1->active());

    // A barcode typed as a number comes in as its digits, without ".0".
    QCOMPARE(cell(f, "sp", "ppgg='可乐 500ml'", "txm").toString(), QStringLiteral("6901234567890"));
    QCOMPARE(cell(f, "sp", "txm='6901234567890'", "kcje").toDouble(), 200.0);
    QCOMPARE(cell(f, "sp", "txm='6901234567890'", "jet").toDouble(), 0.01);
    QCOMPARE(cell(f, "sp", "txm='6901234567890'", "bz").toString(), QString());
    // A code typed as text keeps its leading zero; a price typed as text counts as a number;
    // an empty stock value stays empty, never derived from quantity and cost.
    QCOMPARE(cell(f, "sp", "txm='001'", "ppgg").toString(), QStringLiteral("毛巾"));
    QCOMPARE(cell(f, "sp", "txm='001'", "xj").toDouble(), 12.5);
    QVERIFY(cell(f, "sp", "txm='001'", "kcje").isNull());
    QCOMPARE(cell(f, "sp", "txm='001'", "bz").toString(), QStringLiteral("/pics/a.jpg"));
    QCOMPARE(cell(f, "sp", "txm='001'", "ztbj").toString(), QStringLiteral("不打折"));
    // Each goods gets the pinyin code of its name.
    QCOMPARE(f.joined("SELECT pym FROM sp ORDER BY id"), QStringLiteral("KL500ML,MJ"));

    QVERIFY(DM1->AQsp1->active());
    // After an import the goods list is reopened on the whole table, whatever query it had before.
    QCOMPARE(DM1->AQsp1->sqlText(), QStringLiteral("select * from sp"));
    QCOMPARE(r.count, 2);

    r = importSheet("sp", dataFile("sp.xls"));
    QVERIFY(r.ok);
    QCOMPARE(f.count("sp"), 4); // goods have no duplicate check
    // The second import adds no category twice.
    QCOMPARE(f.joined("SELECT lb FROM lb ORDER BY lb"), imported);
    QCOMPARE(r.count, 4);
    // The list shows the table in its natural order.
    QCOMPARE(DM1->AQsp1->textAt(0, "txm"), QStringLiteral("6901234567890"));
    QCOMPARE(DM1->AQsp1->textAt(3, "txm"), QStringLiteral("001"));
}

void TestImport::suppliersSkipNamesAlreadyThere()
{
    Fixture f;
    // The sheet's columns stand in another order than the template's.
    Result r = importSheet("ghs", dataFile("ghs.xls"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.inserted, 2);
    // Columns are found by their heading text, not by position, so the reordered sheet still fills
    // lxr, lxdh, bz and yhzh.
    QCOMPARE(cell(f, "ghs", "mc='华联供货'", "lxr").toString(), QStringLiteral("王经理"));
    QCOMPARE(cell(f, "ghs", "mc='华联供货'", "lxdh").toString(), QStringLiteral("13800000000"));
    QCOMPARE(cell(f, "ghs", "mc='华联供货'", "bz").toString(), QStringLiteral("月结"));
    // The 16-digit account number comes in whole, as text.
    QCOMPARE(cell(f, "ghs", "mc='华联供货'", "yhzh").toString(), QStringLiteral("6222000011112222"));

    // The second import finds both names already in ghs and skips both rows.
    r = importSheet("ghs", dataFile("ghs.xls"));
    QVERIFY(r.ok);
    QCOMPARE(r.inserted, 0);
    QCOMPARE(r.skipped, 2);
    QCOMPARE(f.count("ghs"), 2);
    // The supplier list is reopened and shows both rows.
    QCOMPARE(DM1->AQghs1->recordCount(), 2);
}

void TestImport::membersSkipCardsAndKeepEmptyFlag()
{
    Fixture f;
    const Result r = importSheet("kh", dataFile("kh.xls"));
    QVERIFY2(r.ok, qPrintable(r.error));
    // Card "0" is the walk-in customer already there; 1001 comes twice in the sheet.
    QCOMPARE(r.inserted, 2);
    QCOMPARE(r.skipped, 2);
    // The walk-in card 0 plus the two imported members.
    QCOMPARE(f.count("kh"), 3);
    QCOMPARE(cell(f, "kh", "bm='0'", "mc").toString(), QStringLiteral("无卡顾客"));
    QCOMPARE(cell(f, "kh", "bm='1001'", "mc").toString(), QStringLiteral("张三"));
    QCOMPARE(cell(f, "kh", "bm='1001'", "zk").toDouble(), 0.9);
    // csrq keeps an eight-digit form and kkrq a dashed form; a date cell is written in its
    // column's form.
    QCOMPARE(cell(f, "kh", "bm='1001'", "csrq").toString(), QStringLiteral("19810205"));
    QCOMPARE(cell(f, "kh", "bm='1001'", "kkrq").toString(), QStringLiteral("2026-01-02")); // a date cell
    QCOMPARE(cell(f, "kh", "bm='1001'", "ztbj").toString(), QStringLiteral("可用"));
    QCOMPARE(cell(f, "kh", "bm='1001'", "pym").toString(), QStringLiteral("ZS"));
    // A card typed as a number; an empty usable flag stays empty, stored as every blank is.
    QCOMPARE(cell(f, "kh", "bm='1002'", "kkrq").toString(), QStringLiteral("2026-02-03"));
    const QVariant flag = cell(f, "kh", "bm='1002'", "ztbj");
    QVERIFY(flag.isNull());
    QCOMPARE(f.count("kh", "bm='1002' AND ztbj IS :blank", {{"blank", QString()}}), 1);
    QCOMPARE(r.count, 3);
}

void TestImport::giftsAreSummed()
{
    Fixture f;
    // A gift already in the table with sl 1.25 and je 2.5 shows that the sums cover the whole
    // table: the sheet supplied 13.5 and 60.
    f.exec("INSERT INTO zp (txm,ppgg,dw,sl,jg,je,jfjs) VALUES ('Z0','旧礼品','个',1.25,2,2.5,10)");
    const Result r = importSheet("zp", dataFile("zp.xls"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.inserted, 2);
    // Counts the gift that was already there, 1 + 2.
    QCOMPARE(r.count, 3);
    QCOMPARE(r.sumSl.toPlain(), QStringLiteral("14.75"));
    QCOMPARE(r.sumJe.toPlain(), QStringLiteral("62.5"));
    // The gift dataset's controls are enabled again after the import.
    QVERIFY(!DM1->AQzp1->controlsDisabled());
    // A gift with no code gets 无, as goods do in the editor.
    QCOMPARE(cell(f, "zp", "ppgg='雨伞'", "txm").toString(), QStringLiteral("无"));
    QCOMPARE(cell(f, "zp", "ppgg='雨伞'", "jfjs").toDouble(), 300.0);
    QCOMPARE(cell(f, "zp", "ppgg='雨伞'", "pym").toString(), QStringLiteral("YS"));
}

void TestImport::failuresAddNothing_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("error"); // how the reason begins
    // Several unreadable inputs share the single message from tooLargeOrDamaged, which is matched
    // as a prefix.
    const QString broken = tooLargeOrDamaged();
    QTest::newRow("missing file") << "ghs"
                                  << "no-such.xls"
                                  << "找不到文件：";
    QTest::newRow("damaged file") << "sp"
                                  << "damaged.xls" << broken;
    // TEXT, DAMAGED_XLSX, HANG and NONSENSE name no file in data; the test builds each of them.
    QTest::newRow("text file") << "sp"
                               << "TEXT" << broken;
    QTest::newRow("sheet not named Sheet1") << "ghs"
                                            << "ghs_othersheet.xls"
                                            << "无法读取Excel文件：";
    QTest::newRow("heading missing") << "ghs"
                                     << "ghs_noheading.xls"
                                     << "第1行缺少列标题“备注”";
    QTest::newRow("text in a number column") << "sp"
                                             << "sp_textnumber.xls"
                                             << "第3行“库存数量”：“十个”不是有效的数值";
    QTest::newRow("sheet of another table") << "kh"
                                            << "ghs.xls"
                                            << "第1行缺少列标题“会员卡号”";
    // dw is no mode, so no table is touched; the check is made on ghs instead.
    QTest::newRow("unknown mode") << "dw"
                                  << "ghs.xls"
                                  << "未知的导入方式：dw";
    // Two bytes changed in a member sheet used to crash the workbook library inside the
    // program itself.
    QTest::newRow("workbook that crashes the reader") << "kh"
                                                      << "kh_crash.xls" << broken;
    QTest::newRow("xlsx with a row number past the sheet") << "ghs"
                                                           << "ghs_bigrow.xlsx" << broken;
    QTest::newRow("damaged xlsx") << "ghs"
                                  << "DAMAGED_XLSX" << broken;
    // The reader sleeps for 600 seconds, so this row ends in time only because importSheet stops
    // waiting for it.
    QTest::newRow("reader that hangs") << "ghs"
                                       << "HANG" << broken;
    QTest::newRow("reader that talks nonsense") << "ghs"
                                                << "NONSENSE"
                                                << "读表程序的输出无法识别";
}

void TestImport::failuresAddNothing()
{
    QFETCH(QString, mode);
    QFETCH(QString, file);
    QFETCH(QString, error);
    Fixture f;
    QString path = dataFile(file);
    if (file == "TEXT") {
        // The text file is given a .xls name, so only its content can cause the refusal.
        path = QDir(f.folder()).filePath("不是表格.xls");
        QFile t(path);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("类别,编码\n食品,001\n");
    }
    QScopedPointer<QTemporaryDir> fake;
    if (file == "DAMAGED_XLSX") {
        // A good workbook cut short.
        path = QDir(f.folder()).filePath("厂商.xlsx");
        // A one-column workbook is written and then cut to half its size, which truncates the
        // archive inside it.
        QVERIFY(XlsxExport::writeXlsx(path, {{"名称"}}, 1, [](int, int) { return QStringLiteral("甲"); }).ok());
        QFile t(path);
        QVERIFY(t.open(QIODevice::ReadWrite));
        QVERIFY(t.resize(t.size() / 2));
    } else if (file == "HANG" || file == "NONSENSE") {
        // Stand-in readers: one that never ends, one whose output is no sheet.
        fake.reset(new QTemporaryDir);
        const QString script = fake->filePath("reader.sh");
        QFile t(script);
        QVERIFY(t.open(QIODevice::WriteOnly));
        // One script sleeps for 600 seconds; the other prints a rows array whose entry holds no
        // cell values.
        t.write(file == "HANG" ? "#!/bin/sh\nexec sleep 600\n" : "#!/bin/sh\necho '{\"rows\":[[1,{}]]}'\n");
        t.close();
        // The script must be executable for the import to start it.
        t.setPermissions(t.permissions() | QFileDevice::ExeOwner);
        // KESTRELO_SHEET_READER makes importSheet run the script as its reader. path is a good
        // sheet, so only the reader's behaviour can fail.
        qputenv("KESTRELO_SHEET_READER", QFile::encodeName(script));
        path = dataFile("ghs.xls");
    }
    // The guard unsets the variable on every exit, including a failed check, so later rows get the
    // normal reader.
    auto restoreReader = qScopeGuard([] { qunsetenv("KESTRELO_SHEET_READER"); });
    const QString table = isMode(mode) ? mode : QStringLiteral("ghs");
    // One row is added with default values, so before is 1 and the list's count shows that the
    // reopen covered the existing row.
    f.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
    const int before = f.count(table);

    const Result r = importSheet(mode, path);
    QVERIFY(!r.ok);
    QVERIFY(!r.error.isEmpty());
    QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
    QCOMPARE(r.inserted, 0);
    QCOMPARE(f.count(table), before);
    // A failed import leaves no transaction open, and the count above shows its inserts are gone.
    QCOMPARE(DM1->ADOC1->transactionDepth(), 0);
    if (isMode(mode)) {
        // The list is reopened on the whole table also after a failure.
        Dataset *ds = listDatasetOf(mode);
        QVERIFY(ds->active());
        QCOMPARE(ds->recordCount(), before);
        QCOMPARE(r.count, before);
    }
}

// A refused row is named as the spreadsheet numbers it, with its column and what was
// expected; nothing is added. The template's example row is passed over, whatever it holds.
void TestImport::rowErrorsNameRowAndColumn_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<SheetCell>>("cells");
    QTest::addColumn<QString>("detail"); // empty: the import succeeds
    QTest::addColumn<int>("inserted");
    const QStringList goods{"类别=饮料", "编码=001", "商品名称=可乐", "单位=瓶"};
    // sp adds category, code, name and unit to each goods row, so a row can fail only on the extra
    // field it carries.
    const auto sp = [&](int row, const QStringList &more) { return sheetRow("sp", row, goods + more); };
    // Row 2 is valid and row 7 is not; row 2 is not added either. The message uses the
    // spreadsheet's own row number, empty rows between included.
    QTest::newRow("price in words, rows apart")
        << "sp" << (headingCells("sp") << sp(2, {"销售单价=3.5"}) << sp(7, {"销售单价=三块五"}))
        << "第7行“销售单价”：“三块五”不是有效的数值" << 0;
    QTest::newRow("a unit after the number")
        << "sp" << (headingCells("sp") << sp(2, {"库存数量=10个"})) << "第2行“库存数量”：“10个”不是有效的数值" << 0;
    // A trailing # writes a number cell, so the range check covers number cells as well as number
    // text.
    QTest::newRow("number cell out of range") << "sp" << (headingCells("sp") << sp(2, {"库存金额#=100000000000"}))
                                              << "第2行“库存金额”：“100000000000”超出数值范围" << 0;
    QTest::newRow("number text out of range") << "sp" << (headingCells("sp") << sp(3, {"采购单价=12345678901.5"}))
                                              << "第3行“采购单价”：“12345678901.5”超出数值范围" << 0;
    QTest::newRow("goods without a name")
        << "sp" << (headingCells("sp") << sheetRow("sp", 2, {"编码=001", "销售单价=3"})) << "第2行“商品名称”：不能为空"
        << 0;
    QTest::newRow("gift without a name") << "zp"
                                         << (headingCells("zp")
                                             << sheetRow("zp", 4, {"编码=Z1", "赠品名称=  ", "所需积分#=100"}))
                                         << "第4行“赠品名称”：不能为空" << 0;
    QTest::newRow("birthday that is no date")
        << "kh" << (headingCells("kh") << sheetRow("kh", 2, {"会员卡号=1001", "出生日期=19810230"}))
        << "第2行“出生日期”：“19810230”不是有效的日期，应写作19810205" << 0;
    QTest::newRow("opening day in another form")
        << "kh" << (headingCells("kh") << sheetRow("kh", 2, {"会员卡号=1001", "开卡日期=2026/01/02"}))
        << "第2行“开卡日期”：“2026/01/02”不是有效的日期，应写作2026-01-02" << 0;
    QTest::newRow("postcode too long") << "ghs"
                                       << (headingCells("ghs") << sheetRow("ghs", 2, {"名称=华联", "邮政编码=1000000"}))
                                       << "第2行“邮政编码”：“1000000”过长，最多6个字符" << 0;
    QTest::newRow("example row passed over")
        << "sp"
        << (headingCells("sp") << sheetRow("sp", 2, {"类别=【示例】饮料", "商品名称=", "销售单价=3.50元"})
                               << sp(3, {"销售单价=3.5"}))
        << QString() << 1;
    QTest::newRow("dates in the other form are kept in the column's")
        << "kh"
        << (headingCells("kh") << sheetRow("kh", 2, {"会员卡号=1001", "出生日期=1981-02-05", "开卡日期=20260102"}))
        << QString() << 1;
}

void TestImport::rowErrorsNameRowAndColumn()
{
    QFETCH(QString, mode);
    QFETCH(QList<SheetCell>, cells);
    QFETCH(QString, detail);
    QFETCH(int, inserted);
    Fixture f;
    const QString path = QDir(f.folder()).filePath("导入.xlsx");
    QVERIFY(writeSparse(path, cells));
    const int before = f.count(mode);
    const Result r = importSheet(mode, path);
    // detail holds the reason for a refused row, and is empty on success.
    QCOMPARE(r.detail, detail);
    QCOMPARE(r.ok, detail.isEmpty());
    QCOMPARE(r.inserted, inserted);
    QCOMPARE(f.count(mode), before + inserted);
    if (mode == "kh" && r.ok) {
        QCOMPARE(cell(f, "kh", "bm='1001'", "csrq").toString(), QStringLiteral("19810205"));
        QCOMPARE(cell(f, "kh", "bm='1001'", "kkrq").toString(), QStringLiteral("2026-01-02"));
    }
}

void TestImport::exportedGoodsListImportsAgain()
{
    Fixture f;
    // The first code is thirteen digits with leading zeros; the round trip must keep it as text,
    // not as a number.
    f.exec("INSERT INTO sp (txm,ppgg,dw,jj,xj,kcsl,kcjg,kcje,ztbj,lb) VALUES "
           "('0069012345678','可乐','瓶',2,3.5,10,2,20,'打折','饮料'),('002','毛巾','条',5,8,0,0,0,'不打折','日用')");
    DM1->AQsp1->setSql({"select * from sp"});
    DM1->AQsp1->open();
    QList<XlsxExport::DatasetColumn> columns;
    // The export columns are the import headings, so the exported sheet carries exactly what
    // importSheet looks for.
    for (const Heading &h : headingsOf("sp"))
        columns << XlsxExport::DatasetColumn{h.column, h.text};
    const QString path = QDir(f.folder()).filePath("商品资料.xlsx");
    QVERIFY(XlsxExport::exportDataset(DM1->AQsp1, columns, path, {}).ok());
    // The table is emptied so that inserted counts only the re-imported rows.
    f.exec("DELETE FROM sp");

    const Result r = importSheet("sp", path);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.inserted, 2);
    QCOMPARE(cell(f, "sp", "ppgg='可乐'", "txm").toString(), QStringLiteral("0069012345678"));
    QCOMPARE(cell(f, "sp", "ppgg='可乐'", "xj").toDouble(), 3.5);
    QCOMPARE(cell(f, "sp", "ppgg='毛巾'", "ztbj").toString(), QStringLiteral("不打折"));
}

void TestImport::mutatedWorkbooksNeverHalfImport()
{
    // A few hundred damaged copies of good sheets: each import succeeds whole or adds
    // nothing, and the program lives through all of them.
    Fixture f;
    const QStringList sources = {"sp.xls", "ghs.xls", "kh.xls", "zp.xls"};
    // The fixed seed makes the same mutations on every run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    const QString path = QDir(f.folder()).filePath("变异.xls");
    int failed = 0;
    for (int i = 0; i < 240; ++i) {
        // The four sources take turns, 60 copies each; the mode is the file name before the dot.
        const QString source = sources.at(i % sources.size());
        const QString mode = source.section('.', 0, 0);
        QFile in(dataFile(source));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // One to four bytes, at random positions, are set to random values.
        const int changes = 1 + int(rng.bounded(4));
        for (int c = 0; c < changes; ++c)
            bytes[int(rng.bounded(quint32(bytes.size())))] = char(rng.bounded(256));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();

        const int before = f.count(mode);
        const Result r = importSheet(mode, path);
        if (r.ok) {
            // A successful import must have added exactly the rows it reports.
            QCOMPARE(f.count(mode), before + r.inserted);
        } else {
            ++failed;
            QCOMPARE(f.count(mode), before);
        }
        QCOMPARE(DM1->ADOC1->transactionDepth(), 0);
    }
    // At least one copy must fail, or the loop never reached the failure path.
    QVERIFY(failed > 0);
}

void TestImport::sparseSheetsCostTheirData_data()
{
    // A few cells far apart make a sheet that claims 256 columns and 200,000 rows or more;
    // the import reads what the cells under its headings hold, nothing per empty cell.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<SheetCell>>("cells");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<QString>("error");
    // The far cell lies outside the heading columns, so it is not read as data; only the one
    // supplier row is inserted.
    QTest::newRow("one row and a far cell beside the headings")
        << "ghs" << (headingCells("ghs") << SheetCell{2, 1, "华联供货"} << SheetCell{200000, 256, "x"}) << 1
        << QString();
    // Row 1048576 and column 16384 are the largest an xlsx sheet allows; a supplier in that last
    // row is still imported.
    QTest::newRow("a row at the sheet's last row")
        << "ghs"
        << (headingCells("ghs") << SheetCell{2, 1, "华联供货"} << SheetCell{1048576, 1, "远方供货"}
                                << SheetCell{1048576, 16384, "x"})
        << 2 << QString();
    // Row 2 is valid, but the bad number in row 200000 fails the whole import, so nothing is
    // inserted.
    QTest::newRow("a bad number far down names its row")
        << "zp"
        << (headingCells("zp") << SheetCell{2, 2, "雨伞"} << SheetCell{200000, 2, "水杯"}
                               << SheetCell{200000, 4, "很多"})
        << 0 << "第200000行“库存数量”：“很多”不是有效的数值";
    // Only 名称 stands in row 1, so the first heading found missing is reported.
    QTest::newRow("headings alone with a far cell")
        << "ghs" << QList<SheetCell>{{1, 1, "名称"}, {200000, 256, "x"}} << 0 << "第1行缺少列标题“联系人”";
}

void TestImport::sparseSheetsCostTheirData()
{
    QFETCH(QString, mode);
    QFETCH(QList<SheetCell>, cells);
    QFETCH(int, inserted);
    QFETCH(QString, error);
    Fixture f;
    const QString path = QDir(f.folder()).filePath("稀疏.xlsx");
    QVERIFY(writeSparse(path, cells));
    // A file under 10 KB shows the workbook holds only its cells, so any heavy memory use would
    // come from reading it.
    QVERIFY(QFileInfo(path).size() < 10000);
    const int before = f.count(mode);

    // ru_maxrss never falls, so only the growth during this import is measured.
    const long selfBefore = peakMb(RUSAGE_SELF);
    const Result r = importSheet(mode, path);
    QCOMPARE(r.error, error);
    QCOMPARE(r.ok, error.isEmpty());
    QCOMPARE(r.inserted, inserted);
    QCOMPARE(f.count(mode), before + inserted);
    // Such a sheet once made the reader take 1.9 GB and the program 4.4 GB.
    QVERIFY2(peakMb(RUSAGE_SELF) - selfBefore < 200, qPrintable(QString::number(peakMb(RUSAGE_SELF) - selfBefore)));
    // The reader runs as a child process, so its peak is read through RUSAGE_CHILDREN and capped
    // outright at 200 MB.
    QVERIFY2(peakMb(RUSAGE_CHILDREN) < 200, qPrintable(QString::number(peakMb(RUSAGE_CHILDREN))));
}

void TestImport::sheetBeyondTheBoundIsRefused()
{
    // More text under the headings than any shop's list holds (12 MB): refused after reading
    // no more than the bound, with nothing added.
    Fixture f;
    const QString path = QDir(f.folder()).filePath("很大.xlsx");
    QList<SheetCell> cells = headingCells("ghs");
    // The character takes three bytes in UTF-8, so each cell is about 3 KB, and 3999 rows come to
    // about 12 MB.
    const QString name = QString(1000, QChar(0x5546)); // "商" a thousand times
    for (int row = 2; row <= 4000; ++row)
        cells << SheetCell{row, 1, name + QString::number(row)};
    QVERIFY(writeSparse(path, cells));

    const long selfBefore = peakMb(RUSAGE_SELF);
    const Result r = importSheet("ghs", path);
    QVERIFY(!r.ok);
    // A sheet past the bound gets the same message as a damaged file.
    QCOMPARE(r.error, tooLargeOrDamaged());
    QCOMPARE(f.count("ghs"), 0);
    QVERIFY2(peakMb(RUSAGE_SELF) - selfBefore < 200, qPrintable(QString::number(peakMb(RUSAGE_SELF) - selfBefore)));
    QVERIFY2(peakMb(RUSAGE_CHILDREN) < 200, qPrintable(QString::number(peakMb(RUSAGE_CHILDREN))));
}

void TestImport::templatesHoldTheHeadings()
{
    Fixture f;
    // Each mode's template must exist and hold its headings in row 1, in headingsOf order.
    for (const QString &mode : modes()) {
        const QString path = templateFile(templateFileName(mode));
        QVERIFY2(QFile::exists(path), qPrintable(path));
        QStringList expected;
        for (const Heading &h : headingsOf(mode))
            expected << h.text;
        unsigned int rows = 0;
        QCOMPARE(sheetRowOf(path, 1, &rows), expected);
        // Exactly two rows: the headings and one example.
        QCOMPARE(rows, 2u);
        // Row 2 is the example: passed over as it stands.
        const QStringList example = sheetRowOf(path, 2);
        QCOMPARE(example.size(), expected.size());
        QVERIFY2(example.constFirst().startsWith(exampleMark()), qPrintable(example.constFirst()));
        const Result r = importSheet(mode, path);
        QVERIFY2(r.ok, qPrintable(mode + ": " + r.error));
        // The template imports with nothing added, since its marked example is skipped.
        QCOMPARE(r.inserted, 0);

        // Without its mark it is a row the import takes: the formats it shows are right.
        QList<SheetCell> cells = headingCells(mode);
        for (int c = 0; c < example.size(); ++c) {
            // The mark is stripped from the first cell, and cells read back as "#value" are
            // written again as number cells.
            const QString v = c == 0 ? example.at(c).mid(exampleMark().size()) : example.at(c);
            cells << (v.startsWith('#') ? SheetCell{2, c + 1, v.mid(1), true} : SheetCell{2, c + 1, v});
        }
        const QString copy = QDir(f.folder()).filePath(mode + ".xlsx");
        QVERIFY(writeSparse(copy, cells));
        const Result taken = importSheet(mode, copy);
        QVERIFY2(taken.ok, qPrintable(mode + ": " + taken.detail));
        QCOMPARE(taken.inserted, 1);
    }
    // templatePath joins the shop folder, 数据导入模版, and the mode's file name.
    QCOMPARE(templatePath("/shop", "kh"), QStringLiteral("/shop/数据导入模版/会员资料.xls"));
}

void TestImport::dialogLayoutAndShow()
{
    Fixture f;
    TFdr1 d;
    d.setupForMode("ghs");
    QCOMPARE(d.windowTitle(), QStringLiteral("导入厂商资料"));
    QCOMPARE(d.mode(), QStringLiteral("ghs"));
    // Edit1 shows the template's path under the fixture's folder and cannot be edited.
    QCOMPARE(d.Edit1->text(), QDir(f.folder()).filePath("数据导入模版/厂商资料.xls"));
    QVERIFY(d.Edit1->isReadOnly());
    d.Edit2->setText("old.xls");
    d.show();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    // show() clears Edit2 and focuses it, so a stale path never carries over.
    QVERIFY(d.Edit2->text().isEmpty());
    QCOMPARE(d.focusWidget(), d.Edit2);
    // Each control must carry one of these accessible names.
    for (const char *name : {"打开模版", "选择文件", "导入", "取消", "导入源文件"}) {
        bool found = false;
        for (QWidget *w : d.findChildren<QWidget *>())
            found = found || w->accessibleName() == QString::fromUtf8(name);
        QVERIFY2(found, name);
    }
    QCOMPARE(d.SpeedButton1->toolTip(), QStringLiteral("打开模版"));
    QCOMPARE(d.SpeedButton2->toolTip(), QStringLiteral("选择文件"));

    // With Edit2 empty, BitBtn1 only shows an information box and keeps the dialog open.
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().text, QStringLiteral("导入源文件不可为空！"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Information));
    QVERIFY(d.isVisible());

    // Escape rejects the dialog.
    QTest::keyClick(d.Edit2, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Rejected));
}

void TestImport::dialogImportsOnEnterAndCloses()
{
    Fixture f;
    TFdr1 d;
    d.setupForMode("zp");
    QSignalSpy spy(&d, &TFdr1::imported);
    d.show();
    QTest::keyClicks(d.Edit2, dataFile("zp.xls"));
    // Return in Edit2 imports the typed path, and success closes the dialog as Accepted.
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    QCOMPARE(f.msgs.texts(), QStringList{"批量导入成功!"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QVERIFY(!d.isVisible());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(spy.count(), 1);
    // The imported signal carries the Result. count 2 and sumJe 60 show that the fresh table holds
    // only the sheet's two gifts.
    const auto r = spy.at(0).at(0).value<XlsImport::Result>();
    QCOMPARE(r.count, 2);
    QCOMPARE(r.sumJe.toPlain(), QStringLiteral("60"));
    QCOMPARE(f.count("zp"), 2);
}

void TestImport::dialogFailureStaysOpen_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Under the first line: where the sheet is wrong and what was expected.
    QTest::newRow("text in a number column") << "sp"
                                             << "sp_textnumber.xls"
                                             << "批量导入失败!\n第3行“库存数量”：“十个”不是有效的数值";
    QTest::newRow("heading missing") << "ghs"
                                     << "ghs_noheading.xls"
                                     << "批量导入失败!\n第1行缺少列标题“备注”";
    QTest::newRow("sheet not named Sheet1") << "ghs"
                                            << "ghs_othersheet.xls"
                                            << "批量导入失败!\n文件里没有名为“Sheet1”的工作表，或文件设有密码";
    // A file the reader cannot read says why.
    QTest::newRow("damaged file") << "ghs"
                                  << "damaged.xls"
                                  << "批量导入失败!\n文件过大或已损坏！";
}

void TestImport::dialogFailureStaysOpen()
{
    QFETCH(QString, mode);
    QFETCH(QString, file);
    QFETCH(QString, message);
    Fixture f;
    TFdr1 d;
    d.setupForMode(mode);
    QSignalSpy spy(&d, &TFdr1::imported);
    d.show();
    QTest::keyClicks(d.Edit2, dataFile(file));
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{message});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    QVERIFY(d.isVisible());
    QCOMPARE(spy.count(), 1); // the list was reopened and refreshes all the same
    // Nothing from the failing sheet reaches the table.
    QCOMPARE(f.count(mode), 0);
}

void TestImport::dialogEnterOnBlankChoosesFile()
{
    Fixture f;
    TFdr1 d;
    d.setupForMode("ghs");
    d.show();
    const QString chosen = dataFile("ghs.xls");
    QString title;
    QStringList filters;
    // The file dialog is modal, so a zero timer runs inside its loop: it records the title and the
    // filters, picks the file and accepts.
    QTimer::singleShot(0, [&] {
        auto *fd = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!fd)
            return;
        title = fd->windowTitle();
        filters = fd->nameFilters();
        fd->selectFile(chosen);
        static_cast<QDialog *>(fd)->accept();
    });
    // Return on an empty Edit2 opens the file dialog, where BitBtn1 only warns.
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    QCOMPARE(title, QStringLiteral("选择正确的源文件"));
    QCOMPARE(filters, QStringList{"Excel文件(*.xls *.xlsx)"});
    QCOMPARE(d.Edit2->text(), chosen);
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(f.count("ghs"), 0); // choosing does not import
}

void TestImport::dialogReconnectFailure()
{
    Fixture f;
    TFdr1 d;
    d.setupForMode("ghs");
    d.show();
    QTest::keyClicks(d.Edit2, dataFile("ghs.xls"));
    // With the database gone, the import reports a connection failure and the dialog stays open.
    f.takeDatabaseAway();
    QTest::mouseClick(d.BitBtn1, Qt::LeftButton);
    QCOMPARE(f.msgs.texts(), QStringList{"连接ACCESS失败!"});
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QVERIFY(d.isVisible());
    // The database comes back before the count, so the count query can run.
    f.bringDatabaseBack();
    QCOMPARE(f.count("ghs"), 0);
}

void TestImport::dialogOpensTemplate()
{
    Fixture f;
    UrlCatcher catcher;
    // File URLs now go to the catcher's open slot instead of the desktop; the handler is removed
    // again before the check.
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    TFdr1 d;
    d.setup("导入会员资料", "kh", templateFile("会员资料.xls"));
    d.show();
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    // A blank template path opens nothing, so only the first click is recorded.
    d.setup("导入会员资料", "kh", "  ");
    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(templateFile("会员资料.xls"))});
}

KTEST_REGISTER(TestImport)
#include "tst_import.moc"
