// Print preview window and its page view.
#include "reports/printpreview.h"

#include "devices/xlsxexport.h"
#include "reports/report.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "store/clock.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The sheet of paper inside the page view.
class PreviewSheet : public QWidget
{
public:
    PreviewSheet(TQRPreview *view, QPointer<Report> &report) : QWidget(view), m_view(view), m_report(report) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        if (m_report && m_view->pageNumber() <= m_view->pagesAvailable())
            m_report->renderPage(p, m_view->pageNumber() - 1, QRectF(rect()));
    }

private:
    TQRPreview *m_view;
    QPointer<Report> &m_report;
};

} // namespace

// ---- page view ---------------------------------------------------------------------------

TQRPreview::TQRPreview(Report *report, QWidget *parent) : QScrollArea(parent), m_report(report)
{
    setObjectName(QStringLiteral("QRPreview1"));
    setAccessibleName(QStringLiteral("打印预览"));
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    m_sheet = new PreviewSheet(this, m_report);
    setWidget(m_sheet);
    // The page numbers gain the page count once the last page is laid out.
    if (report)
        connect(report, &Report::layoutFinished, m_sheet, qOverload<>(&QWidget::update));
    relayout();
}

double TQRPreview::pixelsPerMm100() const
{
    return logicalDpiX() / 25.4;
}

void TQRPreview::relayout()
{
    if (!m_report)
        return;
    const QSizeF mm = m_report->paperSizeMm();
    const QSize view = viewport()->size();
    const double base = pixelsPerMm100();
    if (m_mode == ZoomMode::WholePage)
        m_zoom = 100.0 * std::min((view.width() - 4) / (mm.width() * base), (view.height() - 4) / (mm.height() * base));
    else if (m_mode == ZoomMode::PageWidth)
        m_zoom = 100.0 * (view.width() - 4) / (mm.width() * base);
    m_zoom = std::max(m_zoom, 5.0);
    const double px = base * m_zoom / 100.0;
    m_sheet->resize(qRound(mm.width() * px), qRound(mm.height() * px));
    m_sheet->update();
}

void TQRPreview::resizeEvent(QResizeEvent *e)
{
    QScrollArea::resizeEvent(e);
    if (m_mode != ZoomMode::Percent)
        relayout();
}

void TQRPreview::setPageNumber(int n)
{
    if (n < 1 || n > m_available)
        return;
    if (n != m_page) {
        m_page = n;
        verticalScrollBar()->setValue(0);
        m_sheet->update();
    }
    emit pageChanged(m_page);
}

void TQRPreview::setPagesAvailable(int n)
{
    m_available = n;
    if (m_page == n)
        m_sheet->update();
}

void TQRPreview::setZoom(double percent)
{
    m_mode = ZoomMode::Percent;
    m_zoom = percent;
    relayout();
}

void TQRPreview::zoomToFit()
{
    m_mode = ZoomMode::WholePage;
    relayout();
}

void TQRPreview::zoomToWidth()
{
    m_mode = ZoomMode::PageWidth;
    relayout();
}

// ---- window ------------------------------------------------------------------------------

namespace {
QToolButton *speedButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setAccessibleName(caption);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(64, 32);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

TFdyPreview1::TFdyPreview1(Report *report, QWidget *parent) : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("FdyPreview1"));
    setWindowTitle(QStringLiteral("打印预览"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    setSizeGripEnabled(false);
    resize(1000, 760);
    // The window manager maximises it; without one it still never reaches past the screen.
    if (QScreen *s = screen())
        resize(size().boundedTo(s->availableGeometry().size()));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(4, 2, 4, 2);
    top->setSpacing(2);
    SB1 = speedButton(this, QStringLiteral("SB1"), QStringLiteral("首页"));
    SB2 = speedButton(this, QStringLiteral("SB2"), QStringLiteral("上页"));
    SB3 = speedButton(this, QStringLiteral("SB3"), QStringLiteral("下页"));
    SB4 = speedButton(this, QStringLiteral("SB4"), QStringLiteral("尾页"));
    SB6 = speedButton(this, QStringLiteral("SB6"), QStringLiteral("设置"));
    SB7 = speedButton(this, QStringLiteral("SB7"), QStringLiteral("打印"));
    SB5 = speedButton(this, QStringLiteral("SB5"), QStringLiteral("缩放"));
    SB8 = speedButton(this, QStringLiteral("SB8"), QStringLiteral("关闭"));
    for (QToolButton *b : {SB1, SB2, SB3, SB4, SB6, SB7, SB5, SB8})
        top->addWidget(b);
    top->addStretch(1);

    QRPreview1 = new TQRPreview(report, this);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setAccessibleName(QStringLiteral("进度"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedWidth(200);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(200);
    StatusPanel2 = new QLabel(StatusBar1);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setFixedWidth(200);
    StatusBar1->addWidget(StatusPanel1);
    StatusBar1->addWidget(StatusPanel2);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(ProgressBar1);
    bottom->addWidget(StatusBar1, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addLayout(top);
    lay->addWidget(QRPreview1, 1);
    lay->addLayout(bottom);

    // The zoom menu drops down below "缩放" when the button is released.
    ZoomMenu = new QMenu(this);
    ZoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    ZoomMenu->addAction(QStringLiteral("缩放—全屏"), this, [this] { QRPreview1->zoomToFit(); });
    ZoomMenu->addAction(QStringLiteral("缩放—页宽"), this, [this] { QRPreview1->zoomToWidth(); });
    ZoomMenu->addAction(QStringLiteral("缩放—100%（实际打印效果）"), this, [this] { QRPreview1->setZoom(100); });
    ZoomMenu->addAction(QStringLiteral("缩放—50%"), this, [this] { QRPreview1->setZoom(50); });
    Command::onClick(SB5, this, [this] { ZoomMenu->popup(SB5->mapToGlobal(QPoint(0, SB5->height()))); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("打印"), this, &TFdyPreview1::printAll);
    PopupMenu1->addAction(QStringLiteral("设置"), this, &TFdyPreview1::printSetup);
    PopupMenu1->addAction(QStringLiteral("关闭"), this, &QWidget::close);
    QRPreview1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(QRPreview1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(QRPreview1->mapToGlobal(pos)); });

    Command::onClick(SB1, this, [this] { QRPreview1->setPageNumber(1); });
    Command::onClick(SB2, this, [this] { QRPreview1->setPageNumber(std::max(1, QRPreview1->pageNumber() - 1)); });
    Command::onClick(SB3, this, [this] { QRPreview1->setPageNumber(QRPreview1->pageNumber() + 1); });
    Command::onClick(SB4, this, [this] { QRPreview1->setPageNumber(QRPreview1->pagesAvailable()); });
    Command::onClick(SB6, this, &TFdyPreview1::printSetup);
    Command::onClick(SB7, this, &TFdyPreview1::printAll);
    Command::onClick(SB8, this, &QWidget::close);
    connect(QRPreview1, &TQRPreview::pageChanged, this, &TFdyPreview1::refreshPosition);

    QRPreview1->setZoom(100);
    refreshPosition();

    // The pages are laid out a chunk at a time from a zero timer, so the window paints,
    // pages and shows progress while a long report is still being made.
    if (m_report) {
        connect(m_report, &Report::pageAvailable, this, &TFdyPreview1::onPage);
        connect(m_report, &Report::progressChanged, ProgressBar1, &QProgressBar::setValue);
        m_report->beginLayout();
        ProgressBar1->setValue(m_report->progress());
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &TFdyPreview1::layoutChunk);
        if (!m_report->layoutDone())
            m_timer.start();
    }
}

TFdyPreview1::~TFdyPreview1()
{
    // The report form lives on for the next print; its pages need not.
    m_timer.stop();
    if (m_report)
        m_report->releasePages();
}

void TFdyPreview1::layoutChunk()
{
    // Stopped while a chunk runs: an error in it must not repeat on every tick.
    m_timer.stop();
    if (!m_report)
        return;
    if (!m_report->layoutStep(300))
        m_timer.start();
}

void TFdyPreview1::finishLayout()
{
    m_timer.stop();
    if (m_report)
        while (!m_report->layoutStep(100000)) {
        }
}

void TFdyPreview1::onPage(int number)
{
    QRPreview1->setPagesAvailable(number);
    refreshPosition();
}

QString TFdyPreview1::pagePositionText() const
{
    return QStringLiteral(" 第 %1 页 共 %2 页").arg(QRPreview1->pageNumber()).arg(QRPreview1->pagesAvailable());
}

void TFdyPreview1::refreshPosition()
{
    StatusPanel1->setText(pagePositionText());
}

QPrinter &TFdyPreview1::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (m_report)
            m_report->applyPageLayout(*m_printer);
    }
    return *m_printer;
}

void TFdyPreview1::printSetup()
{
    if (!Printers::installed()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("找不到打印机，请安装打印机！"));
        return;
    }
    Printers::runDialog(printer(), this);
}

namespace {
QString askPdfPath(QWidget *parent, const QString &proposed)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("保存为PDF文件"), proposed,
                                        QStringLiteral("PDF文件 (*.pdf)"));
}
std::function<QString(QWidget *, const QString &)> &pdfPathChooser()
{
    static std::function<QString(QWidget *, const QString &)> choose = askPdfPath;
    return choose;
}
} // namespace

void TFdyPreview1::setPdfPathChooser(std::function<QString(QWidget *, const QString &)> chooser)
{
    pdfPathChooser() = chooser ? std::move(chooser) : askPdfPath;
}

QString TFdyPreview1::proposedPdfPath() const
{
    // The title label names the shop and the report ("某某商店商品信息表").
    QString what;
    if (m_report)
        if (const ReportItem *title = m_report->item(QStringLiteral("QRLdw")))
            what = title->text;
    if (what.trimmed().isEmpty() && m_report)
        what = m_report->reportTitle();
    return XlsxExport::exportPath(what, Clock::now(), XlsxExport::exportFolder(), QStringLiteral("pdf"));
}

bool TFdyPreview1::saveAsPdf(const QString &path)
{
    if (!m_report || path.isEmpty())
        return false;
    QPrinter pdf(QPrinter::HighResolution);
    m_report->applyPageLayout(pdf);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    finishLayout();
    try {
        m_report->print(pdf);
    } catch (const PrintError &) {
        QFile::remove(path);
        Msg::warn(QStringLiteral("警告"), QStringLiteral("PDF文件保存失败，请检查保存位置！"));
        return false;
    }
    Msg::info(QStringLiteral("提示"), QStringLiteral("报表已保存为PDF文件：\n%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void TFdyPreview1::printAll()
{
    if (!Printers::installed()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("找不到打印机，请安装打印机！"));
        // Paper is not the only way out: the same pages can go into a PDF file.
        if (m_report && Msg::yesNo(QStringLiteral("提示"), QStringLiteral("是否把报表保存为PDF文件？"))) {
            QString path = pdfPathChooser()(this, proposedPdfPath());
            if (!path.isEmpty() && !path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                path += QStringLiteral(".pdf");
            saveAsPdf(path);
        }
        return;
    }
    if (!m_report || !Printers::runDialog(printer(), this))
        return;
    finishLayout();
    m_report->print(printer());
}

void TFdyPreview1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { close(); });
        return;
    }
    QDialog::keyPressEvent(e);
}
