// Fghs1, Ftjghs1, Fcxghs1, Fghs2
// Suppliers: the list, its editor, its query dialog and the supplier picker.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/querydialog.h"
#include "shell/searchpicker.h"

class TFghs1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFghs1(QWidget *parent = nullptr);
    void addSupplier();
    void editSupplier();
    void deleteSupplier();
    void querySuppliers();
    void print();
    void importSuppliers();
};

class TFtjghs1 : public EditDialog
{
    Q_OBJECT
public:
    TFtjghs1(EntryMode mode, QWidget *parent = nullptr);
};

class TFcxghs1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxghs1(ListWindow *list);
};

// Tags "tjcg" (purchase entry), "tjyffx" (payable) and "xgkc3" (restocking) get the name.
class TFghs2 : public SearchPicker
{
    Q_OBJECT
public:
    TFghs2(const QString &callerTag, std::function<void(const QString &)> sink, QWidget *parent = nullptr);
};

inline QPointer<TFghs1> Fghs1;
