// Pictures compiled into the program.
#include "shell/pictures.h"

// The resources live in a static library: nothing would pull them into the program unless
// something names their initialiser.
static void initPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

namespace Pictures {

QPixmap get(const QString &name)
{
    initPictures();
    return QPixmap(QStringLiteral(":/pictures/") + name);
}

QIcon programIcon()
{
    initPictures();
    return QIcon(QStringLiteral(":/pictures/kestrelo.png"));
}

} // namespace Pictures
