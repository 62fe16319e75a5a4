// Sales slip: the customer display — what the slip tells it, and the line under the lines
// when it is off.
#include "sales/till.h"

#include "sales/customerdisplay.h"
#include "store/datamodule.h"

#include <QLabel>
#include <QLineEdit>

void TFtjxsd1::startDisplay()
{
    CustomerDisplays &displays = CustomerDisplays::instance();
    displays.configure();
    connect(&displays, &CustomerDisplays::troubleChanged, this, &TFtjxsd1::showDisplayTrouble);
    showDisplayTrouble();
}

void TFtjxsd1::showDisplayTrouble()
{
    const QString trouble = CustomerDisplay::current().trouble();
    DisplayLabel->setText(trouble);
    DisplayLabel->setVisible(!trouble.isEmpty());
}

void TFtjxsd1::tellDisplay()
{
    CustomerDisplay &display = CustomerDisplay::current();
    if (!display.active())
        return; // a scan costs nothing more without a display
    Dataset *lines = DM1->AQxsc1;
    DisplaySlip slip;
    if (lines->active()) {
        const int n = lines->recordCount();
        slip.lines.reserve(n);
        for (int r = 0; r < n; ++r) {
            slip.lines.append(
                {lines->textAt(r, QStringLiteral("ppgg")), Money::parse(lines->textAt(r, QStringLiteral("sl"))),
                 Money::parse(lines->textAt(r, QStringLiteral("jg"))),
                 Money::parse(lines->textAt(r, QStringLiteral("je"))), lines->textAt(r, QStringLiteral("cxmc"))});
        }
        slip.current = lines->recNo();
    }
    slip.quantity = Money::parse(E1->text());
    slip.total = Money::parse(E2->text());
    slip.saved = m_saved;
    const QString card = hybm->text().trimmed();
    if (!card.isEmpty() && card != QStringLiteral("0") && !hymc->text().isEmpty()) {
        slip.member = hymc->text();
        slip.points = Money::parse(zjf->text()) + Money::parse(bcjf->text());
    }
    if (m_scanning)
        display.lineAdded(slip);
    else
        display.slipChanged(slip);
}
