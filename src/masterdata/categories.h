// Flb1
// Categories window: keeps the goods categories and picks one for the goods editor.
#pragma once

#include "masterdata/namelist.h"

class TFlb1 : public TNameList
{
    Q_OBJECT
public:
    // `chooser` receives the chosen category (the goods editor's category field).
    explicit TFlb1(std::function<void(const QString &)> chooser = nullptr, QWidget *parent = nullptr);
    static NameListSpec spec();
};
