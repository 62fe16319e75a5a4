// Main window.
#include "app/mainwindow.h"

#include "app/birthdayreminder.h"
#include "finance/customerreceipts.h"
#include "finance/incomeexpense.h"
#include "finance/payables.h"
#include "finance/receivables.h"
#include "finance/supplierpayments.h"
#include "masterdata/employees.h"
#include "masterdata/goods.h"
#include "masterdata/members.h"
#include "masterdata/promotions.h"
#include "masterdata/suppliers.h"
#include "points/gifts.h"
#include "points/redemptions.h"
#include "sales/amountincapitals.h"
#include "sales/commission.h"
#include "sales/dailyclosing.h"
#include "sales/dashboard.h"
#include "sales/dashboardwindow.h"
#include "sales/salesdetails.h"
#include "sales/salesstatistics.h"
#include "sales/shifthandover.h"
#include "sales/sliplist.h"
#include "sales/till.h"
#include "shell/command.h"
#include "shell/msg.h"
#include "shell/pictures.h"
#include "shell/session.h"
#include "stock/currentstock.h"
#include "stock/purchaselist.h"
#include "stock/purchasestatistics.h"
#include "stock/stockinlist.h"
#include "stock/stockoutlist.h"
#include "stock/stocktake.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/schema.h"
#include "system/about.h"
#include "system/backup.h"
#include "system/clearing.h"
#include "system/compaction.h"
#include "system/helpcommands.h"
#include "system/lock.h"
#include "system/navigationmap.h"
#include "system/operatordialog.h"
#include "system/operatorlist.h"
#include "system/ownerlogwindow.h"
#include "system/restore.h"
#include "system/shopinfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

TFmain1::TFmain1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Fmain1"));
    setFrame(this, this);
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    m_mdi->setBackground(QColor(128, 128, 128));
    // A window larger than the frame on a small screen can still be scrolled into view.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    auto hidden = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->hide();
        return l;
    };
    STyhm = hidden("STyhm");
    STkcsc = hidden("STkcsc");
    STkcjg = hidden("STkcjg");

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
    StatusPanel2 = new QLabel(this);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    statusBar()->addWidget(StatusPanel2, 1);

    buildMenus();
    buildToolbar();

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TFmain1::tick);

    // An unreadable shop row means the database is unusable.
    showShopName();
}

void TFmain1::showShopName()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    const QString shop = dw->textAt(0, QStringLiteral("mczc"));
    setWindowTitle(Session::AppTitle + QStringLiteral("V2012 ［使用单位：") + shop + QStringLiteral("］"));
}

TFmain1::~TFmain1()
{
    // Windows closing with the frame must not reach a frame half destroyed.
    setFrame(nullptr, nullptr);
}

QAction *TFmain1::addCommand(QMenu *menu, const QString &name, const QString &caption, std::function<void()> run,
                             const QString &permission)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (run)
        Command::onTriggered(a, this, [run] { run(); });
    m_commands.insert(name, a);
    if (!permission.isEmpty())
        m_permissionOf.insert(name, permission);
    return a;
}

void TFmain1::buildMenus()
{
    const QString sys = QStringLiteral("系统设置"), basic = QStringLiteral("基本资料"),
                  member = QStringLiteral("会员管理"), purchase = QStringLiteral("采购管理"),
                  sales = QStringLiteral("销售管理"), other = QStringLiteral("其他出入库"),
                  finance = QStringLiteral("财务管理");
    auto menu = [this](const char *name, const QString &caption) {
        QMenu *m = menuBar()->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name));
        return m;
    };
    auto separator = [this](QMenu *m, const char *name) {
        QAction *a = m->addSeparator();
        a->setObjectName(QLatin1String(name));
        m_commands.insert(QLatin1String(name), a);
    };
    // Commands whose windows are not there yet exist with their caption and permission.
    const std::function<void()> later;

    QMenu *n1 = menu("N1", QStringLiteral("系统"));
    addCommand(n1, QStringLiteral("N101"), QStringLiteral("店铺信息"), [this] {
        TFdanwei1 d(this);
        if (d.exec() == QDialog::Accepted)
            showShopName();
    }, sys);
    addCommand(n1, QStringLiteral("N102"), QStringLiteral("操作员与权限"), [this] { TFyhsz1 d(this); d.exec(); }, sys);
    separator(n1, "N103");
    addCommand(n1, QStringLiteral("N104"), QStringLiteral("清空数据库"), [this] { TFqingkong1 d(this); d.exec(); }, sys);
    addCommand(n1, QStringLiteral("N105"), QStringLiteral("备份数据库"), [this] { TFbeifen1 d(TFbeifen1::FromMenu, this); d.exec(); });
    addCommand(n1, QStringLiteral("N106"), QStringLiteral("恢复数据库"), [this] { TFhuifu1 d(this); d.exec(); });
    addCommand(n1, QStringLiteral("N107"), QStringLiteral("压缩数据库"), [this] { TFyasuo1 d(this); d.exec(); });
    addCommand(n1, QStringLiteral("N112"), QStringLiteral("操作日志"), [this] {
        if (TFczrz1::allowed())
            openChild(Fczrz1);
    }, sys);
    separator(n1, "N108");
    addCommand(n1, QStringLiteral("N109"), QStringLiteral("暂时离开系统"), [this] {
        TFlikai1 d(this);
        d.exec();
        if (d.endRequested())
            endWithoutQuestions();
    });
    addCommand(n1, QStringLiteral("N110"), QStringLiteral("更改我的密码"), [this] { TFtjyh1 d(TFtjyh1::ChangeMine, this); d.exec(); });
    addCommand(n1, QStringLiteral("N111"), QStringLiteral("退出"), [this] { close(); });

    QMenu *n2 = menu("N2", QStringLiteral("资料"));
    addCommand(n2, QStringLiteral("N201"), QStringLiteral("商品资料"), [this] { openChild(Fsp1); }, basic);
    addCommand(n2, QStringLiteral("N202"), QStringLiteral("厂商资料"), [this] { openChild(Fghs1); }, basic);
    addCommand(n2, QStringLiteral("N203"), QStringLiteral("会员资料"), [this] { openChild(Fkh1); }, member);
    addCommand(n2, QStringLiteral("N204"), QStringLiteral("员工资料"), [this] { openChild(Fyg1); }, basic);
    separator(n2, "N205");
    addCommand(n2, QStringLiteral("N206"), QStringLiteral("赠品资料"), [this] { openChild(Fzp1); }, member);
    addCommand(n2, QStringLiteral("N207"), QStringLiteral("促销活动"), [this] { openChild(Fcuxiao1); }, basic);

    QMenu *n3 = menu("N3", QStringLiteral("业务"));
    addCommand(n3, QStringLiteral("N301"), QStringLiteral("采购"), [this] { openChild(Fcgfx1); }, purchase);
    addCommand(n3, QStringLiteral("N302"), QStringLiteral("销售"), [this] { openChild(Ftjxsd1); }, sales);
    addCommand(n3, QStringLiteral("N307"), QStringLiteral("交班"), [this] { openChild(Fjb1); }, sales);
    addCommand(n3, QStringLiteral("N303"), QStringLiteral("其他入库"), [this] { openChild(Frkfx1); }, other);
    addCommand(n3, QStringLiteral("N304"), QStringLiteral("其他出库"), [this] { openChild(Fckfx1); }, other);
    addCommand(n3, QStringLiteral("N308"), QStringLiteral("库存盘点"), [this] { openChild(Fpd1); }, other);
    separator(n3, "N305");
    addCommand(n3, QStringLiteral("N306"), QStringLiteral("积分兑换赠品"), [this] { openChild(Fduihuan1); }, member);

    QMenu *n4 = menu("N4", QStringLiteral("查询统计"));
    addCommand(n4, QStringLiteral("N401"), QStringLiteral("销售单据"), [this] { openChild(Fxsgl1); }, sales);
    addCommand(n4, QStringLiteral("N402"), QStringLiteral("销售明细"), [this] { openChild(Fxsfx1); }, sales);
    addCommand(n4, QStringLiteral("N403"), QStringLiteral("销售统计"), [this] { openChild(Fxstj1); }, sales);
    addCommand(n4, QStringLiteral("N404"), QStringLiteral("员工提成"), [this] { openChild(Fxstj2); }, sales);
    addCommand(n4, QStringLiteral("N408"), QStringLiteral("日结"), [this] { openChild(Frijie1); }, sales);
    addCommand(n4, QStringLiteral("N409"), QStringLiteral("经营概况"), [this] { openChild(Fjyzk1); }, sales);
    separator(n4, "N405");
    addCommand(n4, QStringLiteral("N406"), QStringLiteral("采购统计"), [this] { openChild(Fcgtj1); }, purchase);
    addCommand(n4, QStringLiteral("N407"), QStringLiteral("商品当前库存"), [this] { openChild(Fkcfx1); });

    QMenu *n7 = menu("N7", QStringLiteral("财务"));
    addCommand(n7, QStringLiteral("N701"), QStringLiteral("本店欠款（采购应付）"), [this] { openChild(Fyffx1); }, finance);
    addCommand(n7, QStringLiteral("N702"), QStringLiteral("顾客欠款（销售应收）"), [this] { openChild(Fysfx1); }, finance);
    addCommand(n7, QStringLiteral("N704"), QStringLiteral("本店还款（采购付款）"), [this] { openChild(Ffkfx1); }, finance);
    addCommand(n7, QStringLiteral("N705"), QStringLiteral("顾客还款（销售收款）"), [this] { openChild(Fskfx1); }, finance);
    separator(n7, "N706");
    addCommand(n7, QStringLiteral("N707"), QStringLiteral("其他费用（收入支出）"), [this] { openChild(Fszfx1); }, finance);

    QMenu *n8 = menu("N8", QStringLiteral("帮助"));
    addCommand(n8, QStringLiteral("N801"), QStringLiteral("计算器"), [] { HelpCommands::startCalculator(); });
    addCommand(n8, QStringLiteral("N802"), QStringLiteral("金额大小写转换"), [this] { openChild(Fntoc1); });
    separator(n8, "N803");
    addCommand(n8, QStringLiteral("N804"), QStringLiteral("操作说明"), [this] { HelpCommands::showManual(this); });
    addCommand(n8, QStringLiteral("N805"), QStringLiteral("常见问题"), [this] { HelpCommands::showFaq(this); });
    addCommand(n8, QStringLiteral("N806"), QStringLiteral("显示业务导航图"), [this] { showMap(); })->setCheckable(true);
    separator(n8, "N807");
    addCommand(n8, QStringLiteral("N810"), QStringLiteral("关于本软件"), [this] { TFgy1 d(this); d.exec(); });

    // "退出本软件" is a menu-bar command of its own.
    QAction *n10 = menuBar()->addAction(QStringLiteral("退出本软件"));
    n10->setObjectName(QStringLiteral("N10"));
    Command::onTriggered(n10, this, [this] { close(); });
    m_commands.insert(QStringLiteral("N10"), n10);
}

void TFmain1::buildToolbar()
{
    auto *tb = addToolBar(QStringLiteral("工具栏"));
    tb->setObjectName(QStringLiteral("Panel1"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const struct
    {
        const char *name;
        const char *caption;
        const char *hint;
        const char *command;
    } buttons[] = {
        {"SpeedButton1", "厂商", "厂商资料", "N202"}, {"SpeedButton2", "会员", "会员资料", "N203"},
        {"SpeedButton3", "商品", "商品资料", "N201"}, {"SpeedButton4", "采购", "采购管理", "N301"},
        {"SpeedButton5", "销售", "销售管理", "N302"}, {"SpeedButton6", "库存", "商品库存", "N407"},
        {"SpeedButton7", "概况", "经营概况", "N409"},
    };
    for (const auto &b : buttons) {
        auto *btn = new QToolButton(tb);
        btn->setObjectName(QString::fromUtf8(b.name));
        QAction *cmd = m_commands.value(QLatin1String(b.command));
        // The button mirrors its command: disabled with it, and runs it.
        btn->setText(QString::fromUtf8(b.caption));
        btn->setToolTip(QString::fromUtf8(b.hint));
        btn->setAccessibleName(QString::fromUtf8(b.caption));
        btn->setAutoRaise(true);
        btn->setMinimumWidth(56);
        Command::onClick(btn, cmd, [cmd] {
            if (cmd->isEnabled())
                cmd->trigger();
        });
        connect(cmd, &QAction::changed, btn, [btn, cmd] { btn->setEnabled(cmd->isEnabled()); });
        tb->addWidget(btn);
    }
}

QToolButton *TFmain1::toolButton(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

QRect TFmain1::placeChild(const QSize &wanted, const QSize &minimum, const QSize &area)
{
    // On a small or scaled screen a window shrinks to the space there is, down to what its
    // layout needs; only then may it reach past the frame, which scrolls.
    QSize size = wanted;
    if (area.isValid() && !area.isEmpty())
        size = wanted.boundedTo(area).expandedTo(minimum);
    const QPoint corner((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
    return QRect(QPoint(qMax(0, corner.x()), qMax(0, corner.y())), size);
}

void TFmain1::addChild(QWidget *w)
{
    // A frame window lives until it is closed.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Closing a window returns to the one it was opened from (a picker to its slip), never
    // to whichever window the frame would pick next: the next scan must land where it did.
    const QPointer<QMdiSubWindow> opener = m_mdi->activeSubWindow();
    QMdiSubWindow *sub = m_mdi->addSubWindow(w);
    connect(sub, &QObject::destroyed, this, [this, opener] {
        QTimer::singleShot(0, this, [this, opener] {
            if (opener && opener->isVisible())
                m_mdi->setActiveSubWindow(opener);
        });
    });
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(w->windowTitle());
    sub->setWindowIcon(Pictures::programIcon());
    // Fixed single border, centred in the frame. Before the frame first shows its size means
    // nothing yet, and the window keeps its own.
    const QSize border(8, 30);
    const QSize area = m_mdi->isVisible() ? m_mdi->viewport()->size() : QSize();
    sub->setGeometry(placeChild(w->size().expandedTo(w->minimumSizeHint()) + border,
                                w->minimumSizeHint().expandedTo(w->minimumSize()) + border, area));
    w->show();
    sub->show();
}

void TFmain1::runCommand(const QString &name)
{
    QAction *a = command(name);
    if (a && a->isEnabled())
        a->trigger();
}

void TFmain1::showMap()
{
    QAction *mark = command(QStringLiteral("N806"));
    if (!Fdaohang1) {
        auto *map = new TFdaohang1;
        Command::on(map, &TFdaohang1::commandRequested, this, &TFmain1::runCommand);
        // The check mark follows the map: gone with the window, back with the next one.
        connect(map, &QObject::destroyed, mark, [mark] { mark->setChecked(false); });
        Fdaohang1 = map;
        addChild(map);
        // Fixed single border with a close box only.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(map->parentWidget()))
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        map->parentWidget()->show();
    } else {
        bringForward(Fdaohang1);
    }
    mark->setChecked(true);
}

void TFmain1::bringForward(QWidget *w)
{
    QWidget *frame = w;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        frame = sub;
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        m_mdi->setActiveSubWindow(sub);
    w->setFocus();
}

void TFmain1::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_sessionStarted) {
        m_sessionStarted = true;
        startSession();
        m_clock->start();
    }
}

void TFmain1::startSession()
{
    Dataset *op = DM1->AQyhsz1;
    Session::STyhm = op->active() && op->recordCount() ? op->fieldByName(QStringLiteral("yhmc")).asString() : QString();
    STyhm->setText(Session::STyhm);
    StatusPanel0->setText(QStringLiteral("操作员：") + Session::STyhm);

    QStringList held;
    Dataset *q = DM1->AQquanxian1;
    for (const QString &qx : Schema::permissionNames()) {
        q->sqlClear();
        q->sqlAdd(QStringLiteral("select * from quanxian where yh=:yh and qx=:qx"),
                  {{QStringLiteral("yh"), Session::STyhm}, {QStringLiteral("qx"), qx}});
        q->open();
        if (q->recordCount() > 0)
            held << qx;
    }
    applyPermissions(held);
    Session::STkcsc = held.contains(QStringLiteral("库存归零")) ? QStringLiteral("归零") : QStringLiteral("不归零");
    Session::STkcjg = held.contains(QStringLiteral("显示库存价格")) ? QStringLiteral("显示价格") : QStringLiteral("不显价格");
    STkcsc->setText(Session::STkcsc);
    STkcjg->setText(Session::STkcjg);
    checkBirthdays();
}

void TFmain1::applyPermissions(const QStringList &held)
{
    for (auto it = m_permissionOf.constBegin(); it != m_permissionOf.constEnd(); ++it)
        m_commands.value(it.key())->setEnabled(held.contains(it.value()));
}

QStringList TFmain1::birthdayDays(const QDate &today)
{
    return Dashboard::birthdayDays(today);
}

void TFmain1::checkBirthdays()
{
    if (TFtixing1::birthdayCount(Clock::today()) > 0)
        openChild(Ftixing1);
}

QString TFmain1::clockText(const QDateTime &t)
{
    const QLocale zh(QLocale::Chinese, QLocale::China);
    return QStringLiteral("现在时刻：") + zh.toString(t, QStringLiteral("yyyy年MM月dd日 dddd hh时mm分ss秒"));
}

void TFmain1::tick()
{
    StatusPanel1->setText(clockText(Clock::now()));
}

void TFmain1::endWithoutQuestions()
{
    m_endNow = true;
    close();
}

void TFmain1::closeEvent(QCloseEvent *e)
{
    if (m_endNow) {
        m_mdi->closeAllSubWindows();
        DM1->ADOC1->disconnect();
        e->accept();
        return;
    }
    // Ask first: a declined quit keeps the connection and every window as they were.
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要退出本系统吗？"))) {
        e->ignore();
        return;
    }
    // The backup copies the database file, so the connection is closed before it.
    DM1->ADOC1->disconnect();
    if (Msg::yesNo(QStringLiteral("提示"), QStringLiteral("退出时需要备份数据吗？")) && !backupAtQuit()) {
        TFbeifen1 d(TFbeifen1::AtQuit, this);
        d.exec();
    }
    m_mdi->closeAllSubWindows();
    e->accept();
}
