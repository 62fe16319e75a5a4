#pragma once
// Category tree: the root "全部类别" and one node per category, beside goods grids.

#include <QTreeWidget>

class Dataset;

class CategoryTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CategoryTree(QWidget *parent = nullptr);

    static QString rootText() { return QStringLiteral("全部类别"); }
    // Rebuilds the nodes from the categories table, in table order, keeping the chosen one.
    // Runs by itself whenever the categories change.
    void refresh();
    // Re-queries a goods dataset for a clicked node: every row, or those of one category.
    static void showCategory(Dataset *goods, const QString &category, bool all);

signals:
    // A node was clicked: its text, and whether it is the root.
    void nodeChosen(const QString &category, bool all);

private:
    QStringList m_names; // the categories shown
};
