// Fsp1
// Goods list: the catalogue with its stock, browsed by category; add, edit, flag, delete,
// import, view pictures, query, print and export goods.
#pragma once

#include "shell/listwindow.h"

class CategoryTree;

class TFsp1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFsp1(QWidget *parent = nullptr);

    CategoryTree *TreeView1;

    void addGoods();
    void editGoods();
    void deleteGoods();
    void viewPicture();
    void importGoods();
    void queryGoods();
    void print();
    // "打印标签": labels for the selected or all listed goods.
    void printLabels();
    // "生成店内码": in-store codes for the selected goods that carry no printable code.
    void generateStoreCodes();
    // Goods ids of the selected rows, and of every listed row, in the list's order.
    QList<qint64> selectedIds() const;
    QList<qint64> listedIds() const;
    // "改标记：不打折" and "改标记：打折".
    void markNoDiscount();
    void markDiscount();
    // A click on a tree node: all goods, or those of one category.
    void showCategory(const QString &category, bool all);
};

inline QPointer<TFsp1> Fsp1;
