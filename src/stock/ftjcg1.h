#pragma once
// Purchase entry "新增采购入库" / "修改采购入库": one goods line at a time from a supplier,
// written audited and booked into stock at once; a negative quantity is a return.

#include "masterdata/goodspicker.h"
#include "stock/purchases.h"

#include <QDialog>
#include <functional>

class Dataset;
class NumberEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TFtjcg1 : public QDialog, public GoodsPickTarget
{
    Q_OBJECT
public:
    // `mode` is "新增" (fields empty, date today) or "修改" (fields from the current row of
    // `purchases`, which the opener has checked is not audited).
    TFtjcg1(Dataset *purchases, const QString &mode, QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1;     // 日期
    QLineEdit *Edit1;               // 厂商 (supplier picker)
    QLineEdit *Edit2;               // 经办人 (employee picker)
    QLineEdit *Edit3;               // 编码
    QLineEdit *Edit4;               // 商品名称
    NumberEdit *Edit5;              // 采购单价
    NumberEdit *Edit6;              // 采购数量
    QLineEdit *Edit7;               // 单位
    QLineEdit *Edit8;               // 采购金额
    QLineEdit *Edit9;               // 备注说明
    QPushButton *BitBtn1, *BitBtn2; // 保存 关闭

    QString mode() const { return m_mode; }
    bool adding() const { return m_mode == QStringLiteral("新增"); }
    QString lookupMarker() const { return m_lookup; }
    // Runs after every saved line (the list walks its totals).
    void setSavedHandler(std::function<void()> h) { m_saved = std::move(h); }

    void pickSupplier();
    void pickHandler();
    void pickGoods();
    // True when the line was written.
    bool save();

    // GoodsPickTarget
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
    void refuse(QWidget *focus, const QString &text);

    Dataset *m_ds;
    QString m_mode;
    QString m_lookup = QStringLiteral("sao");
    QLabel *m_modeLabel;
    std::function<void()> m_saved;
};
