#pragma once
// Promotions: what one is, when and to whom it applies, the best-price rule that prices a
// slip's lines with them, the cached set the till prices by, and their saving.

#include "store/connection.h"
#include "store/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

class Dataset;
struct SlipContext;

namespace Promotions {

// The kinds, as stored in cx.lx and shown.
inline const QString Special = QStringLiteral("特价");
inline const QString BuyGet = QStringLiteral("买N送M");
inline const QString NthAtRate = QStringLiteral("第N件X折");
inline const QString Tiered = QStringLiteral("数量阶梯");
inline const QString SpendSave = QStringLiteral("满减");
QStringList kinds();
// A promotion id as a number column holds it (cxid).
qint64 idOf(const QVariant &v);

// The level scope "会员": every member level but the walk-in customer.
inline const QString Members = QStringLiteral("会员");

struct Tier
{
    Money from;  // from this many pieces of the goods on the slip
    Money price; // each piece costs this
};

struct Promotion
{
    qint64 id = 0;
    QString name;
    QDate from, to;   // the period, both days included; a null day leaves that end open
    QString weekdays; // digits 1 (Monday) to 7; empty: every day
    QTime start, end; // the hours, start included and end not; both null: all day
    // Empty: every level; "会员": every level but the walk-in customer; else level names
    // separated by "," (the walk-in customer's own name for walk-ins only).
    QString levels;
    bool enabled = true;
    QString kind;
    // 特价: "价格" (a as the price) or "折扣" (a as the rate of the retail price).
    // 满减: "每满" (b off for every full a, repeating) or "满" (b off once).
    QString mode;
    // 特价: the price or rate; 买N送M: N and M; 第N件X折: N and the rate; 满减: the
    // threshold and the amount off. 数量阶梯 uses its tiers.
    Money a, b;
    QStringList goods, categories; // neither: every goods
    QList<Tier> tiers;
};

bool appliesAt(const Promotion &p, const QDateTime &at);
bool appliesTo(const Promotion &p, const QString &level);
bool covers(const Promotion &p, const QString &txm, const QString &lb);
// What is wrong with a promotion before it is saved (a message), or empty.
QString check(const Promotion &p);

// Promotions indexed by goods and category, so a scan looks only at its own.
class Catalogue
{
public:
    Catalogue() = default;
    explicit Catalogue(QList<Promotion> all);
    const QList<Promotion> &all() const { return m_all; }
    bool needsCategories() const { return m_byCategory.size() > 0; }
    bool isEmpty() const { return m_all.isEmpty(); }
    // Indexes into all() of the promotions that may cover the goods, in id order.
    QList<int> candidates(const QString &txm, const QString &lb) const;
    bool isSpendSave(qint64 id) const { return m_spendSave.contains(id); }

private:
    QList<Promotion> m_all;
    QHash<QString, QList<int>> m_byGoods, m_byCategory;
    QList<int> m_everyGoods;
    QSet<qint64> m_spendSave;
};

// One line of the basket to price.
struct Line
{
    QString txm, lb;
    Money sl;
    Money retail; // the goods' retail price (yjg): what a 特价 rate applies to
    Money price;  // the price without a promotion: retail at the member's discount
    Money amount; // the amount without a promotion (price × quantity, or a scale label's own)
    // Keeps its price and takes no part: a typed price, a return.
    bool fixed = false;
    // A saved line of a recalled held slip: keeps the price it was held at, but its pieces
    // count towards the promotions covering it, and `heldBase` (its amount before any 满减
    // it carries) towards a 满减, so a third 薯片 added to two held ones is the free one.
    bool held = false;
    Money heldBase;
};

struct Priced
{
    Money jg, je;
    qint64 cxid = 0; // the promotion that priced it (or 满减 shared into it), 0 for none
    QString cxmc;
    Money saved; // the amount without a promotion less je
};

struct Result
{
    QList<Priced> lines;
    // The 满减 that applied and what it took off, already shared into the lines' amounts.
    qint64 offId = 0;
    QString offName;
    Money off;
    Money saved; // over all lines, 满减 included
};

// The best price of every line: the lowest of its price without a promotion and of every
// promotion that applies at `at` to `level` and covers it; promotions never stack on one line
// (the lower wins, an equal one of lower id). 买N送M and 第N件X折 count the pieces of all the
// lines they cover and give the cheapest pieces free (or at the rate). 数量阶梯 counts the
// pieces of each goods. Then 满减: on the amount of the lines it covers, the one taking most
// off, shared over those lines in proportion to their amounts (the largest takes what rounding
// leaves), so every line's amount stays what is paid for it and the slip sums to what is due;
// a line no promotion priced names the 满减. Held lines give what they were held at: 买N送M
// and 第N件 give the added pieces what the whole count earns beyond what the held pieces
// earned alone, 数量阶梯 prices the added ones by the whole count, and 满减 takes off what the
// whole amount earns beyond what the held amount earned, over the added lines. Without `shareOff` the 满减 is found but left out
// of the lines (the slip being rung up shows it as its own amount until it is saved).
Result bestPrices(const QList<Line> &lines, const Catalogue &promotions, const QString &level, const QDateTime &at,
                  bool shareOff = true);
inline Result bestPrices(const QList<Line> &lines, const QList<Promotion> &promotions, const QString &level,
                         const QDateTime &at, bool shareOff = true)
{
    return bestPrices(lines, Catalogue(promotions), level, at, shareOff);
}

// Reads the enabled promotions whose period includes `day`, with their rows.
QList<Promotion> load(Connection &c, const QDate &day);
// Reads one promotion (any state).
Promotion read(Connection &c, qint64 id);
// Writes a promotion and its rows (new when id is 0; the id is written back), in one
// transaction, and lets the till's cached set go.
void save(Connection &c, Promotion &p);
void remove(Connection &c, qint64 id);

// The enabled promotions of the day, read once and kept until a promotion is saved or
// removed, the day changes, or a minute has passed (another till may have saved one).
const Catalogue &active(Connection &c, const QDate &day);
void invalidate();

// Prices the lines of a slip being rung up (AQxsc1) by bestPrices and writes the rows whose
// price changes: the promotion's name and id, price, amount, points and margin. Lines priced
// by none are left as they are. The current row stays current. While scanning (`shareOff`
// false) the 满减 is only reported, so a scan rewrites no more than the lines whose own price
// moves; holding and checkout share it into the lines (what is saved sums to what is due).
Result applyToSlip(Connection &c, Dataset *lines, const SlipContext &slip, const QDateTime &at, bool shareOff);
// The same with a set of promotions of one's own (the basket simulator, the benchmark).
Result applyToSlip(Connection &c, Dataset *lines, const SlipContext &slip, const QDateTime &at, bool shareOff,
                   const Catalogue &promotions);

// What a line of the slip saved by its promotion: its amount at the member's price less what
// it is sold for (zero for a line no promotion priced).
Money lineSaving(Money yjg, const QString &zkbj, Money zk, Money sl, Money je, qint64 cxid);

} // namespace Promotions

namespace Promotions {

// One goods of a basket tried out before the shop opens, priced as the till would.
struct BasketRow
{
    QString txm, ppgg;
    Money sl, retail, price, jg, je, saved;
    QString why; // the promotion that priced it, or why it has none
    bool found = false;
};
struct Basket
{
    QList<BasketRow> rows;
    Money total, saved, off;
    QString offName;
};
// Prices `items` (goods code and quantity) for a customer of member level `level` at `at`, by
// the enabled promotions as they stand in the database, the 满减 shared as when paid.
Basket simulate(Connection &c, const QList<QPair<QString, Money>> &items, const QString &level, const QDateTime &at);

} // namespace Promotions
