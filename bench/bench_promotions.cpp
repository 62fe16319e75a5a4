// The scan path with 1,000 active promotions beside the same path with none, pair by pair:
// the lookups the scanner's characters cause, the posted line, the slip priced by the
// promotions and its totals, in slips of 30 lines at a member's discount. The promotions are
// read once (as the till's cached set is); what is timed is what each scan adds. 100,000
// goods in 50 categories; the promotions: 600 特价 of five goods each, 150 买二送一 and 100
// 第二件半价 on categories, 100 数量阶梯 of ten goods, 50 满减 on categories; a third of them
// for members only, a tenth in hours already over. Should stay within 1.2× of no promotions.
//   build/bench/bench_promotions
#include "pairs.h"
#include "shop.h"
#include "shop/goodslookup.h"
#include "shop/linepricing.h"
#include "shop/promotions.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int kGoods = 100000;
constexpr int kLinesPerSlip = 30;
constexpr int kStep = 7919;

QString category(int i)
{
    return QStringLiteral("类%1").arg(i % 50);
}

void addPromotions(Connection &c)
{
    using namespace Promotions;
    int g = 0;
    auto nextGoods = [&g] {
        g = (g + kStep) % kGoods;
        return Shop::codeOf(g);
    };
    for (int n = 0; n < 1000; ++n) {
        Promotion p;
        p.name = QStringLiteral("活动%1").arg(n);
        p.from = QDate(2026, 12, 1);
        p.to = QDate(2026, 12, 31);
        if (n % 3 == 0)
            p.levels = Members;
        if (n % 10 == 0) {
            p.start = QTime(7, 0);
            p.end = QTime(9, 0);
        }
        if (n < 600) {
            p.kind = Special;
            p.mode = QStringLiteral("价格");
            p.a = Money::parse(QStringLiteral("2.1"));
            for (int k = 0; k < 5; ++k)
                p.goods << nextGoods();
        } else if (n < 750) {
            p.kind = BuyGet;
            p.a = Money(2);
            p.b = Money(1);
            p.categories << category(n);
        } else if (n < 850) {
            p.kind = NthAtRate;
            p.a = Money(2);
            p.b = Money::parse(QStringLiteral("0.5"));
            p.categories << category(n);
        } else if (n < 950) {
            p.kind = Tiered;
            for (int k = 0; k < 10; ++k)
                p.goods << nextGoods();
            p.tiers = {{Money(1), Money::parse(QStringLiteral("2.3"))}, {Money(3), Money(2)}};
        } else {
            p.kind = SpendSave;
            p.mode = QStringLiteral("每满");
            p.a = Money(20);
            p.b = Money(1);
            p.categories << category(n);
        }
        save(c, p);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Connection &c = *DM1->ADOC1;
    Shop::addGoods(c, kGoods);
    c.exec(QStringLiteral("UPDATE sp SET lb='类'||((id-1)%50)"));
    addPromotions(c);
    const QDateTime at(QDate(2026, 12, 12), QTime(10, 30));
    const Promotions::Catalogue all(Promotions::load(c, at.date()));
    const Promotions::Catalogue none;
    std::printf("scan -> posted line + promotions + totals, %d goods, %lld active promotions, %d lines to a slip\n\n",
                kGoods, static_cast<long long>(all.all().size()), kLinesPerSlip);

    Dataset *lines = DM1->AQxsc1;
    // Each side rings up its own slip; switching sides reopens the lines (untimed).
    struct Side
    {
        SlipContext slip;
        const Promotions::Catalogue *promotions;
        int rung = 0, promoted = 0, next = 0;
    };
    auto member = [](const char *dh) {
        return SlipContext{.dh = QString::fromLatin1(dh),
                           .zk = Money::parse(QStringLiteral("0.9")),
                           .memberLevel = QStringLiteral("金卡")};
    };
    Side with{member("PA"), &all}, without{member("PB"), &none};
    const Side *open = nullptr;
    auto scan = [&](Side &side, Pairs::Stopwatch &sw) {
        if (side.rung == kLinesPerSlip) {
            c.exec(QStringLiteral("delete from xsglc where dh=:dh"), {{QStringLiteral("dh"), side.slip.dh}});
            side.rung = 0;
            open = nullptr;
        }
        if (open != &side) {
            openSlipLines(lines, side.slip.dh, 0, QString());
            open = &side;
        }
        side.next = (side.next + kStep) % kGoods;
        const QString code = Shop::codeOf(side.next);
        sw.start();
        std::optional<GoodsRow> g;
        for (int n = 1; n <= code.size(); ++n)
            g = lookUpGoods(c, code.left(n));
        Transaction t(c);
        appendSlipLine(lines, *g, side.slip);
        const Promotions::Result res = Promotions::applyToSlip(c, lines, side.slip, at, false, *side.promotions);
        t.commit();
        const Money je = slipTotals(lines).je;
        sw.stop();
        if (res.saved > Money() && je > Money())
            ++side.promoted;
        ++side.rung;
    };
    const Pairs::Result res = Pairs::compare([&](Pairs::Stopwatch &sw) { scan(with, sw); },
                                             [&](Pairs::Stopwatch &sw) { scan(without, sw); }, 30, 20);
    Pairs::print("with 1,000 promotions", "without promotions", res);
    std::printf("scans after which the slip had a promotion's saving: %d of %d\n", with.promoted, 30 * 20);
    delete DM1.data();
    delete dir;
    return 0;
}
