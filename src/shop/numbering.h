#pragma once
// Document numbers: a prefix ("XS" sales slip, "YF" payable, "YS" receivable), the day as
// yyyyMMdd and a four-digit sequence, at most 9999 a day.

#include <QDate>
#include <QString>

namespace DocNumbers {

// What the operator is told when a day's numbers are used up.
QString limitMessage();

QString make(const QString &prefix, const QDate &day, int sequence);
// Characters 11 to 14 of a number as an integer (0 when they are not one).
int sequenceOf(const QString &dh);

enum class Next { Ok, KeepOld, LimitReached };
// The number after sequence `n` on `day`: n from 1 to 9998 gives n + 1; n ≥ 9999 reaches the
// daily limit; n ≤ 0 (a number that reads as no sequence) gives KeepOld and leaves `out`.
Next after(const QString &prefix, int n, const QDate &day, QString *out);

} // namespace DocNumbers
