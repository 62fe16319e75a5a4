// Sales slip: the counter scale — its weight under the lines, and 称重-F2, which rings up the
// goods in the code field at the scale's stable weight.
#include "sales/till.h"

#include "devices/scaleport.h"
#include "shell/msg.h"
#include "store/datamodule.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>

void TFtjxsd1::startScale()
{
    const QString device = DM1->ATdanwei1->textAt(0, QStringLiteral("cmdk")).trimmed();
    if (device.isEmpty())
        return;
    const int baud = Money::parse(DM1->ATdanwei1->textAt(0, QStringLiteral("cmbtl"))).raw() / Money::Scale;
    m_scalePort = new ScalePort(device, int(baud), this);
    connect(m_scalePort, &ScalePort::changed, this, &TFtjxsd1::showScale);
    // A scale that is not there is shown as such; the till goes on without it.
    m_scalePort->open();
    ScaleLabel->show();
    showScale();
}

void TFtjxsd1::showScale()
{
    ScaleLabel->setText(m_scalePort->statusText());
    const bool fine = m_scalePort->status() == ScalePort::Status::Talking &&
                      m_scalePort->reading().state == ScaleWeight::State::Stable;
    ScaleLabel->setStyleSheet(fine ? QString() : QStringLiteral("color: #b00000;"));
}

void TFtjxsd1::takeWeight()
{
    flushGoodsLookup();
    if (!datasetsOpen())
        return;
    auto refuse = [this](const QString &why) {
        Msg::info(QStringLiteral("提示"), why);
        txm->setFocus();
        txm->selectAll();
    };
    if (!m_scalePort)
        return refuse(QStringLiteral("未设置电子秤！请在店铺信息的“收银”页设置电子秤串口。"));
    if (!m_goods || m_scale)
        return refuse(QStringLiteral("请先输入称重商品的编码，再按F2取重量！"));
    if (!soldByWeight(*DM1->ADOC1, m_goods->txm))
        return refuse(QStringLiteral("“%1”不是称重商品！").arg(m_goods->ppgg));
    if (m_scalePort->status() != ScalePort::Status::Talking)
        return refuse(m_scalePort->statusText() + QStringLiteral("！"));
    const ScaleWeight::Reading r = m_scalePort->reading();
    if (const QString why = ScaleWeight::refusal(r); !why.isEmpty())
        return refuse(why);
    const std::optional<Money> sl =
        ScaleCode::quantity(ScaleCode::Reading{.weightKg = r.kg}, m_goods->xj, m_goods->dw);
    appendWeighedLine(DM1->AQxsc1, *m_goods, *sl, std::nullopt, slipContext());
    showLastSale(QString());
    clearGoodsFields();
    txm->setFocus();
    m_scanning = true;
    const auto scanned = qScopeGuard([this] { m_scanning = false; });
    recomputeTotals();
}
