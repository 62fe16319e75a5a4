// Workbook reader over zlib and QXmlStreamReader.
#include "devices/xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <memory>

namespace {

// A part larger than this is not a sheet a shop keeps; refuse rather than exhaust memory.
constexpr qint64 MaxPartBytes = 512LL * 1024 * 1024;

// One part of the package as a device: the stored or deflated bytes are inflated as the
// reader asks for them. It gives at most the size the directory declares and checks the
// checksum at the end; whole() says whether every byte came and matched.
class PartDevice : public QIODevice
{
public:
    // Takes the part's data offset in the file, its packed byte count, its declared unpacked size
    // and its checksum. A deflated part gets a raw zlib stream (negative window bits: no zlib
    // header, as zip stores deflate data).
    PartDevice(QFile *file, qint64 start, quint32 packed, quint32 size, quint32 crc, bool deflated)
        : m_file(file), m_pos(start), m_packedLeft(packed), m_sizeLeft(size), m_crc(crc), m_deflated(deflated)
    {
        // Stored parts are copied straight from the file, so only a deflated part needs zlib
        // state.
        if (m_deflated)
            m_ok = inflateInit2(&m_z, -MAX_WBITS) == Z_OK;
        // m_zOpen records whether inflateEnd is owed. A failed init leaves m_ok false, so every
        // later read returns -1.
        m_zOpen = m_deflated && m_ok;
    }
    // Releases zlib state only when inflateInit2 succeeded.
    ~PartDevice() override
    {
        if (m_zOpen)
            inflateEnd(&m_z);
    }
    // Bytes come only in order and cannot be revisited, so readers read until 0 or -1 instead of
    // seeking.
    bool isSequential() const override { return true; }
    // True only when no read failed, every declared byte was delivered, a deflated stream reached
    // its end marker and the running checksum equals the directory's. For example, a 100-byte part
    // read in full whose checksum differs still gives false.
    bool whole() const { return m_ok && m_sizeLeft == 0 && (m_ended || !m_deflated) && m_sum == m_crc; }

protected:
    // Returns the bytes delivered, 0 at the clean end, or -1 on failure. A failure latches m_ok
    // false, so later reads fail too.
    qint64 readData(char *data, qint64 max) override
    {
        if (!m_ok)
            return -1;
        // At the declared size, confirmEnd makes sure the deflated stream holds nothing beyond it
        // before end of data is reported.
        if (m_sizeLeft == 0) {
            // Every declared byte came; a deflated part must also end here.
            if (!m_ended && m_deflated && !confirmEnd())
                return fail();
            m_ended = true;
            return 0;
        }
        // The request is capped at the declared bytes left and at 1 GiB so that it fits zlib's
        // 32-bit avail_out. For example, a 16384-byte request with 100 bytes left asks for 100.
        max = std::min<qint64>({max, m_sizeLeft, qint64(1) << 30});
        qint64 got = 0;
        // The read position lives in m_pos, not in the file, because the same QFile serves the
        // package's other reads; hence the seek before each read.
        if (!m_deflated) {
            if (!m_file->seek(m_pos))
                return fail();
            // A zero or failed read before the declared size is reached means the file is cut
            // short.
            got = m_file->read(data, qMin<qint64>(max, m_packedLeft));
            if (got <= 0)
                return fail();
            m_pos += got;
            m_packedLeft -= got;
        } else {
            // Inflates straight into the caller's buffer; the loop below fills it or stops at the
            // stream's end.
            m_z.next_out = reinterpret_cast<Bytef *>(data);
            m_z.avail_out = uInt(max);
            while (m_z.avail_out > 0) {
                // Running out of packed bytes while output is still owed means the part is
                // damaged.
                if (m_z.avail_in == 0 && !refill())
                    return fail();
                const int rc = inflate(&m_z, Z_NO_FLUSH);
                if (rc == Z_STREAM_END) {
                    m_ended = true;
                    break;
                }
                // Any result other than progress or the end marker is treated as damage.
                if (rc != Z_OK)
                    return fail();
            }
            // The bytes produced are how far zlib advanced next_out.
            got = qint64(reinterpret_cast<char *>(m_z.next_out) - data);
            // A stream that ends short of its declared size is damaged.
            if (m_ended && got < m_sizeLeft)
                m_ok = false;
        }
        // The checksum runs over the delivered bytes in order and is compared only in whole().
        m_sum = crc32(m_sum, reinterpret_cast<const Bytef *>(data), uInt(got));
        m_sizeLeft -= got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Reads up to 64 KiB of packed bytes into m_in, which next_in points into. It is called only
    // when zlib has consumed all input, so replacing m_in never drops unread bytes. It fails when
    // no packed bytes are left or the read fails.
    bool refill()
    {
        if (m_packedLeft == 0 || !m_file->seek(m_pos))
            return false;
        m_in = m_file->read(qMin<qint64>(m_packedLeft, 64 * 1024));
        if (m_in.isEmpty())
            return false;
        m_pos += m_in.size();
        m_packedLeft -= m_in.size();
        m_z.next_in = reinterpret_cast<Bytef *>(m_in.data());
        m_z.avail_in = uInt(m_in.size());
        return true;
    }
    // True when the stream ends without giving a byte more.
    bool confirmEnd()
    {
        // Offers zlib a one-byte buffer. Filling it means more data than declared (false).
        // Z_BUF_ERROR with input still pending means no progress is possible (false). With input
        // exhausted it refills, and a refill with no packed bytes left before the end marker also
        // gives false.
        char extra = 0;
        for (;;) {
            m_z.next_out = reinterpret_cast<Bytef *>(&extra);
            m_z.avail_out = 1;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (m_z.avail_out == 0)
                return false;
            if (rc == Z_STREAM_END)
                return true;
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                return false;
            if (m_z.avail_in > 0 ? rc == Z_BUF_ERROR : !refill())
                return false;
        }
    }
    // Latches the failure so whole() and later reads report it.
    qint64 fail()
    {
        m_ok = false;
        return -1;
    }

    // Not owned: it belongs to the ZipPackage that made this device, which must outlive it.
    QFile *m_file;
    // File offset of the next packed byte to read.
    qint64 m_pos;
    qint64 m_packedLeft;
    // Unpacked bytes still owed, counting down from the directory's size.
    qint64 m_sizeLeft;
    quint32 m_crc;
    bool m_deflated;
    bool m_ok = true;
    bool m_zOpen = false;
    bool m_ended = false;
    // Running checksum, started from zlib's initial value.
    uLong m_sum = crc32(0L, Z_NULL, 0);
    // Zero-initialised so that zlib uses its default allocators.
    z_stream m_z{};
    // Backing store for next_in; it must stay alive while zlib reads from it.
    QByteArray m_in;
};

// The parts of a zip package, read with zlib. (A zip library bundling its own minizip
// cannot live in one process with libxlsxwriter, which links the system's: their
// same-named functions would replace each other.)
class ZipPackage
{
public:
    // Locates the end record, then parses the central directory into m_entries. The package must
    // be opened before stream() or read() are called.
    bool open(const QString &path)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::ReadOnly))
            return false;
        const qint64 size = m_file.size();
        // The end record stands in the last 22 bytes plus a comment of at most 65535.
        const qint64 tail = qMin<qint64>(size, 22 + 65535);
        // A file shorter than the bare end record cannot be a package.
        if (tail < 22 || !m_file.seek(size - tail))
            return false;
        const QByteArray end = m_file.read(tail);
        int at = -1;
        // Scans backward from the last position a 22-byte record can start, stopping at the first
        // signature found. For a 1000-byte file, tail is 1000 and the scan starts at offset 978.
        for (int i = int(end.size()) - 22; i >= 0 && at < 0; --i) {
            if (u32(end, i) == 0x06054b50)
                at = i;
        }
        if (at < 0)
            return false;
        // The entry count, directory size and directory offset are fields of the end record; the
        // directory must lie inside the file.
        const quint16 entries = u16(end, at + 10);
        const quint32 dirSize = u32(end, at + 12);
        const quint32 dirOffset = u32(end, at + 16);
        if (qint64(dirOffset) + dirSize > size || !m_file.seek(dirOffset))
            return false;
        // A short read shows up in the per-entry bounds checks below.
        const QByteArray dir = m_file.read(dirSize);
        int p = 0;
        for (int n = 0; n < entries; ++n) {
            // Each directory entry has a 46-byte fixed header that starts with its own signature.
            if (p + 46 > dir.size() || u32(dir, p) != 0x02014b50)
                return false;
            Entry e;
            e.flags = u16(dir, p + 8);
            e.method = u16(dir, p + 10);
            e.crc = u32(dir, p + 16);
            e.packed = u32(dir, p + 20);
            e.size = u32(dir, p + 24);
            const int nameLen = u16(dir, p + 28);
            const int extraLen = u16(dir, p + 30);
            const int commentLen = u16(dir, p + 32);
            // Offset of the entry's local header, where its data begins.
            e.offset = u32(dir, p + 42);
            if (p + 46 + nameLen > dir.size())
                return false;
            const QString name = QString::fromUtf8(dir.mid(p + 46, nameLen));
            // Names are lowercased so lookups ignore case; a later entry with the same name
            // replaces the earlier one.
            m_entries.insert(name.toLower(), e);
            // The next entry starts after this one's name, extra field and comment.
            p += 46 + nameLen + extraLen + commentLen;
        }
        return true;
    }

    // One part's bytes; a null array when it is missing, damaged or too large.
    QByteArray read(const QString &name, bool *tooLarge = nullptr)
    {
        // The static_cast below holds because stream() only hands out PartDevice objects.
        std::unique_ptr<QIODevice> part = stream(name, tooLarge);
        if (!part)
            return {};
        const QByteArray data = part->readAll();
        // Bytes count only when the part came whole and its checksum matched.
        if (!static_cast<PartDevice *>(part.get())->whole())
            return {};
        // A whole but empty part gives a non-null empty array, so callers can tell an empty part
        // from a missing one with isNull().
        return data.isNull() ? QByteArray("") : data;
    }

    // One part read as it inflates, so that a large part is never held whole; null when it
    // is missing, unreadable or too large. Damage shows as a short read and whole() false.
    std::unique_ptr<QIODevice> stream(const QString &name, bool *tooLarge = nullptr)
    {
        // The lookup is case-insensitive, like the keys stored by open().
        auto it = m_entries.constFind(name.toLower());
        if (it == m_entries.constEnd())
            return {};
        const Entry e = it.value();
        // Encrypted parts and 64-bit sizes are not found in workbooks a shop writes.
        if ((e.flags & 1) || e.packed == 0xFFFFFFFFu || e.size == 0xFFFFFFFFu || (e.method != 0 && e.method != 8))
            return {};
        // tooLarge is set only here, so a caller can tell a part that is too large from one that
        // is missing or damaged.
        if (e.size > MaxPartBytes) {
            if (tooLarge)
                *tooLarge = true;
            return {};
        }
        // The data follows the 30-byte local header plus that header's own name and extra lengths,
        // which may differ from the directory's, so they are read from the local header.
        if (!m_file.seek(e.offset))
            return {};
        const QByteArray local = m_file.read(30);
        if (local.size() < 30 || u32(local, 0) != 0x04034b50)
            return {};
        const qint64 start = qint64(e.offset) + 30 + u16(local, 26) + u16(local, 28);
        // The packed bytes must lie inside the file.
        if (start + e.packed > m_file.size())
            return {};
        // Method 8 is deflate; method 0 is stored.
        auto part = std::make_unique<PartDevice>(&m_file, start, e.packed, e.size, e.crc, e.method == 8);
        // The device must be opened before any reads will reach readData.
        if (!part->open(QIODevice::ReadOnly))
            return {};
        return part;
    }

private:
    struct Entry
    {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 packed = 0;
        quint32 size = 0;
        quint32 offset = 0;
    };
    // Little-endian field readers; callers check bounds before using them.
    static quint16 u16(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
    static quint32 u32(const QByteArray &b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }

    // Shared with every PartDevice this package hands out.
    QFile m_file;
    QHash<QString, Entry> m_entries;
};

QByteArray readPart(ZipPackage &zip, const QString &name, bool *tooLarge = nullptr)
{
    return zip.read(name, tooLarge);
}

// Targets of a relationship part: id -> target resolved against `baseDir` ("xl").
QHash<QString, QString> readRels(const QByteArray &xml, const QString &baseDir)
{
    // Targets starting with '/' are package-absolute and lose the slash; others are resolved
    // against baseDir. For example, with "xl", "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml" and "/xl/styles.xml" becomes "xl/styles.xml". If an Id repeats,
    // the last one wins; a missing part gives an empty map.
    QHash<QString, QString> out;
    QXmlStreamReader x(xml);
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement() || x.name() != QLatin1String("Relationship"))
            continue;
        const QString target = x.attributes().value(QLatin1String("Target")).toString();
        const QString full =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QDir::cleanPath(baseDir + QLatin1Char('/') + target);
        out.insert(x.attributes().value(QLatin1String("Id")).toString(), full);
    }
    return out;
}

// The formats Excel knows by number without listing them.
QString builtInFormat(int id)
{
    // Ids not listed give an empty string, which formatOfStyle turns into "General".
    switch (id) {
    case 0:
        return QStringLiteral("General");
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 12:
        return QStringLiteral("# ?/?");
    case 13:
        return QStringLiteral("# ?\?/?\?");
    case 14:
        return QStringLiteral("m/d/yy");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("m/d/yy h:mm");
    case 49:
        return QStringLiteral("@");
    default:
        return QString();
    }
}

// All text of the <t> elements inside the current element (a shared or inline string,
// plain or in rich-text runs), leaving the reader at its end.
QString stringItem(QXmlStreamReader &x)
{
    // depth starts at 1 for the current element. readElementText consumes a <t>'s end tag, so only
    // other elements change depth. For <si><r><rPr/><t>A</t></r><r><t>B</t></r></si> the result is
    // "AB".
    QString s;
    const QString end = x.name().toString();
    int depth = 1;
    while (depth > 0 && !x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("t"))
                s += x.readElementText();
            else if (x.name() == QLatin1String("rPh"))
                x.skipCurrentElement(); // phonetic hints are not part of the text
            else
                ++depth;
        } else if (x.isEndElement()) {
            --depth;
        }
    }
    return s;
}

// The largest sheet a workbook can hold; larger numbers only come from a damaged file.
constexpr int MaxRow = 1048576;
constexpr int MaxCol = 16384;

// "B12" -> row 12, column 2.
bool splitRef(const QString &ref, int *row, int *col)
{
    // Leading letters give the column and the rest gives the row. columnNumber returns 0 for no
    // letters or more than three, so "12" or "B0" is refused.
    int i = 0;
    while (i < ref.size() && ref[i].isLetter())
        ++i;
    bool ok = false;
    *col = XlsxReader::columnNumber(ref.left(i));
    *row = ref.mid(i).toInt(&ok);
    return ok && *col > 0 && *col <= MaxCol && *row > 0 && *row <= MaxRow;
}

// Reads what is left of a part and says whether all of it came whole: a part's damage
// shows only at its end, where the checksum is compared.
bool drained(QIODevice *part)
{
    // Reads the rest in 16 KiB chunks. A final 0 means a clean end; -1 means a read failed.
    char rest[16 * 1024];
    qint64 n = 0;
    while ((n = part->read(rest, sizeof rest)) > 0) {
    }
    return n == 0 && static_cast<PartDevice *>(part)->whole();
}

} // namespace

// Bijective base 26: "A" is 1, "Z" is 26, "AA" is 27 and "XFD" is 24·676+6·26+4 = 16384. Matching
// is case-insensitive; empty input, more than three letters or a non-letter gives 0.
int XlsxReader::columnNumber(const QString &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (const QChar c : letters) {
        const char u = c.toUpper().toLatin1();
        if (u < 'A' || u > 'Z')
            return 0;
        n = n * 26 + (u - 'A' + 1);
    }
    return n;
}

// The inverse of columnNumber. For 28: (27 % 26) gives 'B', 27 / 26 is 1, then 'A', so the result
// is "AB". Zero or a negative number gives an empty string.
QString XlsxReader::columnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

// Resets all state except the text limit so the reader can be reused, then reads styles and keeps
// every cell.
bool XlsxReader::open(const QString &path, const QString &sheet)
{
    const qint64 textLimit = m_textLimit;
    *this = XlsxReader();
    m_textLimit = textLimit;
    return readWorkbook(path, sheet, true, [this](int row, int col, Cell &&cell) {
        m_cells.insert(key(row, col), std::move(cell));
        return true;
    });
}

// Also resets state, but skips styles and keeps no cells. Each cell's text goes to the visitor,
// and a false return stops the read.
bool XlsxReader::scan(const QString &path, const QString &sheet, const CellVisitor &visit)
{
    const qint64 textLimit = m_textLimit;
    *this = XlsxReader();
    m_textLimit = textLimit;
    return readWorkbook(path, sheet, false,
                        [&visit](int row, int col, Cell &&cell) { return visit(row, col, cell.text); });
}

// Order matters: root relationships name the workbook, its relationships name the sheet and other
// parts, and shared strings must be read before the sheet because cells of type "s" index into
// them.
bool XlsxReader::readWorkbook(const QString &path, const QString &sheet, bool withStyles, const CellSink &sink)
{
    ZipPackage zip;
    if (!zip.open(path)) {
        m_error = QStringLiteral("not a workbook: %1").arg(path);
        return false;
    }

    // The package names its workbook part; the rest is found through relationships.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    {
        // If the root relationships are missing, the reader sees no elements and the usual
        // workbook name is kept. The last matching relationship wins.
        const QByteArray rels = readPart(zip, QStringLiteral("_rels/.rels"));
        QXmlStreamReader x(rels);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship") &&
                x.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) {
                QString t = x.attributes().value(QLatin1String("Target")).toString();
                workbookPart = t.startsWith(QLatin1Char('/')) ? t.mid(1) : t;
            }
        }
    }
    // For "xl/workbook.xml" the base is "xl" and the relationships part is
    // "xl/_rels/workbook.xml.rels". With no slash, the base is empty and targets resolve against
    // ".".
    const QString base =
        workbookPart.contains(QLatin1Char('/')) ? workbookPart.section(QLatin1Char('/'), 0, -2) : QString();
    const QString relsName = (base.isEmpty() ? QString() : base + QLatin1Char('/')) + QStringLiteral("_rels/") +
                             workbookPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    const QByteArray workbook = readPart(zip, workbookPart);
    // Null means missing or damaged; an empty part would be non-null.
    if (workbook.isNull()) {
        m_error = QStringLiteral("the file holds no workbook");
        return false;
    }
    // Missing workbook relationships give an empty map, which then ends in the "no worksheet"
    // error.
    const QHash<QString, QString> rels = readRels(readPart(zip, relsName), base.isEmpty() ? QStringLiteral(".") : base);

    QString sheetPart;
    QString sharedPart;
    QString stylesPart;
    {
        QXmlStreamReader x(workbook);
        while (!x.atEnd()) {
            x.readNext();
            // Every sheet name is collected in order. The chosen sheet is the first one, or the
            // first with the requested name. The relationship id is matched by its local name
            // "id", whatever its prefix.
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                const QString name = x.attributes().value(QLatin1String("name")).toString();
                QString rid;
                for (const QXmlStreamAttribute &a : x.attributes()) {
                    if (a.name() == QLatin1String("id"))
                        rid = a.value().toString();
                }
                m_sheetNames << name;
                if (sheetPart.isEmpty() && (sheet.isEmpty() || name == sheet)) {
                    m_sheet = name;
                    sheetPart = rels.value(rid);
                }
            }
        }
        if (x.hasError()) {
            m_error = QStringLiteral("damaged workbook: %1").arg(x.errorString());
            return false;
        }
    }
    if (sheetPart.isEmpty()) {
        m_error = sheet.isEmpty() ? QStringLiteral("the workbook has no worksheet")
                                  : QStringLiteral("the workbook has no worksheet named %1").arg(sheet);
        return false;
    }
    {
        // The other parts are named by their relationship type.
        QXmlStreamReader x(readPart(zip, relsName));
        // Rereads the relationships to learn each part's type; targets come from the
        // already-resolved map, and the last of each type wins.
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement() || x.name() != QLatin1String("Relationship"))
                continue;
            const auto type = x.attributes().value(QLatin1String("Type"));
            const QString target = rels.value(x.attributes().value(QLatin1String("Id")).toString());
            if (type.endsWith(QLatin1String("/sharedStrings")))
                sharedPart = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPart = target;
        }
    }

    // Shared strings are streamed. A negative m_textLimit means no limit; otherwise the total
    // character count across items is checked after each item.
    if (!sharedPart.isEmpty()) {
        bool tooLarge = false;
        std::unique_ptr<QIODevice> part = zip.stream(sharedPart, &tooLarge);
        QXmlStreamReader x(part.get());
        qint64 chars = 0;
        // With a missing part the device is null and the loop never runs.
        while (part && !x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                m_shared << stringItem(x);
                chars += m_shared.constLast().size();
                if (m_textLimit >= 0 && chars > m_textLimit) {
                    setError(QStringLiteral("the shared strings are too large"), true);
                    return false;
                }
            }
        }
        // drained runs the part to its end, where the checksum is finally checked.
        if (!part || x.hasError() || !drained(part.get())) {
            setError(tooLarge ? QStringLiteral("the shared strings are too large")
                              : QStringLiteral("damaged shared strings: %1").arg(x.errorString()),
                     tooLarge);
            return false;
        }
    }
    // Styles are read only for open(); a workbook without a styles part still reads.
    if (withStyles && !stylesPart.isEmpty() && !readStyles(readPart(zip, stylesPart)))
        return false;

    bool tooLarge = false;
    // The sheet is streamed so a large sheet is never held whole.
    std::unique_ptr<QIODevice> sheetXml = zip.stream(sheetPart, &tooLarge);
    if (!sheetXml) {
        setError(tooLarge ? QStringLiteral("the worksheet is too large") : QStringLiteral("the worksheet is missing"),
                 tooLarge);
        return false;
    }
    // readSheet or the sink has already set the error.
    if (!readSheet(sheetXml.get(), withStyles, sink))
        return false;
    // The checksum is known only at the part's end, so it is checked after parsing.
    if (!drained(sheetXml.get())) {
        m_error = QStringLiteral("damaged worksheet");
        return false;
    }
    return true;
}

// Custom formats are keyed by id. The xf entries of cellXfs, in order, are indexed by a cell's "s"
// attribute; the flag keeps xf entries outside cellXfs out.
bool XlsxReader::readStyles(const QByteArray &xml)
{
    QXmlStreamReader x(xml);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("numFmt")) {
                m_numFmts.insert(x.attributes().value(QLatin1String("numFmtId")).toInt(),
                                 x.attributes().value(QLatin1String("formatCode")).toString());
            } else if (x.name() == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && x.name() == QLatin1String("xf")) {
                m_xfFormats << x.attributes().value(QLatin1String("numFmtId")).toInt();
            }
        } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("damaged styles: %1").arg(x.errorString());
        return false;
    }
    return true;
}

// row and col track the position, so a cell without "r" takes the next column and a row without
// "r" takes the next row. Inside a row with r="3", cells <c/>, <c r="E3"/>, <c/> land at columns
// 1, 5 and 6.
bool XlsxReader::readSheet(QIODevice *xml, bool withColumns, const CellSink &sink)
{
    QXmlStreamReader x(xml);
    int row = 0;
    int col = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        const auto name = x.name();
        // A col element covers columns min..max, capped at the largest sheet column; its width and
        // style are recorded for each column.
        if (name == QLatin1String("col") && withColumns) {
            const auto a = x.attributes();
            if (a.hasAttribute(QLatin1String("width"))) {
                const int lo = a.value(QLatin1String("min")).toInt();
                const int hi = qMin(a.value(QLatin1String("max")).toInt(), 16384);
                for (int c = qMax(lo, 1); c <= hi; ++c)
                    m_colWidths.insert(c, a.value(QLatin1String("width")).toDouble());
            }
            if (a.hasAttribute(QLatin1String("style"))) {
                const int lo = a.value(QLatin1String("min")).toInt();
                const int hi = qMin(a.value(QLatin1String("max")).toInt(), 16384);
                for (int c = qMax(lo, 1); c <= hi; ++c)
                    m_colStyles.insert(c, a.value(QLatin1String("style")).toInt());
            }
        } else if (name == QLatin1String("row")) {
            const int r = x.attributes().value(QLatin1String("r")).toInt();
            row = r > 0 ? r : row + 1;
            if (row > MaxRow) {
                m_error = QStringLiteral("row number out of range");
                return false;
            }
            // Cells of a new row count from its first column again.
            col = 0;
        } else if (name == QLatin1String("c")) {
            const auto a = x.attributes();
            int r = row;
            int c = col + 1;
            if (c > MaxCol) {
                m_error = QStringLiteral("column number out of range");
                return false;
            }
            if (a.hasAttribute(QLatin1String("r")) && !splitRef(a.value(QLatin1String("r")).toString(), &r, &c)) {
                m_error = QStringLiteral("bad cell reference %1").arg(a.value(QLatin1String("r")).toString());
                return false;
            }
            col = c;
            const QString type = a.value(QLatin1String("t")).toString();
            Cell cell;
            // Style 0 when "s" is absent.
            cell.style = a.value(QLatin1String("s")).toInt();
            // Read the cell's children: <v> for a value, <is> for an inline string.
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == QLatin1String("v")) {
                    const QString v = x.readElementText();
                    if (type == QLatin1String("s")) {
                        bool ok = false;
                        const int i = v.toInt(&ok);
                        // An unparsable or out-of-range index gives empty text.
                        cell.text = ok ? m_shared.value(i) : QString();
                    } else {
                        cell.text = v;
                        // A cell without a type is a number.
                        cell.number = type.isEmpty() || type == QLatin1String("n");
                    }
                } else if (x.name() == QLatin1String("is")) {
                    cell.text = stringItem(x);
                } else {
                    // Only the cached <v> value is read; formulas are skipped.
                    x.skipCurrentElement(); // formulas and the like
                }
            }
            // The extents count every cell seen, even cells with no value.
            m_rows = qMax(m_rows, r);
            m_cols = qMax(m_cols, c);
            if (!sink(r, c, std::move(cell)))
                return false; // the sink said why
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("damaged worksheet: %1").arg(x.errorString());
        return false;
    }
    return true;
}

// Maps style → xf's numFmtId (0 if out of range) → custom code, then built-in, else "General". A
// style whose xf has id 49 and no custom code gives "@".
QString XlsxReader::formatOfStyle(int style) const
{
    const int id = m_xfFormats.value(style, 0);
    const QString custom = m_numFmts.value(id);
    if (!custom.isEmpty())
        return custom;
    const QString builtIn = builtInFormat(id);
    return builtIn.isEmpty() ? QStringLiteral("General") : builtIn;
}

QString XlsxReader::cellFormat(int row, int col) const
{
    // A cell not stored gives the style of a default-constructed Cell.
    return formatOfStyle(m_cells.value(key(row, col)).style);
}

QString XlsxReader::columnFormat(int col) const
{
    auto it = m_colStyles.constFind(col);
    // A column without a style reads as "General".
    return it == m_colStyles.constEnd() ? QStringLiteral("General") : formatOfStyle(it.value());
}
