// Member picker hand-off.
#include "memberpick.h"

void pickMember(const QString &callerTag, QWidget *parent, std::function<void(const QString &)> sink)
{
    Q_UNUSED(callerTag);
    Q_UNUSED(parent);
    Q_UNUSED(sink);
}
