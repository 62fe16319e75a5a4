// The goods list over a big shop: time from opening the window to the first paint of its
// grid; then, while the rest of the rows are read behind the shown screen, the time until
// all are in and the longest the window waited for its events in between; resident memory
// before opening, while open, and after closing; then the list's print preview, laid out
// whole, and closed again.
//   build/bench/bench_goodslist [goods]        (100000 when not given; 1000000 for a big shop)
#include "masterdata/goods.h"
#include "pairs.h"
#include "reports/printpreview.h"
#include "reports/listreport.h"
#include "shell/session.h"
#include "shop.h"
#include "store/datamodule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(o, e);
    }
};

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    giveMemoryBack();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int goods = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir *dir = Shop::makeFolder();
    DM1 = new TDM1(dir->path());
    DM1->start();
    Shop::addGoods(*DM1->ADOC1, goods);
    Session::STyhm = QStringLiteral("系统管理员");
    // Everything the first window of any kind brings (fonts, styles) is loaded before measuring.
    {
        auto *w = new TFsp1;
        w->closeWindow();
        delete w;
        settle();
    }
    DM1->AQsp1->close();
    settle();

    const double before = Pairs::rssMb();
    QElapsedTimer clock;
    clock.start();
    auto *list = new TFsp1;
    PaintWatch watch;
    list->grid()->viewport()->installEventFilter(&watch);
    list->resize(1000, 600);
    list->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const double openMs = double(clock.nsecsElapsed()) / 1e6;
    const QString countShown = list->panelText(1);

    // The rest of the rows come in steps; each turn of the event loop is timed.
    qint64 longestNs = 0;
    int turns = 0;
    QElapsedTimer turn;
    while (list->dataset()->fetching()) {
        turn.start();
        QCoreApplication::processEvents();
        longestNs = std::max(longestNs, turn.nsecsElapsed());
        ++turns;
    }
    const double loadedMs = double(clock.nsecsElapsed()) / 1e6;
    const double open = Pairs::rssMb();

    // "打印": the report over the list's rows, the preview laid out to its last page.
    const double beforePreview = Pairs::rssMb();
    QElapsedTimer previewClock;
    previewClock.start();
    TFdyList *form = ListReports::prepare(ListReports::goods(), list->dataset(), list->panelTexts());
    auto *preview = new TFdyPreview1(form->QuickRep1);
    preview->show();
    preview->finishLayout();
    const double previewMs = double(previewClock.nsecsElapsed()) / 1e6;
    const int pages = form->QuickRep1->pageCount();
    const double previewing = Pairs::rssMb();
    preview->close();
    settle();
    const double afterPreview = Pairs::rssMb();

    list->closeWindow();
    delete list;
    settle();
    const double after = Pairs::rssMb();

    std::printf("goods list, %d goods\n", goods);
    std::printf("  open to first paint     %8.0f ms  (status bar: 记录数 %s)\n", openMs, qPrintable(countShown));
    std::printf("  all rows read after     %8.0f ms  in %d turns of the event loop, the longest %.1f ms\n", loadedMs,
                turns, double(longestNs) / 1e6);
    std::printf("  RSS before / open / after closing   %6.0f / %6.0f / %6.0f MB  (after - before %+.0f MB)\n", before,
                open, after, after - before);
    std::printf("print preview, %d pages, laid out in %.0f ms\n", pages, previewMs);
    std::printf("  RSS before / showing / after closing %6.0f / %6.0f / %6.0f MB  (after - before %+.0f MB)\n",
                beforePreview, previewing, afterPreview, afterPreview - beforePreview);
    delete DM1.data();
    delete dir;
    return 0;
}
