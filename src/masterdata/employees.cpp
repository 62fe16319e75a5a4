// Employees.
#include "masterdata/employees.h"

#include "store/datamodule.h"

namespace {

QVector<GridColumn> employeeColumns()
{
    return {{"xm", "姓名", 80},   {"xb", "性别", 40},      {"zw", "职务", 80},
            {"bm", "部门", 80},   {"dh", "电话", 100},     {"dz", "住址", 160},
            {"jbgz", "基本工资", 70}, {"sfz", "身份证号", 150}, {"bz", "备注", 120}};
}

} // namespace

TFyg1::TFyg1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fyg1"));
    setWindowTitle(QStringLiteral("员工资料"));
    setDataset(DM1->AQyg1, QStringLiteral("yg"));
    setColumns(employeeColumns());
    addButton(QStringLiteral("SB66"), QStringLiteral("新增"), [this] { addEmployee(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("修改"), [this] { editEmployee(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("删除"), [this] { deleteEmployee(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(QStringLiteral("删除"), [this] { deleteEmployee(); }, QStringLiteral("N1"));
    setDoubleClick([this] { editEmployee(); });
    setEnterAsTab(true);
    setWindowSize(900, 480);
}

void TFyg1::addEmployee()
{
    openForAdding();
    TFtjyg1 e(EntryMode::Add, this);
    e.exec();
    refreshStatus();
}

void TFyg1::editEmployee()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjyg1 e(EntryMode::Change, this);
    e.exec();
}

void TFyg1::deleteEmployee()
{
    deleteCurrent(QStringLiteral("没有数据可删除，请先查询！"), QStringLiteral("确定要删除此员工么？"));
}

TFtjyg1::TFtjyg1(EntryMode mode, QWidget *parent)
    : EditDialog(
          DM1->AQyg1, QStringLiteral("yg"),
          mode == EntryMode::Add ? QStringLiteral("新增员工资料") : QStringLiteral("修改员工资料"), mode,
          {{"Edit1", "　　姓名", "xm", EditField::Text, "姓名不可为空！", "员工不可重复！"},
           {.name = "ComboBox1",
            .caption = "　　性别",
            .column = "xb",
            .kind = EditField::EditableChoice,
            .required = "性别不可为空！",
            .proposed = "男",
            .items = {QStringLiteral("男"), QStringLiteral("女")}},
           {"Edit2", "　　职务", "zw"},
           {"Edit3", "　　部门", "bm"},
           {"Edit4", "　　电话", "dh"},
           {"Edit5", "　　住址", "dz"},
           {.name = "Edit6", .caption = "基本工资", .column = "jbgz", .kind = EditField::Number, .proposed = "0"},
           {"Edit7", "身份证号", "sfz", EditField::Digits},
           {"Edit8", "备注说明", "bz"}},
          parent)
{
    setObjectName(QStringLiteral("Ftjyg1"));
}

void TFtjyg1::resetForNext()
{
    // The sex stays as it was for the next employee.
    const QString sex = text(QStringLiteral("ComboBox1"));
    EditDialog::resetForNext();
    setText(QStringLiteral("ComboBox1"), sex);
}

QStringList TFyg2::servedTags()
{
    return {QStringLiteral("tjxs"),   QStringLiteral("tjcg"),   QStringLiteral("tjrk"),   QStringLiteral("tjck"),
            QStringLiteral("tjdui"),  QStringLiteral("tjyffx"), QStringLiteral("tjysfx"), QStringLiteral("tjfkfx"),
            QStringLiteral("tjskfx"), QStringLiteral("tjszfx")};
}

TFyg2::TFyg2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent)
    : SearchPicker(DM1->AQyg1, QStringLiteral("yg"), {QStringLiteral("　　按姓名查询"), QStringLiteral("xm")},
                   {QStringLiteral("　　按部门查询"), QStringLiteral("bm")}, QStringLiteral("xm"),
                   QStringLiteral("没有员工可选择！"), parent)
{
    setObjectName(QStringLiteral("Fyg2"));
    setWindowTitle(QStringLiteral("选择员工资料"));
    setColumns(employeeColumns());
    setServedTags(servedTags());
    setCaller(callerTag, std::move(sink));
    setAddAction([this] {
        TFtjyg1 e(EntryMode::Add, this);
        e.exec();
    });
}
