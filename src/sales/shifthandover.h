// Fjb1, Fjb2
// Shift handover "交班": the blind count of the drawer and the terminals, then the handover
// (expected against counted per method, the difference, what happened in the shift), closed
// with the administrator's password beyond the shop's threshold; printed on the receipt
// printer and through the report engine. Fjb2 asks the float (备用金) when a shift opens.
#pragma once

#include "shop/shifts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class NumberEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class Report;

class TFjb1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFjb1(QWidget *parent = nullptr);

    // Asks the administrator's password when a difference goes beyond the threshold; nullopt
    // when cancelled. Tests answer it.
    using PasswordAsker = std::function<std::optional<QString>(QWidget *parent)>;
    static PasswordAsker &passwordAsker();

    QLabel *Label1;                                         // the shift: operator, till, start, float
    QStackedWidget *Pages;                                  // step 1 the count, step 2 the handover
    std::array<QSpinBox *, Shifts::DenominationCount> SL{}; // pieces per denomination
    std::array<QLabel *, Shifts::DenominationCount> XJ{};   // their subtotals
    QLabel *CashTotal;                                      // 现金合计
    std::array<NumberEdit *, Payments::MethodCount> Edit{}; // [Cash] unused: the terminals' totals
    QPushButton *SB1;                                       // 保存清点
    QTableWidget *DBGrid1;                                  // expected against counted
    QLabel *Label2;                                         // slips, returns, held, log
    QPushButton *SB2, *SB3, *SB4, *SB5;                     // 交班, 打印小票, 打印预览, 关闭

    // The shift this window hands over (0: none).
    qint64 shiftId() const { return m_shift ? m_shift->id : 0; }
    // What the cashier has typed so far.
    Shifts::Count count() const;

    void saveCount();  // 保存清点
    void closeShift(); // 交班
    void printSlip();  // 打印小票: the text slip on the receipt printer
    void preview();    // 打印预览
    Report *buildReport(QObject *parent) const;
    // Reads the operator's shift again and shows the step it is at.
    void reload();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void showCountTotals();
    void showHandover();
    void closeWindow();
    std::optional<Shifts::Shift> m_shift;
    std::optional<Shifts::Handover> m_handover;
    bool m_started = false;
};

inline QPointer<TFjb1> Fjb1;

// The float asked when an operator starts selling at a till without an open shift.
class TFjb2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFjb2(QWidget *parent = nullptr);
    NumberEdit *Edit1; // 备用金
    QPushButton *BitBtn1, *BitBtn2;
    void accept() override;
};

namespace ShiftFloat {
// Before a sale: true when the operator has a shift open at this till, or opens one now with
// the float asked; false when the operator cancels. A database failure here never stops the
// sale: the checkout then opens the shift without a float.
bool ensureOpen(QWidget *parent);
} // namespace ShiftFloat
