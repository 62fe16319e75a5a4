// SQL dialect of the server.
#include "store/dialect.h"

#include <QRegularExpression>

namespace Dialect {

namespace {

// Rewrites the parts of `sql` outside quotes with `f`.
template <typename F> QString outsideQuotes(const QString &sql, F f)
{
    QString out;
    QString run;
    QChar quote;
    for (const QChar c : sql) {
        if (quote.isNull() && (c == QLatin1Char('\'') || c == QLatin1Char('"'))) {
            out += f(run);
            run.clear();
            quote = c;
            out += c;
        } else if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
        } else {
            run += c;
        }
    }
    return out + f(run);
}

} // namespace

QString forServer(const QString &sql)
{
    const bool hasIs = sql.contains(QLatin1String(" IS "), Qt::CaseInsensitive);
    const bool hasList = sql.contains(QLatin1String("json_each("), Qt::CaseInsensitive);
    const bool hasGlob = sql.contains(QLatin1String(" glob "), Qt::CaseInsensitive);
    if (!hasIs && !hasList && !hasGlob)
        return sql;
    static const QRegularExpression isNot(QStringLiteral("\\bIS\\s+NOT\\s+(?=[:?])"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression is(QStringLiteral("\\bIS\\s+(?=[:?])"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression idList(QStringLiteral("select\\s+value\\s+from\\s+json_each\\((:[A-Za-z_]\\w*)\\)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression glob(QStringLiteral("\\bglob\\b"), QRegularExpression::CaseInsensitiveOption);
    return outsideQuotes(sql, [](QString part) {
        part.replace(glob, QStringLiteral("SIMILAR TO"));
        part.replace(isNot, QStringLiteral("IS DISTINCT FROM "));
        part.replace(is, QStringLiteral("IS NOT DISTINCT FROM "));
        part.replace(idList, QStringLiteral("select CAST(json_array_elements_text(CAST(\\1 AS json)) AS bigint)"));
        return part;
    });
}

} // namespace Dialect
