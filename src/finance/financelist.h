#pragma once
// Debt lists: what the payables, receivables, supplier payments and customer receipts lists
// share — the toolbar and its commands, the amount column on light cyan with its total under
// it, red rows below zero (and light green unaudited payments), printing with the status
// bar's total — and their two query dialogs, each shared by a pair of lists.

#include "shop/debts.h"
#include "shell/documentlist.h"
#include "shell/querydialog.h"

#include <memory>

class DocEntryDialog;
struct ListReportSpec;

class FinanceList : public DocumentList
{
    Q_OBJECT
public:
    static constexpr int TotalPanel = 2;

    const Debts::Side &side() const { return m_side; }
    bool repayments() const { return m_repayments; }
    // "fkfx", "skfx", "yffx" or "ysfx": the tag a shared query dialog is opened with.
    QString tag() const;

    // Debts: all of them; payments and receipts: today's.
    void defaultQuery() override;
    // Debts: today's debts in number order, then the dialog with the next number.
    void addRecord() override;

protected:
    // `repayments`: the list of payments (or receipts) against the debts of `side`.
    FinanceList(const Debts::Side &side, bool repayments, QWidget *parent);
    // The list's entry dialog; `dh` is the number a new debt gets.
    using DialogMaker = std::function<std::unique_ptr<DocEntryDialog>(EntryMode mode, const QString &dh)>;
    // Declares the grid (`legend` goes beside a red square), the printed list and the entry
    // dialog.
    void declare(const QVector<GridColumn> &columns, const QString &legend, const ListReportSpec &report,
                 DialogMaker makeDialog);

    void openEntry(EntryMode mode) override;
    bool editable() override;
    bool audited() const override;
    void takeBack() override;
    void openQuery() override;
    void printRows() override;

private:
    QString amountColumn() const;
    void openDialog(EntryMode mode, const QString &dh = QString());

    const Debts::Side &m_side;
    bool m_repayments;
    const ListReportSpec *m_report = nullptr;
    DialogMaker m_makeDialog;
};

// "按条件查询" of the payables ("yffx") and receivables ("ysfx"): the party alone.
class TFcxyffx1 : public QueryDialog
{
    Q_OBJECT
public:
    TFcxyffx1(FinanceList *list, const QString &tag);
    QString tag() const { return m_tag; }
    QStringList conditions(Params *params) const override;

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

private:
    FinanceList *m_payments;
    QString m_tag;
};
