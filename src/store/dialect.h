#pragma once
// The few places where the program's SQL (written for the file) and PostgreSQL differ. A
// statement is written once, as for the file; on a server it is rewritten here before it is
// prepared, and nowhere else.

#include <QString>

namespace Dialect {

// The statement as PostgreSQL reads it:
// - "a IS :v" (equal, blank equal to blank) becomes "a IS NOT DISTINCT FROM :v", and
//   "a IS NOT :v" becomes "a IS DISTINCT FROM :v";
// - a list of ids bound as one JSON array, "select value from json_each(:ids)", becomes
//   "select CAST(json_array_elements_text(CAST(:ids AS json)) AS bigint)";
// - "x glob '[0-9][0-9]'" becomes "x SIMILAR TO '[0-9][0-9]'" (the same for patterns of
//   characters and [classes], which are all the program uses);
// text inside quotes is left as it is.
QString forServer(const QString &sql);

} // namespace Dialect
