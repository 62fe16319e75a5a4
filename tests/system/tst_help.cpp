// Help window: the manual shows with its pictures inside the program, the questions and
// answers as text, a missing file is said in the window, and the find field finds.
#include "app/mainwindow.h"
#include "fixture.h"
#include "system/helpcommands.h"
#include "system/helpwindow.h"
#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextImageFormat>

// Qt Test runs each private slot as one test function, and runs cleanup after every one of them,
// so each test starts with no help window left over.
class TestHelp : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void manualShowsWithItsPictures();
    void faqShowsAsText();
    void missingFileIsSaidInTheWindow();
    void findFieldFindsAndWraps();
    void menuOpensOneWindowEach();
};

namespace {

// Returns the build-time program folder macro as a QString; several tests read the real help files
// from there.
const QString programFolder()
{
    return QStringLiteral(KESTRELO_PROGRAM_DIR);
}

// The image names the shown document places, in order.
QStringList imagesIn(QTextDocument *doc)
{
    // Walks every block and then every fragment in it. A fragment whose character format is an
    // image format is one placed picture, so a picture used twice is counted twice, just as the
    // img tags are counted in the raw page.
    QStringList names;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
    return names;
}

} // namespace

// Fhelp1 and Fhelp2 clear themselves when their windows go, and deleting a null pointer does
// nothing, so this works after tests that opened one window, both windows or none.
void TestHelp::cleanup()
{
    delete Fhelp1;
    delete Fhelp2;
}

void TestHelp::manualShowsWithItsPictures()
{
    // A null parent still gives a window that is already shown when the call returns, which the
    // isVisible check depends on.
    TFhelp1 *w = HelpCommands::showManual(nullptr, programFolder());
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("Fhelp1"));
    QCOMPARE(w->windowTitle(), QStringLiteral("操作说明"));
    QVERIFY(w->isVisible());
    // shownFile holds the full path built from the folder and ManualFile, not the bare file name.
    QCOMPARE(w->shownFile(), QDir(programFolder()).filePath(HelpCommands::ManualFile));
    QTextDocument *doc = w->Memo1->document();
    QVERIFY(doc->toPlainText().contains(QStringLiteral("操作说明书")));
    QVERIFY(doc->toPlainText().contains(QStringLiteral("菜单命令一览")));

    // Every picture the page names is placed and loads from the folder beside it, and none is
    // wider than the page.
    QFile html(w->shownFile());
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(html.readAll());
    // Counts the img src attributes in the page source, so that each named picture must turn into
    // exactly one image fragment in the document.
    int named = 0;
    for (auto m = QRegularExpression(QStringLiteral("<img src=\"([^\"]+)\"")).globalMatch(source); m.hasNext();
         m.next())
        ++named;
    const QStringList placed = imagesIn(doc);
    // The lower bound catches a page that has lost its pictures, since counts of zero and zero
    // would still be equal.
    QVERIFY(placed.size() >= 15);
    QCOMPARE(placed.size(), named);
    const int room = w->Memo1->viewport()->width();
    for (const QString &name : placed) {
        // Picture names must stay relative to the ManualPictures folder; QVERIFY2 prints the name
        // that fails.
        QVERIFY2(name.startsWith(HelpCommands::ManualPictures + QLatin1Char('/')), qPrintable(name));
        // The resource can come back as a QImage or as raw bytes, depending on how the window
        // loaded it, so both forms are tried before the image counts as missing.
        const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(name));
        QImage img = res.value<QImage>();
        if (img.isNull())
            img = QImage::fromData(res.toByteArray());
        QVERIFY2(!img.isNull(), qPrintable(name));
    }
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                QVERIFY(it.fragment().charFormat().toImageFormat().width() <= room);

    // An anchor of the contents moves within the page; 后退 comes back.
    QVERIFY(!w->SB1->isEnabled());
    // Resolving "#backup" against the file URL keeps the browser on the same page and adds a
    // history entry, which is what enables SB1.
    w->Memo1->setSource(QUrl::fromLocalFile(w->shownFile()).resolved(QUrl(QStringLiteral("#backup"))));
    QVERIFY(w->SB1->isEnabled());
    w->SB1->click();
    // After going back, SB2 and SB6 must both be enabled; SB6 is also checked as disabled when no
    // file could be shown.
    QVERIFY(w->SB2->isEnabled());
    QVERIFY(w->SB6->isEnabled());
}

void TestHelp::faqShowsAsText()
{
    TFhelp1 *w = HelpCommands::showFaq(nullptr, programFolder());
    // Both help commands use the TFhelp1 class, and they are told apart only by object name and
    // title.
    QCOMPARE(w->objectName(), QStringLiteral("Fhelp2"));
    QCOMPARE(w->windowTitle(), QStringLiteral("常见问题"));
    QFile faq(QDir(programFolder()).filePath(HelpCommands::FaqFile));
    QVERIFY(faq.open(QIODevice::ReadOnly));
    // The whole file, decoded as UTF-8, must come back unchanged, with nothing trimmed and no
    // markup applied.
    QCOMPARE(w->Memo1->toPlainText(), QString::fromUtf8(faq.readAll()));
}

void TestHelp::missingFileIsSaidInTheWindow()
{
    QTemporaryDir dir;
    Msg::Recorder msgs;
    // The empty temporary folder guarantees that the manual is missing.
    TFhelp1 *w = HelpCommands::showManual(nullptr, dir.path());
    QVERIFY(w->shownFile().isEmpty());
    QVERIFY(w->Memo1->toPlainText().startsWith(QStringLiteral("找不到帮助文件")));
    QVERIFY(w->Memo1->toPlainText().contains(HelpCommands::ManualFile));
    QVERIFY(!w->SB6->isEnabled());
    // The recorder sees any message box, so an empty list proves the missing file is reported only
    // inside the window.
    QVERIFY(msgs.shown().isEmpty());
}

void TestHelp::findFieldFindsAndWraps()
{
    QTemporaryDir dir;
    QFile faq(dir.filePath(HelpCommands::FaqFile));
    QVERIFY(faq.open(QIODevice::WriteOnly));
    // The search word appears on exactly two lines. Enter finds the first, Enter again finds the
    // second, a third Enter wraps back to the first, and Shift+Enter from there wraps back to the
    // second.
    faq.write(QStringLiteral("问：怎样备份？\n答：选择备份数据库。\n问：怎样恢复？\n答：选择恢复数据库。\n").toUtf8());
    faq.close();
    TFhelp1 *w = HelpCommands::showFaq(nullptr, dir.path());
    // Key clicks and focus checks need the window to be exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // Ctrl+F goes to the find field; Enter finds, again finds the next, and then wraps round.
    QTest::keyClick(w->Memo1, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w->Edit1);
    w->Edit1->setText(QStringLiteral("数据库"));
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    const int first = w->Memo1->textCursor().selectionStart();
    QCOMPARE(w->Memo1->textCursor().selectedText(), QStringLiteral("数据库"));
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    const int second = w->Memo1->textCursor().selectionStart();
    QVERIFY(second > first);
    QTest::keyClick(w->Edit1, Qt::Key_Return);
    QCOMPARE(w->Memo1->textCursor().selectionStart(), first);
    // Shift+Enter goes back, round to the last one.
    QTest::keyClick(w->Edit1, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(w->Memo1->textCursor().selectionStart(), second);
    QVERIFY(w->Label1->text().isEmpty());

    w->Edit1->setText(QStringLiteral("会员"));
    // findText returns false when nothing matches and puts the message in Label1.
    QVERIFY(!w->findText());
    QCOMPARE(w->Label1->text(), QStringLiteral("找不到“会员”"));
    QTest::keyClick(w->Edit1, Qt::Key_Escape);
    // QTRY polls because Fhelp2 only becomes null once the closed window object has been
    // destroyed.
    QTRY_VERIFY(!Fhelp2);
}

void TestHelp::menuOpensOneWindowEach()
{
    Fixture f;
    TFmain1 main;
    // N804 opens the manual and N805 opens the questions; the main window looks both up by command
    // name.
    main.command(QStringLiteral("N804"))->trigger();
    QVERIFY(Fhelp1);
    // The help window has the main window as its parent but is still a top-level window of its
    // own.
    QCOMPARE(Fhelp1->parentWidget(), &main);
    QVERIFY(Fhelp1->isWindow());
    QPointer<TFhelp1> first = Fhelp1;
    main.command(QStringLiteral("N804"))->trigger();
    // Triggering the same command a second time reuses the open window and does not build another
    // one.
    QCOMPARE(Fhelp1.data(), first.data());
    main.command(QStringLiteral("N805"))->trigger();
    QVERIFY(Fhelp2);
    QVERIFY(Fhelp2 != Fhelp1);
    QVERIFY(f.msgs.shown().isEmpty());
}

KTEST_REGISTER(TestHelp)
#include "tst_help.moc"
