#pragma once
// The few places where the program's SQL (written for the file) and PostgreSQL differ. A
// statement is written once, as for the file; on a server it is rewritten here before it is
// prepared, and nowhere else.

#include <QString>

namespace Dialect {

// The statement as PostgreSQL reads it:
// - "a IS :v" (equal, blank equal to blank) becomes "a IS NOT DISTINCT FROM :v", and
//   "a IS NOT :v" becomes "a IS DISTINCT FROM :v";
// text inside quotes is left as it is.
QString forServer(const QString &sql);

} // namespace Dialect
