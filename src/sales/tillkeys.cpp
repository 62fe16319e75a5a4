// Sales slip: function keys, Enter routing and closing.
#include "sales/till.h"

#include "masterdata/employees.h"
#include "sales/checkout.h"
#include "sales/customerdisplay.h"
#include "sales/heldslips.h"
#include "sales/linechange.h"
#include "sales/memberpick.h"
#include "sales/receipts.h"
#include "shell/command.h"
#include "shell/datasetmodel.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/ownerlog.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// ---- keys and closing --------------------------------------------------------------------

bool TFtjxsd1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == jsr)
            Command::run([&] { openEmployeePicker(); });
        else if (watched == hybm)
            Command::run([&] { openMemberPicker(); });
        else if (watched == txm)
            Command::run([&] { openGoodsPicker(); });
        else
            return QWidget::eventFilter(watched, event);
        return true;
    }
    if (event->type() == QEvent::FocusIn && (watched == txm || watched == hybm)) {
        // A scan replaces what the field holds (the walk-in card "0", the last code) instead
        // of being appended to it; after a click, once the click has placed the cursor.
        auto *field = static_cast<QLineEdit *>(watched);
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            QTimer::singleShot(0, field, &QLineEdit::selectAll);
        else
            field->selectAll();
    }
    if (event->type() == QEvent::FocusIn && watched == txm && !m_checkingMember) {
        // Entering the code field checks the member first (once: the message box hands the
        // focus back when it closes).
        m_checkingMember = true;
        const bool ok = checkMember();
        m_checkingMember = false;
        if (!ok)
            return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *ke = static_cast<QKeyEvent *>(event);
    if (auto it = m_keys.constFind(ke->key()); it != m_keys.constEnd() && ke->modifiers() == Qt::NoModifier) {
        Command::run([&] { (this->*it.value())(); });
        return true;
    }
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    if (watched == DBGrid1 || qobject_cast<QPushButton *>(watched))
        return QWidget::eventFilter(watched, event);
    if (watched == jsr) {
        if (jsr->text().trimmed().isEmpty())
            Command::run([&] { openEmployeePicker(); });
        else
            hybm->setFocus();
    } else if (watched == DateTimePicker1) {
        hybm->setFocus();
    } else if (watched == hybm || watched == hymc) {
        if (qobject_cast<QLineEdit *>(watched)->text().trimmed().isEmpty())
            Command::run([&] { openMemberPicker(); });
        else
            txm->setFocus();
    } else if (watched == txm) {
        if (txm->text().trimmed().isEmpty())
            Command::run([&] { openGoodsPicker(); });
        else
            Command::run([&] { addLine(); });
    } else if (watched == dh) {
        txm->setFocus();
    } else {
        txm->setFocus();
    }
    return true;
}

void TFtjxsd1::keyPressEvent(QKeyEvent *e)
{
    if (auto it = m_keys.constFind(e->key()); it != m_keys.constEnd() && e->modifiers() == Qt::NoModifier) {
        Command::run([&] { (this->*it.value())(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFtjxsd1::openDrawer()
{
    try {
        // Only a drawer that opened leaves its row in the owner's log.
        Transaction t(*DM1->ADOC1);
        OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::OpenDrawer, .what = QStringLiteral("不收款打开钱箱")});
        Receipts::openDrawer();
        t.commit();
    } catch (const PrintError &e) {
        Msg::warn(QStringLiteral("警告"), e.message());
    }
}

void TFtjxsd1::closeSlip()
{
    // Scanned lines are work: one key never throws them away without asking. A reopened held
    // slip stays held whatever happens here.
    const int unsaved = mode() == SlipMode::New ? DM1->AQxsc1->recordCount() : 0;
    if (unsaved > 0 &&
        !Msg::okCancel(QStringLiteral("提示"),
                       QStringLiteral("当前单据有%1条明细尚未结帐，确定要放弃么？").arg(unsaved)))
        return;
    closeWindow();
}

void TFtjxsd1::closeWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TFtjxsd1::closeEvent(QCloseEvent *e)
{
    // Unsaved lines go, lines marked for deletion come back, a reopened slip's lines are put back.
    leaveHeld();
    for (const QString &n : std::as_const(m_touched))
        SalesSlip::discardUnsaved(DM1, n);
    releaseHeld();
    m_cleaned = true;
    CustomerDisplay::current().idle();
    if (Fsp3) {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(Fsp3->parentWidget()))
            sub->close();
        else
            Fsp3->close();
    }
    QWidget::closeEvent(e);
}

void TFtjxsd1::toggleWholesale()
{
    if (!datasetsOpen())
        return;
    if (!Session::isAdmin()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("只有系统管理员可以按批发价销售！"));
        return;
    }
    m_wholesale = !m_wholesale;
    SBF3->setText(m_wholesale ? QStringLiteral("批发中-F3") : QStringLiteral("批发-F3"));
    // Every line moves to the wholesale price, or back to the level's.
    m_relevel = true;
    const auto done = qScopeGuard([this] { m_relevel = false; });
    repriceLines();
}

void TFtjxsd1::endWholesale()
{
    m_wholesale = false;
    SBF3->setText(QStringLiteral("批发-F3"));
}
