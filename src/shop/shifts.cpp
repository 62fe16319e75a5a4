// Shifts: float, expected figures, blind count, difference and closing.
#include "shop/shifts.h"

#include "shop/operators.h"
#include "store/clock.h"
#include "store/datamodule.h"

namespace Shifts {

namespace {

const QString kTime = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QString nowText()
{
    return Clock::now().toString(kTime);
}

// The expected (yq) and counted (ss) columns, in method order.
const char *const kExpected[Payments::MethodCount] = {"xjyq", "wxyq", "zfbyq", "yhkyq", "qtyq"};
const char *const kCounted[Payments::MethodCount] = {"xjss", "wxss", "zfbss", "yhkss", "qtss"};

// The counted notes and coins (mz) are never empty once counted: they mark the saved count.
const QString kShiftColumns = QStringLiteral("id,czy,skj,kssj,jssj,zt,byj,mz");

Shift shiftOf(const RowSet &rs, int row)
{
    Shift s;
    s.id = rs.value(row, 0).toLongLong();
    s.czy = rs.value(row, 1).toString();
    s.skj = Money::fromVariant(rs.value(row, 2)).raw() / Money::Scale;
    s.kssj = rs.value(row, 3).toString();
    s.jssj = rs.value(row, 4).toString();
    s.zt = rs.value(row, 5).toString();
    s.byj = Money::fromVariant(rs.value(row, 6));
    s.counted = !rs.value(row, 7).toString().isEmpty();
    return s;
}

std::optional<Shift> byId(Connection &c, qint64 id)
{
    const RowSet rs = c.execute(QStringLiteral("select ") + kShiftColumns + QStringLiteral(" from jb where id=:id"),
                                {{QStringLiteral("id"), id}});
    if (rs.isEmpty())
        return std::nullopt;
    return shiftOf(rs, 0);
}

std::optional<Shift> openAt(Connection &c, const QString &czy, qint64 skj)
{
    const RowSet rs =
        c.execute(QStringLiteral("select ") + kShiftColumns +
                      QStringLiteral(" from jb where skj=:skj and zt=:zt and czy=:czy order by id desc"),
                  {{QStringLiteral("skj"), skj}, {QStringLiteral("zt"), OnDuty}, {QStringLiteral("czy"), czy}});
    if (rs.isEmpty())
        return std::nullopt;
    return shiftOf(rs, 0);
}

Shift insertShift(Connection &c, const QString &czy, qint64 skj, Money floatCash, const QString &remark)
{
    // The drawer starts with the float; the other methods and the counts with nothing.
    Params p{{QStringLiteral("czy"), czy},
             {QStringLiteral("skj"), skj},
             {QStringLiteral("kssj"), nowText()},
             {QStringLiteral("zt"), OnDuty},
             {QStringLiteral("byj"), QVariant::fromValue(floatCash)},
             {QStringLiteral("bz"), remark}};
    c.exec(QStringLiteral("insert into jb (czy,skj,kssj,zt,byj,xjyq,wxyq,zfbyq,yhkyq,qtyq,bs,thbs,bz) "
                          "values (:czy,:skj,:kssj,:zt,:byj,:byj,0,0,0,0,0,0,:bz)"),
           p);
    return *byId(c, c.lastInsertId());
}

} // namespace

Money denomination(int i)
{
    static const Money values[DenominationCount] = {
        Money(100), Money(50), Money(20), Money(10), Money(5), Money(1), Money::fromRaw(5000), Money::fromRaw(1000)};
    return values[i];
}

QString denominationName(int i)
{
    return denomination(i).toPlain() + QStringLiteral("元");
}

Money Count::subtotal(int i) const
{
    return denomination(i) * Money(pieces[i]);
}

Money Count::cash() const
{
    Money sum;
    for (int i = 0; i < DenominationCount; ++i)
        sum += subtotal(i);
    return sum;
}

Money Count::method(int m) const
{
    return m == Payments::Cash ? cash() : nonCash[m];
}

QString Count::piecesText() const
{
    QStringList parts;
    for (int i = 0; i < DenominationCount; ++i) {
        if (pieces[i] != 0)
            parts << denominationName(i) + QStringLiteral("×") + QString::number(pieces[i]);
    }
    return parts.isEmpty() ? QStringLiteral("无现金") : parts.join(QStringLiteral("，"));
}

std::optional<Shift> current(TDM1 *dm, const QString &czy, qint64 skj)
{
    return openAt(*dm->ADOC1, czy, skj);
}

std::optional<Shift> forHandover(TDM1 *dm, const QString &czy, qint64 skj)
{
    if (auto here = current(dm, czy, skj))
        return here;
    const RowSet rs =
        dm->ADOC1->execute(QStringLiteral("select ") + kShiftColumns +
                               QStringLiteral(" from jb where zt=:zt and czy=:czy order by kssj desc,id desc"),
                           {{QStringLiteral("zt"), OnDuty}, {QStringLiteral("czy"), czy}});
    if (rs.isEmpty())
        return std::nullopt;
    return shiftOf(rs, 0);
}

Shift open(TDM1 *dm, const QString &czy, qint64 skj, Money floatCash)
{
    Transaction t(*dm->ADOC1);
    if (auto open = openAt(*dm->ADOC1, czy, skj))
        return *open;
    Shift s = insertShift(*dm->ADOC1, czy, skj, floatCash, QString());
    t.commit();
    return s;
}

namespace {
// Adds (sign 1) or takes back (sign -1) a slip's kept amounts and its count.
void record(Connection &c, const QString &czy, qint64 skj, const Payments::Tender &kept, Money due, int sign)
{
    try {
        // A savepoint: a shift that cannot be written leaves the sale whole.
        Transaction t(c);
        std::optional<Shift> s = openAt(c, czy, skj);
        if (!s)
            s = insertShift(c, czy, skj, Money(), QStringLiteral("未录备用金"));
        QStringList cols;
        for (const char *col : kExpected)
            cols << QLatin1String(col);
        // The till's own shift row, locked in its place in the server's order (after the goods,
        // before the member) for a sale beside other tills.
        const RowSet rs = c.execute(QStringLiteral("select ") + cols.join(QLatin1Char(',')) +
                                        QStringLiteral(",bs,thbs from jb where id=:id") +
                                        (c.engine() == Engine::PostgreSQL ? QStringLiteral(" for update") : QString()),
                                    {{QStringLiteral("id"), s->id}});
        Params p{{QStringLiteral("id"), s->id}};
        QStringList sets;
        for (int m = 0; m < Payments::MethodCount; ++m) {
            sets << cols.at(m) + QStringLiteral("=:") + cols.at(m);
            p.insert(cols.at(m),
                     QVariant::fromValue(Money::fromVariant(rs.value(0, m)) + kept.amount[m] * Money(sign)));
        }
        const bool isReturn = due < Money(0);
        p.insert(QStringLiteral("bs"), std::max(0, rs.value(0, 5).toInt() + (isReturn ? 0 : sign)));
        p.insert(QStringLiteral("thbs"), std::max(0, rs.value(0, 6).toInt() + (isReturn ? sign : 0)));
        c.exec(QStringLiteral("update jb set ") + sets.join(QLatin1Char(',')) +
                   QStringLiteral(",bs=:bs,thbs=:thbs where id=:id"),
               p);
        t.commit();
    } catch (const DbError &) {
    }
}
} // namespace

void recordSale(Connection &c, const QString &czy, qint64 skj, const Payments::Tender &kept, Money due)
{
    record(c, czy, skj, kept, due, 1);
}

void recordReversal(Connection &c, const QString &czy, qint64 skj, const Payments::Tender &kept, Money due)
{
    record(c, czy, skj, kept, due, -1);
}

QString saveCount(TDM1 *dm, qint64 shiftId, const Count &count)
{
    Connection &c = *dm->ADOC1;
    Transaction t(c);
    const std::optional<Shift> s = byId(c, shiftId);
    if (!s || s->zt != OnDuty)
        return QStringLiteral("该班次已交班！");
    if (s->counted)
        return QStringLiteral("该班次已保存清点，不可再改！");
    Params p{{QStringLiteral("id"), shiftId}, {QStringLiteral("mz"), count.piecesText()}};
    QStringList sets{QStringLiteral("mz=:mz")};
    for (int m = 0; m < Payments::MethodCount; ++m) {
        sets << QStringLiteral("%1=:%1").arg(QLatin1String(kCounted[m]));
        p.insert(QLatin1String(kCounted[m]), QVariant::fromValue(count.method(m)));
    }
    c.exec(QStringLiteral("update jb set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where id=:id"), p);
    t.commit();
    return QString();
}

Money Handover::expectedTotal() const
{
    Money sum;
    for (const Money &m : expected)
        sum += m;
    return sum;
}

Money Handover::countedTotal() const
{
    Money sum;
    for (const Money &m : counted)
        sum += m;
    return sum;
}

int Handover::logCount() const
{
    int n = 0;
    for (const auto &e : logEvents)
        n += e.second;
    return n;
}

std::optional<Handover> handover(TDM1 *dm, qint64 shiftId)
{
    Connection &c = *dm->ADOC1;
    const std::optional<Shift> s = byId(c, shiftId);
    if (!s || !s->counted)
        return std::nullopt;
    Handover h;
    h.shift = *s;
    QStringList cols;
    for (int m = 0; m < Payments::MethodCount; ++m)
        cols << QLatin1String(kExpected[m]) << QLatin1String(kCounted[m]);
    const RowSet rs = c.execute(QStringLiteral("select ") + cols.join(QLatin1Char(',')) +
                                    QStringLiteral(",mz,bs,thbs,gdbs,rzs from jb where id=:id"),
                                {{QStringLiteral("id"), shiftId}});
    for (int m = 0; m < Payments::MethodCount; ++m) {
        h.expected[m] = Money::fromVariant(rs.value(0, 2 * m));
        h.counted[m] = Money::fromVariant(rs.value(0, 2 * m + 1));
    }
    const int base = 2 * Payments::MethodCount;
    h.pieces = rs.value(0, base).toString();
    h.slips = rs.value(0, base + 1).toInt();
    h.returns = rs.value(0, base + 2).toInt();
    h.end = s->zt == OnDuty ? nowText() : s->jssj;
    if (s->zt == OnDuty) {
        // Held slips of this till not yet checked out go over to the next shift.
        h.held = c.execute(QStringLiteral("select count(*) from xsglz where shbj='未审核' and dh in "
                                          "(select dh from xsglc where skj=:skj)"),
                           {{QStringLiteral("skj"), s->skj}})
                     .value(0, 0)
                     .toInt();
    } else {
        h.held = rs.value(0, base + 3).toInt();
    }
    const RowSet log =
        c.execute(QStringLiteral("select lx,count(*) from czrz where skj=:skj and sj>=:a and sj<=:b "
                                 "group by lx order by lx"),
                  {{QStringLiteral("skj"), s->skj}, {QStringLiteral("a"), s->kssj}, {QStringLiteral("b"), h.end}});
    for (const auto &r : log.rows)
        h.logEvents << qMakePair(r.at(0).toString(), r.at(1).toInt());
    return h;
}

QString differenceText(Money d)
{
    if (d > Money(0))
        return QStringLiteral("长款 ") + d.toFixed2();
    if (d < Money(0))
        return QStringLiteral("短款 ") + (-d).toFixed2();
    return QStringLiteral("无差异");
}

Money threshold(TDM1 *dm)
{
    const RowSet rs = dm->ADOC1->execute(QStringLiteral("select jbyz from danwei order by id"));
    if (rs.isEmpty() || rs.value(0, 0).isNull())
        return Money(10);
    return Money::fromVariant(rs.value(0, 0));
}

bool needsPassword(const Handover &h, Money limit)
{
    auto beyond = [&](Money d) { return (d < Money(0) ? -d : d) > limit; };
    for (int m = 0; m < Payments::MethodCount; ++m) {
        if (beyond(h.difference(m)))
            return true;
    }
    return beyond(h.totalDifference());
}

Closed close(TDM1 *dm, qint64 shiftId, const QString &adminPassword)
{
    Connection &c = *dm->ADOC1;
    Transaction t(c);
    const std::optional<Shift> s = byId(c, shiftId);
    if (!s || s->zt != OnDuty)
        return Closed::NotOpen;
    const std::optional<Handover> h = handover(dm, shiftId);
    if (!h)
        return Closed::NotCounted;
    QString allowedBy;
    if (needsPassword(*h, threshold(dm))) {
        if (adminPassword.isEmpty())
            return Closed::PasswordNeeded;
        if (!Operators::isAdminPassword(adminPassword))
            return Closed::WrongPassword;
        allowedBy = Operators::admin();
    }
    c.exec(
        QStringLiteral("update jb set jssj=:jssj,zt=:zt,cy=:cy,gdbs=:gdbs,rzs=:rzs,shr=:shr where id=:id and zt=:open"),
        {{QStringLiteral("jssj"), h->end},
         {QStringLiteral("zt"), HandedOver},
         {QStringLiteral("cy"), QVariant::fromValue(h->totalDifference())},
         {QStringLiteral("gdbs"), h->held},
         {QStringLiteral("rzs"), h->logCount()},
         {QStringLiteral("shr"), allowedBy},
         {QStringLiteral("id"), shiftId},
         {QStringLiteral("open"), OnDuty}});
    t.commit();
    return Closed::Ok;
}

QString closedMessage(Closed c)
{
    switch (c) {
    case Closed::Ok:
        return QStringLiteral("交班成功！");
    case Closed::NotOpen:
        return QStringLiteral("该班次已交班！");
    case Closed::NotCounted:
        return QStringLiteral("请先清点并保存！");
    case Closed::PasswordNeeded:
        return QStringLiteral("交班差异超过限额，须系统管理员密码！");
    case Closed::WrongPassword:
        return QStringLiteral("系统管理员密码错误！");
    }
    return QString();
}

QStringList slipLines(const Handover &h)
{
    QStringList out;
    out << QStringLiteral("收银员：") + h.shift.czy + QStringLiteral("　收款机：") + QString::number(h.shift.skj);
    out << QStringLiteral("开始：") + h.shift.kssj;
    out << QStringLiteral("结束：") + h.end;
    out << QStringLiteral("备用金：") + h.shift.byj.toFixed2();
    out << QStringLiteral("方式　　应有　　实点　　差异");
    for (int m = 0; m < Payments::MethodCount; ++m) {
        out << QStringLiteral("%1　%2　%3　%4")
                   .arg(Payments::methodName(m), h.expected[m].toFixed2(), h.counted[m].toFixed2(),
                        h.difference(m).toFixed2());
    }
    out << QStringLiteral("合计　%1　%2　%3")
               .arg(h.expectedTotal().toFixed2(), h.countedTotal().toFixed2(), h.totalDifference().toFixed2());
    out << QStringLiteral("差异：") + differenceText(h.totalDifference());
    out << QStringLiteral("现金清点：") + h.pieces;
    out << QStringLiteral("销售单：%1 单　退货单：%2 单").arg(h.slips).arg(h.returns);
    out << QStringLiteral("挂单转下一班：%1 单").arg(h.held);
    QStringList kinds;
    for (const auto &e : h.logEvents)
        kinds << QStringLiteral("%1 %2").arg(e.first).arg(e.second);
    out << QStringLiteral("操作日志：%1 条").arg(h.logCount()) +
               (kinds.isEmpty() ? QString()
                                : QStringLiteral("（") + kinds.join(QStringLiteral("，")) + QStringLiteral("）"));
    return out;
}

QList<DayShift> ofDay(TDM1 *dm, const QString &day)
{
    const RowSet rs =
        dm->ADOC1->execute(QStringLiteral("select id from jb where kssj>=:a and kssj<=:b order by kssj,id"),
                           {{QStringLiteral("a"), day + QStringLiteral(" 00:00:00")},
                            {QStringLiteral("b"), day + QStringLiteral(" 23:59:59")}});
    QList<DayShift> out;
    for (const auto &r : rs.rows) {
        const qint64 id = r.at(0).toLongLong();
        DayShift d;
        d.shift = *byId(*dm->ADOC1, id);
        if (const std::optional<Handover> h = handover(dm, id)) {
            d.expected = h->expectedTotal();
            d.counted = h->countedTotal();
            d.difference = h->totalDifference();
        }
        out << d;
    }
    return out;
}

} // namespace Shifts
