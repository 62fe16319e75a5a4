// Fgkxs1
// Second screen facing the customer: the shop's name, the slip's lines as they are rung up,
// the total in large digits, the member and points; in checkout the amount due, paid and the
// change, with the shop's payment code when the customer pays by WeChat or Alipay; after the
// sale "谢谢惠顾" for a few seconds, then the shop's own pictures in turn.
#pragma once

#include "sales/customerdisplay.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTableWidget;

class TFgkxs1 : public QWidget, public CustomerDisplay
{
    Q_OBJECT
public:
    explicit TFgkxs1(QWidget *parent = nullptr);

    // The payment codes' kinds and the idle pictures' in table gxtp.
    static const QString WeChatCode, AlipayCode, IdlePicture;

    // The shop's name over everything, the greeting under the idle pictures.
    void setShop(const QString &name, const QString &greeting);
    // The pictures from table gxtp (read afresh by loadPictures()).
    void setPictures(const QImage &weChat, const QImage &alipay, const QList<QImage> &idle);
    void loadPictures();
    // On screen `number` (1 the first of QGuiApplication::screens()) filling it without a
    // frame; 0 the first screen after the main one. With one screen, a window to move about.
    void placeOn(int number);
    // How long "谢谢惠顾" stays (5 s), how long each idle picture (8 s).
    void setThanksMs(int ms) { m_thanks.setInterval(ms); }
    void setPictureMs(int ms) { m_turn.setInterval(ms); }

    void lineAdded(const DisplaySlip &slip) override;
    void slipChanged(const DisplaySlip &slip) override;
    void checkoutStarted(const Money &due) override;
    void methodChosen(const QString &method) override;
    void paymentChanged(const Money &due, const Money &paid, const Money &change) override;
    void checkoutLeft() override;
    void saleDone(const Money &due, const Money &paid, const Money &change) override;
    void idle() override;

    // What the customer sees.
    QLabel *ShopName, *Member, *Total, *Saved;
    QTableWidget *Lines;
    QWidget *PayPanel;
    QLabel *Due, *Paid, *Change, *QrCode, *QrCaption;
    QLabel *Thanks, *ThanksChange;
    QLabel *Picture;
    QStackedWidget *Pages; // the slip, the thanks, the idle pictures
    QWidget *SlipPage, *ThanksPage, *IdlePage;

private:
    void showIdlePicture();
    void showQr(const QString &method);
    QString m_shop, m_greeting;
    QImage m_weChat, m_alipay;
    QList<QImage> m_idle;
    int m_picture = 0;
    QTimer m_thanks, m_turn;
};

inline QPointer<TFgkxs1> Fgkxs1;
