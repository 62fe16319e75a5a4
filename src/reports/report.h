#pragma once
// Banded report engine: a report made of bands holding labels, data fields, lines, boxes and
// page numbers lays itself out into pages of drawing items, paints them and prints them.
//
// Units are millimetres everywhere in the model and in the laid-out pages; painting maps a
// page onto a device rectangle. Bands have fixed heights; a field's text is clipped to its box.

#include "devices/printerror.h"
#include "store/dataset.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

enum class BandKind { PageHeader, ColumnHeader, Detail, Summary, PageFooter };

enum class ItemKind {
    Label,      // static text, changeable at run time
    DataField,  // one column of a dataset's row
    Line,       // from the rectangle's top-left to its bottom-right
    Box,        // the rectangle's chosen edges
    PageNumber, // "（第 n 页 共 m 页）", the count once the report is laid out
    Bars,       // a barcode: the text's '1's are bars and '0's spaces, one module each
    Picture,    // an image scaled into the rectangle
};

// Every edge of a box.
inline constexpr Qt::Edges AllEdges = Qt::TopEdge | Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;

// The default report font: Chinese text in a plain face.
QFont reportFont(double pointSize = 10, bool bold = false);

// One thing placed on a band. Geometry is in millimetres relative to the band's top-left
// corner, which lies on the left page margin.
struct ReportItem
{
    ItemKind kind = ItemKind::Label;
    QString name; // e.g. "QRLdw", "e1"
    QRectF rect;
    QString text; // label caption
    QFont font = reportFont();
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor color = Qt::black;
    // Data fields: the dataset and column printed. When the dataset is the report's own, the
    // field prints the row being laid out; any other dataset prints its current row.
    QPointer<Dataset> dataset;
    QString field;
    // Optional computed text for data fields and bars: (dataset, row) -> text. On a report
    // without a dataset it gets a null dataset and the detail row's number.
    std::function<QString(Dataset *, int)> compute;
    double penMm = 0.2;         // lines and boxes
    Qt::Edges edges = AllEdges; // boxes: which edges are drawn
    bool visible = true;
    QImage image; // pictures
};

// A horizontal strip of the report printed where its kind says.
class ReportBand
{
public:
    ReportBand(BandKind kind, double heightMm) : m_kind(kind), m_height(heightMm) {}

    BandKind kind() const { return m_kind; }
    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    // A detail band whose rows differ in height (a note under some lines only): the height
    // of the report's row `row`, in millimetres. Unset, every row is height() tall.
    std::function<double(Dataset *, int)> rowHeight;
    const std::vector<std::unique_ptr<ReportItem>> &items() const { return m_items; }

    ReportItem *add(const ReportItem &item);
    ReportItem *addLabel(const QString &name, const QRectF &rect, const QString &text,
                         Qt::Alignment align = Qt::AlignLeft, const QFont &font = reportFont());
    ReportItem *addField(const QString &name, const QRectF &rect, Dataset *ds, const QString &field,
                         Qt::Alignment align = Qt::AlignLeft, const QFont &font = reportFont());
    ReportItem *addLine(const QPointF &from, const QPointF &to, double penMm = 0.2);
    ReportItem *addBox(const QRectF &rect, Qt::Edges edges = AllEdges, double penMm = 0.2);
    ReportItem *addPageNumber(const QString &name, const QRectF &rect, Qt::Alignment align = Qt::AlignCenter,
                              const QFont &font = reportFont());
    // A computed text (no dataset of its own) and a barcode whose modules `compute` gives.
    ReportItem *addComputed(const QString &name, const QRectF &rect, std::function<QString(Dataset *, int)> compute,
                            Qt::Alignment align = Qt::AlignLeft, const QFont &font = reportFont());
    ReportItem *addBars(const QString &name, const QRectF &rect, std::function<QString(Dataset *, int)> compute);
    ReportItem *addPicture(const QString &name, const QRectF &rect, const QImage &image = QImage());

private:
    BandKind m_kind;
    double m_height;
    std::vector<std::unique_ptr<ReportItem>> m_items;
};

// One drawing item of a laid-out page, in millimetres from the page's top-left corner.
struct PageItem
{
    ItemKind kind;
    QString name; // the report item it came from
    QRectF rect;
    QString text;
    QFont font;
    Qt::Alignment alignment;
    QColor color;
    double penMm;
    Qt::Edges edges;
    QImage image;
};

struct ReportPage
{
    QList<PageItem> items;
    // The first detail row the page prints (the report's row count for a page holding only
    // the summary).
    int firstRow = 0;
    // Laid out without its items (a long report keeps only its first pages whole); page()
    // lays it out again when it is shown or printed.
    bool lazy = false;
    // The first item with this name, or nullptr.
    const PageItem *find(const QString &name) const;
    // All items with this name, top to bottom.
    QList<const PageItem *> findAll(const QString &name) const;
};

// A report: page setup, options, bands, the dataset that drives the detail band, and the
// pages laid out from them.
//
// Layout runs either at once (prepare()) or in steps (beginLayout() then layoutStep() until
// it returns true), so a window can lay out a long report a chunk at a time from a zero
// timer and stay responsive. Steps announce each finished page and the progress.
class Report : public QObject
{
    Q_OBJECT
public:
    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Page: paper, orientation, margins in millimetres. Defaults: A4 portrait, 10 mm.
    void setPageSize(const QPageSize &size) { m_pageSize = size; }
    QPageSize pageSize() const { return m_pageSize; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setMargins(const QMarginsF &mm) { m_margins = mm; }
    QMarginsF margins() const { return m_margins; }
    // The paper's size as printed (orientation applied), in millimetres.
    QSizeF paperSizeMm() const;
    // The width between the left and right margins.
    double contentWidthMm() const;

    // Options.
    bool pageHeaderOnFirstPage = true;
    bool pageFooterOnLastPage = true;
    bool printIfEmpty = true;

    // The print job's name.
    void setReportTitle(const QString &t) { m_title = t; }
    QString reportTitle() const { return m_title; }

    // The dataset walked by the detail band, from its first row to its end. Without one,
    // the detail band prints once.
    void setDataset(Dataset *ds) { m_dataset = ds; }
    Dataset *dataset() const { return m_dataset; }
    // Without a dataset, how many times the detail band prints (computed items get the row).
    void setRowCount(int rows) { m_rowCount = rows; }

    // Detail rows side by side: `columns` per line, each `columnWidthMm` wide (0: the content
    // width shared out), filled left to right before the next line (label sheets).
    int detailColumns = 1;
    double columnWidthMm = 0;

    // The band of a kind, created with the given height when missing.
    ReportBand *band(BandKind kind, double heightMm = 0);
    ReportBand *findBand(BandKind kind) const;
    // The first item with this name on any band, or nullptr.
    ReportItem *item(const QString &name) const;

    // Lays out the whole report.
    void prepare();
    // Starts a stepped layout: drops the old pages.
    void beginLayout();
    // Lays out up to `rows` more detail rows; true when the report is complete.
    bool layoutStep(int rows = 500);
    bool layoutDone() const { return m_done; }
    // 0..100 of the detail rows laid out.
    int progress() const { return m_progress; }

    // The pages as laid out: a report of more than `keptPages` pages keeps the items of its
    // first ones only, the rest are `lazy`; page() gives any page whole.
    const QList<ReportPage> &pages() const { return m_pages; }
    const ReportPage &page(int index);
    int keptPages = 50;
    // Drops the laid-out pages and gives their memory back; the next preview or print lays
    // the report out again.
    void releasePages();
    int pageCount() const { return int(m_pages.size()); }

    // The page-number text: "（第 2 页 共 3 页）", or "（第 2 页）" while the count is unknown.
    static QString pageNumberText(int page, int pages);

    // Paints a page so that the paper fills `target` (device coordinates of the painter).
    static void renderPage(QPainter &painter, const ReportPage &page, const QSizeF &paperMm, const QRectF &target);
    void renderPage(QPainter &painter, int index, const QRectF &target) const;

    // Sets the printer's paper, orientation and zero margins from the report.
    void applyPageLayout(QPrinter &printer) const;
    // Prints every page, one printer page per report page, stretched to the printable page;
    // the job is named after the report title. Finishes the layout first. Throws PrintError.
    void print(QPrinter &printer);
    // Prints on the default printer without preview. Throws PrintError without a printer.
    void printDirect();

    // Modal preview in a new preview window, which lays out the pages while it shows.
    void previewModal(QWidget *parent = nullptr);

signals:
    // Page `number` (1-based) is complete.
    void pageAvailable(int number);
    void progressChanged(int percent);
    void layoutFinished();

private:
    void startPage();
    void finishPage(bool last);
    void placeBand(const ReportBand *band, int row, double x = 0, bool advance = true);
    double heightOf(const ReportBand *band, int row) const;
    double detailColumnWidth() const;
    void setProgress(int p);
    double footerTop() const;
    QString fieldText(const ReportItem &it, int row);
    void finishNumbers();
    void layOutPageAgain(int index, ReportPage &out);

    QPageSize m_pageSize{QPageSize::A4};
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QMarginsF m_margins{10, 10, 10, 10};
    QString m_title;
    QPointer<Dataset> m_dataset;
    std::vector<std::unique_ptr<ReportBand>> m_bands;

    // Layout state.
    QList<ReportPage> m_pages;
    ReportPage *m_page = nullptr;
    double m_y = 0;
    int m_row = 0;
    int m_rows = 0;
    int m_rowsOnPage = 0;
    int m_rowCount = 1;
    int m_column = 0; // detail column the next row goes into
    bool m_done = true;
    bool m_started = false;
    int m_progress = 0;
    QHash<const ReportItem *, int> m_columns; // field -> dataset column index, for this layout
    QList<std::pair<int, int>> m_numbers;     // page-number items (page, item) awaiting the count
    // Where placed bands go: the page being laid out, or one laid out again; whether items
    // are made at all (a lazy page only advances), and the page count once known.
    ReportPage *m_out = nullptr;
    int m_outIndex = 0;
    bool m_dry = false;
    bool m_relaying = false;
    int m_knownPages = 0;
    // Pages laid out again, the most recently shown last.
    QList<std::pair<int, ReportPage>> m_again;
};

// The machine's printers, and the print dialog; both replaceable so tests can run without
// printers and without a modal dialog.
namespace Printers {
// True when at least one printer is installed.
bool installed();
// Replaces the check (an empty function restores the real one).
void setProbe(std::function<bool()> probe);
// The print dialog on `printer`; true when the operator accepted.
bool runDialog(QPrinter &printer, QWidget *parent);
// Replaces the dialog (an empty function restores the real one).
void setDialog(std::function<bool(QPrinter &, QWidget *)> dialog);
} // namespace Printers
