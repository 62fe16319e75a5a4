// Pinyin code field.
#include "masterdata/pinyinfield.h"

#include "store/pinyin.h"

#include <QLineEdit>
#include <memory>

namespace PinyinField {

void follow(QLineEdit *name, QLineEdit *code)
{
    // In change mode a stored code that is not the name's initials was the user's own.
    auto previous = std::make_shared<QString>(Pinyin::initials(name->text()));
    if (code->text().trimmed().isEmpty())
        code->setText(*previous);
    code->setToolTip(QStringLiteral("按名称自动生成，可修改"));
    QObject::connect(name, &QLineEdit::textChanged, code, [code, previous](const QString &t) {
        const QString now = Pinyin::initials(t);
        const QString shown = code->text().trimmed();
        if (shown.isEmpty() || shown.compare(*previous, Qt::CaseInsensitive) == 0)
            code->setText(now);
        *previous = now;
    });
}

QString toSave(const QString &name, const QString &code)
{
    const QString typed = code.trimmed().toUpper();
    return typed.isEmpty() ? Pinyin::initials(name) : typed;
}

QString prefixPattern(const QString &typed)
{
    return typed.trimmed().toUpper() + QLatin1Char('%');
}

QString searchClause(const QString &lead, const QString &column, const QString &typed, const QString &param,
                     Params &params)
{
    params.insert(param, QStringLiteral("%") + typed + QStringLiteral("%"));
    QString clause = QStringLiteral("%1 (%2 like :%3").arg(lead, column, param);
    if (!typed.trimmed().isEmpty()) {
        clause += QStringLiteral(" or pym like :%1p").arg(param);
        params.insert(param + QLatin1Char('p'), prefixPattern(typed));
    }
    return clause + QLatin1Char(')');
}

} // namespace PinyinField
