#pragma once
// Goods list: the catalogue with its stock, browsed by category; add, edit, flag, delete,
// import, view pictures, query, print and export goods.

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
    // "改标记：不打折" and "改标记：打折".
    void markNoDiscount();
    void markDiscount();
    // A click on a tree node: all goods, or those of one category.
    void showCategory(const QString &category, bool all);
};

inline QPointer<TFsp1> Fsp1;
