// The till's scan path with 100,000 goods and 20,000 members: from a scanned code (typed
// character by character, then Enter) to the posted line and recomputed totals, pair by pair
// beside two bare SQLite paths:
//   - a prepared lookup and insert (what the line costs at the least), for wall time;
//   - like for like: the same two lookups as a scan causes (its first character, then the
//     whole code once the scanner's burst ends), the insert of the whole line and the sums of
//     the slip, for CPU time;
// the program's side is timed until the window has repainted (events processed until idle);
// and beside the same bare SQLite path with a bare Qt window showing the same (a grid and
// fields as Qt makes them, repainted the same way), which tells the till window's own share;
// then a scale label (weighed goods by their scale item code) beside an ordinary barcode, both
// through the window (the label's decode is a pure function: it should cost no more than
// 1.2× the ordinary scan); and then the program's rules alone (lookups, line, totals, no
// window) beside the like for like bare path, which tells the window's own share.
// Wall time includes the fsync of every committed line (synchronous=FULL). With
// KESTRELO_BENCH_WAL=1 both sides run with write-ahead logging instead of the rollback journal.
//   build/bench/bench_scan
#include "shop/goodslookup.h"
#include "pairs.h"
#include "sales/till.h"
#include "shop/linepricing.h"
#include "shop/scalecode.h"
#include "shell/session.h"
#include "shop.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kGoods = 100000;
constexpr int kMembers = 20000;
constexpr int kLinesPerSlip = 200;
QTemporaryDir *g_dir = nullptr;
TFtjxsd1 *g_slip = nullptr;
bool g_wal = false;

void buildShop()
{
    g_dir = Shop::makeFolder();
    DM1 = new TDM1(g_dir->path());
    DM1->start();
    Shop::addGoods(*DM1->ADOC1, kGoods);
    Shop::addMembers(*DM1->ADOC1, kMembers);
    // Every goods also sold by weight, its scale item code the last five digits of its code.
    DM1->ADOC1->exec(QStringLiteral("UPDATE sp SET czbj='是', cmdm=substr(txm,9,5)"));
    DM1->ADOC1->exec(QStringLiteral("UPDATE danwei SET cmqz='21-29', cmgs='FFIIIIIPPPPPC', cmdw='分'"));
    DM1->ATdanwei1->close();
    DM1->ATdanwei1->open();
    if (g_wal)
        DM1->ADOC1->execute(QStringLiteral("PRAGMA journal_mode=WAL"));
    Session::STyhm = QStringLiteral("系统管理员");
    g_slip = new TFtjxsd1;
    g_slip->show();
    g_slip->hybm->setText(QStringLiteral("100042"));
}

// Until the window is idle: the posted events handled and every widget repainted.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// What the scanner does: the code's characters, then Enter; timed until the window has
// painted the line and the totals.
void scan(int i)
{
    for (const QChar ch : Shop::codeOf(i))
        g_slip->txm->insert(QString(ch));
    g_slip->addLine();
    settle();
}

// A scale label of goods i: flag 21, its last five digits as the item code, 12.50 yuan.
QString labelOf(int i)
{
    static const ScaleCode::Rules rules = ScaleCode::shopRules(DM1->ATdanwei1);
    return ScaleCode::encode(rules, QStringLiteral("21"), Shop::codeOf(i).right(5), Money::parse("12.50"));
}

void scanLabel(int i)
{
    for (const QChar ch : labelOf(i))
        g_slip->txm->insert(QString(ch));
    g_slip->addLine();
    settle();
}

void clearSlip()
{
    DM1->ADOC1->exec(QStringLiteral("delete from xsglc"));
    g_slip->newSlip();
    g_slip->hybm->setText(QStringLiteral("100042"));
}

// The bare side: its own connection to the same file.
struct Bare
{
    sqlite3 *db = nullptr;
    sqlite3_stmt *find = nullptr, *findRow = nullptr, *add = nullptr, *addLine = nullptr, *sums = nullptr;

    Bare()
    {
        sqlite3_open_v2(DM1->databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_prepare_v2(db, "select ppgg,dw,xj,kcjg,jfjs,ztbj from sp where txm=?", -1, &find, nullptr);
        sqlite3_prepare_v2(db, "insert into xsglc (dh,bj,txm,ppgg,dw,sl,jg,je) values ('B','dz',?,?,?,1,?,?)", -1, &add,
                           nullptr);
        sqlite3_prepare_v2(db, "SELECT txm,ppgg,dw,ztbj,jj,xj,kcjg,jfjs FROM sp WHERE txm=? LIMIT 2", -1, &findRow,
                           nullptr);
        sqlite3_prepare_v2(db,
                           "insert into xsglc (dh,bj,txm,ppgg,dw,zkbj,sl,yjg,zk,jg,je,jfjs,bcjf,cbjg,cbje,maoli) "
                           "values ('B','dz',?,?,?,?,1,?,0.9,?,?,?,?,?,?,?)",
                           -1, &addLine, nullptr);
        sqlite3_prepare_v2(db, "select sum(sl),sum(je),sum(bcjf) from xsglc where dh='B'", -1, &sums, nullptr);
    }
    ~Bare()
    {
        for (sqlite3_stmt *st : {find, findRow, add, addLine, sums})
            sqlite3_finalize(st);
        sqlite3_exec(db, "delete from xsglc where dh='B'", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // The least a line costs: one lookup, one insert.
    void lookupAndInsert(int i)
    {
        const QByteArray code = Shop::codeOf(i).toUtf8();
        sqlite3_bind_text(find, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(find) == SQLITE_ROW) {
            sqlite3_bind_text(add, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_value(add, 2, sqlite3_column_value(find, 0));
            sqlite3_bind_value(add, 3, sqlite3_column_value(find, 1));
            sqlite3_bind_double(add, 4, sqlite3_column_double(find, 2));
            sqlite3_bind_double(add, 5, sqlite3_column_double(find, 2));
            sqlite3_step(add);
            sqlite3_reset(add);
        }
        sqlite3_reset(find);
    }

    // Like for like: the lookups a scan causes (the first character, as a burst starts after
    // a pause, and the whole code at Enter; the whole row read), the whole line inserted, the
    // slip's sums read back.
    void likeForLike(int i)
    {
        const QByteArray code = Shop::codeOf(i).toUtf8();
        double price = 0, cost = 0, points = 0;
        for (int n : {1, int(code.size())}) {
            sqlite3_bind_text(findRow, 1, code.constData(), n, SQLITE_TRANSIENT);
            while (sqlite3_step(findRow) == SQLITE_ROW) {
                for (int c = 0; c < 4; ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(findRow, c));
                price = sqlite3_column_double(findRow, 5);
                cost = sqlite3_column_double(findRow, 6);
                points = sqlite3_column_double(findRow, 7);
            }
            sqlite3_reset(findRow);
        }
        sqlite3_bind_text(findRow, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(findRow) == SQLITE_ROW) {
            for (int c = 0; c < 4; ++c)
                sqlite3_bind_value(addLine, c + 1, sqlite3_column_value(findRow, c));
            const double jg = price * 0.9;
            sqlite3_bind_double(addLine, 5, price);
            sqlite3_bind_double(addLine, 6, jg);
            sqlite3_bind_double(addLine, 7, jg);
            sqlite3_bind_double(addLine, 8, points);
            sqlite3_bind_double(addLine, 9, jg * points);
            sqlite3_bind_double(addLine, 10, cost);
            sqlite3_bind_double(addLine, 11, cost);
            sqlite3_bind_double(addLine, 12, jg - cost);
            sqlite3_step(addLine);
            sqlite3_reset(addLine);
        }
        sqlite3_reset(findRow);
        if (sqlite3_step(sums) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_double(sums, 1));
        sqlite3_reset(sums);
    }

    void clear() { sqlite3_exec(db, "delete from xsglc where dh='B'", nullptr, nullptr, nullptr); }
};

// A bare Qt window showing what the till shows at a scan, with the widgets as they come: a
// code field typed into, a grid the line is appended to and made current, and the name and
// the three totals set. Beside the program it tells what the till's window costs beyond
// what any window showing the same would.
struct BareWindow
{
    QWidget window;
    QStandardItemModel model{0, 7};
    QTableView *grid = new QTableView(&window);
    QLineEdit *code = new QLineEdit(&window);
    QLineEdit *name = new QLineEdit(&window);
    QLineEdit *quantity = new QLineEdit(&window);
    QLineEdit *amount = new QLineEdit(&window);
    QLineEdit *points = new QLineEdit(&window);
    int rows = 0;

    BareWindow()
    {
        auto *v = new QVBoxLayout(&window);
        auto *top = new QHBoxLayout;
        top->addWidget(code);
        top->addWidget(name);
        v->addLayout(top);
        grid->setModel(&model);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->addWidget(grid, 1);
        auto *foot = new QHBoxLayout;
        for (QLineEdit *e : {quantity, amount, points})
            foot->addWidget(e);
        v->addLayout(foot);
        window.resize(900, 600);
        window.show();
        settle();
    }

    // The scanner's characters into the code field; at Enter, `data` (the bare SQLite path)
    // and then what the window shows of the line and the totals.
    void scan(int i, const std::function<void()> &data)
    {
        const QString c = Shop::codeOf(i);
        for (const QChar ch : c)
            code->insert(QString(ch));
        data();
        if (rows == kLinesPerSlip) {
            model.removeRows(0, model.rowCount());
            rows = 0;
        }
        QList<QStandardItem *> line;
        for (const QString &t : {c, QStringLiteral("商品") + c.right(4), QStringLiteral("个"), QStringLiteral("1"),
                                 QStringLiteral("2.5"), QStringLiteral("2.5"), QString()})
            line << new QStandardItem(t);
        model.appendRow(line);
        ++rows;
        grid->setCurrentIndex(model.index(model.rowCount() - 1, 0));
        name->setText(QStringLiteral("商品") + c.right(4));
        quantity->setText(QString::number(rows));
        amount->setText(QString::number(rows * 2.5));
        points->setText(QString::number(rows));
        code->clear();
        settle();
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_wal = qEnvironmentVariableIntValue("KESTRELO_BENCH_WAL") == 1;
    buildShop();
    std::printf("scan -> posted line + totals, %d goods, %d members, journal %s, %d lines to a slip\n\n", kGoods,
                kMembers, g_wal ? "WAL" : "DELETE", kLinesPerSlip);
    {
        Bare bare;
        int i = 0, j = 0, k = 0;
        int shown = 0, bareRows = 0, bareRows2 = 0;
        auto program = [&](Pairs::Stopwatch &sw) {
            if (shown == kLinesPerSlip) {
                clearSlip();
                shown = 0;
            }
            i = (i + 7919) % kGoods;
            sw.start();
            scan(i);
            sw.stop();
            ++shown;
        };
        const Pairs::Result wall = Pairs::compare(
            program,
            [&](Pairs::Stopwatch &sw) {
                if (bareRows == kLinesPerSlip) {
                    bare.clear();
                    bareRows = 0;
                }
                j = (j + 7919) % kGoods;
                sw.start();
                bare.lookupAndInsert(j);
                sw.stop();
                ++bareRows;
            },
            30, 20);
        Pairs::print("program: scan to line + totals", "bare: lookup + insert", wall);
        const Pairs::Result like = Pairs::compare(
            program,
            [&](Pairs::Stopwatch &sw) {
                if (bareRows2 == kLinesPerSlip) {
                    bare.clear();
                    bareRows2 = 0;
                }
                k = (k + 7919) % kGoods;
                sw.start();
                bare.likeForLike(k);
                sw.stop();
                ++bareRows2;
            },
            30, 20);
        Pairs::print("program: scan to line + totals", "bare: 2 lookups + insert + sums", like);
        int w = 0, bareRows4 = 0;
        {
            BareWindow bareWindow;
            // One window on the screen at a time, as a till has: the other is hidden
            // before the clock starts.
            auto showOnly = [&](QWidget *shown, QWidget *hidden) {
                if (shown->isVisible())
                    return;
                hidden->hide();
                shown->show();
                // Its first paint after showing is the whole window: done before timing.
                for (int n = 0; n < 5; ++n) {
                    settle();
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
            };
            const Pairs::Result withWindow = Pairs::compare(
                [&](Pairs::Stopwatch &sw) {
                    showOnly(g_slip, &bareWindow.window);
                    program(sw);
                },
                [&](Pairs::Stopwatch &sw) {
                    showOnly(&bareWindow.window, g_slip);
                    if (bareRows4 == kLinesPerSlip) {
                        bare.clear();
                        bareRows4 = 0;
                    }
                    w = (w + 7919) % kGoods;
                    sw.start();
                    bareWindow.scan(w, [&] { bare.likeForLike(w); });
                    sw.stop();
                    ++bareRows4;
                },
                30, 20);
            Pairs::print("program: scan to line + totals", "bare SQLite + bare Qt window", withWindow);
            bareWindow.window.hide();
            g_slip->show();
            settle();
        }

        int l = 0;
        const Pairs::Result label = Pairs::compare(
            [&](Pairs::Stopwatch &sw) {
                if (shown == kLinesPerSlip) {
                    clearSlip();
                    shown = 0;
                }
                l = (l + 7919) % kGoods;
                sw.start();
                scanLabel(l);
                sw.stop();
                ++shown;
            },
            program, 30, 20);
        Pairs::print("program: scale label to line", "program: barcode to line", label);
        // What was timed was a weighed line: 12.50 of goods at 2.50 is five.
        clearSlip();
        scanLabel(1);
        if (DM1->ADOC1->execute(QStringLiteral("SELECT count(*) FROM xsglc WHERE sl=5")).value(0, 0).toInt() != 1)
            qFatal("the scale label rang up no weighed line");
        clearSlip();
        shown = 0;

        // With KESTRELO_BENCH_PAINTS=1: which widgets repaint at a scan, and how often, over
        // 50 scans (what is left of the window's share).
        if (qEnvironmentVariableIntValue("KESTRELO_BENCH_PAINTS") == 1) {
            struct Paints : QObject
            {
                QMap<QString, int> count;
                bool eventFilter(QObject *o, QEvent *e) override
                {
                    if (e->type() == QEvent::Paint)
                        ++count[QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') +
                                (o->objectName().isEmpty() && o->parent() ? o->parent()->objectName() + QStringLiteral("/")
                                                                          : o->objectName())];
                    return false;
                }
            } paints;
            app.installEventFilter(&paints);
            for (int n = 0; n < 50; ++n)
                scan((n * 7919) % kGoods);
            app.removeEventFilter(&paints);
            std::printf("paint events over 50 scans:\n");
            for (auto it = paints.count.cbegin(); it != paints.count.cend(); ++it)
                std::printf("  %5d  %s\n", it.value(), qPrintable(it.key()));
            clearSlip();
        }

        // The rules without the window: what the slip's data costs.
        delete g_slip;
        g_slip = nullptr;
        Dataset *lines = DM1->AQxsc1;
        const QString slipNo = QStringLiteral("R");
        auto reopen = [lines, &slipNo] {
            DM1->ADOC1->exec(QStringLiteral("delete from xsglc where dh=:dh"), {{QStringLiteral("dh"), slipNo}});
            lines->setSql(
                {QStringLiteral("SELECT * FROM xsglc"), QStringLiteral("where dh=:dh"), QStringLiteral("order by id")},
                {{QStringLiteral("dh"), slipNo}});
            lines->open();
        };
        reopen();
        int r = 0, ruled = 0, bareRows3 = 0;
        const Pairs::Result rules = Pairs::compare(
            [&](Pairs::Stopwatch &sw) {
                if (ruled == kLinesPerSlip) {
                    reopen();
                    ruled = 0;
                }
                r = (r + 7919) % kGoods;
                const QString code = Shop::codeOf(r);
                sw.start();
                std::optional<GoodsRow> g;
                for (int n : {1, int(code.size())})
                    g = lookUpGoods(*DM1->ADOC1, code.left(n));
                appendSlipLine(lines, *g, {slipNo, Money::parse(QStringLiteral("0.9")), QStringLiteral("金卡")});
                benchmark::DoNotOptimize(slipTotals(lines).je);
                sw.stop();
                ++ruled;
            },
            [&](Pairs::Stopwatch &sw) {
                if (bareRows3 == kLinesPerSlip) {
                    bare.clear();
                    bareRows3 = 0;
                }
                k = (k + 7919) % kGoods;
                sw.start();
                bare.likeForLike(k);
                sw.stop();
                ++bareRows3;
            },
            30, 20);
        Pairs::print("rules alone: lookups, line, totals", "bare: 2 lookups + insert + sums", rules);
    }
    delete DM1.data();
    delete g_dir;
    return 0;
}
