// Income and expense items.
#include "finance/incomeexpenseitems.h"

#include "shell/msg.h"
#include "store/datamodule.h"

#include <QLineEdit>

TFszxm1::TFszxm1(std::function<void(const QString &)> chooser, QWidget *parent)
    : ListWindow(parent), m_chooser(std::move(chooser))
{
    setObjectName(QStringLiteral("Fszxm1"));
    setWindowTitle(QStringLiteral("收支项目设置"));
    setDataset(DM1->AQszxm1, QStringLiteral("szxm"));
    setColumns(
        {{QStringLiteral("lb"), QStringLiteral("类别"), 80}, {QStringLiteral("xm"), QStringLiteral("收支项目"), 200}});
    addButton(QStringLiteral("SB33"), QStringLiteral("选择"), [this] { choose(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addItem(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteItem(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    setDoubleClick([this] { choose(); });
    setEnterRunsDoubleClick(true);
    setWindowSize(380, 420);
}

void TFszxm1::defaultQuery()
{
    requery({});
}

void TFszxm1::choose()
{
    if (!guardRows(QStringLiteral("没有项目可选择！")))
        return;
    if (m_chooser)
        m_chooser(dataset()->fieldByName(QStringLiteral("xm")).asString());
    closeWindow();
}

void TFszxm1::addItem()
{
    openForAdding();
    TFtjszxm1 e(this);
    e.exec();
    refreshStatus();
}

void TFszxm1::deleteItem()
{
    // Entries keep the item name as text; they are not touched.
    deleteCurrent(QStringLiteral("没有项目可删除！"), QStringLiteral("确定要删除此项目么？"));
}

TFtjszxm1::TFtjszxm1(QWidget *parent)
    : EditDialog(DM1->AQszxm1, QStringLiteral("szxm"), QStringLiteral("新增收支项目"), EntryMode::Add,
                 {{.name = QStringLiteral("ComboBox1"),
                   .caption = QStringLiteral("类别"),
                   .column = QStringLiteral("lb"),
                   .kind = EditField::Choice,
                   .required = QStringLiteral("类别不可为空！"),
                   .proposed = QStringLiteral("收入"),
                   .items = {QStringLiteral("收入"), QStringLiteral("支出")}},
                  {QStringLiteral("Edit1"), QStringLiteral("项目"), QStringLiteral("xm"), EditField::Text,
                   QStringLiteral("项目不可为空！")}},
                 parent)
{
    setObjectName(QStringLiteral("Ftjszxm1"));
}

// The same name may be kept once as income and once as expense.
bool TFtjszxm1::check()
{
    const RowSet rs = DM1->ADOC1->execute(QStringLiteral("select lb,xm from szxm where lb=:lb and xm=:xm"),
                                          {{QStringLiteral("lb"), text(QStringLiteral("ComboBox1")).trimmed()},
                                           {QStringLiteral("xm"), text(QStringLiteral("Edit1")).trimmed()}});
    if (!rs.isEmpty()) {
        refuse(QStringLiteral("Edit1"), QStringLiteral("警告"), QStringLiteral("项目不可重复！"), true);
        return false;
    }
    return true;
}

void TFtjszxm1::resetForNext()
{
    setText(QStringLiteral("Edit1"), QString());
    field(QStringLiteral("Edit1"))->setFocus();
}

void TFtjszxm1::showEvent(QShowEvent *e)
{
    EditDialog::showEvent(e);
    setText(QStringLiteral("ComboBox1"), QStringLiteral("收入"));
    setText(QStringLiteral("Edit1"), QString());
    field(QStringLiteral("Edit1"))->setFocus();
}
