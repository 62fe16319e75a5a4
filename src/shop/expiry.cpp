// Expiry rules.
#include "shop/expiry.h"

#include "shop/purchases.h"
#include "store/connection.h"
#include "store/dataset.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace Expiry {

namespace {

const QString kDate = QStringLiteral("yyyy-MM-dd");

// Every audited stock-in of the goods that have a dated one (or of one code), with the goods'
// stock and default shelf life, newest first within each goods.
RowSet stockIns(Connection &c, const QString &txm)
{
    const QString dated = QStringLiteral("(coalesce(dqrq,'')<>'' OR coalesce(scrq,'')<>'')");
    const QString which =
        txm.isNull()
            ? QStringLiteral("txm IN (SELECT txm FROM cgfx WHERE %1 UNION SELECT txm FROM rkfx WHERE %1)").arg(dated)
            : QStringLiteral("txm=:txm");
    QString sql;
    for (const char *table : {"cgfx", "rkfx"}) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT txm,ppgg,dw,rq,id,sl,scrq,bzq,dqrq FROM %1 WHERE shbj=:shbj AND sl>0 AND ")
                   .arg(QLatin1String(table)) +
               which;
    }
    Params p{{QStringLiteral("shbj"), Purchases::Audited}};
    if (!txm.isNull())
        p.insert(QStringLiteral("txm"), txm);
    return c.execute(QStringLiteral("SELECT txm,ppgg,dw,rq,id,sl,scrq,bzq,dqrq FROM (") + sql +
                         QStringLiteral(") t ORDER BY txm,ppgg,dw,rq DESC,id DESC"),
                     p);
}

struct Goods
{
    QString lb;
    Money kcsl, bzq;
};

QHash<QString, Goods> goodsOf(Connection &c, const QString &txm)
{
    const RowSet rs =
        txm.isNull() ? c.execute(QStringLiteral("SELECT txm,ppgg,dw,lb,kcsl,bzq FROM sp WHERE kcsl>0"))
                     : c.execute(QStringLiteral("SELECT txm,ppgg,dw,lb,kcsl,bzq FROM sp WHERE txm=:txm AND kcsl>0"),
                                 {{QStringLiteral("txm"), txm}});
    QHash<QString, Goods> out;
    for (const auto &r : rs.rows) {
        const QString key = r.at(0).toString() + QChar(1) + r.at(1).toString() + QChar(1) + r.at(2).toString();
        if (!out.contains(key))
            out.insert(key, {r.at(3).toString(), Money::fromVariant(r.at(4)), Money::fromVariant(r.at(5))});
    }
    return out;
}

// Walks each goods' stock-ins from the newest until its stock is covered; of the stock-ins
// still on hand the one expiring first is the goods' item when it expires by the limit.
QList<Item> walk(Connection &c, const QString &txm, const QDate &today, int days)
{
    const QHash<QString, Goods> goods = goodsOf(c, txm);
    const RowSet rs = stockIns(c, txm);
    const QDate limit = today.addDays(days);
    QList<Item> out;
    QString current;
    Money left;
    std::optional<Item> best;
    auto finish = [&] {
        if (best)
            out << *best;
        best.reset();
    };
    for (const auto &r : rs.rows) {
        const QString key = r.at(0).toString() + QChar(1) + r.at(1).toString() + QChar(1) + r.at(2).toString();
        if (key != current) {
            finish();
            current = key;
            left = goods.contains(key) ? goods.value(key).kcsl : Money();
        }
        if (left <= Money())
            continue;
        const Money sl = Money::fromVariant(r.at(5));
        const Money onHand = std::min(sl, left);
        left -= onHand;
        const QDate d =
            expiryOf(r.at(6).toString(), Money::fromVariant(r.at(7)), r.at(8).toString(), goods.value(key).bzq);
        if (!d.isValid() || d > limit || (best && best->dqrq <= d))
            continue;
        const Goods &g = goods[key];
        best = Item{
            r.at(0).toString(), r.at(1).toString(), r.at(2).toString(), g.lb, d, int(today.daysTo(d)), onHand, g.kcsl,
            r.at(3).toString()};
    }
    finish();
    std::sort(out.begin(), out.end(),
              [](const Item &a, const Item &b) { return a.dqrq != b.dqrq ? a.dqrq < b.dqrq : a.txm < b.txm; });
    return out;
}

QVariant shopValue(Connection &c, const char *column)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT %1 FROM danwei ORDER BY id LIMIT 1").arg(QLatin1String(column)));
    return rs.isEmpty() ? QVariant() : rs.value(0, 0);
}

} // namespace

QDate expiryOf(const QString &scrq, Money bzq, const QString &dqrq, Money goodsBzq)
{
    const QDate given = QDate::fromString(dqrq.trimmed(), kDate);
    if (given.isValid())
        return given;
    const QDate made = QDate::fromString(scrq.trimmed(), kDate);
    const Money life = bzq > Money() ? bzq : goodsBzq;
    if (!made.isValid() || life <= Money())
        return {};
    return made.addDays(life.raw() / Money::Scale);
}

QString normalDate(const QString &text)
{
    const QString t = Money::plainDigits(text).trimmed();
    if (t.isEmpty())
        return QStringLiteral("");
    QDate d = QDate::fromString(t, kDate);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d.toString(kDate) : QString();
}

std::optional<Refusal> check(const Dates &d)
{
    if (normalDate(d.scrq).isNull())
        return Refusal{QStringLiteral("scrq"), QStringLiteral("生产日期不是有效的日期！")};
    if (d.bzq < Money())
        return Refusal{QStringLiteral("bzq"), QStringLiteral("保质期不可小于0！")};
    if (normalDate(d.dqrq).isNull())
        return Refusal{QStringLiteral("dqrq"), QStringLiteral("到期日期不是有效的日期！")};
    return std::nullopt;
}

void writeDates(Dataset &row, const Dates &d)
{
    row.edit();
    row.fieldByName(QStringLiteral("scrq")).setAsString(normalDate(d.scrq));
    row.fieldByName(QStringLiteral("bzq")).setAsMoney(d.bzq);
    row.fieldByName(QStringLiteral("dqrq")).setAsString(normalDate(d.dqrq));
    row.post();
}

Money defaultShelfLife(Connection &c, const QString &txm, const QString &ppgg, const QString &dw)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT bzq FROM sp WHERE txm IS :txm AND ppgg IS :ppgg AND dw IS :dw "
                                 "ORDER BY id LIMIT 1"),
                  {{QStringLiteral("txm"), txm}, {QStringLiteral("ppgg"), ppgg}, {QStringLiteral("dw"), dw}});
    return rs.isEmpty() ? Money() : Money::fromVariant(rs.value(0, 0));
}

QList<Item> expiring(Connection &c, const QDate &today, int days)
{
    return walk(c, QString(), today, days);
}

bool hasExpiring(Connection &c, const QString &txm, const QDate &today, int days)
{
    return !txm.isEmpty() && !walk(c, txm, today, days).isEmpty();
}

int warningDays(Connection &c)
{
    const QVariant v = shopValue(c, "gqts");
    return v.isNull() || v.toString().isEmpty() ? 7 : int(Money::fromVariant(v).raw() / Money::Scale);
}

void setWarningDays(Connection &c, int days)
{
    c.exec(QStringLiteral("UPDATE danwei SET gqts=:d"), {{QStringLiteral("d"), QVariant::fromValue(Money(days))}});
}

bool tillWarns(const Dataset *shop)
{
    return shop->active() && shop->recordCount() > 0 && shop->textAt(0, QStringLiteral("gqtx")) == QStringLiteral("是");
}

QString tillWarning()
{
    return QStringLiteral("该商品有即将过期的库存！");
}

} // namespace Expiry
