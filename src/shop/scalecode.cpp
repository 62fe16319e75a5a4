// Scale barcodes.
#include "shop/scalecode.h"

#include "store/dataset.h"

namespace ScaleCode {

namespace {

// Only ASCII '0' to '9' count as digits. An empty string is not a digit string, so a range like
// "21-" is refused by parseFlags.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// The digits of `code` under the letter `letter` of `pattern` (one run per letter).
QString field(const QString &code, const QString &pattern, QChar letter)
{
    // The first and last position of the letter give the field, which is only right because
    // refusal allows one run per letter. For example, with "FFIIIIIPPPPPC", the code
    // "2100042012509" gives flag "21", item "00042" and price "01250".
    const int from = int(pattern.indexOf(letter));
    if (from < 0)
        return QString();
    return code.mid(from, pattern.lastIndexOf(letter) - from + 1);
}

// The digit string of `value` (raw units of `scale`) padded to `width`; empty when too long.
QString padded(int64_t units, int width)
{
    // rightJustified pads but never cuts. A value with more digits than `width` therefore comes
    // back empty, and the code encode builds ends up shorter than its pattern.
    const QString s = QString::number(units).rightJustified(width, QLatin1Char('0'));
    return s.size() == width ? s : QString();
}

} // namespace

QList<Layout> presets()
{
    return {{QStringLiteral("13位：标志2位＋商品编号5位＋金额5位＋校验位"), QStringLiteral("FFIIIIIPPPPPC")},
            {QStringLiteral("18位：标志2位＋商品编号5位＋金额5位＋重量5位＋校验位"),
             QStringLiteral("FFIIIIIPPPPPWWWWWC")},
            {QStringLiteral("13位：标志2位＋商品编号5位＋重量5位＋校验位"), QStringLiteral("FFIIIIIWWWWWC")}};
}

QString unitWord(AmountUnit u)
{
    return u == AmountUnit::Jiao ? QStringLiteral("角") : QStringLiteral("分");
}

AmountUnit unitOf(const QString &word)
{
    // Any word other than "角", including an empty one, means 分.
    return word == QStringLiteral("角") ? AmountUnit::Jiao : AmountUnit::Fen;
}

// Full-width and ideographic commas become ',', and full-width hyphen, wave dash, '~' and en dash
// become '-'. Each comma part is then one flag or one range. For example, "08-10,21" gives "08",
// "09", "10", "21", with leading zeros kept. Empty text gives an empty list, not nullopt.
std::optional<QStringList> parseFlags(const QString &text)
{
    QString t = Money::plainDigits(text);
    t.replace(QChar(0xFF0C), QLatin1Char(',')).replace(QChar(0x3001), QLatin1Char(','));
    t.replace(QChar(0xFF0D), QLatin1Char('-')).replace(QChar(0xFF5E), QLatin1Char('-'));
    t.replace(QLatin1Char('~'), QLatin1Char('-')).replace(QChar(0x2013), QLatin1Char('-'));
    QStringList out;
    for (QString part : t.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() == 1 && allDigits(part)) {
            out << part;
            continue;
        }
        if (ends.size() != 2)
            return std::nullopt;
        const QString a = ends.at(0).trimmed(), b = ends.at(1).trimmed();
        // Both ends must have the same width, so comparing them as strings orders them as numbers.
        // The four-digit cap limits how many flags a range can expand to.
        if (!allDigits(a) || !allDigits(b) || a.size() != b.size() || a > b || a.size() > 4)
            return std::nullopt;
        for (int n = a.toInt(); n <= b.toInt(); ++n)
            out << QString::number(n).rightJustified(int(a.size()), QLatin1Char('0'));
    }
    // Duplicates are dropped, and each flag keeps its first position.
    out.removeDuplicates();
    return out;
}

Rules rulesOf(const QString &flags, const QString &pattern, const QString &unit)
{
    Rules r;
    // A refused flag text or layout leaves flags and pattern empty. The unit is set either way.
    if (refusal(flags, pattern).isEmpty()) {
        r.flags = parseFlags(flags).value_or(QStringList());
        r.pattern = pattern.trimmed().toUpper();
    }
    r.unit = unitOf(unit);
    return r;
}

Rules shopRules(const Dataset *shop)
{
    // The rules come from the first row of the shop dataset.
    return rulesOf(shop->textAt(0, QStringLiteral("cmqz")), shop->textAt(0, QStringLiteral("cmgs")),
                   shop->textAt(0, QStringLiteral("cmdw")));
}

// The checks run in a fixed order, and the first that fails gives the message. An empty result
// means the settings may be saved.
QString refusal(const QString &flags, const QString &pattern)
{
    const QString p = pattern.trimmed().toUpper();
    if (flags.trimmed().isEmpty())
        return QString(); // no scale codes at all, whatever the layout
    for (QChar c : p)
        if (!QStringLiteral("FIPWCX").contains(c))
            return QStringLiteral("条码格式只能由F、I、P、W、C、X组成！");
    // Each letter one run, the flag first.
    for (QChar c : QStringLiteral("FIPWC")) {
        const int first = int(p.indexOf(c));
        const QString span = first < 0 ? QString() : p.mid(first, p.lastIndexOf(c) - first + 1);
        // The span from a letter's first to last occurrence must hold nothing else. For example,
        // in "FFIIFP" the span of F is "FFIIF", so it is refused. X is not in this list and may
        // form several runs.
        if (span.count(c) != span.size())
            return QStringLiteral("条码格式中同一字母必须连续！");
    }
    if (!p.startsWith(QLatin1Char('F')))
        return QStringLiteral("条码格式必须以标志位F开头！");
    if (!p.contains(QLatin1Char('I')))
        return QStringLiteral("条码格式缺少商品编号I！");
    if (!p.contains(QLatin1Char('P')) && !p.contains(QLatin1Char('W')))
        return QStringLiteral("条码格式缺少金额P或重量W！");
    if (p.count(QLatin1Char('C')) > 1 || (p.contains(QLatin1Char('C')) && !p.endsWith(QLatin1Char('C'))))
        return QStringLiteral("校验位C只能是最后一位！");
    if (p.count(QLatin1Char('P')) > 8 || p.count(QLatin1Char('W')) > 8 || p.size() > 24)
        return QStringLiteral("条码格式过长！");
    const std::optional<QStringList> f = parseFlags(flags);
    if (!f || f->isEmpty())
        return QStringLiteral("条码标志位不正确，例如：21-29 或 21,22！");
    // Every flag must be exactly as wide as the F run.
    const int width = int(p.count(QLatin1Char('F')));
    for (const QString &flag : *f) {
        if (flag.size() != width)
            return QStringLiteral("条码标志位“%1”应为%2位数字！").arg(flag).arg(width);
        // In-store codes are thirteen digits: "20", ten digits and a check digit.
        if (p.size() == 13 && (QStringLiteral("20").startsWith(flag) || flag.startsWith(QStringLiteral("20"))))
            return QStringLiteral("条码标志位“%1”与店内码（20开头）重叠，请改用21～29！").arg(flag);
    }
    return QString();
}

// Weights run from the rightmost digit, which is weighted 3, then alternate 1 and 3. For
// "210004201250" the sum is 31, so the check digit is (10 − 1) % 10 = 9.
int checkDigit(QStringView digits)
{
    int sum = 0;
    bool three = true;
    for (auto i = digits.size(); i-- > 0; three = !three)
        sum += (digits.at(i).unicode() - '0') * (three ? 3 : 1);
    return (10 - sum % 10) % 10;
}

Decoded decode(const QString &code, const Rules &rules)
{
    Decoded d;
    // When it is not a scale code, `d` stays default, with isScaleCode false. A scale code with a
    // bad check digit instead carries an error and no reading.
    if (!rules.isSet() || code.size() != rules.pattern.size() || !allDigits(code))
        return d;
    const QString flag = field(code, rules.pattern, QLatin1Char('F'));
    if (!rules.flags.contains(flag))
        return d;
    d.isScaleCode = true;
    if (rules.pattern.endsWith(QLatin1Char('C')) &&
        checkDigit(QStringView(code).first(code.size() - 1)) != code.back().unicode() - '0') {
        d.error = QStringLiteral("条码校验错误！");
        return d;
    }
    d.reading.item = field(code, rules.pattern, QLatin1Char('I'));
    if (const QString p = field(code, rules.pattern, QLatin1Char('P')); !p.isEmpty())
        d.reading.amount = Money::fromRaw(p.toLongLong() * (rules.unit == AmountUnit::Jiao ? 1000 : 100));
    if (const QString w = field(code, rules.pattern, QLatin1Char('W')); !w.isEmpty())
        d.reading.weightKg = Money::fromRaw(w.toLongLong() * 10);
    return d;
}

QString encode(const Rules &rules, const QString &flag, const QString &item, Money amount,
               std::optional<Money> weightKg)
{
    QString code;
    const QString &p = rules.pattern;
    for (int i = 0; i < p.size();) {
        const QChar c = p.at(i);
        int n = 0;
        while (i + n < p.size() && p.at(i + n) == c)
            ++n;
        switch (c.unicode()) {
        case 'F': code += flag.rightJustified(n, QLatin1Char('0')); break;
        case 'I': code += item.rightJustified(n, QLatin1Char('0')); break;
        // Integer division drops any remainder below one unit of the shop's amount unit.
        case 'P': code += padded(amount.raw() / (rules.unit == AmountUnit::Jiao ? 1000 : 100), n); break;
        case 'W': code += padded(weightKg.value_or(Money()).raw() / 10, n); break;
        case 'X': code += QString(n, QLatin1Char('0')); break;
        // C is always last, so `code` already holds every digit it checks.
        case 'C': code += QString::number(checkDigit(code)); break;
        }
        i += n;
    }
    return code;
}

// A weight takes priority over a price. For goods sold by the 斤 or by 500 g, kilograms are
// doubled. Without a weight, the quantity is the price divided by the unit price, rounded to three
// decimals; for example, 12.50 / 3.00 gives 4.167. Without a price, or when the unit price is not
// positive, there is no quantity.
std::optional<Money> quantity(const Reading &r, Money unitPrice, const QString &goodsUnit)
{
    const bool jin = goodsUnit == QStringLiteral("斤") || goodsUnit == QStringLiteral("500克") ||
                     goodsUnit.compare(QStringLiteral("500g"), Qt::CaseInsensitive) == 0;
    if (r.weightKg)
        return jin ? *r.weightKg * Money(2) : *r.weightKg;
    if (!r.amount || unitPrice <= Money())
        return std::nullopt;
    return (*r.amount / unitPrice).roundedHalfAway(3);
}

QString itemKey(const QString &digits)
{
    const QString t = digits.trimmed();
    qsizetype i = 0;
    // Leading zeros go, but the last character always stays. "00042" gives "42", and "00000" gives
    // "0".
    while (i + 1 < t.size() && t.at(i) == QLatin1Char('0'))
        ++i;
    return t.mid(i);
}

QString describe(const QString &code, const Rules &rules)
{
    if (!rules.isSet())
        return QStringLiteral("尚未设置条码秤规则");
    const QString c = Money::plainDigits(code).trimmed();
    if (c.isEmpty())
        return QString();
    const Decoded d = decode(c, rules);
    if (!d.isScaleCode)
        return QStringLiteral("不是条码秤条码（需%1位数字，以%2开头）")
            .arg(rules.pattern.size())
            .arg(rules.flags.size() > 3 ? rules.flags.first() + QStringLiteral("～") + rules.flags.last()
                                        : rules.flags.join(QStringLiteral("、")));
    if (!d.error.isEmpty())
        return d.error;
    QString out = QStringLiteral("商品编号 %1").arg(d.reading.item);
    if (d.reading.amount)
        out += QStringLiteral("，金额 %1 元").arg(d.reading.amount->toFixed2());
    if (d.reading.weightKg)
        out += QStringLiteral("，重量 %1 千克").arg(d.reading.weightKg->toFixed(3));
    return out;
}

} // namespace ScaleCode
