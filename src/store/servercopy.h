#pragma once
// Moving a shop's rows between a server and a database file: a server's backup is an
// ordinary database file (checked, kept and opened like any other), and a restore on a
// server takes its rows from such a file, whichever engine wrote it.

#include <QString>

class Connection;

namespace ServerCopy {

// Writes every row of the server's tables, as one consistent view, into a new database file
// `file` (replaced when there is one). Throws DbError; a half-written file is left for the
// caller to remove.
void toFile(Connection &server, const QString &file);

// Replaces every row of the server's tables with the rows of the database file `file`, which
// must be at the current layout, in one transaction: a failure leaves the server as it was.
// New rows continue after the highest id of each table.
void fromFile(Connection &server, const QString &file);

} // namespace ServerCopy
