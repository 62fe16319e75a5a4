#pragma once
// Pinyin code field (拼音码) of the goods, member and gift editors, and the search condition
// the pickers find rows by it with.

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

} // namespace PinyinField
