#pragma once
// History tables: the document and ledger tables that grow day by day, and the rule that a
// query over one of them without a date range asks the operator before loading a great many
// rows.

#include "store/connection.h"

#include <QString>
#include <QStringList>

namespace History {

// The date columns of a history table ("rq", and "kdrq" where the table has it; "sj" for the
// owner's log); empty when `table` is no history table.
QStringList dateColumns(const QString &table);

// Whether one of the condition lines compares one of `dateColumns` ("rq>=:d1", "kdrq=:today").
bool hasDateCondition(const QStringList &conditions, const QStringList &dateColumns);

// Above this many rows a query without a date range asks first (100,000).
qint64 askThreshold();
// Tests use a small threshold instead of generating a big shop; 0 or less restores it.
void setAskThreshold(qint64 rows);

// The number of rows "SELECT * FROM table" with these condition lines would load, when the
// query has no date range and that number is above the threshold; 0 when there is nothing to
// ask. Counting stops early when the rows are few.
qint64 rowsToConfirm(Connection &c, const QString &table, const QStringList &conditions, const Params &params);

// "共有N条记录，确定要全部显示么？"
QString confirmText(qint64 rows);

} // namespace History
