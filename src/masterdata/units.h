// Fdw1
// Units window: keeps the units of measure and picks one for the goods or gift editor.
#pragma once

#include "masterdata/namelist.h"

class TFdw1 : public TNameList
{
    Q_OBJECT
public:
    // Caller tags "tjsp" (goods editor) and "tjzp" (gift editor) get the chosen unit through
    // `chooser`; with any other tag nothing is written.
    explicit TFdw1(const QString &callerTag, std::function<void(const QString &)> chooser = nullptr,
                   QWidget *parent = nullptr);
    static NameListSpec spec();
    QString callerTag() const { return m_tag; }

private:
    QString m_tag;
};
