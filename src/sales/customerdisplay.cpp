// The customer display behind the sales slip.
#include "sales/customerdisplay.h"

#include "devices/poledisplay.h"
#include "sales/customerscreen.h"
#include "store/datamodule.h"

#include <QCoreApplication>

namespace {

CustomerDisplay *g_current = nullptr;

} // namespace

CustomerDisplay &CustomerDisplay::current()
{
    return g_current ? *g_current : CustomerDisplays::instance();
}

void CustomerDisplay::setCurrent(CustomerDisplay *display)
{
    g_current = display;
}

CustomerDisplays &CustomerDisplays::instance()
{
    // Lives as long as the program: the second screen is a window of its own.
    static auto *displays = [] {
        auto *d = new CustomerDisplays;
        // The second screen goes with the program, and the pole display is left at 0.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, d, [d] {
            d->idle();
            d->shutDown();
        });
        return d;
    }();
    return *displays;
}

void CustomerDisplays::configure()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    auto text = [dw](const char *c) {
        return dw->recordCount() > 0 ? dw->textAt(0, QLatin1String(c)).trimmed() : QString();
    };
    auto number = [&](const char *c) { return int(Money::parse(text(c)).raw() / Money::Scale); };
    const QString kind = text("gxlx");
    const QString settings = QStringList{kind, text("gxdk"), text("gxbtl"), text("gxpm")}.join(QLatin1Char('|'));
    m_greeting = text("gxhy");
    if (settings != m_settings) {
        shutDown();
        m_settings = settings;
        // A second screen may have a pole display beside it: a port named is a pole display.
        const bool screen = kind == QStringLiteral("副屏");
        if ((kind == QStringLiteral("串口客显") || screen) && !text("gxdk").isEmpty()) {
            m_pole = new PoleDisplay(text("gxdk"), number("gxbtl"), this);
            connect(m_pole, &PoleDisplay::statusChanged, this, &CustomerDisplays::troubleChanged);
            // One that is not there is shown as such and tried again; the till goes on.
            m_pole->open();
        }
        if (screen) {
            m_screen = new TFgkxs1;
            Fgkxs1 = m_screen;
            // The program ends with its main window, whatever the customer's screen shows.
            m_screen->setAttribute(Qt::WA_QuitOnClose, false);
            m_screen->placeOn(number("gxpm"));
        }
        emit troubleChanged();
    }
    if (m_screen) {
        m_screen->setShop(text("mczc"), m_greeting);
        m_screen->loadPictures();
    }
}

void CustomerDisplays::shutDown()
{
    delete m_pole;
    m_pole = nullptr;
    delete m_screen;
    m_screen = nullptr;
    m_settings.clear();
    m_total = Money();
}

QString CustomerDisplays::trouble() const
{
    return m_pole ? m_pole->statusText() : QString();
}

void CustomerDisplays::lineAdded(const DisplaySlip &slip)
{
    m_total = slip.total;
    if (m_pole && slip.current >= 0 && slip.current < slip.lines.size())
        m_pole->showNumber(PoleDisplay::Lamp::Price, slip.lines.at(slip.current).price);
    if (m_screen)
        m_screen->lineAdded(slip);
}

void CustomerDisplays::slipChanged(const DisplaySlip &slip)
{
    m_total = slip.total;
    if (m_pole) {
        if (slip.lines.isEmpty())
            m_pole->showIdle(m_greeting);
        else
            m_pole->showNumber(PoleDisplay::Lamp::Total, slip.total);
    }
    if (m_screen)
        m_screen->slipChanged(slip);
}

void CustomerDisplays::checkoutStarted(const Money &due)
{
    if (m_pole)
        m_pole->showNumber(PoleDisplay::Lamp::Total, due);
    if (m_screen)
        m_screen->checkoutStarted(due);
}

void CustomerDisplays::methodChosen(const QString &method)
{
    if (m_screen)
        m_screen->methodChosen(method);
}

void CustomerDisplays::paymentChanged(const Money &due, const Money &paid, const Money &change)
{
    if (m_pole)
        m_pole->showNumber(PoleDisplay::Lamp::Paid, paid);
    if (m_screen)
        m_screen->paymentChanged(due, paid, change);
}

void CustomerDisplays::checkoutLeft()
{
    if (m_pole)
        m_pole->showNumber(PoleDisplay::Lamp::Total, m_total);
    if (m_screen)
        m_screen->checkoutLeft();
}

void CustomerDisplays::saleDone(const Money &due, const Money &paid, const Money &change)
{
    // The change stays on the pole until the next scan.
    if (m_pole)
        m_pole->showNumber(PoleDisplay::Lamp::Change, change);
    if (m_screen)
        m_screen->saleDone(due, paid, change);
}

void CustomerDisplays::idle()
{
    m_total = Money();
    if (m_pole)
        m_pole->showIdle(m_greeting);
    if (m_screen)
        m_screen->idle();
}
