#pragma once
// Document list: the base of the lists of entered documents (purchases, other stock-in and
// stock-out, redemptions, income and expense) — today's rows by default, the sums of a query
// in the status bar and the sums walked again after each change, add and change in the list's
// entry dialog, delete with confirmation, query, print and export; audited documents add
// "反审". A concrete list declares its grid, its sums and its dialogs.

#include "shell/entrymode.h"
#include "shell/listwindow.h"
#include "store/money.h"

class DocumentList : public ListWindow
{
    Q_OBJECT
public:
    void cancelAudit();       // SB33
    virtual void addRecord(); // SB44
    void editRecord();        // SB55
    virtual void deleteRecord(); // SB66
    void queryRecords();      // SB77
    void print();             // SB88

    // Sums of the condition into the status bar, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    // Today's rows.
    void defaultQuery() override;
    // Sums over the listed rows.
    void showWalkedTotals();

protected:
    explicit DocumentList(QWidget *parent = nullptr);

    // The toolbar (with "反审" for audited documents), the grid's popup menu and the
    // double-click that changes a row.
    void declareCommands(bool audited);
    // The summed columns of `table`, each with the status-bar panel it is shown in.
    void setSums(const QString &table, const QVector<QPair<QString, int>> &sums);
    // Shows the sums, in the order declared; by default each in its panel.
    virtual void showSums(const QVector<Money> &sums);

    // Opens the entry dialog to add a document or change the current one.
    virtual void openEntry(EntryMode mode) = 0;
    // Whether the current row may be changed; false (message shown) refuses.
    virtual bool editable() { return true; }
    // Takes the current row's audit back (confirmation asked already).
    virtual void takeBack() {}
    // Whether the current row is audited; a row taken back already is refused before asking.
    virtual bool audited() const { return true; }
    virtual void openQuery() = 0;
    virtual void printRows() = 0;

    // The usual entry dialog: opened on the listed rows, walking the sums after each save.
    template <typename Dialog> void runEntry(EntryMode mode)
    {
        Dialog d(dataset(), mode, this);
        d.setSavedHandler([this] { showWalkedTotals(); });
        d.exec();
    }

private:
    QString m_table;
    QVector<QPair<QString, int>> m_sums;
};
