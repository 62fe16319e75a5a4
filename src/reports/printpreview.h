// FdyPreview1
// Print preview window: pages through a report as its pages are laid out, zooms, sets the
// printer up and prints.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QStatusBar;
class QToolButton;
class Report;

// Page view of the preview: one page of the report at the current zoom, with scroll bars.
class TQRPreview : public QScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent, WholePage, PageWidth };

    explicit TQRPreview(Report *report, QWidget *parent = nullptr);

    // 1-based; a number below 1 or above the pages available is ignored.
    int pageNumber() const { return m_page; }
    void setPageNumber(int n);
    int pagesAvailable() const { return m_available; }
    void setPagesAvailable(int n);

    double zoom() const { return m_zoom; }
    ZoomMode zoomMode() const { return m_mode; }
    void setZoom(double percent);
    void zoomToFit();
    void zoomToWidth();

signals:
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void relayout();
    double pixelsPerMm100() const;

    QPointer<Report> m_report;
    QWidget *m_sheet;
    int m_page = 1;
    int m_available = 0;
    double m_zoom = 100;
    ZoomMode m_mode = ZoomMode::Percent;
};

class TFdyPreview1 : public QDialog
{
    Q_OBJECT
public:
    // Starts laying out `report` a chunk at a time while the window shows. The window deletes
    // itself when it closes.
    explicit TFdyPreview1(Report *report, QWidget *parent = nullptr);
    ~TFdyPreview1() override;

    Report *report() const { return m_report; }
    // " 第 n 页 共 m 页"
    QString pagePositionText() const;
    // Lays out whatever is left at once (printing, tests).
    void finishLayout();

    // "设置": the print dialog on the preview's printer; a warning when no printer is installed.
    void printSetup();
    // "打印": the print dialog, then every page on the chosen printer. Without a printer, after
    // the warning, it offers to save the report as a PDF file instead.
    void printAll();
    // Writes every page into a PDF file at `path`; false (message shown) when it cannot.
    bool saveAsPdf(const QString &path);
    // The PDF file proposed for this report: in the export folder, named after the report.
    QString proposedPdfPath() const;
    // How the PDF file is chosen (a save dialog); tests replace it. An empty answer cancels.
    static void setPdfPathChooser(std::function<QString(QWidget *, const QString &proposed)> chooser);
    // The printer the preview prints on, set up from the report on first use.
    QPrinter &printer();

    QToolButton *SB1, *SB2, *SB3, *SB4, *SB5, *SB6, *SB7, *SB8;
    TQRPreview *QRPreview1;
    QProgressBar *ProgressBar1;
    QStatusBar *StatusBar1;
    QLabel *StatusPanel1;
    QLabel *StatusPanel2;
    QMenu *ZoomMenu;
    QMenu *PopupMenu1;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void layoutChunk();
    void onPage(int number);
    void refreshPosition();

    QPointer<Report> m_report;
    QTimer m_timer;
    std::unique_ptr<QPrinter> m_printer;
};
