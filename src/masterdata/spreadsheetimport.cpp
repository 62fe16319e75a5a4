// Import dialog.
#include "masterdata/spreadsheetimport.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "store/datamodule.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QUrl>

TFdr1::TFdr1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdr1"));
    setModal(true);
    setMinimumWidth(520);

    Label1 = new QLabel(QStringLiteral("步骤一、参考此文件模版制作导入源文件"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = named(new QLineEdit(this), QStringLiteral("Edit1"), QStringLiteral("模版文件"));
    Edit1->setReadOnly(true);
    SpeedButton1 = named(new QToolButton(this), QStringLiteral("SpeedButton1"), QStringLiteral("打开模版"));
    SpeedButton1->setToolTip(QStringLiteral("打开模版"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    Label2 = new QLabel(QStringLiteral("步骤二、选择正确的源文件进行导入操作"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit2 = named(new QLineEdit(this), QStringLiteral("Edit2"), QStringLiteral("导入源文件"));
    SpeedButton2 = named(new QToolButton(this), QStringLiteral("SpeedButton2"), QStringLiteral("选择文件"));
    SpeedButton2->setToolTip(QStringLiteral("选择文件"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    Label2->setBuddy(Edit2);

    BitBtn1 = named(new QPushButton(QStringLiteral("导入"), this), QStringLiteral("BitBtn1"), QStringLiteral("导入"));
    BitBtn2 = named(new QPushButton(QStringLiteral("取消"), this), QStringLiteral("BitBtn2"), QStringLiteral("取消"));
    // Enter belongs to the source field's own rule, never to a default button.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto *g = new QGridLayout(this);
    g->setContentsMargins(24, 20, 24, 16);
    g->setVerticalSpacing(8);
    g->addWidget(Label1, 0, 0, 1, 2);
    g->addWidget(Edit1, 1, 0);
    g->addWidget(SpeedButton1, 1, 1);
    g->setRowMinimumHeight(2, 12);
    g->addWidget(Label2, 3, 0, 1, 2);
    g->addWidget(Edit2, 4, 0);
    g->addWidget(SpeedButton2, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    g->setRowMinimumHeight(5, 12);
    g->addLayout(buttons, 6, 0, 1, 2);

    Command::onClick(SpeedButton1, this, &TFdr1::openTemplate);
    Command::onClick(SpeedButton2, this, &TFdr1::chooseFile);
    Command::onClick(BitBtn1, this, &TFdr1::runImport);
    Command::onClick(BitBtn2, this, &TFdr1::cancel);
    Edit2->installEventFilter(this);
}

void TFdr1::setup(const QString &title, const QString &mode, const QString &templatePath)
{
    setWindowTitle(title);
    m_mode = mode;
    Edit1->setText(templatePath);
}

void TFdr1::setupForMode(const QString &mode)
{
    setup(XlsImport::titleOf(mode), mode, XlsImport::templatePath(DM1 ? DM1->folder() : QString(), mode));
}

void TFdr1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    Edit2->clear();
    Edit2->setFocus();
}

void TFdr1::openTemplate()
{
    const QString path = Edit1->text();
    if (path.trimmed().isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TFdr1::chooseFile()
{
    QFileDialog dlg(this, QStringLiteral("选择正确的源文件"), QString(), QStringLiteral("Excel文件(*.xls *.xlsx)"));
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    const QString current = Edit2->text().trimmed();
    if (!current.isEmpty())
        dlg.setDirectory(QFileInfo(current).absolutePath());
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
        Edit2->setText(QDir::toNativeSeparators(dlg.selectedFiles().constFirst()));
    Edit2->setFocus();
}

void TFdr1::runImport()
{
    const QString source = Edit2->text();
    if (source.trimmed().isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("导入源文件不可为空！"));
        Edit2->setFocus();
        return;
    }
    // A fresh connection to the program's database file: whatever the connection was
    // pointed at before, the rows land in the shop's own file.
    try {
        DM1->start();
    } catch (const std::exception &) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("连接ACCESS失败!"));
        return;
    }
    // A large sheet takes a moment: the count of rows read shows after half a second, and
    // the windows keep painting; clicks and keys wait until the import is done.
    QProgressDialog progress(QStringLiteral("正在读取数据…"), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("导入"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QElapsedTimer clock;
    clock.start();
    m_result = XlsImport::importSheet(m_mode, source, [&](int rows) {
        if (clock.elapsed() >= 500) {
            progress.setLabelText(QStringLiteral("正在读取数据…已读%1行").arg(rows));
            if (!progress.isVisible())
                progress.show();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    progress.hide();
    if (m_result.ok)
        Msg::info(QStringLiteral("提示"), QStringLiteral("批量导入成功!"));
    else if (m_result.detail.isEmpty())
        Msg::warn(QStringLiteral("警告"), QStringLiteral("批量导入失败!"));
    else // the row, the column and what was expected, or why the file could not be read
        Msg::warn(QStringLiteral("警告"), QStringLiteral("批量导入失败!\n") + m_result.detail);
    emit imported(m_result);
    if (m_result.ok)
        accept();
}

void TFdr1::cancel()
{
    reject();
}

void TFdr1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { cancel(); });
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // no default button
    QDialog::keyPressEvent(e);
}

bool TFdr1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Edit2 && event->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (Edit2->text().trimmed().isEmpty())
                Command::run([&] { chooseFile(); });
            else
                Command::run([&] { runImport(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
