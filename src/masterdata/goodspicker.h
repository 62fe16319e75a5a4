#pragma once
// Goods pickers: the catalogue with the category tree and search-as-you-type fields. The stock
// goods picker (TFsp2) fills a stock dialog by its caller tag; the sales goods picker (TFsp3)
// adds lines to the open sales slip.

#include "shop/goodslookup.h"
#include "shell/listwindow.h"

#include <optional>

class CategoryTree;
class QLineEdit;
class QPushButton;

// A stock dialog that takes the chosen goods.
class GoodsPickTarget
{
public:
    virtual ~GoodsPickTarget() = default;
    // `price` is absent for callers that take no price.
    virtual void setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                                const std::optional<Money> &price) = 0;
    // The dialog's code-lookup marker ("sao" after the picker closes).
    virtual void setLookupMarker(const QString &marker) = 0;
};

// The sales slip, as the sales goods picker sees it: it prices and posts the chosen goods as
// a new line, as if scanned.
class SalesSlipTarget
{
public:
    virtual ~SalesSlipTarget() = default;
    virtual void addPickedGoods(const GoodsRow &goods) = 0;
};

class GoodsPicker : public ListWindow
{
    Q_OBJECT
public:
    explicit GoodsPicker(QWidget *parent = nullptr);

    CategoryTree *TreeView1;
    QLineEdit *Edit1; // 按商品名称查询
    QLineEdit *Edit2; // 按商品编码查询
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3; // 选择 新增 关闭

    void search();
    void defaultQuery() override;
    void showCategory(const QString &category, bool all);
    void addGoods();
    virtual void choose() = 0;

private:
    class SearchBar *m_bar;
};

class TFsp2 : public GoodsPicker
{
    Q_OBJECT
public:
    // Tags: "tjcg" (price from jj), "tjrk" and "tjck" (price from kcjg), "xgkc2" (no price).
    TFsp2(const QString &callerTag, GoodsPickTarget *target, QWidget *parent = nullptr);
    QString callerTag() const { return m_tag; }
    void choose() override;

protected:
    void aboutToClose() override;

private:
    QString m_tag;
    GoodsPickTarget *m_target;
};

class TFsp3 : public GoodsPicker
{
    Q_OBJECT
public:
    explicit TFsp3(SalesSlipTarget *slip, QWidget *parent = nullptr);
    void choose() override;

private:
    SalesSlipTarget *m_slip;
};

inline QPointer<TFsp3> Fsp3;
