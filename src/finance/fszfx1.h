#pragma once
// Other income and expense "其他收支": money in or out outside sales, purchases and debts,
// one row per entry, booked under an income/expense item. List, entry dialog and query.

#include "shell/listwindow.h"
#include "shell/querydialog.h"
#include "store/money.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class NumberEdit;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TFszfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFszfx1(QWidget *parent = nullptr);

    static constexpr int IncomePanel = 2;
    static constexpr int ExpensePanel = 3;
    static constexpr int BalancePanel = 4;

    void addRecord();    // SB44
    void editRecord();   // SB55
    void deleteRecord(); // SB66
    void queryRecords(); // SB77
    void print();        // SB88

    // Sums of the condition into the status bar, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
    // Sums over the listed rows.
    void showWalkedTotals();

private:
    void showTotals(Money income, Money expense);
};

// Entry dialog "新增其他收支" / "修改其他收支".
class TFtjszfx1 : public QDialog
{
    Q_OBJECT
public:
    TFtjszfx1(Dataset *records, const QString &mode, QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // 日期
    QLineEdit *Edit1;           // 经办人
    QComboBox *ComboBox1;       // 收支类别
    QLineEdit *Edit2;           // 收支项目
    NumberEdit *Edit3;          // 收支金额
    QLineEdit *Edit4;           // 备注说明
    QPushButton *BitBtn1, *BitBtn2;

    QString mode() const { return m_mode; }
    bool adding() const { return m_mode == QStringLiteral("新增"); }
    void setSavedHandler(std::function<void()> h) { m_saved = std::move(h); }

    void pickHandler();
    void pickItem();
    bool save();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Dataset *m_ds;
    QString m_mode;
    std::function<void()> m_saved;
};

// Query dialog "按条件查询" of the list.
class TFcxszfx1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxszfx1(TFszfx1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TFszfx1 *m_records;
};

inline QPointer<TFszfx1> Fszfx1;
