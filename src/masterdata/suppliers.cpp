// Suppliers.
#include "masterdata/suppliers.h"

#include "masterdata/listimport.h"
#include "reports/listreport.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QVector<GridColumn> supplierColumns()
{
    return {{"mc", "名称", 150},       {"lxr", "联系人", 70},     {"lxdh", "联系方式", 100},
            {"lxcz", "传真号码", 100}, {"lxdz", "联系地址", 160}, {"yb", "邮政编码", 60},
            {"yhmc", "开户银行", 100}, {"yhzh", "银行帐号", 130}, {"bz", "备注", 120}};
}

} // namespace

TFghs1::TFghs1(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("Fghs1"));
    setWindowTitle(QStringLiteral("厂商资料"));
    setDataset(DM1->AQghs1, QStringLiteral("ghs"));
    setColumns(supplierColumns());
    addButton(QStringLiteral("SB33"), QStringLiteral("导入"), [this] { importSuppliers(); });
    addButton(QStringLiteral("SB44"), QStringLiteral("新增"), [this] { addSupplier(); });
    addButton(QStringLiteral("SB55"), QStringLiteral("修改"), [this] { editSupplier(); });
    addButton(QStringLiteral("SB66"), QStringLiteral("删除"), [this] { deleteSupplier(); });
    addButton(QStringLiteral("SB77"), QStringLiteral("查询"), [this] { querySuppliers(); });
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { print(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });
    addPopup(QStringLiteral("删除"), [this] { deleteSupplier(); }, QStringLiteral("N1"));
    setDoubleClick([this] { editSupplier(); });
    setEnterAsTab(true);
    setWindowSize(900, 520);
}

void TFghs1::addSupplier()
{
    openForAdding();
    TFtjghs1 e(EntryMode::Add, this);
    e.exec();
    refreshStatus();
}

void TFghs1::editSupplier()
{
    if (!guardRows(QStringLiteral("没有数据可修改，请先查询！")))
        return;
    TFtjghs1 e(EntryMode::Change, this);
    e.exec();
}

void TFghs1::deleteSupplier()
{
    deleteCurrent(QStringLiteral("没有数据可删除，请先查询！"), QStringLiteral("确定要删除此厂商么？"));
}

void TFghs1::querySuppliers()
{
    TFcxghs1 q(this);
    q.exec();
}

void TFghs1::print()
{
    if (!guardRows(QStringLiteral("没有数据可打印，请先查询！")))
        return;
    ListReports::printList(ListReports::suppliers(), dataset(), panelTexts(), this);
}

void TFghs1::importSuppliers()
{
    if (!guardOpen())
        return;
    importInto(this, QStringLiteral("ghs"));
}

TFtjghs1::TFtjghs1(EntryMode mode, QWidget *parent)
    : EditDialog(DM1->AQghs1, QStringLiteral("ghs"),
                 mode == EntryMode::Add ? QStringLiteral("新增厂商资料") : QStringLiteral("修改厂商资料"), mode,
                 {{"Edit1", "　　名称", "mc", EditField::Text, "名称不可为空！", "厂商不可重复！"},
                  {"Edit2", "　联系人", "lxr"},
                  {"Edit3", "联系方式", "lxdh"},
                  {"Edit4", "联系地址", "lxdz"},
                  {"Edit5", "传真号码", "lxcz"},
                  {.name = "Edit6", .caption = "邮政编码", .column = "yb", .kind = EditField::Digits, .maxLength = 6},
                  {"Edit7", "开户银行", "yhmc"},
                  {"Edit8", "银行帐号", "yhzh"},
                  {"Edit9", "备注说明", "bz"}},
                 parent)
{
    setObjectName(QStringLiteral("Ftjghs1"));
    auto *note = new QLabel(QStringLiteral("带＊为必填项"), this);
    note->setObjectName(QStringLiteral("Label10"));
    note->setStyleSheet(QStringLiteral("color: #a00;"));
    m_form->addWidget(note, 0, 2, Qt::AlignRight | Qt::AlignTop);
}

TFcxghs1::TFcxghs1(ListWindow *list)
    : QueryDialog(list, {{"Edit1", "　　名称", "mc"}, {"Edit2", "　联系人", "lxr"}, {"Edit3", "联系方式", "lxdh"},
                         {"Edit4", "联系地址", "lxdz"}})
{
    setObjectName(QStringLiteral("Fcxghs1"));
}

TFghs2::TFghs2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent)
    : SearchPicker(DM1->AQghs1, QStringLiteral("ghs"), {QStringLiteral("按厂商名称名称"), QStringLiteral("mc")},
                   {QStringLiteral("按联系地址查询"), QStringLiteral("lxdz")}, QStringLiteral("mc"),
                   QStringLiteral("没有厂商可选择！"), parent)
{
    setObjectName(QStringLiteral("Fghs2"));
    setWindowTitle(QStringLiteral("选择厂商资料"));
    setColumns(supplierColumns());
    setServedTags({QStringLiteral("tjcg"), QStringLiteral("tjyffx"), QStringLiteral("xgkc3")});
    setCaller(callerTag, std::move(sink));
    setAddAction([this] {
        TFtjghs1 e(EntryMode::Add, this);
        e.exec();
    });
}
