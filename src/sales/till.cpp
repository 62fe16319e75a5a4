// Sales slip.
#include "sales/till.h"

#include "shop/promotions.h"

#include "masterdata/employees.h"
#include "sales/checkout.h"
#include "sales/heldslips.h"
#include "sales/linechange.h"
#include "sales/memberpick.h"
#include "sales/receipts.h"
#include "sales/shifthandover.h"
#include "shell/command.h"
#include "shell/datasetmodel.h"
#include "shell/frame.h"
#include "shell/flatfields.h"
#include "shell/griddelegate.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/numbering.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLineEdit *makeField(QWidget *parent, const char *name, const QString &accessible, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setAccessibleName(accessible);
    e->setToolTip(accessible);
    e->setReadOnly(readOnly);
    return e;
}

} // namespace

TFtjxsd1::TFtjxsd1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ftjxsd1"));
    setWindowTitle(QStringLiteral("新增销售出库单"));
    // The promotions are read afresh for a till just opened (another window or till may have
    // changed them), then kept while it scans.
    Promotions::invalidate();

    jsr = makeField(this, "jsr", QStringLiteral("销售员"), true);
    hybm = makeField(this, "hybm", QStringLiteral("会员卡"), false);
    hymc = makeField(this, "hymc", QStringLiteral("会员姓名"), true);
    ztbj = makeField(this, "ztbj", QStringLiteral("卡状态"), true);
    dj = makeField(this, "dj", QStringLiteral("会员等级"), true);
    zk = makeField(this, "zk", QStringLiteral("会员折扣"), true);
    zjf = makeField(this, "zjf", QStringLiteral("原积分"), true);
    bz = makeField(this, "bz", QStringLiteral("备注"), false);
    dhdz = makeField(this, "dhdz", QStringLiteral("联系地址和联系方式"), true);
    bcjf = makeField(this, "bcjf", QStringLiteral("本次积分"), true);
    dh = makeField(this, "dh", QStringLiteral("单号"), true);
    txm = makeField(this, "txm", QStringLiteral("编码"), false);
    ppgg = makeField(this, "ppgg", QStringLiteral("品名"), true);
    E1 = makeField(this, "E1", QStringLiteral("总数量"), true);
    E2 = makeField(this, "E2", QStringLiteral("总金额"), true);
    dw = makeField(this, "dw", QStringLiteral("单位"), true);
    zkbj = makeField(this, "zkbj", QStringLiteral("打折标记"), true);
    yjg = makeField(this, "yjg", QStringLiteral("销售单价"), true);
    cbjg = makeField(this, "cbjg", QStringLiteral("成本价"), true);
    jfjs = makeField(this, "jfjs", QStringLiteral("积分基数"), true);
    for (QLineEdit *hidden : {dw, zkbj, yjg, cbjg, jfjs})
        hidden->hide();
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setAccessibleName(QStringLiteral("销售日期"));
    DateTimePicker1->setToolTip(QStringLiteral("销售日期"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    STbj = new QLabel(QStringLiteral("新增"), this);
    STbj->setObjectName(QStringLiteral("STbj"));

    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    auto *title = new QLabel(QStringLiteral("销售出库单"), this);
    title->setFont(big);
    auto *audit = new QLabel(QStringLiteral("未审核"), this);
    audit->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    QFont totals = font();
    totals.setPointSize(totals.pointSize() + 8);
    totals.setBold(true);
    for (QLineEdit *e : {E1, E2}) {
        e->setFont(totals);
        // A palette, not a style sheet: a style sheet's widget is painted through its rules,
        // and the totals repaint at every scan.
        QPalette red = e->palette();
        red.setColor(QPalette::Text, QColor(0xb0, 0x00, 0x00));
        e->setPalette(red);
    }
    txm->setFont(totals);

    auto pickButton = [this](const QString &hint, QLineEdit *field, void (TFtjxsd1::*open)()) {
        auto *b = new QToolButton(this);
        b->setText(QStringLiteral("…"));
        b->setToolTip(hint);
        b->setAccessibleName(hint);
        b->setFocusPolicy(Qt::NoFocus);
        Command::onClick(b, this, open);
        field->installEventFilter(this);
        return b;
    };

    auto *head = new QGridLayout;
    head->addWidget(title, 0, 0, 1, 3);
    head->addWidget(audit, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("单号"), this), 0, 4, Qt::AlignRight);
    head->addWidget(dh, 0, 5);
    head->addWidget(STbj, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("销售员"), this), 1, 0, Qt::AlignRight);
    head->addWidget(jsr, 1, 1);
    head->addWidget(pickButton(QStringLiteral("选择业务员"), jsr, &TFtjxsd1::openEmployeePicker), 1, 2);
    head->addWidget(DateTimePicker1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("会员卡"), this), 1, 4, Qt::AlignRight);
    head->addWidget(hybm, 1, 5);
    head->addWidget(pickButton(QStringLiteral("选择会员"), hybm, &TFtjxsd1::openMemberPicker), 1, 6);
    head->addWidget(new QLabel(QStringLiteral("会员"), this), 2, 0, Qt::AlignRight);
    head->addWidget(hymc, 2, 1);
    head->addWidget(ztbj, 2, 3);
    head->addWidget(new QLabel(QStringLiteral("等级"), this), 2, 4, Qt::AlignRight);
    head->addWidget(dj, 2, 5);
    head->addWidget(new QLabel(QStringLiteral("折扣"), this), 3, 0, Qt::AlignRight);
    auto *zkRow = new QHBoxLayout;
    zkRow->addWidget(zk);
    zkRow->addWidget(new QLabel(QStringLiteral("原积分"), this));
    zkRow->addWidget(zjf);
    zkRow->addWidget(new QLabel(QStringLiteral("本次积分"), this));
    zkRow->addWidget(bcjf);
    head->addLayout(zkRow, 3, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("备注项"), this), 3, 4, Qt::AlignRight);
    head->addWidget(bz, 3, 5, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("联系"), this), 4, 0, Qt::AlignRight);
    head->addWidget(dhdz, 4, 1, 1, 6);
    head->addWidget(new QLabel(QStringLiteral("编码"), this), 5, 0, Qt::AlignRight);
    head->addWidget(txm, 5, 1, 1, 2);
    head->addWidget(pickButton(QStringLiteral("选择商品"), txm, &TFtjxsd1::openGoodsPicker), 5, 3);
    head->addWidget(new QLabel(QStringLiteral("品名"), this), 5, 4, Qt::AlignRight);
    head->addWidget(ppgg, 5, 5, 1, 2);

    DBGrid1 = new AppendingGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setItemDelegate(new GridDelegate(DBGrid1));
    m_model = new DatasetModel(DM1->AQxsc1,
                               {{"txm", "编码", 130},
                                {"ppgg", "商品名称", 240},
                                {"dw", "单位", 50},
                                {"sl", "数量", 70, true, Qt::AlignRight | Qt::AlignVCenter},
                                {"jg", "单价", 80, true, Qt::AlignRight | Qt::AlignVCenter},
                                {"je", "金额", 90, true, Qt::AlignRight | Qt::AlignVCenter},
                                {"cxmc", "促销", 120}},
                               this);
    m_model->setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::parse(ds.textAt(row, QStringLiteral("sl"))) < Money(0);
        return c;
    });
    DBGrid1->setModel(m_model);
    for (int i = 0; i < m_model->columns().size(); ++i)
        DBGrid1->setColumnWidth(i, m_model->columns().at(i).width);
    m_model->followCursor(DBGrid1);
    Command::on(DBGrid1, &QTableView::doubleClicked, this, &TFtjxsd1::changeQuantity);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("删除明细"), this, &TFtjxsd1::deleteLine);
        menu.addAction(QStringLiteral("改数量"), this, &TFtjxsd1::changeQuantity);
        menu.addAction(QStringLiteral("改价格"), this, &TFtjxsd1::changePrice);
        menu.exec(DBGrid1->viewport()->mapToGlobal(pos));
    });

    LastSale = new QLabel(this);
    LastSale->setObjectName(QStringLiteral("LastSale"));
    LastSale->setAccessibleName(QStringLiteral("上一单"));
    {
        QFont big = LastSale->font();
        big.setPointSizeF(big.pointSizeF() * 1.4);
        big.setBold(true);
        LastSale->setFont(big);
    }
    LastSale->setStyleSheet(QStringLiteral("color: #0645ad"));
    LastSale->hide();

    Saved = new QLabel(this);
    Saved->setObjectName(QStringLiteral("Saved"));
    Saved->setAccessibleName(QStringLiteral("本单优惠"));
    Saved->setStyleSheet(QStringLiteral("color: #c00000"));

    auto *foot = new QHBoxLayout;
    foot->addWidget(Saved);
    foot->addWidget(new QLabel(QStringLiteral("总数量:"), this));
    foot->addWidget(E1);
    foot->addWidget(new QLabel(QStringLiteral("总金额:"), this));
    foot->addWidget(E2);

    struct Key
    {
        QPushButton **button;
        const char *name;
        const char *caption;
        const char *hint;
        Qt::Key key;
        void (TFtjxsd1::*run)();
    };
    const Key keys[] = {
        {&SBF5, "SBF5", "取单-F5", "打开挂单", Qt::Key_F5, &TFtjxsd1::openHeld},
        {&SBF6, "SBF6", "开单-F6", "新增单据", Qt::Key_F6, &TFtjxsd1::newSlip},
        {&SBF7, "SBF7", "结帐-F7", "正式保存并审核，收款，过帐", Qt::Key_F7, &TFtjxsd1::checkout},
        {&SBF8, "SBF8", "挂单-F8", "临时保存不审核，不收款，不过帐", Qt::Key_F8, &TFtjxsd1::hold},
        {&SBEsc, "SBEsc", "关闭-ESC", "关闭", Qt::Key_Escape, &TFtjxsd1::closeSlip},
        {&SBF9, "SBF9", "F9 增加", "增明细", Qt::Key_F9, &TFtjxsd1::addLine},
        {&SBF10, "SBF10", "F10 删除", "删明细", Qt::Key_F10, &TFtjxsd1::deleteLine},
        {&SBF11, "SBF11", "F11 改数量", "改数量", Qt::Key_F11, &TFtjxsd1::changeQuantity},
        {&SBF12, "SBF12", "F12 改价格", "改价格", Qt::Key_F12, &TFtjxsd1::changePrice},
        {&SBF4, "SBF4", "开钱箱-F4", "不收款打开钱箱", Qt::Key_F4, &TFtjxsd1::openDrawer},
        {&SBF2, "SBF2", "称重-F2", "取电子秤的稳定重量作为称重商品的数量", Qt::Key_F2, &TFtjxsd1::takeWeight},
        {&SBF3, "SBF3", "批发-F3", "本单按批发价销售（系统管理员），再按一次恢复", Qt::Key_F3, &TFtjxsd1::toggleWholesale},
        {&SBF1, "SBF1", "交班-F1", "清点钱箱并交班", Qt::Key_F1, &TFtjxsd1::handOver},
    };
    auto *buttons = new QHBoxLayout;
    for (const Key &k : keys) {
        auto *b = new QPushButton(QString::fromUtf8(k.caption), this);
        b->setObjectName(QLatin1String(k.name));
        b->setToolTip(QString::fromUtf8(k.hint));
        b->setAccessibleName(QString::fromUtf8(k.caption));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        Command::onClick(b, this, k.run);
        m_keys.insert(k.key, k.run);
        *k.button = b;
        buttons->addWidget(b);
    }

    auto *v = new QVBoxLayout(this);
    v->addLayout(buttons);
    v->addLayout(head);
    v->addWidget(DBGrid1, 1);
    v->addWidget(LastSale);
    v->addLayout(foot);
    ScaleLabel = new QLabel(this);
    ScaleLabel->setObjectName(QStringLiteral("ScaleLabel"));
    ScaleLabel->hide();
    foot->insertWidget(0, ScaleLabel);
    DisplayLabel = new QLabel(this);
    DisplayLabel->setObjectName(QStringLiteral("DisplayLabel"));
    DisplayLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    DisplayLabel->hide();
    foot->insertWidget(1, DisplayLabel);
    resize(900, 600);
    // The code, the name and the totals repaint at every scan.
    FlatFieldStyle::apply(this);

    // The window sees its keys before any of its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    connect(hybm, &QLineEdit::textChanged, this, &TFtjxsd1::memberLookup);
    m_lookupTimer = new QTimer(this);
    m_lookupTimer->setSingleShot(true);
    m_lookupTimer->setInterval(kScanBurstMs);
    connect(m_lookupTimer, &QTimer::timeout, this, &TFtjxsd1::goodsLookup);
    connect(txm, &QLineEdit::textChanged, this, &TFtjxsd1::codeChanged);
}

void TFtjxsd1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        startDisplay();
        newSlip();
        startScale();
    }
}

TFtjxsd1::~TFtjxsd1()
{
    if (!m_cleaned && DM1 && DM1->ADOC1->connected()) {
        try {
            leaveHeld();
            for (const QString &n : std::as_const(m_touched))
                SalesSlip::discardUnsaved(DM1, n);
            releaseHeld();
        } catch (...) {
        }
    }
}

SlipMode TFtjxsd1::mode() const
{
    return m_mode;
}

void TFtjxsd1::setMode(SlipMode mode)
{
    m_mode = mode;
    STbj->setText(slipModeWord(mode));
    setWindowTitle(mode == SlipMode::Reopened ? QStringLiteral("修改销售出库单") : QStringLiteral("新增销售出库单"));
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->setWindowTitle(windowTitle());
}

SlipHeader TFtjxsd1::header() const
{
    SlipHeader h;
    h.mode = mode();
    h.dh = dh->text();
    h.rq = DateTimePicker1->date();
    h.jsr = jsr->text();
    h.hybm = hybm->text();
    h.hymc = hymc->text();
    h.bz = bz->text();
    h.bcjf = Money::parse(bcjf->text());
    h.hjsl = Money::parse(E1->text());
    h.hjje = Money::parse(E2->text());
    h.headerId = m_headerId;
    h.lineIds = slipLineIds(DM1->AQxsc1);
    return h;
}

SlipContext TFtjxsd1::slipContext() const
{
    return {.dh = dh->text(),
            .zk = Money::parse(zk->text()),
            .memberLevel = dj->text(),
            .till = DM1->till(),
            .mergeRepeats = DM1->ATdanwei1->textAt(0, QStringLiteral("hbsp")) == QStringLiteral("是"),
            .priceKind = m_wholesale ? QStringLiteral("批发价") : m_priceKind,
            .relevel = m_relevel};
}

bool TFtjxsd1::datasetsOpen()
{
    if (DM1->AQxsz1->active() && DM1->AQxsc1->active())
        return true;
    Msg::warn(QStringLiteral("警告"), QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
    closeWindow();
    return false;
}

// ---- slips -------------------------------------------------------------------------------

void TFtjxsd1::releaseHeld()
{
    if (m_heldClaim > 0)
        DM1->releaseHeldSlip(m_heldClaim);
    m_heldClaim = 0;
}

void TFtjxsd1::leaveHeld()
{
    // Leaving a reopened slip abandons its unsaved changes; they must not wait in the table
    // for a later checkout of that slip to pick them up, nor stay in lines its header does not count.
    if (m_heldLines) {
        const SalesSlip::HeldLines kept = *m_heldLines;
        m_heldLines.reset();
        SalesSlip::abandonHeld(DM1, kept);
    }
}

void TFtjxsd1::newSlip()
{
    leaveHeld();
    releaseHeld();
    Dataset *z = DM1->AQxsz1;
    z->sqlClear();
    z->sqlAdd(QStringLiteral("SELECT * FROM xsglz"));
    z->sqlAdd(QStringLiteral("where kdrq=:d"), {{QStringLiteral("d"), Clock::todayText()}});
    z->sqlAdd(QStringLiteral("order by dh"));
    z->open();
    QString number;
    if (SalesSlip::proposedNumber(DM1, Clock::today(), dh->text(), &number) == SalesSlip::NextNumber::LimitReached) {
        Msg::warn(QStringLiteral("警告"), DocNumbers::limitMessage());
        closeWindow();
        return;
    }
    dh->setText(number);
    m_headerId = 0;
    showLines(QStringLiteral("and bj='dz'"));
    setMode(SlipMode::New);
    DateTimePicker1->setDate(Clock::today());
    jsr->clear();
    endWholesale();
    hybm->setText(QStringLiteral("0"));
    memberLookup(); // also when the card already read "0"
    bcjf->setText(QStringLiteral("0"));
    bz->clear();
    clearGoodsFields();
    recomputeTotals();
    jsr->setFocus();
}

void TFtjxsd1::resetForNext(const QString &savedDh)
{
    QString next;
    switch (SalesSlip::nextNumber(DocNumbers::sequenceOf(savedDh), Clock::today(), &next)) {
    case SalesSlip::NextNumber::LimitReached:
        // The number just used must never be saved again.
        Msg::warn(QStringLiteral("警告"), DocNumbers::limitMessage());
        closeWindow();
        return;
    case SalesSlip::NextNumber::KeepOld:
        break;
    case SalesSlip::NextNumber::Ok:
        dh->setText(next);
        break;
    }
    m_headerId = 0;
    showLines(QStringLiteral("and bj='dz'"));
    endWholesale();
    hybm->setText(QStringLiteral("0"));
    memberLookup();
    bcjf->setText(QStringLiteral("0"));
    bz->clear();
    clearGoodsFields();
    recomputeTotals();
    hybm->setFocus();
    hybm->selectAll(); // focus may already be there: the next card scanned replaces the "0"
}

bool TFtjxsd1::validate()
{
    if (jsr->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("业务员不可为空！"));
        jsr->setFocus();
        return false;
    }
    if (!checkMember())
        return false;
    if (DM1->AQxsc1->recordCount() == 0) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("明细不可为空！"));
        return false;
    }
    return true;
}

void TFtjxsd1::hold()
{
    if (!datasetsOpen() || !validate())
        return;
    priceForSaving();
    SlipHeader h = header();
    try {
        SalesSlip::hold(DM1, h, Session::STyhm, Clock::today());
    } catch (const SalesSlip::SlipRefused &e) {
        Msg::warn(QStringLiteral("警告"), e.message());
        return;
    }
    if (h.mode == SlipMode::Reopened) {
        m_heldLines.reset(); // saved as it stands
        newSlip();
        return;
    }
    dh->setText(h.dh); // the number it was saved under
    resetForNext(h.dh);
}

void TFtjxsd1::checkout()
{
    if (!datasetsOpen() || !validate())
        return;
    // The operator's first sale at this till opens a shift with the float in the drawer.
    if (!ShiftFloat::ensureOpen(this))
        return;
    priceForSaving(); // the checkout charges what the lines add up to
    TFzhaoling1 d(this);
    d.exec();
}

void TFtjxsd1::handOver()
{
    showSingleWindow(Fjb1);
}

void TFtjxsd1::afterCheckout(const SlipHeader &slip)
{
    if (slip.mode == SlipMode::Reopened) {
        m_heldLines.reset(); // posted as it stands
        // The salesperson stays from slip to slip, after a recalled slip too.
        const QString salesperson = jsr->text();
        newSlip();
        jsr->setText(salesperson);
        return;
    }
    dh->setText(slip.dh);
    resetForNext(slip.dh);
}

void TFtjxsd1::showLastSale(const QString &text)
{
    if (text.isEmpty() && LastSale->isHidden())
        return; // the scan path: nothing to clear
    LastSale->setText(text);
    LastSale->setVisible(!text.isEmpty());
}

void TFtjxsd1::openHeld()
{
    TFxzxs1 picker(this);
    if (picker.exec() == QDialog::Accepted)
        loadHeld();
}

void TFtjxsd1::loadHeld()
{
    Dataset *z = DM1->AQxsz1;
    if (!z->active() || z->recordCount() == 0)
        return;
    auto f = [z](const char *c) { return z->fieldByName(QLatin1String(c)).asString(); };
    const qint64 headerId = z->fieldByName(QStringLiteral("id")).asInteger();
    const QString number = f("dh");
    // Two tills changing one held slip would each save their own version of it; the slip on
    // screen stays as it is when this one is taken.
    if (headerId != m_heldClaim) {
        if (!DM1->claimHeldSlip(headerId)) {
            Msg::warn(QStringLiteral("警告"), QStringLiteral("挂单 %1 正在另一台收款机上打开！").arg(number));
            return;
        }
        releaseHeld();
        m_heldClaim = headerId;
    }
    // Unsaved work of the slip on screen goes first; the reopened slip shows only its own lines.
    leaveHeld();
    SalesSlip::discardUnsaved(DM1, dh->text());
    m_headerId = headerId;
    const QDate date = QDate::fromString(f("rq"), QStringLiteral("yyyy-MM-dd"));
    const QString salesperson = f("jsr"), card = f("hybm"), name = f("hymc"), remark = f("bz");
    // The held slip opens as it was saved: changes abandoned on an earlier visit go.
    SalesSlip::discardUnsaved(DM1, number);
    m_heldLines = SalesSlip::keepHeldLines(DM1, number);
    setMode(SlipMode::Reopened);
    dh->setText(number);
    // No lines on screen while the member is looked up, so nothing is re-priced.
    DM1->AQxsc1->close();
    DateTimePicker1->setDate(date.isValid() ? date : Clock::today());
    jsr->setText(salesperson);
    hybm->setText(card);
    memberLookup();
    hymc->setText(name);
    bz->setText(remark);
    clearGoodsFields();
    showLines(QStringLiteral("and bj='yz'"));
    // The totals are what the lines add up to, never what the header row once said.
    recomputeTotals();
    txm->setFocus();
}
