// Label dialog.
#include "masterdata/labeldialog.h"

#include "masterdata/goodslabels.h"
#include "reports/report.h"
#include "shell/command.h"
#include "shell/editdialog.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "store/dataset.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The sheet chosen last, for the rest of the run.
int g_lastSheet = 0;
constexpr int kMostCopies = 999;

// Dataset rows by goods id.
QHash<qint64, int> rowsById(Dataset *goods)
{
    QHash<qint64, int> rows;
    if (!goods || !goods->active())
        return rows;
    const int idCol = goods->fieldIndex(QStringLiteral("id"));
    for (int r = 0; r < goods->recordCount(); ++r)
        rows.insert(goods->valueAt(r, idCol).toLongLong(), r);
    return rows;
}

} // namespace

TFbq1::TFbq1(Dataset *goods, const QList<qint64> &selected, const QList<qint64> &listed, QWidget *parent)
    : QDialog(parent), m_goods(goods), m_selected(selected), m_listed(listed)
{
    setObjectName(QStringLiteral("Fbq1"));
    setWindowTitle(QStringLiteral("打印标签"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    RB1 = new QRadioButton(QStringLiteral("选中的商品（%1种）").arg(selected.size()), this);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("列出的全部商品（%1种）").arg(listed.size()), this);
    RB2->setObjectName(QStringLiteral("RB2"));
    // One selected row is just the cursor: then all listed goods are meant.
    (selected.size() > 1 ? RB1 : RB2)->setChecked(true);
    RB1->setEnabled(!selected.isEmpty());

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("标签规格"));
    for (const LabelSheet &s : labelSheets())
        ComboBox1->addItem(s.name);
    ComboBox1->setCurrentIndex(g_lastSheet);

    Edit1 = new NumberEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("每种数量"));
    Edit1->setBlankValue(QStringLiteral("1"));
    Edit1->setText(QStringLiteral("1"));

    STts = new QLabel(this);
    STts->setObjectName(QStringLiteral("STts"));
    STts->setStyleSheet(QStringLiteral("color: #b00000"));
    STts->setWordWrap(true);

    BitBtn3 = new QPushButton(QStringLiteral("生成店内码"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAccessibleName(BitBtn3->text());
    BitBtn3->setAutoDefault(false);

    auto *form = new QFormLayout;
    auto *which = new QVBoxLayout;
    which->addWidget(RB1);
    which->addWidget(RB2);
    form->addRow(QStringLiteral("商品"), which);
    form->addRow(QStringLiteral("标签规格"), ComboBox1);
    form->addRow(QStringLiteral("每种数量"), Edit1);

    QHBoxLayout *buttons = saveCloseRow(this, &BitBtn1, &BitBtn2);
    BitBtn1->setText(QStringLiteral("预览"));
    BitBtn1->setAccessibleName(BitBtn1->text());
    buttons->insertWidget(0, BitBtn3);

    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(STts);
    v->addSpacing(8);
    v->addLayout(buttons);

    connect(RB1, &QRadioButton::toggled, this, [this] { refreshNote(); });
    Command::onClick(BitBtn1, this, [this] { preview(); });
    Command::on(Edit1, &QLineEdit::returnPressed, this, [this] { preview(); });
    Command::onClick(BitBtn2, this, &QDialog::reject);
    Command::onClick(BitBtn3, this, [this] { generateCodes(); });
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [](int i) { g_lastSheet = std::max(0, i); });
    setMinimumWidth(340);
    refreshNote();
    Edit1->setFocus();
    Edit1->selectAll();
}

QList<qint64> TFbq1::chosenIds() const
{
    return RB1->isChecked() ? m_selected : m_listed;
}

QList<GoodsLabel> TFbq1::chosenGoods() const
{
    const QHash<qint64, int> rows = rowsById(m_goods);
    QList<GoodsLabel> out;
    for (qint64 id : chosenIds()) {
        const auto r = rows.constFind(id);
        if (r == rows.constEnd())
            continue;
        auto text = [&](const char *c) { return m_goods->textAt(*r, QLatin1String(c)); };
        out << GoodsLabel{text("txm"), text("ppgg"), text("dw"),
                          Money::fromVariant(m_goods->valueAt(*r, m_goods->fieldIndex(QStringLiteral("xj"))))};
    }
    return out;
}

void TFbq1::refreshNote()
{
    int missing = 0;
    for (const GoodsLabel &g : chosenGoods())
        missing += needsStoreCode(g.txm) ? 1 : 0;
    STts->setText(missing ? QStringLiteral("其中%1种商品没有可打印的条码，可先生成店内码。").arg(missing) : QString());
    STts->setVisible(missing > 0);
    BitBtn3->setEnabled(missing > 0);
}

std::unique_ptr<Report> TFbq1::buildReport()
{
    if (!Edit1->checkForSave())
        return nullptr;
    const Money copies = Edit1->value();
    if (copies < Money(1) || copies > Money(kMostCopies) || copies.raw() % Money::Scale != 0) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("每种数量必须是1到%1之间的整数！").arg(kMostCopies));
        Edit1->setFocus();
        return nullptr;
    }
    QList<GoodsLabel> goods = chosenGoods();
    const qsizetype all = goods.size();
    goods.removeIf([](const GoodsLabel &g) { return needsStoreCode(g.txm); });
    if (goods.isEmpty()) {
        Msg::warn(QStringLiteral("警告"), all ? QStringLiteral("所选商品都没有可打印的条码，请先生成店内码！")
                                              : QStringLiteral("没有商品可打印标签！"));
        return nullptr;
    }
    if (goods.size() < all &&
        !Msg::okCancel(QStringLiteral("提示"),
                       QStringLiteral("有%1种商品没有可打印的条码，不打印它们的标签。\n\n继续打印其余商品的标签吗？")
                           .arg(all - goods.size())))
        return nullptr;
    return labelReport(labelSheets().at(std::max(0, ComboBox1->currentIndex())), goods,
                       int(copies.raw() / Money::Scale));
}

void TFbq1::preview()
{
    std::unique_ptr<Report> report = buildReport();
    if (!report)
        return;
    report->previewModal(this);
}

void TFbq1::generateCodes()
{
    generateStoreCodes(m_goods, chosenIds());
    refreshNote();
}

int TFbq1::generateStoreCodes(Dataset *goods, const QList<qint64> &ids)
{
    if (!goods || !goods->active())
        return 0;
    const QHash<qint64, int> rows = rowsById(goods);
    QList<qint64> want;
    for (qint64 id : ids)
        if (const auto r = rows.constFind(id);
            r != rows.constEnd() && needsStoreCode(goods->textAt(*r, QStringLiteral("txm"))))
            want << id;
    if (want.isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("所选商品都已有条码，无须生成店内码！"));
        return 0;
    }
    Connection &db = goods->connection();
    // A goods row is known by name, code and unit together: records that name it by its old
    // code would no longer find it (cancelling an audit gives stock back by that key).
    const QList<qint64> named = goodsWithRecords(db, want);
    if (!named.isEmpty()) {
        const bool all = Msg::yesNo(
            QStringLiteral("提示"),
            QStringLiteral("有%1种商品已有进货、出入库或销售记录，这些记录仍用原编码，改编码后将与商品对不上。\n\n"
                           "仍要为这些商品生成店内码吗？选“否”只为其余商品生成。")
                .arg(named.size()));
        if (!all)
            want.removeIf([&](qint64 id) { return named.contains(id); });
    }
    if (want.isEmpty())
        return 0;
    assignStoreCodes(db, want);

    // Show the new codes: the same statement again, in the same order, on the same goods.
    const QString sort = goods->sort();
    const int idCol = goods->fieldIndex(QStringLiteral("id"));
    const qint64 current = goods->recNo() >= 0 ? goods->valueAt(goods->recNo(), idCol).toLongLong() : -1;
    goods->close();
    goods->open();
    if (!sort.isEmpty())
        goods->setSort(sort);
    const QHash<qint64, int> after = rowsById(goods);
    if (const auto r = after.constFind(current); r != after.constEnd())
        goods->setRecNo(*r);
    Msg::info(QStringLiteral("提示"), QStringLiteral("已为%1种商品生成店内码！").arg(want.size()));
    return int(want.size());
}
