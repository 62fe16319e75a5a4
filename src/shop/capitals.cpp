// Amount in Chinese capitals.
#include "shop/capitals.h"

namespace Capitals {

namespace {

// Digits 0..9, an unused slot, the two decimal units, then the units of integer positions
// 1..13 counted from the units digit.
const QString kTable = QStringLiteral("零壹贰叁肆伍陆柒捌玖◇分角圆拾佰仟万拾佰仟亿拾佰仟万");

QString digitChar(int d)
{
    return kTable.mid(d, 1);
}

// The unit of integer position p; positions past the table have none.
QString unitChar(int p)
{
    return kTable.mid(12 + p, 1);
}

} // namespace

QString convert(Money amount)
{
    if (amount.isZero())
        return QStringLiteral("零");
    const Money a = amount < Money() ? -amount : amount;
    const QString s = a.roundedHalfAway(2).toFixed2();
    const int dot = s.indexOf(QLatin1Char('.'));
    const QString whole = s.left(dot);
    const bool belowOne = a < Money(1);

    QString text;
    bool lowerZero = belowOne;
    const int n = int(whole.size());
    for (int p = 1; p <= n; ++p) {
        const int d = whole.at(n - p).digitValue();
        // 圆, 万 and 亿 stand even over a zero digit; the zero itself is never said there.
        const bool major = p == 1 || p == 5 || p == 9;
        QString piece;
        if (d != 0 || !(lowerZero || major))
            piece += digitChar(d);
        if (d != 0 || (major && !(p == 1 && belowOne)))
            piece += unitChar(p);
        text.prepend(piece);
        lowerZero = d == 0;
    }
    text.replace(QStringLiteral("亿万"), QStringLiteral("亿"));

    const int tenths = s.at(dot + 1).digitValue();
    const int hundredths = s.at(dot + 2).digitValue();
    text += tenths > 0 ? digitChar(tenths) + QStringLiteral("角")
                       : (hundredths > 0 && !belowOne ? QStringLiteral("零") : QString());
    text += hundredths > 0 ? digitChar(hundredths) + QStringLiteral("分") : QStringLiteral("整");
    return text;
}

} // namespace Capitals
