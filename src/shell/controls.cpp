// Named controls.
#include "shell/controls.h"

#include <QPushButton>

QPushButton *namedButton(QWidget *parent, const QString &name, const QString &caption, int minimumWidth)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    if (minimumWidth > 0)
        b->setMinimumWidth(minimumWidth);
    return b;
}
