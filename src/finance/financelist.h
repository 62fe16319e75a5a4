#pragma once
// Debt lists: what the payables, receivables, supplier payments and customer receipts lists
// share — the toolbar and its commands, the amount column on light cyan with its total under
// it, red rows below zero (and light green unaudited payments), printing with the status
// bar's total — and their two query dialogs, each shared by a pair of lists.

#include "finance/debts.h"
#include "shell/listwindow.h"
#include "shell/querydialog.h"

#include <memory>

class DocEntryDialog;
struct ListReportSpec;

class FinanceList : public ListWindow
{
    Q_OBJECT
public:
    static constexpr int TotalPanel = 2;

    const Debts::Side &side() const { return m_side; }
    bool repayments() const { return m_repayments; }
    // "fkfx", "skfx", "yffx" or "ysfx": the tag a shared query dialog is opened with.
    QString tag() const;

    void cancelAudit();  // SB33 (payments and receipts)
    void addRecord();    // SB44
    void editRecord();   // SB55
    void deleteRecord(); // SB66
    void queryRecords(); // SB77
    void print();        // SB88

    // The sum of the condition into the total panel, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    // Debts: all of them; payments and receipts: today's.
    void defaultQuery() override;
    // The sum over the listed rows into the total panel.
    void showWalkedTotals();

protected:
    // `repayments`: the list of payments (or receipts) against the debts of `side`.
    FinanceList(const Debts::Side &side, bool repayments, QWidget *parent);
    // Declares the grid; `legend` goes beside a red square.
    void declare(const QVector<GridColumn> &columns, const QString &legend);
    // The list's entry dialog; `dh` is the number a new debt gets.
    virtual std::unique_ptr<DocEntryDialog> makeDialog(const QString &mode, const QString &dh) = 0;
    virtual const ListReportSpec &report() const = 0;

private:
    QString amountColumn() const;
    void openDialog(const QString &mode, const QString &dh = QString());

    const Debts::Side &m_side;
    bool m_repayments;
};

// "按条件查询" of the payables ("yffx") and receivables ("ysfx"): the party alone.
class TFcxyffx1 : public QueryDialog
{
    Q_OBJECT
public:
    TFcxyffx1(FinanceList *list, const QString &tag);
    QString tag() const { return m_tag; }
    QStringList conditions(Params *params) const override;
    void query() override;

private:
    FinanceList *m_debts;
    QString m_tag;
};

// "按条件查询" of the supplier payments ("fkfx") and customer receipts ("skfx"): date range,
// audit flag, party and employee.
class TFcxfkfx1 : public QueryDialog
{
    Q_OBJECT
public:
    TFcxfkfx1(FinanceList *list, const QString &tag);
    QString tag() const { return m_tag; }
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    FinanceList *m_payments;
    QString m_tag;
};
