// Expiring goods window.
#include "stock/expiringgoods.h"

#include "devices/xlsxexport.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shop/expiry.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList kTitles{QStringLiteral("编码"),     QStringLiteral("商品名称"), QStringLiteral("单位"),
                          QStringLiteral("类别"),     QStringLiteral("到期日期"), QStringLiteral("剩余天数"),
                          QStringLiteral("临期数量"), QStringLiteral("库存数量"), QStringLiteral("入库日期")};

QPushButton *namedButton(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

} // namespace

TFgqsp1::TFgqsp1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fgqsp1"));
    setWindowTitle(QStringLiteral("临期商品"));
    auto *caption = new QLabel(QStringLiteral("到期天数"), this);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setAccessibleName(QStringLiteral("到期天数"));
    SpinEdit1->setRange(0, 3650);
    SpinEdit1->setSuffix(QStringLiteral(" 天内"));
    SpinEdit1->setValue(Expiry::warningDays(*DM1->ADOC1));
    caption->setBuddy(SpinEdit1);
    BB1 = namedButton(this, QStringLiteral("BB1"), QStringLiteral("刷新"));
    BB2 = namedButton(this, QStringLiteral("BB2"), QStringLiteral("导出"));
    BB3 = namedButton(this, QStringLiteral("BB3"), QStringLiteral("关闭"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto *top = new QHBoxLayout;
    top->addWidget(caption);
    top->addWidget(SpinEdit1);
    top->addWidget(BB1);
    top->addWidget(Label1, 1);
    top->addWidget(BB2);
    top->addWidget(BB3);

    Grid1 = new QTableWidget(0, int(kTitles.size()), this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setAccessibleName(QStringLiteral("临期商品"));
    Grid1->setHorizontalHeaderLabels(kTitles);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->setVisible(false);
    Grid1->verticalHeader()->setDefaultSectionSize(22);
    Grid1->horizontalHeader()->setStretchLastSection(true);
    for (const auto &[col, width] : {std::pair{0, 110}, {1, 160}, {2, 45}, {3, 70}, {4, 85}, {5, 65}, {6, 70}, {7, 70}})
        Grid1->setColumnWidth(col, width);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Grid1, 1);
    resize(880, 480);

    Command::onClick(BB1, this, &TFgqsp1::refresh);
    Command::onClick(BB2, this, &TFgqsp1::exportList);
    Command::onClick(BB3, this, &QDialog::reject);
    refresh();
}

void TFgqsp1::refresh()
{
    // The days typed here are the shop's: the dashboard and the till use them too.
    if (SpinEdit1->value() != Expiry::warningDays(*DM1->ADOC1))
        Expiry::setWarningDays(*DM1->ADOC1, SpinEdit1->value());
    const auto items = Expiry::expiring(*DM1->ADOC1, Clock::today(), SpinEdit1->value());
    Grid1->setRowCount(int(items.size()));
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    for (int r = 0; r < items.size(); ++r) {
        const Expiry::Item &i = items.at(r);
        const QString left =
            i.daysLeft < 0 ? QStringLiteral("已过期%1天").arg(-i.daysLeft) : QString::number(i.daysLeft);
        const QStringList cells{i.txm,
                                i.ppgg,
                                i.dw,
                                i.lb,
                                i.dqrq.toString(QStringLiteral("yyyy-MM-dd")),
                                left,
                                i.quantity.toPlain(),
                                i.kcsl.toPlain(),
                                i.rq};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            if (c >= 5 && c <= 7)
                item->setTextAlignment(right);
            if (i.daysLeft < 0)
                item->setForeground(Qt::red);
            Grid1->setItem(r, c, item);
        }
    }
    Label1->setText(QStringLiteral("共%1种商品").arg(items.size()));
}

void TFgqsp1::exportList()
{
    if (Grid1->rowCount() == 0) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("没有数据可导出！"));
        return;
    }
    QList<XlsxExport::Column> columns;
    for (int c = 0; c < kTitles.size(); ++c) {
        const bool number = c >= 6 && c <= 7;
        columns << XlsxExport::Column{kTitles.at(c), true, number ? XlsxExport::Kind::Number : XlsxExport::Kind::Text,
                                      number ? 4 : 2};
    }
    const auto r = XlsxExport::exportGrid(columns, Grid1->rowCount(),
                                          [this](int row, int col) { return Grid1->item(row, col)->text(); });
    if (!r.ok()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("导出失败，请检查导出文件夹是否可写！"));
        return;
    }
    XlsxExport::openWithDesktop(r.path);
    Msg::info(QStringLiteral("提示"), QStringLiteral("已导出到：") + QDir::toNativeSeparators(r.path));
}
