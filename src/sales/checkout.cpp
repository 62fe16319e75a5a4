// Checkout dialog.
#include "sales/checkout.h"

#include "sales/customerdisplay.h"
#include "sales/receipts.h"
#include "sales/till.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/session.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/schema.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

std::function<void(const ReceiptData &)> &printer()
{
    static std::function<void(const ReceiptData &)> p = [](const ReceiptData &r) { Receipts::printAtCheckout(r); };
    return p;
}

std::function<void(const ReceiptData &, QWidget *)> &previewer()
{
    static std::function<void(const ReceiptData &, QWidget *)> p = [](const ReceiptData &r, QWidget *parent) {
        Receipts::preview241(r, parent);
    };
    return p;
}

} // namespace

void TFzhaoling1::setPrinter(std::function<void(const ReceiptData &)> print)
{
    printer() = std::move(print);
}

void TFzhaoling1::setPreviewer(std::function<void(const ReceiptData &, QWidget *)> preview)
{
    previewer() = std::move(preview);
}

TFzhaoling1::TFzhaoling1(TFtjxsd1 *slip) : QDialog(slip), m_slip(slip)
{
    setObjectName(QStringLiteral("Fzhaoling1"));
    setWindowTitle(QStringLiteral("结帐收款"));
    auto ro = [this](const char *name, const QString &caption, const QString &hint = QString()) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setToolTip(hint.isEmpty() ? caption : hint);
        e->setReadOnly(true);
        return e;
    };
    bcjf = ro("bcjf", QStringLiteral("本次积分"));
    zjf = ro("zjf", QStringLiteral("累计积分"));
    yse = ro("yse", QStringLiteral("应收金额"), QStringLiteral("应收金额＜0：表示应退款"));
    zhaoling = ro("zhaoling", QStringLiteral("本店找零"), QStringLiteral("找零＜0：顾客欠款"));
    zhifu = new NumberEdit(this, true);
    zhifu->setObjectName(QStringLiteral("zhifu"));
    zhifu->setAccessibleName(QStringLiteral("顾客支付"));
    zhifu->setToolTip(QStringLiteral("正负方向必须跟应收金额一致"));
    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    for (QLineEdit *e : {yse, static_cast<QLineEdit *>(zhifu), zhaoling})
        e->setFont(big);
    CheckBox1 = new QCheckBox(QStringLiteral("收款后立即打印"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    auto *g = new QGridLayout;
    const QList<QPair<QString, QWidget *>> rows = {{QStringLiteral("本次积分"), bcjf},
                                                   {QStringLiteral("累计积分"), zjf},
                                                   {QStringLiteral("应收金额"), yse},
                                                   {QStringLiteral("顾客支付"), zhifu},
                                                   {QStringLiteral("本店找零"), zhaoling}};
    for (int i = 0; i < rows.size(); ++i) {
        g->addWidget(new QLabel(rows.at(i).first, this), i, 0, Qt::AlignRight);
        g->addWidget(rows.at(i).second, i, 1);
    }
    sheru = new QLabel(this);
    sheru->setObjectName(QStringLiteral("sheru"));
    sheru->setAccessibleName(QStringLiteral("舍入"));
    g->addWidget(sheru, 2, 2);
    g->addWidget(CheckBox1, int(rows.size()), 1);

    // The method of payment, by F1 to F6 as well as by mouse: the till is worked by keys.
    zffs = new QButtonGroup(this);
    auto *methods = new QHBoxLayout;
    for (int m = 0; m <= Payments::MethodCount; ++m) {
        const QString name = m < Payments::MethodCount ? Payments::methodName(m) : Payments::Split;
        auto *b = new QPushButton(QStringLiteral("F%1 ").arg(m + 1) + name, this);
        b->setObjectName(QStringLiteral("zffs%1").arg(m + 1));
        b->setAccessibleName(name);
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        zffs->addButton(b, m);
        methods->addWidget(b);
        auto *key = new QShortcut(QKeySequence(Qt::Key_F1 + m), this);
        Command::on(key, &QShortcut::activated, this, [this, m] { chooseMethod(m); });
    }
    zffs->button(Payments::Cash)->setChecked(true);
    Command::on(zffs, &QButtonGroup::idClicked, this, &TFzhaoling1::chooseMethod);

    zhpanel = new QWidget(this);
    zhpanel->setObjectName(QStringLiteral("zhpanel"));
    auto *split = new QGridLayout(zhpanel);
    split->setContentsMargins(0, 0, 0, 0);
    for (int m = 0; m < Payments::MethodCount; ++m) {
        auto *e = new NumberEdit(zhpanel, true);
        e->setObjectName(QStringLiteral("zf%1").arg(m + 1));
        e->setAccessibleName(Payments::methodName(m));
        e->setToolTip(QStringLiteral("正负方向必须跟应收金额一致"));
        e->setText(QStringLiteral("0"));
        connect(e, &QLineEdit::textChanged, this, &TFzhaoling1::splitChanged);
        e->installEventFilter(this);
        split->addWidget(new QLabel(Payments::methodName(m), zhpanel), m / 3, (m % 3) * 2, Qt::AlignRight);
        split->addWidget(e, m / 3, (m % 3) * 2 + 1);
        zf << e;
    }
    zhpanel->hide();
    auto button = [this](const char *name, const QString &caption, const QString &hint = QString()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setToolTip(hint.isEmpty() ? caption : hint);
        b->setAutoDefault(false);
        return b;
    };
    // Keys of their own after the methods' F1 to F6, captioned the same way.
    BitBtn1 = button("BitBtn1", QStringLiteral("F8 付清"), QStringLiteral("顾客支付＝应收金额（F8）"));
    BitBtn2 = button("BitBtn2", QStringLiteral("F9 确定收款"), QStringLiteral("保存、审核并过帐本单（F9、回车）"));
    BitBtn1->setAccessibleName(QStringLiteral("付清"));
    BitBtn2->setAccessibleName(QStringLiteral("确定收款"));
    Command::on(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, &TFzhaoling1::payInFull);
    Command::on(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, [this] { confirm(); });
    BitBtn3 = button("BitBtn3", QStringLiteral("预览大单241"), QStringLiteral("只可预览单据241mm"));
    BitBtn4 = button("BitBtn4", QStringLiteral("返回"));
    Command::onClick(BitBtn1, this, &TFzhaoling1::payInFull);
    Command::onClick(BitBtn2, this, &TFzhaoling1::confirm);
    Command::onClick(BitBtn3, this, &TFzhaoling1::preview241);
    Command::onClick(BitBtn4, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        buttons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addLayout(methods);
    v->addWidget(zhpanel);
    v->addLayout(buttons);

    // What the slip hands over.
    const Money points = Money::parse(slip->bcjf->text());
    bcjf->setText(points.toPlain());
    zjf->setText((Money::parse(slip->zjf->text()) + points).toPlain());
    yse->setText(Money::parse(slip->E2->text()).toOneDecimalAwayFromZero());
    sheru->setText(ReceiptData::roundingText(rounding()));
    sheru->setVisible(!sheru->text().isEmpty());
    zhifu->setText(QStringLiteral("0"));
    zhaoling->setText((Money(0) - due()).toPlain());
    zhaoling->setStyleSheet(due() > Money(0) ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    CustomerDisplay::current().checkoutStarted(due());
    connect(this, &QDialog::rejected, this, [] { CustomerDisplay::current().checkoutLeft(); });
    connect(zhifu, &QLineEdit::textChanged, this, &TFzhaoling1::paidChanged);
    // A return is paid back in full unless the cashier says otherwise: Enter alone settles it.
    if (due() < Money(0))
        payInFull();
    zhifu->installEventFilter(this);
    zhifu->setFocus();
    zhifu->selectAll();
}

Money TFzhaoling1::due() const
{
    return Money::parse(yse->text());
}

Money TFzhaoling1::rounding() const
{
    return due() - Money::parse(m_slip->E2->text());
}

QString TFzhaoling1::lastSaleText(const ReceiptData &sale, const QString &method)
{
    const QString how = QStringLiteral("（") + method + QStringLiteral("）");
    const auto [word, left] = sale.leftover();
    if (sale.isReturn() && left == Money())
        return QStringLiteral("上一单：退款 ") + (-sale.due).toFixed2() + how;
    const QString text = sale.isReturn() ? QStringLiteral("上一单：应退 ") + (-sale.due).toFixed2() +
                                               QStringLiteral("　实退 ") + (-sale.paid).toFixed2()
                                         : QStringLiteral("上一单：应收 ") + sale.due.toFixed2() +
                                               QStringLiteral("　实收 ") + sale.paid.toFixed2();
    return text + QStringLiteral("　") + word + QLatin1Char(' ') + left.toFixed2() + how;
}

bool TFzhaoling1::covered() const
{
    const Money paid = tender().total();
    return due() < Money(0) ? paid <= due() : paid >= due();
}

void TFzhaoling1::paidChanged()
{
    if (zhifu->text().isEmpty())
        zhifu->setText(QStringLiteral("0"));
    if (zhifu->text() == QStringLiteral("-"))
        zhaoling->setText(QStringLiteral("0"));
    else
        zhaoling->setText((zhifu->value() - due()).toFixed1());
    const bool owing = Money::parse(zhaoling->text()) < Money(0);
    zhaoling->setStyleSheet(owing ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    const Money paid = tender().total();
    CustomerDisplay::current().paymentChanged(due(), paid, paid - due());
}

void TFzhaoling1::leavePaid()
{
    if (zhifu->text() == QStringLiteral("-"))
        zhifu->setText(QStringLiteral("0"));
    else
        zhifu->setText(zhifu->value().toOneDecimalAwayFromZero());
}

int TFzhaoling1::method() const
{
    return zffs->checkedId() < 0 ? int(Payments::Cash) : zffs->checkedId();
}

void TFzhaoling1::chooseMethod(int m)
{
    zffs->button(m)->setChecked(true);
    const bool split = m == Payments::MethodCount;
    CustomerDisplay::current().methodChosen(split ? Payments::Split : Payments::methodName(m));
    zhpanel->setVisible(split);
    zhifu->setReadOnly(split);
    if (split) {
        splitChanged();
        zf.first()->setFocus();
        zf.first()->selectAll();
        return;
    }
    if (m != Payments::Cash)
        payInFull();
    zhifu->setFocus();
    zhifu->selectAll();
}

void TFzhaoling1::splitChanged()
{
    if (method() != Payments::MethodCount)
        return;
    Money sum;
    for (NumberEdit *e : zf)
        sum = sum + e->value();
    zhifu->setText(sum.toPlain());
}

Payments::Tender TFzhaoling1::tender() const
{
    if (method() != Payments::MethodCount)
        return Payments::Tender::single(method(), zhifu->value());
    Payments::Tender t;
    for (int m = 0; m < Payments::MethodCount; ++m)
        t.amount[m] = zf.at(m)->value();
    return t;
}

void TFzhaoling1::payInFull()
{
    // A split is paid in full by cash making up what the other methods leave.
    if (method() == Payments::MethodCount) {
        Payments::Tender t = tender();
        zf.at(Payments::Cash)->setText((due() - t.nonCash()).toPlain());
        return;
    }
    zhifu->setText(yse->text());
    zhaoling->setText(QStringLiteral("0"));
}

ReceiptData TFzhaoling1::receipt() const
{
    ReceiptData r;
    const SlipHeader h = m_slip->header();
    r.dh = h.dh;
    r.rq = h.rq;
    r.hybm = h.hybm;
    r.hymc = h.hymc;
    r.dj = m_slip->dj->text();
    r.dhdz = m_slip->dhdz->text();
    r.jsr = h.jsr;
    r.bz = h.bz;
    r.hjsl = h.hjsl;
    r.hjje = h.hjje;
    r.lines = DM1->AQxsc1;
    r.due = due();
    r.rounding = rounding();
    const Payments::Tender t = tender();
    r.paid = t.total();
    r.change = r.paid - r.due;
    // Cash alone prints as it always has; any other method is listed.
    if (t.amount[Payments::Cash] != r.paid || t.used() > 1)
        r.payments = t.lines();
    r.bcjf = Money::parse(bcjf->text());
    r.zjf = Money::parse(zjf->text());
    r.operatorName = Session::STyhm;
    return r;
}

void TFzhaoling1::preview241()
{
    if (previewer())
        previewer()(receipt(), this);
}

bool TFzhaoling1::confirm()
{
    // A figure that is no number or leaves the range would be read as 0 and recorded as debt.
    const bool split = method() == Payments::MethodCount;
    for (NumberEdit *e : zf) {
        if (split && !e->checkForSave())
            return false;
    }
    if (!split && !zhifu->checkForSave())
        return false;
    QString paidText = zhifu->text();
    if (paidText == QStringLiteral("-"))
        paidText = QStringLiteral("0");
    const int dot = paidText.indexOf(QLatin1Char('.'));
    if (dot >= 0 && paidText.size() - dot - 1 > 2)
        paidText = Money::parse(paidText).toFixed1();
    if (!split)
        zhifu->setText(paidText);
    const Payments::Tender paying = tender();
    const Money paid = paying.total();
    const Money dueAmount = due();
    const Money zero;
    auto refuse = [this](const QString &text) {
        Msg::info(QStringLiteral("提示"), text);
        zhifu->setFocus();
        return false;
    };
    auto askAgain = [this](const QString &first, const QString &last) {
        const QString text = first + QStringLiteral("\n\n　　［是］：重新填写支付\n\n") + last;
        if (Msg::yesNo(QStringLiteral("提示"), text)) {
            zhifu->setFocus();
            return true;
        }
        return false;
    };
    if (const QString why = Payments::refusal(paying, dueAmount); !why.isEmpty())
        return refuse(why);
    // The question names the debt it would leave, so "否" is answered knowing the amount.
    const QString whose = m_slip->dj->text() == Schema::WalkIn ? QStringLiteral("顾客") : QStringLiteral("会员");
    if (dueAmount > zero && paid < dueAmount &&
        askAgain(QStringLiteral("收款单据，顾客支付＜应收金额，是否重新支付？"),
                 QStringLiteral("　　［否］：计入顾客欠款\n\n本单欠款 ") + (dueAmount - paid).toFixed2() +
                     QStringLiteral(" 元，记入") + whose + QStringLiteral("欠款。")))
        return false;
    if (dueAmount < zero && paid > dueAmount &&
        askAgain(QStringLiteral("退款单据，顾客支付＞应收金额，是否重新支付？"),
                 QStringLiteral("　　［否］：计入本店欠款")))
        return false;

    // The sale is saved first; only a saved sale prints its receipt and opens the drawer. A
    // printer that fails then is only reported: the customer has paid and the sale stands.
    const ReceiptData sale = receipt();
    const bool printing = CheckBox1->isChecked() && printer();
    SlipHeader slip = m_slip->header();
    try {
        SalesSlip::checkout(DM1, slip, dueAmount, paying, Session::STyhm, Clock::today());
    } catch (const SalesSlip::SlipRefused &e) {
        Msg::warn(QStringLiteral("警告"), e.message());
        return false;
    } catch (const DbError &e) {
        if (e.reason() != DbError::Reason::DiskFull)
            throw;
        Msg::warn(QStringLiteral("警告"),
                  QStringLiteral("磁盘空间不足，本单没有保存！\n\n请腾出磁盘空间后再按“确定收款”，本单仍在屏幕上。"));
        zhifu->setFocus();
        return false;
    }
    accept();
    m_slip->afterCheckout(slip);
    m_slip->showLastSale(lastSaleText(sale, paying.methodText()));
    CustomerDisplay::current().saleDone(sale.due, sale.paid, sale.change);
    try {
        if (printing)
            printer()(sale);
    } catch (const std::exception &e) {
        // Whatever stopped the receipt, the sale is saved and must not be reported otherwise.
        Msg::warn(QStringLiteral("警告"), QStringLiteral("收款已保存，小票没有打印：") + QString::fromUtf8(e.what()));
        return true;
    }
    try {
        Receipts::openDrawerAfterSale(sale, printing);
    } catch (const PrintError &e) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("收款已保存，钱箱没有打开：") + e.message());
    }
    return true;
}

void TFzhaoling1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e); // Esc is "返回"
}

bool TFzhaoling1::eventFilter(QObject *watched, QEvent *event)
{
    auto *amount = qobject_cast<NumberEdit *>(watched);
    if (amount && zf.contains(amount) && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Enter moves on to the next amount while more is needed; once the amounts settle
            // the due, or on the last, it confirms.
            const int i = int(zf.indexOf(amount));
            if (i + 1 < zf.size() && !covered()) {
                zf.at(i + 1)->setFocus();
                zf.at(i + 1)->selectAll();
            } else {
                Command::run([&] { confirm(); });
            }
            return true;
        }
    }
    if (watched == zhifu) {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                Command::run([&] { confirm(); });
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            leavePaid();
        }
    }
    return QDialog::eventFilter(watched, event);
}
