// Converter window.
#include "sales/amountincapitals.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "shop/capitals.h"
#include "store/money.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rounding to cents half away from zero depends only on the third decimal, so cutting the
// text there keeps Money's four-place parsing from rounding twice (0.00499 stays below half).
bool parseAmount(const QString &typed, Money *out)
{
    QString t = typed.trimmed();
    const int dot = int(t.indexOf(QLatin1Char('.')));
    if (dot >= 0 && t.size() - dot - 1 > 3)
        t.truncate(dot + 4);
    bool ok = false;
    *out = Money::parse(t, &ok);
    return ok;
}

} // namespace

TFntoc1::TFntoc1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Fntoc1"));
    setWindowTitle(QStringLiteral("人民币大小写转换"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *l1 = new QLabel(QStringLiteral("金额小写"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(l1->text());
    Edit1->setMinimumWidth(400);
    auto *l2 = new QLabel(QStringLiteral("金额大写"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(l2->text());
    Edit2->setReadOnly(true);
    Edit2->setMinimumWidth(400);
    l1->setBuddy(Edit1);
    l2->setBuddy(Edit2);

    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("转换"), 90);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("取消"), 90);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(12);
    g->addWidget(l1, 0, 0);
    g->addWidget(Edit1, 0, 1);
    g->addWidget(l2, 1, 0);
    g->addWidget(Edit2, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(24, 20, 24, 16);
    v->setSpacing(16);
    v->addLayout(g);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    connect(Edit1, &QLineEdit::textChanged, this, &TFntoc1::amountChanged);
    Command::onClick(BitBtn1, this, &TFntoc1::convertNow);
    Command::onClick(BitBtn2, this, &TFntoc1::cancel);
    Edit1->installEventFilter(this);
}

QString TFntoc1::capitalsOf(const QString &typed)
{
    Money m;
    if (typed.trimmed().isEmpty() || !parseAmount(typed, &m))
        return QString();
    return m < Money() ? QStringLiteral("负") + Capitals::convert(-m) : Capitals::convert(m);
}

void TFntoc1::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    Edit1->setText(QStringLiteral("0.00"));
    Edit2->setText(QStringLiteral("零"));
    Edit1->setFocus();
}

void TFntoc1::amountChanged()
{
    Edit2->setText(capitalsOf(Edit1->text()));
}

void TFntoc1::convertNow()
{
    if (Edit1->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("小写金额不可为空！"));
        Edit1->setFocus();
        return;
    }
    Edit2->setText(capitalsOf(Edit1->text()));
}

void TFntoc1::amountLeft()
{
    Money m;
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(QStringLiteral("0.00"));
    else if (parseAmount(Edit1->text(), &m))
        Edit1->setText(m.roundedHalfAway(2).toFixed2());
}

void TFntoc1::cancel()
{
    // Inside the main window the frame around this window closes, and takes it along.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
        frame->close();
    else
        close();
}

void TFntoc1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { cancel(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

bool TFntoc1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit1 && event->type() == QEvent::FocusOut) {
        amountLeft();
    } else if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            Command::run([&] { convertNow(); });
            return true;
        }
        if (ke->key() == Qt::Key_Escape) {
            Command::run([&] { cancel(); });
            return true;
        }
        // Typed characters: digits and one "."; editing keys and shortcuts (paste) pass.
        const QString t = ke->text();
        const bool typed = !t.isEmpty() && t.at(0).isPrint() &&
                           !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            QString rest = Edit1->text();
            if (Edit1->hasSelectedText())
                rest.remove(Edit1->selectionStart(), Edit1->selectedText().size());
            const QChar c = t.at(0);
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            const bool ok = t.size() == 1 && (digit || (c == QLatin1Char('.') && !rest.contains(QLatin1Char('.'))));
            if (!ok)
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
