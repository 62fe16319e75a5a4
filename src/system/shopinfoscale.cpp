// Shop information dialog: the "称重" page — the rules of the labels the shop's scales
// print (which leading digits mark them, the layout of their digits, the unit of the amount)
// with a field that decodes a typed code, and the counter scale at the till.
#include "system/shopinfo.h"

#include "devices/scaleport.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "shop/scalecode.h"
#include "store/dataset.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kCustom = QStringLiteral("自定义");

} // namespace

QWidget *TFdanwei1::buildScalePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));

    GroupBox4 = new QGroupBox(QStringLiteral("条码秤条码"), page);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    ComboBox4 = new QComboBox(GroupBox4);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->setAccessibleName(QStringLiteral("条码格式"));
    for (const ScaleCode::Layout &l : ScaleCode::presets())
        ComboBox4->addItem(l.name, l.pattern);
    ComboBox4->addItem(kCustom, QString());
    Edit13 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit13"), QStringLiteral("格式代码"));
    Edit13->setToolTip(QStringLiteral("F标志位，I商品编号，P金额，W重量（克），C校验位，X不读的位"));
    Edit14 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit14"), QStringLiteral("标志位"));
    Edit14->setPlaceholderText(QStringLiteral("例如 21-29，不用时留空"));
    Edit14->setToolTip(QStringLiteral("条码秤条码开头的数字；店内码以20开头，13位条码不能用20"));
    ComboBox5 = new QComboBox(GroupBox4);
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->setAccessibleName(QStringLiteral("金额单位"));
    ComboBox5->addItem(QStringLiteral("分"));
    ComboBox5->addItem(QStringLiteral("角"));
    Edit15 = named(new QLineEdit(GroupBox4), QStringLiteral("Edit15"), QStringLiteral("测试"));
    Edit15->setPlaceholderText(QStringLiteral("扫描或输入一个条码秤条码"));
    Label15 = new QLabel(GroupBox4);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->setWordWrap(true);
    auto *codes = new QFormLayout(GroupBox4);
    codes->addRow(QStringLiteral("条码格式"), ComboBox4);
    codes->addRow(QStringLiteral("格式代码"), Edit13);
    codes->addRow(QStringLiteral("标志位"), Edit14);
    codes->addRow(QStringLiteral("金额单位"), ComboBox5);
    codes->addRow(QStringLiteral("测试"), Edit15);
    codes->addRow(QString(), Label15);

    GroupBox5 = new QGroupBox(QStringLiteral("收银台电子秤"), page);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    ComboBox6 = new QComboBox(GroupBox5);
    ComboBox6->setObjectName(QStringLiteral("ComboBox6"));
    ComboBox6->setAccessibleName(QStringLiteral("电子秤串口"));
    ComboBox6->setEditable(true);
    ComboBox6->setInsertPolicy(QComboBox::NoInsert);
    ComboBox6->lineEdit()->setPlaceholderText(QStringLiteral("不接电子秤时留空"));
    ComboBox7 = new QComboBox(GroupBox5);
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    ComboBox7->setAccessibleName(QStringLiteral("电子秤波特率"));
    for (int baud : ScalePort::baudRates())
        ComboBox7->addItem(QString::number(baud), baud);
    auto *scale = new QFormLayout(GroupBox5);
    scale->addRow(QStringLiteral("串口"), ComboBox6);
    scale->addRow(QStringLiteral("波特率"), ComboBox7);

    auto *v = new QVBoxLayout(page);
    v->addWidget(GroupBox4);
    v->addWidget(GroupBox5);
    v->addStretch();

    connect(ComboBox4, &QComboBox::activated, this, [this](int i) {
        if (const QString pattern = ComboBox4->itemData(i).toString(); !pattern.isEmpty())
            Edit13->setText(pattern);
        updateScaleTest();
    });
    connect(Edit13, &QLineEdit::textChanged, this, [this](const QString &text) {
        const int preset = ComboBox4->findData(text.trimmed().toUpper());
        ComboBox4->setCurrentIndex(preset >= 0 ? preset : ComboBox4->findText(kCustom));
        updateScaleTest();
    });
    for (QLineEdit *e : {Edit14, Edit15})
        connect(e, &QLineEdit::textChanged, this, &TFdanwei1::updateScaleTest);
    connect(ComboBox5, &QComboBox::currentIndexChanged, this, &TFdanwei1::updateScaleTest);
    return page;
}

void TFdanwei1::fillScale(const Dataset *dw, bool hasRow)
{
    auto text = [&](const char *c) { return hasRow ? dw->textAt(0, QLatin1String(c)) : QString(); };
    const QString pattern = text("cmgs");
    Edit13->setText(pattern.isEmpty() ? ScaleCode::presets().first().pattern : pattern);
    Edit14->setText(text("cmqz"));
    ComboBox5->setCurrentIndex(text("cmdw") == QStringLiteral("角") ? 1 : 0);
    Edit15->clear();
    const QString device = text("cmdk");
    ComboBox6->clear();
    ComboBox6->addItems(ScalePort::ports());
    if (!device.isEmpty() && ComboBox6->findText(device) < 0)
        ComboBox6->insertItem(0, device);
    ComboBox6->setEditText(device);
    const int baud = ComboBox7->findData(int(Money::parse(text("cmbtl")).raw() / Money::Scale));
    ComboBox7->setCurrentIndex(baud >= 0 ? baud : ComboBox7->findData(9600));
    updateScaleTest();
}

bool TFdanwei1::scaleSettingsSound()
{
    const QString why = ScaleCode::refusal(Edit14->text(), Edit13->text());
    if (why.isEmpty())
        return true;
    TabControl1->setCurrentWidget(GroupBox4->parentWidget());
    Msg::warn(QStringLiteral("警告"), why);
    Edit14->setFocus();
    return false;
}

void TFdanwei1::saveScale(Dataset *dw)
{
    dw->fieldByName(QStringLiteral("cmqz")).setAsString(Edit14->text().trimmed());
    dw->fieldByName(QStringLiteral("cmgs")).setAsString(Edit13->text().trimmed().toUpper());
    dw->fieldByName(QStringLiteral("cmdw")).setAsString(ComboBox5->currentText());
    dw->fieldByName(QStringLiteral("cmdk")).setAsString(ComboBox6->currentText().trimmed());
    dw->fieldByName(QStringLiteral("cmbtl")).setAsInteger(ComboBox7->currentData().toInt());
}

void TFdanwei1::updateScaleTest()
{
    const QString why = ScaleCode::refusal(Edit14->text(), Edit13->text());
    if (!why.isEmpty()) {
        Label15->setText(why);
        return;
    }
    Label15->setText(ScaleCode::describe(Edit15->text(),
                                         ScaleCode::rulesOf(Edit14->text(), Edit13->text(), ComboBox5->currentText())));
}
