// Fxgkcfx2
// Unit-conversion dialog: moves stock of the current goods into the goods row that holds the
// same article in another unit, the target gaining quantity × factor; each row keeps its cost.
#pragma once

#include "masterdata/goodspicker.h"

#include <QDialog>

class NumberEdit;
class QLineEdit;
class QPushButton;
class TFkcfx1;

class TFxgkcfx2 : public QDialog, public GoodsPickTarget
{
    Q_OBJECT
public:
    // Works on the current row of AQkcfx1; `stock` (may be null) shows the totals afterwards.
    explicit TFxgkcfx2(TFkcfx1 *stock, QWidget *parent = nullptr);

    // 当前商品
    QLineEdit *Edit1; // 编码
    QLineEdit *Edit2; // 商品名称
    QLineEdit *Edit3; // 计量单位
    QLineEdit *Edit4; // 库存数量
    // 换算商品
    QLineEdit *Edit5;                         // 编码 (target code)
    QLineEdit *Edit6;                         // 商品名称
    QLineEdit *Edit7;                         // 计量单位
    NumberEdit *Edit8;                        // 换算基数
    NumberEdit *Edit9;                        // 换算数量
    QLineEdit *Edit10;                        // 完成总量
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 保存 取消 选择商品

    QString lookupMarker() const { return m_marker; }

    void pickGoods();
    bool save();

    void setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                        const std::optional<Money> &price) override;
    void setLookupMarker(const QString &marker) override { m_marker = marker; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpTarget();
    void recompute();
    TFkcfx1 *m_stock;
    QString m_marker = QStringLiteral("sao");
};
