// Sales receipts: choice of form, the text receipt, printing and preview.
#include "receipts.h"

#include "clock.h"

#include <QFile>
#include <cerrno>
#include <iconv.h>

namespace Receipts {

namespace {

constexpr int kReceiptWidth = 32; // bytes a line of the receipt printer holds

std::function<void(Report &)> &directPrint()
{
    static std::function<void(Report &)> f;
    return f;
}

// Bytes of one UTF-8 sequence starting with `lead`.
int utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

class Iconv
{
public:
    Iconv() : m_cd(iconv_open("GBK", "UTF-8"))
    {
        if (m_cd == iconv_t(-1))
            throw PrintError(QStringLiteral("系统缺少GBK编码转换，无法打印小票！"));
    }
    ~Iconv() { iconv_close(m_cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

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

QByteArray toGbk(const QString &text)
{
    const QByteArray in = text.toUtf8();
    // GBK never takes more than two bytes for what UTF-8 writes in at least one.
    QByteArray out(in.size() * 2 + 4, '\0');
    Iconv cd;
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    while (srcLeft > 0) {
        if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) != size_t(-1))
            break;
        if (errno != EILSEQ && errno != EINVAL)
            throw PrintError(QStringLiteral("小票文字无法转换为GBK编码！"));
        // A character GBK lacks: a question mark in its place.
        const size_t skip = std::min(size_t(utf8Length(static_cast<unsigned char>(*src))), srcLeft);
        src += skip;
        srcLeft -= skip;
        *dst++ = '?';
        --dstLeft;
    }
    out.truncate(int(dst - out.data()));
    return out;
}

QByteArray textReceipt(const ReceiptData &sale, const ShopPrint &shop, const QDateTime &now)
{
    QByteArray out;
    auto line = [&out](const QString &text) {
        out += toGbk(text);
        out += "\r\n";
    };
    const QString rule(kReceiptWidth, QLatin1Char('-'));

    const QByteArray name = toGbk(shop.mcdy);
    out += QByteArray(std::max<qsizetype>(0, (kReceiptWidth - name.size()) / 2), ' ');
    out += name;
    out += "\r\n";
    line(QString());
    line(QStringLiteral("单号：") + sale.dh);
    line(QStringLiteral("日期：") + now.toString(QStringLiteral("yyyy-MM-dd  hh:mm:ss")));
    line(QString());
    line(QStringLiteral("品名      数量     单价     金额"));
    line(rule);
    if (Dataset *ds = sale.lines; ds && ds->active()) {
        for (int row = 0; row < ds->recordCount(); ++row) {
            line(ds->textAt(row, QStringLiteral("ppgg")));
            line(QStringLiteral("          ") + ds->textAt(row, QStringLiteral("sl")) + QLatin1Char('x') +
                 ds->textAt(row, QStringLiteral("jg")) + QLatin1Char('=') + ds->textAt(row, QStringLiteral("je")));
        }
    }
    line(rule);
    line(QStringLiteral("应付：人民币") + sale.due.toFixed1());
    line(QStringLiteral("付款：人民币") + sale.paid.toFixed1());
    line(QStringLiteral("找零：人民币") + sale.change.toFixed1());
    if (sale.dj != QStringLiteral("无卡顾客")) {
        line(QStringLiteral("会员：") + sale.hybm + QLatin1Char(' ') + sale.hymc);
        line(QStringLiteral("积分：") + sale.bcjf.toPlain() + QStringLiteral(" 总分：") + sale.zjf.toPlain());
    }
    line(shop.dybz3);
    line(shop.dybz4);
    for (int i = 0; i < 6; ++i)
        line(QString());
    return out;
}

QByteArray textReceipt(const ReceiptData &sale, const QDateTime &now)
{
    return textReceipt(sale, ShopPrint::read(), now);
}

QString portName()
{
    const QString env = qEnvironmentVariable("KESTRELO_LPT");
    return env.isEmpty() ? QStringLiteral("/dev/lp0") : env;
}

void writeToPort(const QByteArray &bytes)
{
    const QString port = portName();
    QFile f(port);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw PrintError(QStringLiteral("无法打开小票打印机端口 %1：%2").arg(port, f.errorString()));
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw PrintError(QStringLiteral("小票打印机端口 %1 写入失败：%2").arg(port, f.errorString()));
    f.close();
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
        writeToPort(textReceipt(sale, shop, now));
        return;
    }
    Report *r = fill(form, sale, shop, now);
    if (directPrint())
        directPrint()(*r);
    else
        r->printDirect();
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
