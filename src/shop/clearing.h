// Clearing: what emptying each group of the shop's data means (the clear dialog's groups),
// run in one transaction. Clearing the stock puts every goods row at zero through the same
// rule as any other stock figure.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TDM1;

namespace Clearing {

// The groups of data the clear dialog offers, in the order clearing runs them.
// The owner's log is kept by every other group: only its own clears it.
enum class Group { Basic, Members, Purchases, Sales, Stock, Finance, OwnerLog };
QList<Group> order();

// One statement of a group, run through the shared dataset that stands for its table.
struct Statement
{
    QString dataset;   // "AQghs1"; empty: a table no shared dataset shows, written directly
    QStringList lines; // {"delete from kh", "where bm<>:bm"}
    QVariantMap params;
};
QList<Statement> statements(Group g);

// Runs the statements of the chosen groups (in clearing order, whatever the order given)
// in one transaction, then reopens every dataset it went through on its whole table.
// A failing statement throws DbError and nothing is cleared.
void clear(TDM1 &dm, const QList<Group> &groups);

} // namespace Clearing
