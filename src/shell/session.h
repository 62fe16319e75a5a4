#pragma once
// Session: the logged-in operator and the two permission flags, set once after login.

#include "shop/ownerlog.h"

#include <QString>

namespace Session {

inline const QString AppTitle = QStringLiteral("Kestrelo软件通用行业版");

// The operator's name (yhsz.yhmc); the owner's log writes it on every row.
inline QString &STyhm = OwnerLog::currentOperator;
// "归零" when the operator may reset stock, else "不归零".
inline QString STkcsc = QStringLiteral("不归零");
// "显示价格" when the operator may see stock prices, else "不显价格".
inline QString STkcjg = QStringLiteral("不显价格");

inline bool isAdmin()
{
    return STyhm == QStringLiteral("系统管理员");
}

} // namespace Session
