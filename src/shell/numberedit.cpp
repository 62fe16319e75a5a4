// Number field.
#include "numberedit.h"

#include "msg.h"

#include <QRegularExpressionValidator>

#include <stdexcept>

namespace {

// Takes full-width digits, point and minus as their plain forms before the pattern is
// checked, so a Chinese input method types numbers as well as a plain keyboard.
class PlainDigitsValidator : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        input = Money::plainDigits(input);
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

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
    setValidator(new PlainDigitsValidator(QRegularExpression(pattern), this));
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

QString NumberEdit::problem(const QString &caption) const
{
    switch (Money::checkField(text())) {
    case Money::FieldCheck::Valid:
        return {};
    case Money::FieldCheck::NotANumber:
        return caption + QStringLiteral("不是有效的数值！");
    case Money::FieldCheck::OutOfRange:
        break;
    }
    return caption + QStringLiteral("超出有效范围！");
}

bool NumberEdit::productInRange(Money a, Money b, const QString &caption, QWidget *focus)
{
    bool ok = true;
    try {
        ok = (a * b).inRange();
    } catch (const std::overflow_error &) {
        ok = false;
    }
    if (ok)
        return true;
    Msg::info(QStringLiteral("提示"), caption + QStringLiteral("超出有效范围！"));
    if (focus)
        focus->setFocus();
    return false;
}

bool NumberEdit::checkForSave(const QString &caption)
{
    const QString why = problem(caption);
    if (why.isEmpty())
        return true;
    Msg::info(QStringLiteral("提示"), why);
    setFocus();
    selectAll();
    return false;
}
