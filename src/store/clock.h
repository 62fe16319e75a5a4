#pragma once
// Clock: the current day and time for business dates and numbering; tests fix it.

#include <QDate>
#include <QDateTime>

namespace Clock {

QDateTime now();
QDate today();
// "yyyy-MM-dd", the stored form of business dates and creation days.
QString todayText();

// Fixes the clock at `t` until clearFixed(); an invalid value un-fixes it.
void setFixed(const QDateTime &t);
void clearFixed();

} // namespace Clock
