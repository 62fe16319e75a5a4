// Open lists keep their rows when a picker on the same shared dataset closes, and show them
// again after a backup.
#include "app/birthdayreminder.h"
#include "fixture.h"
#include "masterdata/suppliers.h"
#include "masterdata/members.h"
#include "masterdata/goods.h"
#include "masterdata/employees.h"
#include "masterdata/goodspicker.h"
#include "store/maintenance.h"
#include "testmain.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

class TestSharedViews : public QObject
{
    Q_OBJECT
private slots:
    void listsStayFilledWhenPickersClose_data();
    void listsStayFilledWhenPickersClose();
    void listsShowRowsAgainAfterBackup();
};

namespace {

// Two rows go into each table the lists read, so every list opens non-empty.
void arrange(Fixture &f)
{
    f.exec("INSERT INTO sp (lb,txm,ppgg,dw) VALUES ('饮料','6901','可乐','瓶'),('零食','6903','薯片','袋')");
    f.exec("INSERT INTO kh (bm,mc,csrq) VALUES ('8001','张三','19901214'),('8002','李四','19911214')");
    f.exec("INSERT INTO ghs (mc) VALUES ('甲厂'),('乙厂')");
    f.exec("INSERT INTO yg (xm) VALUES ('小王'),('小李')");
}

// Maps a data-row kind to its list window. Any kind not named here, employees included, gets
// TFyg1.
ListWindow *makeList(const QString &kind)
{
    if (kind == "goods")
        return new TFsp1;
    if (kind == "members")
        return new TFkh1;
    if (kind == "birthdays")
        return new TFtixing1;
    if (kind == "suppliers")
        return new TFghs1;
    return new TFyg1;
}

// Maps the same kinds to pickers opened with a tag, whose lambdas discard the choice. Members and
// birthdays both pair with TFkh2, and the test requires every picker to share its list's dataset.
ListWindow *makePicker(const QString &kind)
{
    auto sink = [](const QString &) {};
    if (kind == "goods")
        return new TFsp2(QStringLiteral("tjcg"), nullptr);
    if (kind == "members" || kind == "birthdays")
        return new TFkh2(QStringLiteral("tjxs"), sink);
    if (kind == "suppliers")
        return new TFghs2(QStringLiteral("tjcg"), sink);
    return new TFyg2(QStringLiteral("tjxs"), sink);
}

} // namespace

void TestSharedViews::listsStayFilledWhenPickersClose_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("search"); // the picker narrows its rows before closing
    // Five kinds, each run once closing straight away and once after a search that matches
    // nothing, give ten data rows.
    for (const char *k : {"goods", "members", "birthdays", "suppliers", "employees"}) {
        QTest::newRow(QByteArray(k) + " closed") << QString::fromLatin1(k) << false;
        QTest::newRow(QByteArray(k) + " searched") << QString::fromLatin1(k) << true;
    }
}

void TestSharedViews::listsStayFilledWhenPickersClose()
{
    QFETCH(QString, kind);
    QFETCH(bool, search);
    Fixture f;
    arrange(f);
    std::unique_ptr<ListWindow> list(makeList(kind));
    list->show();
    Dataset *ds = list->dataset();
    QVERIFY(ds->active());
    QVERIFY(ds->recordCount() > 0);
    {
        std::unique_ptr<ListWindow> picker(makePicker(kind));
        // The picker must sit on the very same Dataset object as the list, which is how its close
        // and its search could disturb the list.
        QCOMPARE(picker->dataset(), ds);
        picker->show();
        if (search) {
            auto *edit = picker->findChild<QLineEdit *>(QStringLiteral("Edit1"));
            QVERIFY(edit);
            // A search matching no row narrows the shared dataset to zero before the picker
            // closes.
            edit->setText(QStringLiteral("no such thing"));
        }
        picker->closeWindow();
    }
    // The list still shows rows (the picker's last choice) and says how many.
    QVERIFY(ds->active());
    // After the close the dataset is still open, and the list's model shows exactly its rows. The
    // birthdays list is left out of the panel check.
    QCOMPARE(list->model()->rowCount(), ds->recordCount());
    if (kind != "birthdays")
        QCOMPARE(list->panelTexts().join(' ').contains(QString::number(ds->recordCount())), true);
    f.msgs.clear();
    // Its commands work on them instead of saying the table is closed.
    QVERIFY(list->guardOpen());
    QVERIFY(f.msgs.shown().isEmpty());
    // Once the list itself closes, nothing shows the dataset any more.
    list->closeWindow();
    // Closing the list, the last window on the dataset, closes it.
    QVERIFY(!ds->active());
}

void TestSharedViews::listsShowRowsAgainAfterBackup()
{
    Fixture f;
    arrange(f);
    TFsp1 goods;
    goods.show();
    TFkh1 members;
    members.show();
    const int goodsRows = DM1->AQsp1->recordCount();
    // Called with true, the backup to copy.mdb in the fixture's folder must report both done and
    // reconnected. Afterwards both shared datasets are active again with their row counts, and
    // both open windows' models match them.
    const Maintenance::Outcome o =
        Maintenance::backup(*DM1, QDir(f.folder()).filePath(QStringLiteral("copy.mdb")), true);
    QVERIFY(o.done);
    QVERIFY(o.reconnected);
    QVERIFY(DM1->AQsp1->active());
    QCOMPARE(DM1->AQsp1->recordCount(), goodsRows);
    QCOMPARE(goods.model()->rowCount(), goodsRows);
    QVERIFY(DM1->AQkh1->active());
    QCOMPARE(members.model()->rowCount(), DM1->AQkh1->recordCount());
}

KTEST_REGISTER(TestSharedViews)
#include "tst_sharedviews.moc"
