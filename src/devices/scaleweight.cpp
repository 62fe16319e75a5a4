// Scale weights.
#include "devices/scaleweight.h"

#include <QStringList>

namespace ScaleWeight {

namespace {

// "+001.234kg", "-0.010 KG", "1234g", "1.5": the weight in kilograms; nothing when no number.
std::optional<Money> weightOf(QString t)
{
    t = t.trimmed().toLower();
    bool grams = false;
    if (t.endsWith(QLatin1String("kg"))) {
        t.chop(2);
    } else if (t.endsWith(QLatin1Char('g'))) {
        t.chop(1);
        grams = true;
    }
    // Scales pad between the sign and the digits: "+  0.500".
    t.remove(QLatin1Char(' '));
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    if (t.isEmpty() || t == QLatin1String("-"))
        return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            return std::nullopt;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    if (!ok)
        return std::nullopt;
    return grams ? m / Money(1000) : m;
}

} // namespace

std::optional<Reading> parse(QByteArrayView line)
{
    const QString text = QString::fromLatin1(line).trimmed().toUpper();
    if (text.isEmpty())
        return std::nullopt;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() >= 2) {
        Reading r;
        r.flagged = true;
        const QString head = parts.first().trimmed();
        if (head == QLatin1String("ST"))
            r.state = State::Stable;
        else if (head == QLatin1String("US"))
            r.state = State::Unstable;
        else if (head == QLatin1String("OL"))
            r.state = State::Overload;
        else
            return std::nullopt;
        // A tare report is not a weight on the pan.
        if (parts.size() >= 3 && parts.at(1).trimmed() == QLatin1String("TR"))
            return std::nullopt;
        if (r.state == State::Overload)
            return r;
        const std::optional<Money> kg = weightOf(parts.last());
        if (!kg)
            return std::nullopt;
        r.kg = *kg;
        return r;
    }
    if (text.contains(QLatin1String("OL")))
        return Reading{State::Overload, Money(), true};
    const std::optional<Money> kg = weightOf(text);
    if (!kg)
        return std::nullopt;
    return Reading{State::Unstable, *kg, false};
}

Reading Steadiness::feed(const Reading &r)
{
    if (r.flagged)
        return r;
    m_count = (m_count > 0 && r.kg == m_last) ? m_count + 1 : 1;
    m_last = r.kg;
    Reading out = r;
    out.state = m_count >= m_needed ? State::Stable : State::Unstable;
    return out;
}

QString refusal(const Reading &r)
{
    if (r.state == State::Overload)
        return QStringLiteral("电子秤超载，请减少称量物品！");
    if (r.kg < Money())
        return QStringLiteral("电子秤读数为负，请先去皮或置零！");
    if (r.state != State::Stable)
        return QStringLiteral("电子秤读数不稳定，请稍候再取重量！");
    if (r.kg.isZero())
        return QStringLiteral("重量必须大于0！");
    return QString();
}

QString text(const Reading &r)
{
    if (r.state == State::Overload)
        return QStringLiteral("超载");
    return QStringLiteral("%1 千克 %2")
        .arg(r.kg.roundedHalfAway(3).toFixed(3), r.state == State::Stable ? QStringLiteral("稳定")
                                                                          : QStringLiteral("不稳定"));
}

} // namespace ScaleWeight
