// Ftjcklx1, Fcxrk1, Frkfx1, Frklx1, Fcklx1
// Other stock-in "其他入库": goods entering stock without a purchase, classified by a type the
// operator keeps. The list, its entry dialog, the type list and the query dialog are written
// once for both directions; the stock-out side (stockoutlist.h) derives its windows from these.
#pragma once

#include "masterdata/namelist.h"
#include "shell/editdialog.h"
#include "shell/querydialog.h"
#include "shop/otherstock.h"
#include "stock/otherstockentry.h"
#include "stock/stocklist.h"

#include <functional>

// The list of one direction: today's records by default, add, change after 反审, delete,
// query, print and export.
class OtherStockList : public StockList
{
    Q_OBJECT
public:
    OtherStockList(OtherStock::Kind kind, QWidget *parent = nullptr);

    OtherStock::Kind kind() const { return m_kind; }
    // A stocktake's rows are taken back or deleted with their stocktake only.
    void deleteRecord() override;

protected:
    void openQuery() override;
    void printRows() override;
    void takeBack() override;

private:
    OtherStock::Kind m_kind;
};

// Type list "入库类型设置" / "出库类型设置": keeps the types and picks one for the dialog.
class OtherStockTypes : public TNameList
{
    Q_OBJECT
public:
    OtherStockTypes(OtherStock::Kind kind, std::function<void(const QString &)> chooser, QWidget *parent = nullptr);
    static NameListSpec spec(OtherStock::Kind kind);
    void addName() override;

private:
    OtherStock::Kind m_kind;
};

// Add-type dialog: one field; its kind label decides the table. Stays open for the next type.
class TFtjcklx1 : public EditDialog
{
    Q_OBJECT
public:
    TFtjcklx1(OtherStock::Kind kind, QWidget *parent = nullptr);
};

// Query dialog of both lists, told by its tag ("rkfx" or "ckfx") which one it serves.
class TFcxrk1 : public QueryDialog
{
    Q_OBJECT
public:
    TFcxrk1(OtherStockList *list, const QString &tag);
    QString tag() const { return m_tag; }
    QStringList conditions(Params *params) const override;

private:
    QString m_tag;
};

class TFrkfx1 : public OtherStockList
{
    Q_OBJECT
public:
    explicit TFrkfx1(QWidget *parent = nullptr);

protected:
    void openEntry(EntryMode mode) override;
};

// The type lists of the two directions.
class TFrklx1 : public OtherStockTypes
{
    Q_OBJECT
public:
    explicit TFrklx1(std::function<void(const QString &)> chooser = nullptr, QWidget *parent = nullptr);
};
class TFcklx1 : public OtherStockTypes
{
    Q_OBJECT
public:
    explicit TFcklx1(std::function<void(const QString &)> chooser = nullptr, QWidget *parent = nullptr);
};

inline QPointer<TFrkfx1> Frkfx1;
