// Row store: typed column arrays filled straight from a statement.
#include "store/rowstore.h"

#include "store/money.h"

#include <limits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

template <typename T> void release(std::vector<T> &v)
{
    std::vector<T>().swap(v);
}

template <typename T> qint64 capacityBytes(const std::vector<T> &v)
{
    return qint64(v.capacity()) * qint64(sizeof(T));
}

bool isNumber(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Float;
}

// The order the sort has always used on single values.
int compareVariants(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const bool anum = isNumber(a), bnum = isNumber(b);
    if (anum && bnum) {
        const Money ma = Money::fromVariant(a), mb = Money::fromVariant(b);
        return ma < mb ? -1 : (mb < ma ? 1 : 0);
    }
    if (anum != bnum)
        return anum ? -1 : 1;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive);
}

template <typename T> int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

void RowStore::reset(const QStringList &columns)
{
    truncate();
    if (m_cols.size() != size_t(columns.size())) {
        clear();
        m_cols.resize(size_t(columns.size()));
    }
    m_names = columns;
    // The same query again keeps the positions it had.
    if (m_indexed != columns) {
        m_index.clear();
        m_indexed.clear();
    }
}

void RowStore::truncate()
{
    // A small store keeps its arrays: the next lookup through the same dataset fills them
    // again without asking the allocator.
    if (bytes() > kKeepBytes) {
        clear();
        return;
    }
    for (Column &c : m_cols) {
        c.kind = Kind::Empty;
        c.filled = 0;
        c.null.clear();
        c.ints.clear();
        c.doubles.clear();
        c.texts.clear();
        c.chars.clear();
        c.variants.clear();
    }
    m_names.clear();
    m_rows = 0;
}

void RowStore::clear()
{
    m_names.clear();
    m_index.clear();
    m_indexed.clear();
    std::vector<Column>().swap(m_cols);
    m_rows = 0;
}

qint64 RowStore::bytes() const
{
    qint64 n = 0;
    for (const Column &c : m_cols) {
        n += qint64(c.null.capacity() / 8) + capacityBytes(c.ints) + capacityBytes(c.doubles) + capacityBytes(c.texts) +
             capacityBytes(c.chars) + capacityBytes(c.variants);
    }
    return n;
}

int RowStore::columnIndex(const QString &code) const
{
    // The code as the columns spell it is looked up by hash (lines are read column by
    // column, row after row); any other spelling by comparing.
    if (m_names.isEmpty())
        return -1;
    if (m_indexed.isEmpty()) {
        for (int i = int(m_names.size()) - 1; i >= 0; --i)
            m_index.insert(m_names.at(i), i);
        m_indexed = m_names;
    }
    if (const auto it = m_index.constFind(code); it != m_index.constEnd())
        return it.value();
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Gives an untyped column its kind, with the cells so far as no value.
void RowStore::settle(Column &c, Kind kind)
{
    c.kind = kind;
    const size_t n = size_t(c.filled);
    switch (kind) {
    case Kind::Integer:
        c.ints.assign(n, 0);
        break;
    case Kind::Double:
        c.doubles.assign(n, 0);
        break;
    case Kind::Text:
        c.texts.assign(n, TextRef{0, 0});
        break;
    case Kind::Variant:
        c.variants.assign(n, QVariant());
        return;
    case Kind::Empty:
        return;
    }
    c.null.assign(n, true);
}

QVariant RowStore::cell(const Column &c, int row) const
{
    switch (c.kind) {
    case Kind::Empty:
        return QVariant();
    case Kind::Variant:
        return c.variants[size_t(row)];
    default:
        break;
    }
    if (c.null[size_t(row)])
        return QVariant();
    switch (c.kind) {
    case Kind::Integer:
        return qlonglong(c.ints[size_t(row)]);
    case Kind::Double:
        return c.doubles[size_t(row)];
    case Kind::Text: {
        const TextRef t = c.texts[size_t(row)];
        return QString(reinterpret_cast<const QChar *>(c.chars.data() + t.offset), qsizetype(t.length));
    }
    default:
        return QVariant();
    }
}

// A column whose cells turn out to be of more than one kind keeps them as variants.
void RowStore::toVariants(Column &c)
{
    if (c.kind == Kind::Variant)
        return;
    std::vector<QVariant> vars(size_t(c.filled));
    for (int r = 0; r < c.filled; ++r)
        vars[size_t(r)] = cell(c, r);
    release(c.null);
    release(c.ints);
    release(c.doubles);
    release(c.texts);
    release(c.chars);
    c.variants = std::move(vars);
    c.kind = Kind::Variant;
}

void RowStore::storeText(Column &c, int row, QStringView s)
{
    // Offsets are 32-bit; a column beyond that (never met in a shop) keeps variants.
    if (c.chars.size() + size_t(s.size()) > std::numeric_limits<quint32>::max()) {
        toVariants(c);
        c.variants[size_t(row)] = s.toString();
        return;
    }
    const TextRef ref{quint32(c.chars.size()), quint32(s.size())};
    c.chars.insert(c.chars.end(), s.utf16(), s.utf16() + s.size());
    c.texts[size_t(row)] = ref;
    c.null[size_t(row)] = false;
}

QVariant RowStore::value(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= int(m_cols.size()))
        return QVariant();
    return cell(m_cols[size_t(col)], row);
}

bool RowStore::isNull(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= int(m_cols.size()))
        return true;
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case Kind::Empty:
        return true;
    case Kind::Variant: {
        const QVariant &v = c.variants[size_t(row)];
        return !v.isValid() || v.isNull();
    }
    default:
        return c.null[size_t(row)];
    }
}

int RowStore::appendRow()
{
    for (int col = 0; col < int(m_cols.size()); ++col)
        addNull(col);
    return m_rows++;
}

void RowStore::setValue(int row, int col, const QVariant &v)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= int(m_cols.size()))
        return;
    Column &c = m_cols[size_t(col)];
    const bool empty = !v.isValid() || v.isNull();
    Kind kind = Kind::Variant;
    switch (v.typeId()) {
    case QMetaType::LongLong:
        kind = Kind::Integer;
        break;
    case QMetaType::Double:
        kind = Kind::Double;
        break;
    case QMetaType::QString:
        kind = Kind::Text;
        break;
    default:
        break;
    }
    if (empty) {
        if (c.kind == Kind::Empty)
            return;
        if (c.kind == Kind::Variant)
            c.variants[size_t(row)] = QVariant();
        else
            c.null[size_t(row)] = true;
        return;
    }
    if (c.kind == Kind::Empty)
        settle(c, kind);
    else if (c.kind != kind)
        toVariants(c);
    switch (c.kind) {
    case Kind::Integer:
        c.ints[size_t(row)] = v.toLongLong();
        c.null[size_t(row)] = false;
        break;
    case Kind::Double:
        c.doubles[size_t(row)] = v.toDouble();
        c.null[size_t(row)] = false;
        break;
    case Kind::Text:
        // The old characters stay in the buffer unused; edits are few next to the rows read.
        storeText(c, row, v.toString());
        break;
    default:
        c.variants[size_t(row)] = v;
        break;
    }
}

void RowStore::addNull(int col)
{
    Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case Kind::Empty:
        break;
    case Kind::Integer:
        c.ints.push_back(0);
        c.null.push_back(true);
        break;
    case Kind::Double:
        c.doubles.push_back(0);
        c.null.push_back(true);
        break;
    case Kind::Text:
        c.texts.push_back(TextRef{0, 0});
        c.null.push_back(true);
        break;
    case Kind::Variant:
        c.variants.emplace_back();
        break;
    }
    ++c.filled;
}

void RowStore::addInteger(int col, qint64 v)
{
    Column &c = m_cols[size_t(col)];
    if (c.kind == Kind::Empty)
        settle(c, Kind::Integer);
    if (c.kind == Kind::Integer) {
        c.ints.push_back(v);
        c.null.push_back(false);
    } else {
        toVariants(c);
        c.variants.emplace_back(qlonglong(v));
    }
    ++c.filled;
}

void RowStore::addDouble(int col, double v)
{
    Column &c = m_cols[size_t(col)];
    if (c.kind == Kind::Empty)
        settle(c, Kind::Double);
    if (c.kind == Kind::Double) {
        c.doubles.push_back(v);
        c.null.push_back(false);
    } else {
        toVariants(c);
        c.variants.emplace_back(v);
    }
    ++c.filled;
}

void RowStore::addText(int col, const char16_t *s, qsizetype len)
{
    Column &c = m_cols[size_t(col)];
    if (c.kind == Kind::Empty)
        settle(c, Kind::Text);
    if (c.kind == Kind::Text && c.chars.size() + size_t(len) <= std::numeric_limits<quint32>::max()) {
        c.texts.push_back(TextRef{quint32(c.chars.size()), quint32(len)});
        c.chars.insert(c.chars.end(), s, s + len);
        c.null.push_back(false);
    } else {
        toVariants(c);
        c.variants.emplace_back(QString(reinterpret_cast<const QChar *>(s), len));
    }
    ++c.filled;
}

namespace {

// Decodes well-formed UTF-8 into `out` (room for `n` units at least); -1 on anything else.
qsizetype decodeUtf8(const unsigned char *s, qsizetype n, char16_t *out)
{
    qsizetype o = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out[o++] = b;
            ++i;
            continue;
        }
        char32_t cp;
        int extra;
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            return -1;
        }
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= n || (s[i + k] & 0xC0) != 0x80)
                return -1;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return -1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[o++] = char16_t(0xD800 + (cp >> 10));
            out[o++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = char16_t(cp);
        }
        i += extra + 1;
    }
    return o;
}

} // namespace

void RowStore::addUtf8(int col, const char *s, qsizetype bytes)
{
    Column &c = m_cols[size_t(col)];
    if (c.kind == Kind::Empty)
        settle(c, Kind::Text);
    const size_t at = c.chars.size();
    if (c.kind == Kind::Text && at + size_t(bytes) <= std::numeric_limits<quint32>::max()) {
        // UTF-16 never needs more units than UTF-8 has bytes.
        c.chars.resize(at + size_t(bytes));
        const qsizetype n = decodeUtf8(reinterpret_cast<const unsigned char *>(s), bytes, c.chars.data() + at);
        c.chars.resize(n >= 0 ? at + size_t(n) : at);
        if (n >= 0) {
            c.texts.push_back(TextRef{quint32(at), quint32(n)});
            c.null.push_back(false);
            ++c.filled;
            return;
        }
    }
    const QString text = QString::fromUtf8(s, bytes);
    addText(col, reinterpret_cast<const char16_t *>(text.utf16()), text.size());
}

void RowStore::addOther(int col, const QVariant &v)
{
    Column &c = m_cols[size_t(col)];
    toVariants(c);
    c.variants.push_back(v);
    ++c.filled;
}

void RowStore::finish()
{
    // Growth leaves up to half of each array unused; a big list keeps only what it holds.
    if (m_rows < 1024)
        return;
    for (Column &c : m_cols) {
        c.ints.shrink_to_fit();
        c.doubles.shrink_to_fit();
        c.texts.shrink_to_fit();
        c.chars.shrink_to_fit();
        c.null.shrink_to_fit();
        c.variants.shrink_to_fit();
    }
}

int RowStore::compare(int col, int a, int b) const
{
    const Column &c = m_cols[size_t(col)];
    switch (c.kind) {
    case Kind::Empty:
        return 0;
    case Kind::Variant:
        return compareVariants(c.variants[size_t(a)], c.variants[size_t(b)]);
    default:
        break;
    }
    const bool an = c.null[size_t(a)], bn = c.null[size_t(b)];
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (c.kind) {
    case Kind::Integer:
        return order(c.ints[size_t(a)], c.ints[size_t(b)]);
    case Kind::Double:
        // Numbers compare as the program keeps them: at four decimals.
        return order(Money::fromDouble(c.doubles[size_t(a)]), Money::fromDouble(c.doubles[size_t(b)]));
    case Kind::Text: {
        const TextRef x = c.texts[size_t(a)], y = c.texts[size_t(b)];
        const QStringView sx(c.chars.data() + x.offset, qsizetype(x.length));
        const QStringView sy(c.chars.data() + y.offset, qsizetype(y.length));
        return sx.compare(sy, Qt::CaseInsensitive);
    }
    default:
        return 0;
    }
}

void giveMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}
