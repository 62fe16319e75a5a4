#pragma once
// A customer display that writes down what the till and the checkout tell it, one line a call.

#include "sales/customerdisplay.h"

#include <QStringList>

class RecordingDisplay : public CustomerDisplay
{
public:
    RecordingDisplay() { CustomerDisplay::setCurrent(this); }
    ~RecordingDisplay() override { CustomerDisplay::setCurrent(nullptr); }

    void lineAdded(const DisplaySlip &slip) override
    {
        const DisplayLine &l = slip.lines.at(slip.current);
        calls << QStringLiteral("line %1 %2×%3 %4").arg(l.name, l.quantity.toPlain(), l.price.toPlain(), total(slip));
    }
    void slipChanged(const DisplaySlip &slip) override
    {
        calls << QStringLiteral("slip %1 lines %2").arg(slip.lines.size()).arg(total(slip));
    }
    void checkoutStarted(const Money &due) override { calls << QStringLiteral("checkout ") + due.toPlain(); }
    void methodChosen(const QString &method) override { calls << QStringLiteral("method ") + method; }
    void paymentChanged(const Money &due, const Money &paid, const Money &change) override
    {
        calls << QStringLiteral("paid %1 %2 %3").arg(due.toPlain(), paid.toPlain(), change.toPlain());
    }
    void checkoutLeft() override { calls << QStringLiteral("back"); }
    void saleDone(const Money &due, const Money &paid, const Money &change) override
    {
        calls << QStringLiteral("done %1 %2 %3").arg(due.toPlain(), paid.toPlain(), change.toPlain());
    }
    void idle() override { calls << QStringLiteral("idle"); }

    // The calls since the last take, and none kept.
    QStringList take() { return std::exchange(calls, {}); }
    QStringList calls;

private:
    static QString total(const DisplaySlip &slip)
    {
        QString t = QStringLiteral("total ") + slip.total.toPlain();
        if (!slip.member.isEmpty())
            t += QStringLiteral(" ") + slip.member + QStringLiteral(" ") + slip.points.toPlain();
        return t;
    }
};
