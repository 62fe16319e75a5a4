// Stocktake rules.
#include "shop/stocktake.h"

#include "shop/numbering.h"
#include "shop/purchases.h"
#include "shop/stockvaluation.h"
#include "store/clock.h"
#include "store/connection.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>

namespace Stocktake {

namespace {

const QString kPrefix = QStringLiteral("PD");

QString nowText()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString stateOf(Connection &c, const QString &dh)
{
    const RowSet rs = c.execute(QStringLiteral("SELECT zt FROM pd WHERE dh=:dh"), {{QStringLiteral("dh"), dh}});
    return rs.isEmpty() ? QString() : rs.value(0, 0).toString();
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// The goods' book now: quantity and unit cost.
struct Book
{
    Money kcsl, kcjg;
};

Book bookOf(Connection &c, const QString &txm, const QString &ppgg, const QString &dw)
{
    const RowSet rs =
        c.execute(QStringLiteral("SELECT kcsl,kcjg FROM sp WHERE txm IS :txm AND ppgg IS :ppgg AND dw IS :dw "
                                 "ORDER BY id LIMIT 1"),
                  {{QStringLiteral("txm"), txm}, {QStringLiteral("ppgg"), ppgg}, {QStringLiteral("dw"), dw}});
    if (rs.isEmpty())
        return {};
    return {Money::fromVariant(rs.value(0, 0)), Money::fromVariant(rs.value(0, 1))};
}

// Writes a line's count with the book taken now.
void writeCount(Connection &c, qint64 id, const QString &txm, const QString &ppgg, const QString &dw, Money pdsl)
{
    const Book b = bookOf(c, txm, ppgg, dw);
    const Money cysl = pdsl - b.kcsl;
    c.exec(QStringLiteral("UPDATE pdmx SET pdsl=:pdsl,zmsl=:zmsl,cbjg=:cbjg,cysl=:cysl,cyje=:cyje,pdsj=:pdsj,bj=:bj "
                          "WHERE id=:id"),
           {{QStringLiteral("pdsl"), money(pdsl)},
            {QStringLiteral("zmsl"), money(b.kcsl)},
            {QStringLiteral("cbjg"), money(b.kcjg)},
            {QStringLiteral("cysl"), money(cysl)},
            {QStringLiteral("cyje"), money(StockValuation::toCents(cysl * b.kcjg))},
            {QStringLiteral("pdsj"), nowText()},
            {QStringLiteral("bj"), Counted},
            {QStringLiteral("id"), id}});
}

struct Line
{
    qint64 id = 0;
    QString txm, ppgg, dw, bj;
    Money pdsl;
};

std::optional<Line> lineOf(Connection &c, const QString &dh, const QString &code)
{
    const RowSet rs = c.execute(
        QStringLiteral("SELECT id,txm,ppgg,dw,bj,pdsl FROM pdmx WHERE dh=:dh AND txm=:txm ORDER BY id LIMIT 1"),
        {{QStringLiteral("dh"), dh}, {QStringLiteral("txm"), code}});
    if (rs.isEmpty())
        return std::nullopt;
    return Line{rs.value(0, 0).toLongLong(), rs.value(0, 1).toString(), rs.value(0, 2).toString(),
                rs.value(0, 3).toString(),   rs.value(0, 4).toString(), Money::fromVariant(rs.value(0, 5))};
}

QString refusalOfCount(Connection &c, const QString &dh)
{
    const QString zt = stateOf(c, dh);
    if (zt.isEmpty())
        return QStringLiteral("盘点单不存在！");
    if (zt != Counting)
        return QStringLiteral("该盘点单已审核，不可再盘点！");
    return {};
}

QString missingGoods(Connection &c, const QString &code)
{
    const bool known =
        !c.execute(QStringLiteral("SELECT id FROM sp WHERE txm=:txm LIMIT 1"), {{QStringLiteral("txm"), code}})
             .isEmpty();
    return known ? QStringLiteral("商品“%1”不在本次盘点的范围内！").arg(code)
                 : QStringLiteral("商品编码“%1”不存在！").arg(code);
}

} // namespace

QString kindOf(Money difference)
{
    if (difference > Money())
        return QStringLiteral("盘盈");
    if (difference < Money())
        return QStringLiteral("盘亏");
    return {};
}

QString nextNumber(Connection &c, const QDate &day)
{
    const QString head = DocNumbers::make(kPrefix, day, 0).left(10);
    const RowSet rs = c.execute(QStringLiteral("SELECT dh FROM pd WHERE dh LIKE :p"),
                                {{QStringLiteral("p"), head + QLatin1Char('%')}});
    int last = 0;
    for (const auto &row : rs.rows)
        last = std::max(last, DocNumbers::sequenceOf(row.at(0).toString()));
    if (last == 0)
        return DocNumbers::make(kPrefix, day, 1);
    QString out;
    return DocNumbers::after(kPrefix, last, day, &out) == DocNumbers::Next::Ok ? out : QString();
}

Started start(Connection &c, const QStringList &categories, const QString &operatorName, const QString &note)
{
    Transaction t(c);
    Started s;
    s.dh = nextNumber(c, Clock::today());
    if (s.dh.isEmpty()) {
        s.error = DocNumbers::limitMessage();
        return s;
    }
    Params p{{QStringLiteral("dh"), s.dh}, {QStringLiteral("bj"), NotCounted}};
    QString where;
    if (!categories.isEmpty()) {
        QStringList names;
        for (int i = 0; i < categories.size(); ++i) {
            const QString name = QStringLiteral("lb%1").arg(i);
            names << QLatin1Char(':') + name;
            p.insert(name, categories.at(i));
        }
        where = QStringLiteral(" WHERE lb IN (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    s.goods = c.exec(QStringLiteral("INSERT INTO pdmx (dh,txm,ppgg,dw,lb,zmsl,pdsl,cysl,cbjg,cyje,bj) "
                                    "SELECT :dh,txm,ppgg,dw,lb,kcsl,0,0,kcjg,0,:bj FROM sp") +
                         where + QStringLiteral(" ORDER BY lb,txm,id"),
                     p);
    if (s.goods == 0) {
        s.dh.clear();
        s.error = QStringLiteral("所选范围内没有商品！");
        return s;
    }
    c.exec(QStringLiteral("INSERT INTO pd (dh,rq,lbfw,zt,czy,kssj,bz) VALUES (:dh,:rq,:lbfw,:zt,:czy,:kssj,:bz)"),
           {{QStringLiteral("dh"), s.dh},
            {QStringLiteral("rq"), Clock::todayText()},
            {QStringLiteral("lbfw"), categories.isEmpty() ? AllGoods : categories.join(QStringLiteral("、"))},
            {QStringLiteral("zt"), Counting},
            {QStringLiteral("czy"), operatorName},
            {QStringLiteral("kssj"), nowText()},
            {QStringLiteral("bz"), note}});
    t.commit();
    return s;
}

Scan parseScan(const QString &text)
{
    Scan s;
    const QString t = Money::plainDigits(text.trimmed()).replace(QChar(0xFF0A), QLatin1Char('*'));
    static const QRegularExpression split(QStringLiteral("^(\\S+?)\\s*[*×xX ]\\s*(-?[0-9.]+)$"));
    const auto m = split.match(t);
    if (!m.hasMatch()) {
        s.code = t;
        return s;
    }
    s.code = m.captured(1);
    s.typed = true;
    s.quantity = Money::parse(m.captured(2), &s.ok);
    return s;
}

Outcome count(Connection &c, const QString &dh, const QString &code, Money quantity)
{
    Outcome o;
    o.message = refusalOfCount(c, dh);
    if (!o.message.isEmpty())
        return o;
    const auto line = lineOf(c, dh, code.trimmed());
    if (!line) {
        o.message = missingGoods(c, code.trimmed());
        return o;
    }
    const Money now = (line->bj == Counted ? line->pdsl : Money()) + quantity;
    if (now < Money()) {
        o.message = QStringLiteral("盘点数量不可小于0！");
        return o;
    }
    Transaction t(c);
    writeCount(c, line->id, line->txm, line->ppgg, line->dw, now);
    t.commit();
    o.ok = true;
    o.ppgg = line->ppgg;
    o.pdsl = now;
    return o;
}

int notCounted(Connection &c, const QString &dh)
{
    return c
        .execute(QStringLiteral("SELECT count(*) FROM pdmx WHERE dh=:dh AND bj=:bj"),
                 {{QStringLiteral("dh"), dh}, {QStringLiteral("bj"), NotCounted}})
        .value(0, 0)
        .toInt();
}

int confirmNotCountedAsZero(Connection &c, const QString &dh)
{
    if (!refusalOfCount(c, dh).isEmpty())
        return 0;
    Transaction t(c);
    const RowSet rs = c.execute(QStringLiteral("SELECT id,txm,ppgg,dw FROM pdmx WHERE dh=:dh AND bj=:bj ORDER BY id"),
                                {{QStringLiteral("dh"), dh}, {QStringLiteral("bj"), NotCounted}});
    for (const auto &r : rs.rows)
        writeCount(c, r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(3).toString(), Money());
    t.commit();
    return rs.size();
}

QList<CountRow> parseCsv(const QByteArray &bytes)
{
    QString text;
    {
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            QStringDecoder gb("GB18030");
            if (gb.isValid())
                text = gb(bytes);
        }
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<CountRow> rows;
    bool first = true;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (int i = 0; i < lines.size(); ++i) {
        const QString l = lines.at(i);
        if (l.trimmed().isEmpty())
            continue;
        const QChar sep = l.contains(QLatin1Char('\t'))  ? QLatin1Char('\t')
                          : l.contains(QLatin1Char(';')) ? QLatin1Char(';')
                                                         : QLatin1Char(',');
        QStringList cells = l.split(sep);
        for (QString &cell : cells) {
            cell = cell.trimmed();
            if (cell.size() >= 2 && cell.startsWith(QLatin1Char('"')) && cell.endsWith(QLatin1Char('"')))
                cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        }
        CountRow r{i + 1, cells.value(0), cells.value(1)};
        if (first) {
            first = false;
            if (isHeading(r))
                continue;
        }
        rows << r;
    }
    return rows;
}

bool isHeading(const CountRow &r)
{
    return Money::checkField(r.count) != Money::FieldCheck::Valid &&
           (r.code.contains(QStringLiteral("码")) || r.code.contains(QStringLiteral("编号")) ||
            r.code.compare(QStringLiteral("txm"), Qt::CaseInsensitive) == 0 ||
            r.code.compare(QStringLiteral("code"), Qt::CaseInsensitive) == 0);
}

Imported importCounts(Connection &c, const QString &dh, const QList<CountRow> &rows)
{
    Imported r;
    const QString refused = refusalOfCount(c, dh);
    if (!refused.isEmpty()) {
        r.errors << refused;
        return r;
    }
    // Every row is checked before any is applied; the sums per line follow the file's order.
    struct Add
    {
        Line line;
        Money quantity;
    };
    QList<Add> adds;
    QHash<qint64, int> byLine;
    for (const CountRow &row : rows) {
        const QString prefix = QStringLiteral("第%1行：").arg(row.line);
        const QString code = row.code.trimmed();
        if (code.isEmpty()) {
            r.errors << prefix + QStringLiteral("编码不可为空！");
            continue;
        }
        Money q;
        if (Money::checkField(row.count.trimmed(), &q) != Money::FieldCheck::Valid || row.count.trimmed().isEmpty()) {
            r.errors << prefix + QStringLiteral("数量“%1”不是有效的数字！").arg(row.count);
            continue;
        }
        if (q < Money()) {
            r.errors << prefix + QStringLiteral("数量不可小于0！");
            continue;
        }
        const auto line = lineOf(c, dh, code);
        if (!line) {
            r.errors << prefix + missingGoods(c, code);
            continue;
        }
        const auto it = byLine.constFind(line->id);
        if (it != byLine.constEnd()) {
            adds[*it].quantity += q;
        } else {
            byLine.insert(line->id, int(adds.size()));
            adds.append({*line, q});
        }
    }
    if (!r.errors.isEmpty())
        return r;
    Transaction t(c);
    for (const Add &a : adds) {
        const Money base = a.line.bj == Counted ? a.line.pdsl : Money();
        writeCount(c, a.line.id, a.line.txm, a.line.ppgg, a.line.dw, base + a.quantity);
    }
    t.commit();
    r.rows = int(rows.size());
    return r;
}

Totals totals(Connection &c, const QString &dh)
{
    // Summed by the engine: a scan's totals stay quick with a hundred thousand lines.
    const RowSet rs =
        c.execute(QStringLiteral("SELECT count(*),"
                                 "sum(CASE WHEN bj=:bj THEN 1 ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl>0 THEN 1 ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl<0 THEN 1 ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl>0 THEN cysl ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl>0 THEN cyje ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl<0 THEN cysl ELSE 0 END),"
                                 "sum(CASE WHEN bj=:bj AND cysl<0 THEN cyje ELSE 0 END) FROM pdmx WHERE dh=:dh"),
                  {{QStringLiteral("dh"), dh}, {QStringLiteral("bj"), Counted}});
    Totals s;
    s.lines = rs.value(0, 0).toInt();
    s.counted = rs.value(0, 1).toInt();
    s.gains = rs.value(0, 2).toInt();
    s.losses = rs.value(0, 3).toInt();
    s.gainQuantity = Money::fromVariant(rs.value(0, 4));
    s.gainValue = Money::fromVariant(rs.value(0, 5));
    s.lossQuantity = Money::fromVariant(rs.value(0, 6));
    s.lossValue = Money::fromVariant(rs.value(0, 7));
    return s;
}

Posted post(Connection &c, const QString &dh, const QString &operatorName)
{
    Posted r;
    r.message = refusalOfCount(c, dh);
    if (!r.message.isEmpty()) {
        if (stateOf(c, dh) == Audited)
            r.message = QStringLiteral("该盘点单已审核！");
        return r;
    }
    Transaction t(c);
    // The lines with their goods' stock now: the booking's effect on the value is recorded
    // on the movement row, so that "反审" takes back exactly that.
    const RowSet rs =
        c.execute(QStringLiteral("SELECT m.txm,m.ppgg,m.dw,m.cysl,s.kcsl,s.kcjg,s.kcje FROM pdmx m "
                                 "LEFT JOIN sp s ON s.id=(SELECT min(x.id) FROM sp x WHERE x.txm=m.txm "
                                 "AND coalesce(x.ppgg,'')=coalesce(m.ppgg,'') AND coalesce(x.dw,'')=coalesce(m.dw,'')) "
                                 "WHERE m.dh=:dh AND m.bj=:bj AND m.cysl<>0 ORDER BY m.id"),
                  {{QStringLiteral("dh"), dh}, {QStringLiteral("bj"), Counted}});
    const QString rq = Clock::todayText();
    for (const auto &row : rs.rows) {
        const QString txm = row.at(0).toString(), ppgg = row.at(1).toString(), dw = row.at(2).toString();
        const Money cysl = Money::fromVariant(row.at(3));
        const StockState was{Money::fromVariant(row.at(4)), Money::fromVariant(row.at(5)),
                             Money::fromVariant(row.at(6))};
        const StockState now = StockValuation::atUnitCost(was, cysl);
        const Money value = now.kcje - was.kcje;
        StockValuation::book(c, StockValuation::Rule::UnitCost, {txm, ppgg, dw, cysl, was.kcjg, value});
        const bool gain = cysl > Money();
        c.exec(QStringLiteral("INSERT INTO %1 (shbj,rq,txm,ppgg,dw,sl,jg,je,lx,jsr,bz) "
                              "VALUES (:shbj,:rq,:txm,:ppgg,:dw,:sl,:jg,:je,:lx,:jsr,:bz)")
                   .arg(gain ? QStringLiteral("rkfx") : QStringLiteral("ckfx")),
               {{QStringLiteral("shbj"), Purchases::Audited},
                {QStringLiteral("rq"), rq},
                {QStringLiteral("txm"), txm},
                {QStringLiteral("ppgg"), ppgg},
                {QStringLiteral("dw"), dw},
                {QStringLiteral("sl"), money(gain ? cysl : -cysl)},
                {QStringLiteral("jg"), money(was.kcjg)},
                {QStringLiteral("je"), money(gain ? value : -value)},
                {QStringLiteral("lx"), MovementType},
                {QStringLiteral("jsr"), operatorName},
                {QStringLiteral("bz"), dh}});
        ++r.booked;
    }
    c.exec(QStringLiteral("UPDATE pd SET zt=:zt,shsj=:shsj,shr=:shr WHERE dh=:dh"),
           {{QStringLiteral("zt"), Audited},
            {QStringLiteral("shsj"), nowText()},
            {QStringLiteral("shr"), operatorName},
            {QStringLiteral("dh"), dh}});
    t.commit();
    r.ok = true;
    return r;
}

Posted unpost(Connection &c, const QString &dh)
{
    Posted r;
    const QString zt = stateOf(c, dh);
    if (zt != Audited) {
        r.message = zt.isEmpty() ? QStringLiteral("盘点单不存在！") : QStringLiteral("该盘点单未审核！");
        return r;
    }
    Transaction t(c);
    const Params key{{QStringLiteral("lx"), MovementType}, {QStringLiteral("dh"), dh}};
    for (const bool gain : {true, false}) {
        const QString table = gain ? QStringLiteral("rkfx") : QStringLiteral("ckfx");
        const RowSet rs = c.execute(
            QStringLiteral("SELECT txm,ppgg,dw,sl,jg,je FROM %1 WHERE lx=:lx AND bz=:dh ORDER BY id").arg(table), key);
        for (const auto &row : rs.rows) {
            const Money sl = Money::fromVariant(row.at(3)), je = Money::fromVariant(row.at(5));
            StockValuation::Movement m{row.at(0).toString(), row.at(1).toString(),          row.at(2).toString(),
                                       gain ? -sl : sl,      Money::fromVariant(row.at(4)), gain ? -je : je};
            m.cancelling = true;
            StockValuation::book(c, StockValuation::Rule::Exact, m);
            ++r.booked;
        }
        c.exec(QStringLiteral("DELETE FROM %1 WHERE lx=:lx AND bz=:dh").arg(table), key);
    }
    c.exec(QStringLiteral("UPDATE pd SET zt=:zt,shsj='',shr='' WHERE dh=:dh"),
           {{QStringLiteral("zt"), Counting}, {QStringLiteral("dh"), dh}});
    t.commit();
    r.ok = true;
    return r;
}

bool remove(Connection &c, const QString &dh)
{
    if (stateOf(c, dh) != Counting)
        return false;
    Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM pdmx WHERE dh=:dh"), {{QStringLiteral("dh"), dh}});
    c.exec(QStringLiteral("DELETE FROM pd WHERE dh=:dh"), {{QStringLiteral("dh"), dh}});
    t.commit();
    return true;
}

} // namespace Stocktake
