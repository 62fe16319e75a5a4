// Login window.
#include "system/login.h"

#include "shell/command.h"
#include "shell/msg.h"
#include "shop/ownerlog.h"
#include "store/datamodule.h"
#include "store/schema.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TFdl1::TFdl1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdl1"));
    setWindowTitle(QStringLiteral("登录系统"));
    // Fixed border, title only: no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(392, 203);

    auto *l1 = new QLabel(QStringLiteral("用户名称"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("用户名称"));
    ComboBox1->setEditable(false);
    auto *l2 = new QLabel(QStringLiteral("用户密码"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("用户密码"));
    Edit1->setEchoMode(QLineEdit::Password);
    Label1 = new QLabel(QStringLiteral("系统管理员的默认密码") + Schema::DefaultAdminPassword, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    SpeedButton1 = new QPushButton(QStringLiteral("确定"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAccessibleName(QStringLiteral("确定"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setAccessibleName(QStringLiteral("取消"));
    SpeedButton2->setAutoDefault(false);
    l1->setBuddy(ComboBox1);
    l2->setBuddy(Edit1);

    auto *g = new QGridLayout(this);
    g->setContentsMargins(40, 24, 40, 16);
    g->addWidget(l1, 0, 0);
    g->addWidget(ComboBox1, 0, 1, 1, 2);
    g->addWidget(l2, 1, 0);
    g->addWidget(Edit1, 1, 1, 1, 2);
    g->addWidget(Label1, 2, 0, 1, 3);
    g->addWidget(SpeedButton1, 3, 1);
    g->addWidget(SpeedButton2, 3, 2);

    Command::onClick(SpeedButton1, this, &TFdl1::ok);
    Command::onClick(SpeedButton2, this, &TFdl1::cancel);
    // The window sees keys before its controls, also in the dropped-down list.
    ComboBox1->installEventFilter(this);
    ComboBox1->view()->installEventFilter(this);
    Edit1->installEventFilter(this);
}

void TFdl1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit1->clear();
    ComboBox1->setFocus();
    try {
        fillOperators();
    } catch (...) {
        // An unreadable operator list ends the program without a message.
        cancel();
    }
}

void TFdl1::fillOperators()
{
    Dataset *q = DM1->AQyhsz1;
    q->disableControls();
    try {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("select yhmc from yhsz order by id"));
        q->open();
        ComboBox1->clear();
        for (q->first(); !q->eof(); q->next())
            ComboBox1->addItem(q->fieldByName(QStringLiteral("yhmc")).asString());
        ComboBox1->setCurrentIndex(-1);
    } catch (...) {
        q->enableControls();
        throw;
    }
    q->enableControls();
}

namespace {

// A refused login goes into the owner's log under the name that was tried.
void logFailure(const QString &name, const QString &why)
{
    OwnerLog::write(*DM1->ADOC1, {.kind = OwnerLog::Kind::FailedLogin, .what = why, .operatorName = name});
}

} // namespace

void TFdl1::ok()
{
    const QString name = ComboBox1->currentText();
    if (name.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("请选择用户名称！"));
        ComboBox1->setFocus();
        return;
    }
    Dataset *q = DM1->AQyhsz1;
    q->disableControls();
    try {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("select * from yhsz where yhmc=:yhmc"), {{QStringLiteral("yhmc"), name}});
        q->open();
    } catch (...) {
        q->enableControls();
        throw;
    }
    q->enableControls();
    if (q->recordCount() == 0) {
        logFailure(name, QStringLiteral("该用户不存在"));
        Msg::info(QStringLiteral("提示"), QStringLiteral("该用户不存在！"));
        return;
    }
    q->first();
    // Passwords compare exactly: letter case and blanks count.
    if (q->fieldByName(QStringLiteral("yhmm")).asString() != Edit1->text()) {
        logFailure(name, QStringLiteral("用户密码不正确"));
        Msg::info(QStringLiteral("提示"), QStringLiteral("用户密码不正确！"));
        return;
    }
    m_leaving = true;
    accept();
}

void TFdl1::cancel()
{
    m_end = true;
    m_leaving = true;
    reject();
}

void TFdl1::closeEvent(QCloseEvent *e)
{
    // Neither a close box nor Alt+F4 closes the login.
    if (!m_leaving)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

void TFdl1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { cancel(); });
        return;
    }
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier))
        return;
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TFdl1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (ke->key() == Qt::Key_Escape) {
            ComboBox1->hidePopup();
            Command::run([&] { cancel(); });
            return true;
        }
        if (ke->key() == Qt::Key_F4 && (ke->modifiers() & Qt::AltModifier))
            return true;
        if (enter && watched == ComboBox1) {
            Edit1->setFocus();
            return true;
        }
        if (enter && watched == Edit1) {
            Command::run([&] { ok(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
