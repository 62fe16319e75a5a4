// Money: exact fixed-point arithmetic and the text forms the screens show and store.
#include "store/money.h"

#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

namespace {

using i128 = __int128;

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// num / den rounded to an integer; halves to even or away from zero.
i128 divRound(i128 num, i128 den, bool halfEven)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool neg = num < 0;
    const i128 a = neg ? -num : num;
    i128 q = a / den;
    const i128 r = a % den;
    const i128 twice = r * 2;
    if (twice > den || (twice == den && (!halfEven || (q % 2) != 0)))
        ++q;
    return neg ? -q : q;
}

QString fixedText(int64_t raw, int decimals)
{
    // raw is already a multiple of 10^(4-decimals)
    const bool neg = raw < 0;
    uint64_t a = neg ? uint64_t(-(raw + 1)) + 1 : uint64_t(raw);
    a /= uint64_t(pow10(4 - decimals));
    const uint64_t unit = uint64_t(pow10(decimals));
    QString s = QString::number(a / unit);
    if (decimals > 0)
        s += QLatin1Char('.') + QString::number(a % unit).rightJustified(decimals, QLatin1Char('0'));
    if (neg && a != 0)
        s.prepend(QLatin1Char('-'));
    return s;
}

} // namespace

Money Money::fromDouble(double d)
{
    if (!std::isfinite(d))
        return Money();
    // Beyond what Money holds (only a damaged or foreign file has such numbers) it stops at
    // the edge instead of wrapping.
    const double raw = d * double(Scale);
    if (raw >= 9.2e18)
        return fromRaw(INT64_MAX);
    if (raw <= -9.2e18)
        return fromRaw(-INT64_MAX);
    return fromRaw(std::llround(raw));
}

Money Money::fromVariant(const QVariant &v, bool *ok)
{
    if (ok)
        *ok = true;
    if (v.isNull() || !v.isValid())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromRaw(v.toLongLong() * Scale);
    default:
        if (v.canConvert<Money>() && v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>();
        return parse(v.toString(), ok);
    }
}

QString Money::plainDigits(const QString &text)
{
    QString t = text;
    for (QChar &c : t) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            c = QChar(char16_t(u'0' + (u - 0xFF10)));
        else if (u == 0xFF0E || u == 0x3002)
            c = QLatin1Char('.');
        else if (u == 0xFF0D)
            c = QLatin1Char('-');
        else if (u == 0xFF0B)
            c = QLatin1Char('+');
    }
    return t;
}

namespace {

[[noreturn]] void overflow()
{
    throw std::overflow_error("数值超出有效范围！");
}

int64_t narrow(i128 v)
{
    if (v > i128(INT64_MAX) || v < -i128(INT64_MAX))
        overflow();
    return int64_t(v);
}

} // namespace

Money::FieldCheck Money::checkField(const QString &text, Money *value)
{
    bool ok = true;
    const Money m = parse(text, &ok);
    if (value)
        *value = ok ? m : Money();
    if (!ok) {
        // Digits that only overflow are a number too large, not text.
        const QString t = plainDigits(text).trimmed();
        static const QRegularExpression digits(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        return digits.match(t).hasMatch() ? FieldCheck::OutOfRange : FieldCheck::NotANumber;
    }
    return m.inRange() ? FieldCheck::Valid : FieldCheck::OutOfRange;
}

Money Money::operator+(Money o) const
{
    int64_t r = 0;
    if (__builtin_add_overflow(m_raw, o.m_raw, &r))
        overflow();
    return fromRaw(r);
}

Money Money::operator-(Money o) const
{
    int64_t r = 0;
    if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
        overflow();
    return fromRaw(r);
}

Money Money::parse(const QString &text, bool *ok)
{
    if (ok)
        *ok = true;
    const QString t = plainDigits(text).trimmed();
    int i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        neg = t[i] == QLatin1Char('-');
        ++i;
    }
    i128 intPart = 0;
    i128 frac = 0;
    int fracDigits = 0;
    bool seenDot = false;
    bool anyDigit = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !seenDot) {
            seenDot = true;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            anyDigit = true;
            const int d = c.unicode() - '0';
            if (!seenDot) {
                intPart = intPart * 10 + d;
                if (intPart > i128(INT64_MAX / Scale)) {
                    if (ok)
                        *ok = false;
                    return Money();
                }
            } else if (fracDigits < 18) {
                frac = frac * 10 + d;
                ++fracDigits;
            }
        } else {
            if (ok)
                *ok = false;
            return Money();
        }
    }
    if (!anyDigit) // "", "-", "." and "-." all count as 0
        return Money();
    i128 fracRaw = 0;
    if (fracDigits <= 4)
        fracRaw = frac * pow10(4 - fracDigits);
    else
        fracRaw = divRound(frac, i128(pow10(fracDigits - 4)), true);
    i128 raw = intPart * Scale + fracRaw;
    return fromRaw(int64_t(neg ? -raw : raw));
}

Money Money::operator*(Money o) const
{
    // Both factors fit in 63 bits, so their product fits in 127.
    return fromRaw(narrow(divRound(i128(m_raw) * o.m_raw, Scale, true)));
}

Money Money::operator/(Money o) const
{
    if (o.m_raw == 0)
        throw std::domain_error("division by zero");
    return fromRaw(narrow(divRound(i128(m_raw) * Scale, o.m_raw, true)));
}

Money Money::roundedHalfEven(int decimals) const
{
    const int64_t unit = pow10(4 - qBound(0, decimals, 4));
    return fromRaw(int64_t(divRound(m_raw, unit, true) * unit));
}

Money Money::roundedHalfAway(int decimals) const
{
    const int64_t unit = pow10(4 - qBound(0, decimals, 4));
    return fromRaw(int64_t(divRound(m_raw, unit, false) * unit));
}

QString Money::toFixed(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    return fixedText(roundedHalfEven(decimals).m_raw, decimals);
}

QString Money::toFixed2() const
{
    return toFixed(2);
}
QString Money::toFixed1() const
{
    return toFixed(1);
}

QString Money::toOneDecimalAwayFromZero() const
{
    return fixedText(roundedHalfAway(1).m_raw, 1);
}

QString Money::toPlain() const
{
    QString s = fixedText(m_raw, 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}
