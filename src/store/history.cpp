// History tables and the question before loading many of their rows.
#include "store/history.h"

#include <QRegularExpression>

namespace History {

namespace {

constexpr qint64 kDefaultThreshold = 100000;
qint64 g_threshold = kDefaultThreshold;

} // namespace

QStringList dateColumns(const QString &table)
{
    static const QStringList withRq = {QStringLiteral("xsfx"), QStringLiteral("cgfx"),    QStringLiteral("rkfx"),
                                       QStringLiteral("ckfx"), QStringLiteral("duihuan"), QStringLiteral("fkfx"),
                                       QStringLiteral("skfx"), QStringLiteral("szfx")};
    static const QStringList withKdrq = {QStringLiteral("xsglz"), QStringLiteral("yffx"), QStringLiteral("ysfx")};
    const QString t = table.toLower();
    if (withRq.contains(t))
        return {QStringLiteral("rq")};
    if (withKdrq.contains(t))
        return {QStringLiteral("rq"), QStringLiteral("kdrq")};
    // The owner's log grows with every act and keeps its moment in sj.
    if (t == QLatin1String("czrz"))
        return {QStringLiteral("sj")};
    return {};
}

bool hasDateCondition(const QStringList &conditions, const QStringList &dateColumns)
{
    for (const QString &col : dateColumns) {
        // The column as a whole word, then a comparison: "rq>=", "xsfx.rq = ", not "lrq".
        const QRegularExpression re(
            QStringLiteral("(^|[^A-Za-z0-9_])%1\\s*(=|<|>)").arg(QRegularExpression::escape(col)),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString &line : conditions) {
            if (re.match(line).hasMatch())
                return true;
        }
    }
    return false;
}

qint64 askThreshold()
{
    return g_threshold;
}

void setAskThreshold(qint64 rows)
{
    g_threshold = rows > 0 ? rows : kDefaultThreshold;
}

qint64 rowsToConfirm(Connection &c, const QString &table, const QStringList &conditions, const Params &params)
{
    const QStringList dates = dateColumns(table);
    if (dates.isEmpty() || hasDateCondition(conditions, dates))
        return 0;
    // The table is the list's own code, never typed text; values stay bound.
    const QString from = QStringLiteral(" FROM %1 ").arg(table) + conditions.join(QLatin1Char(' '));
    Params p = params;
    p.insert(QStringLiteral("history_limit_"), g_threshold + 1);
    const RowSet some = c.execute(QStringLiteral("SELECT count(*) FROM (SELECT 1") + from +
                                      QStringLiteral(" LIMIT :history_limit_) AS counted"),
                                  p);
    if (some.isEmpty() || some.value(0, 0).toLongLong() <= g_threshold)
        return 0;
    const RowSet all = c.execute(QStringLiteral("SELECT count(*)") + from, params);
    return all.isEmpty() ? 0 : all.value(0, 0).toLongLong();
}

QString confirmText(qint64 rows)
{
    return QStringLiteral("共有%1条记录，确定要全部显示么？").arg(rows);
}

} // namespace History
