// Stocktake windows.
#include "stock/stocktake.h"

#include "devices/xlsxreader.h"
#include "masterdata/categories.h"
#include "reports/listreport.h"
#include "shell/command.h"
#include "shell/frame.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "shop/stocktake.h"
#include "store/datamodule.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>

namespace {

const QString kWarn = QStringLiteral("警告");
const QString kNote = QStringLiteral("提示");
const Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
// What the counting window shows.
const QString kCountedView = QStringLiteral("已盘商品");
const QString kAllView = QStringLiteral("全部商品");
const QString kNotCountedView = QStringLiteral("未盘商品");
const QString kDifferenceView = QStringLiteral("差异商品");

QString operatorName()
{
    return Session::STyhm;
}

bool mayViewStockPrices()
{
    return Session::STkcjg == QStringLiteral("显示价格");
}

} // namespace

const ListReportSpec &TFpd2::differenceReport()
{
    static const ListReportSpec s{QStringLiteral("Fdypd1"),
                                  QStringLiteral("库存盘点表"),
                                  {{QStringLiteral("编码"), QStringLiteral("txm"), 'C', 3},
                                   {QStringLiteral("商品名称"), QStringLiteral("ppgg"), 'L', 4},
                                   {QStringLiteral("单位"), QStringLiteral("dw"), 'C', 1.1},
                                   {QStringLiteral("账面数量"), QStringLiteral("zmsl"), 'R', 1.6},
                                   {QStringLiteral("盘点数量"), QStringLiteral("pdsl"), 'R', 1.6},
                                   {QStringLiteral("差异数量"), QStringLiteral("cysl"), 'R', 1.6},
                                   {QStringLiteral("成本价"), QStringLiteral("cbjg"), 'R', 1.5},
                                   {QStringLiteral("差异金额"), QStringLiteral("cyje"), 'R', 1.8},
                                   {QStringLiteral("盈亏"), QStringLiteral("yk"), 'C', 1.1}},
                                  {{QStringLiteral("e1"), 5, 1}, {QStringLiteral("e2"), 7, 2}},
                                  QStringLiteral("差异合计")};
    return s;
}

namespace {

// A handheld's workbook: the first sheet, code in column A and count in column B.
QList<Stocktake::CountRow> readWorkbook(const QString &path, QString *error)
{
    XlsxReader reader;
    QList<Stocktake::CountRow> rows;
    if (!reader.open(path)) {
        *error = reader.errorString();
        return rows;
    }
    for (int r = 1; r <= reader.rowCount(); ++r) {
        const Stocktake::CountRow row{r, reader.text(r, 1).trimmed(), reader.text(r, 2).trimmed()};
        if (row.code.isEmpty() && row.count.isEmpty())
            continue;
        if (rows.isEmpty() && Stocktake::isHeading(row))
            continue;
        rows << row;
    }
    return rows;
}

} // namespace

// ---- list --------------------------------------------------------------------------------

TFpd1::TFpd1(QWidget *parent)
    : DocumentList(parent), m_ds(new Dataset(*DM1->ADOC1, QStringLiteral("AQpd1"), QStringLiteral("pd"),
                                             QStringLiteral("SELECT * FROM pd"), this))
{
    setObjectName(QStringLiteral("Fpd1"));
    setWindowTitle(QStringLiteral("库存盘点"));
    setDataset(m_ds, QStringLiteral("pd"));
    setColumns({{QStringLiteral("dh"), QStringLiteral("盘点单号"), 120},
                {QStringLiteral("rq"), QStringLiteral("日期"), 85},
                {QStringLiteral("lbfw"), QStringLiteral("盘点范围"), 160},
                {QStringLiteral("zt"), QStringLiteral("状态"), 60},
                {QStringLiteral("czy"), QStringLiteral("操作员"), 70},
                {QStringLiteral("kssj"), QStringLiteral("开始时间"), 145},
                {QStringLiteral("shsj"), QStringLiteral("审核时间"), 145},
                {QStringLiteral("shr"), QStringLiteral("审核人"), 70},
                {QStringLiteral("bz"), QStringLiteral("备注"), 160}});
    addLegend(DatasetModel::lightGreen(), QStringLiteral("盘点中"));
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.lightGreen = ds.textAt(row, QStringLiteral("zt")) == Stocktake::Counting;
        return c;
    });
    declareCommands(true);
    button(QStringLiteral("SB55"))->setText(QStringLiteral("盘点"));
    button(QStringLiteral("SB55"))->setAccessibleName(QStringLiteral("盘点"));
    setCountStatus();
    setOrderLine(QStringLiteral("order by id desc"));
    setWindowSize(1000, 560);
}

void TFpd1::defaultQuery()
{
    requery({});
}

void TFpd1::openQuery()
{
    defaultQuery();
}

void TFpd1::printRows()
{
    static const ListReportSpec list{QStringLiteral("Fdypd2"),
                                     QStringLiteral("库存盘点单"),
                                     {{QStringLiteral("盘点单号"), QStringLiteral("dh"), 'C', 3},
                                      {QStringLiteral("日期"), QStringLiteral("rq"), 'C', 2},
                                      {QStringLiteral("盘点范围"), QStringLiteral("lbfw"), 'L', 3},
                                      {QStringLiteral("状态"), QStringLiteral("zt"), 'C', 1.3},
                                      {QStringLiteral("操作员"), QStringLiteral("czy"), 'C', 1.6},
                                      {QStringLiteral("审核时间"), QStringLiteral("shsj"), 'C', 3},
                                      {QStringLiteral("备注"), QStringLiteral("bz"), 'L', 3}}};
    ListReports::printList(list, m_ds, panelTexts(), this);
}

bool TFpd1::audited() const
{
    return m_ds->fieldByName(QStringLiteral("zt")).asString() == Stocktake::Audited;
}

void TFpd1::takeBack()
{
    const auto r = Stocktake::unpost(*DM1->ADOC1, m_ds->fieldByName(QStringLiteral("dh")).asString());
    if (!r.ok)
        Msg::warn(kWarn, r.message);
    defaultQuery();
    if (Fpd2)
        Fpd2->reload();
}

void TFpd1::deleteRecord()
{
    if (!guardRows(QStringLiteral("没有数据可删除，请先查询！")))
        return;
    if (audited()) {
        Msg::warn(kWarn, QStringLiteral("已审核的盘点单不可删除，请先反审！"));
        return;
    }
    if (!Msg::okCancel(kNote, QStringLiteral("确定要删除此盘点单么？")))
        return;
    const QString dh = m_ds->fieldByName(QStringLiteral("dh")).asString();
    Stocktake::remove(*DM1->ADOC1, dh);
    if (Fpd2 && Fpd2->stocktake() == dh)
        Fpd2->closeWindow();
    defaultQuery();
}

void TFpd1::openEntry(EntryMode mode)
{
    if (mode == EntryMode::Change) {
        openCounting(m_ds->fieldByName(QStringLiteral("dh")).asString());
        return;
    }
    TFtjpd1 d(this);
    d.exec();
    if (d.started().isEmpty())
        return;
    defaultQuery();
    openCounting(d.started());
}

void TFpd1::openCounting(const QString &dh)
{
    TFpd2 *w = showSingleWindow(Fpd2);
    w->setStocktake(dh);
}

// ---- start -------------------------------------------------------------------------------

TFtjpd1::TFtjpd1(QWidget *parent) : DocEntryDialog(QStringLiteral("新增库存盘点"), EntryMode::Add, parent)
{
    setObjectName(QStringLiteral("Ftjpd1"));
    setFields({{.name = QStringLiteral("Edit1"),
                .caption = QStringLiteral("盘点类别"),
                .kind = DocField::Text,
                .picker = [this] { pickCategory(); },
                .pickerButton = QStringLiteral("选择类别"),
                .blankTest = QStringLiteral("Edit3")},
               {QStringLiteral("Edit2"), QStringLiteral("备　　注")}});
    addNotes({QStringLiteral("盘点类别为空时盘点全部商品，多个类别以逗号分隔；"),
              QStringLiteral("开始时记录每种商品的账面数量，盘点时以盘到那一刻的账面数量计算差异。")});
    setFirstField(QStringLiteral("Edit1"));
    saveButton()->setText(QStringLiteral("开始盘点"));
}

void TFtjpd1::pickCategory()
{
    TFlb1 p(
        [this](const QString &lb) {
            QStringList now = categories();
            if (!now.contains(lb))
                now << lb;
            setText(QStringLiteral("Edit1"), now.join(QStringLiteral("，")));
        },
        this);
    p.exec();
}

QStringList TFtjpd1::categories() const
{
    static const QRegularExpression sep(QStringLiteral("[,，、;；]"));
    QStringList out;
    for (const QString &part : text(QStringLiteral("Edit1")).split(sep, Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty() && !out.contains(part.trimmed()))
            out << part.trimmed();
    return out;
}

bool TFtjpd1::check()
{
    for (const QString &lb : categories()) {
        if (DM1->ADOC1->execute(QStringLiteral("SELECT id FROM lb WHERE lb=:lb"), {{QStringLiteral("lb"), lb}})
                .isEmpty())
            return refuse(QStringLiteral("Edit1"), QStringLiteral("类别“%1”不存在！").arg(lb));
    }
    return true;
}

bool TFtjpd1::write()
{
    const auto s = Stocktake::start(*DM1->ADOC1, categories(), operatorName(), text(QStringLiteral("Edit2")).trimmed());
    if (s.dh.isEmpty())
        return refuse(QStringLiteral("Edit1"), s.error);
    m_dh = s.dh;
    // One stocktake at a time: the counting window takes over.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
    return true;
}

// ---- counting ----------------------------------------------------------------------------

TFpd2::TFpd2(QWidget *parent)
    : ListWindow(parent), m_lines(new Dataset(*DM1->ADOC1, QStringLiteral("AQpdmx1"), QStringLiteral("pdmx"),
                                              QStringLiteral("SELECT * FROM pdmx WHERE 1=0"), this))
{
    setObjectName(QStringLiteral("Fpd2"));
    setWindowTitle(QStringLiteral("库存盘点单"));
    setDataset(m_lines, QStringLiteral("pdmx"));
    setColumns({{QStringLiteral("txm"), QStringLiteral("编码"), 110},
                {QStringLiteral("ppgg"), QStringLiteral("商品名称"), 160},
                {QStringLiteral("dw"), QStringLiteral("单位"), 45},
                {QStringLiteral("lb"), QStringLiteral("类别"), 70},
                {QStringLiteral("zmsl"), QStringLiteral("账面数量"), 70, true, kRight},
                {QStringLiteral("pdsl"), QStringLiteral("盘点数量"), 70, true, kRight},
                {QStringLiteral("cysl"), QStringLiteral("差异数量"), 70, true, kRight},
                {QStringLiteral("cbjg"), QStringLiteral("成本价"), 65, true, kRight},
                {QStringLiteral("cyje"), QStringLiteral("差异金额"), 75, true, kRight},
                {QStringLiteral("yk"), QStringLiteral("盈亏"), 45},
                {QStringLiteral("bj"), QStringLiteral("状态"), 45},
                {QStringLiteral("pdsj"), QStringLiteral("盘点时间"), 145}});
    // The cost columns follow the operator's right to see stock prices.
    if (!mayViewStockPrices())
        withholdColumns({QStringLiteral("cbjg"), QStringLiteral("cyje")});
    setCyanColumns({QStringLiteral("pdsl")});
    addLegend(Qt::red, QStringLiteral("盘亏"));
    addLegend(DatasetModel::lightGreen(), QStringLiteral("未盘"));
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = ds.textAt(row, QStringLiteral("yk")) == QStringLiteral("盘亏");
        c.lightGreen = ds.textAt(row, QStringLiteral("bj")) == Stocktake::NotCounted;
        return c;
    });
    addButton(
        QStringLiteral("SB11"), QStringLiteral("导入"), [this] { chooseImport(); },
        QStringLiteral("导入盘点机的文件（.csv 或 .xlsx：编码，数量）"));
    addButton(
        QStringLiteral("SB12"), QStringLiteral("未盘按零"), [this] { confirmNotCounted(); },
        QStringLiteral("未盘点的商品按盘点数量为0计算"));
    addButton(
        QStringLiteral("SB13"), QStringLiteral("审核"), [this] { post(); }, QStringLiteral("按差异调整库存"));
    addButton(
        QStringLiteral("SB33"), QStringLiteral("反审"), [this] { unpost(); }, QStringLiteral("取消审核"));
    addButton(QStringLiteral("SB88"), QStringLiteral("打印"), [this] { printLines(); });
    addButton(QStringLiteral("SB99"), QStringLiteral("导出"), [this] { exportGrid(); });
    addButton(QStringLiteral("SB100"), QStringLiteral("关闭"), [this] { closeWindow(); });

    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    auto label = [bar, row](const QString &t) {
        auto *l = new QLabel(t, bar);
        row->addWidget(l);
        return l;
    };
    label(QStringLiteral("商品编码"));
    Edit1 = new QLineEdit(bar);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("商品编码"));
    Edit1->setToolTip(QStringLiteral("扫描或输入编码后回车，每次加1；也可输入“编码*数量”"));
    Edit1->setMinimumWidth(180);
    row->addWidget(Edit1);
    label(QStringLiteral("数量"));
    Edit2 = new NumberEdit(bar, true);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("数量"));
    Edit2->setBlankValue(QStringLiteral("1"));
    Edit2->setText(QStringLiteral("1"));
    Edit2->setMaximumWidth(70);
    row->addWidget(Edit2);
    label(QStringLiteral("显示"));
    ComboBox1 = new QComboBox(bar);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("显示"));
    // Counted goods first: the goods just scanned heads the list however many there are.
    ComboBox1->addItems({kCountedView, kAllView, kNotCountedView, kDifferenceView});
    row->addWidget(ComboBox1);
    Label1 = new QLabel(bar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(260);
    row->addWidget(Label1, 1);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    addLegendWidget(Label2);
    setBottomWidget(bar);
    Command::on(ComboBox1, &QComboBox::activated, this, [this] { reload(); });
    Command::on(Edit1, &QLineEdit::returnPressed, this, [this] { scan(); });

    // The net difference under its columns (what the print totals), then gains and losses.
    setPanels({{QStringLiteral("差异合计"), 0},
               {QStringLiteral("0"), 0, QStringLiteral("cysl"), kRight},
               {QStringLiteral("0.00"), 0, QStringLiteral("cyje"), kRight},
               {QString(), 0}});
    setWindowSize(1100, 620);
}

void TFpd2::setStocktake(const QString &dh)
{
    m_dh = dh;
    setWindowTitle(QStringLiteral("库存盘点单 ") + dh);
    reload();
    Edit1->setFocus();
}

bool TFpd2::counting() const
{
    return !DM1->ADOC1
                ->execute(QStringLiteral("SELECT id FROM pd WHERE dh=:dh AND zt=:zt"),
                          {{QStringLiteral("dh"), m_dh}, {QStringLiteral("zt"), Stocktake::Counting}})
                .isEmpty();
}

void TFpd2::reload()
{
    QStringList lines{QStringLiteral("SELECT pdmx.*,CASE WHEN cysl>0 THEN '盘盈' WHEN cysl<0 THEN '盘亏' ELSE '' END "
                                     "AS yk FROM pdmx"),
                      QStringLiteral("WHERE dh=:dh")};
    Params p{{QStringLiteral("dh"), m_dh}};
    const QString view = ComboBox1->currentText();
    if (view == kCountedView || view == kNotCountedView) {
        lines << QStringLiteral("AND bj=:bj");
        p.insert(QStringLiteral("bj"), view == kCountedView ? Stocktake::Counted : Stocktake::NotCounted);
    } else if (view == kDifferenceView) {
        lines << QStringLiteral("AND bj=:bj AND cysl<>0");
        p.insert(QStringLiteral("bj"), Stocktake::Counted);
    }
    lines << (view == kCountedView ? QStringLiteral("ORDER BY pdsj DESC,id DESC") : QStringLiteral("ORDER BY id"));
    const int keep = m_lines->active() ? m_lines->recNo() : -1;
    m_lines->setSql(lines, p);
    m_lines->open();
    restoreSort();
    if (keep >= 0 && keep < m_lines->recordCount())
        m_lines->setRecNo(keep);
    const RowSet head =
        DM1->ADOC1->execute(QStringLiteral("SELECT lbfw,zt FROM pd WHERE dh=:dh"), {{QStringLiteral("dh"), m_dh}});
    Label2->setText(QStringLiteral("单号：%1　范围：%2　状态：%3")
                        .arg(m_dh, head.value(0, 0).toString(), head.value(0, 1).toString()));
    const bool open = head.value(0, 1).toString() == Stocktake::Counting;
    for (const char *name : {"SB11", "SB12", "SB13"})
        button(QLatin1String(name))->setEnabled(open);
    button(QStringLiteral("SB33"))->setEnabled(!open);
    Edit1->setEnabled(open);
    showTotals();
}

void TFpd2::showTotals()
{
    const auto t = Stocktake::totals(*DM1->ADOC1, m_dh);
    const bool prices = mayViewStockPrices();
    auto value = [prices](Money m) { return prices ? m.toFixed2() : QString(); };
    setPanelText(1, (t.gainQuantity + t.lossQuantity).toPlain());
    setPanelText(2, value(t.gainValue + t.lossValue));
    QString split = QStringLiteral("盘盈%1种 %2").arg(t.gains).arg(t.gainQuantity.toPlain());
    if (prices)
        split += QStringLiteral("（%1元）").arg(t.gainValue.toFixed2());
    split += QStringLiteral("　盘亏%1种 %2").arg(t.losses).arg(t.lossQuantity.toPlain());
    if (prices)
        split += QStringLiteral("（%1元）").arg(t.lossValue.toFixed2());
    setPanelText(3, split);
    // How far the count is, beside the stocktake's number.
    Label2->setText(
        Label2->text().section(QStringLiteral("　共"), 0, 0) +
        QStringLiteral("　共%1种　已盘%2种　未盘%3种").arg(t.lines).arg(t.counted).arg(t.lines - t.counted));
}

void TFpd2::scan()
{
    const auto s = Stocktake::parseScan(Edit1->text());
    if (s.code.isEmpty())
        return;
    if (!s.ok) {
        Label1->setText(QStringLiteral("数量不是有效的数字！"));
        Edit1->selectAll();
        return;
    }
    // "编码*数量" brings its own quantity; otherwise the quantity field's (1 by default).
    const Money q = s.typed ? s.quantity : Edit2->value();
    const auto o = Stocktake::count(*DM1->ADOC1, m_dh, s.code, q);
    if (!o.ok) {
        // Told in the window, not in a box: the scanner goes on with the next goods.
        Label1->setText(o.message);
        QApplication::beep();
        Edit1->selectAll();
        return;
    }
    Label1->setText(QStringLiteral("%1　盘点数量：%2").arg(o.ppgg, o.pdsl.toPlain()));
    Edit1->clear();
    Edit2->setText(QStringLiteral("1"));
    reload();
    // The goods just counted is the current row (at the top of the counted goods).
    if (ComboBox1->currentText() == kCountedView) {
        if (m_lines->recordCount() > 0)
            m_lines->setRecNo(0);
    } else {
        for (int r = 0; r < m_lines->recordCount(); ++r) {
            if (m_lines->textAt(r, QStringLiteral("txm")) == s.code) {
                m_lines->setRecNo(r);
                break;
            }
        }
    }
    Edit1->setFocus();
}

void TFpd2::chooseImport()
{
    if (!counting())
        return;
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入盘点机文件"), QString(),
                                                      QStringLiteral("盘点文件 (*.csv *.txt *.xlsx)"));
    if (!path.isEmpty())
        importFile(path);
}

void TFpd2::importFile(const QString &path)
{
    QList<Stocktake::CountRow> rows;
    QString error;
    if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) {
        rows = readWorkbook(path, &error);
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            error = f.errorString();
        else
            rows = Stocktake::parseCsv(f.readAll());
    }
    if (!error.isEmpty()) {
        Msg::warn(kWarn, QStringLiteral("文件无法读取：") + error);
        return;
    }
    if (rows.isEmpty()) {
        Msg::warn(kWarn, QStringLiteral("文件中没有盘点数据！"));
        return;
    }
    const auto r = Stocktake::importCounts(*DM1->ADOC1, m_dh, rows);
    if (!r.errors.isEmpty()) {
        QStringList shown = r.errors.mid(0, 20);
        if (r.errors.size() > 20)
            shown << QStringLiteral("……共%1行有误").arg(r.errors.size());
        Msg::warn(kWarn, QStringLiteral("文件有误，没有导入任何数据：\n") + shown.join(QLatin1Char('\n')));
        return;
    }
    reload();
    Msg::info(kNote, QStringLiteral("已导入%1行盘点数据！").arg(r.rows));
}

void TFpd2::confirmNotCounted()
{
    if (!counting())
        return;
    const int n = Stocktake::notCounted(*DM1->ADOC1, m_dh);
    if (n == 0) {
        Msg::info(kNote, QStringLiteral("没有未盘点的商品！"));
        return;
    }
    ComboBox1->setCurrentText(kNotCountedView);
    reload();
    if (!Msg::okCancel(kNote, QStringLiteral("还有%1种商品未盘点，确定按盘点数量为0计算么？").arg(n)))
        return;
    Stocktake::confirmNotCountedAsZero(*DM1->ADOC1, m_dh);
    ComboBox1->setCurrentText(kDifferenceView);
    reload();
}

void TFpd2::post()
{
    if (!counting())
        return;
    const int n = Stocktake::notCounted(*DM1->ADOC1, m_dh);
    const QString ask = n > 0 ? QStringLiteral("还有%1种商品未盘点，未盘商品不调整库存。确定要审核么？").arg(n)
                              : QStringLiteral("审核后将按盘点差异调整库存，确定要审核么？");
    if (!Msg::okCancel(kNote, ask))
        return;
    const auto r = Stocktake::post(*DM1->ADOC1, m_dh, operatorName());
    if (!r.ok) {
        Msg::warn(kWarn, r.message);
        return;
    }
    reload();
    if (Fpd1)
        Fpd1->defaultQuery();
    Msg::info(kNote, QStringLiteral("审核完成，共调整%1种商品的库存！").arg(r.booked));
}

void TFpd2::unpost()
{
    if (!Msg::okCancel(kNote, QStringLiteral("确定要反审么？")))
        return;
    const auto r = Stocktake::unpost(*DM1->ADOC1, m_dh);
    if (!r.ok) {
        Msg::warn(kWarn, r.message);
        return;
    }
    reload();
    if (Fpd1)
        Fpd1->defaultQuery();
}

void TFpd2::printLines()
{
    if (!guardRows(QStringLiteral("没有数据可打印！")))
        return;
    ListReports::printList(differenceReport(), m_lines, panelTexts(), this);
}
