#pragma once
// Points redemption "积分兑换赠品": today's redemptions by default; a redemption takes the
// member's points and the gift's units at once, "反审" gives them back, after which the record
// may be changed (and taken again) or deleted.

#include "shell/listwindow.h"
#include "shell/querydialog.h"

#include <functional>

class NumberEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class TFduihuan1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFduihuan1(QWidget *parent = nullptr);

    static constexpr int QuantityPanel = 2;
    static constexpr int PointsPanel = 4;

    void cancelAudit();      // SB33
    void addRedemption();    // SB44
    void editRedemption();   // SB55
    void deleteRedemption(); // SB66
    void queryRedemptions(); // SB77
    void print();            // SB88

    void runQuery(const QStringList &conditions, const Params &params);
    void defaultQuery() override;
    void showWalkedTotals();
};

// Redemption dialog "新增兑换赠品" / "修改兑换赠品".
class TFtjdui1 : public QDialog
{
    Q_OBJECT
public:
    // `mode` is "新增" (empty, date today) or "修改" (fields from the current row of
    // `redemptions`, which the opener has checked is not audited).
    TFtjdui1(Dataset *redemptions, const QString &mode, QWidget *parent = nullptr);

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

    QString mode() const { return m_mode; }
    bool adding() const { return m_mode == QStringLiteral("新增"); }
    QString lookupMarker() const { return m_lookup; }
    void setSavedHandler(std::function<void()> h) { m_saved = std::move(h); }

    void pickMember();
    void pickHandler();
    void pickGift();
    bool save();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookUpMember();
    void lookUpGift();
    void recompute();
    void refuse(QWidget *focus, const QString &text);

    Dataset *m_ds;
    QString m_mode;
    QString m_lookup = QStringLiteral("sao");
    QLabel *m_modeLabel;
    std::function<void()> m_saved;
};

class TFcxdui1 : public QueryDialog
{
    Q_OBJECT
public:
    explicit TFcxdui1(TFduihuan1 *list);
    QStringList conditions(Params *params) const override;
    void query() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    TFduihuan1 *m_list;
};

inline QPointer<TFduihuan1> Fduihuan1;
