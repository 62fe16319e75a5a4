#pragma once
// Name list: the one-column list windows of categories and units — maintenance screen and
// picker at once, shown modally, with their small add/change editor.

#include "shell/editdialog.h"
#include "shell/listwindow.h"

class QLineEdit;

// What differs between the categories and the units window.
struct NameListSpec
{
    QString objectName;  // "Flb1"
    QString title;       // "商品类别设置"
    Dataset *dataset;    // AQlb1
    QString table;       // "lb"
    QString column;      // "lb"
    QString columnTitle; // "类别"
    QString thing;       // "类别" / "单位", used in the messages
    QString editorName;  // "Ftjlb1"
    QString addTitle;    // "新增商品类别"
    QString editTitle;   // "修改商品类别"
    bool sortable;
    // The stock-in and stock-out type lists put "选择" last and have no context menu.
    bool chooseFirst = true;
    bool contextMenu = true;
};

class TNameList : public ListWindow
{
    Q_OBJECT
public:
    TNameList(const NameListSpec &spec, QWidget *parent = nullptr);

    // "选择": writes the current name through the chooser and closes.
    void choose();
    virtual void addName();
    void editName();
    void deleteName();
    void defaultQuery() override;

protected:
    // Writes the chosen name where the opener wants it; empty writes nothing.
    std::function<void(const QString &)> m_chooser;

private:
    NameListSpec m_spec;
};

// Category and unit editor: one field, "保存" and "关闭".
class TNameEditor : public EditDialog
{
    Q_OBJECT
public:
    TNameEditor(const NameListSpec &spec, EntryMode mode, QWidget *parent = nullptr);
};
