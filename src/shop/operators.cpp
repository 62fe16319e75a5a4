// Operator rules.
#include "shop/operators.h"

#include "shop/ownerlog.h"
#include "store/datamodule.h"
#include "store/schema.h"

namespace Operators {

namespace {

Outcome hint(const QString &text, Focus focus)
{
    return {.ok = false, .focus = focus, .message = text};
}

Outcome warning(const QString &text, Focus focus)
{
    return {.ok = false, .focus = focus, .message = text, .warning = true};
}

bool isAdmin(const QString &name)
{
    // Names compare without case everywhere, as the database compares them.
    return name.compare(admin(), Qt::CaseInsensitive) == 0;
}

// AQyhsz1 holding the one row of `name` (or none).
Dataset *requeryOperator(const QString &name)
{
    Dataset *q = DM1->AQyhsz1;
    q->sqlClear();
    q->sqlAdd(QStringLiteral("SELECT * FROM yhsz"));
    q->sqlAdd(QStringLiteral("where yhmc=:yhmc"), {{QStringLiteral("yhmc"), name}});
    q->open();
    q->first();
    return q;
}

// Sets the password of the current row of `q` when the old one matches exactly.
Outcome changeRow(Dataset *q, const QString &oldPassword, const QString &newPassword, const QString &done)
{
    if (q->fieldByName(QStringLiteral("yhmm")).asString() != oldPassword)
        return hint(QStringLiteral("原密码录入错误！"), Focus::Password);
    q->edit();
    q->fieldByName(QStringLiteral("yhmm")).setAsString(newPassword);
    q->post();
    return {.ok = true, .message = done};
}

} // namespace

QString admin()
{
    return Schema::Admin;
}

Outcome add(const QString &name, const QString &password, const QString &confirm)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return hint(QStringLiteral("用户名称不可为空！"), Focus::Name);
    if (password.trimmed() != confirm.trimmed())
        return hint(QStringLiteral("密码前后不一致！"), Focus::Confirm);
    // The column compares without case, so "Tom" and "tom" are one name.
    if (!DM1->ADOC1->execute(QStringLiteral("select yhmc from yhsz where yhmc=:yhmc"), {{QStringLiteral("yhmc"), n}})
             .isEmpty())
        return warning(QStringLiteral("用户名称不可重复！"), Focus::Name);
    Dataset *q = DM1->AQyhsz1;
    if (!q->active()) {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("SELECT * FROM yhsz"));
        q->open();
    }
    q->append();
    q->fieldByName(QStringLiteral("yhmc")).setAsString(n);
    q->fieldByName(QStringLiteral("yhmm")).setAsString(password.trimmed());
    q->post();
    return {.ok = true, .focus = Focus::Name};
}

Outcome changeCurrent(const QString &oldPassword, const QString &newPassword)
{
    Dataset *q = DM1->AQyhsz1;
    if (!q->active() || q->isEmpty())
        return {};
    return changeRow(q, oldPassword, newPassword, QStringLiteral("修改成功！"));
}

Outcome changeMine(const QString &name, const QString &oldPassword, const QString &newPassword)
{
    Dataset *q = requeryOperator(name);
    if (q->isEmpty())
        return {};
    return changeRow(q, oldPassword, newPassword, QStringLiteral("密码更改成功！"));
}

bool isAdminPassword(const QString &password)
{
    const RowSet rs = DM1->ADOC1->execute(QStringLiteral("select yhmm from yhsz where yhmc=:n"),
                                          {{QStringLiteral("n"), admin()}});
    return !rs.isEmpty() && rs.value(0, 0).toString() == password;
}

Check checkPassword(const QString &name, const QString &password)
{
    Dataset *q = requeryOperator(name);
    if (q->isEmpty())
        return Check::NoOperator;
    return q->fieldByName(QStringLiteral("yhmm")).asString() == password ? Check::Match : Check::Wrong;
}

Outcome removable()
{
    Dataset *q = DM1->AQyhsz1;
    if (!q->active() || q->isEmpty())
        return warning(QStringLiteral("没有操作员可删除！"), Focus::None);
    if (isAdmin(q->fieldByName(QStringLiteral("yhmc")).asString()))
        return warning(QStringLiteral("不可删除“系统管理员”！"), Focus::None);
    return {.ok = true};
}

void removeCurrent()
{
    Dataset *q = DM1->AQyhsz1;
    if (!removable().ok)
        return;
    const QString name = q->fieldByName(QStringLiteral("yhmc")).asString();
    // The operator and its permission rows go together or not at all.
    Transaction t(*DM1->ADOC1);
    // The rights go with the operator: the owner's log keeps what they were.
    QStringList held;
    for (const auto &r : DM1->ADOC1
                             ->execute(QStringLiteral("select qx from quanxian where yh=:yh order by id"),
                                       {{QStringLiteral("yh"), name}})
                             .rows)
        held << r.at(0).toString();
    OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::Permissions,
                                  .what = QStringLiteral("删除操作员%1，原权限：%2")
                                              .arg(name, held.isEmpty() ? QStringLiteral("无")
                                                                        : held.join(QStringLiteral("、")))});
    Dataset *p = DM1->AQquanxian1;
    p->sqlClear();
    p->sqlAdd(QStringLiteral("delete from quanxian"));
    p->sqlAdd(QStringLiteral("where yh=:yh"), {{QStringLiteral("yh"), name}});
    p->execSql();
    q->remove();
    t.commit();
}

QStringList permissions(const QString &name)
{
    QStringList held;
    Dataset *p = DM1->AQquanxian1;
    for (const QString &qx : Schema::permissionNames()) {
        p->sqlClear();
        p->sqlAdd(QStringLiteral("select yh from quanxian where (yh=(select yhmc from yhsz where yhmc=:yhmc))"
                                 "and(qx=:qx)"),
                  {{QStringLiteral("yhmc"), name}, {QStringLiteral("qx"), qx}});
        p->open();
        p->first();
        if (!p->isEmpty() && !p->fieldByName(QStringLiteral("yh")).asString().isEmpty())
            held << qx;
    }
    return held;
}

Outcome grant(const QString &name, const QStringList &granted)
{
    if (name.isEmpty())
        return hint(QStringLiteral("操作员不可为空！"), Focus::Operator);
    if (isAdmin(name))
        return warning(QStringLiteral("不可更改系统管理员权限！"), Focus::Operator);
    // Straight on the connection: no shared dataset changes under an open screen.
    Connection &c = *DM1->ADOC1;
    Transaction t(c);
    QStringList before;
    for (const auto &r : c.execute(QStringLiteral("select qx from quanxian where yh=:yh order by id"),
                                   {{QStringLiteral("yh"), name}})
                             .rows)
        before << r.at(0).toString();
    c.exec(QStringLiteral("delete from quanxian where yh=:yh"), {{QStringLiteral("yh"), name}});
    for (const QString &qx : granted)
        c.exec(QStringLiteral("insert into quanxian (yh,qx) values(:yonghuming,:quanxian)"),
               {{QStringLiteral("yonghuming"), name}, {QStringLiteral("quanxian"), qx.trimmed()}});
    const QString none = QStringLiteral("无");
    OwnerLog::write(c, {.kind = OwnerLog::Kind::Permissions,
                        .what = QStringLiteral("%1的权限：原为%2，改为%3")
                                    .arg(name, before.isEmpty() ? none : before.join(QStringLiteral("、")),
                                         granted.isEmpty() ? none : granted.join(QStringLiteral("、")))});
    t.commit();
    return {.ok = true, .message = QStringLiteral("权限设置成功！")};
}

} // namespace Operators
