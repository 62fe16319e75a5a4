// Main window.
#include "fmain1.h"

#include "dm1.h"
#include "msg.h"
#include "session.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

TFmain1::TFmain1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Fmain1"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    setCentralWidget(m_mdi);

    STyhm = new QLabel(this);
    STyhm->setObjectName(QStringLiteral("STyhm"));
    STyhm->hide();
    STkcsc = new QLabel(this);
    STkcsc->setObjectName(QStringLiteral("STkcsc"));
    STkcsc->hide();
    STkcjg = new QLabel(this);
    STkcjg->setObjectName(QStringLiteral("STkcjg"));
    STkcjg->hide();

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(150);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(400);
    StatusPanel1->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);

    // The title names the shop; an unreadable shop row means the database is unusable.
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    dw->first();
    const QString shop = dw->fieldByName(QStringLiteral("mczc")).asString();
    setWindowTitle(Session::AppTitle + QStringLiteral("V2012 ［使用单位：") + shop + QStringLiteral("］"));
}

void TFmain1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_sessionStarted) {
        m_sessionStarted = true;
        startSession();
    }
}

void TFmain1::startSession()
{
    Dataset *op = DM1->AQyhsz1;
    Session::STyhm = op->active() && op->recordCount() ? op->fieldByName(QStringLiteral("yhmc")).asString() : QString();
    STyhm->setText(Session::STyhm);
    StatusPanel0->setText(QStringLiteral("操作员：") + Session::STyhm);
    STkcsc->setText(Session::STkcsc);
    STkcjg->setText(Session::STkcjg);
}

void TFmain1::closeEvent(QCloseEvent *e)
{
    DM1->ADOC1->disconnect();
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要退出本系统吗？"))) {
        e->ignore();
        return;
    }
    Msg::yesNo(QStringLiteral("提示"), QStringLiteral("退出时需要备份数据吗？"));
    e->accept();
}
