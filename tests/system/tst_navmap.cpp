// Business navigation map: its captions and click areas run the menu's commands under the
// operator's permissions, and the help menu's check mark follows the window.
#include "app/mainwindow.h"
#include "app/startup.h"
#include "fixture.h"
#include "system/navigationmap.h"
#include "system/login.h"
#include "store/schema.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Takes the files the help captions hand to the desktop.
class MapUrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls this slot by the method name given to setUrlHandler, so renaming it
    // breaks the registration in everyAreaRunsItsCommand.
    void open(const QUrl &url) { urls << url; }
};

class TestNavMap : public QObject
{
    Q_OBJECT
private slots:
    void openWhenTheFrameFirstShows();
    void mapLooksAsDrawn();
    void everyAreaRunsItsCommand_data();
    void everyAreaRunsItsCommand();
    void captionOpensItsWindowOnce();
    void forbiddenCommandDoesNothing();
    void checkMarkFollowsTheMap();
};

namespace {

// Reopens the shared operator query on the one yhsz row whose yhmc equals name; the name is bound
// as a parameter, so a quote in it needs no escaping.
void loginAs(const QString &name)
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd("select * from yhsz where yhmc=:n", {{"n", name}});
    q->open();
}

// A frame with the administrator (or `name`) logged in and the map open.
struct Frame
{
    // The operator query is opened before the window shows, and the window is sized and shown
    // before showMap is called.
    explicit Frame(const QString &name = QStringLiteral("系统管理员"))
    {
        loginAs(name);
        w.resize(1366, 700);
        w.show();
        w.showMap();
    }
    // The destructor body runs before the member w is destroyed, so every MDI subwindow, the map
    // included, closes while the frame still exists.
    ~Frame() { w.mdiArea()->closeAllSubWindows(); }
    TFmain1 w;
};

// Counts subwindows whose content widget carries objectName; the bool adds 0 or 1, and a subwindow
// with no widget counts 0 without being dereferenced.
int framesOfKind(TFmain1 &w, const char *objectName)
{
    int n = 0;
    for (QMdiSubWindow *s : w.mdiArea()->subWindowList())
        n += s->widget() && s->widget()->objectName() == QLatin1String(objectName);
    return n;
}

} // namespace

// Runs the real startup against a fresh database; Startup::run returns only once the application
// ends, so a 10 ms timer drives the run from inside the event loop.
void TestNavMap::openWhenTheFrameFirstShows()
{
    QTemporaryDir dir;
    // The database file sits in the temporary directory, which is removed when dir goes out of
    // scope.
    QVERIFY(Schema::createDatabase(QDir(dir.path()).filePath(TDM1::databaseFileName())));
    Msg::Recorder rec;
    bool mapShown = false, marked = false;
    // Logs in as the administrator, then looks at the frame once it shows and ends the run.
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            // Each tick does one thing: while the login dialog is up it fills it in, confirms and
            // returns, leaving the main window for a later tick.
            if (auto *d = qobject_cast<TFdl1 *>(w); d && d->isVisible()) {
                d->ComboBox1->setCurrentText(QStringLiteral("系统管理员"));
                d->Edit1->setText(QStringLiteral("888"));
                d->ok();
                return;
            }
        }
        if (Fmain1 && Fmain1->isVisible()) {
            // Stopped before the run is ended, so no later tick touches Fmain1 once it is closing.
            driver.stop();
            mapShown = Fdaohang1 && Fdaohang1->isVisible();
            // N806 is the help menu command whose check mark follows the map.
            marked = Fmain1->command("N806")->isChecked();
            Fmain1->endWithoutQuestions();
        }
    });
    driver.start(10);
    QCOMPARE(Startup::run(dir.path(), {0}), 0);
    QVERIFY(mapShown);
    QVERIFY(marked);
    // Ending the frame must also clear the global map pointer.
    QVERIFY(!Fdaohang1);
}

void TestNavMap::mapLooksAsDrawn()
{
    Fixture f;
    Frame fr;
    QVERIFY(Fdaohang1);
    QCOMPARE(Fdaohang1->windowTitle(), QStringLiteral("业务导航图"));
    QCOMPARE(Fdaohang1->size(), QSize(710, 468));
    // Fifteen areas, one per row of everyAreaRunsItsCommand_data.
    QCOMPARE(Fdaohang1->areas().size(), 15);
    for (TNavLabel *a : Fdaohang1->areas()) {
        QCOMPARE(a->cursor().shape(), Qt::PointingHandCursor);
        // Every area sits on the map and the pictures were found.
        QVERIFY2(QRect(0, 0, 710, 468).contains(a->geometry()), qPrintable(a->objectName()));
    }
    for (const char *pic : {"Image1", "Image2"}) {
        auto *l = Fdaohang1->findChild<QLabel *>(pic);
        QVERIFY(l && !l->pixmap().isNull());
    }
    // Pointer over a caption turns it green, and back when it leaves.
    TNavLabel *xs = Fdaohang1->area("xs");
    const QColor normal = xs->palette().color(QPalette::WindowText);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(xs, &enter);
    QVERIFY(xs->hovered());
    // While hovered, the caption's text colour has a green component of 150.
    QCOMPARE(xs->palette().color(QPalette::WindowText).green(), 150);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(xs, &leave);
    QCOMPARE(xs->palette().color(QPalette::WindowText), normal);
    // A close box only.
    auto *sub = qobject_cast<QMdiSubWindow *>(Fdaohang1->parentWidget());
    QVERIFY(sub);
    QVERIFY(!(sub->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(sub->windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!sub->windowIcon().isNull());
}

void TestNavMap::everyAreaRunsItsCommand_data()
{
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("command");
    // Each row pairs an area name with the command it must trigger; an area and its twin with the
    // suffix 2 share one command, so both click targets are checked.
    const char *rows[][2] = {{"cg", "N301"},  {"cg2", "N301"}, {"xs", "N302"},  {"xs2", "N302"},  {"kc", "N407"},
                             {"kc2", "N407"}, {"hy", "N203"},  {"hy2", "N203"}, {"dui", "N306"},  {"dui2", "N306"},
                             {"ghs", "N202"}, {"sp", "N201"},  {"zp", "N206"},  {"help", "N804"}, {"wd", "N805"}};
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

void TestNavMap::everyAreaRunsItsCommand()
{
    QFETCH(QString, area);
    QFETCH(QString, command);
    Fixture f;
    // The help files are handed to the desktop; nothing leaves the test.
    MapUrlSink sink;
    // The help and document areas (N804, N805) open files; with this handler set, those files
    // reach the sink instead of the desktop.
    QDesktopServices::setUrlHandler("file", &sink, "open");
    // The guard is declared after sink, so it is destroyed first and the handler is unset before
    // the sink goes away, even when a failed check ends the test early.
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    Frame fr;
    QSignalSpy ran(fr.w.command(command), &QAction::triggered);
    TNavLabel *a = Fdaohang1->area(area);
    QVERIFY(a);
    QTest::mouseClick(a, Qt::LeftButton);
    // Exactly one trigger per click.
    QCOMPARE(ran.size(), 1);
}

void TestNavMap::captionOpensItsWindowOnce()
{
    Fixture f;
    Frame fr;
    QTest::mouseClick(Fdaohang1->area("hy"), Qt::LeftButton);
    // hy and hy2 both run N203; the second click must bring back the open Fkh1 window, not open
    // another.
    QTest::mouseClick(Fdaohang1->area("hy2"), Qt::LeftButton);
    QCOMPARE(framesOfKind(fr.w, "Fkh1"), 1);
    QTest::mouseClick(Fdaohang1->area("xs"), Qt::LeftButton);
    QCOMPARE(framesOfKind(fr.w, "Ftjxsd1"), 1);
    // Bringing back an open window shows no message either.
    QVERIFY(f.msgs.shown().isEmpty());
}

void TestNavMap::forbiddenCommandDoesNothing()
{
    Fixture f;
    // A clerk who may manage members but not sell.
    f.exec("INSERT INTO yhsz (yhmc,yhmm) VALUES ('店员','1')");
    f.exec("INSERT INTO quanxian (yh,qx) VALUES ('店员','会员管理')");
    Frame fr(QStringLiteral("店员"));
    // Called before any click, so the clerk's permissions are in force for all of them.
    fr.w.startSession();
    QSignalSpy sold(fr.w.command("N302"), &QAction::triggered);
    // cg, sp and ghs run N301, N201 and N202, which the clerk may not run either.
    for (const char *name : {"xs", "xs2", "cg", "sp", "ghs"})
        QTest::mouseClick(Fdaohang1->area(name), Qt::LeftButton);
    QCOMPARE(sold.size(), 0);
    QCOMPARE(fr.w.mdiArea()->subWindowList().size(), 1); // the map alone
    QTest::mouseClick(Fdaohang1->area("hy"), Qt::LeftButton);
    // 会员管理 allows hy, so its window opens.
    QCOMPARE(framesOfKind(fr.w, "Fkh1"), 1);
}

void TestNavMap::checkMarkFollowsTheMap()
{
    Fixture f;
    Frame fr;
    QAction *mark = fr.w.command("N806");
    QVERIFY(mark->isCheckable());
    QVERIFY(mark->isChecked());
    // Asking again while it is open keeps one map and the mark.
    mark->trigger();
    QCOMPARE(framesOfKind(fr.w, "Fdaohang1"), 1);
    QVERIFY(mark->isChecked());

    // QPointer, so sub reads null once the subwindow is deleted.
    QPointer<QMdiSubWindow> sub = qobject_cast<QMdiSubWindow *>(Fdaohang1->parentWidget());
    sub->close();
    // QTRY_VERIFY keeps processing events, so a pointer cleared by a deferred delete is also seen.
    QTRY_VERIFY(!Fdaohang1);
    QVERIFY(!mark->isChecked());

    // With the map closed, the same command opens it again and the mark comes back.
    mark->trigger();
    QVERIFY(Fdaohang1);
    QVERIFY(mark->isChecked());
    QCOMPARE(framesOfKind(fr.w, "Fdaohang1"), 1);
}

KTEST_REGISTER(TestNavMap)
#include "tst_navmap.moc"
