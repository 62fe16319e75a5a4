// Promotions and the best-price rule.
#include "shop/promotions.h"

#include "shop/linepricing.h"
#include "store/clock.h"
#include "store/dataset.h"

#include <QSet>

#include <algorithm>

namespace Promotions {

namespace {

Money cents(Money m)
{
    return m.roundedHalfEven(2);
}

// Whole pieces of a quantity: a weighed line of 0.8 kg is no piece.
qint64 pieces(Money sl)
{
    return sl <= Money() ? 0 : sl.raw() / Money::Scale;
}

const QString kDate = QStringLiteral("yyyy-MM-dd");
const QString kTime = QStringLiteral("HH:mm");

} // namespace

qint64 idOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return v.toLongLong();
    // A number column: a double in the file, an exact decimal on a server.
    return Money::fromVariant(v).roundedHalfEven(0).raw() / Money::Scale;
}

QStringList kinds()
{
    return {Special, BuyGet, NthAtRate, Tiered, SpendSave};
}

bool appliesAt(const Promotion &p, const QDateTime &at)
{
    const QDate day = at.date();
    if (!p.enabled || (p.from.isValid() && day < p.from) || (p.to.isValid() && day > p.to))
        return false;
    if (!p.weekdays.isEmpty() && !p.weekdays.contains(QString::number(day.dayOfWeek())))
        return false;
    const QTime t = at.time();
    if (p.start.isValid() && t < p.start)
        return false;
    if (p.end.isValid() && t >= p.end)
        return false;
    return true;
}

bool appliesTo(const Promotion &p, const QString &level)
{
    if (p.levels.trimmed().isEmpty())
        return true;
    const bool walkIn = level.isEmpty() || level == QStringLiteral("无卡顾客");
    if (p.levels == Members)
        return !walkIn;
    const QStringList named = p.levels.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &n : named) {
        if (n.trimmed() == (walkIn ? QStringLiteral("无卡顾客") : level))
            return true;
    }
    return false;
}

bool covers(const Promotion &p, const QString &txm, const QString &lb)
{
    if (p.goods.isEmpty() && p.categories.isEmpty())
        return true;
    return p.goods.contains(txm) || (!lb.isEmpty() && p.categories.contains(lb));
}

QString check(const Promotion &p)
{
    if (p.name.trimmed().isEmpty())
        return QStringLiteral("活动名称不可为空！");
    if (!kinds().contains(p.kind))
        return QStringLiteral("请选择活动类型！");
    if (p.from.isValid() && p.to.isValid() && p.to < p.from)
        return QStringLiteral("结束日期不可早于开始日期！");
    if (p.start.isValid() != p.end.isValid() || (p.start.isValid() && p.end <= p.start))
        return QStringLiteral("时段须填写开始和结束时间，且结束晚于开始！");
    for (const QChar c : p.weekdays) {
        if (c < QLatin1Char('1') || c > QLatin1Char('7'))
            return QStringLiteral("星期只能填写1到7的数字！");
    }
    const bool wholeA = p.a > Money() && p.a.raw() % Money::Scale == 0;
    const bool wholeB = p.b > Money() && p.b.raw() % Money::Scale == 0;
    if (p.kind == Special) {
        if (p.a <= Money() || (p.mode == QStringLiteral("折扣") && p.a >= Money(1)))
            return QStringLiteral("特价须为正数，折扣须在0与1之间！");
    } else if (p.kind == BuyGet) {
        if (!wholeA || !wholeB)
            return QStringLiteral("买N送M的N和M须为正整数！");
    } else if (p.kind == NthAtRate) {
        if (!wholeA || p.a < Money(2) || p.b < Money() || p.b >= Money(1))
            return QStringLiteral("第N件的N须为不小于2的整数，折扣须在0与1之间！");
    } else if (p.kind == Tiered) {
        if (p.tiers.isEmpty())
            return QStringLiteral("数量阶梯至少要有一档！");
        for (const Tier &t : p.tiers) {
            if (t.from <= Money() || t.price < Money())
                return QStringLiteral("阶梯的数量须为正数，价格不可为负！");
        }
    } else if (p.kind == SpendSave) {
        if (p.a <= Money() || p.b <= Money() || p.b > p.a)
            return QStringLiteral("满减的门槛须为正数，减额须为正数且不大于门槛！");
    }
    if (p.kind != SpendSave && p.goods.isEmpty() && p.categories.isEmpty())
        return QStringLiteral("请指定参加活动的商品或类别！");
    return QString();
}

// ---- the catalogue ------------------------------------------------------------------------

Catalogue::Catalogue(QList<Promotion> all) : m_all(std::move(all))
{
    std::stable_sort(m_all.begin(), m_all.end(), [](const Promotion &x, const Promotion &y) { return x.id < y.id; });
    for (int i = 0; i < m_all.size(); ++i) {
        const Promotion &p = m_all.at(i);
        if (p.goods.isEmpty() && p.categories.isEmpty())
            m_everyGoods << i;
        for (const QString &g : p.goods)
            m_byGoods[g] << i;
        for (const QString &c : p.categories)
            m_byCategory[c] << i;
        if (p.kind == SpendSave)
            m_spendSave.insert(p.id);
    }
}

QList<int> Catalogue::candidates(const QString &txm, const QString &lb) const
{
    QList<int> out = m_everyGoods;
    out += m_byGoods.value(txm);
    if (!lb.isEmpty())
        out += m_byCategory.value(lb);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- the best-price rule ------------------------------------------------------------------

namespace {

struct Candidate
{
    Money je, jg;
    bool valid = false;
};

// What each of `idx` (lines the promotion covers) would cost under a line promotion.
QList<Candidate> priceUnder(const Promotion &p, const QList<Line> &lines, const QList<int> &idx)
{
    QList<Candidate> out(idx.size());
    if (p.kind == Special) {
        for (int k = 0; k < idx.size(); ++k) {
            const Line &l = lines.at(idx.at(k));
            if (l.held)
                continue;
            const Money unit = p.mode == QStringLiteral("折扣") ? cents(l.retail * p.a) : p.a;
            out[k] = {cents(unit * l.sl), unit, true};
        }
    } else if (p.kind == Tiered) {
        // Each goods by its own count on the slip.
        QHash<QString, Money> count;
        for (int i : idx)
            count[lines.at(i).txm] += lines.at(i).sl;
        for (int k = 0; k < idx.size(); ++k) {
            const Line &l = lines.at(idx.at(k));
            if (l.held)
                continue;
            const Money n = count.value(l.txm);
            const Tier *best = nullptr;
            for (const Tier &t : p.tiers) {
                if (t.from <= n && (!best || t.from > best->from))
                    best = &t;
            }
            if (best)
                out[k] = {cents(best->price * l.sl), best->price, true};
        }
    } else if (p.kind == BuyGet || p.kind == NthAtRate) {
        // Every piece of the covered lines, cheapest first (ties: the later line first, so a
        // free piece falls on what was rung up last).
        struct Piece
        {
            Money price;
            int k;
        };
        QList<Piece> all;
        qint64 heldPieces = 0;
        for (int k = 0; k < idx.size(); ++k) {
            const Line &l = lines.at(idx.at(k));
            if (l.held) {
                heldPieces += pieces(l.sl);
                continue;
            }
            for (qint64 n = pieces(l.sl); n > 0; --n)
                all << Piece{l.price, k};
        }
        std::stable_sort(all.begin(), all.end(), [](const Piece &x, const Piece &y) {
            return x.price < y.price || (x.price == y.price && x.k > y.k);
        });
        const qint64 total = all.size();
        const qint64 n = pieces(p.a);
        // How many pieces of `count` go free (or at the rate).
        auto cheapOf = [&](qint64 count) -> qint64 {
            if (p.kind == BuyGet && n + pieces(p.b) > 0)
                return count / (n + pieces(p.b)) * pieces(p.b);
            if (p.kind == NthAtRate && n > 0)
                return count / n;
            return 0;
        };
        // The held pieces got theirs when the slip was held; the added ones get the rest.
        const qint64 cheap = cheapOf(total + heldPieces) - cheapOf(heldPieces);
        QList<Money> off(idx.size());
        const Money rate = p.kind == BuyGet ? Money() : p.b;
        for (qint64 i = 0; i < cheap && i < total; ++i)
            off[all.at(i).k] += all.at(i).price - cents(all.at(i).price * rate);
        for (int k = 0; k < idx.size(); ++k) {
            if (off.at(k) <= Money())
                continue;
            const Line &l = lines.at(idx.at(k));
            const Money je = l.amount - off.at(k);
            out[k] = {je, cents(je / l.sl), true};
        }
    }
    return out;
}

} // namespace

Result bestPrices(const QList<Line> &lines, const Catalogue &cat, const QString &level, const QDateTime &at,
                  bool shareOff)
{
    Result r;
    r.lines.resize(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        r.lines[i] = {lines.at(i).price, lines.at(i).amount, 0, QString(), Money()};

    // Which live promotions cover which lines, each judged once.
    QHash<int, bool> live;
    QHash<int, QList<int>> covered;
    QList<int> order;
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        if ((l.fixed && !l.held) || l.sl <= Money())
            continue;
        for (int c : cat.candidates(l.txm, l.lb)) {
            auto it = live.find(c);
            if (it == live.end()) {
                const Promotion &p = cat.all().at(c);
                it = live.insert(c, appliesAt(p, at) && appliesTo(p, level) && covers(p, l.txm, l.lb));
                if (!it.value())
                    continue;
                order << c;
            } else if (!it.value()) {
                continue;
            }
            covered[c] << i;
        }
    }
    std::sort(order.begin(), order.end());

    // Line promotions: the lowest amount wins; in id order, so an equal later one does not.
    for (int c : order) {
        const Promotion &p = cat.all().at(c);
        if (p.kind == SpendSave)
            continue;
        const QList<int> &idx = covered.value(c);
        const QList<Candidate> cands = priceUnder(p, lines, idx);
        for (int k = 0; k < idx.size(); ++k) {
            Priced &out = r.lines[idx.at(k)];
            if (!lines.at(idx.at(k)).held && cands.at(k).valid && cands.at(k).je < out.je)
                out = {cands.at(k).jg, cands.at(k).je, p.id, p.name, Money()};
        }
    }

    // 满减 on the line prices: the one taking most off.
    const Promotion *bestOff = nullptr;
    QList<int> offLines;
    for (int c : order) {
        const Promotion &p = cat.all().at(c);
        if (p.kind != SpendSave || p.a <= Money())
            continue;
        QList<int> idx;
        Money base, heldBase;
        for (int i : covered.value(c)) {
            if (lines.at(i).held) {
                heldBase += lines.at(i).heldBase;
            } else {
                base += r.lines.at(i).je;
                idx << i;
            }
        }
        auto offOf = [&p](Money amount) {
            if (amount < p.a)
                return Money();
            const Money off = p.mode == QStringLiteral("满")
                                  ? p.b
                                  : p.b * Money::fromRaw((amount / p.a).raw() / Money::Scale * Money::Scale);
            return std::min(off, amount);
        };
        const Money off = std::min(offOf(base + heldBase) - offOf(heldBase), base);
        if (idx.isEmpty() || off <= Money())
            continue;
        if (off > r.off) {
            r.off = off;
            bestOff = &p;
            offLines = idx;
        }
    }
    if (bestOff) {
        r.offId = bestOff->id;
        r.offName = bestOff->name;
    }
    if (bestOff && shareOff) {
        Money base;
        for (int i : offLines)
            base += r.lines.at(i).je;
        // Rounded shares; what rounding leaves goes to the largest line, never below nothing.
        int largest = offLines.first();
        for (int i : offLines) {
            if (r.lines.at(i).je > r.lines.at(largest).je)
                largest = i;
        }
        Money left = r.off;
        QHash<int, Money> share;
        for (int i : offLines) {
            if (i == largest)
                continue;
            share[i] = cents(r.off * r.lines.at(i).je / base);
            left -= share[i];
        }
        share[largest] = left;
        for (int i : offLines) {
            Priced &out = r.lines[i];
            out.je -= share.value(i);
            out.jg = cents(out.je / lines.at(i).sl);
            if (out.cxid == 0) {
                out.cxid = bestOff->id;
                out.cxmc = bestOff->name;
            }
        }
    }
    for (int i = 0; i < lines.size(); ++i) {
        Priced &out = r.lines[i];
        out.saved = lines.at(i).amount - out.je;
        r.saved += out.saved;
    }
    if (!shareOff)
        r.saved += r.off;
    return r;
}

// ---- reading and writing ------------------------------------------------------------------

namespace {

Promotion fromRow(const RowSet &rs, int row)
{
    auto t = [&](const char *c) { return rs.value(row, rs.columnIndex(QLatin1String(c))).toString(); };
    auto m = [&](const char *c) { return Money::fromVariant(rs.value(row, rs.columnIndex(QLatin1String(c)))); };
    Promotion p;
    p.id = rs.value(row, rs.columnIndex(QStringLiteral("id"))).toLongLong();
    p.name = t("mc");
    p.from = QDate::fromString(t("qsrq"), kDate);
    p.to = QDate::fromString(t("jzrq"), kDate);
    p.weekdays = t("xq");
    p.start = QTime::fromString(t("kssj"), kTime);
    p.end = QTime::fromString(t("jssj"), kTime);
    p.levels = t("djfw");
    p.enabled = t("ztbj") != QStringLiteral("停用");
    p.kind = t("lx");
    p.mode = t("fs");
    p.a = m("sz1");
    p.b = m("sz2");
    return p;
}

void addRows(Connection &c, QList<Promotion> &list, const QString &where, const Params &params)
{
    QHash<qint64, int> at;
    for (int i = 0; i < list.size(); ++i)
        at.insert(list.at(i).id, i);
    const RowSet rows = c.execute(QStringLiteral("SELECT cxmx.cxid, cxmx.mxlx, cxmx.txm, cxmx.lb, cxmx.sl, cxmx.jg "
                                                 "FROM cxmx JOIN cx ON cx.id=cxmx.cxid ") +
                                      where + QStringLiteral(" ORDER BY cxmx.id"),
                                  params);
    for (const auto &r : rows.rows) {
        auto it = at.constFind(idOf(r.at(0)));
        if (it == at.constEnd())
            continue;
        Promotion &p = list[it.value()];
        if (r.at(1).toString() == QStringLiteral("阶梯"))
            p.tiers << Tier{Money::fromVariant(r.at(4)), Money::fromVariant(r.at(5))};
        else if (!r.at(2).toString().isEmpty())
            p.goods << r.at(2).toString();
        else if (!r.at(3).toString().isEmpty())
            p.categories << r.at(3).toString();
    }
}

struct Cache
{
    const Connection *connection = nullptr;
    QDate day;
    QDateTime loaded;
    bool valid = false;
    Catalogue catalogue;
    QHash<QString, QString> categories; // goods code → category, as read for a slip
};

Cache &cache()
{
    static Cache c;
    return c;
}

} // namespace

QList<Promotion> load(Connection &c, const QDate &day)
{
    const QString where = QStringLiteral(
        "WHERE cx.ztbj='启用' AND (cx.qsrq IS NULL OR cx.qsrq<=:d) AND (cx.jzrq IS NULL OR cx.jzrq>=:d)");
    const Params params{{QStringLiteral("d"), day.toString(kDate)}};
    const RowSet rs =
        c.execute(QStringLiteral("SELECT * FROM cx ") + where + QStringLiteral(" ORDER BY cx.id"), params);
    QList<Promotion> out;
    for (int i = 0; i < rs.size(); ++i)
        out << fromRow(rs, i);
    addRows(c, out, where, params);
    return out;
}

Promotion read(Connection &c, qint64 id)
{
    const Params params{{QStringLiteral("id"), id}};
    const RowSet rs = c.execute(QStringLiteral("SELECT * FROM cx WHERE id=:id"), params);
    QList<Promotion> out;
    if (rs.size() == 1)
        out << fromRow(rs, 0);
    addRows(c, out, QStringLiteral("WHERE cx.id=:id"), params);
    return out.value(0);
}

void save(Connection &c, Promotion &p)
{
    Transaction t(c);
    const Params head{{QStringLiteral("mc"), p.name},
                      {QStringLiteral("qsrq"), p.from.isValid() ? p.from.toString(kDate) : QVariant()},
                      {QStringLiteral("jzrq"), p.to.isValid() ? p.to.toString(kDate) : QVariant()},
                      {QStringLiteral("xq"), p.weekdays},
                      {QStringLiteral("kssj"), p.start.isValid() ? p.start.toString(kTime) : QVariant()},
                      {QStringLiteral("jssj"), p.end.isValid() ? p.end.toString(kTime) : QVariant()},
                      {QStringLiteral("djfw"), p.levels},
                      {QStringLiteral("ztbj"), p.enabled ? QStringLiteral("启用") : QStringLiteral("停用")},
                      {QStringLiteral("lx"), p.kind},
                      {QStringLiteral("fs"), p.mode},
                      {QStringLiteral("sz1"), QVariant::fromValue(p.a)},
                      {QStringLiteral("sz2"), QVariant::fromValue(p.b)}};
    if (p.id == 0) {
        c.exec(QStringLiteral("INSERT INTO cx (mc,qsrq,jzrq,xq,kssj,jssj,djfw,ztbj,lx,fs,sz1,sz2) "
                              "VALUES (:mc,:qsrq,:jzrq,:xq,:kssj,:jssj,:djfw,:ztbj,:lx,:fs,:sz1,:sz2)"),
               head);
        p.id = c.lastInsertId();
    } else {
        Params withId = head;
        withId.insert(QStringLiteral("id"), p.id);
        c.exec(QStringLiteral("UPDATE cx SET mc=:mc,qsrq=:qsrq,jzrq=:jzrq,xq=:xq,kssj=:kssj,jssj=:jssj,djfw=:djfw,"
                              "ztbj=:ztbj,lx=:lx,fs=:fs,sz1=:sz1,sz2=:sz2 WHERE id=:id"),
               withId);
        c.exec(QStringLiteral("DELETE FROM cxmx WHERE cxid=:id"), {{QStringLiteral("id"), p.id}});
    }
    const QString ins = QStringLiteral("INSERT INTO cxmx (cxid,mxlx,txm,lb,sl,jg) VALUES (:id,:mxlx,:txm,:lb,:sl,:jg)");
    auto row = [&](const QString &kind, const QVariant &txm, const QVariant &lb, Money sl, Money jg) {
        c.exec(ins, {{QStringLiteral("id"), p.id},
                     {QStringLiteral("mxlx"), kind},
                     {QStringLiteral("txm"), txm},
                     {QStringLiteral("lb"), lb},
                     {QStringLiteral("sl"), QVariant::fromValue(sl)},
                     {QStringLiteral("jg"), QVariant::fromValue(jg)}});
    };
    for (const QString &g : p.goods)
        row(QStringLiteral("商品"), g, QVariant(), Money(), Money());
    for (const QString &lb : p.categories)
        row(QStringLiteral("类别"), QVariant(), lb, Money(), Money());
    for (const Tier &tier : p.tiers)
        row(QStringLiteral("阶梯"), QVariant(), QVariant(), tier.from, tier.price);
    t.commit();
    invalidate();
}

void remove(Connection &c, qint64 id)
{
    Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM cxmx WHERE cxid=:id"), {{QStringLiteral("id"), id}});
    c.exec(QStringLiteral("DELETE FROM cx WHERE id=:id"), {{QStringLiteral("id"), id}});
    t.commit();
    invalidate();
}

const Catalogue &active(Connection &c, const QDate &day)
{
    Cache &k = cache();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!k.valid || k.day != day || k.connection != &c || k.loaded.secsTo(now) > 60 || k.loaded > now) {
        k.catalogue = Catalogue(load(c, day));
        k.categories.clear();
        k.connection = &c;
        k.day = day;
        k.loaded = now;
        k.valid = true;
    }
    return k.catalogue;
}

void invalidate()
{
    cache().valid = false;
    cache().categories.clear();
}

// ---- the slip -----------------------------------------------------------------------------

Result applyToSlip(Connection &c, Dataset *ds, const SlipContext &slip, const QDateTime &at, bool shareOff)
{
    if (!ds->active() || ds->recordCount() == 0)
        return Result();
    return applyToSlip(c, ds, slip, at, shareOff, active(c, at.date()));
}

Result applyToSlip(Connection &c, Dataset *ds, const SlipContext &slip, const QDateTime &at, bool shareOff,
                   const Catalogue &cat)
{
    Result none;
    if (!ds->active() || ds->recordCount() == 0)
        return none;
    const int n = ds->recordCount();
    const int cxidCol = ds->fieldIndex(QStringLiteral("cxid"));
    auto text = [ds](int row, const char *col) { return ds->textAt(row, QLatin1String(col)); };
    auto money = [ds](int row, const char *col) {
        return Money::fromVariant(ds->valueAt(row, ds->fieldIndex(QLatin1String(col))));
    };
    // Nothing to do when no promotion runs and no line carries one.
    bool carried = false;
    for (int i = 0; i < n && !carried; ++i)
        carried = idOf(ds->valueAt(i, cxidCol)) != 0;
    if (cat.isEmpty() && !carried)
        return none;

    // The goods' categories, kept with the day's promotions: a scan reads only a goods new
    // to the slip.
    QHash<QString, QString> &category = cache().categories;
    if (cat.needsCategories()) {
        QStringList codes;
        Params params;
        for (int i = 0; i < n; ++i) {
            const QString txm = text(i, "txm");
            if (category.contains(txm))
                continue;
            const QString key = QStringLiteral("t%1").arg(i);
            codes << QLatin1Char(':') + key;
            params.insert(key, txm);
            category.insert(txm, QString()); // a code no goods has any more
        }
        if (!codes.isEmpty()) {
            const RowSet rs = c.execute(
                QStringLiteral("SELECT txm,lb FROM sp WHERE txm IN (%1)").arg(codes.join(QLatin1Char(','))), params);
            for (const auto &r : rs.rows)
                category.insert(r.at(0).toString(), r.at(1).toString());
        }
    }
    QList<Line> lines;
    for (int i = 0; i < n; ++i) {
        Line l;
        l.txm = text(i, "txm");
        l.lb = category.value(l.txm);
        l.sl = money(i, "sl");
        l.retail = money(i, "yjg");
        const qint64 cxid = idOf(ds->valueAt(i, cxidCol));
        const bool typed = text(i, "sgj") == QStringLiteral("是");
        const QString bj = text(i, "bj");
        if (bj == QStringLiteral("yz") && !typed) {
            // A saved line of a recalled held slip: as it was held; its amount before a 满减
            // it carries is its amount at the member's price.
            l.price = money(i, "jg");
            l.amount = money(i, "je");
            l.fixed = l.held = true;
            l.heldBase = cat.isSpendSave(cxid)
                             ? cents(repriceLine(l.retail, text(i, "zkbj"), l.sl, Money(), Money(), Money(), slip).jg *
                                     l.sl)
                             : l.amount;
            lines << l;
            continue;
        }
        // A line without a promotion stands at its own price (a scale label's amount); one
        // that had a promotion goes back to the member's price first.
        l.price = cxid != 0 ? repriceLine(l.retail, text(i, "zkbj"), l.sl, Money(), Money(), Money(), slip).jg
                            : money(i, "jg");
        l.amount = cxid != 0 ? cents(l.price * l.sl) : money(i, "je");
        l.fixed = bj != QStringLiteral("dz") || typed;
        lines << l;
    }
    const Result r = bestPrices(lines, cat, slip.memberLevel, at, shareOff);
    // Only the lines whose price moves are written; most scans move none or one.
    QList<int> changed;
    for (int i = 0; i < n; ++i) {
        const Priced &p = r.lines.at(i);
        const qint64 had = idOf(ds->valueAt(i, cxidCol));
        if (lines.at(i).fixed || (p.cxid == 0 && had == 0))
            continue;
        if (p.cxid == had && p.je == money(i, "je") && p.jg == money(i, "jg"))
            continue;
        changed << i;
    }
    if (changed.isEmpty())
        return r;
    const int keep = ds->recNo();
    Transaction t(c);
    ds->disableControls();
    try {
        for (int i : changed) {
            const Priced &p = r.lines.at(i);
            ds->setRecNo(i);
            auto f = [ds](const char *col) { return ds->fieldByName(QLatin1String(col)); };
            const Money jfjs = f("jfjs").asMoney();
            const Money cbje = f("cbje").asMoney();
            ds->edit();
            f("jg").setAsMoney(p.jg);
            f("je").setAsMoney(p.je);
            f("bcjf").setAsMoney(slip.memberLevel == QStringLiteral("无卡顾客") ? Money() : cents(p.je * jfjs));
            f("maoli").setAsMoney(p.je - cbje);
            f("cxid").setAsInteger(p.cxid);
            f("cxmc").setAsString(p.cxmc);
            ds->post();
        }
        t.commit();
    } catch (...) {
        ds->enableControls();
        throw;
    }
    if (keep >= 0)
        ds->setRecNo(keep);
    ds->enableControls();
    return r;
}

Money lineSaving(Money yjg, const QString &zkbj, Money zk, Money sl, Money je, qint64 cxid)
{
    if (cxid == 0)
        return Money();
    const Money price = zkbj == QStringLiteral("打折") ? cents(yjg * zk) : yjg;
    return cents(price * sl) - je;
}

} // namespace Promotions

namespace Promotions {

Basket simulate(Connection &c, const QList<QPair<QString, Money>> &items, const QString &level, const QDateTime &at)
{
    Basket b;
    const RowSet lv = c.execute(QStringLiteral("SELECT zk FROM dj WHERE dj=:dj"), {{QStringLiteral("dj"), level}});
    SlipContext slip;
    slip.zk = lv.isEmpty() ? Money(1) : Money::fromVariant(lv.value(0, 0));
    slip.memberLevel = level;
    QList<Line> lines;
    QList<int> at_;
    for (const auto &[code, sl] : items) {
        BasketRow row;
        row.txm = code;
        row.sl = sl;
        const std::optional<GoodsRow> g = lookUpGoods(c, code);
        if (!g) {
            row.why = QStringLiteral("没有此商品");
            b.rows << row;
            continue;
        }
        row.found = true;
        row.ppgg = g->ppgg;
        row.retail = g->xj;
        const LinePrice p = repriceLine(g->xj, g->ztbj, sl, g->jfjs, g->kcjg, g->kcjg, slip);
        row.price = p.jg;
        Line l;
        l.txm = code;
        l.lb = c.execute(QStringLiteral("SELECT lb FROM sp WHERE txm=:t"), {{QStringLiteral("t"), code}})
                   .value(0, 0)
                   .toString();
        l.sl = sl;
        l.retail = g->xj;
        l.price = p.jg;
        l.amount = p.je;
        at_ << b.rows.size();
        lines << l;
        b.rows << row;
    }
    const Result r = bestPrices(lines, Catalogue(load(c, at.date())), level, at);
    for (int i = 0; i < lines.size(); ++i) {
        BasketRow &row = b.rows[at_.at(i)];
        const Priced &p = r.lines.at(i);
        row.jg = p.jg;
        row.je = p.je;
        row.saved = p.saved;
        row.why = p.cxid ? p.cxmc : QStringLiteral("无促销");
        b.total += p.je;
    }
    b.saved = r.saved;
    b.off = r.off;
    b.offName = r.offName;
    return b;
}

} // namespace Promotions
