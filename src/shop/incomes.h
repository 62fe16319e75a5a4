#pragma once
// Other income and expense rule: an entry is one row of "szfx", its amount under "se" for an
// income and under "ze" for an expense. A plain function over the list's dataset; the entry
// dialog calls it.

#include "store/money.h"

#include <QString>

class Dataset;

namespace Incomes {

inline const QString Income = QStringLiteral("收入");
inline const QString Expense = QStringLiteral("支出");

struct Entry
{
    QString rq; // "yyyy-MM-dd"
    QString jsr, lb, xm, bz;
    Money amount;
};

// Appends the entry (or rewrites the current row) and posts it; a failed post leaves the
// dataset as it was.
void save(Dataset &records, const Entry &e, bool adding);

} // namespace Incomes
