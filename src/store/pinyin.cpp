// Pinyin initials from the table the build makes out of Debian's Mandarin readings.
#include "store/pinyin.h"

#include <QStringView>

namespace PinyinTable {
// One letter per code point from U+3400 to U+9FFF, '.' where none (generated pinyintable.cpp).
extern const char initials[];
} // namespace PinyinTable

namespace {

constexpr char32_t kFirst = 0x3400;
constexpr char32_t kLast = 0x9FFF;

// Shop words whose characters' most common readings are not the ones read here.
struct Word
{
    const char16_t *text;
    const char *initials;
};
constexpr Word kWords[] = {
    {u"银行", "YH"}, {u"长城", "CC"}, {u"长粒", "CL"}, {u"重庆", "CQ"}, {u"调味", "TW"}, {u"调料", "TL"},
    {u"调和", "TH"}, {u"厦门", "XM"}, {u"人参", "RS"}, {u"西藏", "XZ"}, {u"蛤蜊", "GL"}, {u"便宜", "PY"},
};

char initialOf(char32_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E) // full-width forms of ASCII
        c -= 0xFEE0;
    if (c >= 'a' && c <= 'z')
        return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<char>(c);
    if (c >= kFirst && c <= kLast) {
        const char i = PinyinTable::initials[c - kFirst];
        return i == '.' ? 0 : i;
    }
    if (c == 0x3007) // 〇, the zero of written-out years and numbers
        return 'L';
    return 0;
}

} // namespace

namespace Pinyin {

QString initials(const QString &name)
{
    QString out;
    out.reserve(name.size());
    const QStringView view(name);
    for (qsizetype i = 0; i < view.size();) {
        bool word = false;
        for (const Word &w : kWords) {
            const QStringView text(w.text);
            if (view.sliced(i).startsWith(text)) {
                out += QLatin1StringView(w.initials);
                i += text.size();
                word = true;
                break;
            }
        }
        if (word)
            continue;
        char32_t c = view[i].unicode();
        qsizetype step = 1;
        if (view[i].isHighSurrogate() && i + 1 < view.size() && view[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(view[i], view[i + 1]);
            step = 2;
        }
        if (const char initial = initialOf(c))
            out += QLatin1Char(initial);
        i += step;
    }
    return out;
}

} // namespace Pinyin
