// Purchase statistics: grouped sums, drill-down to the purchase records, guards and the print
// hand-off.
#include "app/mainwindow.h"
#include "fixture.h"
#include "reports/listreport.h"
#include "stock/purchaselist.h"
#include "stock/purchasestatistics.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// 可乐 bought from 甲厂 (10 at 2.00, 3 sent back) and from 乙厂; 薯片 sent back last month.
void purchases(Fixture &f)
{
    f.exec("INSERT INTO cgfx (shbj,rq,txm,ppgg,dw,sl,jg,je,ghs,jsr) VALUES "
           "('已审核','2026-12-01','6901','可乐','瓶',10,2,20,'甲厂','小王'),"
           "('未审核','2026-12-03','6901','可乐','瓶',-3,2,-6,'甲厂','小王'),"
           "('已审核','2026-12-05','6901','可乐','瓶',5,2.4,12,'乙厂','小李'),"
           "('已审核','2026-11-01','6903','薯片','袋',-2,2,-4,'乙厂','小李')");
}

QStringList rows(Dataset *ds)
{
    QStringList out;
    const bool grouped = ds->hasField("fenzu");
    for (int r = 0; r < ds->recordCount(); ++r)
        out << (grouped ? ds->textAt(r, "fenzu") + "/" : QString()) + ds->textAt(r, "txm") + ":" +
                   Money::fromVariant(ds->valueAt(r, ds->fieldIndex("zsl"))).toPlain() + ":" +
                   Money::fromVariant(ds->valueAt(r, ds->fieldIndex("zje"))).toPlain();
    return out;
}

void run(TFcgtj1 &w, TFcgtj1::Grouping g, QDate from = {}, QDate to = {})
{
    TFcxcgtj1 d(&w);
    d.show();
    d.groupButton(g)->setChecked(true);
    if (from.isValid()) {
        d.rangeBox()->setChecked(true);
        d.firstDate()->setDate(from);
        d.lastDate()->setDate(to);
    }
    d.queryButton()->click();
}

} // namespace

class TestPurchaseStats : public QObject
{
    Q_OBJECT
private slots:
    void sumsGroupingAndDrillDown();
    void drillDownBringsOpenPurchaseListForward();
    void guardsAskForStatistics_data();
    void guardsAskForStatistics();
    void printShowsGroupingOnlyWhenGrouped();
};

void TestPurchaseStats::sumsGroupingAndDrillDown()
{
    Fixture f;
    purchases(f);
    TFcgtj1 w;
    w.show();
    QCOMPARE(w.panelText(TFcgtj1::QuantityPanel), QStringLiteral("0"));
    QVERIFY(w.grid()->isColumnHidden(TFcgtj1::GroupColumn));

    // Ungrouped: audited or not, every record counts; an only-returns row is red.
    run(w, TFcgtj1::Grouping::None);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("统计完毕！"));
    QCOMPARE(rows(w.dataset()), (QStringList{"6901:12:26", "6903:-2:-4"}));
    QCOMPARE(w.panelText(TFcgtj1::QuantityPanel), QStringLiteral("10"));
    QCOMPARE(w.panelText(TFcgtj1::AmountPanel), QStringLiteral("22"));
    QCOMPARE(w.model()->data(w.model()->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // By supplier within December: one row per supplier, ordered by supplier.
    run(w, TFcgtj1::Grouping::Supplier, QDate(2026, 12, 1), QDate(2026, 12, 12));
    QCOMPARE(rows(w.dataset()), (QStringList{"乙厂/6901:5:12", "甲厂/6901:7:14"}));
    QVERIFY(!w.grid()->isColumnHidden(TFcgtj1::GroupColumn));
    QCOMPARE(w.model()->headerData(TFcgtj1::GroupColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("厂商"));
    w.dataset()->setRecNo(1);
    w.drillDown();
    QVERIFY(Fcgfx1);
    QCOMPARE(Fcgfx1->dataset()->recordCount(), 2);
    QCOMPARE(Fcgfx1->panelText(TFcgfx1::QuantityPanel), QStringLiteral("7"));

    // Ungrouped after grouped: the goods' records of every supplier within the dates.
    run(w, TFcgtj1::Grouping::None, QDate(2026, 12, 1), QDate(2026, 12, 12));
    w.dataset()->setRecNo(0);
    w.button("SB77")->click();
    QCOMPARE(Fcgfx1->dataset()->recordCount(), 3);
    QCOMPARE(Fcgfx1->panelText(TFcgfx1::AmountPanel), QStringLiteral("26"));

    // No date filter: every date.
    run(w, TFcgtj1::Grouping::Handler);
    QCOMPARE(rows(w.dataset()), (QStringList{"小李/6901:5:12", "小李/6903:-2:-4", "小王/6901:7:14"}));
    w.dataset()->setRecNo(1);
    w.drillDown();
    QCOMPARE(Fcgfx1->dataset()->recordCount(), 1);
    QCOMPARE(Fcgfx1->dataset()->fieldByName("rq").asString(), QStringLiteral("2026-11-01"));

    // Opening the dialog drops the result and the totals.
    TFcxcgtj1 d(&w);
    d.show();
    QVERIFY(!w.dataset()->active());
    QCOMPARE(w.panelText(TFcgtj1::AmountPanel), QStringLiteral("0"));
    delete Fcgfx1.data();
}

// In the frame, with the purchase list already open behind the statistics: "明细" brings that
// list to the front with the records of the row. Quantity and amount stand on light cyan.
void TestPurchaseStats::drillDownBringsOpenPurchaseListForward()
{
    Fixture f;
    purchases(f);
    DM1->AQyhsz1->sqlClear();
    DM1->AQyhsz1->sqlAdd("select * from yhsz where yhmc='系统管理员'");
    DM1->AQyhsz1->open();
    TFmain1 frame;
    Fmain1 = &frame;
    frame.show();
    TFcgfx1 *records = frame.openChild(Fcgfx1);
    TFcgtj1 *stats = frame.openChild(Fcgtj1);
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), stats);
    run(*stats, TFcgtj1::Grouping::Supplier);
    for (int c = 0; c < stats->model()->columnCount(); ++c) {
        const QString code = stats->model()->columns().at(c).code;
        const bool cyan = code == "zsl" || code == "zje";
        QCOMPARE(stats->model()->index(0, c).data(Qt::BackgroundRole).value<QColor>(),
                 cyan ? DatasetModel::lightCyan() : QColor());
    }
    stats->dataset()->setRecNo(2); // 甲厂's 可乐, after 乙厂's two rows
    QTest::mouseClick(stats->button("SB77"), Qt::LeftButton);
    QCOMPARE(Fcgfx1.data(), records); // the same window, not a second one
    QCOMPARE(frame.mdiArea()->subWindowList().size(), 2);
    QCOMPARE(frame.mdiArea()->activeSubWindow()->widget(), records);
    QCOMPARE(records->dataset()->recordCount(), 2);
    QCOMPARE(records->panelText(TFcgfx1::QuantityPanel), QStringLiteral("7"));
    frame.mdiArea()->closeAllSubWindows();
    QTRY_VERIFY(!Fcgfx1 && !Fcgtj1);
    Fmain1 = nullptr;
}

void TestPurchaseStats::guardsAskForStatistics_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ranEmpty");
    QTest::addColumn<QString>("text");
    QTest::newRow("details") << "SB77" << false << "数据表未打开，请先统计！";
    QTest::newRow("print") << "SB88" << false << "数据表未打开，请先统计！";
    QTest::newRow("export") << "SB99" << false << "数据表未打开，请先统计！";
    QTest::newRow("print empty") << "SB88" << true << "没有数据可打印，请先统计！";
}

void TestPurchaseStats::guardsAskForStatistics()
{
    QFETCH(QString, button);
    QFETCH(bool, ranEmpty);
    QFETCH(QString, text);
    Fixture f;
    TFcgtj1 w;
    w.show();
    if (ranEmpty)
        run(w, TFcgtj1::Grouping::None);
    f.msgs.clear();
    w.button(button)->click();
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(f.msgs.lastText(), text);
}

void TestPurchaseStats::printShowsGroupingOnlyWhenGrouped()
{
    Fixture f;
    purchases(f);
    TFcgtj1 w;
    w.show();
    const ListReportSpec &spec = ListReports::purchaseStatistics();
    run(w, TFcgtj1::Grouping::Supplier);
    TFdyList *form = ListReports::prepare(spec, w.dataset(), w.panelTexts(), w.printGrouping());
    QCOMPARE(form->titles.at(spec.groupingColumn)->text, QStringLiteral("厂商"));
    QCOMPARE(form->fields.at(spec.groupingColumn)->color, QColor(Qt::black));
    QCOMPARE(form->totals.at(0)->text, QStringLiteral("10"));
    QCOMPARE(form->totals.at(1)->text, QStringLiteral("22"));
    run(w, TFcgtj1::Grouping::None);
    form = ListReports::prepare(spec, w.dataset(), w.panelTexts(), w.printGrouping());
    QVERIFY(form->titles.at(spec.groupingColumn)->text.isEmpty());
    QCOMPARE(form->fields.at(spec.groupingColumn)->color, QColor(Qt::white));
}

KTEST_REGISTER(TestPurchaseStats)
#include "tst_purchasestats.moc"
