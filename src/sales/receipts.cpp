// Sales receipts: choice of form, the text receipt, printing and preview.
#include "sales/receipts.h"

#include "shop/promotions.h"

#include "store/clock.h"
#include "store/datamodule.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace Receipts {

namespace {

std::function<void(Report &)> &directPrint()
{
    static std::function<void(Report &)> f;
    return f;
}

// The printer the driver forms go to, remembered in the shop row once chosen.
void rememberPrinter(const QString &name)
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    if (dw->recordCount() == 0)
        return;
    dw->first();
    dw->edit();
    dw->fieldByName(QStringLiteral("dyj")).setAsString(name);
    dw->post();
}

// The remembered printer while it is installed; otherwise the print dialog chooses one, and
// it is remembered for the next sale.
void printOnChosenPrinter(Report &r, const QString &remembered)
{
    if (!Printers::installed())
        throw PrintError(QStringLiteral("找不到打印机，请安装打印机！"));
    QPrinter printer(QPrinter::HighResolution);
    const bool known = !remembered.isEmpty() && QPrinterInfo::availablePrinterNames().contains(remembered);
    if (known)
        printer.setPrinterName(remembered);
    r.applyPageLayout(printer);
    if (!known) {
        if (!Printers::runDialog(printer, nullptr))
            throw PrintError(QStringLiteral("没有选择打印机，单据未打印。"));
        if (!printer.printerName().isEmpty())
            rememberPrinter(printer.printerName());
        // The form keeps its own paper whatever the dialog left.
        r.applyPageLayout(printer);
    }
    r.prepare();
    r.print(printer);
}

} // namespace

Form formFor(const QString &dy)
{
    if (dy == QStringLiteral("并口小票"))
        return Form::Text;
    if (dy == QStringLiteral("USB口小票1"))
        return Form::Receipt1;
    if (dy == QStringLiteral("USB口小票2"))
        return Form::Receipt2;
    if (dy == QStringLiteral("普通单据"))
        return Form::Slip241;
    return Form::None;
}

Money promotionSaving(const ReceiptData &sale)
{
    Money saved;
    Dataset *ds = sale.lines;
    if (!ds || !ds->active() || !ds->hasField(QStringLiteral("cxid")))
        return saved;
    auto money = [ds](int row, const char *c) {
        return Money::fromVariant(ds->valueAt(row, ds->fieldIndex(QLatin1String(c))));
    };
    for (int row = 0; row < ds->recordCount(); ++row)
        saved += Promotions::lineSaving(money(row, "yjg"), ds->textAt(row, QStringLiteral("zkbj")), money(row, "zk"),
                                        money(row, "sl"), money(row, "je"),
                                        Promotions::idOf(ds->valueAt(row, ds->fieldIndex(QStringLiteral("cxid")))));
    return saved;
}

QByteArray textReceipt(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now, const TextLayout &layout)
{
    const int width = layout.columns;
    // The 32-column layout spread over a wider line: the extra room goes to the gaps between
    // the headings and to the indent of the figures.
    const int extra = std::max(0, width - 32);
    const int gapQty = 6 + extra * 6 / 16, gapPrice = 5 + extra * 5 / 16, gapAmount = 5 + extra * 5 / 16;
    const int indent = 10 + extra * 6 / 16;
    QByteArray out;
    // A line longer than the paper goes on over further lines, broken by the receipt rather
    // than by the printer, which could break it inside a Chinese character.
    auto line = [&out, width](const QString &text) {
        for (const QByteArray &piece : ReceiptPrinter::wrap(toGbk(text), width)) {
            out += piece;
            out += "\r\n";
        }
    };
    const QString rule(width, QLatin1Char('-'));
    auto spaces = [](int n) { return QString(n, QLatin1Char(' ')); };

    for (const QByteArray &piece : ReceiptPrinter::wrap(toGbk(shop.mcdy), width)) {
        out += ReceiptPrinter::centred(piece, width);
        out += "\r\n";
    }
    line(QString());
    line(QStringLiteral("单号：") + sale.dh);
    line(QStringLiteral("日期：") + now.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss")));
    line(QString());
    line(QStringLiteral("品名") + spaces(gapQty) + QStringLiteral("数量") + spaces(gapPrice) + QStringLiteral("单价") +
         spaces(gapAmount) + QStringLiteral("金额"));
    line(rule);
    if (Dataset *ds = sale.lines; ds && ds->active()) {
        for (int row = 0; row < ds->recordCount(); ++row) {
            line(ds->textAt(row, QStringLiteral("ppgg")));
            line(spaces(indent) + ds->textAt(row, QStringLiteral("sl")) + QLatin1Char('x') +
                 ds->textAt(row, QStringLiteral("jg")) + QLatin1Char('=') + ds->textAt(row, QStringLiteral("je")));
            if (ds->hasField(QStringLiteral("cxmc")) && !ds->textAt(row, QStringLiteral("cxmc")).isEmpty())
                line(QStringLiteral("  促销：") + ds->textAt(row, QStringLiteral("cxmc")));
        }
    }
    line(rule);
    if (const Money saved = promotionSaving(sale); saved > Money())
        line(QStringLiteral("本单共优惠") + saved.toFixed2() + QStringLiteral("元"));
    if (sale.isReturn())
        line(QStringLiteral("退货"));
    if (!sale.roundingText().isEmpty())
        line(sale.roundingText());
    const auto amounts = sale.amountRows();
    line(amounts.at(0).first + amounts.at(0).second);
    line(amounts.at(1).first + amounts.at(1).second);
    for (const auto &p : sale.payments)
        line(QStringLiteral("  ") + p.first + QStringLiteral("：") + p.second.toFixed2());
    line(amounts.at(2).first + amounts.at(2).second);
    if (sale.dj != QStringLiteral("无卡顾客")) {
        line(QStringLiteral("会员：") + sale.hybm + QLatin1Char(' ') + sale.hymc);
        line(QStringLiteral("积分：") + sale.bcjf.toPlain() + QStringLiteral(" 总分：") + sale.zjf.toPlain());
    }
    line(shop.dybz3);
    line(shop.dybz4);
    for (int i = 0; i < 6; ++i)
        line(QString());
    return ReceiptPrinter::frame(out, layout.escpos, layout.drawer);
}

QByteArray textReceipt(const ReceiptData &sale, const QDateTime &now)
{
    return textReceipt(sale, ShopPrint::read(), now, layoutFor(ReceiptPrinter::Settings::read(), sale));
}

TextLayout layoutFor(const ReceiptPrinter::Settings &printer, const ReceiptData &sale)
{
    // Cash changes hands when cash is paid or paid back; a sale wholly on credit or paid by
    // phone or card does not open the drawer.
    const bool cash = sale.cashPart() != Money(0);
    return {printer.columns(), printer.escpos, printer.escpos && printer.drawer && cash};
}

Report *fill(Form form, const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now)
{
    switch (form) {
    case Form::Receipt1:
    case Form::Receipt2: {
        TFdyReceipt *f = form == Form::Receipt1 ? static_cast<TFdyReceipt *>(ReceiptForms::receipt1())
                                                : static_cast<TFdyReceipt *>(ReceiptForms::receipt2());
        f->apply(sale, shop, now);
        f->QuickRep1->setReportTitle(QStringLiteral("销售小票"));
        return f->QuickRep1;
    }
    case Form::Slip241: {
        TFdyxsd1 *f = ReceiptForms::slip();
        f->apply(sale, shop);
        f->QuickRep1->setReportTitle(QStringLiteral("销售单"));
        return f->QuickRep1;
    }
    case Form::Text:
    case Form::None:
        break;
    }
    return nullptr;
}

void printAtCheckout(const ReceiptData &sale)
{
    const ShopPrint shop = ShopPrint::read();
    const Form form = formFor(shop.dy);
    if (form == Form::None)
        return;
    const QDateTime now = Clock::now();
    if (form == Form::Text) {
        const ReceiptPrinter::Settings printer = ReceiptPrinter::Settings::read();
        ReceiptPrinter::send(textReceipt(sale, shop, now, layoutFor(printer, sale)), printer);
        return;
    }
    Report *r = fill(form, sale, shop, now);
    if (directPrint())
        directPrint()(*r);
    else
        printOnChosenPrinter(*r, shop.dyj);
}

void openDrawerAfterSale(const ReceiptData &sale, bool receiptPrinted)
{
    if (receiptPrinted || formFor(ShopPrint::read().dy) != Form::Text)
        return;
    const ReceiptPrinter::Settings printer = ReceiptPrinter::Settings::read();
    if (layoutFor(printer, sale).drawer)
        ReceiptPrinter::send(ReceiptPrinter::DrawerPulse, printer);
}

void openDrawer()
{
    // The drawer hangs off the receipt printer and opens on its ESC/POS pulse.
    if (formFor(ShopPrint::read().dy) != Form::Text)
        throw PrintError(QStringLiteral("钱箱接在小票打印机上，请先在店铺信息中选择“并口打印小票”并设置小票打印机！"));
    const ReceiptPrinter::Settings printer = ReceiptPrinter::Settings::read();
    if (!printer.escpos)
        throw PrintError(QStringLiteral("开钱箱需要ESC/POS指令，请在店铺信息中勾选“ESC/POS指令”！"));
    ReceiptPrinter::send(ReceiptPrinter::DrawerPulse, printer);
}

void preview241(const ReceiptData &sale, QWidget *parent)
{
    Report *r = fill(Form::Slip241, sale, ShopPrint::read(), Clock::now());
    r->setReportTitle(QStringLiteral("打印预览"));
    r->previewModal(parent);
}

void setDirectPrint(std::function<void(Report &)> print)
{
    directPrint() = std::move(print);
}

} // namespace Receipts
