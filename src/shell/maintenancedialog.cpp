// Maintenance dialog base.
#include "shell/maintenancedialog.h"

#include "shell/application.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/screenfit.h"
#include "store/datamodule.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

MaintenanceDialog::MaintenanceDialog(const QString &name, const QString &title, const QString &action,
                                     const QMargins &margins, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto button = [this](const char *objectName, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(objectName));
        b->setAccessibleName(caption);
        // No default button: Enter must never start an operation on the whole database.
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(90);
        return b;
    };
    BitBtn1 = button("BitBtn1", action);
    BitBtn2 = button("BitBtn2", QStringLiteral("取消"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(margins);
    v->setSpacing(10);
    v->setSizeConstraint(QLayout::SetFixedSize);
    m_body = new QVBoxLayout;
    m_body->setSpacing(10);
    v->addLayout(m_body);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    v->addLayout(buttons);
    Command::onClick(BitBtn1, this, &MaintenanceDialog::start);
    Command::onClick(BitBtn2, this, &MaintenanceDialog::cancel);
}

void MaintenanceDialog::addBodyWidget(QWidget *w)
{
    m_body->addWidget(w);
}

void MaintenanceDialog::addSpacingBeforeButtons(int px)
{
    m_body->addSpacing(px);
}

void MaintenanceDialog::addFileChoice(const QString &caption)
{
    m_label = addBody(new QLabel(caption, this), QStringLiteral("Label1"), caption);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("Edit1"));
    m_edit->setAccessibleName(caption);
    m_edit->setMinimumWidth(420);
    m_label->setBuddy(m_edit);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("SpeedButton1"));
    m_browse->setAccessibleName(QStringLiteral("浏览"));
    m_browse->setToolTip(QStringLiteral("浏览"));
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    auto *row = new QHBoxLayout;
    row->addWidget(m_edit);
    row->addWidget(m_browse);
    m_body->addLayout(row);
    Command::onClick(m_browse, this, [this] { browse(); });
    m_edit->installEventFilter(this);
}

QString MaintenanceDialog::chosenFile()
{
    const QString name = m_edit->text().trimmed();
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("数据库备份文件不可为空！"));
        browse();
    }
    return name;
}

QString MaintenanceDialog::askBackupFile(QWidget *parent, bool saving, const QString &folder, const QString &proposed)
{
    QFileDialog dlg(parent, saving ? QStringLiteral("保存数据备份文件") : QStringLiteral("打开数据备份文件"), QString(),
                    QStringLiteral("数据备份文件（*.bak）(*.bak)"));
    dlg.setObjectName(saving ? QStringLiteral("SaveDialog1") : QStringLiteral("OpenDialog1"));
    dlg.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (!saving)
        dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setDirectory(QFileInfo(folder).isDir() ? folder : QFileInfo(folder).absolutePath());
    if (saving)
        dlg.selectFile(proposed);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

void MaintenanceDialog::busy(const std::function<void()> &work)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        work();
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

Maintenance::Outcome MaintenanceDialog::perform(const std::function<Maintenance::Outcome()> &operation,
                                                const QString &done, const QString &failed, bool reconnect)
{
    Maintenance::Outcome o;
    busy([&] { o = operation(); });
    Msg::info(QStringLiteral("提示"), o.done ? done : failed);
    if (reconnect && !o.reconnected)
        KApplication::showError(KApplication::sentenceThenDetail(
            QStringLiteral("数据库没有重新打开，软件暂时不能使用！请退出本软件后重新启动。"), o.reconnectError));
    return o;
}

void MaintenanceDialog::start()
{
    run();
}

void MaintenanceDialog::cancel()
{
    reject();
}

void MaintenanceDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ScreenFit::fit(this);
}

void MaintenanceDialog::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { cancel(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(e);
}

bool MaintenanceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (m_edit->text().trimmed().isEmpty())
                Command::run([&] { browse(); });
            else
                Command::run([&] { start(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
