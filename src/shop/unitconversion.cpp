// Unit conversion.
#include "shop/unitconversion.h"

#include "shop/stockvaluation.h"
#include "store/dataset.h"
#include "store/datamodule.h"

namespace StockMoves {

qint64 goodsRowId(const QString &txm, const QString &ppgg, const QString &dw)
{
    // The same lookup a booked movement makes: the first row of the identity.
    const RowSet rs = DM1->ADOC1->execute(
        QStringLiteral("SELECT id FROM sp WHERE txm=:txm AND ppgg=:ppgg AND dw=:dw ORDER BY id LIMIT 1"),
        {{QStringLiteral("txm"), txm}, {QStringLiteral("ppgg"), ppgg}, {QStringLiteral("dw"), dw}});
    return rs.isEmpty() ? 0 : rs.value(0, 0).toLongLong();
}

void convert(Dataset &stock, const QString &txm, const QString &ppgg, const QString &dw, Money quantity, Money total)
{
    const int keep = stock.recNo();
    try {
        Transaction t(*DM1->ADOC1);
        StockValuation::applyToCurrent(stock, StockValuation::Rule::UnitCost, -quantity, Money());
        StockValuation::Movement m;
        m.txm = txm;
        m.ppgg = ppgg;
        m.dw = dw;
        m.quantity = total;
        m.conversion = true;
        StockValuation::book(*DM1->ADOC1, StockValuation::Rule::UnitCost, m);
        t.commit();
    } catch (...) {
        // Rolled back: the list shows the file as it is again.
        stock.reread(keep);
        throw;
    }
    stock.setSql({QStringLiteral("SELECT * FROM sp"), QStringLiteral("where txm=:txm"),
                  QStringLiteral("and ppgg=:ppgg"), QStringLiteral("and dw=:dw")},
                 {{QStringLiteral("txm"), txm}, {QStringLiteral("ppgg"), ppgg}, {QStringLiteral("dw"), dw}});
    stock.open();
}

} // namespace StockMoves
