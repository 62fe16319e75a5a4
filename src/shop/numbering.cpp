// Document numbers.
#include "shop/numbering.h"

namespace DocNumbers {

namespace {
constexpr int kDailyLimit = 9999;
}

QString limitMessage()
{
    return QStringLiteral("每天录入不可超过9999单！");
}

QString make(const QString &prefix, const QDate &day, int sequence)
{
    return prefix + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

int sequenceOf(const QString &dh)
{
    bool ok = false;
    const int n = dh.mid(10, 4).toInt(&ok);
    return ok ? n : 0;
}

Next after(const QString &prefix, int n, const QDate &day, QString *out)
{
    if (n >= kDailyLimit)
        return Next::LimitReached;
    if (n <= 0)
        return Next::KeepOld;
    *out = make(prefix, day, n + 1);
    return Next::Ok;
}

} // namespace DocNumbers
