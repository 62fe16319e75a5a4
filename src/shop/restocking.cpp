// Restocking.
#include "shop/restocking.h"

#include "shop/stockvaluation.h"
#include "store/clock.h"
#include "store/dataset.h"
#include "store/datamodule.h"

namespace StockMoves {

// Books a restock in one transaction: it writes the purchase record, then books the same quantity
// and amount into the current `stock` row. If any step throws, the catch re-reads the datasets and
// rethrows, so no partial booking is left on screen.
void restock(Dataset &stock, const Restock &r)
{
    // The amount is worked out once, and the purchase record and the stock booking both use it.
    // For example, 3.50 × 4 comes to 14.00 after rounding to cents.
    const Money je = StockValuation::toCents(r.jg * r.sl);
    Dataset *purchases = DM1->AQcgfx1;
    // Whether the purchase list is open decides where the record is written. That choice is made
    // before any write, so the catch refreshes the same dataset that was written to.
    const bool listed = purchases->active();
    // Both row positions are kept so that a failed restock can re-read each list and leave it on
    // the row the user had.
    const int keepPurchase = purchases->recNo();
    const int keepStock = stock.recNo();
    try {
        Transaction t(*DM1->ADOC1);
        if (listed) {
            // The purchase list shows it among its records at once.
            purchases->append();
            purchases->fieldByName(QStringLiteral("shbj")).setAsString(QStringLiteral("已审核"));
            purchases->fieldByName(QStringLiteral("rq")).setAsString(Clock::todayText());
            purchases->fieldByName(QStringLiteral("ghs")).setAsString(r.ghs);
            purchases->fieldByName(QStringLiteral("jsr")).setAsString(r.jsr);
            purchases->fieldByName(QStringLiteral("txm")).setAsString(r.txm);
            purchases->fieldByName(QStringLiteral("ppgg")).setAsString(r.ppgg);
            purchases->fieldByName(QStringLiteral("dw")).setAsString(r.dw);
            purchases->fieldByName(QStringLiteral("jg")).setAsMoney(r.jg);
            purchases->fieldByName(QStringLiteral("sl")).setAsMoney(r.sl);
            purchases->fieldByName(QStringLiteral("je")).setAsMoney(je);
            purchases->fieldByName(QStringLiteral("bz")).setAsString(QStringLiteral("补货"));
            purchases->post();
        } else {
            // Nobody lists purchases: no need to load them all just to add one.
            DM1->ADOC1->exec(QStringLiteral("INSERT INTO cgfx (shbj,rq,ghs,jsr,txm,ppgg,dw,jg,sl,je,bz) "
                                            "VALUES (:shbj,:rq,:ghs,:jsr,:txm,:ppgg,:dw,:jg,:sl,:je,:bz)"),
                             {{QStringLiteral("shbj"), QStringLiteral("已审核")},
                              {QStringLiteral("rq"), Clock::todayText()},
                              {QStringLiteral("ghs"), r.ghs},
                              {QStringLiteral("jsr"), r.jsr},
                              {QStringLiteral("txm"), r.txm},
                              {QStringLiteral("ppgg"), r.ppgg},
                              {QStringLiteral("dw"), r.dw},
                              {QStringLiteral("jg"), QVariant::fromValue(r.jg)},
                              {QStringLiteral("sl"), QVariant::fromValue(r.sl)},
                              {QStringLiteral("je"), QVariant::fromValue(je)},
                              {QStringLiteral("bz"), QStringLiteral("补货")}});
        }
        // This writes into whatever row `stock` is on, so the caller must have it positioned on
        // the restocked goods. The quantity goes in positive, with the same `je` as the purchase
        // record.
        StockValuation::applyToCurrent(stock, StockValuation::Rule::Revaluation, r.sl, je);
        // Nothing is committed until both the purchase record and the stock booking have been
        // written.
        t.commit();
    } catch (...) {
        // Rolled back: neither list may keep a row the file does not have.
        if (listed)
            purchases->reread(keepPurchase);
        // The stock list is always re-read, even when the purchase list was closed, because the
        // booking may already have changed its current row in memory.
        stock.reread(keepStock);
        throw;
    }
}

} // namespace StockMoves
