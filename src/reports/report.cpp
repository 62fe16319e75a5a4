// Report engine: band layout into pages, painting and printing.
#include "reports/report.h"

#include "reports/printpreview.h"
#include "reports/reportfont.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <climits>
#include <cmath>

QFont reportFont(double pointSize, bool bold)
{
    QFont f;
    QStringList families{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("SimSun"),
                         QStringLiteral("WenQuanYi Zen Hei")};
    // The same face, copied so that a saved PDF's text reads as the page.
    if (const QString copy = ReportFonts::family(); !copy.isEmpty())
        families.prepend(copy);
    f.setFamilies(families);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

// ---- bands and pages ---------------------------------------------------------------------

ReportItem *ReportBand::add(const ReportItem &item)
{
    m_items.push_back(std::make_unique<ReportItem>(item));
    return m_items.back().get();
}

ReportItem *ReportBand::addLabel(const QString &name, const QRectF &rect, const QString &text, Qt::Alignment align,
                                 const QFont &font)
{
    ReportItem it;
    it.kind = ItemKind::Label;
    it.name = name;
    it.rect = rect;
    it.text = text;
    it.alignment = align | Qt::AlignVCenter;
    it.font = font;
    return add(it);
}

ReportItem *ReportBand::addField(const QString &name, const QRectF &rect, Dataset *ds, const QString &field,
                                 Qt::Alignment align, const QFont &font)
{
    ReportItem it;
    it.kind = ItemKind::DataField;
    it.name = name;
    it.rect = rect;
    it.dataset = ds;
    it.field = field;
    it.alignment = align | Qt::AlignVCenter;
    it.font = font;
    return add(it);
}

ReportItem *ReportBand::addLine(const QPointF &from, const QPointF &to, double penMm)
{
    ReportItem it;
    it.kind = ItemKind::Line;
    it.rect = QRectF(from, to);
    it.penMm = penMm;
    return add(it);
}

ReportItem *ReportBand::addBox(const QRectF &rect, Qt::Edges edges, double penMm)
{
    ReportItem it;
    it.kind = ItemKind::Box;
    it.rect = rect;
    it.edges = edges;
    it.penMm = penMm;
    return add(it);
}

ReportItem *ReportBand::addPageNumber(const QString &name, const QRectF &rect, Qt::Alignment align, const QFont &font)
{
    ReportItem it;
    it.kind = ItemKind::PageNumber;
    it.name = name;
    it.rect = rect;
    it.alignment = align | Qt::AlignVCenter;
    it.font = font;
    return add(it);
}

ReportItem *ReportBand::addComputed(const QString &name, const QRectF &rect,
                                    std::function<QString(Dataset *, int)> compute, Qt::Alignment align,
                                    const QFont &font)
{
    ReportItem it;
    it.kind = ItemKind::DataField;
    it.name = name;
    it.rect = rect;
    it.compute = std::move(compute);
    it.alignment = align | Qt::AlignVCenter;
    it.font = font;
    return add(it);
}

ReportItem *ReportBand::addBars(const QString &name, const QRectF &rect, std::function<QString(Dataset *, int)> compute)
{
    ReportItem it;
    it.kind = ItemKind::Bars;
    it.name = name;
    it.rect = rect;
    it.compute = std::move(compute);
    return add(it);
}

ReportItem *ReportBand::addPicture(const QString &name, const QRectF &rect, const QImage &image)
{
    ReportItem it;
    it.kind = ItemKind::Picture;
    it.name = name;
    it.rect = rect;
    it.image = image;
    return add(it);
}

const PageItem *ReportPage::find(const QString &name) const
{
    for (const PageItem &it : items)
        if (it.name == name)
            return &it;
    return nullptr;
}

QList<const PageItem *> ReportPage::findAll(const QString &name) const
{
    QList<const PageItem *> out;
    for (const PageItem &it : items)
        if (it.name == name)
            out << &it;
    return out;
}

// ---- report ------------------------------------------------------------------------------

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

QSizeF Report::paperSizeMm() const
{
    const QSizeF s = m_pageSize.size(QPageSize::Millimeter);
    return m_orientation == QPageLayout::Landscape ? s.transposed() : s;
}

double Report::contentWidthMm() const
{
    return paperSizeMm().width() - m_margins.left() - m_margins.right();
}

ReportBand *Report::findBand(BandKind kind) const
{
    for (const auto &b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

ReportBand *Report::band(BandKind kind, double heightMm)
{
    if (ReportBand *b = findBand(kind))
        return b;
    m_bands.push_back(std::make_unique<ReportBand>(kind, heightMm));
    return m_bands.back().get();
}

ReportItem *Report::item(const QString &name) const
{
    for (const auto &b : m_bands)
        for (const auto &it : b->items())
            if (it->name == name)
                return it.get();
    return nullptr;
}

double Report::footerTop() const
{
    const ReportBand *f = findBand(BandKind::PageFooter);
    return paperSizeMm().height() - m_margins.bottom() - (f ? f->height() : 0);
}

void Report::setProgress(int p)
{
    if (p == m_progress)
        return;
    m_progress = p;
    emit progressChanged(p);
}

void Report::prepare()
{
    beginLayout();
    while (!layoutStep(INT_MAX)) {
    }
}

void Report::releasePages()
{
    const bool big = m_pages.size() > 20;
    m_pages = QList<ReportPage>();
    m_again.clear();
    m_numbers.clear();
    m_page = nullptr;
    m_out = nullptr;
    m_columns.clear();
    m_started = false;
    m_done = true;
    m_progress = 0;
    if (big)
        giveMemoryBack();
}

void Report::beginLayout()
{
    m_pages.clear();
    m_again.clear();
    m_knownPages = 0;
    m_numbers.clear();
    m_columns.clear();
    m_row = 0;
    m_done = false;
    m_started = true;
    m_progress = 0;
    // Column positions are looked up once. A field whose column the dataset lacks prints
    // nothing (an ungrouped statistics result has no grouping column).
    if (m_dataset && m_dataset->active()) {
        for (const auto &b : m_bands)
            for (const auto &it : b->items())
                if (it->kind == ItemKind::DataField && it->dataset == m_dataset && !it->compute)
                    m_columns.insert(it.get(), m_dataset->fieldIndex(it->field));
    }
    m_rows = !m_dataset ? m_rowCount : m_dataset->recordCount();
    if (m_rows == 0 && !printIfEmpty) {
        m_done = true;
        setProgress(100);
        emit layoutFinished();
        return;
    }
    startPage();
}

bool Report::layoutStep(int rows)
{
    if (!m_started)
        beginLayout();
    if (m_done)
        return true;
    const ReportBand *detail = findBand(BandKind::Detail);
    const double bottom = footerTop() + 1e-6;
    const bool walk = !m_dataset.isNull();
    const int columns = std::max(1, detailColumns);
    for (; m_row < m_rows && rows > 0; ++m_row, --rows) {
        if (!detail)
            continue;
        // A line that does not fit goes to the next page, unless the page has no row yet.
        if (m_column == 0 && m_y + heightOf(detail, m_row) > bottom && m_rowsOnPage > 0) {
            finishPage(false);
            startPage();
        }
        const bool lineEnds = m_column + 1 >= columns;
        placeBand(detail, m_row, m_column * detailColumnWidth(), lineEnds);
        m_column = lineEnds ? 0 : m_column + 1;
        ++m_rowsOnPage;
    }
    setProgress(m_rows ? int(qint64(m_row) * 100 / m_rows) : 100);
    if (m_row < m_rows)
        return false;

    // A line of detail rows left part-filled still takes its height.
    if (m_column > 0 && detail) {
        m_y += detail->height();
        m_column = 0;
    }
    if (const ReportBand *summary = findBand(BandKind::Summary)) {
        if (m_y + summary->height() > bottom && m_rowsOnPage > 0) {
            finishPage(false);
            startPage();
        }
        placeBand(summary, walk ? m_rows - 1 : -1);
    }
    finishPage(true);
    finishNumbers();
    m_done = true;
    // The walk leaves the dataset on its last row, at its end.
    if (walk && m_dataset->active() && m_dataset->recordCount() > 0)
        m_dataset->last();
    setProgress(100);
    emit layoutFinished();
    return true;
}

void Report::startPage()
{
    m_pages.append(ReportPage());
    m_out = &m_pages.last();
    m_outIndex = int(m_pages.size()) - 1;
    m_out->firstRow = m_row;
    // A long report keeps its first pages whole and only measures the rest.
    m_dry = m_out->lazy = m_pages.size() > std::max(1, keptPages);
    m_y = m_margins.top();
    m_rowsOnPage = 0;
    m_column = 0;
    const int row = m_dataset ? std::min(m_row, m_rows - 1) : -1;
    if (const ReportBand *h = findBand(BandKind::PageHeader); h && (m_outIndex > 0 || pageHeaderOnFirstPage))
        placeBand(h, row);
    if (const ReportBand *c = findBand(BandKind::ColumnHeader))
        placeBand(c, row);
}

void Report::finishPage(bool last)
{
    if (const ReportBand *f = findBand(BandKind::PageFooter); f && (!last || pageFooterOnLastPage)) {
        m_y = footerTop();
        placeBand(f, m_dataset ? std::min(m_row, m_rows - 1) : -1);
    }
    emit pageAvailable(int(m_pages.size()));
}

QString Report::pageNumberText(int page, int pages)
{
    return pages > 0 ? QStringLiteral("（第 %1 页 共 %2 页）").arg(page).arg(pages)
                     : QStringLiteral("（第 %1 页）").arg(page);
}

void Report::finishNumbers()
{
    const int pages = int(m_pages.size());
    m_knownPages = pages;
    m_again.clear(); // laid out again before the count was known
    for (const auto &[page, index] : std::as_const(m_numbers))
        m_pages[page].items[index].text = pageNumberText(page + 1, pages);
    m_numbers.clear();
}

// The same steps as the layout, for one page from its first row: what it prints is what it
// would have printed had it been kept.
void Report::layOutPageAgain(int index, ReportPage &out)
{
    const auto saved = std::make_tuple(m_out, m_outIndex, m_dry, m_y, m_row, m_rowsOnPage, m_column);
    const int savedRow = m_row;
    m_relaying = true;
    out = ReportPage();
    out.firstRow = m_pages.at(index).firstRow;
    m_out = &out;
    m_outIndex = index;
    m_dry = false;
    m_row = out.firstRow;
    m_y = m_margins.top();
    m_rowsOnPage = 0;
    m_column = 0;
    // A page still being laid out shows the rows it has so far.
    const bool last = m_done && index == m_pages.size() - 1;
    const int headerRow = m_dataset ? std::min(m_row, m_rows - 1) : -1;
    if (const ReportBand *h = findBand(BandKind::PageHeader); h && (index > 0 || pageHeaderOnFirstPage))
        placeBand(h, headerRow);
    if (const ReportBand *c = findBand(BandKind::ColumnHeader))
        placeBand(c, headerRow);
    const ReportBand *detail = findBand(BandKind::Detail);
    const int end = index + 1 < m_pages.size() ? m_pages.at(index + 1).firstRow : (m_done ? m_rows : savedRow);
    const int columns = std::max(1, detailColumns);
    for (; m_row < end; ++m_row) {
        if (!detail)
            continue;
        const bool lineEnds = m_column + 1 >= columns;
        placeBand(detail, m_row, m_column * detailColumnWidth(), lineEnds);
        m_column = lineEnds ? 0 : m_column + 1;
        ++m_rowsOnPage;
    }
    if (last) {
        if (m_column > 0 && detail)
            m_y += detail->height();
        if (const ReportBand *summary = findBand(BandKind::Summary))
            placeBand(summary, m_dataset ? m_rows - 1 : -1);
    }
    if (const ReportBand *f = findBand(BandKind::PageFooter); f && (!last || pageFooterOnLastPage)) {
        m_y = footerTop();
        placeBand(f, m_dataset ? std::min(m_row, m_rows - 1) : -1);
    }
    std::tie(m_out, m_outIndex, m_dry, m_y, m_row, m_rowsOnPage, m_column) = saved;
    m_relaying = false;
}

const ReportPage &Report::page(int index)
{
    const ReportPage &kept = m_pages.at(index);
    if (!kept.lazy)
        return kept;
    for (int i = 0; i < m_again.size(); ++i) {
        if (m_again.at(i).first == index) {
            m_again.move(i, m_again.size() - 1);
            return m_again.last().second;
        }
    }
    // A few pages at a time: what the preview shows and what it turns to next.
    if (m_again.size() >= 8)
        m_again.removeFirst();
    m_again.append({index, ReportPage()});
    layOutPageAgain(index, m_again.last().second);
    return m_again.last().second;
}

QString Report::fieldText(const ReportItem &it, int row)
{
    Dataset *ds = it.dataset;
    if (!ds)
        return it.compute ? it.compute(nullptr, row) : QString();
    if (!ds->active())
        return QString();
    const bool own = ds == m_dataset && row >= 0;
    if (it.compute)
        return it.compute(ds, own ? row : ds->recNo());
    if (own) {
        const auto col = m_columns.constFind(&it);
        return Dataset::displayText(ds->valueAt(row, col != m_columns.constEnd() ? *col : ds->fieldIndex(it.field)));
    }
    return ds->textAt(ds->recNo(), it.field);
}

double Report::detailColumnWidth() const
{
    return columnWidthMm > 0 ? columnWidthMm : contentWidthMm() / std::max(1, detailColumns);
}

void Report::placeBand(const ReportBand *band, int row, double x, bool advance)
{
    QList<PageItem> &out = m_out->items;
    const QPointF origin(m_margins.left() + x, m_y);
    for (const auto &p : band->items()) {
        if (m_dry)
            break;
        const ReportItem &it = *p;
        if (!it.visible)
            continue;
        PageItem pi{it.kind,  it.name, it.rect.translated(origin), QString(), it.font, it.alignment, it.color, it.penMm,
                    it.edges, QImage()};
        switch (it.kind) {
        case ItemKind::Label:
            pi.text = it.text;
            break;
        case ItemKind::DataField:
        case ItemKind::Bars:
            pi.text = fieldText(it, row);
            break;
        case ItemKind::PageNumber:
            // The page count joins once the last page is laid out (finishNumbers()).
            pi.text = pageNumberText(m_outIndex + 1, m_knownPages);
            if (m_knownPages == 0 && !m_relaying)
                m_numbers.append({m_outIndex, int(out.size())});
            break;
        case ItemKind::Picture:
            pi.image = it.image;
            break;
        case ItemKind::Line:
        case ItemKind::Box:
            break;
        }
        out.append(std::move(pi));
    }
    if (advance)
        m_y += heightOf(band, row);
}

double Report::heightOf(const ReportBand *band, int row) const
{
    if (band->rowHeight && band->kind() == BandKind::Detail && m_dataset && row >= 0)
        return band->rowHeight(m_dataset.data(), row);
    return band->height();
}

// ---- painting and printing ---------------------------------------------------------------

void Report::renderPage(QPainter &painter, const ReportPage &page, const QSizeF &paperMm, const QRectF &target)
{
    const double sx = target.width() / paperMm.width();
    const double sy = target.height() / paperMm.height();
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    auto map = [&](const QPointF &mm) { return QPointF(target.x() + mm.x() * sx, target.y() + mm.y() * sy); };
    auto mapRect = [&](const QRectF &mm) { return QRectF(map(mm.topLeft()), map(mm.bottomRight())); };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const PageItem &it : page.items) {
        switch (it.kind) {
        case ItemKind::Label:
        case ItemKind::DataField:
        case ItemKind::PageNumber: {
            // Text in the paper's colour (a hidden column) would show nothing, yet stay in a
            // PDF's text layer for a search to find.
            if (it.text.isEmpty() || it.color == QColor(Qt::white))
                continue;
            // The font keeps its size on paper: points -> millimetres -> device pixels.
            QFont f = it.font;
            const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 10;
            f.setPointSizeF(pt * 25.4 * sy / dpi);
            painter.setFont(f);
            painter.setPen(it.color);
            painter.drawText(mapRect(it.rect), int(it.alignment), it.text);
            break;
        }
        case ItemKind::Picture:
            if (!it.image.isNull())
                painter.drawImage(mapRect(it.rect), it.image);
            break;
        case ItemKind::Line: {
            QPen pen(it.color, std::max(1.0, it.penMm * sy));
            painter.setPen(pen);
            painter.drawLine(map(it.rect.topLeft()), map(it.rect.bottomRight()));
            break;
        }
        case ItemKind::Bars: {
            // Every module is the same whole number of device pixels and the bars sit on
            // whole pixels, so edges stay sharp and no bar comes out wider than its neighbour.
            const qsizetype modules = it.text.size();
            if (modules == 0)
                continue;
            const QRectF r = mapRect(it.rect);
            const int px = std::max(1, int(std::floor(r.width() / double(modules))));
            const int left = int(std::lround(r.center().x() - px * double(modules) / 2));
            const int top = int(std::lround(r.top()));
            const int height = std::max(1, int(std::lround(r.bottom())) - top);
            for (qsizetype i = 0; i < modules;) {
                if (it.text.at(i) != QLatin1Char('1')) {
                    ++i;
                    continue;
                }
                qsizetype j = i;
                while (j < modules && it.text.at(j) == QLatin1Char('1'))
                    ++j;
                painter.fillRect(QRect(left + int(i) * px, top, int(j - i) * px, height), it.color);
                i = j;
            }
            break;
        }
        case ItemKind::Box: {
            QPen pen(it.color, std::max(1.0, it.penMm * sy));
            painter.setPen(pen);
            const QRectF r = mapRect(it.rect);
            if (it.edges & Qt::TopEdge)
                painter.drawLine(r.topLeft(), r.topRight());
            if (it.edges & Qt::BottomEdge)
                painter.drawLine(r.bottomLeft(), r.bottomRight());
            if (it.edges & Qt::LeftEdge)
                painter.drawLine(r.topLeft(), r.bottomLeft());
            if (it.edges & Qt::RightEdge)
                painter.drawLine(r.topRight(), r.bottomRight());
            break;
        }
        }
    }
    painter.restore();
}

void Report::renderPage(QPainter &painter, int index, const QRectF &target) const
{
    // A lazy page is laid out again for the painting (the layout state is the report's own).
    if (index >= 0 && index < m_pages.size())
        renderPage(painter, const_cast<Report *>(this)->page(index), paperSizeMm(), target);
}

void Report::applyPageLayout(QPrinter &printer) const
{
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(m_orientation);
    // A real printer keeps its own least margins; the report's margins are on the page.
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void Report::print(QPrinter &printer)
{
    if (!m_started)
        beginLayout();
    while (!layoutStep(INT_MAX)) {
    }
    if (m_pages.isEmpty())
        return;
    printer.setDocName(m_title);
    QPainter painter;
    if (!painter.begin(&printer))
        throw PrintError(QStringLiteral("打印机无法开始打印，请检查打印机！"));
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QRectF target = printer.fullPage() ? page : QRectF(QPointF(0, 0), page.size());
    for (int i = 0; i < m_pages.size(); ++i) {
        if (i > 0 && !printer.newPage())
            throw PrintError(QStringLiteral("打印机无法换页，请检查打印机！"));
        renderPage(painter, i, target);
    }
    painter.end();
}

void Report::printDirect()
{
    if (!Printers::installed())
        throw PrintError(QStringLiteral("找不到打印机，请安装打印机！"));
    QPrinter printer(QPrinter::HighResolution);
    applyPageLayout(printer);
    prepare();
    print(printer);
}

void Report::previewModal(QWidget *parent)
{
    auto *w = new TFdyPreview1(this, parent);
    w->exec();
}

// ---- printers ----------------------------------------------------------------------------

namespace Printers {

namespace {
std::function<bool()> &probe()
{
    static std::function<bool()> f;
    return f;
}
std::function<bool(QPrinter &, QWidget *)> &dialog()
{
    static std::function<bool(QPrinter &, QWidget *)> f;
    return f;
}
} // namespace

bool installed()
{
    if (probe())
        return probe()();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void setProbe(std::function<bool()> f)
{
    probe() = std::move(f);
}

bool runDialog(QPrinter &printer, QWidget *parent)
{
    if (dialog())
        return dialog()(printer, parent);
    QPrintDialog dlg(&printer, parent);
    return dlg.exec() == QDialog::Accepted;
}

void setDialog(std::function<bool(QPrinter &, QWidget *)> f)
{
    dialog() = std::move(f);
}

} // namespace Printers
