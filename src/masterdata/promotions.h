// Fcuxiao1, Ftjcuxiao1, Fcuxiao2
// Promotions "促销活动": the list of promotions, the promotion dialog, and the basket
// simulator that prices typed goods and quantities by them before the shop opens.
#pragma once

#include "shell/docentrydialog.h"
#include "shell/documentlist.h"
#include "shop/promotions.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

class TFcuxiao1 : public DocumentList
{
    Q_OBJECT
public:
    explicit TFcuxiao1(QWidget *parent = nullptr);

    // Every promotion, newest first.
    void defaultQuery() override;
    void deletePromotion(); // SB66
    void openSimulator();   // SB11

protected:
    void openEntry(EntryMode mode) override;
    void openQuery() override;
    void printRows() override;

private:
    Dataset *m_ds;
};

// Promotion dialog "新增促销活动" / "修改促销活动".
class TFtjcuxiao1 : public DocEntryDialog
{
    Q_OBJECT
public:
    TFtjcuxiao1(Dataset *records, EntryMode mode, QWidget *parent = nullptr);

    // The promotion as the fields stand (the id of the one being changed).
    Promotions::Promotion promotion() const;

protected:
    bool check() override;
    bool write() override;
    void resetForNext() override;

private:
    qint64 m_id = 0;
};

// Basket simulator "促销模拟": lines of "编码 数量", a member level and a moment; each line's
// price and the promotion that gave it.
class TFcuxiao2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFcuxiao2(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;    // 商品编码和数量
    QComboBox *ComboBox1;     // 会员等级
    QDateTimeEdit *DateTime1; // 时间
    QTableWidget *Grid1;
    QLabel *Label1; // totals

    void calculate(); // 计算

private:
};

inline QPointer<TFcuxiao1> Fcuxiao1;
