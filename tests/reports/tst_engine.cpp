// Report engine and print preview: layout into pages, page options, preview commands, printing.
#include "fixture.h"
#include "reports/printpreview.h"
#include "reports/report.h"
#include "reports/reportfont.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProgressBar>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Goods rows named as given, opened in AQsp1 by id.
Dataset *goodsRows(Fixture &f, const QStringList &names)
{
    Transaction t(f.db());
    for (int i = 0; i < names.size(); ++i)
        f.exec(QStringLiteral("INSERT INTO sp (txm, ppgg, dw, xj) VALUES (:t, :p, '个', :x)"),
               {{"t", QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0'))}, {"p", names[i]}, {"x", 2.5 + i}});
    t.commit();
    Dataset *ds = DM1->AQsp1;
    ds->sqlClear();
    ds->sqlAdd(QStringLiteral("select * from sp order by id"));
    ds->open();
    return ds;
}

// Rows of 100 mm: two fit on an A4 page under a 10 mm header above a 10 mm footer, so three
// rows and the summary make two pages.
std::unique_ptr<Report> tallRowReport(Dataset *ds)
{
    auto r = std::make_unique<Report>();
    r->setDataset(ds);
    r->setReportTitle(QStringLiteral("打印预览"));
    r->band(BandKind::PageHeader, 10)->addLabel(QStringLiteral("head"), QRectF(0, 0, 190, 10), QStringLiteral("标题"));
    r->band(BandKind::Detail, 100)->addField(QStringLiteral("name"), QRectF(0, 0, 100, 10), ds, QStringLiteral("ppgg"));
    r->band(BandKind::Summary, 10)->addLabel(QStringLiteral("sum"), QRectF(0, 0, 190, 10), QStringLiteral("合计"));
    r->band(BandKind::PageFooter, 10)->addPageNumber(QStringLiteral("page"), QRectF(0, 0, 190, 10));
    return r;
}

QStringList texts(const Report &r, int page, const QString &name)
{
    QStringList out;
    for (const PageItem *it : r.pages().at(page).findAll(name))
        out << it->text;
    return out;
}

int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray pdf = f.readAll();
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "));
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void laysOutBandsIntoPages();
    void longReportKeepsFirstPagesAndLaysOutTheRestWhenShown();
    void pageOptions();
    void previewPagesAndNavigates();
    void previewAnnouncesPagesWhileLayingOut();
    void previewZoomMenu();
    void previewClosesAndDestroysItself();
    void closedPreviewReleasesPagesAndLaysOutAgain();
    void noPrinterWarnsAndStaysOpen();
    void printsEveryPageAsNamedJob();
    void noPrinterOffersPdf();
    void reportFaceNamesEachGlyphOnce_data();
    void reportFaceNamesEachGlyphOnce();
};

void TestReportEngine::cleanup()
{
    Printers::setProbe({});
    Printers::setDialog({});
    TFdyPreview1::setPdfPathChooser({});
}

void TestReportEngine::laysOutBandsIntoPages()
{
    Fixture f;
    Dataset *ds = goodsRows(f, {"苹果", "香蕉", "橙子"});
    auto r = tallRowReport(ds);
    r->prepare();

    QCOMPARE(r->pageCount(), 2);
    QCOMPARE(texts(*r, 0, "name"), QStringList({"苹果", "香蕉"}));
    QCOMPARE(texts(*r, 1, "name"), QStringList({"橙子"}));
    QCOMPARE(texts(*r, 0, "head"), QStringList({"标题"}));
    QCOMPARE(texts(*r, 1, "head"), QStringList({"标题"}));
    QCOMPARE(texts(*r, 0, "sum"), QStringList());
    QCOMPARE(texts(*r, 1, "sum"), QStringList({"合计"}));
    QCOMPARE(texts(*r, 0, "page"), QStringList({"（第 1 页 共 2 页）"}));
    QCOMPARE(texts(*r, 1, "page"), QStringList({"（第 2 页 共 2 页）"}));

    // Millimetres from the paper's corner: margins, header, then the rows one under another;
    // the footer sits on the bottom margin.
    const ReportPage &p1 = r->pages().at(0);
    QCOMPARE(p1.find("head")->rect, QRectF(10, 10, 190, 10));
    QCOMPARE(p1.findAll("name").at(0)->rect.topLeft(), QPointF(10, 20));
    QCOMPARE(p1.findAll("name").at(1)->rect.topLeft(), QPointF(10, 120));
    QCOMPARE(p1.find("page")->rect.top(), 297.0 - 10 - 10);
    QCOMPARE(r->pages().at(1).find("sum")->rect.top(), 120.0);

    // The walk leaves the dataset on its last row.
    QCOMPARE(ds->recNo(), 2);
    QVERIFY(ds->eof());
    QCOMPARE(ds->fieldByName("ppgg").asString(), QStringLiteral("橙子"));

    // A new layout starts afresh from the dataset's current contents.
    ds->close();
    ds->open();
    r->prepare();
    QCOMPARE(texts(*r, 0, "name").size() + texts(*r, 1, "name").size(), 3);
    QCOMPARE(r->pageCount(), 2);
}

void TestReportEngine::longReportKeepsFirstPagesAndLaysOutTheRestWhenShown()
{
    // 60 rows of 100 mm, two to a page, with a column header, a footer numbering the pages
    // and a summary that needs a page of its own: what a lazy page shows, laid out again,
    // is item for item what the page kept whole shows.
    Fixture f;
    QStringList names;
    for (int i = 0; i < 60; ++i)
        names << QStringLiteral("商品%1").arg(i);
    Dataset *ds = goodsRows(f, names);
    auto whole = tallRowReport(ds);
    whole->band(BandKind::ColumnHeader, 8)->addComputed(QStringLiteral("col"), QRectF(0, 0, 190, 8),
                                                        [](Dataset *, int row) { return QString::number(row); });
    whole->findBand(BandKind::Summary)->setHeight(90);
    whole->keptPages = 1000;
    whole->prepare();
    auto lazy = tallRowReport(ds);
    lazy->band(BandKind::ColumnHeader, 8)->addComputed(QStringLiteral("col"), QRectF(0, 0, 190, 8),
                                                       [](Dataset *, int row) { return QString::number(row); });
    lazy->findBand(BandKind::Summary)->setHeight(90);
    lazy->keptPages = 3;
    lazy->prepare();

    QCOMPARE(whole->pageCount(), 31);
    QCOMPARE(lazy->pageCount(), 31);
    QVERIFY(!lazy->pages().at(2).lazy);
    QVERIFY(lazy->pages().at(3).lazy && lazy->pages().at(3).items.isEmpty());
    auto dump = [](const ReportPage &p) {
        QStringList out;
        for (const PageItem &it : p.items)
            out << QStringLiteral("%1|%2,%3,%4,%5|%6")
                       .arg(it.name)
                       .arg(it.rect.x())
                       .arg(it.rect.y())
                       .arg(it.rect.width())
                       .arg(it.rect.height())
                       .arg(it.text);
        return out;
    };
    for (int i : {0, 3, 17, 29, 30, 3}) // the last two: rows, then the summary alone
        QCOMPARE(dump(lazy->page(i)), dump(whole->page(i)));
    QCOMPARE(lazy->page(30).find("sum")->text, QStringLiteral("合计"));
    QCOMPARE(lazy->page(30).find("page")->text, QStringLiteral("（第 31 页 共 31 页）"));
    QCOMPARE(lazy->page(17).findAll("name").size(), 2);

    // Printed, every page is there.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("lazy.pdf"));
    lazy->applyPageLayout(printer);
    lazy->print(printer);
    QCOMPARE(pdfPages(dir.filePath("lazy.pdf")), 31);
}

void TestReportEngine::pageOptions()
{
    Fixture f;
    Dataset *ds = goodsRows(f, {"苹果", "香蕉", "橙子"});
    auto r = tallRowReport(ds);

    r->pageHeaderOnFirstPage = false;
    r->pageFooterOnLastPage = false;
    r->prepare();
    QCOMPARE(r->pageCount(), 2);
    QVERIFY(!r->pages().at(0).find("head"));
    QVERIFY(r->pages().at(1).find("head"));
    QCOMPARE(texts(*r, 0, "page"), QStringList({"（第 1 页 共 2 页）"}));
    QVERIFY(!r->pages().at(1).find("page"));

    // An empty dataset prints one page with header and summary, or nothing at all.
    ds->sqlClear();
    ds->sqlAdd(QStringLiteral("select * from sp where 1=0"));
    ds->open();
    r->pageHeaderOnFirstPage = true;
    r->pageFooterOnLastPage = true;
    r->prepare();
    QCOMPARE(r->pageCount(), 1);
    QVERIFY(r->pages().at(0).find("head"));
    QVERIFY(r->pages().at(0).find("sum"));
    QVERIFY(!r->pages().at(0).find("name"));
    r->printIfEmpty = false;
    r->prepare();
    QCOMPARE(r->pageCount(), 0);

    // Without a dataset the detail band prints once; a field of another dataset reads its
    // current row, and a computed field its own text.
    goodsRows(f, {});
    ds->setRecNo(1);
    Report fixed;
    fixed.band(BandKind::Detail, 10)->addField("f", QRectF(0, 0, 50, 10), ds, "ppgg");
    fixed.band(BandKind::Detail)->addField("c", QRectF(50, 0, 50, 10), ds, "ppgg")->compute = [](Dataset *d, int row) {
        return d->textAt(row, "txm") + QStringLiteral("号");
    };
    fixed.prepare();
    QCOMPARE(fixed.pageCount(), 1);
    QCOMPARE(fixed.pages().at(0).find("f")->text, QStringLiteral("香蕉"));
    QCOMPARE(fixed.pages().at(0).find("c")->text, QStringLiteral("002号"));
}

void TestReportEngine::previewPagesAndNavigates()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果", "香蕉", "橙子"}));
    auto *w = new TFdyPreview1(r.get());
    w->finishLayout();

    QCOMPARE(w->windowTitle(), QStringLiteral("打印预览"));
    QCOMPARE(w->QRPreview1->zoom(), 100.0);
    QCOMPARE(w->pagePositionText(), QStringLiteral(" 第 1 页 共 2 页"));
    QCOMPARE(w->StatusPanel1->text(), QStringLiteral(" 第 1 页 共 2 页"));
    const QList<std::pair<QToolButton *, int>> steps = {
        {w->SB2, 1},              // 上页 on page 1 stays
        {w->SB3, 2}, {w->SB3, 2}, // 下页 past the last stays
        {w->SB1, 1}, {w->SB4, 2}, {w->SB2, 1},
    };
    for (const auto &[button, page] : steps) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(w->QRPreview1->pageNumber(), page);
        QCOMPARE(w->StatusPanel1->text(), QStringLiteral(" 第 %1 页 共 2 页").arg(page));
    }
    // The page view ignores numbers outside the pages available.
    w->QRPreview1->setPageNumber(3);
    w->QRPreview1->setPageNumber(0);
    QCOMPARE(w->QRPreview1->pageNumber(), 1);

    const QStringList captions = {"首页", "上页", "下页", "尾页", "缩放", "设置", "打印", "关闭"};
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = w->findChild<QToolButton *>(QStringLiteral("SB%1").arg(i + 1));
        QVERIFY(b);
        QCOMPARE(b->text(), captions[i]);
        QCOMPARE(b->accessibleName(), captions[i]);
    }
    QStringList popup;
    for (QAction *a : w->PopupMenu1->actions())
        popup << a->text();
    QCOMPARE(popup, QStringList({"打印", "设置", "关闭"}));
    delete w;
}

void TestReportEngine::previewAnnouncesPagesWhileLayingOut()
{
    Fixture f;
    QStringList names;
    for (int i = 0; i < 2000; ++i)
        names << QStringLiteral("商品%1").arg(i);
    Dataset *ds = goodsRows(f, names);
    Report r;
    r.setDataset(ds);
    r.band(BandKind::Detail, 5)->addField("name", QRectF(0, 0, 100, 5), ds, "ppgg");
    r.band(BandKind::PageFooter, 5)->addPageNumber("page", QRectF(0, 0, 190, 5));

    // The preview lays out a chunk per timer tick: pages and progress grow between ticks.
    QPointer<TFdyPreview1> w = new TFdyPreview1(&r);
    QCOMPARE(w->QRPreview1->pagesAvailable(), 0);
    QVERIFY(!r.layoutDone());
    QCoreApplication::processEvents();
    const int early = w->QRPreview1->pagesAvailable();
    QVERIFY(early >= 1);
    // The page count is not known yet; a page shows its own number.
    QCOMPARE(r.pages().first().find("page")->text, QStringLiteral("（第 1 页）"));
    QVERIFY(w->ProgressBar1->value() > 0 && w->ProgressBar1->value() < 100);
    QTRY_VERIFY(r.layoutDone());
    const int perPage = (297 - 10 - 10 - 5) / 5; // rows of 5 mm between the margins and the footer
    const int pages = (2000 + perPage - 1) / perPage;
    QCOMPARE(r.pageCount(), pages);
    QVERIFY(pages > early);
    QCOMPARE(w->QRPreview1->pagesAvailable(), pages);
    QCOMPARE(w->ProgressBar1->value(), 100);
    QCOMPARE(w->pagePositionText(), QStringLiteral(" 第 1 页 共 %1 页").arg(pages));
    QCOMPARE(r.pages().first().find("page")->text, QStringLiteral("（第 1 页 共 %1 页）").arg(pages));
    QCOMPARE(r.pages().last().find("page")->text, QStringLiteral("（第 %1 页 共 %1 页）").arg(pages));
    QCOMPARE(ds->recNo(), 1999);
    delete w;
}

void TestReportEngine::previewZoomMenu()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果"}));
    auto *w = new TFdyPreview1(r.get());
    w->resize(800, 600);
    w->show();
    QStringList captions;
    for (QAction *a : w->ZoomMenu->actions())
        captions << a->text();
    QCOMPARE(captions, QStringList({"缩放—全屏", "缩放—页宽", "缩放—100%（实际打印效果）", "缩放—50%"}));

    // "缩放" drops the menu down below itself.
    QTest::mouseClick(w->SB5, Qt::LeftButton);
    QTRY_VERIFY(w->ZoomMenu->isVisible());
    QCOMPARE(w->ZoomMenu->pos().y(), w->SB5->mapToGlobal(QPoint(0, w->SB5->height())).y());
    w->ZoomMenu->hide();

    w->ZoomMenu->actions().at(3)->trigger();
    QCOMPARE(w->QRPreview1->zoom(), 50.0);
    const QSize half = w->QRPreview1->widget()->size();
    w->ZoomMenu->actions().at(2)->trigger();
    QCOMPARE(w->QRPreview1->zoom(), 100.0);
    QVERIFY(qAbs(w->QRPreview1->widget()->width() - 2 * half.width()) <= 2);
    w->ZoomMenu->actions().at(1)->trigger();
    QVERIFY(qAbs(w->QRPreview1->widget()->width() - w->QRPreview1->viewport()->width()) <= 6);
    w->ZoomMenu->actions().at(0)->trigger();
    QVERIFY(w->QRPreview1->widget()->height() <= w->QRPreview1->viewport()->height());
    delete w;
}

void TestReportEngine::previewClosesAndDestroysItself()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果"}));
    for (const char *how : {"SB8", "Esc", "popup"}) {
        QPointer<TFdyPreview1> w = new TFdyPreview1(r.get());
        w->show();
        if (QByteArray(how) == "SB8")
            QTest::mouseClick(w->SB8, Qt::LeftButton);
        else if (QByteArray(how) == "Esc")
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->PopupMenu1->actions().at(2)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(w.isNull(), how);
    }
}

void TestReportEngine::closedPreviewReleasesPagesAndLaysOutAgain()
{
    Fixture f;
    Dataset *ds = goodsRows(f, {"苹果", "香蕉", "橙子"});
    auto r = tallRowReport(ds);
    QPointer<TFdyPreview1> w = new TFdyPreview1(r.get());
    w->show();
    w->finishLayout();
    QCOMPARE(r->pageCount(), 2);
    QTest::mouseClick(w->SB8, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(w.isNull());
    QCOMPARE(r->pageCount(), 0); // the form lives on; its pages do not

    // The rows changed meanwhile: a second preview shows them, laid out anew.
    ds->first();
    ds->edit();
    ds->fieldByName("ppgg").setAsString("葡萄");
    ds->post();
    w = new TFdyPreview1(r.get());
    w->finishLayout();
    QCOMPARE(r->pageCount(), 2);
    QCOMPARE(texts(*r, 0, "name"), QStringList({"葡萄", "香蕉"}));
    QCOMPARE(w->pagePositionText(), QStringLiteral(" 第 1 页 共 2 页"));
    delete w;
    QCOMPARE(r->pageCount(), 0);
}

void TestReportEngine::noPrinterWarnsAndStaysOpen()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果"}));
    Printers::setProbe([] { return false; });
    bool dialogShown = false;
    Printers::setDialog([&](QPrinter &, QWidget *) { return dialogShown = true; });
    QPointer<TFdyPreview1> w = new TFdyPreview1(r.get());
    w->show();
    for (QToolButton *b : {w->SB6, w->SB7}) {
        f.msgs.clear();
        if (b == w->SB7) { // "打印" then offers a PDF file: declined
            f.msgs.answer(Msg::Answer::Ok);
            f.msgs.answer(Msg::Answer::No);
        }
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(f.msgs.shown().size(), b == w->SB7 ? 2 : 1);
        QCOMPARE(f.msgs.shown().first().icon, Msg::Icon::Warning);
        QCOMPARE(f.msgs.shown().first().title, QStringLiteral("警告"));
        QCOMPARE(f.msgs.shown().first().text, QStringLiteral("找不到打印机，请安装打印机！"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w.isNull() && w->isVisible());
    }
    QVERIFY(!dialogShown);
    // Direct printing has nothing to print on either.
    QVERIFY_THROWS_EXCEPTION(PrintError, r->printDirect());
    delete w;
}

void TestReportEngine::printsEveryPageAsNamedJob()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果", "香蕉", "橙子"}));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    QString jobName;
    int dialogs = 0;
    Printers::setProbe([] { return true; });
    Printers::setDialog([&](QPrinter &p, QWidget *) {
        ++dialogs;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
    auto *w = new TFdyPreview1(r.get());
    QTest::mouseClick(w->SB6, Qt::LeftButton); // setup only: nothing printed
    QCOMPARE(dialogs, 1);
    QVERIFY(!QFile::exists(pdf));
    QTest::mouseClick(w->SB7, Qt::LeftButton); // prints before the layout has finished
    QCOMPARE(dialogs, 2);
    QCOMPARE(pdfPages(pdf), 2);
    QCOMPARE(w->printer().docName(), QStringLiteral("打印预览"));
    QCOMPARE(w->printer().pageLayout().pageSize().id(), QPageSize::A4);

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    Printers::setDialog([&](QPrinter &, QWidget *) { return false; });
    w->PopupMenu1->actions().at(0)->trigger();
    QVERIFY(!QFile::exists(pdf));
    delete w;
}

void TestReportEngine::noPrinterOffersPdf()
{
    Fixture f;
    auto r = tallRowReport(goodsRows(f, {"苹果", "香蕉", "橙子"}));
    Printers::setProbe([] { return false; });
    QTemporaryDir dir;
    QString proposed;
    TFdyPreview1::setPdfPathChooser([&](QWidget *, const QString &p) {
        proposed = p;
        return dir.filePath("商品报表"); // typed without the extension
    });
    auto *w = new TFdyPreview1(r.get());
    QTest::mouseClick(w->SB7, Qt::LeftButton);
    // Proposed in the export folder, named after the report and the time.
    QCOMPARE(proposed, QDir(f.folder()).filePath("导出数据/打印预览_20261212_1030.pdf"));
    const QString pdf = dir.filePath("商品报表.pdf");
    QCOMPARE(pdfPages(pdf), 2);
    QCOMPARE(f.msgs.texts(), (QStringList{"找不到打印机，请安装打印机！", "是否把报表保存为PDF文件？",
                                          "报表已保存为PDF文件：\n" + QDir::toNativeSeparators(pdf)}));
    QCOMPARE(f.msgs.shown().at(1).buttons, Msg::Buttons::YesNo);

    // Cancelling the file choice writes nothing and says nothing more.
    f.msgs.clear();
    TFdyPreview1::setPdfPathChooser([](QWidget *, const QString &) { return QString(); });
    QTest::mouseClick(w->SB7, Qt::LeftButton);
    QCOMPARE(f.msgs.shown().size(), 2);

    // A folder that cannot take the file is reported, not passed over.
    f.msgs.clear();
    TFdyPreview1::setPdfPathChooser([&](QWidget *, const QString &) { return dir.filePath("无此目录/x.pdf"); });
    QTest::mouseClick(w->SB7, Qt::LeftButton);
    QCOMPARE(f.msgs.lastText(), QStringLiteral("PDF文件保存失败，请检查保存位置！"));
    delete w;
}

void TestReportEngine::reportFaceNamesEachGlyphOnce_data()
{
    // Characters sharing one glyph, lowest first; and those the copy drops from its map.
    QTest::addColumn<QList<char32_t>>("shared");
    QTest::addColumn<QList<char32_t>>("dropped");
    QTest::newRow("Kangxi radical 金") << QList<char32_t>{0x2FA6, 0x91D1} << QList<char32_t>{0x2FA6};
    QTest::newRow("radical supplement 长") << QList<char32_t>{0x2ED3, 0x957F} << QList<char32_t>{0x2ED3};
    QTest::newRow("Extension A 胶") << QList<char32_t>{0x3B35, 0x80F6} << QList<char32_t>{0x3B35};
    QTest::newRow("em space, ideographic space") << QList<char32_t>{0x2003, 0x3000} << QList<char32_t>{0x2003};
    QTest::newRow("angle bracket 〈") << QList<char32_t>{0x2329, 0x3008} << QList<char32_t>{0x2329};
    QTest::newRow("tab and space") << QList<char32_t>{0x09, 0x20} << QList<char32_t>{0x09};
    // The proper character is the lowest already: nothing to drop, the rest still draw.
    QTest::newRow("middle dot first") << QList<char32_t>{0xB7, 0x2022, 0x30FB} << QList<char32_t>{};
    QTest::newRow("compatibility ideograph above") << QList<char32_t>{0x5E74, 0xF98E} << QList<char32_t>{};
    // Look-alikes among themselves stay.
    QTest::newRow("circled digits") << QList<char32_t>{0x2460, 0x2780} << QList<char32_t>{};
}

void TestReportEngine::reportFaceNamesEachGlyphOnce()
{
    QFETCH(QList<char32_t>, shared);
    QFETCH(QList<char32_t>, dropped);
    QMap<char32_t, quint32> map{{0x41, 36}, {0x4E00, 100}};
    for (char32_t c : shared)
        map.insert(c, 500);
    QCOMPARE(ReportFonts::lookAlikes(map), dropped);

    // The copy of the system's face: its map, read back, names the glyph of 金 by 金 alone.
    if (ReportFonts::family().isEmpty())
        QSKIP("no Chinese face to copy");
    QFont font = reportFont();
    QCOMPARE(QFontInfo(font).family(), ReportFonts::family());
    const QMap<char32_t, quint32> copied = ReportFonts::readCharacterMap(QRawFont::fromFont(font).fontTable("cmap"));
    QVERIFY(copied.contains(0x91D1));
    QVERIFY(!copied.contains(0x2FA6));
    QVERIFY(ReportFonts::lookAlikes(copied).isEmpty());
}

KTEST_REGISTER(TestReportEngine)
#include "tst_engine.moc"
