// Category tree.
#include "masterdata/categorytree.h"

#include "store/datamodule.h"

#include <QHeaderView>
#include <QStyle>

CategoryTree::CategoryTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("TreeView1"));
    setAccessibleName(QStringLiteral("商品类别"));
    setHeaderHidden(true);
    setColumnCount(1);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        emit nodeChosen(item->text(0), item->parent() == nullptr);
    });
    // The selected category shows an open folder.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *cur, QTreeWidgetItem *prev) {
        if (prev && prev->parent())
            prev->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        if (cur && cur->parent())
            cur->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    });
}

void CategoryTree::refresh()
{
    clear();
    auto *root = new QTreeWidgetItem(this, {rootText()});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    Dataset *lb = DM1->AQlb1;
    lb->close();
    lb->sqlClear();
    lb->sqlAdd(QStringLiteral("SELECT * FROM lb order by id"));
    lb->open();
    for (int i = 0; i < lb->recordCount(); ++i) {
        auto *node = new QTreeWidgetItem(root, {lb->textAt(i, QStringLiteral("lb"))});
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
    }
    expandAll();
}

void CategoryTree::showCategory(Dataset *goods, const QString &category, bool all)
{
    goods->disableControls();
    try {
        goods->sqlClear();
        goods->sqlAdd(QStringLiteral("select * from sp"));
        if (!all)
            goods->sqlAdd(QStringLiteral("where lb=:lb"), {{QStringLiteral("lb"), category}});
        goods->open();
    } catch (...) {
        goods->enableControls();
        throw;
    }
    goods->enableControls();
}
