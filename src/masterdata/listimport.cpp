// Import from a list window.
#include "masterdata/listimport.h"

#include "masterdata/spreadsheetimport.h"
#include "shell/listwindow.h"

void importInto(ListWindow *list, const QString &mode)
{
    TFdr1 d(list);
    d.setupForMode(mode);
    QObject::connect(&d, &TFdr1::imported, list, [list] { list->refreshStatus(); });
    d.exec();
}
