#pragma once
// Category tree: the root "全部类别" and one node per category, beside goods grids.

#include <QTreeWidget>

class CategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    static QString rootText() { return QStringLiteral("全部类别"); }
    // Rebuilds the nodes from the categories table (re-opening AQlb1), in table order.
    void refresh();

signals:
    // A node was clicked: its text, and whether it is the root.
    void nodeChosen(const QString &category, bool all);
};
