// List reports: the shared layout, titles, totals, re-pointing of shared forms, statistics
// grouping and the hand-off to the modal preview.
#include "fixture.h"
#include "reports/listreport.h"
#include "reports/printpreview.h"
#include "testmain.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Exercises the list-report layer: each test fills tables through a Fixture, opens a Dataset with
// openRows, has ListReports::prepare lay the rows into a TFdyList form, and checks the laid-out
// pages item by item through laidOut, column and titles. Several specs share one form, so tests
// prepare different specs in turn and check that each print replaces the title, dataset links,
// rows and totals left by the last one. The heading comes from danwei, which setHeading rewrites
// before closing ATdanwei1 so the next prepare reads it again. The metatype declaration lets a
// spec pointer be a QTest data column.
Q_DECLARE_METATYPE(const ListReportSpec *)

namespace {

// Writes mcdy on every danwei row, since the UPDATE has no WHERE clause.
void setHeading(Fixture &f, const QString &mcdy)
{
    f.exec(QStringLiteral("UPDATE danwei SET mcdy=:m"), {{"m", mcdy}});
    // Closing makes the next prepare reopen the table and read the new heading; commonLayout
    // checks that reopening by testing active().
    DM1->ATdanwei1->close();
}

// Clears the old statement first so the new one is not appended to it, then opens; returns the
// same pointer so the call can sit inside a prepare call.
Dataset *openRows(Dataset *ds, const QString &sql)
{
    ds->sqlClear();
    ds->sqlAdd(sql);
    ds->open();
    return ds;
}

// The laid-out report of a prepared form.
const Report &laidOut(TFdyList *form)
{
    // The returned reference is tied to the form, so a later prepare on a shared form changes what
    // an earlier reference shows.
    form->QuickRep1->prepare();
    return *form->QuickRep1;
}

// Page by page, collects the text of every item with this name: a data field gives one entry per
// printed row, a heading one per page it is on, and an absent name an empty list.
QStringList column(const Report &r, const QString &name)
{
    QStringList out;
    for (const ReportPage &p : r.pages())
        for (const PageItem *it : p.findAll(name))
            out << it->text;
    return out;
}

// Reads QRLabel1 to QRLabel<count> from the first page only; each of those labels must exist
// there.
QStringList titles(const Report &r, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << r.pages().at(0).find(QStringLiteral("QRLabel%1").arg(i))->text;
    return out;
}

// The ghs column and its :g placeholder are added only when ghs is given; with "华联供应" the column
// list ends ", ghs" and the values ", :g". je is derived: sl 3 and jg 10 store 30.
void addPurchase(Fixture &f, const QString &table, const QString &txm, const QString &ppgg, double sl, double jg,
                 const QString &ghs = QString())
{
    f.exec(QStringLiteral("INSERT INTO %1 (shbj, rq, txm, ppgg, dw, sl, jg, je%2) VALUES "
                          "('已审核', '2026-12-12', :t, :p, '个', :s, :j, :e%3)")
               .arg(table, ghs.isEmpty() ? QString() : QStringLiteral(", ghs"),
                    ghs.isEmpty() ? QString() : QStringLiteral(", :g")),
           {{"t", txm}, {"p", ppgg}, {"s", sl}, {"j", jg}, {"e", sl * jg}, {"g", ghs}});
}

// Spaces, the ideographic one too: an extractor turns a gap on the page into spaces of its own.
const QRegularExpression kSpaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);

// The words each page shows: the texts of the page's items, split where they have spaces.
// Text in the paper's colour shows nothing.
QList<QStringList> shownWords(const Report &r)
{
    QList<QStringList> pages;
    for (const ReportPage &p : r.pages()) {
        QStringList words;
        // Only labels, data fields and page numbers carry text; boxes and lines are skipped, and
        // so is white text such as a hidden grouping column.
        for (const PageItem &it : p.items)
            if ((it.kind == ItemKind::Label || it.kind == ItemKind::DataField || it.kind == ItemKind::PageNumber) &&
                it.color != QColor(Qt::white))
                words += it.text.split(kSpaces, Qt::SkipEmptyParts);
        // Sorting both this list and the extractor's makes the comparison ignore reading order.
        words.sort();
        pages << words;
    }
    return pages;
}

// The words a PDF text extractor reads from each page of a file.
QList<QStringList> extractedWords(const QString &pdf)
{
    QProcess p;
    // The "-" target sends the text to standard output, read below as UTF-8.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A timeout or failure yields an empty list, which then fails the page-count comparison in
    // savedPdfReadsAsThePage.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so splitting leaves a trailing piece holding only
    // whitespace, dropped next so the count matches the report's pages.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QList<QStringList> out;
    for (const QString &page : pages) {
        QStringList words = page.split(kSpaces, Qt::SkipEmptyParts);
        words.sort();
        out << words;
    }
    return out;
}

} // namespace

// Each private slot is one QTest function; the _data slot supplies the rows for
// everyReportMatchesItsTable.
class TestListReports : public QObject
{
    Q_OBJECT
private slots:
    void commonLayout();
    void totalsStandUnderTheirColumns();
    void nextPrintOverwritesSharedForm();
    void sharedLayoutsRenameTitles();
    void statisticsGrouping();
    void printListShowsModalPreview();
    void savedPdfReadsAsThePage();
    void everyReportMatchesItsTable_data();
    void everyReportMatchesItsTable();
};

void TestListReports::commonLayout()
{
    Fixture f;
    setHeading(f, QStringLiteral("星光超市"));
    f.exec("INSERT INTO sp (txm, lb, ppgg, dw, xj) VALUES ('6901', '水果', '苹果', '斤', 3.5), "
           "('6902', '水果', '香蕉', '斤', 12)");
    // Two goods rows, so the page holds a title band and two data rows.
    Dataset *ds = openRows(DM1->AQsp1, "select * from sp order by id");

    const Report &r = laidOut(ListReports::prepare(ListReports::goods(), ds, {}));
    // setHeading closed ATdanwei1, so its being active shows prepare reopened it to build the
    // heading.
    QVERIFY(DM1->ATdanwei1->active()); // opened by the hand-off
    QCOMPARE(r.reportTitle(), QStringLiteral("打印预览"));
    QCOMPARE(r.paperSizeMm(), QSizeF(210, 297));
    QCOMPARE(r.margins(), QMarginsF(10, 10, 10, 10));
    QCOMPARE(r.pageCount(), 1);
    const ReportPage &page = r.pages().at(0);

    const PageItem *title = page.find("QRLdw");
    QCOMPARE(title->text, QStringLiteral("星光超市商品价格表"));
    QVERIFY(title->font.bold());
    QVERIFY(title->alignment & Qt::AlignHCenter);
    // The title spans the printable width: 10 mm margin on the left, 210 − 10 = 200 on the right.
    QCOMPARE(title->rect.left(), 10.0);
    QCOMPARE(title->rect.right(), 200.0);

    QCOMPARE(titles(r, 5), QStringList({"编码", "类别", "商品名称", "单位", "销售单价"}));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(page.find(QStringLiteral("QRLabel%1").arg(i))->alignment & Qt::AlignHCenter);
    QCOMPARE(column(r, "QRDBText1"), QStringList({"6901", "6902"}));
    QCOMPARE(column(r, "QRDBText3"), QStringList({"苹果", "香蕉"}));
    QCOMPARE(column(r, "QRDBText5"), QStringList({"3.5", "12"}));
    QVERIFY(page.find("QRDBText1")->alignment & Qt::AlignHCenter);
    QVERIFY(page.find("QRDBText3")->alignment & Qt::AlignLeft);
    QVERIFY(page.find("QRDBText5")->alignment & Qt::AlignRight);
    QVERIFY(page.find("QRDBText5")->rect.right() > 195); // the last column ends at the right margin
    // Rows follow with no gap: the second row's top minus the first's equals one row height.
    QCOMPARE(page.findAll("QRDBText1").at(1)->rect.top() - page.findAll("QRDBText1").at(0)->rect.top(),
             page.find("QRDBText1")->rect.height());

    // Rules: a box with top and bottom edges round the titles, vertical lines between the
    // columns (none at the outer edges), and a line under each row.
    int boxes = 0, vertical = 0, horizontal = 0;
    for (const PageItem &it : page.items) {
        if (it.kind == ItemKind::Box) {
            ++boxes;
            QCOMPARE(it.edges, Qt::TopEdge | Qt::BottomEdge);
            QCOMPARE(it.rect.left(), 10.0);
            QCOMPARE(it.rect.right(), 200.0);
            QCOMPARE(it.rect.bottom(), page.find("QRDBText1")->rect.top());
        } else if (it.kind == ItemKind::Line) {
            // A vertical rule has zero width; anything else counted here is a horizontal rule.
            if (it.rect.width() == 0) {
                ++vertical;
                QVERIFY(it.rect.left() > 10 && it.rect.left() < 200);
            } else {
                ++horizontal;
                // 200 − 10 = 190, the full width between the margins.
                QCOMPARE(it.rect.width(), 190.0);
            }
        }
    }
    QCOMPARE(boxes, 1);
    // Five columns leave four inner gaps, drawn once for the titles and once for each of the two
    // rows: 4 × 3 = 12.
    QCOMPARE(vertical, 4 * 3); // titles and two rows
    QCOMPARE(horizontal, 2);

    QCOMPARE(page.find("QRSysData1")->text, QStringLiteral("（第 1 页 共 1 页）"));
    QVERIFY(!page.find("QRLzj")); // no totals, no summary band
    QCOMPARE(ds->recNo(), 1);     // the walk ends on the list's last row
}

void TestListReports::totalsStandUnderTheirColumns()
{
    Fixture f;
    setHeading(f, QStringLiteral("星光超市"));
    for (int i = 0; i < 60; ++i) // two pages
        addPurchase(f, "cgfx", QStringLiteral("69%1").arg(i), QStringLiteral("商品%1").arg(i), 1, 2);
    Dataset *ds = openRows(DM1->AQcgfx1, "select * from cgfx order by id");

    // prepare maps panels[0] to QRLzj, panels[2] to e1 and panels[4] to e2; 60 rows of sl 1 and jg
    // 2 give 60 and 120.
    const QStringList panels = {"总计", "", "60", "", "120", "默认显示当天数据"};
    const Report &r = laidOut(ListReports::prepare(ListReports::purchases(), ds, panels));
    QCOMPARE(r.pageCount(), 2);
    QCOMPARE(r.pages().at(1).find("QRSysData1")->text, QStringLiteral("（第 2 页 共 2 页）"));
    // Totals appear only on the last page.
    QVERIFY(!r.pages().at(0).find("e1"));
    const ReportPage &last = r.pages().at(1);
    QCOMPARE(last.find("QRLzj")->text, QStringLiteral("总计"));
    const PageItem *e1 = last.find("e1");
    const PageItem *e2 = last.find("e2");
    QCOMPARE(e1->text, QStringLiteral("60"));
    QCOMPARE(e2->text, QStringLiteral("120"));
    // Under the quantity and amount columns, right-aligned like them, below the last row.
    for (const auto &[total, fieldName] : {std::pair{e1, "QRDBText5"}, std::pair{e2, "QRDBText7"}}) {
        const PageItem *cell = last.find(fieldName);
        QCOMPARE(total->rect.left(), cell->rect.left());
        QCOMPARE(total->rect.right(), cell->rect.right());
        QVERIFY(total->alignment & Qt::AlignRight);
        // Compared with the last row on that same page, so the totals sit below all of it.
        QVERIFY(total->rect.top() >= last.findAll(fieldName).last()->rect.bottom());
    }
}

void TestListReports::nextPrintOverwritesSharedForm()
{
    Fixture f;
    setHeading(f, QStringLiteral("星光超市"));
    addPurchase(f, "cgfx", "1001", "采购甲", 3, 10);
    addPurchase(f, "cgfx", "1002", "采购乙", 4, 10);
    addPurchase(f, "rkfx", "2001", "入库丙", 2, 5);
    Dataset *cg = openRows(DM1->AQcgfx1, "select * from cgfx order by id");
    Dataset *rk = openRows(DM1->AQrkfx1, "select * from rkfx order by id");

    // Totals match the rows: 3 + 4 = 7 and 3 × 10 + 4 × 10 = 70.
    TFdyList *form = ListReports::prepare(ListReports::purchases(), cg, {"总计", "", "7", "", "70", ""});
    QCOMPARE(column(laidOut(form), "QRDBText3"), QStringList({"采购甲", "采购乙"}));

    // The other stock-in list prints through the same form: its title, rows and totals only.
    QCOMPARE(ListReports::prepare(ListReports::otherStockIn(), rk, {"总计", "", "2", "", "10", ""}), form);
    const Report &r = laidOut(form);
    // Both the report and each field are re-pointed to rk; a field still on cg would print
    // purchase rows.
    QCOMPARE(r.dataset(), rk);
    for (const ReportItem *fld : form->fields)
        QCOMPARE(fld->dataset.data(), rk);
    QCOMPARE(column(r, "QRLdw"), QStringList({"星光超市其他入库明细表"}));
    QCOMPARE(column(r, "QRDBText3"), QStringList({"入库丙"}));
    QCOMPARE(column(r, "e1"), QStringList({"2"}));
    QCOMPARE(column(r, "e2"), QStringList({"10"}));
    // Between prints the form keeps the last print's state.
    QCOMPARE(form->QRLdw->text, QStringLiteral("星光超市其他入库明细表"));

    // A missing panel empties the total rather than keeping the old one.
    ListReports::prepare(ListReports::otherStockOut(), rk, {"总计", "", "5"});
    QCOMPARE(form->totals.at(0)->text, QStringLiteral("5"));
    QCOMPARE(form->totals.at(1)->text, QString());

    // The heading follows the shop information of the moment.
    setHeading(f, QStringLiteral("新店"));
    // A print with no panels still rebuilds the heading from danwei.
    ListReports::prepare(ListReports::salesDetails(), rk, {});
    QCOMPARE(form->QRLdw->text, QStringLiteral("新店销售明细表"));

    // Members after goods: the member form shows the member title and rows only.
    f.exec("INSERT INTO sp (txm, ppgg, dw, xj) VALUES ('6901', '苹果', '斤', 3.5)");
    laidOut(ListReports::prepare(ListReports::goods(), openRows(DM1->AQsp1, "select * from sp"), {}));
    const Report &m =
        laidOut(ListReports::prepare(ListReports::members(), openRows(DM1->AQkh1, "select * from kh"), {}));
    QCOMPARE(column(m, "QRLdw"), QStringList({"新店会员信息表"}));
    // The kh row checked here is not inserted by this test; it is already in the table when the
    // query runs.
    QCOMPARE(column(m, "QRDBText1"), QStringList({"0"}));
    QCOMPARE(column(m, "QRDBText2"), QStringList({"无卡顾客"}));
    QCOMPARE(titles(m, 6), QStringList({"卡号", "姓名", "性别", "等级", "折扣", "联系方式"}));

    // A blank print heading gives way to the shop's name.
    f.exec("UPDATE danwei SET mcdy='', mczc='新店总店'");
    DM1->ATdanwei1->close();
    ListReports::prepare(ListReports::salesDetails(), rk, {});
    QCOMPARE(form->QRLdw->text, QStringLiteral("新店总店销售明细表"));
}

void TestListReports::sharedLayoutsRenameTitles()
{
    Fixture f;
    // An empty heading makes each expected title just the spec's reportName.
    setHeading(f, QString());
    f.exec("INSERT INTO yffx (dh, rq, ghs, qk, jsr) VALUES ('YF202612120001', '2026-12-12', '华联供应', 100, '李四')");
    f.exec("INSERT INTO ysfx (dh, rq, hybm, hymc, qk, jsr) VALUES ('YS202612120001', '2026-12-12', '8001', '张三', 50, "
           "'李四')");
    f.exec("INSERT INTO zp (txm, ppgg, dw, sl, jfjs) VALUES ('Z01', '雨伞', '把', 5, 300)");
    f.exec("INSERT INTO sp (txm, ppgg, dw, kcsl, xj) VALUES ('6901', '苹果', '斤', 7, 3.5)");
    Dataset *yf = openRows(DM1->AQyffx1, "select * from yffx");
    Dataset *ys = openRows(DM1->AQysfx1, "select * from ysfx");
    Dataset *zp = openRows(DM1->AQzp1, "select * from zp");
    Dataset *kc = openRows(DM1->AQkcfx1, "select * from sp");

    struct Print
    {
        const ListReportSpec &spec;
        Dataset *ds;
        QStringList titles;
        QStringList second; // the texts of the second and third printed columns
        QStringList last;
    };
    // payables is printed again after receivables, so its titles and columns must be set back, not
    // just left from the first print.
    const QList<Print> prints = {
        {ListReports::payables(),
         yf,
         {"日期", "单号", "厂商", "经办人", "应付款"},
         {"YF202612120001", "华联供应"},
         {"100"}},
        {ListReports::receivables(),
         ys,
         {"日期", "单号", "顾客", "经办人", "应收款"},
         {"YS202612120001", "张三"},
         {"50"}},
        {ListReports::payables(),
         yf,
         {"日期", "单号", "厂商", "经办人", "应付款"},
         {"YF202612120001", "华联供应"},
         {"100"}},
        {ListReports::stockWithoutPrices(),
         kc,
         {"编码", "商品名称", "单位", "库存数量", "销售单价"},
         {"苹果", "斤"},
         {"3.5"}},
        {ListReports::gifts(), zp, {"编码", "赠品名称", "单位", "库存数量", "所需积分"}, {"雨伞", "把"}, {"300"}},
    };
    for (const Print &p : prints) {
        // Only three panels are passed, so e1 shows panels[2], "9".
        const Report &r = laidOut(ListReports::prepare(p.spec, p.ds, {"总计", "", "9"}));
        // With n titles the last data field is QRDBText<n>.
        const int n = int(p.titles.size());
        QCOMPARE(titles(r, n), p.titles);
        // Each dataset has one row, so joining columns 2 and 3 gives a two-entry list.
        QCOMPARE(column(r, "QRDBText2") + column(r, "QRDBText3"), p.second);
        QCOMPARE(column(r, QStringLiteral("QRDBText%1").arg(n)), p.last);
        QCOMPARE(column(r, "QRLdw"), QStringList({p.spec.reportName}));
        QCOMPARE(column(r, "e1"), QStringList({"9"}));
    }
}

void TestListReports::statisticsGrouping()
{
    Fixture f;
    setHeading(f, QStringLiteral("星光超市"));
    addPurchase(f, "cgfx", "1001", "苹果", 3, 10, "华联供应");
    addPurchase(f, "cgfx", "1001", "苹果", 2, 10, "大明批发");
    // Two rows for the same goods from different suppliers: grouped gives two rows with fenzu,
    // plain one row without it.
    const QString grouped = "select ghs as fenzu,txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje from cgfx "
                            "group by ghs,txm,ppgg,dw order by ghs";
    const QString plain = "select txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje from cgfx group by txm,ppgg,dw";
    const QStringList panels = {"总计", "", "5", "50"};

    struct Case
    {
        const char *name;
        QString sql;
        ListGrouping grouping;
        QString title;
        QColor colour;
        QStringList values;
    };
    // Each ListGrouping holds whether the grouping column is shown and its title; hidden means an
    // empty title and white text, while values still print.
    const QList<Case> cases = {
        {"grouped, shown", grouped, {true, "供货商", {}}, "供货商", Qt::black, {"华联供应", "大明批发"}},
        {"ungrouped, hidden", plain, {false, "供货商", {}}, "", Qt::white, {""}},
        {"grouped, hidden", grouped, {false, "供货商", {}}, "", Qt::white, {"华联供应", "大明批发"}},
        {"shown again", grouped, {true, "经办人", {}}, "经办人", Qt::black, {"华联供应", "大明批发"}},
    };
    for (const Case &c : cases) {
        Dataset *ds = openRows(DM1->AQcgtj1, c.sql);
        const Report &r = laidOut(ListReports::prepare(ListReports::purchaseStatistics(), ds, panels, c.grouping));
        const ReportPage &page = r.pages().at(0);
        QVERIFY2(page.find("QRLabel5")->text == c.title, c.name);
        // Both lists are sorted so the test does not rely on the order of the grouped rows.
        QStringList values = column(r, "QRDBText5");
        values.sort();
        QStringList expected = c.values;
        expected.sort();
        QVERIFY2(values == expected, c.name);
        for (const PageItem *it : page.findAll("QRDBText5"))
            QVERIFY2(it->color == c.colour, c.name);
        // Only the grouping column changes colour; the first column stays black.
        QVERIFY2(page.find("QRDBText1")->color == QColor(Qt::black), c.name);
        QCOMPARE(page.find("QRLdw")->text, QStringLiteral("星光超市采购统计表"));
        // The statistics layout shows its own caption with ideographic spaces, not panels[0].
        QCOMPARE(page.find("QRLzj")->text, QStringLiteral("总　　计"));
        // Here e1 and e2 take panels[2] and panels[3], unlike the purchase list, which reads the
        // amount from panels[4].
        QCOMPARE(page.find("e1")->text, QStringLiteral("5"));
        QCOMPARE(page.find("e2")->text, QStringLiteral("50"));
    }
}

void TestListReports::printListShowsModalPreview()
{
    Fixture f;
    setHeading(f, QStringLiteral("星光超市"));
    f.exec("INSERT INTO kh (bm, mc, xb, dj, zk) VALUES ('8001', '张三', '男', '金卡', 0.9)");
    Dataset *kh = openRows(DM1->AQkh1, "select * from kh order by id");
    kh->first();

    QPointer<TFdyPreview1> seen;
    QString position;
    QStringList discounts;
    bool modal = false;
    // printList blocks until the preview closes, so this zero-delay timer runs inside the
    // preview's modal loop; it records what the preview shows and then clicks SB8, after which
    // printList returns.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TFdyPreview1 *>(w); p && p->isVisible()) {
                seen = p;
                modal = p->isModal() && QApplication::activeModalWidget() == p;
                // Layout is finished first so the page position text and the item texts are final.
                p->finishLayout();
                position = p->pagePositionText();
                discounts = column(*p->report(), "QRDBText5");
                QTest::mouseClick(p->SB8, Qt::LeftButton);
            }
    });
    ListReports::printList(ListReports::members(), kh, {"记录数：", "2"});
    QVERIFY(modal);
    QCOMPARE(position, QStringLiteral(" 第 1 页 共 1 页"));
    // The "1" belongs to the row already in kh before this test's insert; 0.9 is 张三's discount.
    QCOMPARE(discounts, QStringList({"1", "0.9"}));
    // Delivering deferred deletions lets the QPointer show that the preview was deleted after
    // closing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(seen.isNull());
    // first() put the cursor on row 1, and printing leaves it there.
    QCOMPARE(kh->recNo(), 1);
    // The form is kept for the next print; the pages went with the preview.
    QCOMPARE(ListReports::form(ListReports::members())->QuickRep1->pageCount(), 0);
}

void TestListReports::savedPdfReadsAsThePage()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Fixture f;
    setHeading(f, QStringLiteral("金龙超市"));
    // Names whose characters the system's Chinese face also draws for a look-alike radical
    // (金 ⾦, 长 ⻓, 门 ⻔, 黄 ⻩ …), an Extension A twin (胶 㬵), and slip numbers whose
    // digits follow Latin letters.
    const QStringList names = {"金长门", "高见风", "食马鱼", "鸟黄黑", "龙色走", "里车用", "生田白", "目石立",
                               "米羊老", "而耳肉", "自至舌", "行衣角", "言谷豆", "身辛辰", "非面革", "音页飞",
                               "首香骨", "鬼麻鼠", "鼻齐齿", "一人入", "八力十", "口土大", "女子小", "山工心",
                               "手文日", "月木水", "火父牛", "王瓜胶", "示禾穴", "竹网羽", "青雨鹿", "麦鼓龟"};
    // One transaction wraps the 60 inserts, committed before any dataset reads them.
    Transaction t(f.db());
    for (int i = 0; i < 60; ++i) // two pages
        f.exec("INSERT INTO xsglz (shbj, rq, dh, hybm, hymc, hjsl, hjje) VALUES "
               "('已审核', '2026-12-13', :dh, :bm, :mc, :sl, :je)",
               {{"dh", QStringLiteral("XS2026121300%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                {"bm", QStringLiteral("80%1").arg(i, 2, 10, QLatin1Char('0'))},
                {"mc", names.at(i % names.size())},
                {"sl", i + 1},
                {"je", 12.5 * (i + 1)}});
    t.commit();
    QTemporaryDir dir;

    struct Print
    {
        const ListReportSpec &spec;
        QString sql;
        int pages;
    };
    const QList<Print> prints = {
        {ListReports::salesSlips(), "select * from xsglz order by dh", 2},
        // The statistics caption "总　　计" holds ideographic spaces; the hidden grouping
        // column prints in white and is no text of the page.
        {ListReports::salesStatistics(),
         "select hymc as ppgg, '个' as dw, sum(hjsl) as zsl, sum(hjje) as zje, dh as fenzu from xsglz group by hymc, "
         "dh",
         2},
    };
    for (const Print &p : prints) {
        Dataset *ds = openRows(DM1->AQxsz1, p.sql);
        // The panel totals match the rows: 1 + 2 + … + 60 = 1830, and 12.5 × 1830 = 22875.
        TFdyList *form = ListReports::prepare(p.spec, ds, {"总计", "", "1830", "", "22875"});
        // The preview is built on the form's report without being shown; saveAsPdf alone writes
        // the file.
        auto *w = new TFdyPreview1(form->QuickRep1);
        // Each file is named after the spec's form, so the two prints do not overwrite each other.
        const QString pdf = dir.filePath(p.spec.form + QStringLiteral(".pdf"));
        QVERIFY(w->saveAsPdf(pdf));
        const Report &r = *form->QuickRep1;
        QCOMPARE(r.pageCount(), p.pages);
        const QList<QStringList> shown = shownWords(r);
        const QList<QStringList> read = extractedWords(pdf);
        // Page counts must agree before the sorted words of each page are compared.
        QCOMPARE(read.size(), shown.size());
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(read.at(i), shown.at(i));
        // The footer reads whole.
        QVERIFY(read.last().contains(QStringLiteral("（第")) && read.last().contains(QStringLiteral("页）")));
        // Deleted on each pass so the next spec starts with a fresh preview.
        delete w;
    }
    // What a search in the saved file looks for is there.
    const QStringList slips = extractedWords(dir.filePath("Fdyxsgl1.pdf")).first();
    QVERIFY(slips.contains(QStringLiteral("XS202612130001")));
    QVERIFY(slips.contains(QStringLiteral("金长门")));
}

void TestListReports::everyReportMatchesItsTable_data()
{
    QTest::addColumn<const ListReportSpec *>("spec");
    QTest::addColumn<QString>("table");
    const QList<std::pair<const ListReportSpec *, const char *>> rows = {
        {&ListReports::suppliers(), "ghs"},
        {&ListReports::members(), "kh"},
        {&ListReports::goods(), "sp"},
        {&ListReports::gifts(), "zp"},
        {&ListReports::stockWithoutPrices(), "sp"},
        {&ListReports::stockWithPrices(), "sp"},
        {&ListReports::purchases(), "cgfx"},
        {&ListReports::otherStockIn(), "rkfx"},
        {&ListReports::otherStockOut(), "ckfx"},
        {&ListReports::salesDetails(), "xsfx"},
        {&ListReports::redemptions(), "duihuan"},
        {&ListReports::payables(), "yffx"},
        {&ListReports::receivables(), "ysfx"},
        {&ListReports::supplierPayments(), "fkfx"},
        {&ListReports::customerReceipts(), "skfx"},
        {&ListReports::incomeExpense(), "szfx"},
        {&ListReports::salesSlips(), "xsglz"},
        {&ListReports::purchaseStatistics(), "cgtj1"},
        {&ListReports::salesStatistics(), "xstj1"},
        {&ListReports::commission(), "xstj2"},
    };
    // Keeps this table as long as ListReports::all(), so a spec added there must also get a row
    // here.
    QCOMPARE(rows.size(), ListReports::all().size());
    for (const auto &[spec, table] : rows)
        QTest::newRow(qPrintable(spec->form + QLatin1Char(' ') + spec->reportName)) << spec << QString(table);
}

void TestListReports::everyReportMatchesItsTable()
{
    QFETCH(const ListReportSpec *, spec);
    QFETCH(QString, table);
    Fixture f;
    QStringList codes;
    for (const ListColumn &c : spec->columns)
        codes << c.field;
    // WHERE 1=0 returns no rows; the statement only runs against the table if every field of the
    // spec is one of its columns.
    f.db().execute(QStringLiteral("SELECT %1 FROM %2 WHERE 1=0").arg(codes.join(QLatin1Char(',')), table));

    // A form shared by several lists has one shape: the same columns and totals.
    TFdyList *form = ListReports::form(*spec);
    QCOMPARE(form->objectName(), spec->form);
    // A form shared by several specs must have as many titles and totals as each of them.
    QCOMPARE(form->titles.size(), spec->columns.size());
    QCOMPARE(form->totals.size(), spec->totals.size());
    for (int i = 0; i < spec->totals.size(); ++i) {
        const ListTotal &t = spec->totals.at(i);
        QCOMPARE(form->totals.at(i)->name, t.label);
        // Each total starts at the left edge of the field it sums, and that column must be
        // right-aligned ('R') like the total.
        QCOMPARE(form->totals.at(i)->rect.left(), form->fields.at(t.column)->rect.left());
        QCOMPARE(spec->columns.at(t.column).align, 'R');
    }
}

KTEST_REGISTER(TestListReports)
#include "tst_listreports.moc"
