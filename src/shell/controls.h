#pragma once
// Small makers of the named controls windows build by hand.

#include <QString>

class QPushButton;
class QWidget;

// Names a control: `name` as its objectName, `accessible` as its accessible name.
template <typename W> W *named(W *w, const QString &name, const QString &accessible)
{
    w->setObjectName(name);
    w->setAccessibleName(accessible);
    return w;
}

// A push button named `name` (its objectName) with `caption` as its text and accessible
// name; Enter elsewhere in the window does not press it. `minimumWidth` 0 leaves the width
// to the caption.
QPushButton *namedButton(QWidget *parent, const QString &name, const QString &caption, int minimumWidth = 0);
