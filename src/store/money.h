#pragma once
// Money: exact fixed-point decimal with four fractional digits, used for every amount,
// price, quantity, discount and point count.

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

class Money
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Money() = default;
    constexpr Money(int whole) : m_raw(int64_t(whole) * Scale) {}

    static constexpr Money fromRaw(int64_t raw)
    {
        Money m;
        m.m_raw = raw;
        return m;
    }
    // Rounds a binary double (as the database hands numbers back) to four places.
    static Money fromDouble(double d);
    // Reads a database value: numbers as numbers, text through parse(), null as 0.
    static Money fromVariant(const QVariant &v, bool *ok = nullptr);

    // Parses what a number field accepts: optional blanks, an optional "-", digits and one ".".
    // Full-width digits, point and signs (as a Chinese input method types them) count as
    // their plain forms. A lone "-" or "." (or nothing) is 0. More than four decimals round
    // half to even.
    static Money parse(const QString &text, bool *ok = nullptr);
    // Full-width digits, point ("．" or "。") and signs in their plain forms.
    static QString plainDigits(const QString &text);

    // Every quantity, price, amount and point count a shop enters or the program stores lies
    // strictly between -Limit and Limit; the file keeps such values exactly.
    static constexpr int64_t LimitWhole = 10000000000LL; // 10^10
    bool inRange() const { return m_raw > -LimitWhole * Scale && m_raw < LimitWhole * Scale; }
    // What a number field holds: Valid, NotANumber (text that is no number) or OutOfRange.
    enum class FieldCheck { Valid, NotANumber, OutOfRange };
    static FieldCheck checkField(const QString &text, Money *value = nullptr);

    constexpr int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    bool isZero() const { return m_raw == 0; }

    // Arithmetic never wraps: a result outside what Money holds throws std::overflow_error.
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const { return fromRaw(-m_raw); }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // Products and quotients are exact, then rounded half to even to four places.
    Money operator*(Money o) const;
    Money operator/(Money o) const; // division by zero throws std::domain_error
    constexpr auto operator<=>(const Money &) const = default;

    // Half to even at the given number of decimals (0..4).
    Money roundedHalfEven(int decimals) const;
    // Half away from zero at the given number of decimals (0..4).
    Money roundedHalfAway(int decimals) const;

    // The pattern "0.00": two decimals, halves to even (2.345 -> "2.34").
    QString toFixed2() const;
    // The pattern "0.0": one decimal, halves to even.
    QString toFixed1() const;
    // One decimal with halves away from zero (12.25 -> "12.3", -12.25 -> "-12.3").
    QString toOneDecimalAwayFromZero() const;
    // Plain decimal text without trailing zeros: "12.5", "1", "-35.5".
    QString toPlain() const;
    // Text with exactly `decimals` digits, halves to even.
    QString toFixed(int decimals) const;

private:
    int64_t m_raw = 0;
};

Q_DECLARE_METATYPE(Money)
