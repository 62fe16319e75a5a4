// Help window.
#include "system/helpwindow.h"
#include "shell/screenfit.h"
#include "system/helpcommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QVBoxLayout>

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

} // namespace

TFhelp1::TFhelp1(const QString &objectName, const QString &title, const QString &file, const QString &folder,
                 QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);

    SB1 = button(this, "SB1", QStringLiteral("后退"));
    SB2 = button(this, "SB2", QStringLiteral("前进"));
    SB3 = button(this, "SB3", QStringLiteral("目录"));
    auto *findLabel = new QLabel(QStringLiteral("查找："), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("查找"));
    Edit1->setPlaceholderText(QStringLiteral("输入要查找的文字，按Enter"));
    Edit1->setClearButtonEnabled(true);
    findLabel->setBuddy(Edit1);
    SB4 = button(this, "SB4", QStringLiteral("上一个"));
    SB5 = button(this, "SB5", QStringLiteral("下一个"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: #c00000;"));
    SB6 = button(this, "SB6", QStringLiteral("用浏览器打开"));
    SB100 = button(this, "SB100", QStringLiteral("关闭"));

    Memo1 = new QTextBrowser(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(title);
    Memo1->setOpenLinks(true);
    // Links to the web still go to the desktop; everything of the manual stays here.
    Memo1->setOpenExternalLinks(true);
    // The text wraps at the window's width and the pictures are fitted to it; what a page
    // style's margins push past the edge is only white.
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *bar = new QHBoxLayout;
    bar->addWidget(SB1);
    bar->addWidget(SB2);
    bar->addWidget(SB3);
    bar->addSpacing(16);
    bar->addWidget(findLabel);
    bar->addWidget(Edit1, 1);
    bar->addWidget(SB4);
    bar->addWidget(SB5);
    bar->addWidget(Label1);
    bar->addStretch();
    bar->addWidget(SB6);
    bar->addWidget(SB100);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(Memo1, 1);

    SB1->setEnabled(false);
    SB2->setEnabled(false);
    connect(SB1, &QPushButton::clicked, Memo1, &QTextBrowser::backward);
    connect(SB2, &QPushButton::clicked, Memo1, &QTextBrowser::forward);
    connect(Memo1, &QTextBrowser::backwardAvailable, SB1, &QPushButton::setEnabled);
    connect(Memo1, &QTextBrowser::forwardAvailable, SB2, &QPushButton::setEnabled);
    connect(SB3, &QPushButton::clicked, this, [this] {
        if (Memo1->source().isValid())
            Memo1->setSource(QUrl(Memo1->source().toString(QUrl::RemoveFragment)));
        Memo1->moveCursor(QTextCursor::Start);
    });
    connect(SB4, &QPushButton::clicked, this, [this] { findText(true); });
    connect(SB5, &QPushButton::clicked, this, [this] { findText(false); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { findText(false); });
    connect(Edit1, &QLineEdit::textChanged, Label1, &QLabel::clear);
    connect(SB6, &QPushButton::clicked, this, [this] {
        const QFileInfo f(m_file);
        HelpCommands::openHelpFile(f.fileName(), f.absolutePath());
    });
    connect(SB100, &QPushButton::clicked, this, &QWidget::close);
    connect(Memo1, &QTextBrowser::sourceChanged, this, [this] { fitImages(); });

    auto *find = new QAction(this);
    find->setShortcuts({QKeySequence::Find});
    connect(find, &QAction::triggered, this, [this] {
        Edit1->setFocus();
        Edit1->selectAll();
    });
    addAction(find);
    auto *next = new QAction(this);
    next->setShortcuts(QKeySequence::FindNext);
    connect(next, &QAction::triggered, this, [this] { findText(false); });
    addAction(next);
    auto *previous = new QAction(this);
    previous->setShortcuts(QKeySequence::FindPrevious);
    connect(previous, &QAction::triggered, this, [this] { findText(true); });
    addAction(previous);
    Edit1->installEventFilter(this);

    const QDir dir(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder);
    const QFileInfo info(dir.filePath(file));
    QFont text = Memo1->font();
    text.setFamilies({QStringLiteral("Noto Sans CJK SC"), text.family()});
    Memo1->document()->setDefaultFont(text);
    if (!info.isFile()) {
        Memo1->setPlainText(QStringLiteral("找不到帮助文件“%1”，请重新复制本软件！")
                                .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    } else if (info.suffix().compare(QStringLiteral("html"), Qt::CaseInsensitive) == 0 ||
               info.suffix().compare(QStringLiteral("htm"), Qt::CaseInsensitive) == 0) {
        m_file = info.absoluteFilePath();
        // The page's pictures are named relative to it and load from beside it.
        Memo1->setSource(QUrl::fromLocalFile(m_file), QTextDocument::HtmlResource);
    } else {
        m_file = info.absoluteFilePath();
        QFile f(m_file);
        if (f.open(QIODevice::ReadOnly))
            Memo1->setPlainText(QString::fromUtf8(f.readAll()));
        else
            Memo1->setPlainText(QStringLiteral("帮助文件“%1”打不开！").arg(QDir::toNativeSeparators(m_file)));
    }
    SB6->setEnabled(!m_file.isEmpty());
    resize(1000, 680);
}

bool TFhelp1::findText(bool backward)
{
    const QString what = Edit1->text();
    Label1->clear();
    if (what.isEmpty())
        return false;
    const QTextDocument::FindFlags flags = backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (Memo1->find(what, flags))
        return true;
    // Round to the other end of the document and try once more.
    QTextCursor c = Memo1->textCursor();
    c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
    Memo1->setTextCursor(c);
    if (Memo1->find(what, flags))
        return true;
    Label1->setText(QStringLiteral("找不到“%1”").arg(what));
    return false;
}

bool TFhelp1::eventFilter(QObject *watched, QEvent *event)
{
    // Shift+Enter in the find field looks backwards.
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ShiftModifier)) {
            findText(true);
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFhelp1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A small screen gets a smaller window, whole on the screen.
    ScreenFit::fit(this);
}

void TFhelp1::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitImages();
}

void TFhelp1::fitImages()
{
    // Screenshots are as wide as a screen; each is shown at most as wide as the page, keeping
    // its proportions.
    QTextDocument *doc = Memo1->document();
    // The page keeps a margin on either side (the document's own and the page style's).
    const int room = qMax(200, Memo1->viewport()->width() - 2 * int(doc->documentMargin()) - 64);
    struct Place
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Place> places;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.isValid() || !f.charFormat().isImageFormat())
                continue;
            QTextImageFormat img = f.charFormat().toImageFormat();
            const QVariant res = doc->resource(QTextDocument::ImageResource, QUrl(img.name()));
            QSize natural = res.value<QImage>().size();
            if (natural.isEmpty())
                natural = res.value<QPixmap>().size();
            if (natural.isEmpty())
                natural = QImage::fromData(res.toByteArray()).size();
            if (natural.isEmpty())
                continue;
            const int width = qMin(natural.width(), room);
            if (qFuzzyCompare(img.width(), qreal(width)))
                continue;
            img.setWidth(width);
            img.setHeight(qreal(natural.height()) * width / natural.width());
            places.append({f.position(), f.length(), img});
        }
    }
    // Changed after the walk: a changed format may split or merge the fragments walked.
    for (const Place &p : places) {
        QTextCursor c(doc);
        c.setPosition(p.position);
        c.setPosition(p.position + p.length, QTextCursor::KeepAnchor);
        c.setCharFormat(p.format);
    }
}
