#pragma once
// Schema: the tables, columns, indexes and built-in rows of a Kestrelo database, and the
// in-place upgrade of older files.

#include <QString>
#include <QStringList>

class Connection;
struct ServerSettings;

namespace Schema {

// The layout version written to PRAGMA user_version.
// 2: blank text is stored as no value (NULL) in every text column.
// 3: the shop row holds the receipt printer: device or print queue, baud rate, paper width,
//    ESC/POS, cash drawer, and the printer the driver forms go to.
// 4: a slip header holds how it was paid: the method ("现金", "微信", "支付宝", "银行卡",
//    "其他", or "组合支付") and what each method took.
// 5: the shop row holds the low-stock threshold.
// 6: an unsaved slip line names the till that rang it up (several tills on one server).
// 10: promotions (cx, cxmx); goods carry a member and a wholesale price, a member level the
//     price it sells at; slip lines and sales details name the promotion that priced them.
constexpr int Version = 11;

// The administrator's password in a new database; the login window tells it.
inline const QString DefaultAdminPassword = QStringLiteral("888");
inline const QString Admin = QStringLiteral("系统管理员");
inline const QString WalkIn = QStringLiteral("无卡顾客");

// The nine permission names, in the order the main window reads them.
QStringList permissionNames();

// Every table code, master tables first.
QStringList tableNames();
// The tables a file at layout `version` has.
QStringList tableNames(int version);
// Column codes of a table, in table order (id first).
QStringList columnNames(const QString &table);
// The columns a file at an older layout `version` has (before its upgrade).
QStringList columnNames(const QString &table, int version);

// Creates a new database file at `path` with every table and the built-in rows.
// Refuses (returns false, with a reason) when a file already stands there.
bool createDatabase(const QString &path, QString *error = nullptr);
// Creates the tables and built-in rows in the database a server holds. Refuses (false, with
// a reason) when the database already has this program's tables or the server cannot be
// reached.
bool createOnServer(const ServerSettings &server, QString *error = nullptr);

// Creates the tables and built-in rows on an open, empty connection.
void create(Connection &c);
// Brings an older layout up to Version. Throws DbError when the file is not a Kestrelo
// database.
void upgrade(Connection &c);
// The built-in rows: walk-in customer, its level, the administrator and its permissions,
// and the one shop-information row. Adds only those that are missing.
void ensureBuiltInRows(Connection &c);

} // namespace Schema
