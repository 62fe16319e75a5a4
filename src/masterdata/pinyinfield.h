#pragma once
// Pinyin code field (拼音码) of the goods, member and gift editors, and the search condition
// the pickers find rows by it with.

#include "store/connection.h"

#include <QString>

class QLineEdit;

namespace PinyinField {

// The code field follows the initials of the name as the name is typed, while it is blank or
// still holds the initials of the name before: a code the user typed stays.
void follow(QLineEdit *name, QLineEdit *code);
// What is saved: the typed code upper-cased, or the name's initials when it is blank.
QString toSave(const QString &name, const QString &code);
// The pattern a picker's search field matches the code with: the typed initials as a prefix.
QString prefixPattern(const QString &typed);
// A picker's condition for one search field: "<lead> (<column> like :<param>" with the typed
// text anywhere in the column, "or pym like :<param>p" (the typed initials as a prefix) when
// something is typed, and ")"; the values go into `params`.
QString searchClause(const QString &lead, const QString &column, const QString &typed, const QString &param,
                     Params &params);

} // namespace PinyinField
