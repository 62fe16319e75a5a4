// Shift handover and the float.
#include "sales/shifthandover.h"

#include "devices/receiptprinter.h"
#include "reports/listreport.h"
#include "reports/report.h"
#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("交班");

} // namespace

TFjb1::PasswordAsker &TFjb1::passwordAsker()
{
    static PasswordAsker ask = [](QWidget *parent) -> std::optional<QString> {
        bool ok = false;
        const QString p =
            QInputDialog::getText(parent, kTitle, QStringLiteral("交班差异超过限额，请输入系统管理员密码："),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return p;
    };
    return ask;
}

TFjb1::TFjb1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fjb1"));
    setWindowTitle(kTitle);

    Label1 = named(new QLabel(this), QStringLiteral("Label1"), QStringLiteral("班次"));
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // Step 1: the count. The expected figures are nowhere on this page.
    auto *countPage = new QWidget(Pages);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("面额"), countPage), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("张数"), countPage), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("小计"), countPage), 0, 2);
    for (int i = 0; i < Shifts::DenominationCount; ++i) {
        const QString name = Shifts::denominationName(i);
        grid->addWidget(new QLabel(name, countPage), i + 1, 0, Qt::AlignRight);
        SL[i] = new QSpinBox(countPage);
        SL[i]->setObjectName(QStringLiteral("SL%1").arg(i + 1));
        SL[i]->setAccessibleName(name + QStringLiteral("张数"));
        SL[i]->setRange(0, 99999);
        SL[i]->setMinimumWidth(90);
        grid->addWidget(SL[i], i + 1, 1);
        XJ[i] = named(new QLabel(countPage), QStringLiteral("XJ%1").arg(i + 1), name + QStringLiteral("小计"));
        XJ[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        XJ[i]->setMinimumWidth(90);
        grid->addWidget(XJ[i], i + 1, 2);
        connect(SL[i], &QSpinBox::valueChanged, this, &TFjb1::showCountTotals);
    }
    grid->addWidget(new QLabel(QStringLiteral("现金合计"), countPage), Shifts::DenominationCount + 1, 0,
                    Qt::AlignRight);
    CashTotal = named(new QLabel(countPage), QStringLiteral("CashTotal"), QStringLiteral("现金合计"));
    CashTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CashTotal->setStyleSheet(QStringLiteral("font-weight: bold;"));
    grid->addWidget(CashTotal, Shifts::DenominationCount + 1, 2);

    auto *terminals = new QGridLayout;
    terminals->addWidget(new QLabel(QStringLiteral("各终端显示的金额"), countPage), 0, 0, 1, 2);
    for (int m = Payments::WeChat; m < Payments::MethodCount; ++m) {
        terminals->addWidget(new QLabel(Payments::methodName(m), countPage), m, 0, Qt::AlignRight);
        Edit[m] = new NumberEdit(countPage, true);
        Edit[m]->setObjectName(QStringLiteral("Edit%1").arg(m + 1));
        Edit[m]->setAccessibleName(Payments::methodName(m));
        Edit[m]->setText(QStringLiteral("0"));
        terminals->addWidget(Edit[m], m, 1);
    }
    terminals->setRowStretch(Payments::MethodCount, 1);
    SB1 = namedButton(countPage, QStringLiteral("SB1"), QStringLiteral("保存清点"), 100);
    Command::onClick(SB1, this, &TFjb1::saveCount);
    auto *hint = new QLabel(
        QStringLiteral(
            "请清点钱箱中的现金（含备用金），并填写各支付终端的合计金额。保存清点后才显示应有金额，清点不可再改。"),
        countPage);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #0645ad"));
    auto *countRow = new QHBoxLayout;
    countRow->addLayout(grid);
    countRow->addSpacing(30);
    countRow->addLayout(terminals);
    countRow->addStretch(1);
    auto *countBox = new QVBoxLayout(countPage);
    countBox->addLayout(countRow);
    countBox->addWidget(hint);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch(1);
    saveRow->addWidget(SB1);
    countBox->addLayout(saveRow);
    countBox->addStretch(1);
    Pages->addWidget(countPage);

    // Step 2: the handover.
    auto *handPage = new QWidget(Pages);
    DBGrid1 = new QTableWidget(Payments::MethodCount + 1, 5, handPage);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setAccessibleName(QStringLiteral("交班对账"));
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("支付方式"), QStringLiteral("应有"), QStringLiteral("实点"),
                                        QStringLiteral("差异"), QStringLiteral("长短款")});
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    Label2 = named(new QLabel(handPage), QStringLiteral("Label2"), QStringLiteral("本班情况"));
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setWordWrap(true);
    auto *handBox = new QVBoxLayout(handPage);
    handBox->addWidget(DBGrid1, 1);
    handBox->addWidget(Label2);
    Pages->addWidget(handPage);

    SB2 = namedButton(this, QStringLiteral("SB2"), QStringLiteral("交班"), 90);
    SB3 = namedButton(this, QStringLiteral("SB3"), QStringLiteral("打印小票"), 90);
    SB4 = namedButton(this, QStringLiteral("SB4"), QStringLiteral("打印预览"), 90);
    SB5 = namedButton(this, QStringLiteral("SB5"), QStringLiteral("关闭"), 90);
    Command::onClick(SB2, this, &TFjb1::closeShift);
    Command::onClick(SB3, this, &TFjb1::printSlip);
    Command::onClick(SB4, this, &TFjb1::preview);
    Command::onClick(SB5, this, &TFjb1::closeWindow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {SB2, SB3, SB4, SB5})
        buttons->addWidget(b);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Label1);
    v->addWidget(Pages, 1);
    v->addLayout(buttons);
    resize(620, 480);
    showCountTotals();
}

void TFjb1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (!m_started) {
        m_started = true;
        Command::run([this] { reload(); });
    }
}

void TFjb1::reload()
{
    m_handover.reset();
    m_shift = Shifts::forHandover(DM1, Session::STyhm, DM1->till());
    if (!m_shift) {
        Label1->setText(QStringLiteral("收银员：%1　当前没有当班的班次。").arg(Session::STyhm));
        Pages->setCurrentIndex(0);
        Pages->setEnabled(false);
        for (QPushButton *b : {SB2, SB3, SB4})
            b->setEnabled(false);
        return;
    }
    Label1->setText(QStringLiteral("收银员：%1　收款机：%2　开始：%3　备用金：%4")
                        .arg(m_shift->czy)
                        .arg(m_shift->skj)
                        .arg(m_shift->kssj, m_shift->byj.toFixed2()));
    Pages->setEnabled(true);
    // The rule gives the expected figures only once the count is saved.
    m_handover = Shifts::handover(DM1, m_shift->id);
    if (m_handover)
        showHandover();
    else
        Pages->setCurrentIndex(0);
    SB2->setEnabled(m_handover && m_shift->zt == Shifts::OnDuty);
    SB3->setEnabled(bool(m_handover));
    SB4->setEnabled(bool(m_handover));
}

Shifts::Count TFjb1::count() const
{
    Shifts::Count c;
    for (int i = 0; i < Shifts::DenominationCount; ++i)
        c.pieces[i] = SL[i]->value();
    for (int m = Payments::WeChat; m < Payments::MethodCount; ++m)
        c.nonCash[m] = Edit[m]->value();
    return c;
}

void TFjb1::showCountTotals()
{
    const Shifts::Count c = count();
    for (int i = 0; i < Shifts::DenominationCount; ++i)
        XJ[i]->setText(c.subtotal(i).toFixed2());
    CashTotal->setText(c.cash().toFixed2());
}

void TFjb1::saveCount()
{
    if (!m_shift)
        return;
    for (int m = Payments::WeChat; m < Payments::MethodCount; ++m) {
        if (!Edit[m]->checkForSave())
            return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("清点保存后不可再改，确定要保存么？")))
        return;
    const QString refused = Shifts::saveCount(DM1, m_shift->id, count());
    if (!refused.isEmpty()) {
        Msg::warn(QStringLiteral("警告"), refused);
        return;
    }
    reload();
}

void TFjb1::showHandover()
{
    const Shifts::Handover &h = *m_handover;
    auto set = [this](int row, int col, const QString &text, bool right) {
        auto *item = new QTableWidgetItem(text);
        if (right)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(row, col, item);
    };
    for (int m = 0; m <= Payments::MethodCount; ++m) {
        const bool total = m == Payments::MethodCount;
        const Money expected = total ? h.expectedTotal() : h.expected[m];
        const Money counted = total ? h.countedTotal() : h.counted[m];
        const Money diff = counted - expected;
        set(m, 0, total ? QStringLiteral("合计") : Payments::methodName(m), false);
        set(m, 1, expected.toFixed2(), true);
        set(m, 2, counted.toFixed2(), true);
        set(m, 3, diff.toFixed2(), true);
        set(m, 4, Shifts::differenceText(diff), false);
        if (diff != Money(0))
            DBGrid1->item(m, 4)->setForeground(diff < Money(0) ? Qt::red : Qt::blue);
    }
    QStringList kinds;
    for (const auto &e : h.logEvents)
        kinds << QStringLiteral("%1 %2 条").arg(e.first).arg(e.second);
    Label2->setText(
        QStringLiteral("现金清点：%1\n销售单：%2 单　退货单：%3 单　挂单转下一班：%4 单\n操作日志：%5 条%6\n%7")
            .arg(h.pieces)
            .arg(h.slips)
            .arg(h.returns)
            .arg(h.held)
            .arg(h.logCount())
            .arg(kinds.isEmpty() ? QString()
                                 : QStringLiteral("（") + kinds.join(QStringLiteral("，")) + QStringLiteral("）"))
            .arg(h.shift.zt == Shifts::OnDuty
                     ? QStringLiteral("差异超过 %1 元须系统管理员密码。").arg(Shifts::threshold(DM1).toPlain())
                     : QStringLiteral("已于 %1 交班。").arg(h.end)));
    Pages->setCurrentIndex(1);
}

void TFjb1::closeShift()
{
    if (!m_shift || !m_handover)
        return;
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要交班么？")))
        return;
    Shifts::Closed r = Shifts::close(DM1, m_shift->id);
    while (r == Shifts::Closed::PasswordNeeded || r == Shifts::Closed::WrongPassword) {
        if (r == Shifts::Closed::WrongPassword)
            Msg::warn(QStringLiteral("警告"), Shifts::closedMessage(r));
        const std::optional<QString> password = passwordAsker()(this);
        if (!password)
            return;
        r = Shifts::close(DM1, m_shift->id, *password);
    }
    if (r != Shifts::Closed::Ok) {
        Msg::warn(QStringLiteral("警告"), Shifts::closedMessage(r));
        reload();
        return;
    }
    // The window keeps the shift just closed on screen for printing.
    m_handover = Shifts::handover(DM1, m_shift->id);
    m_shift = m_handover->shift;
    showHandover();
    SB2->setEnabled(false);
    Msg::info(QStringLiteral("提示"), Shifts::closedMessage(r));
}

void TFjb1::printSlip()
{
    if (!m_handover)
        return;
    const ReceiptPrinter::Settings printer = ReceiptPrinter::Settings::read();
    QByteArray text =
        ReceiptPrinter::centred(ReceiptPrinter::toGbk(QStringLiteral("交班单")), printer.columns()) + "\r\n";
    for (const QString &line : Shifts::slipLines(*m_handover)) {
        for (const QByteArray &part : ReceiptPrinter::wrap(ReceiptPrinter::toGbk(line), printer.columns()))
            text += part + "\r\n";
    }
    text += ReceiptPrinter::toGbk(QStringLiteral("打印时间：") +
                                  Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))) +
            "\r\n";
    text += QByteArray("\r\n").repeated(6);
    try {
        ReceiptPrinter::send(ReceiptPrinter::frame(text, printer.escpos, false), printer);
    } catch (const PrintError &e) {
        Msg::warn(QStringLiteral("警告"), e.message());
    }
}

Report *TFjb1::buildReport(QObject *parent) const
{
    auto *r = new Report(parent);
    r->setReportTitle(kTitle);
    const double width = r->contentWidthMm();
    const QStringList lines = m_handover ? Shifts::slipLines(*m_handover) : QStringList();
    ReportBand *title = r->band(BandKind::PageHeader, 14);
    title->addLabel(QStringLiteral("QRLTitle"), QRectF(0, 0, width, 8),
                    ListReports::printHeading() + QStringLiteral("交班单"), Qt::AlignHCenter, reportFont(14, true));
    ReportBand *body = r->band(BandKind::Detail, 4 + 7 * lines.size());
    for (int i = 0; i < lines.size(); ++i)
        body->addLabel(QStringLiteral("QRLline%1").arg(i + 1), QRectF(0, 2 + 7 * i, width, 7), lines.at(i));
    return r;
}

void TFjb1::preview()
{
    if (!m_handover)
        return;
    Report *r = buildReport(this);
    r->previewModal(this);
    r->deleteLater();
}

void TFjb1::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

// ---- the float ---------------------------------------------------------------------------

TFjb2::TFjb2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fjb2"));
    setWindowTitle(QStringLiteral("开班"));
    auto *caption = new QLabel(QStringLiteral("备用金"), this);
    Edit1 = new NumberEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(caption->text());
    Edit1->setText(QStringLiteral("0"));
    Edit1->selectAll();
    caption->setBuddy(Edit1);
    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"), 80);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"), 80);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFjb2::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &TFjb2::reject);
    auto *hint = new QLabel(QStringLiteral("%1 尚未开班，请输入钱箱中的备用金（可为0）：").arg(Session::STyhm), this);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(Edit1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(hint);
    v->addLayout(row);
    v->addLayout(buttons);
}

void TFjb2::accept()
{
    if (!Edit1->checkForSave())
        return;
    QDialog::accept();
}

namespace ShiftFloat {

bool ensureOpen(QWidget *parent)
{
    try {
        if (Shifts::current(DM1, Session::STyhm, DM1->till()))
            return true;
        TFjb2 d(parent);
        if (d.exec() != QDialog::Accepted)
            return false;
        Shifts::open(DM1, Session::STyhm, DM1->till(), d.Edit1->value());
    } catch (const DbError &) {
        // The sale goes on; its checkout opens the shift.
    }
    return true;
}

} // namespace ShiftFloat
