// The administrator's password before restoring or clearing.
#include "system/adminpassword.h"

#include "shell/msg.h"
#include "shop/operators.h"

#include <QInputDialog>
#include <QLineEdit>

namespace AdminPassword {

Asker &asker()
{
    static Asker ask = [](QWidget *parent, const QString &prompt) -> std::optional<QString> {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, QStringLiteral("提示"), prompt, QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return typed;
    };
    return ask;
}

bool confirm(QWidget *parent, const QString &act)
{
    const std::optional<QString> typed =
        asker()(parent, QStringLiteral("%1只能由系统管理员进行，请输入系统管理员的密码：").arg(act));
    if (!typed)
        return false;
    if (Operators::isAdminPassword(*typed))
        return true;
    Msg::info(QStringLiteral("提示"), QStringLiteral("系统管理员的密码不正确，不能%1！").arg(act));
    return false;
}

} // namespace AdminPassword
