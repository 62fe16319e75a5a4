// Category and unit windows.
#include "masterdata/namelist.h"

#include "shell/msg.h"

TNameList::TNameList(const NameListSpec &spec, QWidget *parent) : ListWindow(parent), m_spec(spec)
{
    setObjectName(spec.objectName);
    setWindowTitle(spec.title);
    setDataset(spec.dataset, spec.table);
    setColumns({{spec.column, spec.columnTitle, 220}});
    setSortable(spec.sortable);
    auto addChoose = [this] { addButton(QStringLiteral("SB33"), QStringLiteral("选择"), [this] { choose(); }); };
    if (spec.chooseFirst)
        addChoose();
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addName(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteName(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    if (!spec.chooseFirst)
        addChoose();
    if (spec.contextMenu) {
        if (!spec.editTitle.isEmpty())
            addPopup(QStringLiteral("修改"), [this] { editName(); });
        addPopup(QStringLiteral("删除"), [this] { deleteName(); });
    }
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(360, 420);
}

void TNameList::defaultQuery()
{
    requery({});
}

void TNameList::choose()
{
    if (!guardRows(QStringLiteral("没有%1可选择！").arg(m_spec.thing)))
        return;
    if (m_chooser)
        m_chooser(dataset()->fieldByName(m_spec.column).asString());
    closeWindow();
}

void TNameList::addName()
{
    openForAdding();
    TNameEditor e(m_spec, EntryMode::Add, this);
    e.exec();
    refreshStatus();
}

void TNameList::editName()
{
    if (!guardRows(QStringLiteral("没有%1可修改！").arg(m_spec.thing)))
        return;
    TNameEditor e(m_spec, EntryMode::Change, this);
    e.exec();
}

void TNameList::deleteName()
{
    deleteCurrent(QStringLiteral("没有%1可删除！").arg(m_spec.thing),
                  QStringLiteral("确定要删除此%1么？").arg(m_spec.thing));
}

TNameEditor::TNameEditor(const NameListSpec &spec, EntryMode mode, QWidget *parent)
    : EditDialog(spec.dataset, spec.table, mode == EntryMode::Add ? spec.addTitle : spec.editTitle, mode,
                 {{QStringLiteral("Edit1"), spec.thing, spec.column, EditField::Text,
                   spec.thing + QStringLiteral("不可为空！"), spec.thing + QStringLiteral("不可重复！")}},
                 parent)
{
    setObjectName(spec.editorName);
}
