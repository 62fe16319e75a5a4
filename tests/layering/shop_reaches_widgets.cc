// Must not compile: the shop's rules see Qt Core only, never a widget.
#include <QWidget>
