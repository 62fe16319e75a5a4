// Member picker hand-off.
#include "sales/memberpick.h"

#include "masterdata/members.h"

void pickMember(const QString &callerTag, QWidget *parent, std::function<void(const QString &)> sink)
{
    TFkh2 picker(callerTag, std::move(sink), parent);
    picker.exec();
}
