// Fduihuan1, Ftjdui1, Fcxdui1
// Points redemption "积分兑换赠品": today's redemptions by default; a redemption takes the
// member's points and the gift's units at once, "反审" gives them back, after which the record
// may be changed (and taken again) or deleted.
#pragma once

#include "shop/redemption.h"
#include "shell/docentrydialog.h"
#include "shell/documentlist.h"
#include "shell/querydialog.h"

class TFduihuan1 : public DocumentList
{
    Q_OBJECT
public:
    explicit TFduihuan1(QWidget *parent = nullptr);

    static constexpr int QuantityPanel = 2;
    static constexpr int PointsPanel = 4;

protected:
    bool editable() override;
    void takeBack() override;
    void openEntry(EntryMode mode) override;
    void openQuery() override;
    void printRows() override;
};

// Redemption dialog "新增兑换赠品" / "修改兑换赠品".
class TFtjdui1 : public DocEntryDialog
{
    Q_OBJECT
public:
    // Adding: fields empty, date today; changing: fields from the current row of
    // `redemptions`, which the opener has checked is not audited.
    TFtjdui1(Dataset *redemptions, EntryMode mode, QWidget *parent = nullptr);

    QDateEdit *DateTimePicker1; // 日期
    QLineEdit *Edit10;          // 会员积分 (read-only)
    QLineEdit *Edit1;           // 会员卡号
    QLineEdit *Edit2;           // 会员姓名 (read-only)
    QLineEdit *Edit3;           // 经办人 (read-only, picker)
    QLineEdit *Edit4;           // 编码
    QLineEdit *Edit5;           // 赠品名称 (read-only)
    QLineEdit *Edit6;           // 扣分基数 (read-only)
    NumberEdit *Edit7;          // 兑换数量
    QLineEdit *Edit8;           // 计量单位 (read-only)
    QLineEdit *Edit9;           // 本次扣分 (read-only)
    QLineEdit *Edit11;          // 备注说明
    QPushButton *BitBtn1, *BitBtn2;

    void pickMember();
    void pickHandler();
    void pickGift();

protected:
    bool checkNumbers() override;
    bool check() override;
    bool write() override;
    void resetForNext() override;

private:
    void lookUpMember();
    void lookUpGift();
    void recompute();

    Dataset *m_ds;
    Redemption::Entry m_entry;
    Money m_shownPoints;
};

class TFcxdui1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxdui1(TFduihuan1 *list);
    QStringList conditions(Params *params) const override;
};

inline QPointer<TFduihuan1> Fduihuan1;
