// Fzp1, Ftjzp1, Fcxzp1, Fzp2
// Gifts: the gift list "赠品资料" with its stock totals, the gift editor, its query dialog and
// the gift picker of the redemption dialog.
#pragma once

#include "shell/editdialog.h"
#include "shell/listwindow.h"
#include "shell/querydialog.h"
#include "shell/searchpicker.h"

class TFzp1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFzp1(QWidget *parent = nullptr);

    // Status-bar panels of the two totals.
    static constexpr int QuantityPanel = 2;
    static constexpr int AmountPanel = 4;

    void importGifts(); // SB33
    void addGift();     // SB44
    void editGift();    // SB55
    void deleteGift();  // SB66
    void queryGifts();  // SB77
    void print();       // SB88

    // Sums of the condition into the status bar, then the rows in id order.
    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
    // Walks the listed gifts and shows their sums.
    void showWalkedTotals();
};

// Gift editor "新增赠品资料" / "修改赠品资料".
class TFtjzp1 : public EditDialog
{
    Q_OBJECT
public:
    explicit TFtjzp1(EntryMode mode, QWidget *parent = nullptr);
    void pickUnit();

protected:
    bool check() override;
    void write(Dataset *ds) override;
    void saved() override;
    void resetForNext() override;
};

class TFcxzp1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxzp1(TFzp1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

private:
    TFzp1 *m_gifts;
};

// What the picker hands to the redemption dialog.
struct PickedGift
{
    QString txm, ppgg, dw;
    Money jfjs;
};

// Gift picker "选择赠品资料"; only the tag "tjdui" (redemption dialog) gets the gift.
class TFzp2 : public SearchPicker
{
    Q_OBJECT
public:
    TFzp2(const QString &callerTag, std::function<void(const PickedGift &)> sink, QWidget *parent = nullptr);
    // Both patterns always take part.
    void search() override;
};

inline QPointer<TFzp1> Fzp1;
