// Units window.
#include "masterdata/units.h"

#include "store/datamodule.h"

NameListSpec TFdw1::spec()
{
    return {QStringLiteral("Fdw1"),     QStringLiteral("计量单位设置"), DM1->AQdw1,
            QStringLiteral("dw"),       QStringLiteral("dw"),           QStringLiteral("计量单位"),
            QStringLiteral("单位"),     QStringLiteral("Ftjdw1"),       QStringLiteral("新增计量单位"),
            QStringLiteral("修改计量单位"), false};
}

TFdw1::TFdw1(const QString &callerTag, std::function<void(const QString &)> chooser, QWidget *parent)
    : TNameList(spec(), parent), m_tag(callerTag)
{
    if (callerTag == QLatin1String("tjsp") || callerTag == QLatin1String("tjzp"))
        m_chooser = std::move(chooser);
}
