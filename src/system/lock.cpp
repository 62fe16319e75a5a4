// Lock window.
#include "system/lock.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/operators.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFlikai1::TFlikai1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Flikai1"));
    setWindowTitle(QStringLiteral("本系统已被锁定，请输入用户密码，解除锁定"));
    // Fixed border, title only: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    auto *l1 = new QLabel(QStringLiteral("当前用户"), this);
    Edit1 = new QLineEdit(Session::STyhm, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(l1->text());
    Edit1->setReadOnly(true);
    Edit1->setMinimumWidth(220);
    auto *l2 = new QLabel(QStringLiteral("用户密码"), this);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(l2->text());
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setMinimumWidth(220);
    l1->setBuddy(Edit1);
    l2->setBuddy(Edit2);

    BitBtn1 = new QPushButton(QStringLiteral("解锁"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAccessibleName(BitBtn1->text());
    BitBtn1->setAutoDefault(false);
    BitBtn1->setMinimumWidth(90);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAccessibleName(BitBtn2->text());
    BitBtn2->setAutoDefault(false);
    BitBtn2->setMinimumWidth(90);

    auto *g = new QGridLayout;
    g->setHorizontalSpacing(12);
    g->setVerticalSpacing(10);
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
    v->setContentsMargins(40, 24, 40, 18);
    v->setSpacing(18);
    v->addLayout(g);
    v->addLayout(buttons);
    // Sized once to its contents, so no caption is clipped whatever the font.
    setFixedSize(sizeHint());

    Command::onClick(BitBtn1, this, &TFlikai1::unlock);
    Command::onClick(BitBtn2, this, &TFlikai1::endRequest);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
}

TFlikai1::~TFlikai1()
{
    showShop();
}

void TFlikai1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous())
        hideShop();
    Edit2->setFocus();
}

void TFlikai1::hideEvent(QHideEvent *e)
{
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        showShop();
}

void TFlikai1::hideShop()
{
    if (m_cover || !m_hidden.isEmpty())
        return;
    // Recorded before this window takes the activation.
    m_active = QApplication::activeWindow();
    QWidget *locked = parentWidget() ? parentWidget()->window() : nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || w == locked || !w->isVisible())
            continue;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) {
            w->hide();
            continue;
        }
        m_hidden.append({w, w->geometry()});
    }
    for (const HiddenWindow &h : std::as_const(m_hidden))
        h.window->hide();
    if (locked) {
        // A plain sheet over the whole window, menus and frame windows included; the window
        // itself stays, so its frame windows keep their places and the active one.
        m_cover = new QWidget(locked);
        m_cover->setObjectName(QStringLiteral("Flikai1Cover"));
        m_cover->setAutoFillBackground(true);
        auto *note = new QLabel(QStringLiteral("本系统已被锁定"), m_cover);
        note->setAlignment(Qt::AlignCenter);
        (new QVBoxLayout(m_cover))->addWidget(note);
        m_cover->setGeometry(locked->rect());
        m_cover->raise();
        m_cover->show();
        locked->installEventFilter(this);
    }
}

void TFlikai1::showShop()
{
    if (m_cover) {
        m_cover->parentWidget()->removeEventFilter(this);
        delete m_cover;
    }
    const QList<HiddenWindow> hidden = std::exchange(m_hidden, {});
    for (const HiddenWindow &h : hidden) {
        if (!h.window)
            continue;
        h.window->setGeometry(h.geometry);
        h.window->show();
    }
    if (m_active && m_active != this && m_active->isVisible())
        m_active->activateWindow();
    m_active = nullptr;
}

void TFlikai1::unlock()
{
    switch (Operators::checkPassword(Edit1->text(), Edit2->text())) {
    case Operators::Check::Match:
        m_leaving = true;
        accept();
        break;
    case Operators::Check::Wrong:
        Msg::info(QStringLiteral("提示"), QStringLiteral("密码错误，不可解锁！"));
        break;
    case Operators::Check::NoOperator:
        // The operator was deleted meanwhile: the lock stays, silently.
        break;
    }
}

void TFlikai1::endRequest()
{
    m_end = true;
    m_leaving = true;
    emit endProgram();
    reject();
}

void TFlikai1::closeEvent(QCloseEvent *e)
{
    // Neither a close box nor Alt+F4 opens the lock.
    if (!m_leaving)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TFlikai1::keyPressEvent(QKeyEvent *e)
{
    const int key = e->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
        return;
    if (key == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier))
        return;
    QDialog::keyPressEvent(e);
}

bool TFlikai1::eventFilter(QObject *watched, QEvent *event)
{
    if (m_cover && watched == m_cover->parentWidget() && event->type() == QEvent::Resize)
        m_cover->setGeometry(m_cover->parentWidget()->rect());
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_F4 && (ke->modifiers() & Qt::AltModifier))
            return true;
        if (watched == Edit2 && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            Command::run([&] { unlock(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
