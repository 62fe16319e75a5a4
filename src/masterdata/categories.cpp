// Categories window.
#include "masterdata/categories.h"

#include "store/datamodule.h"

NameListSpec TFlb1::spec()
{
    return {QStringLiteral("Flb1"),     QStringLiteral("商品类别设置"), DM1->AQlb1,
            QStringLiteral("lb"),       QStringLiteral("lb"),           QStringLiteral("类别"),
            QStringLiteral("类别"),     QStringLiteral("Ftjlb1"),       QStringLiteral("新增商品类别"),
            QStringLiteral("修改商品类别"), true};
}

TFlb1::TFlb1(std::function<void(const QString &)> chooser, QWidget *parent) : TNameList(spec(), parent)
{
    m_chooser = std::move(chooser);
}
