// Ftjxsd1
// Sales slip: the till. Scans add lines at the member's price; the slip is held, reopened,
// or taken through checkout.
#pragma once

#include "masterdata/goodspicker.h"
#include "shop/linepricing.h"
#include "shop/salesslip.h"
#include "shop/scalecode.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

class QTimer;

class DatasetModel;
class ScalePort;
class NumberEdit;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

class TFtjxsd1 : public QWidget, public SalesSlipTarget
{
    Q_OBJECT
public:
    explicit TFtjxsd1(QWidget *parent = nullptr);
    ~TFtjxsd1() override;

    // Visible fields, named as the slip names them.
    QLineEdit *jsr, *hybm, *hymc, *ztbj, *dj, *zk, *zjf, *bz, *dhdz, *bcjf, *dh, *txm, *ppgg, *E1, *E2;
    // Hidden fields the goods lookup fills.
    QLineEdit *dw, *zkbj, *yjg, *cbjg, *jfjs;
    QDateEdit *DateTimePicker1;
    QLabel *STbj;     // mode marker "新增" / "修改"
    QLabel *LastSale; // the last sale's amounts, until the next scan
    QLabel *Saved;    // what the slip's promotions take off ("本单共优惠…元"), empty when nothing
    QTableView *DBGrid1;
    QPushButton *SBF5, *SBF6, *SBF7, *SBF8, *SBEsc, *SBF9, *SBF10, *SBF11, *SBF12, *SBF4, *SBF2, *SBF3;
    // The counter scale's weight, or why there is none; hidden when the shop has no scale.
    QLabel *ScaleLabel;
    // Why the customer display shows nothing ("客显无响应…"); hidden while it works.
    QLabel *DisplayLabel;

    SlipMode mode() const;
    SlipHeader header() const;
    // The header row a reopened held slip is saved into.
    qint64 heldHeaderId() const { return m_headerId; }

    // SalesSlipTarget, for the sales goods picker.
    void addPickedGoods(const GoodsRow &goods) override;
    SlipContext slipContext() const;
    void showTotals(const SlipTotals &totals);

    // Commands.
    void newSlip();        // 开单-F6
    void openHeld();       // 取单-F5
    void checkout();       // 结帐-F7
    void hold();           // 挂单-F8
    void addLine();        // F9
    void deleteLine();     // F10
    void changeQuantity(); // F11
    void changePrice();    // F12
    void closeSlip();      // 关闭-ESC
    void openDrawer();     // 开钱箱-F4
    void takeWeight();     // 称重-F2: the scale's stable weight as a weighed goods line
    // 批发-F3: the slip sold at the goods' wholesale prices (the administrator only), or back
    // at the member level's price; the lines are priced again. A new slip starts without it.
    void toggleWholesale();
    bool wholesale() const { return m_wholesale; }
    // 交班-F1: counts the drawer and hands the operator's shift over (Fjb1).
    void handOver();
    QPushButton *SBF1 = nullptr;

    // The counter scale the shop information names (danwei.cmdk), opened when the window
    // first shows; nothing when none is set. Never waits for the scale.
    ScalePort *scale() const { return m_scalePort; }

    // Loads a held slip (the current row of AQxsz1) into the window in mode "修改".
    void loadHeld();
    // After a checkout saved `slip`: ready for the next slip.
    void afterCheckout(const SlipHeader &slip);
    // The sale just taken ("应收 … 实收 … 找零 …"), shown under the lines until the next scan
    // so the change to hand back stays in view.
    void showLastSale(const QString &text);
    // Slip checks before hold and checkout; false (message shown) stops.
    bool validate();
    // Prices the shown lines by the promotions and recomputes the totals; a 满减 is taken off
    // the total only.
    void recomputeTotals();
    // The same with the 满减 shared into the lines, as they are saved (hold, checkout).
    void priceForSaving();

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void memberLookup();
    void goodsLookup();
    // A scanner types a code's characters a few milliseconds apart: the goods are looked up
    // once its burst ends (or on Enter), a key typed by hand at once.
    void codeChanged();
    void flushGoodsLookup();
    static constexpr int kScanBurstMs = 30;
    QTimer *m_lookupTimer = nullptr;
    QElapsedTimer m_keyClock;
    void repriceLines();
    void showLines(const QString &condition);
    void resetForNext(const QString &savedDh);
    void clearGoodsFields();
    void clearFoundGoods();
    bool datasetsOpen();
    bool checkMember();
    // Adds the weighed goods of the scale label in the code field; false (and says why) when
    // its quantity cannot be known.
    bool addScaleLine();
    void openEmployeePicker();
    void openMemberPicker();
    void openGoodsPicker();
    void changeLine(bool quantityMode);
    void setMode(SlipMode mode);
    void closeWindow();

    DatasetModel *m_model = nullptr;
    SlipMode m_mode = SlipMode::New;
    qint64 m_headerId = 0;
    qint64 m_heldClaim = 0; // the held slip this window has open (one till at a time)
    void releaseHeld();
    // The goods the code field names, as this window looked them up; a new line is made from
    // this, never from a shared dataset another window may have moved.
    std::optional<GoodsRow> m_goods;
    // The scale label the code field holds, when it holds one.
    std::optional<ScaleCode::Decoded> m_scale;
    ScalePort *m_scalePort = nullptr;
    void startScale();
    void showScale();
    // The customer display follows the slip (tilldisplay.cpp): every change is told to it, a
    // scan as a line added.
    void startDisplay();
    void showDisplayTrouble();
    void tellDisplay();
    // After a goods is rung up: the last sale's place says when its stock expires soon.
    void warnIfExpiring(const QString &txm);
    bool m_scanning = false;
    QStringList m_touched; // slip numbers whose unsaved lines this window may have left
    // The saved lines of the held slip on screen as it was opened: leaving it unsaved puts
    // them back.
    std::optional<SalesSlip::HeldLines> m_heldLines;
    void leaveHeld();
    void priceByPromotions(bool shareOff);
    Money m_saved;            // what the promotions took off the slip as last priced
    Money m_off;              // the 满减 the total shows and the lines do not yet
    QString m_priceKind;      // the member level's price (dj.jgfs): retail, 会员价 or 批发价
    bool m_relevel = false;   // while re-pricing after the level's price kind changed
    bool m_wholesale = false; // 批发-F3: the slip at wholesale prices whatever the level
    void endWholesale();
    bool m_closing = false;
    bool m_cleaned = false;
    bool m_checkingMember = false;
    bool m_started = false;
    QHash<int, void (TFtjxsd1::*)()> m_keys; // F4–F12 and Esc
};

inline QPointer<TFtjxsd1> Ftjxsd1;
