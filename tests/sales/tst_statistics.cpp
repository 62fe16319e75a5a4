// Sales statistics and employee commission: grouped sums, the administrator-only cost and
// profit, the drill-down to the details, guards and the print hand-off.
#include "fixture.h"
#include "reports/listreport.h"
#include "sales/salesdetails.h"
#include "sales/salesstatistics.h"
#include "sales/commission.h"
#include "shell/session.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Four sales lines: 可乐 to two members by two salespeople (one of them last month), and a
// return of 薯片.
void sales(Fixture &f)
{
    f.exec("INSERT INTO xsfx (rq,txm,ppgg,dw,sl,je,cbje,maoli,hybm,jsr) VALUES "
           "('2026-12-01','6901','可乐','瓶',2,10,6,4,'8001','小王'),"
           "('2026-12-05','6901','可乐','瓶',3,15,9,6,'8002','小李'),"
           "('2026-11-01','6901','可乐','瓶',1,5,3,2,'8001','小王'),"
           "('2026-12-10','6903','薯片','袋',-1,-5.5,-3.2,-2.3,'8001','小李')");
}

// The result rows as "fenzu/txm:zsl:zje:zcb:zmaoli", in order.
QStringList rows(Dataset *ds)
{
    QStringList out;
    const bool grouped = ds->hasField("fenzu");
    for (int r = 0; r < ds->recordCount(); ++r) {
        QStringList v;
        for (const char *c : {"zsl", "zje", "zcb", "zmaoli"})
            v << Money::fromVariant(ds->valueAt(r, ds->fieldIndex(c))).toPlain();
        out << (grouped ? ds->textAt(r, "fenzu") + "/" : QString()) + ds->textAt(r, "txm") + ":" + v.join(":");
    }
    return out;
}

// Runs the statistics through the dialog with a grouping and an optional date range.
void run(TFxstj1 &w, TFxstj1::Grouping g, QDate from = {}, QDate to = {}, const QString &type = "全部")
{
    TFcxxstj1 d(&w);
    d.show();
    d.groupButton(g)->setChecked(true);
    if (from.isValid()) {
        d.rangeBox()->setChecked(true);
        d.firstDate()->setDate(from);
        d.lastDate()->setDate(to);
    }
    qobject_cast<QComboBox *>(d.field("ComboBox1"))->setCurrentText(type);
    d.queryButton()->click();
}

struct AsOperator
{
    QString saved = Session::STyhm;
    explicit AsOperator(const QString &name) { Session::STyhm = name; }
    ~AsOperator() { Session::STyhm = saved; }
};

void closeDetails()
{
    delete Fxsfx1.data();
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void ungroupedSumsPerGoods();
    void groupedByMemberAndDrillDown();
    void bySalespersonWithoutDatesDrillsAllDates();
    void byPromotionWithUnpromotedTogether();
    void othersSeeNoCostOrProfit();
    void guardsAskForStatistics_data();
    void guardsAskForStatistics();
    void printShowsGroupingOnlyWhenGrouped();
    void commissionFromCurrentRates();
};

void TestStatistics::ungroupedSumsPerGoods()
{
    Fixture f;
    sales(f);
    // The same code under a second name stays a row of its own.
    f.exec("INSERT INTO xsfx (rq,txm,ppgg,dw,sl,je,cbje,maoli,hybm,jsr) VALUES "
           "('2026-12-02','6901','大可乐','瓶',1,7,4,3,'8002','小李')");
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::None);
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.lastText(), QStringLiteral("统计完毕！"));
    QStringList got = rows(w.dataset());
    // Both names of 6901 share the code, so their order between them is free.
    got.sort();
    QCOMPARE(got, (QStringList{"6901:1:7:4:3", "6901:6:30:18:12", "6903:-1:-5.5:-3.2:-2.3"}));
    QCOMPARE(w.dataset()->textAt(2, "txm"), QStringLiteral("6903"));
    QCOMPARE(w.panelText(TFxstj1::QuantityPanel), QStringLiteral("6"));
    QCOMPARE(w.panelText(TFxstj1::AmountPanel), QStringLiteral("31.5"));
    QCOMPARE(w.panelText(TFxstj1::CostPanel), QStringLiteral("18.8"));
    QCOMPARE(w.panelText(TFxstj1::ProfitPanel), QStringLiteral("12.7"));
    QVERIFY(w.grid()->isColumnHidden(TFxstj1::GroupColumn));
    QVERIFY(!w.grid()->isColumnHidden(5));
    // Returns only: negative and red.
    run(w, TFxstj1::Grouping::None, {}, {}, "退货");
    QCOMPARE(rows(w.dataset()), QStringList{"6903:-1:-5.5:-3.2:-2.3"});
    QCOMPARE(w.model()->data(w.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

void TestStatistics::groupedByMemberAndDrillDown()
{
    Fixture f;
    sales(f);
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::Member, QDate(2026, 12, 1), QDate(2026, 12, 12));
    QCOMPARE(rows(w.dataset()),
             (QStringList{"8001/6901:2:10:6:4", "8001/6903:-1:-5.5:-3.2:-2.3", "8002/6901:3:15:9:6"}));
    QVERIFY(!w.grid()->isColumnHidden(TFxstj1::GroupColumn));
    QCOMPARE(w.model()->headerData(TFxstj1::GroupColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("会员卡号"));
    QCOMPARE(w.dateFrom(), QStringLiteral("2026-12-01"));
    QCOMPARE(w.dateTo(), QStringLiteral("2026-12-12"));

    // Member 8001's 可乐 inside the dates: the November sale stays out.
    w.dataset()->setRecNo(0);
    w.button("SB77")->click();
    QVERIFY(Fxsfx1);
    QCOMPARE(Fxsfx1->dataset()->recordCount(), 1);
    QCOMPARE(Fxsfx1->dataset()->fieldByName("jsr").asString(), QStringLiteral("小王"));
    QCOMPARE(Fxsfx1->panelText(2), QStringLiteral("2"));
    QCOMPARE(Fxsfx1->panelText(5), QStringLiteral("6"));
    // The open details window is reused.
    QPointer<TFxsfx1> first = Fxsfx1;
    w.dataset()->setRecNo(2);
    w.button("SB77")->click();
    QCOMPARE(Fxsfx1.data(), first.data());
    QCOMPARE(Fxsfx1->dataset()->fieldByName("hybm").asString(), QStringLiteral("8002"));
    closeDetails();

    // The dialog drops the result, and Enter in the salesperson field runs it again.
    TFcxxstj1 d(&w);
    d.show();
    QVERIFY(!w.dataset()->active());
    QVERIFY(w.panelText(TFxstj1::AmountPanel).isEmpty());
    QVERIFY(w.grid()->isColumnHidden(TFxstj1::GroupColumn));
    QVERIFY(w.dateFrom().isEmpty());
    qobject_cast<QLineEdit *>(d.field("Edit3"))->setText("李");
    QTest::keyClick(d.field("Edit3"), Qt::Key_Return);
    QCOMPARE(rows(w.dataset()), (QStringList{"6901:3:15:9:6", "6903:-1:-5.5:-3.2:-2.3"}));
}

void TestStatistics::bySalespersonWithoutDatesDrillsAllDates()
{
    Fixture f;
    sales(f);
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::Salesperson);
    QCOMPARE(rows(w.dataset()),
             (QStringList{"小李/6901:3:15:9:6", "小李/6903:-1:-5.5:-3.2:-2.3", "小王/6901:3:15:9:6"}));
    QCOMPARE(w.model()->headerData(TFxstj1::GroupColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("经办人"));
    QVERIFY(w.dateFrom().isEmpty());
    w.dataset()->setRecNo(2);
    emit w.grid()->doubleClicked(w.model()->index(2, 0));
    QVERIFY(Fxsfx1);
    QCOMPARE(Fxsfx1->dataset()->recordCount(), 2);
    QCOMPARE(Fxsfx1->panelText(4), QStringLiteral("15"));
    closeDetails();
    // Sorted by salesperson descending, the next statistics keep that order; one without the
    // group column keeps its own.
    w.sortByColumn(TFxstj1::GroupColumn);
    w.sortByColumn(TFxstj1::GroupColumn);
    run(w, TFxstj1::Grouping::Salesperson);
    QCOMPARE(w.dataset()->textAt(0, "fenzu"), QStringLiteral("小王"));
    run(w, TFxstj1::Grouping::None);
    QCOMPARE(w.dataset()->recordCount(), 2);
    QCOMPARE(w.dataset()->sort(), QString());
}

void TestStatistics::byPromotionWithUnpromotedTogether()
{
    Fixture f;
    sales(f); // lines from before the promotions: no id, no name
    // 特价可乐 on two 可乐 lines and a return of one; 买二送一 on 薯片; a typed price leaves
    // id 0 and an empty name; a renamed promotion keeps the name its lines were posted with.
    f.exec("INSERT INTO xsfx (rq,txm,ppgg,dw,sl,je,cbje,maoli,hybm,jsr,cxid,cxmc) VALUES "
           "('2026-12-06','6901','可乐','瓶',4,10,12,-2,'8001','小王',1,'特价可乐'),"
           "('2026-12-07','6901','可乐','瓶',2,5,6,-1,'8002','小李',1,'特价可乐'),"
           "('2026-12-08','6901','可乐','瓶',-1,-2.5,-3,0.5,'8002','小李',1,'特价可乐'),"
           "('2026-12-06','6903','薯片','袋',3,11,6.4,4.6,'8001','小王',2,'买二送一'),"
           "('2026-12-06','6903','薯片','袋',1,6,3.2,2.8,'8001','小王',0,''),"
           "('2026-12-09','6903','薯片','袋',3,11,6.4,4.6,'8002','小李',2,'薯片买二送一')");
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::Promotion);
    QStringList got = rows(w.dataset());
    got.sort();
    QCOMPARE(got, (QStringList{"买二送一/6903:3:11:6.4:4.6", "无促销/6901:6:30:18:12", "无促销/6903:0:0.5:0:0.5",
                               "特价可乐/6901:5:12.5:15:-2.5", "薯片买二送一/6903:3:11:6.4:4.6"}));
    QCOMPARE(w.model()->headerData(TFxstj1::GroupColumn, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("促销活动"));
    QCOMPARE(w.panelText(TFxstj1::AmountPanel), QStringLiteral("65"));
    QCOMPARE(w.panelText(TFxstj1::ProfitPanel), QStringLiteral("19.2"));
    // Sales only: the promotion's return stays out.
    run(w, TFxstj1::Grouping::Promotion, {}, {}, "销货");
    got = rows(w.dataset());
    QVERIFY(got.contains("特价可乐/6901:6:15:18:-3"));

    // The 无促销 row of 薯片 drills down to the typed-price line and the old return together.
    run(w, TFxstj1::Grouping::Promotion);
    int row = -1;
    for (int r = 0; r < w.dataset()->recordCount(); ++r)
        if (w.dataset()->textAt(r, "fenzu") == "无促销" && w.dataset()->textAt(r, "txm") == "6903")
            row = r;
    QVERIFY(row >= 0);
    w.dataset()->setRecNo(row);
    w.drillDown();
    QVERIFY(Fxsfx1);
    QCOMPARE(Fxsfx1->dataset()->recordCount(), 2);
    QCOMPARE(Fxsfx1->panelText(4), QStringLiteral("0.5"));
    closeDetails();
    // The print names the grouping.
    const ListReportSpec &spec = ListReports::salesStatistics();
    TFdyList *form = ListReports::prepare(spec, w.dataset(), w.panelTexts(), w.printGrouping());
    QCOMPARE(form->titles.at(spec.groupingColumn)->text, QStringLiteral("促销活动"));
}

void TestStatistics::othersSeeNoCostOrProfit()
{
    Fixture f;
    sales(f);
    AsOperator op("小王");
    TFxstj1 w;
    w.show();
    run(w, TFxstj1::Grouping::None);
    QCOMPARE(w.gridColumn("zcb"), -1);
    QCOMPARE(w.gridColumn("zmaoli"), -1);
    QCOMPARE(w.model()->columnCount(), 6);
    QCOMPARE(w.panelText(TFxstj1::AmountPanel), QStringLiteral("24.5"));
    QVERIFY(w.panelText(TFxstj1::CostPanel).isEmpty());
    QVERIFY(w.panelText(TFxstj1::ProfitPanel).isEmpty());
    w.dataset()->setRecNo(0);
    w.drillDown();
    QVERIFY(Fxsfx1);
    QCOMPARE(Fxsfx1->dataset()->recordCount(), 3);
    QVERIFY(Fxsfx1->panelText(5).isEmpty());
    QVERIFY(Fxsfx1->panelText(6).isEmpty());
    closeDetails();
    // The group column is found though the two before it are gone.
    run(w, TFxstj1::Grouping::Member);
    QVERIFY(w.groupShown());
    QCOMPARE(w.groupTitle(), QStringLiteral("会员卡号"));
    QCOMPARE(w.model()->headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("会员卡号"));
}

void TestStatistics::guardsAskForStatistics_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("ranEmpty");
    QTest::addColumn<QString>("text");
    const QString notOpen = "数据表未打开，请先统计！";
    const QString noRows = "没有数据可打印，请先统计！";
    QTest::newRow("sales drill-down") << "Fxstj1" << "SB77" << false << notOpen;
    QTest::newRow("sales print") << "Fxstj1" << "SB88" << false << notOpen;
    QTest::newRow("sales export") << "Fxstj1" << "SB99" << false << notOpen;
    QTest::newRow("sales print empty") << "Fxstj1" << "SB88" << true << noRows;
    QTest::newRow("commission print") << "Fxstj2" << "BB2" << false << notOpen;
    QTest::newRow("commission export") << "Fxstj2" << "BB3" << false << notOpen;
    QTest::newRow("commission print empty") << "Fxstj2" << "BB2" << true << noRows;
}

void TestStatistics::guardsAskForStatistics()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    QFETCH(bool, ranEmpty);
    QFETCH(QString, text);
    Fixture f; // no sales at all
    std::unique_ptr<ListWindow> w;
    if (window == "Fxstj1") {
        auto *s = new TFxstj1;
        w.reset(s);
        s->show();
        if (ranEmpty)
            run(*s, TFxstj1::Grouping::None);
    } else {
        auto *c = new TFxstj2;
        w.reset(c);
        c->show();
        if (ranEmpty)
            c->calculate();
    }
    f.msgs.clear();
    w->button(button)->click();
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("警告"));
    QCOMPARE(int(f.msgs.last().icon), int(Msg::Icon::Warning));
    QCOMPARE(f.msgs.lastText(), text);
}

void TestStatistics::printShowsGroupingOnlyWhenGrouped()
{
    Fixture f;
    sales(f);
    TFxstj1 w;
    w.show();
    const ListReportSpec &spec = ListReports::salesStatistics();
    run(w, TFxstj1::Grouping::Salesperson);
    TFdyList *form = ListReports::prepare(spec, w.dataset(), w.panelTexts(), w.printGrouping());
    QCOMPARE(form->titles.at(spec.groupingColumn)->text, QStringLiteral("经办人"));
    QCOMPARE(form->fields.at(spec.groupingColumn)->color, QColor(Qt::black));
    QCOMPARE(form->totals.at(0)->text, QStringLiteral("5"));
    QCOMPARE(form->totals.at(1)->text, QStringLiteral("24.5"));

    run(w, TFxstj1::Grouping::None);
    form = ListReports::prepare(spec, w.dataset(), w.panelTexts(), w.printGrouping());
    QVERIFY(form->titles.at(spec.groupingColumn)->text.isEmpty());
    QCOMPARE(form->fields.at(spec.groupingColumn)->color, QColor(Qt::white));
}

void TestStatistics::commissionFromCurrentRates()
{
    Fixture f;
    f.exec("INSERT INTO sp (txm,ppgg,dw,slt,jet) VALUES ('6901','可乐','瓶',0.5,0.02),"
           "('6903','薯片','袋',0.1,0),('6905','饼干','包',1,0.1),('6907','面包','个',1,1)");
    // 小王: 10 可乐 for 200, and 饼干 under its old name (no commission). 小李: 2 薯片 for 11
    // and a return of 5 可乐 for 100. Another month's sale for 小王 outside the range.
    f.exec("INSERT INTO xsfx (rq,txm,ppgg,dw,sl,je,jsr) VALUES "
           "('2026-12-01','6901','可乐','瓶',10,200,'小王'),"
           "('2026-12-02','6905','旧饼干','包',3,30,'小王'),"
           "('2026-12-03','6903','薯片','袋',2,11,'小李'),"
           "('2026-12-04','6901','可乐','瓶',-5,-100,'小李'),"
           "('2026-10-04','6901','可乐','瓶',2,40,'小王')");
    TFxstj2 w;
    w.show();
    QCOMPARE(w.panelText(TFxstj2::TotalPanel), QStringLiteral("0.00"));
    QCOMPARE(w.fromDate->date(), QDate(2026, 11, 12));
    auto result = [&w] {
        QStringList out;
        Dataset *ds = w.dataset();
        for (int r = 0; r < ds->recordCount(); ++r) {
            QStringList v{ds->textAt(r, "yuangong")};
            for (const char *c : {"sltc", "jetc", "ztc"})
                v << Money::fromVariant(ds->valueAt(r, ds->fieldIndex(c))).toPlain();
            out << v.join(":");
        }
        return out;
    };
    w.dateRange->setChecked(true);
    w.calculate();
    QCOMPARE(f.msgs.lastText(), QStringLiteral("统计完毕！"));
    QCOMPARE(result(), (QStringList{"小李:-2.3:-2:-4.3", "小王:5:4:9"}));
    QCOMPARE(w.panelText(TFxstj2::QuantityCommissionPanel), QStringLiteral("2.7"));
    QCOMPARE(w.panelText(TFxstj2::AmountCommissionPanel), QStringLiteral("2"));
    QCOMPARE(w.panelText(TFxstj2::TotalPanel), QStringLiteral("4.7"));
    QCOMPARE(w.model()->data(w.model()->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!w.model()->data(w.model()->index(1, 0), Qt::ForegroundRole).isValid());

    // New rates count for past sales; without the range the October sale counts too; the
    // pattern narrows to one salesperson.
    f.exec("UPDATE sp SET slt=1 WHERE txm='6901'");
    w.dateRange->setChecked(false);
    w.pattern->setText("王");
    w.calculate();
    QCOMPARE(result(), QStringList{"小王:12:4.8:16.8"});
}

KTEST_REGISTER(TestStatistics)
#include "tst_statistics.moc"
