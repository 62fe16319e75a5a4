#pragma once
// Line pricing: how a goods row becomes a sales slip line at the member's discount, and the
// slip's totals. Used by the sales slip for a scanned code and by the sales goods picker.

#include "shop/goodslookup.h"
#include "store/dataset.h"
#include "store/money.h"

// What the sales slip shows that a new line depends on.
struct SlipContext
{
    QString dh;                // slip number
    Money zk = Money(1);       // the member's discount factor
    QString memberLevel;       // "无卡顾客" earns no points
    qint64 till = 0;           // the till ringing it up (0 on the file)
    bool mergeRepeats = false; // "同一商品合并为一行" of the shop information
    // The price the member's level sells at before its discount (dj.jgfs): "会员价" or
    // "批发价" take the goods' own such price where it has one; empty is the retail price.
    QString priceKind;
    // The level's price kind changed from or to a member or wholesale price: re-pricing
    // reads the goods' prices again (only then, so a member change costs no lookups).
    bool relevel = false;
};

// The goods as the slip's level sells them: their retail price replaced by their member or
// wholesale price when the level uses one and the goods have it (above zero).
GoodsRow atLevelPrice(Connection &c, GoodsRow goods, const QString &priceKind);

struct SlipTotals
{
    Money sl, je, bcjf;
};

// The priced columns of one line of quantity 1.
struct LinePrice
{
    Money yjg, zk, jg, je, jfjs, bcjf, cbjg, cbje, maoli;
};
// The discounted price applies only when the goods take the discount ("打折").
LinePrice priceLine(Money xj, const QString &ztbj, Money jfjs, Money kcjg, const SlipContext &slip);

// The line again at the slip's discount (the member changed): price, amount, points and margin
// follow; quantity and cost stay.
LinePrice repriceLine(Money yjg, const QString &zkbj, Money sl, Money jfjs, Money cbjg, Money cbje,
                      const SlipContext &slip);
// A line whose quantity or price the operator changed: `je` is price × quantity as the change
// dialog showed it; cost, points and margin follow.
LinePrice changedLine(Money jg, Money sl, Money je, Money jfjs, Money cbjg, bool noPoints);

// Re-prices every row of `lines` (AQxsc1) at the slip's discount, in one transaction; the
// current row stays current. A line's original price follows the level's price kind: the
// member or wholesale price when the level uses one, back to the retail price when not.
void repriceSlipLines(Dataset *lines, const SlipContext &slip);
// Writes a changed quantity or price into the current row of `lines` (see changedLine). A
// changed price marks the line typed (sgj): promotions leave it alone from then on.
void changeSlipLine(Dataset *lines, Money jg, Money sl, Money je, bool noPoints);

// Appends a line of quantity 1 for `goods` to `lines` (AQxsc1) and posts it.
void appendSlipLine(Dataset *lines, const GoodsRow &goods, const SlipContext &slip);
// A weighed goods line of quantity `sl` (kilograms, or the goods' unit): its amount is the
// scale label's `amount` when the code carries one, taken exactly (at the member's discount
// when the goods take it), else the price times the quantity.
LinePrice weighedLine(const GoodsRow &goods, Money sl, std::optional<Money> amount, const SlipContext &slip);
void appendWeighedLine(Dataset *lines, const GoodsRow &goods, Money sl, std::optional<Money> amount,
                       const SlipContext &slip);
// One more of `goods` on the slip. With slip.mergeRepeats the last line grows by one when it
// is an unsaved line of the same goods at the same price; otherwise a line of quantity 1 is
// appended. True when it merged.
bool addToSlip(Dataset *lines, const GoodsRow &goods, const SlipContext &slip);

// Sums sl, je and bcjf over all rows of `lines`.
SlipTotals slipTotals(Dataset *lines);

// Which lines of a slip number a till sees and acts on: every saved line, and of the unsaved
// ones only its own (another till may ring up lines under the same proposed number). A
// condition on xsglc that binds :skj to the till.
inline QString ownSlipLines()
{
    return QStringLiteral("(bj<>'dz' or skj=:skj)");
}

// Opens `lines` (AQxsc1) on the lines of slip `dh` that `till` sees, narrowed by `condition`
// ("and bj='dz'"), in the order they were rung up.
void openSlipLines(Dataset *lines, const QString &dh, qint64 till, const QString &condition);

// The ids of the rows of `lines`, in its order: the lines a hold or checkout saves.
QList<qint64> slipLineIds(Dataset *lines);
