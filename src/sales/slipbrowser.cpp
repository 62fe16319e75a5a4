// Sales slip browse window.
#include "sales/slipbrowser.h"

#include "sales/receipts.h"
#include "shell/command.h"
#include "shell/datasetmodel.h"
#include "shell/msg.h"
#include "shell/session.h"
#include "shop/payments.h"
#include "store/datamodule.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

const QString kHeld = QStringLiteral("未审核");

} // namespace

TFllxsd1::TFllxsd1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fllxsd1"));
    setWindowTitle(QStringLiteral("浏览销售出库单"));
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("TFllxsd1 { background: #fffbf0; }"));
    // Its own line rows: the sales slip window works on the shared ones.
    m_lines = new Dataset(*DM1->ADOC1, QStringLiteral("AQllxsc1"), QStringLiteral("xsglc"),
                          QStringLiteral("SELECT * FROM xsglc"), this);

    auto *title = new QHBoxLayout;
    auto label = [this](const QString &name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label3 = label(QStringLiteral("Label3"), QString());
    QFont big = font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    for (QLabel *l : {label(QStringLiteral("Label1"), QStringLiteral("浏览")), Label3,
                      label(QStringLiteral("Label2"), QStringLiteral("销售出库单"))}) {
        l->setFont(big);
        title->addWidget(l);
    }
    title->addStretch(1);

    auto *form = new QGridLayout;
    auto field = [this, form](QLineEdit *&e, const char *name, const QString &caption, int row, int col) {
        e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setAccessibleName(caption);
        e->setReadOnly(true);
        form->addWidget(new QLabel(caption, this), row, col * 2, Qt::AlignRight);
        form->addWidget(e, row, col * 2 + 1);
    };
    field(jsr, "jsr", QStringLiteral("销售员"), 0, 0);
    field(rq, "rq", QStringLiteral("日期"), 0, 1);
    field(dh, "dh", QStringLiteral("单号"), 0, 2);
    field(hybm, "hybm", QStringLiteral("会员卡"), 1, 0);
    field(hymc, "hymc", QStringLiteral("姓名"), 1, 1);
    field(ztbj, "ztbj", QStringLiteral("状态"), 1, 2);
    field(dj, "dj", QStringLiteral("等级"), 2, 0);
    field(zk, "zk", QStringLiteral("折扣"), 2, 1);
    field(bcjf, "bcjf", QStringLiteral("本次积分"), 2, 2);
    field(dhdz, "dhdz", QStringLiteral("联系"), 3, 0);
    field(bz, "bz", QStringLiteral("备注项"), 3, 1);

    m_model = new DatasetModel(m_lines,
                               {{"txm", "编码", 110},
                                {"ppgg", "商品名称", 200},
                                {"dw", "单位", 50},
                                {"sl", "数量", 70, true, Qt::AlignRight | Qt::AlignVCenter},
                                {"jg", "单价", 70, true, Qt::AlignRight | Qt::AlignVCenter},
                                {"je", "金额", 80, true, Qt::AlignRight | Qt::AlignVCenter}},
                               this);
    m_model->setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = Money::fromVariant(ds.valueAt(row, ds.fieldIndex(QStringLiteral("sl")))) < Money(0);
        return c;
    });
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    for (int c = 0; c < m_model->columns().size(); ++c)
        DBGrid1->setColumnWidth(c, m_model->columns().at(c).width);

    auto *status = new QHBoxLayout;
    status->setSpacing(0);
    for (int i = 0; i < 6; ++i) {
        auto *p = new QLabel(i == 0 ? QStringLiteral("合计") : QString(), this);
        p->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setAlignment(i == 2 || i == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        p->setMinimumWidth(60);
        status->addWidget(p, i == 5 ? 1 : 0);
        m_panels << p;
    }

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton *&b, const char *name, const QString &caption, auto f) {
        b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(caption);
        b->setAutoDefault(false);
        Command::onClick(b, this, [this, f] { (this->*f)(); });
        buttons->addWidget(b);
    };
    button(BitBtn1, "BitBtn1", QStringLiteral("首单"), &TFllxsd1::firstSlip);
    button(BitBtn2, "BitBtn2", QStringLiteral("前单"), &TFllxsd1::priorSlip);
    button(BitBtn3, "BitBtn3", QStringLiteral("后单"), &TFllxsd1::nextSlip);
    button(BitBtn4, "BitBtn4", QStringLiteral("尾单"), &TFllxsd1::lastSlip);
    buttons->addStretch(1);
    button(BitBtn5, "BitBtn5", QStringLiteral("打印"), &TFllxsd1::print);
    button(BitBtn6, "BitBtn6", QStringLiteral("关闭"), &TFllxsd1::closeFrame);

    auto *v = new QVBoxLayout(this);
    v->addLayout(title);
    v->addLayout(form);
    v->addWidget(DBGrid1, 1);
    v->addLayout(status);
    v->addLayout(buttons);
    resize(760, 520);
}

QString TFllxsd1::panelText(int i) const
{
    return i >= 0 && i < m_panels.size() ? m_panels.at(i)->text() : QString();
}

void TFllxsd1::fill()
{
    if (!m_header || !m_header->active() || m_header->recordCount() == 0)
        return;
    auto f = [this](const char *c) { return m_header->fieldByName(QLatin1String(c)).asString(); };
    const QString word = f("shbj");
    Label3->setText(word);
    Label3->setStyleSheet(word == kHeld ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
    dh->setText(f("dh"));
    jsr->setText(f("jsr"));
    rq->setText(f("rq"));
    hybm->setText(f("hybm"));
    lookUpMember(f("hybm"));
    hymc->setText(f("hymc"));
    bcjf->setText(m_header->fieldByName(QStringLiteral("bcjf")).asMoney().toPlain());
    bz->setText(f("bz"));
    m_panels[2]->setText(m_header->fieldByName(QStringLiteral("hjsl")).asMoney().toPlain());
    m_panels[4]->setText(m_header->fieldByName(QStringLiteral("hjje")).asMoney().toPlain());
    m_lines->setSql(
        {QStringLiteral("SELECT * FROM xsglc"), QStringLiteral("where dh=:dh"), QStringLiteral("order by id")},
        {{QStringLiteral("dh"), f("dh")}});
    m_lines->open();
}

void TFllxsd1::lookUpMember(const QString &card)
{
    const RowSet rs = DM1->ADOC1->execute(QStringLiteral("SELECT mc,ztbj,dj,zk,lxdz,lxdh FROM kh where bm=:bm"),
                                          {{QStringLiteral("bm"), card}});
    if (rs.size() == 1) {
        hymc->setText(rs.value(0, 0).toString());
        ztbj->setText(rs.value(0, 1).toString());
        dj->setText(rs.value(0, 2).toString());
        zk->setText(Money::fromVariant(rs.value(0, 3)).toPlain());
        dhdz->setText(rs.value(0, 4).toString() + rs.value(0, 5).toString());
    } else {
        for (QLineEdit *e : {hymc, ztbj, dj, dhdz})
            e->clear();
        zk->setText(QStringLiteral("1"));
    }
}

bool TFllxsd1::guardMove()
{
    if (m_header && m_header->active() && m_lines->active())
        return true;
    Msg::warn(QStringLiteral("警告"), QStringLiteral("数据表未打开，关闭窗口后重新打开！"));
    closeFrame();
    return false;
}

void TFllxsd1::setMoveButtons(bool backward, bool forward)
{
    BitBtn1->setEnabled(backward);
    BitBtn2->setEnabled(backward);
    BitBtn3->setEnabled(forward);
    BitBtn4->setEnabled(forward);
}

void TFllxsd1::firstSlip()
{
    if (!guardMove())
        return;
    m_header->first();
    fill();
    setMoveButtons(false, true);
}

void TFllxsd1::priorSlip()
{
    if (!guardMove())
        return;
    m_header->prior();
    fill();
    setMoveButtons(m_header->recNo() > 0, true);
}

void TFllxsd1::nextSlip()
{
    if (!guardMove())
        return;
    m_header->next();
    fill();
    setMoveButtons(true, m_header->recNo() < m_header->recordCount() - 1);
}

void TFllxsd1::lastSlip()
{
    if (!guardMove())
        return;
    m_header->last();
    fill();
    setMoveButtons(true, false);
}

ReceiptData TFllxsd1::receiptData() const
{
    ReceiptData r;
    r.dh = dh->text();
    r.rq = QDate::fromString(rq->text(), QStringLiteral("yyyy-MM-dd"));
    r.rqText = rq->text();
    r.hybm = hybm->text();
    r.hymc = hymc->text();
    r.dj = dj->text();
    r.dhdz = dhdz->text();
    r.jsr = jsr->text();
    r.bz = bz->text();
    r.hjsl = Money::parse(m_panels.at(2)->text());
    r.hjje = Money::parse(m_panels.at(4)->text());
    r.bcjf = Money::parse(bcjf->text());
    r.lines = m_lines;
    r.operatorName = Session::STyhm;
    // A slip not paid wholly in cash shows what each method took.
    if (m_header && m_header->active() && m_header->recordCount() > 0) {
        const QString fs = m_header->fieldByName(QStringLiteral("zffs")).asString();
        if (!fs.isEmpty() && fs != Payments::methodName(Payments::Cash)) {
            for (int m = 0; m < Payments::MethodCount; ++m) {
                const Money a = m_header->fieldByName(Payments::column(m)).asMoney();
                if (a != Money(0))
                    r.payments << qMakePair(Payments::methodName(m), a);
            }
        }
    }
    return r;
}

void TFllxsd1::print()
{
    if (!m_lines->active()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("销售数据未打开，关闭窗口后重新打开！"));
        closeFrame();
        return;
    }
    Receipts::preview241(receiptData(), this);
}

void TFllxsd1::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        Command::run([&] { closeFrame(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFllxsd1::closeFrame()
{
    // In the main window the frame closes, and the window with it.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TFllxsd1::closeEvent(QCloseEvent *e)
{
    m_lines->close();
    QDialog::closeEvent(e);
}
