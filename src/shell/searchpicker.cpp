// Search picker.
#include "shell/searchpicker.h"
#include "shell/command.h"

#include <QLineEdit>

SearchPicker::SearchPicker(Dataset *ds, const QString &table, const PickerSearch &first, const PickerSearch &second,
                           const QString &keyColumn, const QString &emptyText, QWidget *parent)
    : ListWindow(parent), m_first(first), m_second(second), m_key(keyColumn), m_emptyText(emptyText)
{
    setDataset(ds, table);
    setToolbarVisible(false);
    setStatusVisible(false);
    auto *bar = new SearchBar(first.caption, second.caption, this);
    Edit1 = bar->Edit1;
    Edit2 = bar->Edit2;
    BitBtn1 = bar->BitBtn1;
    BitBtn2 = bar->BitBtn2;
    BitBtn3 = bar->BitBtn3;
    setBottomWidget(bar);
    Command::on(bar, &SearchBar::changed, this, &SearchPicker::search);
    Command::on(bar, &SearchBar::choose, this, &SearchPicker::choose);
    Command::on(bar, &SearchBar::addNew, this, [this] {
        if (m_add)
            m_add();
    });
    Command::on(bar, &SearchBar::closeRequested, this, &ListWindow::closeWindow);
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
    qobject_cast<SearchBar *>(Edit1->parentWidget())->clearQuietly();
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
