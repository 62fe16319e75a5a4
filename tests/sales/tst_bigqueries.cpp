// A history query without a date range that would load more rows than the threshold asks
// first; declined, the list stays as it was.
#include "fixture.h"
#include "sales/salesdetails.h"
#include "store/history.h"
#include "testmain.h"

#include <QCheckBox>
#include <QTest>

class TestBigQueries : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { History::setAskThreshold(0); }
    void detailsWithoutDatesAskBeforeLoading();
};

void TestBigQueries::detailsWithoutDatesAskBeforeLoading()
{
    Fixture f;
    f.exec("INSERT INTO xsfx (dh,rq,txm,ppgg,dw,sl,jg,je,cbje,maoli,hybm,jsr) VALUES "
           "('XS1','2026-12-12','6901','可乐','瓶',1,10,10,8,2,'0','小王'),"
           "('XS2','2026-12-12','6901','可乐','瓶',2,10,20,16,4,'0','小王'),"
           "('XS3','2026-11-30','6902','水','瓶',3,10,30,24,6,'0','小李'),"
           "('XS4','2025-01-02','6902','水','瓶',4,10,40,32,8,'0','小李')");
    History::setAskThreshold(3);
    TFxsfx1 w;
    w.show(); // today's rows: a date condition, no question
    QVERIFY(f.msgs.shown().isEmpty());
    const QStringList today = {"总计", "", "3", "", "30", "24", "6", "默认当天数据"};
    QCOMPARE(w.panelTexts(), today);
    const QString statement = w.dataset()->sqlText();

    auto queryAll = [&w](bool withDates) {
        TFcxxs1 q(&w);
        q.show();
        q.rangeBox()->setChecked(withDates);
        q.query();
    };

    // Declined: the same rows, the same totals, the same statement.
    f.msgs.answer(Msg::Answer::Cancel);
    queryAll(false);
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(f.msgs.last().title, QStringLiteral("提示"));
    QCOMPARE(f.msgs.last().text, QStringLiteral("共有4条记录，确定要全部显示么？"));
    QCOMPARE(int(f.msgs.last().buttons), int(Msg::Buttons::OkCancel));
    QVERIFY(w.dataset()->active());
    QCOMPARE(w.dataset()->recordCount(), 2);
    QCOMPARE(w.dataset()->sqlText(), statement);
    QCOMPARE(w.panelTexts(), today);

    // Accepted: every row, and the totals of every row.
    f.msgs.clear();
    f.msgs.answer(Msg::Answer::Ok);
    queryAll(false);
    QCOMPARE(f.msgs.shown().size(), 1);
    QCOMPARE(w.dataset()->recordCount(), 4);
    QCOMPARE(w.panelTexts().mid(2, 5), (QStringList{"10", "", "100", "80", "20"}));

    // A date range never asks, however many rows it covers.
    f.msgs.clear();
    queryAll(true);
    QVERIFY(f.msgs.shown().isEmpty());
    QCOMPARE(w.dataset()->recordCount(), 3); // 2026-11-12 to today
}

KTEST_REGISTER(TestBigQueries)
#include "tst_bigqueries.moc"
