#pragma once
// What the debt dialogs share: the debt dialog (payable or receivable: date, party, amount,
// handler, remark, under a number held hidden), the repayment dialog (supplier payment or
// customer receipt against a chosen debt) and the debt picker both repayment dialogs open.

#include "shop/debts.h"
#include "shell/docentrydialog.h"
#include "shell/listwindow.h"

class Dataset;
class QLineEdit;
class QPushButton;

class DebtDialog : public DocEntryDialog
{
    Q_OBJECT
public:
    // The number the next debt saved in this dialog gets.
    QString heldNumber() const { return m_dh; }

protected:
    // `debts` is the list's dataset; `dh` the number of a new debt (add mode).
    DebtDialog(Dataset *debts, const Debts::Side &side, const QString &title, EntryMode mode, const QString &dh,
               QWidget *parent);
    // Date, then the party's fields, the amount, the handler (employee picker for `tag`) and
    // the remark; in edit mode they are filled from the list's current row.
    void declare(const QVector<DocField> &party, const QString &amountCaption, const QString &tag);
    // The party's own checks (refusing with refuse()).
    virtual bool checkParty() = 0;

    bool check() override;
    bool write() override;
    void resetForNext() override;

    QString partyField(int i) const { return QStringLiteral("Edit%1").arg(i + 1); }
    QString amountField() const { return partyField(int(m_side.party.size())); }
    QString handlerField() const { return partyField(int(m_side.party.size()) + 1); }
    QString remarkField() const { return partyField(int(m_side.party.size()) + 2); }

    Dataset *m_ds;
    const Debts::Side &m_side;
    QString m_dh;
    QString m_amountCaption;
};

class RepaymentDialog : public DocEntryDialog
{
    Q_OBJECT
public:
    QString numberField() const { return partyField(int(m_side.party.size())); }
    QString openField() const { return partyField(int(m_side.party.size()) + 1); }
    QString payField() const { return partyField(int(m_side.party.size()) + 2); }
    QString handlerField() const { return partyField(int(m_side.party.size()) + 3); }
    QString remarkField() const { return partyField(int(m_side.party.size()) + 4); }
    // Takes a debt chosen in the picker: its party and number (which looks its amount up).
    void setDebt(const QStringList &party, const QString &dh);

protected:
    // `payments` is the list's dataset; `tag` the employee picker's caller tag.
    RepaymentDialog(Dataset *payments, const Debts::Side &side, const QString &title, EntryMode mode,
                    const QString &tag, QWidget *parent);
    // The debt picker of the side.
    virtual void pickDebt() = 0;

    bool check() override;
    bool write() override;
    void resetForNext() override;

private:
    QString partyField(int i) const { return QStringLiteral("Edit%1").arg(i + 1); }
    void lookUpDebt();

    Dataset *m_ds;
    const Debts::Side &m_side;
};

// The debt picker "选择欠款帐单": search fields, "查询", "选择", "关闭" and the grid of debts.
class DebtPicker : public ListWindow
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QStringList &party, const QString &dh)>;
    struct Search
    {
        QString name;    // "Edit1"
        QString caption = {}; // "厂商"; empty for a field beside the previous one
        QString hint = {};    // accessible name where there is no caption
        QString column;
    };

    QLineEdit *searchField(const QString &name) const;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 查询 选择 关闭

    void search();
    void choose();
    void defaultQuery() override;

protected:
    DebtPicker(const Debts::Side &side, const QVector<Search> &searches, Sink sink, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const Debts::Side &m_side;
    QVector<Search> m_searches;
    QVector<QLineEdit *> m_edits;
    Sink m_sink;
};
