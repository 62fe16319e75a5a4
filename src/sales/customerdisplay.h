#pragma once
// What the customer sees of the sale: the one interface the sales slip and the checkout tell
// every change (a line rung up, the slip changed, the checkout's amounts, the sale done), and
// the displays the shop information names behind it — a pole display, a second screen, or
// none. Neither the slip nor the checkout knows which.

#include "store/money.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class PoleDisplay;
class TFgkxs1;

// One line of the slip as the customer sees it.
struct DisplayLine
{
    QString name;
    Money quantity, price, amount;
    QString promotion; // the promotion that priced it, empty when none
};

// The slip as the customer sees it.
struct DisplaySlip
{
    QList<DisplayLine> lines;
    int current = -1; // the line just rung up or changed
    Money quantity, total;
    Money saved;    // what the promotions take off
    QString member; // the member's name, empty for a customer without a card
    Money points;   // the member's points with this slip's
};

class CustomerDisplay
{
public:
    virtual ~CustomerDisplay() = default;
    // A scan (or a pick, or a weighed line): `slip.current` is the line.
    virtual void lineAdded(const DisplaySlip &slip) = 0;
    // Any other change of the lines, the prices, the member; an empty slip is a new one.
    virtual void slipChanged(const DisplaySlip &slip) = 0;
    // The checkout opened for `due`.
    virtual void checkoutStarted(const Money &due) = 0;
    // The cashier chose how the customer pays ("现金", "微信", "支付宝" …).
    virtual void methodChosen(const QString &method) = 0;
    // What the customer hands over and the change, as typed.
    virtual void paymentChanged(const Money &due, const Money &paid, const Money &change) = 0;
    // The checkout closed without a sale: back to the slip.
    virtual void checkoutLeft() = 0;
    // The sale is saved.
    virtual void saleDone(const Money &due, const Money &paid, const Money &change) = 0;
    // No slip open (the till closed).
    virtual void idle() = 0;
    // Empty while all is well; else what the till shows ("客显无响应…").
    virtual QString trouble() const { return QString(); }
    // False when nothing faces the customer: the till need not describe the slip.
    virtual bool active() const { return true; }

    // What the till and the checkout tell: the configured displays, or the one a test put in.
    static CustomerDisplay &current();
    // A display in place of the configured ones (tests); nullptr goes back to them.
    static void setCurrent(CustomerDisplay *display);
};

// The displays the shop information names (danwei.gxlx: 无 / 串口客显 / 副屏, a second screen
// with a pole display beside it when a port is named too), each told every call. Read afresh when the till opens; a
// setting changed since takes effect then.
class CustomerDisplays : public QObject, public CustomerDisplay
{
    Q_OBJECT
public:
    static CustomerDisplays &instance();
    // Reads the shop's settings and opens what they name; what is already open stays when they
    // have not changed. Never waits for a device.
    void configure();
    // Closes every display (the program ends, a test is done).
    void shutDown();

    PoleDisplay *pole() const { return m_pole; }
    TFgkxs1 *screen() const { return m_screen; }

    void lineAdded(const DisplaySlip &slip) override;
    void slipChanged(const DisplaySlip &slip) override;
    void checkoutStarted(const Money &due) override;
    void methodChosen(const QString &method) override;
    void paymentChanged(const Money &due, const Money &paid, const Money &change) override;
    void checkoutLeft() override;
    void saleDone(const Money &due, const Money &paid, const Money &change) override;
    void idle() override;
    QString trouble() const override;
    bool active() const override { return m_pole || m_screen; }

signals:
    // The pole display stopped or came back: the till shows trouble().
    void troubleChanged();

private:
    CustomerDisplays() = default;
    QString m_settings; // what the open displays were made from
    QString m_greeting;
    PoleDisplay *m_pole = nullptr; // a child
    TFgkxs1 *m_screen = nullptr;   // a window of its own, closed by shutDown()
    Money m_total;                 // the slip's total, for the pole between the checkout's figures
};
