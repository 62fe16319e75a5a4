// The administrator's password asked before an act only the shop's owner may do: restoring
// the database over today's data, or clearing it.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace AdminPassword {

// Asks for the password with `prompt`; nullopt when the operator cancels. Tests answer it.
using Asker = std::function<std::optional<QString>(QWidget *parent, const QString &prompt)>;
Asker &asker();

// Asks before `act` ("恢复数据库", "清除数据"); true only for the administrator's password. A
// wrong one is said; a cancelled question says nothing.
bool confirm(QWidget *parent, const QString &act);

} // namespace AdminPassword
