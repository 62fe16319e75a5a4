// Shop information dialog.
#include "system/shopinfo.h"

#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "shell/numberedit.h"
#include "shell/screenfit.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The shop row's columns, in the order of Edit1..Edit12.
const char *const kColumns[] = {"mczc", "mcdy", "lxr",   "dh",    "cz",    "dz",
                                "bz1",  "bz2",  "dybz1", "dybz2", "dybz3", "dybz4"};

QLineEdit *makeEdit(QWidget *parent, int number, const QString &accessible)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edit%1").arg(number));
    e->setAccessibleName(accessible);
    e->setMinimumWidth(380);
    return e;
}

QRadioButton *makeRadio(QWidget *parent, const QString &name, const QString &caption)
{
    auto *b = new QRadioButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    return b;
}

const QString kQueuePrefix = QStringLiteral("打印队列：");

} // namespace

QList<std::pair<QString, QString>> TFdanwei1::printModes()
{
    return {{QStringLiteral("RB1"), QStringLiteral("并口小票")},
            {QStringLiteral("RB4"), QStringLiteral("USB口小票1")},
            {QStringLiteral("RB5"), QStringLiteral("USB口小票2")},
            {QStringLiteral("RB2"), QStringLiteral("普通单据")},
            {QStringLiteral("RB3"), QStringLiteral("不打印")}};
}

TFdanwei1::TFdanwei1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fdanwei1"));
    setWindowTitle(QStringLiteral("填写店铺信息"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // Pages keep the dialog low enough for a 1280 x 720 screen, with room for more settings:
    // the shop's own data, how it prints, how the till rings goods up, the scales.
    TabControl1 = new QTabWidget(this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    auto *shopPage = new QWidget;
    shopPage->setObjectName(QStringLiteral("TabSheet1"));
    auto *printPage = new QWidget;
    printPage->setObjectName(QStringLiteral("TabSheet2"));
    auto *tillPage = new QWidget;
    tillPage->setObjectName(QStringLiteral("TabSheet3"));
    TabControl1->addTab(shopPage, QStringLiteral("店铺信息"));
    TabControl1->addTab(printPage, QStringLiteral("打印"));
    TabControl1->addTab(tillPage, QStringLiteral("收银"));
    TabControl1->addTab(buildScalePage(), QStringLiteral("称重"));
    TabControl1->addTab(buildBackupPage(), QStringLiteral("备份"));
    TabControl1->addTab(buildDisplayPage(), QStringLiteral("顾客显示屏"));

    auto *form = new QGridLayout(shopPage);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(6);
    auto addRow = [&](int row, QLineEdit *e, const QString &caption, int rowSpan = 1) {
        auto *l = new QLabel(caption, shopPage);
        l->setBuddy(e);
        l->setAlignment(Qt::AlignRight | (rowSpan > 1 ? Qt::AlignTop : Qt::AlignVCenter));
        if (rowSpan > 1)
            l->setContentsMargins(0, 4, 0, 0);
        form->addWidget(l, row, 0, rowSpan, 1);
        form->addWidget(e, row, 1);
    };
    const QStringList captions = {QStringLiteral("店铺名称"), QStringLiteral("打印抬头"), QStringLiteral("负责人"),
                                  QStringLiteral("电话"),     QStringLiteral("传真"),     QStringLiteral("地址"),
                                  QStringLiteral("备注1"),    QStringLiteral("备注2")};
    QList<QLineEdit *> e;
    for (int i = 0; i < 8; ++i) {
        e << makeEdit(shopPage, i + 1, captions[i]);
        addRow(i, e.last(), captions[i]);
    }
    // The two footnote pairs share a caption; each line is named for its place.
    const QString slipNotes = QStringLiteral("销售单据脚注（上下2行）");
    const QString receiptNotes = QStringLiteral("销售小票脚注（上下2行）");
    e << makeEdit(shopPage, 9, QStringLiteral("销售单据脚注（上行）"))
      << makeEdit(shopPage, 10, QStringLiteral("销售单据脚注（下行）"))
      << makeEdit(shopPage, 11, QStringLiteral("销售小票脚注（上行）"))
      << makeEdit(shopPage, 12, QStringLiteral("销售小票脚注（下行）"));
    addRow(8, e[8], slipNotes, 2);
    form->addWidget(e[9], 9, 1);
    addRow(10, e[10], receiptNotes, 2);
    form->addWidget(e[11], 11, 1);
    form->setRowStretch(12, 1);
    Edit1 = e[0], Edit2 = e[1], Edit3 = e[2], Edit4 = e[3], Edit5 = e[4], Edit6 = e[5];
    Edit7 = e[6], Edit8 = e[7], Edit9 = e[8], Edit10 = e[9], Edit11 = e[10], Edit12 = e[11];
    for (QLineEdit *edit : e)
        edit->installEventFilter(this);

    GroupBox1 = new QGroupBox(QStringLiteral("打印机设置"), printPage);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    RB1 = makeRadio(GroupBox1, QStringLiteral("RB1"), QStringLiteral("并口打印小票（不需安装打印驱动）"));
    RB4 = makeRadio(GroupBox1, QStringLiteral("RB4"), QStringLiteral("USB口打印小票1（需要安装打印驱动）"));
    RB5 = makeRadio(GroupBox1, QStringLiteral("RB5"), QStringLiteral("USB口打印小票2（需要安装打印驱动）"));
    RB2 = makeRadio(GroupBox1, QStringLiteral("RB2"), QStringLiteral("打印销售单据（普通针式打印机）"));
    RB3 = makeRadio(GroupBox1, QStringLiteral("RB3"), QStringLiteral("暂时不打印（电脑上没有打印机）"));
    auto *note = new QLabel(QStringLiteral("（串口小票打印机，选择USB口打印小票）"), GroupBox1);
    note->setObjectName(QStringLiteral("Label13"));
    auto *g = new QGridLayout(GroupBox1);
    g->addWidget(RB1, 0, 0);
    g->addWidget(RB4, 1, 0);
    g->addWidget(note, 1, 1);
    g->addWidget(RB5, 2, 0);
    g->addWidget(RB2, 3, 0);
    g->addWidget(RB3, 4, 0);
    g->setColumnStretch(1, 1);
    RB3->setChecked(true);

    GroupBox2 = new QGroupBox(QStringLiteral("小票打印机（并口小票）"), printPage);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    ComboBox1 = new QComboBox(GroupBox2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setAccessibleName(QStringLiteral("小票打印机"));
    ComboBox1->setToolTip(QStringLiteral("选择已连接的打印机设备或打印队列，也可直接填写设备路径"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->lineEdit()->setPlaceholderText(QStringLiteral("默认 %1").arg(ReceiptPrinter::defaultDevice()));
    ComboBox1->setMinimumWidth(260);
    BitBtn4 = namedButton(GroupBox2, QStringLiteral("BitBtn4"), QStringLiteral("刷新"), 90);
    BitBtn4->setMinimumWidth(60);
    BitBtn4->setToolTip(QStringLiteral("重新查找已连接的打印机"));
    ComboBox2 = new QComboBox(GroupBox2);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setAccessibleName(QStringLiteral("波特率"));
    for (int baud : ReceiptPrinter::baudRates())
        ComboBox2->addItem(QString::number(baud), baud);
    ComboBox3 = new QComboBox(GroupBox2);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->setAccessibleName(QStringLiteral("纸宽"));
    ComboBox3->addItem(QStringLiteral("58mm（每行32字符）"), 58);
    ComboBox3->addItem(QStringLiteral("80mm（每行48字符）"), 80);
    CheckBox1 = new QCheckBox(QStringLiteral("ESC/POS指令（打印前初始化，打印后切纸）"), GroupBox2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setAccessibleName(CheckBox1->text());
    CheckBox2 = new QCheckBox(QStringLiteral("现金收款后打开钱箱"), GroupBox2);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox2->setAccessibleName(CheckBox2->text());
    BitBtn3 = namedButton(GroupBox2, QStringLiteral("BitBtn3"), QStringLiteral("测试打印"), 90);
    Label14 = new QLabel(GroupBox1);
    Label14->setObjectName(QStringLiteral("Label14"));
    BitBtn5 = namedButton(GroupBox1, QStringLiteral("BitBtn5"), QStringLiteral("重新选择"), 90);
    BitBtn5->setToolTip(QStringLiteral("下次打印单据或USB口小票时重新选择打印机"));
    {
        auto *pg = new QGridLayout(GroupBox2);
        pg->addWidget(new QLabel(QStringLiteral("打印机"), GroupBox2), 0, 0, Qt::AlignRight);
        auto *device = new QHBoxLayout;
        device->addWidget(ComboBox1, 1);
        device->addWidget(BitBtn4);
        pg->addLayout(device, 0, 1, 1, 3);
        pg->addWidget(new QLabel(QStringLiteral("波特率"), GroupBox2), 1, 0, Qt::AlignRight);
        pg->addWidget(ComboBox2, 1, 1);
        pg->addWidget(new QLabel(QStringLiteral("纸宽"), GroupBox2), 1, 2, Qt::AlignRight);
        pg->addWidget(ComboBox3, 1, 3);
        pg->addWidget(CheckBox1, 2, 0, 1, 4);
        pg->addWidget(CheckBox2, 3, 0, 1, 3);
        pg->addWidget(BitBtn3, 3, 3, Qt::AlignRight);
        pg->setColumnStretch(1, 1);
        pg->setColumnStretch(3, 1);
        // Where the driver forms print.
        g->addWidget(Label14, 5, 0);
        g->addWidget(BitBtn5, 5, 1, Qt::AlignLeft);
    }
    Command::onClick(BitBtn4, this, [this] { listDevices(ComboBox1->currentText()); });
    Command::onClick(BitBtn3, this, &TFdanwei1::printTest);
    Command::onClick(BitBtn5, this, [this] {
        m_driverPrinter.clear();
        updatePrinterControls();
    });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, &TFdanwei1::updatePrinterControls);
    connect(CheckBox1, &QCheckBox::toggled, this, &TFdanwei1::updatePrinterControls);
    connect(RB1, &QRadioButton::toggled, this, &TFdanwei1::updatePrinterControls);

    GroupBox3 = new QGroupBox(QStringLiteral("收银设置"), tillPage);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    CheckBox3 = new QCheckBox(QStringLiteral("同一商品合并为一行"), GroupBox3);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox3->setAccessibleName(CheckBox3->text());
    CheckBox3->setToolTip(QStringLiteral("再次扫描同一商品（同一价格）时，在最后一行的数量上加1，不另起一行"));
    // Beyond this difference a shift closes only with the administrator's password.
    jbyz = new NumberEdit(GroupBox3);
    jbyz->setObjectName(QStringLiteral("jbyz"));
    jbyz->setAccessibleName(QStringLiteral("交班差异限额"));
    jbyz->setToolTip(QStringLiteral("交班时任一支付方式的实点与应有相差超过此金额，须输入系统管理员密码才能交班"));
    jbyz->setMaximumWidth(80);
    auto *tillBox = new QVBoxLayout(GroupBox3);
    tillBox->addWidget(CheckBox3);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(new QLabel(QStringLiteral("交班差异超过"), GroupBox3));
    shiftRow->addWidget(jbyz);
    shiftRow->addWidget(new QLabel(QStringLiteral("元须管理员密码"), GroupBox3));
    shiftRow->addStretch();
    tillBox->addLayout(shiftRow);

    // The till tells of goods whose stock on hand expires soon (the days: 临期商品 of the stock).
    CheckBox5 = new QCheckBox(QStringLiteral("扫描临期商品时提示"), GroupBox3);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox5->setAccessibleName(CheckBox5->text());
    CheckBox5->setToolTip(QStringLiteral("扫描的商品有即将过期的库存时，在销售单上提示，不影响销售"));
    GroupBox3->layout()->addWidget(CheckBox5);

    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("保存"), 90);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("关闭"), 90);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto *printing = new QVBoxLayout(printPage);
    printing->addWidget(GroupBox1);
    printing->addWidget(GroupBox2);
    printing->addStretch();
    auto *till = new QVBoxLayout(tillPage);
    till->addWidget(GroupBox3);
    till->addStretch();

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(14, 14, 14, 12);
    v->addWidget(TabControl1);
    v->addLayout(buttons);
    setFixedSize(sizeHint());

    QWidget *previous = Edit1;
    for (QWidget *w : std::initializer_list<QWidget *>{
             Edit2,     Edit3,     Edit4,     Edit5,     Edit6,   Edit7,   Edit8,     Edit9,     Edit10,
             Edit11,    Edit12,    RB1,       RB4,       RB5,     RB2,     RB3,       ComboBox1, BitBtn4,
             ComboBox2, ComboBox3, CheckBox1, CheckBox2, BitBtn3, BitBtn5, CheckBox3, ComboBox4, Edit13,
             Edit14,    ComboBox5, Edit15,    ComboBox6, ComboBox7, BitBtn1, BitBtn2}) {
        setTabOrder(previous, w);
        previous = w;
    }

    Command::onClick(BitBtn1, this, &TFdanwei1::save);
    Command::onClick(BitBtn2, this, &QDialog::reject);
}

QList<QLineEdit *> TFdanwei1::edits() const
{
    return {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12};
}

QRadioButton *TFdanwei1::radioFor(const QString &dy) const
{
    for (const auto &[name, value] : printModes())
        if (value == dy)
            return findChild<QRadioButton *>(name);
    return nullptr;
}

QString TFdanwei1::chosenMode() const
{
    for (const auto &[name, value] : printModes())
        if (findChild<QRadioButton *>(name)->isChecked())
            return value;
    return QStringLiteral("不打印");
}

void TFdanwei1::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ScreenFit::fit(this);
    if (!e->spontaneous())
        fill();
}

void TFdanwei1::fill()
{
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    const QList<QLineEdit *> e = edits();
    const bool hasRow = dw->recordCount() > 0;
    for (int i = 0; i < e.size(); ++i)
        e[i]->setText(hasRow ? dw->textAt(0, QLatin1String(kColumns[i])) : QString());
    QRadioButton *chosen = radioFor(hasRow ? dw->textAt(0, QStringLiteral("dy")) : QString());
    (chosen ? chosen : RB3)->setChecked(true);
    const ReceiptPrinter::Settings p = ReceiptPrinter::Settings::read();
    listDevices(p.queue.isEmpty() ? p.device : kQueuePrefix + p.queue);
    const int baud = ComboBox2->findData(p.baud > 0 ? p.baud : 9600);
    ComboBox2->setCurrentIndex(std::max(0, baud));
    ComboBox3->setCurrentIndex(std::max(0, ComboBox3->findData(p.paperMm)));
    CheckBox1->setChecked(p.escpos);
    CheckBox2->setChecked(p.drawer);
    m_driverPrinter = hasRow ? dw->textAt(0, QStringLiteral("dyj")) : QString();
    CheckBox3->setChecked(hasRow && dw->textAt(0, QStringLiteral("hbsp")) == QStringLiteral("是"));
    CheckBox5->setChecked(hasRow && dw->textAt(0, QStringLiteral("gqtx")) == QStringLiteral("是"));
    jbyz->setValue(hasRow ? Money::parse(dw->textAt(0, QStringLiteral("jbyz"))) : Money(10));
    fillScale(dw, hasRow);
    fillBackup(dw, hasRow);
    fillDisplay(dw, hasRow);
    updatePrinterControls();
    TabControl1->setCurrentIndex(0);
    Edit1->setFocus();
}

void TFdanwei1::save()
{
    if (!scaleSettingsSound() || !backupSettingsSound() || !jbyz->checkForSave())
        return;
    Dataset *dw = DM1->ATdanwei1;
    if (!dw->active())
        dw->open();
    if (dw->recordCount() == 0) {
        dw->append();
    } else {
        dw->first();
        dw->edit();
    }
    const QList<QLineEdit *> e = edits();
    for (int i = 0; i < e.size(); ++i)
        dw->fieldByName(QLatin1String(kColumns[i])).setAsString(e[i]->text());
    dw->fieldByName(QStringLiteral("dy")).setAsString(chosenMode());
    const ReceiptPrinter::Settings p = receiptPrinter();
    dw->fieldByName(QStringLiteral("xpdk")).setAsString(p.device);
    dw->fieldByName(QStringLiteral("xpdl")).setAsString(p.queue);
    dw->fieldByName(QStringLiteral("xpbtl")).setAsInteger(p.baud);
    dw->fieldByName(QStringLiteral("xpkd")).setAsInteger(p.paperMm);
    dw->fieldByName(QStringLiteral("escpos"))
        .setAsString(p.escpos ? ReceiptPrinter::EscposOn : ReceiptPrinter::EscposOff);
    dw->fieldByName(QStringLiteral("qxbj"))
        .setAsString(p.drawer ? ReceiptPrinter::DrawerOn : ReceiptPrinter::DrawerOff);
    dw->fieldByName(QStringLiteral("dyj")).setAsString(m_driverPrinter);
    dw->fieldByName(QStringLiteral("hbsp"))
        .setAsString(CheckBox3->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    dw->fieldByName(QStringLiteral("gqtx"))
        .setAsString(CheckBox5->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    dw->fieldByName(QStringLiteral("jbyz")).setAsMoney(jbyz->value());
    saveScale(dw);
    saveBackup(dw);
    saveDisplay(dw);
    dw->post();
    savePictures();
    Msg::info(QStringLiteral("提示"), QStringLiteral("保存成功！"));
    accept();
}

void TFdanwei1::listDevices(const QString &keep)
{
    ComboBox1->blockSignals(true);
    ComboBox1->clear();
    for (const QString &d : ReceiptPrinter::devices())
        ComboBox1->addItem(d);
    for (const QString &q : ReceiptPrinter::queues())
        ComboBox1->addItem(kQueuePrefix + q);
    // The chosen one stays shown even while it is unplugged.
    if (!keep.isEmpty() && ComboBox1->findText(keep) < 0)
        ComboBox1->insertItem(0, keep);
    ComboBox1->setCurrentIndex(keep.isEmpty() ? -1 : ComboBox1->findText(keep));
    ComboBox1->setEditText(keep);
    ComboBox1->blockSignals(false);
    updatePrinterControls();
}

void TFdanwei1::updatePrinterControls()
{
    const ReceiptPrinter::Settings p = receiptPrinter();
    const bool receipt = RB1->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{ComboBox1, BitBtn4, ComboBox3, CheckBox1, BitBtn3})
        w->setEnabled(receipt);
    ComboBox2->setEnabled(receipt && p.queue.isEmpty() && ReceiptPrinter::isSerial(p.target()));
    CheckBox2->setEnabled(receipt && CheckBox1->isChecked());
    Label14->setText(QStringLiteral("单据打印机：") +
                     (m_driverPrinter.isEmpty() ? QStringLiteral("（首次打印时选择）") : m_driverPrinter));
    BitBtn5->setEnabled(!m_driverPrinter.isEmpty());
}

ReceiptPrinter::Settings TFdanwei1::receiptPrinter() const
{
    ReceiptPrinter::Settings p;
    const QString chosen = ComboBox1->currentText().trimmed();
    if (chosen.startsWith(kQueuePrefix))
        p.queue = chosen.mid(kQueuePrefix.size()).trimmed();
    else
        p.device = chosen;
    p.baud = ReceiptPrinter::isSerial(p.target()) && p.queue.isEmpty() ? ComboBox2->currentData().toInt() : 0;
    p.paperMm = ComboBox3->currentData().toInt();
    p.escpos = CheckBox1->isChecked();
    p.drawer = p.escpos && CheckBox2->isChecked();
    return p;
}

void TFdanwei1::printTest()
{
    const ReceiptPrinter::Settings p = receiptPrinter();
    const QString shop = Edit2->text().trimmed().isEmpty() ? Edit1->text() : Edit2->text();
    try {
        ReceiptPrinter::send(ReceiptPrinter::testReceipt(p, shop, Clock::now()), p);
    } catch (const PrintError &e) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("测试打印失败：") + e.message());
        return;
    }
    Msg::info(QStringLiteral("提示"), QStringLiteral("测试小票已发送到 %1，请查看是否打印清楚%2。")
                                          .arg(p.target(), p.escpos ? QStringLiteral("、是否切纸") : QString()));
}

bool TFdanwei1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QLineEdit *>(watched)) {
            // After the last field comes the print mode, at the one chosen.
            if (watched == Edit12) {
                TabControl1->setCurrentWidget(GroupBox1->parentWidget());
                radioFor(chosenMode())->setFocus(Qt::TabFocusReason);
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
