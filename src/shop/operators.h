#pragma once
// Operator rules: adding operators, checking and changing passwords, deleting operators
// with their permission rows, reading and granting permissions. Plain functions over DM1;
// each returns what to tell the operator, and the screen says it.

#include <QString>
#include <QStringList>

namespace Operators {

// The built-in operator that cannot be deleted and whose permissions never change.
QString admin();

// The field a refusal points the operator at.
enum class Focus { None, Name, Password, Confirm, Operator };

struct Outcome
{
    bool ok = false;
    Focus focus = Focus::None;
    QString message = {}; // what to tell the operator; empty: nothing
    bool warning = false; // said as a warning ("警告") rather than a hint ("提示")
};

// Adds an operator: name and password are stored trimmed; `confirm` must match the password
// (both trimmed). Names compare without regard to letter case, as the database compares them.
// Refusals: "用户名称不可为空！", "密码前后不一致！", "用户名称不可重复！".
Outcome add(const QString &name, const QString &password, const QString &confirm);

// Changes the password of AQyhsz1's current row (the operator chosen in the list). The old
// password must match exactly; the new one is stored as typed. Says "修改成功！".
Outcome changeCurrent(const QString &oldPassword, const QString &newPassword);

// Re-queries AQyhsz1 for `name` and changes that operator's password like changeCurrent,
// saying "密码更改成功！". An operator that no longer exists: nothing happens (not ok).
Outcome changeMine(const QString &name, const QString &oldPassword, const QString &newPassword);

// Whether `password` is the administrator's, compared exactly as the login compares it.
// Reads the table straight, so no list on screen changes under it.
bool isAdminPassword(const QString &password);

enum class Check { Match, Wrong, NoOperator };
// Re-queries AQyhsz1 for `name` and compares the password exactly (case and blanks count).
Check checkPassword(const QString &name, const QString &password);

// Whether AQyhsz1's current row may be deleted: refuses an empty list ("没有操作员可删除！")
// and the administrator ("不可删除“系统管理员”！"). The screen asks "确实要删除此操作员吗？"
// before removeCurrent().
Outcome removable();
// Deletes AQyhsz1's current row together with its permission rows, in one transaction.
void removeCurrent();

// The permissions `name` holds, in the order of Schema::permissionNames(). Reads through
// AQquanxian1.
QStringList permissions(const QString &name);

// Replaces every permission row of `name` by `granted` (empty removes them all) in one
// transaction. Refuses an empty name ("操作员不可为空！") and the administrator
// ("不可更改系统管理员权限！"). Says "权限设置成功！".
Outcome grant(const QString &name, const QStringList &granted);

} // namespace Operators
