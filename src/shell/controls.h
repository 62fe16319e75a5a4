#pragma once
// Small makers of the named controls windows build by hand.

#include <QString>

class QPushButton;
class QWidget;

// A push button named `name` (its objectName) with `caption` as its text and accessible
// name; Enter elsewhere in the window does not press it. `minimumWidth` 0 leaves the width
// to the caption.
QPushButton *namedButton(QWidget *parent, const QString &name, const QString &caption, int minimumWidth = 0);
