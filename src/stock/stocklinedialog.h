#pragma once
// Stock line dialog: the base of the dialogs that enter one goods line into stock at a time
// (a purchase, an other stock-in or stock-out). Date, a party chosen from a list, the handler,
// the goods line (code looked up or picked, name, price, quantity, unit, amount) and a remark;
// the line is written audited and booked into stock by the subsystem's rule.

#include "masterdata/goodspicker.h"
#include "shell/docentrydialog.h"
#include "shop/purchases.h"

struct GoodsRow;

// A line as the dialog reads it; `party` is the supplier or the movement type.
struct StockLine
{
    QString rq; // "yyyy-MM-dd"
    QString party, jsr, txm, ppgg, dw, bz;
    Money jg, sl, je;
};

class StockLineDialog : public DocEntryDialog, public GoodsPickTarget
{
    Q_OBJECT
public:
    QDateEdit *DateTimePicker1; // 日期
    QLineEdit *Edit1;           // the party (picker)
    QLineEdit *Edit2;           // 经办人 (employee picker)
    QLineEdit *Edit3;           // 编码
    QLineEdit *Edit4;           // 商品名称
    NumberEdit *Edit5;          // 单价
    NumberEdit *Edit6;          // 数量
    QLineEdit *Edit7;           // 单位
    QLineEdit *Edit8;           // 金额
    QLineEdit *Edit9;           // 备注说明
    QPushButton *BitBtn1, *BitBtn2;
    // With expiry dates only: 生产日期, 保质期(天), 到期日期.
    QLineEdit *Edit10 = nullptr, *Edit12 = nullptr;
    NumberEdit *Edit11 = nullptr;

    void pickHandler();
    void pickGoods();
    virtual void pickParty() = 0;

    // GoodsPickTarget
    void setPickedGoods(const QString &txm, const QString &ppgg, const QString &dw,
                        const std::optional<Money> &price) override;
    void setLookupMarker(const QString &marker) override { DocEntryDialog::setLookupMarker(marker); }

protected:
    struct Words
    {
        QString party;                   // caption of the party field ("　　厂商")
        QString partyButton;             // its picker's caption ("选择厂商")
        QString partyColumn;             // its column ("ghs")
        QString price, quantity, amount; // captions of the line's figures
        bool returns;                    // a negative quantity is a return
        QString tag;                     // the pickers' caller tag ("tjcg")
        bool expiry = false;             // the line carries production date, shelf life, expiry date
    };
    // `records` is the list's dataset; in edit mode the fields come from its current row.
    StockLineDialog(Dataset *records, const QString &title, EntryMode mode, const Words &words, QWidget *parent);

    // The price a typed code proposes.
    virtual Money proposedPrice(const GoodsRow &g) const = 0;
    // The rule's first refusal of the line, its field a column code ("ghs", "jsr", "txm", "sl").
    virtual std::optional<Purchases::Refusal> refusal(const StockLine &l) const = 0;
    // Writes the line audited and books it, through the rule.
    virtual Purchases::SaveResult saveLine(const StockLine &l) = 0;

    Dataset *records() const { return m_ds; }

    bool checkNumbers() override;
    bool check() override;
    bool write() override;
    void resetForNext() override;

private:
    StockLine readLine() const;
    void lookUpCode();
    void recompute();
    void followExpiry();

    Dataset *m_ds;
    Words m_words;
};
