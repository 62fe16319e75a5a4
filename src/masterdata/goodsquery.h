// Fcxsp1
// Goods query dialog: searches the goods list ("sp") or the current-stock list ("kc") by
// code, name, category and stock sign.
#pragma once

#include "shell/querydialog.h"

class TFcxsp1 : public QueryDialog
{
    Q_OBJECT
public:
    // `mode` "sp" re-queries the goods list on AQsp1; "kc" the stock list on AQkcfx1, whose
    // third and fifth status panels take the quantity and value totals.
    TFcxsp1(ListWindow *list, const QString &mode);

    QString mode() const { return m_mode; }
    QStringList conditions(Params *params) const override;
    void query() override;

private:
    QString m_mode;
};
