// Clock: system time unless a test has fixed it.
#include "store/clock.h"

namespace {
QDateTime g_fixed;
}

namespace Clock {

QDateTime now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

QString todayText()
{
    return today().toString(QStringLiteral("yyyy-MM-dd"));
}

void setFixed(const QDateTime &t)
{
    g_fixed = t;
}

void clearFixed()
{
    g_fixed = QDateTime();
}

} // namespace Clock
