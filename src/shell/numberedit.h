#pragma once
// Number field: accepts digits, one "." and, where allowed, one leading "-" (full-width forms
// typed by a Chinese input method become plain ones); an emptied field becomes "0" at once; values
// with more than two decimals are rewritten as "0.00" on save.

#include "store/money.h"

#include <QLineEdit>

#include <stdexcept>

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr, bool allowNegative = false);

    void setAllowNegative(bool on);
    bool allowNegative() const { return m_negative; }
    // What an emptied field reads ("0", or "1" for a discount where blank means full price).
    void setBlankValue(const QString &text) { m_blank = text; }
    QString blankValue() const { return m_blank; }

    // The value; a lone "-" or "." counts as 0.
    Money value() const { return Money::parse(text()); }
    void setValue(Money m) { setText(m.toPlain()); }
    // A lone "." (or "-.") is no number at all; screens refuse it on save.
    bool isLoneDot() const;
    // Rewrites a value with more than two decimals with the pattern "0.00" (an empty field
    // reads its blank value, a lone "-" "0"); text that is no number stays as it is. Returns
    // the text.
    QString normalizedForSave();

    // Why the field cannot be saved, in words naming it by `caption`: "单价不是有效的数值！"
    // or "单价超出有效范围！"; empty when it holds a number within Money's range (a lone "."
    // reads as 0 here; screens that refuse it check isLoneDot() first).
    QString problem(const QString &caption) const;
    // Shows problem() and puts the cursor in the field; false when there was one.
    bool checkForSave(const QString &caption);
    // The same, naming the field by its accessible name (every number field has one).
    bool checkForSave() { return checkForSave(accessibleName()); }
    // Whether `a` × `b` (an amount or stock value a dialog is about to store) lies within the
    // range; when not, says "<caption>超出有效范围！" and puts the cursor in `focus`.
    static bool productInRange(Money a, Money b, const QString &caption, QWidget *focus);
    // The live text of an amount field: f(a, b) in the pattern "0.00", or empty while the
    // typed figures make it leave the range (the save then says so).
    template <typename F> static QString amountText(F f)
    {
        try {
            const Money m = f();
            return m.inRange() ? m.toFixed2() : QString();
        } catch (const std::overflow_error &) {
            return QString();
        }
    }

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_negative = false;
    QString m_blank = QStringLiteral("0");
};
