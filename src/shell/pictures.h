#pragma once
// Pictures compiled into the program: the program icon and the navigation map's drawings.

#include <QIcon>
#include <QPixmap>

namespace Pictures {
// A picture by its resource name ("navbanner.png").
QPixmap get(const QString &name);
// The program's own icon, for the application and every window in the frame.
QIcon programIcon();
} // namespace Pictures
