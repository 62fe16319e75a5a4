// The chart below the statistics grids: it follows the grid's grouping, sums what is past
// the top twenty exactly into "其他", drills down on a click, is written as a picture and
// leaves the grid room for every column.
#include "fixture.h"
#include "reports/report.h"
#include "sales/salesdetails.h"
#include "sales/salesstatistics.h"
#include "sales/commission.h"
#include "shell/statschart.h"
#include "testmain.h"

#include <QBarCategoryAxis>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <memory>

namespace {

// 25 goods, goods i sold for i.000i to member 800(i%2), so every amount carries a last place
// that a double would smudge.
void sales(Fixture &f)
{
    for (int i = 1; i <= 25; ++i)
        f.exec("INSERT INTO xsfx (rq,txm,ppgg,dw,sl,je,hybm,jsr) VALUES ('2026-12-10',:t,:p,'个',1,:je,:m,'小王')",
               {{"t", QStringLiteral("69%1").arg(i, 2, 10, QLatin1Char('0'))},
                {"p", QStringLiteral("商品%1").arg(i)},
                {"je", QStringLiteral("%1.%2").arg(i).arg(i, 4, 10, QLatin1Char('0'))},
                {"m", QStringLiteral("800%1").arg(i % 2)}});
}

void run(TFxstj1 &w, TFxstj1::Grouping g)
{
    TFcxxstj1 d(&w);
    d.show();
    d.groupButton(g)->setChecked(true);
    qobject_cast<QComboBox *>(d.field("ComboBox1"))->setCurrentText("全部");
    d.queryButton()->click();
}

} // namespace

class TestStatsChart : public QObject
{
    Q_OBJECT
private slots:
    void topTwentyAndTheRestExactly();
    void followsTheGrouping();
    void clickDrillsDownAndPictureIsWritten();
    void longLabelsEndInAnEllipsisAndReadWhole();
    void gridKeepsEveryColumnInView_data();
    void gridKeepsEveryColumnInView();
};

void TestStatsChart::topTwentyAndTheRestExactly()
{
    Fixture f;
    sales(f);
    TFxstj1 w;
    w.show();
    QVERIFY(w.chart());
    QVERIFY(w.chart()->bars().isEmpty());
    run(w, TFxstj1::Grouping::None);
    const QVector<StatsChart::Bar> bars = w.chart()->bars();
    QCOMPARE(bars.size(), 21);
    QCOMPARE(bars.first().label, QStringLiteral("商品25"));
    QCOMPARE(bars.first().amount.toPlain(), QStringLiteral("25.0025"));
    QCOMPARE(bars.at(19).label, QStringLiteral("商品6"));
    QCOMPARE(bars.last().label, QStringLiteral("其他"));
    QCOMPARE(bars.last().row, -1);
    // 1.0001 + ... + 5.0005
    QCOMPARE(bars.last().amount.toPlain(), QStringLiteral("15.0015"));
    Money sum;
    for (const StatsChart::Bar &b : bars)
        sum += b.amount;
    QCOMPARE(sum.toPlain(), w.panelText(TFxstj1::AmountPanel));
    // A new grouping empties the result and the chart with it.
    w.setGrouping(TFxstj1::Grouping::Member);
    QVERIFY(w.chart()->bars().isEmpty());
}

void TestStatsChart::followsTheGrouping()
{
    Fixture f;
    sales(f);
    // A few goods: no "其他" at all.
    f.exec("DELETE FROM xsfx WHERE txm>'6904'");
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::Member);
    QStringList labels;
    for (const StatsChart::Bar &b : w.chart()->bars())
        labels << b.label + QLatin1Char('=') + b.amount.toPlain();
    QCOMPARE(labels,
             (QStringList{"8000／商品4=4.0004", "8001／商品3=3.0003", "8000／商品2=2.0002", "8001／商品1=1.0001"}));
    run(w, TFxstj1::Grouping::None);
    QCOMPARE(w.chart()->bars().first().label, QStringLiteral("商品4"));

    // The amount axis reads true: each tick's label is its value.
    auto *x = qobject_cast<QValueAxis *>(w.chart()->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(x && x->isVisible());
    QVERIFY(x->max() >= 4.0004);
    const double step = (x->max() - x->min()) / (x->tickCount() - 1);
    for (int i = 0; i < x->tickCount(); ++i) {
        const double v = x->min() + i * step;
        QCOMPARE(QString::asprintf(qPrintable(x->labelFormat()), v).toDouble(), v);
    }
    const QPair<double, const char *> formats[] = {{1, "%.0f"}, {1000, "%.0f"}, {2.5, "%.1f"}, {0.25, "%.2f"}};
    for (const auto &[s, format] : formats)
        QCOMPARE(StatsChart::axisLabelFormat(s), QLatin1String(format));
}

void TestStatsChart::clickDrillsDownAndPictureIsWritten()
{
    Fixture f;
    sales(f);
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::Member);
    // "其他" stands for many rows: a click there does nothing.
    w.chart()->clickBar(20);
    QVERIFY(!Fxsfx1);
    // The second bar is 商品24 of member 8000.
    w.chart()->clickBar(1);
    QVERIFY(Fxsfx1);
    QCOMPARE(Fxsfx1->dataset()->recordCount(), 1);
    QCOMPARE(Fxsfx1->dataset()->fieldByName("txm").asString(), QStringLiteral("6924"));
    QCOMPARE(Fxsfx1->dataset()->fieldByName("hybm").asString(), QStringLiteral("8000"));
    delete Fxsfx1.data();

    QTemporaryDir dir;
    const QString path = dir.filePath("chart.png");
    QVERIFY(w.chart()->savePng(path));
    QImage png(path);
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), w.chart()->size() * w.chart()->devicePixelRatio());

    // The print carries the chart below the totals; a print without a result has none.
    TFdyList *form =
        ListReports::prepare(ListReports::salesStatistics(), w.dataset(), w.panelTexts(), w.printGrouping());
    form->QuickRep1->prepare();
    const PageItem *picture = form->QuickRep1->pages().last().find("QRImage1");
    QVERIFY(picture);
    QVERIFY(!picture->image.isNull());
    QVERIFY(picture->rect.height() > 0);
    form = ListReports::prepare(ListReports::salesStatistics(), w.dataset(), w.panelTexts(), ListGrouping{});
    form->QuickRep1->prepare();
    QVERIFY(!form->QuickRep1->pages().last().find("QRImage1"));
}

void TestStatsChart::longLabelsEndInAnEllipsisAndReadWhole()
{
    StatsChartView v;
    v.resize(400, 300);
    const QString name = QStringLiteral("康师傅红烧牛肉面五连包特惠装（限时促销装）／箱");
    v.setBars({{name, Money::parse("71.6"), 0}, {QStringLiteral("可乐"), Money(3), 1}});
    auto *axis = qobject_cast<QBarCategoryAxis *>(v.chart()->axes(Qt::Vertical).value(0));
    QVERIFY(axis);
    // The axis lists from the bottom up: the largest bar is the last category.
    const QString shown = axis->categories().last();
    QVERIFY(shown.endsWith(QStringLiteral("…")));
    QVERIFY(name.startsWith(shown.chopped(1)));
    QCOMPARE(axis->categories().first(), QStringLiteral("可乐"));
    QCOMPARE(v.barTip(0), name + QStringLiteral("：71.60"));
}

// At the window's default size, with a result taller than the grid (so the scroll bar takes
// its share), every column of the grid lies inside its viewport; the chart stands below and
// can be folded away.
void TestStatsChart::gridKeepsEveryColumnInView_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("sales statistics") << "Fxstj1";
    QTest::newRow("employee commission") << "Fxstj2";
}

void TestStatsChart::gridKeepsEveryColumnInView()
{
    QFETCH(QString, window);
    Fixture f;
    sales(f);
    for (int i = 1; i <= 25; ++i)
        f.exec("INSERT INTO sp (txm,ppgg,dw,slt,jet) VALUES (:t,:p,'个',0.5,0.02)",
               {{"t", QStringLiteral("69%1").arg(i, 2, 10, QLatin1Char('0'))}, {"p", QStringLiteral("商品%1").arg(i)}});
    f.exec("UPDATE xsfx SET jsr='店员' || txm");
    std::unique_ptr<StatsWindow> w;
    if (window == "Fxstj1") {
        auto *s = new TFxstj1;
        w.reset(s);
        s->show();
        run(*s, TFxstj1::Grouping::Member);
    } else {
        w.reset(new TFxstj2);
        w->show();
        w->button("BB1")->click();
    }
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QCOMPARE(w->dataset()->recordCount(), 25);
    QTableView *grid = w->grid();
    QVERIFY(grid->verticalScrollBar()->isVisible());
    const QHeaderView *h = grid->horizontalHeader();
    QStringList titles;
    for (int c = 0; c < w->model()->columnCount(); ++c) {
        QVERIFY(!grid->isColumnHidden(c));
        const QString title = w->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        titles << title;
        QVERIFY2(h->sectionViewportPosition(c) >= 0 &&
                     h->sectionViewportPosition(c) + h->sectionSize(c) <= grid->viewport()->width(),
                 qPrintable(title));
    }
    if (window == "Fxstj1")
        QVERIFY(titles.contains("成本额") && titles.contains("毛利润") && titles.contains("会员卡号"));
    else
        QVERIFY(titles.contains("总提成额"));

    StatsChartView *chart = w->chart();
    QVERIFY(chart->isVisible());
    QVERIFY(chart->mapTo(w.get(), QPoint(0, 0)).y() >= grid->mapTo(w.get(), QPoint(0, grid->height())).y());
    auto *split = qobject_cast<QSplitter *>(chart->parentWidget());
    QVERIFY(split && split->orientation() == Qt::Vertical);
    QVERIFY(split->isCollapsible(split->indexOf(chart)));
    QVERIFY(!split->isCollapsible(split->indexOf(grid)));
}

KTEST_REGISTER(TestStatsChart)
#include "tst_statschart.moc"
