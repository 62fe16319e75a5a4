// The report face: a one-to-one copy of the system's Chinese face.
#include "reports/reportfont.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QRawFont>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <optional>

namespace ReportFonts {

namespace {

// Bumped whenever the copy is made differently, so an older cached copy is not taken.
constexpr char kCopyVersion[] = "report-font-1";
const QString kFamily = QStringLiteral("Kestrelo Report");

quint16 u16(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at + 2 <= b.size() ? qFromBigEndian<quint16>(b.constData() + at) : 0;
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return at >= 0 && at + 4 <= b.size() ? qFromBigEndian<quint32>(b.constData() + at) : 0;
}

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

void readFormat4(const QByteArray &t, qsizetype at, QMap<char32_t, quint32> &map)
{
    const int segs = u16(t, at + 6) / 2;
    const qsizetype ends = at + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                    offsets = deltas + 2 * segs;
    for (int i = 0; i < segs; ++i) {
        const quint16 end = u16(t, ends + 2 * i), start = u16(t, starts + 2 * i);
        const quint16 delta = u16(t, deltas + 2 * i), rangeOffset = u16(t, offsets + 2 * i);
        for (quint32 c = start; c <= end && c != 0xFFFF; ++c) {
            quint32 g;
            if (rangeOffset == 0) {
                g = (c + delta) & 0xFFFF;
            } else {
                g = u16(t, offsets + 2 * i + rangeOffset + 2 * (c - start));
                if (g)
                    g = (g + delta) & 0xFFFF;
            }
            if (g)
                map.insert(char32_t(c), g);
        }
    }
}

void readFormat12(const QByteArray &t, qsizetype at, QMap<char32_t, quint32> &map)
{
    const quint32 groups = u32(t, at + 12);
    for (quint32 i = 0; i < groups; ++i) {
        const qsizetype g = at + 16 + 12 * qsizetype(i);
        if (g + 12 > t.size())
            break;
        const quint32 first = u32(t, g), last = std::min<quint32>(u32(t, g + 4), 0x10FFFF), glyph = u32(t, g + 8);
        for (quint32 c = first; c <= last; ++c)
            if (glyph + (c - first))
                map.insert(char32_t(c), glyph + (c - first));
    }
}

bool isLookAlike(char32_t c)
{
    return c < 0x20                        // control characters
           || (c >= 0x2000 && c <= 0x2BFF) // general punctuation, symbols, arrows, dingbats
           || (c >= 0x2E80 && c <= 0x2FDF) // CJK and Kangxi radicals
           || (c >= 0x3400 && c <= 0x4DBF) // CJK Extension A
           || c == 0x301C;                 // wave dash, drawn as the full-width tilde
}

// The 'name' table naming the copy: family, style, unique, full and PostScript names.
QByteArray nameTable(const QString &family, const QString &style)
{
    const QString full = family + QLatin1Char(' ') + style;
    QString ps = full;
    ps.remove(QLatin1Char(' '));
    const QList<std::pair<quint16, QString>> names = {
        {1, family}, {2, style}, {3, QString::fromLatin1(kCopyVersion) + QLatin1Char(':') + ps}, {4, full}, {6, ps}};
    QByteArray strings;
    QByteArray t;
    put16(t, 0);
    put16(t, quint16(names.size()));
    put16(t, quint16(6 + 12 * names.size()));
    for (const auto &[id, text] : names) {
        QByteArray utf16;
        for (QChar ch : text)
            put16(utf16, ch.unicode());
        put16(t, 3);     // Windows
        put16(t, 1);     // Unicode BMP
        put16(t, 0x409); // English
        put16(t, id);
        put16(t, quint16(utf16.size()));
        put16(t, quint16(strings.size()));
        strings += utf16;
    }
    return t + strings;
}

// A 'cmap' table with one Unicode subtable of format 12, for the whole range.
QByteArray cmapTable(const QMap<char32_t, quint32> &map)
{
    QList<std::array<quint32, 3>> groups;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!groups.isEmpty()) {
            auto &g = groups.last();
            if (it.key() == g[1] + 1 && it.value() == g[2] + (it.key() - g[0])) {
                g[1] = it.key();
                continue;
            }
        }
        groups.append({quint32(it.key()), quint32(it.key()), it.value()});
    }
    QByteArray t;
    put16(t, 0);
    put16(t, 2);
    put16(t, 0); // Unicode, full repertoire
    put16(t, 4);
    put32(t, 20);
    put16(t, 3); // Windows, full repertoire
    put16(t, 10);
    put32(t, 20);
    put16(t, 12);
    put16(t, 0);
    put32(t, quint32(16 + 12 * groups.size()));
    put32(t, 0);
    put32(t, quint32(groups.size()));
    for (const auto &g : groups) {
        put32(t, g[0]);
        put32(t, g[1]);
        put32(t, g[2]);
    }
    return t;
}

quint32 checksum(const QByteArray &b)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < b.size(); i += 4) {
        char word[4] = {0, 0, 0, 0};
        std::copy_n(b.constData() + i, std::min<qsizetype>(4, b.size() - i), word);
        sum += qFromBigEndian<quint32>(word);
    }
    return sum;
}

// The sfnt file holding `tables`, in tag order, with their checksums and the head's
// whole-file adjustment.
QByteArray sfnt(QMap<QByteArray, QByteArray> tables)
{
    const bool cff = tables.contains("CFF ") || tables.contains("CFF2");
    if (tables.contains("head"))
        qToBigEndian<quint32>(0, tables["head"].data() + 8);
    const int n = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, cff ? 0x4F54544F : 0x00010000);
    put16(out, quint16(n));
    put16(out, quint16(power * 16));
    put16(out, quint16(log2));
    put16(out, quint16(n * 16 - power * 16));
    quint32 offset = quint32(12 + 16 * n);
    qsizetype headAt = -1;
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        out += it.key();
        put32(out, checksum(it.value()));
        put32(out, offset);
        put32(out, quint32(it.value().size()));
        if (it.key() == "head")
            headAt = offset;
        offset += quint32((it.value().size() + 3) & ~qsizetype(3));
    }
    for (const QByteArray &t : std::as_const(tables)) {
        out += t;
        out.append((4 - t.size() % 4) % 4, '\0');
    }
    if (headAt >= 0)
        qToBigEndian<quint32>(0xB1B0AFBA - checksum(out), out.data() + headAt + 8);
    return out;
}

// The copy of `raw` on disk (made once and kept in the cache folder) registered under the
// report family; true when it is registered.
bool registerCopy(const QRawFont &raw, const QString &style)
{
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(QByteArrayView(kCopyVersion));
    key.addData(style.toUtf8());
    for (const char *tag : {"head", "name", "cmap", "maxp"})
        key.addData(raw.fontTable(tag));
    const QString name = QStringLiteral("report-%1.otf").arg(QString::fromLatin1(key.result().toHex().left(16)));
    // One folder for every program of the system (the tests too): the name says what it holds.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    folder = QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("kestrelo-report-fonts"));
    const QString path = QDir(folder).filePath(name);
    if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0)
        return true;
    const QByteArray font = oneToOne(raw, kFamily, style);
    if (font.isEmpty())
        return false;
    QDir().mkpath(folder);
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(font) == font.size() && f.commit() &&
        QFontDatabase::addApplicationFont(path) >= 0)
        return true;
    // An unwritable cache folder still leaves the copy in memory.
    return QFontDatabase::addApplicationFontFromData(font) >= 0;
}

} // namespace

QMap<char32_t, quint32> readCharacterMap(const QByteArray &cmap)
{
    // Unicode subtables only; the full repertoire (format 12) is preferred to the BMP one.
    qsizetype best = -1;
    int bestRank = 0;
    const int count = u16(cmap, 2);
    for (int i = 0; i < count; ++i) {
        const quint16 platform = u16(cmap, 4 + 8 * i), encoding = u16(cmap, 6 + 8 * i);
        const qsizetype at = u32(cmap, 8 + 8 * i);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const quint16 format = u16(cmap, at);
        const int rank = !unicode ? 0 : format == 12 ? 2 : format == 4 ? 1 : 0;
        if (rank > bestRank) {
            best = at;
            bestRank = rank;
        }
    }
    QMap<char32_t, quint32> map;
    if (bestRank == 2)
        readFormat12(cmap, best, map);
    else if (bestRank == 1)
        readFormat4(cmap, best, map);
    return map;
}

QList<char32_t> lookAlikes(const QMap<char32_t, quint32> &map)
{
    // Qt names a glyph by its lowest BMP character: a look-alike below the proper one goes.
    QHash<quint32, char32_t> proper;
    for (auto it = map.constBegin(); it != map.constEnd() && it.key() < 0x10000; ++it)
        if (!isLookAlike(it.key()) && !proper.contains(it.value()))
            proper.insert(it.value(), it.key());
    QList<char32_t> out;
    for (auto it = map.constBegin(); it != map.constEnd() && it.key() < 0x10000; ++it)
        if (isLookAlike(it.key()) && proper.value(it.value(), 0) > it.key())
            out << it.key();
    return out;
}

QByteArray oneToOne(const QRawFont &font, const QString &family, const QString &style)
{
    QMap<char32_t, quint32> map = readCharacterMap(font.fontTable("cmap"));
    if (map.isEmpty())
        return QByteArray();
    for (char32_t c : lookAlikes(map))
        map.remove(c);
    // Qt draws a tab with the space's glyph when the map has none, and the tab, being the
    // lower, would then name the space; a blank glyph of its own keeps the space a space.
    if (!map.contains(0x09))
        for (char32_t blank : {0x200B, 0x2060, 0xFEFF, 0x200A, 0x2009, 0x2008, 0x2006, 0x2005, 0x2004, 0x2002})
            if (map.contains(blank) && map.value(blank) != map.value(0x20)) {
                map.insert(0x09, map.value(blank));
                break;
            }

    QMap<QByteArray, QByteArray> tables;
    // Everything that draws and measures the glyphs; not the substitutions (GSUB), which
    // would draw glyphs no character names, nor a signature the copy would break.
    for (const char *tag : {"BASE", "CFF ", "CFF2", "GDEF", "GPOS", "OS/2", "VORG", "avar", "cvt ", "fpgm",
                            "fvar", "gasp", "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "HVAR", "kern",
                            "loca", "maxp", "MVAR", "post", "prep", "STAT", "vhea", "vmtx", "VVAR"}) {
        const QByteArray t = font.fontTable(tag);
        if (!t.isEmpty())
            tables.insert(QByteArray(tag), t);
    }
    if (!tables.contains("head") || !tables.contains("maxp") || !tables.contains("hmtx") ||
        !(tables.contains("CFF ") || tables.contains("glyf")))
        return QByteArray();
    tables.insert("cmap", cmapTable(map));
    tables.insert("name", nameTable(family, style));
    return sfnt(tables);
}

QString family()
{
    // Made once, and only with the fonts of a running application to copy from.
    static std::optional<QString> registered;
    if (registered)
        return *registered;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QString();
    bool any = false;
    for (const bool bold : {false, true}) {
        QFont f;
        f.setFamilies(
            {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
        f.setBold(bold);
        const QRawFont raw = QRawFont::fromFont(f, QFontDatabase::SimplifiedChinese);
        // Only a face that draws Chinese itself is worth copying.
        if (!raw.isValid() || !raw.supportsCharacter(QChar(0x91D1)))
            continue;
        any = registerCopy(raw, bold ? QStringLiteral("Bold") : QStringLiteral("Regular")) || any;
    }
    registered = any ? kFamily : QString();
    return *registered;
}

} // namespace ReportFonts
