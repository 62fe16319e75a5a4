// Number field.
#include "shell/numberedit.h"

#include "shell/msg.h"

#include <QRegularExpressionValidator>

#include <algorithm>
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
    // Emptied by the operator, the field reads its blank value at once, selected so that the
    // next digit typed replaces it.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t.trimmed().isEmpty()) {
            setText(m_blank);
            selectAll();
        }
    });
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
    const QString t = Money::plainDigits(text()).trimmed();
    const int dot = int(t.indexOf(QLatin1Char('.')));
    // Money keeps four places; digits beyond them are cut, a non-zero one remembered in the
    // fourth place, so the cents round once and right (2.00500001 is above half a cent).
    QString four = t;
    if (dot >= 0 && t.size() - dot - 1 > 4) {
        const bool rest = std::any_of(t.begin() + dot + 5, t.end(), [](QChar c) { return c != QLatin1Char('0'); });
        four = t.left(dot + 5);
        if (rest && four.endsWith(QLatin1Char('0')))
            four[four.size() - 1] = QLatin1Char('1');
    }
    bool ok = false;
    const Money m = Money::parse(four, &ok);
    // Text that is no number is left as typed, for the save's check to name it.
    if (dot >= 0 && t.size() - dot - 1 > 2 && ok)
        setText(m.toFixed2());
    else if (t.isEmpty())
        setText(m_blank);
    else if (t == QLatin1String("-"))
        setText(QStringLiteral("0"));
    return text();
}

void NumberEdit::focusOutEvent(QFocusEvent *e)
{
    if (text().isEmpty())
        setText(m_blank);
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
