#pragma once
// Other stock-in "其他入库": goods entering stock without a purchase, classified by a type the
// operator keeps. The list, its entry dialog, the type list and the query dialog are written
// once for both directions; the stock-out side (fckfx1.h) derives its windows from these.

#include "masterdata/goodspicker.h"
#include "masterdata/namelist.h"
#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/querydialog.h"
#include "stock/otherstock.h"

#include <QDialog>
#include <functional>

class NumberEdit;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The list of one direction: today's records by default, add, change after 反审, delete,
// query, print and export.
class OtherStockList : public ListWindow
{
    Q_OBJECT
public:
    OtherStockList(OtherStock::Kind kind, QWidget *parent = nullptr);

    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 4;

    OtherStock::Kind kind() const { return m_kind; }

    void cancelAudit();  // SB33
    void addRecord();    // SB44
    void editRecord();   // SB55
    void deleteRecord(); // SB66
    void queryRecords(); // SB77
    void print();        // SB88

    // Sums of the condition into the status bar, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
    void showWalkedTotals();

protected:
    virtual void openEntry(const QString &mode) = 0;

private:
    OtherStock::Kind m_kind;
};

// Entry dialog "新增其他入库" / "修改其他入库" (and its stock-out twin).
class OtherStockEntry : public QDialog, public GoodsPickTarget
{
    Q_OBJECT
public:
    OtherStockEntry(OtherStock::Kind kind, Dataset *records, const QString &mode, QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1;     // 日期
    QLineEdit *Edit1;               // 类型 (type list)
    QLineEdit *Edit2;               // 经办人 (employee picker)
    QLineEdit *Edit3;               // 编码
    QLineEdit *Edit4;               // 商品名称
    NumberEdit *Edit5;              // 单价
    NumberEdit *Edit6;              // 数量
    QLineEdit *Edit7;               // 单位
    QLineEdit *Edit8;               // 金额
    QLineEdit *Edit9;               // 备注说明
    QPushButton *BitBtn1, *BitBtn2; // 保存 关闭

    QString mode() const { return m_mode; }
    bool adding() const { return m_mode == QStringLiteral("新增"); }
    QString lookupMarker() const { return m_lookup; }
    void setSavedHandler(std::function<void()> h) { m_saved = std::move(h); }

    void pickType();
    void pickHandler();
    void pickGoods();
    bool save();

    void setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                        const std::optional<Money> &price) override;
    void setLookupMarker(const QString &marker) override;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpCode();
    void recompute();
    QString tag() const;

    OtherStock::Kind m_kind;
    Dataset *m_ds;
    QString m_mode;
    QString m_lookup = QStringLiteral("sao");
    std::function<void()> m_saved;
};

// Type list "入库类型设置" / "出库类型设置": keeps the types and picks one for the dialog.
class OtherStockTypes : public TNameList
{
    Q_OBJECT
public:
    OtherStockTypes(OtherStock::Kind kind, std::function<void(const QString &)> chooser, QWidget *parent = nullptr);
    static NameListSpec spec(OtherStock::Kind kind);
    void addName() override;

private:
    OtherStock::Kind m_kind;
};

// Add-type dialog: one field; its kind label decides the table. Stays open for the next type.
class TFtjcklx1 : public EditDialog
{
    Q_OBJECT
public:
    TFtjcklx1(OtherStock::Kind kind, QWidget *parent = nullptr);
};

// Query dialog of both lists, told by its tag ("rkfx" or "ckfx") which one it serves.
class TFcxrk1 : public QueryDialog
{
    Q_OBJECT
public:
    TFcxrk1(OtherStockList *list, const QString &tag);
    QString tag() const { return m_tag; }
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OtherStockList *m_records;
    QString m_tag;
};

class TFrkfx1 : public OtherStockList
{
    Q_OBJECT
public:
    explicit TFrkfx1(QWidget *parent = nullptr);

protected:
    void openEntry(const QString &mode) override;
};

class TFtjrk1 : public OtherStockEntry
{
    Q_OBJECT
public:
    TFtjrk1(Dataset *records, const QString &mode, QWidget *parent = nullptr);
};

class TFrklx1 : public OtherStockTypes
{
    Q_OBJECT
public:
    explicit TFrklx1(std::function<void(const QString &)> chooser = nullptr, QWidget *parent = nullptr);
};

inline QPointer<TFrkfx1> Frkfx1;
