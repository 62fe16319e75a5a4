#pragma once
// Number field: accepts digits, one "." and, where allowed, one leading "-"; an emptied field
// becomes "0"; values with more than two decimals are rewritten as "0.00" on save.

#include "money.h"

#include <QLineEdit>

class NumberEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr, bool allowNegative = false);

    void setAllowNegative(bool on);
    bool allowNegative() const { return m_negative; }

    // The value; a lone "-" or "." counts as 0.
    Money value() const { return Money::parse(text()); }
    void setValue(Money m) { setText(m.toPlain()); }
    // A lone "." (or "-.") is no number at all; screens refuse it on save.
    bool isLoneDot() const;
    // Rewrites a value with more than two decimals with the pattern "0.00"; returns the text.
    QString normalizedForSave();

protected:
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool m_negative = false;
};
