// Fszfx1, Ftjszfx1, Fcxszfx1
// Other income and expense "其他收支": money in or out outside sales, purchases and debts,
// one row per entry, booked under an income/expense item. List, entry dialog and query.
#pragma once

#include "shell/docentrydialog.h"
#include "shell/documentlist.h"
#include "shell/querydialog.h"
#include "store/money.h"

#include <QPointer>

class TFszfx1 : public DocumentList
{
    Q_OBJECT
public:
    explicit TFszfx1(QWidget *parent = nullptr);

    static constexpr int IncomePanel = 2;
    static constexpr int ExpensePanel = 3;
    static constexpr int BalancePanel = 4;

protected:
    // Income, expense and the balance between them.
    void showSums(const QVector<Money> &sums) override;
    void openEntry(EntryMode mode) override;
    void openQuery() override;
    void printRows() override;
};

// Entry dialog "新增其他收支" / "修改其他收支".
class TFtjszfx1 : public DocEntryDialog
{
    Q_OBJECT
public:
    TFtjszfx1(Dataset *records, EntryMode mode, QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // 日期
    QLineEdit *Edit1;           // 经办人
    QComboBox *ComboBox1;       // 收支类别
    QLineEdit *Edit2;           // 收支项目
    NumberEdit *Edit3;          // 收支金额
    QLineEdit *Edit4;           // 备注说明
    QPushButton *BitBtn1, *BitBtn2;

    void pickHandler();
    void pickItem();

protected:
    bool check() override;
    bool write() override;
    void resetForNext() override;

private:
    Dataset *m_ds;
};

// Query dialog "按条件查询" of the list.
class TFcxszfx1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxszfx1(TFszfx1 *list);
    QStringList conditions(Params *params) const override;
};

inline QPointer<TFszfx1> Fszfx1;
