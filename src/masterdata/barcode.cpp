// Barcode encoders.
#include "masterdata/barcode.h"

#include <QList>

#include <algorithm>

namespace Barcode {

namespace {

// EAN-13 digit patterns: set A (odd parity) on the left; set B is set C reversed; set C
// (the right half) is set A inverted.
const char *const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which left-half digits take set B, by the first digit ('1' = B).
const char *const kParity[10] = {"000000", "001011", "001101", "001110", "010011",
                                 "011001", "011100", "010101", "010110", "011010"};

QString setC(int digit)
{
    QString s = QLatin1String(kSetA[digit]);
    for (QChar &c : s)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return s;
}

QString setB(int digit)
{
    QString s = setC(digit);
    std::reverse(s.begin(), s.end());
    return s;
}

bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

// Code 128 symbols 0..106 as bar and space widths (bar first); 106 is the stop with its
// final bar.
const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum : int { CodeC = 99, CodeB = 100, StartB = 104, StartC = 105, Stop = 106 };

QString widthsToModules(const char *widths)
{
    QString out;
    bool bar = true;
    for (const char *w = widths; *w; ++w, bar = !bar)
        out += QString(*w - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
    return out;
}

// Length of the run of digits starting at `from`.
int digitRun(const QString &s, int from)
{
    int n = 0;
    while (from + n < s.size() && s.at(from + n).isDigit() && s.at(from + n).unicode() < 128)
        ++n;
    return n;
}

} // namespace

int ean13CheckDigit(const QString &code)
{
    if (code.size() < 12 || !allDigits(code.left(12)))
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code.at(i).unicode() - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

bool isEan13(const QString &code)
{
    return code.size() == 13 && allDigits(code) && ean13CheckDigit(code) == code.at(12).unicode() - '0';
}

QString ean13Modules(const QString &code)
{
    if (!isEan13(code))
        return QString();
    auto digit = [&](int i) { return code.at(i).unicode() - '0'; };
    const char *parity = kParity[digit(0)];
    QString out = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i)
        out += parity[i - 1] == '1' ? setB(digit(i)) : QString::fromLatin1(kSetA[digit(i)]);
    out += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        out += setC(digit(i));
    out += QStringLiteral("101");
    return out;
}

bool code128Encodable(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126)
            return false;
    return true;
}

QString code128Modules(const QString &text)
{
    if (!code128Encodable(text))
        return QString();
    // Code set C carries two digits per symbol: worth it for four digits at the start or
    // the end, six in the middle (the switch costs a symbol each way).
    QList<int> values;
    int i = 0;
    const int n = int(text.size());
    const int lead = digitRun(text, 0);
    bool inC = lead == n ? n >= 2 : lead >= 4;
    if (inC && lead % 2 == 1 && lead != n) {
        // An odd run: the first digit goes in B, the rest in C.
        inC = false;
    }
    values << (inC ? StartC : StartB);
    while (i < n) {
        if (inC) {
            if (digitRun(text, i) >= 2) {
                values << text.mid(i, 2).toInt();
                i += 2;
                continue;
            }
            values << CodeB;
            inC = false;
            continue;
        }
        const int run = digitRun(text, i);
        const bool atEnd = i + run == n;
        if (run >= (atEnd ? 4 : 6)) {
            // Keep an odd digit in B so that C takes whole pairs.
            if (run % 2 == 1) {
                values << text.at(i).unicode() - 32;
                ++i;
            }
            values << CodeC;
            inC = true;
            continue;
        }
        values << text.at(i).unicode() - 32;
        ++i;
    }
    int sum = values.first();
    for (int k = 1; k < values.size(); ++k)
        sum += values.at(k) * k;
    values << sum % 103 << Stop;
    QString out;
    for (int v : values)
        out += widthsToModules(kCode128[v]);
    return out;
}

QString labelModules(const QString &code)
{
    if (isEan13(code))
        return QString(11, QLatin1Char('0')) + ean13Modules(code) + QString(7, QLatin1Char('0'));
    const QString modules = code128Modules(code);
    if (modules.isEmpty())
        return QString();
    return QString(10, QLatin1Char('0')) + modules + QString(10, QLatin1Char('0'));
}

} // namespace Barcode
