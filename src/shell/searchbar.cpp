// Search bar of the pickers.
#include "shell/searchbar.h"
#include "shell/command.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SearchBar::SearchBar(const QString &firstCaption, const QString &secondCaption, QWidget *parent) : QWidget(parent)
{
    auto *h = new QHBoxLayout(this);
    auto field = [this](const char *name, const QString &caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption.trimmed());
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &SearchBar::changed);
        return e;
    };
    Edit1 = field("Edit1", firstCaption);
    Edit2 = field("Edit2", secondCaption);
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("选择"));
    BitBtn2 = button("BitBtn2", QStringLiteral("新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("关闭"));
    h->addWidget(new QLabel(firstCaption, this));
    h->addWidget(Edit1);
    h->addWidget(new QLabel(secondCaption, this));
    h->addWidget(Edit2);
    h->addStretch(1);
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(BitBtn3);
    Command::onClick(BitBtn1, this, &SearchBar::choose);
    Command::onClick(BitBtn2, this, &SearchBar::addNew);
    Command::onClick(BitBtn3, this, &SearchBar::closeRequested);
}

void SearchBar::clearQuietly()
{
    const bool was = blockSignals(true);
    Edit1->clear();
    Edit2->clear();
    blockSignals(was);
}

bool SearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == Edit2)) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (watched == Edit1)
                Edit2->setFocus();
            else
                emit choose();
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            emit closeRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
