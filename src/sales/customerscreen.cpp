// Second screen facing the customer.
#include "sales/customerscreen.h"

#include "store/datamodule.h"

#include <QBuffer>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

const QString TFgkxs1::WeChatCode = QStringLiteral("微信收款码");
const QString TFgkxs1::AlipayCode = QStringLiteral("支付宝收款码");
const QString TFgkxs1::IdlePicture = QStringLiteral("待机图片");

namespace {

QLabel *label(QWidget *parent, const char *name, int points, bool bold, const QString &colour = QString())
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(points);
    f.setBold(bold);
    l->setFont(f);
    if (!colour.isEmpty())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return l;
}

QString yuan(const Money &m)
{
    return QStringLiteral("¥") + m.toFixed2();
}

} // namespace

TFgkxs1::TFgkxs1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fgkxs1"));
    setWindowTitle(QStringLiteral("顾客显示屏"));
    setStyleSheet(QStringLiteral("#Fgkxs1 { background: white; }"));
    setAttribute(Qt::WA_ShowWithoutActivating); // the cashier's keys stay at the till

    ShopName = label(this, "ShopName", 26, true, QStringLiteral("#0645ad"));
    ShopName->setAlignment(Qt::AlignCenter);
    Member = label(this, "Member", 14, false);
    Member->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    SlipPage = new QWidget(this);
    SlipPage->setObjectName(QStringLiteral("SlipPage"));
    Lines = new QTableWidget(0, 5, SlipPage);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setHorizontalHeaderLabels({QStringLiteral("商品"), QStringLiteral("数量"), QStringLiteral("单价"),
                                      QStringLiteral("金额"), QStringLiteral("促销")});
    Lines->verticalHeader()->hide();
    Lines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lines->setFocusPolicy(Qt::NoFocus);
    Lines->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 5; ++c)
        Lines->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    {
        QFont f = Lines->font();
        f.setPointSize(16);
        Lines->setFont(f);
        Lines->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 12);
        f.setPointSize(13);
        Lines->horizontalHeader()->setFont(f);
    }
    Total = label(SlipPage, "Total", 40, true, QStringLiteral("#b00000"));
    Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Saved = label(SlipPage, "Saved", 16, false, QStringLiteral("#c00000"));

    PayPanel = new QWidget(SlipPage);
    PayPanel->setObjectName(QStringLiteral("PayPanel"));
    Due = label(PayPanel, "Due", 24, true);
    Paid = label(PayPanel, "Paid", 24, true);
    Change = label(PayPanel, "Change", 24, true, QStringLiteral("#0645ad"));
    QrCode = new QLabel(PayPanel);
    QrCode->setObjectName(QStringLiteral("QrCode"));
    QrCode->setAlignment(Qt::AlignCenter);
    QrCode->setMinimumSize(260, 260);
    QrCaption = label(PayPanel, "QrCaption", 18, true);
    QrCaption->setAlignment(Qt::AlignCenter);
    auto *pay = new QVBoxLayout(PayPanel);
    pay->addWidget(Due);
    pay->addWidget(Paid);
    pay->addWidget(Change);
    pay->addWidget(QrCode, 1);
    pay->addWidget(QrCaption);
    PayPanel->hide();

    auto *slipLeft = new QVBoxLayout;
    slipLeft->addWidget(Lines, 1);
    auto *foot = new QHBoxLayout;
    foot->addWidget(Saved);
    foot->addStretch();
    foot->addWidget(Total);
    slipLeft->addLayout(foot);
    auto *slip = new QHBoxLayout(SlipPage);
    slip->setContentsMargins(0, 0, 0, 0);
    slip->addLayout(slipLeft, 3);
    slip->addWidget(PayPanel, 2);

    ThanksPage = new QWidget(this);
    ThanksPage->setObjectName(QStringLiteral("ThanksPage"));
    Thanks = label(ThanksPage, "Thanks", 48, true, QStringLiteral("#b00000"));
    Thanks->setAlignment(Qt::AlignCenter);
    Thanks->setText(QStringLiteral("谢谢惠顾"));
    ThanksChange = label(ThanksPage, "ThanksChange", 28, true);
    ThanksChange->setAlignment(Qt::AlignCenter);
    auto *thanks = new QVBoxLayout(ThanksPage);
    thanks->addStretch();
    thanks->addWidget(Thanks);
    thanks->addWidget(ThanksChange);
    thanks->addStretch();

    IdlePage = new QWidget(this);
    IdlePage->setObjectName(QStringLiteral("IdlePage"));
    Picture = label(IdlePage, "Picture", 36, true, QStringLiteral("#0645ad"));
    Picture->setAlignment(Qt::AlignCenter);
    Picture->setMinimumSize(1, 1);
    auto *idleLayout = new QVBoxLayout(IdlePage);
    idleLayout->addWidget(Picture, 1);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->addWidget(SlipPage);
    Pages->addWidget(ThanksPage);
    Pages->addWidget(IdlePage);

    auto *top = new QHBoxLayout;
    top->addWidget(ShopName, 1);
    top->addWidget(Member);
    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(Pages, 1);

    m_thanks.setInterval(5000);
    m_thanks.setSingleShot(true);
    connect(&m_thanks, &QTimer::timeout, this, &TFgkxs1::idle);
    m_turn.setInterval(8000);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        ++m_picture;
        showIdlePicture();
    });
    resize(1024, 600);
    idle();
}

void TFgkxs1::setShop(const QString &name, const QString &greeting)
{
    m_shop = name;
    m_greeting = greeting;
    ShopName->setText(name);
    if (Pages->currentWidget() == IdlePage)
        showIdlePicture();
}

void TFgkxs1::setPictures(const QImage &weChat, const QImage &alipay, const QList<QImage> &idlePictures)
{
    m_weChat = weChat;
    m_alipay = alipay;
    m_idle = idlePictures;
    m_picture = 0;
    if (Pages->currentWidget() == IdlePage)
        showIdlePicture();
}

void TFgkxs1::loadPictures()
{
    QImage weChat, alipay;
    QList<QImage> idlePictures;
    const RowSet rows = DM1->ADOC1->execute(QStringLiteral("select lx, nr from gxtp order by id"));
    for (int r = 0; r < rows.size(); ++r) {
        QImage image;
        image.loadFromData(QByteArray::fromBase64(rows.value(r, 1).toString().toLatin1()));
        if (image.isNull())
            continue;
        const QString kind = rows.value(r, 0).toString();
        if (kind == WeChatCode)
            weChat = image;
        else if (kind == AlipayCode)
            alipay = image;
        else if (kind == IdlePicture)
            idlePictures << image;
    }
    setPictures(weChat, alipay, idlePictures);
}

void TFgkxs1::placeOn(int number)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *chosen = nullptr;
    if (number >= 1 && number <= screens.size())
        chosen = screens.at(number - 1);
    else if (screens.size() > 1)
        chosen = screens.at(screens.at(0) == QGuiApplication::primaryScreen() ? 1 : 0);
    if (screens.size() > 1 && chosen && chosen != QGuiApplication::primaryScreen()) {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setScreen(chosen);
        setGeometry(chosen->geometry());
        showFullScreen();
        return;
    }
    // One screen: the cashier's own. A window to move where the customer sees it.
    setWindowFlags(Qt::Window);
    show();
}

void TFgkxs1::slipChanged(const DisplaySlip &slip)
{
    Member->setText(slip.member.isEmpty()
                        ? QString()
                        : QStringLiteral("会员：%1　积分：%2").arg(slip.member, slip.points.toPlain()));
    if (slip.lines.isEmpty()) {
        // A new slip: after a sale the thanks stay their few seconds.
        if (!m_thanks.isActive())
            idle();
        return;
    }
    m_thanks.stop();
    m_turn.stop();
    PayPanel->hide();
    Lines->setRowCount(int(slip.lines.size()));
    for (int r = 0; r < slip.lines.size(); ++r) {
        const DisplayLine &l = slip.lines.at(r);
        const QStringList cells = {l.name, l.quantity.toPlain(), l.price.toFixed2(), l.amount.toFixed2(), l.promotion};
        for (int c = 0; c < cells.size(); ++c) {
            QTableWidgetItem *item = Lines->item(r, c);
            if (!item) {
                item = new QTableWidgetItem;
                item->setTextAlignment(c >= 1 && c <= 3 ? Qt::AlignRight | Qt::AlignVCenter
                                                        : Qt::AlignLeft | Qt::AlignVCenter);
                if (c == 4)
                    item->setForeground(QColor(0xc0, 0, 0));
                Lines->setItem(r, c, item);
            }
            if (item->text() != cells.at(c))
                item->setText(cells.at(c));
        }
    }
    const int current =
        slip.current >= 0 && slip.current < slip.lines.size() ? slip.current : int(slip.lines.size()) - 1;
    Lines->selectRow(current);
    Lines->scrollToItem(Lines->item(current, 0));
    Total->setText(QStringLiteral("合计 ") + yuan(slip.total));
    Saved->setText(slip.saved > Money() ? QStringLiteral("本单共优惠%1元").arg(slip.saved.toFixed2()) : QString());
    Pages->setCurrentWidget(SlipPage);
}

void TFgkxs1::lineAdded(const DisplaySlip &slip)
{
    slipChanged(slip);
}

void TFgkxs1::checkoutStarted(const Money &due)
{
    m_thanks.stop();
    m_turn.stop();
    Pages->setCurrentWidget(SlipPage);
    Due->setText(QStringLiteral("应收 ") + yuan(due));
    Paid->setText(QStringLiteral("实收 ") + yuan(Money()));
    Change->setText(QString());
    showQr(QString());
    PayPanel->show();
}

void TFgkxs1::showQr(const QString &method)
{
    const QImage &code = method == QStringLiteral("微信")     ? m_weChat
                         : method == QStringLiteral("支付宝") ? m_alipay
                                                              : QImage();
    if (code.isNull()) {
        QrCode->clear();
        QrCode->hide();
        QrCaption->setText(method.isEmpty() || method == QStringLiteral("现金") ? QString() : method);
        return;
    }
    QrCode->setPixmap(QPixmap::fromImage(code.scaled(QSize(360, 360), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    QrCode->show();
    QrCaption->setText(QStringLiteral("请使用%1扫码付款").arg(method));
}

void TFgkxs1::methodChosen(const QString &method)
{
    showQr(method);
}

void TFgkxs1::paymentChanged(const Money &due, const Money &paid, const Money &change)
{
    Due->setText(QStringLiteral("应收 ") + yuan(due));
    Paid->setText(QStringLiteral("实收 ") + yuan(paid));
    Change->setText(change > Money() ? QStringLiteral("找零 ") + yuan(change) : QString());
}

void TFgkxs1::checkoutLeft()
{
    PayPanel->hide();
}

void TFgkxs1::saleDone(const Money &due, const Money &paid, const Money &change)
{
    Q_UNUSED(due);
    Q_UNUSED(paid);
    PayPanel->hide();
    m_turn.stop();
    ThanksChange->setText(change > Money() ? QStringLiteral("找零 ") + yuan(change) : QString());
    Pages->setCurrentWidget(ThanksPage);
    m_thanks.start();
}

void TFgkxs1::idle()
{
    m_thanks.stop();
    PayPanel->hide();
    Member->clear();
    Lines->setRowCount(0);
    Pages->setCurrentWidget(IdlePage);
    m_picture = 0;
    showIdlePicture();
    if (m_idle.size() > 1)
        m_turn.start();
    else
        m_turn.stop();
}

void TFgkxs1::showIdlePicture()
{
    if (m_idle.isEmpty()) {
        Picture->setPixmap(QPixmap());
        Picture->setText(m_greeting.isEmpty() ? QStringLiteral("欢迎光临") : m_greeting);
        return;
    }
    const QImage &image = m_idle.at(m_picture % m_idle.size());
    const QSize room = IdlePage->size().isEmpty() ? QSize(800, 450) : IdlePage->size() - QSize(24, 24);
    Picture->setPixmap(QPixmap::fromImage(image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
