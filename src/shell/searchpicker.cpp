// Search picker.
#include "searchpicker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SearchPicker::SearchPicker(Dataset *ds, const QString &table, const PickerSearch &first, const PickerSearch &second,
                           const QString &keyColumn, const QString &emptyText, QWidget *parent)
    : ListWindow(parent), m_first(first), m_second(second), m_key(keyColumn), m_emptyText(emptyText)
{
    setDataset(ds, table);
    setToolbarVisible(false);
    setStatusVisible(false);
    auto *bottom = new QWidget(this);
    auto *h = new QHBoxLayout(bottom);
    Edit1 = new QLineEdit(bottom);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(first.caption.trimmed());
    Edit2 = new QLineEdit(bottom);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(second.caption.trimmed());
    auto button = [bottom](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, bottom);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        return b;
    };
    BitBtn1 = button("BitBtn1", QStringLiteral("选择"));
    BitBtn2 = button("BitBtn2", QStringLiteral("新增"));
    BitBtn3 = button("BitBtn3", QStringLiteral("关闭"));
    h->addWidget(new QLabel(first.caption, bottom));
    h->addWidget(Edit1);
    h->addWidget(new QLabel(second.caption, bottom));
    h->addWidget(Edit2);
    h->addStretch(1);
    h->addWidget(BitBtn1);
    h->addWidget(BitBtn2);
    h->addWidget(BitBtn3);
    setBottomWidget(bottom);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    connect(Edit1, &QLineEdit::textChanged, this, &SearchPicker::search);
    connect(Edit2, &QLineEdit::textChanged, this, &SearchPicker::search);
    connect(BitBtn1, &QPushButton::clicked, this, &SearchPicker::choose);
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        if (m_add)
            m_add();
    });
    connect(BitBtn3, &QPushButton::clicked, this, &ListWindow::closeWindow);
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(860, 480);
}

void SearchPicker::setCaller(const QString &tag, std::function<void(const QString &)> sink)
{
    m_tag = tag;
    m_sink = std::move(sink);
}

void SearchPicker::defaultQuery()
{
    Edit1->blockSignals(true);
    Edit2->blockSignals(true);
    Edit1->clear();
    Edit2->clear();
    Edit1->blockSignals(false);
    Edit2->blockSignals(false);
    search();
    Edit1->setFocus();
}

void SearchPicker::search()
{
    QStringList lines{QStringLiteral("where %1 like :s1").arg(m_first.column)};
    Params p{{QStringLiteral("s1"), QStringLiteral("%") + Edit1->text() + QStringLiteral("%")}};
    if (!Edit2->text().trimmed().isEmpty()) {
        lines << QStringLiteral("and %1 like :s2").arg(m_second.column);
        p.insert(QStringLiteral("s2"), QStringLiteral("%") + Edit2->text() + QStringLiteral("%"));
    }
    requery(lines, p);
}

void SearchPicker::choose()
{
    if (!guardRows(m_emptyText))
        return;
    if (m_sink && m_served.contains(m_tag))
        m_sink(dataset()->fieldByName(m_key).asString());
    closeWindow();
}

bool SearchPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (enter && watched == Edit1) {
            Edit2->setFocus();
            return true;
        }
        if (enter && watched == Edit2) {
            choose();
            return true;
        }
        if (ke->key() == Qt::Key_Escape && (watched == Edit1 || watched == Edit2)) {
            closeWindow();
            return true;
        }
    }
    return ListWindow::eventFilter(watched, event);
}
