// Other income and expense rule.
#include "shop/incomes.h"

#include "store/dataset.h"

namespace Incomes {

void save(Dataset &ds, const Entry &e, bool adding)
{
    ds.disableControls();
    try {
        if (adding)
            ds.append();
        else
            ds.edit();
        ds.fieldByName(QStringLiteral("rq")).setAsString(e.rq);
        ds.fieldByName(QStringLiteral("jsr")).setAsString(e.jsr);
        ds.fieldByName(QStringLiteral("lb")).setAsString(e.lb);
        ds.fieldByName(QStringLiteral("xm")).setAsString(e.xm);
        const bool income = e.lb == Income;
        ds.fieldByName(QStringLiteral("se")).setAsMoney(income ? e.amount : Money());
        ds.fieldByName(QStringLiteral("ze")).setAsMoney(income ? Money() : e.amount);
        ds.fieldByName(QStringLiteral("bz")).setAsString(e.bz);
        ds.post();
    } catch (...) {
        ds.cancel();
        ds.enableControls();
        throw;
    }
    ds.enableControls();
}

} // namespace Incomes
