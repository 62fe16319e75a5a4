// Number field.
#include "numberedit.h"

#include <QRegularExpressionValidator>

NumberEdit::NumberEdit(QWidget *parent, bool allowNegative) : QLineEdit(parent)
{
    setAllowNegative(allowNegative);
    setText(QStringLiteral("0"));
}

void NumberEdit::setAllowNegative(bool on)
{
    m_negative = on;
    // The validator filters typed and pasted text alike.
    const QString pattern = on ? QStringLiteral("-?[0-9]*\\.?[0-9]*") : QStringLiteral("[0-9]*\\.?[0-9]*");
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

bool NumberEdit::isLoneDot() const
{
    const QString t = text().trimmed();
    return t == QLatin1String(".") || t == QLatin1String("-.");
}

QString NumberEdit::normalizedForSave()
{
    const QString t = text().trimmed();
    const int dot = t.indexOf(QLatin1Char('.'));
    if (dot >= 0 && t.size() - dot - 1 > 2)
        setText(value().toFixed2());
    else if (t.isEmpty() || t == QLatin1String("-"))
        setText(QStringLiteral("0"));
    return text();
}

void NumberEdit::focusOutEvent(QFocusEvent *e)
{
    if (text().isEmpty())
        setText(QStringLiteral("0"));
    QLineEdit::focusOutEvent(e);
}
