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
    // A category added, renamed or deleted anywhere shows at once: whoever writes the table
    // re-opens AQlb1 (the category list does, an import too). The tree rebuilds after the
    // change is done, never in the middle of it.
    auto later = [this] { QMetaObject::invokeMethod(this, &CategoryTree::refresh, Qt::QueuedConnection); };
    connect(DM1->AQlb1, &Dataset::rowAppended, this, later);
    connect(DM1->AQlb1, &Dataset::rowChanged, this, later);
    connect(DM1->AQlb1, &Dataset::reset, this, later);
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
    // Read apart from AQlb1: the category list may be showing or editing it.
    const RowSet rs = DM1->ADOC1->execute(QStringLiteral("SELECT lb FROM lb ORDER BY id"));
    QStringList names;
    for (const auto &r : rs.rows)
        names << r.at(0).toString();
    if (topLevelItemCount() == 1 && m_names == names)
        return;
    m_names = names;
    const QTreeWidgetItem *cur = currentItem();
    const QString chosen = cur && cur->parent() ? cur->text(0) : QString();
    blockSignals(true);
    clear();
    auto *root = new QTreeWidgetItem(this, {rootText()});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DriveHDIcon));
    for (const QString &name : std::as_const(names)) {
        auto *node = new QTreeWidgetItem(root, {name});
        node->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        if (!chosen.isEmpty() && name == chosen)
            setCurrentItem(node);
    }
    expandAll();
    blockSignals(false);
    // The chosen category stays chosen (and its folder open) across the rebuild.
    if (QTreeWidgetItem *now = currentItem(); now && now->parent())
        now->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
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
