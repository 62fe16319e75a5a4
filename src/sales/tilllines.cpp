// Sales slip: the lookups of member and goods, line editing, pickers and totals.
#include "sales/till.h"

#include "masterdata/employees.h"
#include "sales/checkout.h"
#include "sales/heldslips.h"
#include "sales/linechange.h"
#include "sales/memberpick.h"
#include "sales/receipts.h"
#include "shell/datasetmodel.h"
#include "shell/frame.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/expiry.h"
#include "shop/ownerlog.h"
#include "shop/promotions.h"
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
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString walkIn()
{
    return QStringLiteral("无卡顾客");
}

// Every setText lays the text out again, and each character the scanner types looks the goods
// up: a field is written only when its text changes.
void put(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

} // namespace

// ---- totals ------------------------------------------------------------------------------

void TFtjxsd1::addPickedGoods(const GoodsRow &goods)
{
    Dataset *lines = DM1->AQxsc1;
    if (!lines->active())
        return;
    addToSlip(lines, goods, slipContext());
    warnIfExpiring(goods.txm);
    m_scanning = true;
    const auto scanned = qScopeGuard([this] { m_scanning = false; });
    recomputeTotals();
}

void TFtjxsd1::warnIfExpiring(const QString &txm)
{
    // Stock that expires soon is told beside the slip, never refused.
    const bool expiring = Expiry::tillWarns(DM1->ATdanwei1) &&
                          Expiry::hasExpiring(*DM1->ADOC1, txm, Clock::today(), Expiry::warningDays(*DM1->ADOC1));
    showLastSale(expiring ? Expiry::tillWarning() : QString());
}

void TFtjxsd1::showTotals(const SlipTotals &t)
{
    put(E1, t.sl.toPlain());
    put(E2, (t.je - m_off).toPlain()); // a 满减 not yet shared into the lines
    put(bcjf, t.bcjf.toPlain());
    const QString saved = m_saved > Money() ? QStringLiteral("本单共优惠%1元").arg(m_saved.toFixed2()) : QString();
    if (Saved->text() != saved)
        Saved->setText(saved);
}

void TFtjxsd1::recomputeTotals()
{
    priceByPromotions(false);
}

void TFtjxsd1::priceForSaving()
{
    priceByPromotions(true);
}

void TFtjxsd1::priceByPromotions(bool shareOff)
{
    // Every change of the lines or the member prices the slip by the promotions again.
    Dataset *lines = DM1->AQxsc1;
    m_saved = Money();
    m_off = Money();
    if (lines->active()) {
        const Promotions::Result r = Promotions::applyToSlip(*DM1->ADOC1, lines, slipContext(), Clock::now(), shareOff);
        m_saved = r.saved;
        if (!shareOff)
            m_off = r.off;
    }
    showTotals(slipTotals(lines));
    tellDisplay();
}

void TFtjxsd1::showLines(const QString &condition)
{
    Dataset *q = DM1->AQxsc1;
    q->disableControls();
    try {
        openSlipLines(q, dh->text(), DM1->till(), condition);
    } catch (...) {
        q->enableControls();
        throw;
    }
    q->enableControls();
    if (!m_touched.contains(dh->text()))
        m_touched << dh->text();
}

// ---- lookups -----------------------------------------------------------------------------

void TFtjxsd1::memberLookup()
{
    QString kind;
    // A private lookup: an open member list keeps its rows.
    const RowSet rs =
        DM1->ADOC1->execute(QStringLiteral("SELECT mc,ztbj,dj,zk,lxdz,lxdh,zjf FROM kh WHERE bm=:bm LIMIT 2"),
                            {{QStringLiteral("bm"), hybm->text()}});
    if (rs.size() == 1) {
        auto f = [&rs](int c) { return Dataset::displayText(rs.value(0, c)); };
        hymc->setText(f(0));
        ztbj->setText(f(1));
        dj->setText(f(2));
        zk->setText(f(3));
        dhdz->setText(f(4) + f(5));
        zjf->setText(f(6));
        const RowSet level = DM1->ADOC1->execute(QStringLiteral("SELECT jgfs FROM dj WHERE dj=:dj LIMIT 1"),
                                                 {{QStringLiteral("dj"), dj->text()}});
        kind = level.isEmpty() ? QString() : level.value(0, 0).toString();
    } else {
        for (QLineEdit *e : {hymc, ztbj, dj, dhdz})
            e->clear();
        zk->setText(QStringLiteral("1"));
        zjf->setText(QStringLiteral("0"));
    }
    // Lines rung up at one level's price go to the new level's (or back to retail).
    auto levelPrice = [](const QString &k) { return k == QStringLiteral("会员价") || k == QStringLiteral("批发价"); };
    m_relevel = levelPrice(kind) || levelPrice(m_priceKind);
    m_priceKind = kind;
    const auto done = qScopeGuard([this] { m_relevel = false; });
    repriceLines();
}

void TFtjxsd1::repriceLines()
{
    repriceSlipLines(DM1->AQxsc1, slipContext());
    recomputeTotals();
}

void TFtjxsd1::codeChanged()
{
    const bool burst = m_keyClock.isValid() && m_keyClock.elapsed() < kScanBurstMs;
    m_keyClock.start();
    if (burst) {
        m_lookupTimer->start();
        return;
    }
    m_lookupTimer->stop();
    goodsLookup();
}

void TFtjxsd1::flushGoodsLookup()
{
    if (!m_lookupTimer->isActive())
        return;
    m_lookupTimer->stop();
    goodsLookup();
}

void TFtjxsd1::goodsLookup()
{
    const QString code = txm->text();
    const ScaleCode::Decoded scale = ScaleCode::decode(code, ScaleCode::shopRules(DM1->ATdanwei1));
    if (scale.isScaleCode) {
        // A scale label is read, never looked up as a goods code: one query, as for a scan.
        m_scale = scale;
        m_goods = scale.error.isEmpty() ? lookUpWeighedGoods(*DM1->ADOC1, scale.reading.item) : std::nullopt;
    } else {
        m_scale.reset();
        m_goods = lookUpGoods(*DM1->ADOC1, code);
        // Pinyin initials hold a letter; a scanned code of digits costs no second query.
        if (!m_goods && std::any_of(code.cbegin(), code.cend(), [](QChar c) { return c.isLetter(); }))
            m_goods = lookUpGoodsByPinyin(*DM1->ADOC1, code);
    }
    if (m_goods) {
        put(ppgg, m_goods->ppgg);
        put(dw, m_goods->dw);
        put(zkbj, m_goods->ztbj);
        put(yjg, m_goods->xj.toPlain());
        put(cbjg, m_goods->kcjg.toPlain());
        put(jfjs, m_goods->jfjs.toPlain());
    } else {
        // A label that reads wrong or names no weighed goods stays known, to say so on Enter.
        const std::optional<ScaleCode::Decoded> label = m_scale;
        clearFoundGoods();
        m_scale = label;
    }
}

void TFtjxsd1::clearFoundGoods()
{
    m_goods.reset();
    m_scale.reset();
    for (QLineEdit *e : {ppgg, dw, zkbj})
        put(e, QString());
    for (QLineEdit *e : {yjg, cbjg, jfjs})
        put(e, QStringLiteral("0"));
}

void TFtjxsd1::clearGoodsFields()
{
    txm->blockSignals(true);
    txm->clear();
    txm->blockSignals(false);
    clearFoundGoods();
}

// ---- lines -------------------------------------------------------------------------------

bool TFtjxsd1::checkMember()
{
    if (hymc->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("会员不可为空！"));
        hybm->setFocus();
        return false;
    }
    if (ztbj->text() == QStringLiteral("不可用")) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("该会员卡不可用！"));
        hybm->setFocus();
        return false;
    }
    return true;
}

void TFtjxsd1::addLine()
{
    flushGoodsLookup();
    if (!datasetsOpen())
        return;
    // A code refused stays in view, selected: the next scan replaces it.
    auto refuse = [this](Msg::Icon icon, const QString &why) {
        if (icon == Msg::Icon::Warning)
            Msg::warn(QStringLiteral("警告"), why);
        else
            Msg::info(QStringLiteral("提示"), why);
        txm->setFocus();
        txm->selectAll();
    };
    if (m_scale && !m_scale->error.isEmpty())
        return refuse(Msg::Icon::Warning, m_scale->error);
    if (m_scale && !m_goods)
        return refuse(Msg::Icon::Information,
                      QStringLiteral("没有条码秤编号为%1的称重商品！").arg(m_scale->reading.item));
    if (ppgg->text().trimmed().isEmpty() || !m_goods)
        return refuse(Msg::Icon::Information, QStringLiteral("商品不可为空！"));
    m_scanning = true;
    const auto scanned = qScopeGuard([this] { m_scanning = false; });
    if (m_scale) {
        if (!addScaleLine())
            return;
        recomputeTotals();
    } else {
        // The line and the promotions' prices it brings are one commit: a scan writes once,
        // only this till's lines, so beside the other tills on a server.
        Transaction t(*DM1->ADOC1, WriteLock::Shared);
        try {
            addToSlip(DM1->AQxsc1, *m_goods, slipContext());
            recomputeTotals();
            t.commit();
        } catch (...) {
            // What the rolled-back write left on screen is read again.
            showLines(mode() == SlipMode::Reopened ? QStringLiteral("and bj<>'ds'") : QStringLiteral("and bj='dz'"));
            throw;
        }
    }
    warnIfExpiring(m_goods->txm);
    clearGoodsFields();
    txm->setFocus();
}

bool TFtjxsd1::addScaleLine()
{
    const std::optional<Money> sl = ScaleCode::quantity(m_scale->reading, m_goods->xj, m_goods->dw);
    if (!sl || *sl <= Money()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("称重商品“%1”没有零售价，无法计算数量！").arg(m_goods->ppgg));
        txm->setFocus();
        txm->selectAll();
        return false;
    }
    appendWeighedLine(DM1->AQxsc1, *m_goods, *sl, m_scale->reading.amount, slipContext());
    return true;
}

void TFtjxsd1::deleteLine()
{
    if (!datasetsOpen())
        return;
    Dataset *lines = DM1->AQxsc1;
    if (lines->recordCount() == 0) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("没有明细可删除！"));
        return;
    }
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要删除此明细么？")))
        return;
    // The line and its row in the owner's log go together.
    Transaction t(*DM1->ADOC1);
    auto f = [lines](const char *c) { return lines->fieldByName(QLatin1String(c)); };
    OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::DeleteLine,
                                  .what = QStringLiteral("%1，数量%2，金额%3")
                                              .arg(f("ppgg").asString(), OwnerLog::money(f("sl").asMoney()),
                                                   OwnerLog::money(f("je").asMoney())),
                                  .dh = f("dh").asString(),
                                  .txm = f("txm").asString(),
                                  .amount = f("je").asMoney()});
    // A saved line of a reopened slip is only marked, so leaving the slip brings it back; a
    // line rung up on this visit simply goes.
    if (mode() == SlipMode::Reopened && lines->fieldByName(QStringLiteral("bj")).asString() != QStringLiteral("dz")) {
        lines->edit();
        lines->fieldByName(QStringLiteral("bj")).setAsString(QStringLiteral("ds"));
        lines->fieldByName(QStringLiteral("skj")).setAsInteger(DM1->till());
        lines->post();
        showLines(QStringLiteral("and bj<>'ds'"));
    } else {
        lines->remove();
    }
    t.commit();
    recomputeTotals();
}

void TFtjxsd1::changeQuantity()
{
    changeLine(true);
}

void TFtjxsd1::changePrice()
{
    changeLine(false);
}

void TFtjxsd1::changeLine(bool quantityMode)
{
    if (!datasetsOpen())
        return;
    if (DM1->AQxsc1->recordCount() == 0) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("没有明细可修改！"));
        return;
    }
    TFxgxsd1 d(quantityMode, dj->text() == walkIn(), this);
    if (d.exec() == QDialog::Accepted)
        recomputeTotals();
}

// ---- pickers -----------------------------------------------------------------------------

void TFtjxsd1::openEmployeePicker()
{
    TFyg2 p(
        QStringLiteral("tjxs"), [this](const QString &name) { jsr->setText(name); }, this);
    p.exec();
}

void TFtjxsd1::openMemberPicker()
{
    pickMember(QStringLiteral("tjxs"), this, [this](const QString &card) { hybm->setText(card); });
}

void TFtjxsd1::openGoodsPicker()
{
    if (!checkMember())
        return;
    if (Fsp3) {
        bringToFront(Fsp3);
        return;
    }
    Fsp3 = new TFsp3(this);
    showInFrame(Fsp3);
}
