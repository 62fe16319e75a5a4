// Window bases: the document entry dialog's routing, lookups and transaction, and the
// statistics window's one place where a result is shown.
#include "fixture.h"
#include "shell/docentrydialog.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "shell/statswindow.h"
#include "testmain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

namespace {

// An entry dialog over "szfx": an item typed or picked, a class, an amount; its write adds
// the row and then fails as told.
class Entry : public DocEntryDialog
{
public:
    enum class Fail { No, Refuse, Throw };
    Fail fail = Fail::No;
    int picks = 0;
    int lookups = 0;

    explicit Entry(EntryMode mode = EntryMode::Add) : DocEntryDialog(QStringLiteral("收支"), mode)
    {
        DocField item{QStringLiteral("Edit1"), QStringLiteral("项目"),    DocField::Text, {},
                      [this] { pick(); },      QStringLiteral("选择项目")};
        item.lookup = [this] { ++lookups; };
        DocField kind{QStringLiteral("ComboBox1"), QStringLiteral("类别"), DocField::Choice};
        kind.items = QStringList{QStringLiteral("收入"), QStringLiteral("支出")};
        DocField amount{QStringLiteral("Edit2"), QStringLiteral("金额"), DocField::Number};
        amount.emptyText = QStringLiteral("0.00");
        amount.enterTo = QStringLiteral("Edit3");
        setFields({item,
                   kind,
                   amount,
                   {QStringLiteral("Edit4"), QStringLiteral("跳过")},
                   {QStringLiteral("Edit3"), QStringLiteral("备注")}});
    }

    void pick()
    {
        ++picks;
        setLookupMarker(QStringLiteral("xuan"));
        setText(QStringLiteral("Edit1"), QStringLiteral("房租"));
    }

protected:
    bool check() override
    {
        if (amount(QStringLiteral("Edit2"))->value().isZero())
            return refuse(QStringLiteral("Edit2"), QStringLiteral("金额不可为零！"));
        return true;
    }
    bool write() override
    {
        DM1->ADOC1->exec(QStringLiteral("INSERT INTO szfx (rq,lb,xm,se) VALUES ('2026-12-12',:lb,:xm,:se)"),
                         {{QStringLiteral("lb"), text(QStringLiteral("ComboBox1"))},
                          {QStringLiteral("xm"), text(QStringLiteral("Edit1"))},
                          {QStringLiteral("se"), text(QStringLiteral("Edit2"))}});
        if (fail == Fail::Throw)
            throw DbError(QStringLiteral("磁盘已满"));
        return fail == Fail::No;
    }
    void resetForNext() override { setText(QStringLiteral("Edit2"), QStringLiteral("0")); }
};

// A statistics screen over the purchase records that remembers every result it was shown.
class Stats : public StatsWindow
{
public:
    QList<QPair<QStringList, bool>> shown;

    Stats()
    {
        setDataset(DM1->AQcgtj1, QStringLiteral("cgtj1"));
        setGroupedQuery(QStringLiteral("txm,ppgg,dw,sum(sl)as zsl,sum(je)as zje from cgfx"),
                        QStringLiteral("txm,ppgg,dw"), QStringLiteral("txm"),
                        {{QStringLiteral("分组"), {}}, {QStringLiteral("厂商"), QStringLiteral("ghs")}}, 3);
        applyColumns();
        setTotals({{QStringLiteral("zsl"), 2}, {QStringLiteral("zje"), 3, true}}, QStringLiteral("0"));
        setTotalsStatus({}, QString());
        setPanels({{QStringLiteral("总计"), 0}, {QString(), 0}, {QString(), 0}, {QString(), 0}});
    }

protected:
    void applyColumns() override
    {
        setColumns({{"txm", "编码", 110},
                    {"zsl", "数量", 80},
                    {"zje", "金额", 90},
                    {"fenzu", groupTitleOf(group()), 120, group() != 0}});
    }
    void showResult(const QVector<Money> &totals, bool cleared) override
    {
        StatsWindow::showResult(totals, cleared);
        QStringList t;
        for (const Money &m : totals)
            t << m.toPlain();
        shown << qMakePair(t, cleared);
    }
    void printRows() override {}
};

} // namespace

class TestWindowBases : public QObject
{
    Q_OBJECT
private slots:
    void entryRoutesEnterAndPicksFromBlankFields();
    void entryLooksUpOnlyWhatIsTyped();
    void entryWritesWholeOrNotAtAll_data();
    void entryWritesWholeOrNotAtAll();
    void statisticsShowEachResultInOnePlace();
};

void TestWindowBases::entryRoutesEnterAndPicksFromBlankFields()
{
    Fixture f;
    Entry d;
    d.show();
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit1"));
    QTest::keyClick(d.focusWidget(), Qt::Key_Return); // blank: the picker
    QCOMPARE(d.picks, 1);
    QTest::keyClick(d.focusWidget(), Qt::Key_Return); // filled: on to the class
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("ComboBox1"));
    d.setText(QStringLiteral("ComboBox1"), QStringLiteral("支出"));
    QCOMPARE(d.text(QStringLiteral("ComboBox1")), QStringLiteral("支出"));
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit2"));
    d.line(QStringLiteral("Edit2"))->clear();
    QCOMPARE(d.text(QStringLiteral("Edit2")), QStringLiteral("0.00")); // an emptied amount
    QTest::keyClick(d.focusWidget(), Qt::Key_Return);                  // past the skipped field
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit3"));
    QTest::keyClick(d.focusWidget(), Qt::Key_Return); // the last field saves: refused
    QCOMPARE(f.msgs.lastText(), QStringLiteral("金额不可为零！"));
    QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit2"));
    QCOMPARE(f.count("szfx"), 0);
    QTest::mouseDClick(d.field(QStringLiteral("Edit1")), Qt::LeftButton);
    QCOMPARE(d.picks, 2);
}

void TestWindowBases::entryLooksUpOnlyWhatIsTyped()
{
    Fixture f;
    Entry d;
    d.show();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d)); // focus events need an active window
    QTest::keyClicks(d.line(QStringLiteral("Edit1")), "A");
    QCOMPARE(d.lookups, 1);
    d.pick(); // what a picker writes is not looked up again
    QCOMPARE(d.lookups, 1);
    QCOMPARE(d.lookupMarker(), QStringLiteral("xuan"));
    d.field(QStringLiteral("Edit3"))->setFocus();
    d.field(QStringLiteral("Edit1"))->setFocus(); // coming back to type
    QCOMPARE(d.lookupMarker(), QStringLiteral("sao"));
    QTest::keyClicks(d.line(QStringLiteral("Edit1")), "B");
    QCOMPARE(d.lookups, 2);
}

void TestWindowBases::entryWritesWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("fail");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("open");
    QTest::newRow("saved") << int(Entry::Fail::No) << 1 << true;
    QTest::newRow("rule refuses") << int(Entry::Fail::Refuse) << 0 << true;
    QTest::newRow("database error") << int(Entry::Fail::Throw) << 0 << true;
}

void TestWindowBases::entryWritesWholeOrNotAtAll()
{
    QFETCH(int, fail);
    Fixture f;
    Entry d;
    d.fail = Entry::Fail(fail);
    d.show();
    d.setText(QStringLiteral("Edit1"), QStringLiteral("房租"));
    d.setText(QStringLiteral("Edit2"), QStringLiteral("12.346"));
    bool saved = false;
    try {
        saved = d.save();
    } catch (const DbError &) {
    }
    QCOMPARE(saved, d.fail == Entry::Fail::No);
    QTEST(f.count("szfx"), "rows");
    QTEST(d.isVisible(), "open"); // add mode stays open either way
    if (saved) {
        QCOMPARE(f.scalar("SELECT se FROM szfx").toString(), QStringLiteral("12.35")); // normalised first
        QCOMPARE(d.text(QStringLiteral("Edit2")), QStringLiteral("0"));
        QCOMPARE(d.focusWidget()->objectName(), QStringLiteral("Edit1"));
    }
    // Nothing is left half open: the next save starts a transaction of its own.
    d.fail = Entry::Fail::No;
    d.setText(QStringLiteral("Edit2"), QStringLiteral("1"));
    QVERIFY(d.save());
    QCOMPARE(f.count("szfx"), f.count("szfx", "xm='房租'"));
}

void TestWindowBases::statisticsShowEachResultInOnePlace()
{
    Fixture f;
    f.exec("INSERT INTO cgfx (rq,txm,ppgg,dw,sl,jg,je,ghs) VALUES ('2026-12-12','6901','可乐','瓶',4,2.5,10,'东方'),"
           "('2026-12-12','6901','可乐','瓶',-1,2.5,-2.5,'西方')");
    Stats s;
    s.show();
    QCOMPARE(s.shown.size(), 1); // the first showing starts with no result
    QCOMPARE(s.shown.last().second, true);
    QCOMPARE(s.panelText(2), QStringLiteral("0"));
    s.runStatistics({QStringLiteral("where txm like :t")}, {{QStringLiteral("t"), QStringLiteral("%")}});
    QCOMPARE(f.msgs.lastText(), QStringLiteral("统计完毕！"));
    QCOMPARE(s.shown.last(), qMakePair(QStringList{"3", "7.5"}, false));
    QCOMPARE(s.panelText(3), QStringLiteral("7.5"));
    s.setGroup(1); // a new grouping empties the result
    QCOMPARE(s.shown.last().second, true);
    QVERIFY(!s.dataset()->active());
    QVERIFY(s.groupShown());
    QCOMPARE(s.groupTitle(), QStringLiteral("厂商"));
    const QString admin = Session::STyhm;
    Session::STyhm = QStringLiteral("收银员");
    s.runStatistics({QStringLiteral("where txm like :t")}, {{QStringLiteral("t"), QStringLiteral("%")}});
    Session::STyhm = admin;
    QCOMPARE(s.dataset()->recordCount(), 2); // one row per supplier
    QCOMPARE(s.panelText(2), QStringLiteral("3"));
    QCOMPARE(s.panelText(3), QString()); // the administrator's total only
}

KTEST_REGISTER(TestWindowBases)
#include "tst_windowbases.moc"
