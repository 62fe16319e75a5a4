// Fszxm1, Ftjszxm1
// Income and expense items "收支项目设置": the names other income and expense entries are
// booked under, each an income or an expense item. Maintenance screen and picker at once.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"

#include <functional>

class TFszxm1 : public ListWindow
{
    Q_OBJECT
public:
    // `chooser` receives the chosen item name; the opener's class is left alone.
    explicit TFszxm1(std::function<void(const QString &)> chooser = nullptr, QWidget *parent = nullptr);

    void choose();     // 选择
    void addItem();    // 新增
    void deleteItem(); // 删除
    void defaultQuery() override;

private:
    std::function<void(const QString &)> m_chooser;
};

// "新增收支项目": class and name; an item is unique by both together. Stays open for the next.
class TFtjszxm1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjszxm1(QWidget *parent = nullptr);

protected:
    bool check() override;
    void resetForNext() override;
    void showEvent(QShowEvent *e) override;
};
