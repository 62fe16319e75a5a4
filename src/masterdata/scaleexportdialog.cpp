// "导出到条码秤" dialog.
#include "masterdata/scaleexportdialog.h"

#include "devices/xlsxexport.h"
#include "shell/command.h"
#include "shell/controls.h"
#include "shell/msg.h"
#include "store/clock.h"
#include "store/datamodule.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

TFcmdc1::TFcmdc1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fcmdc1"));
    setWindowTitle(QStringLiteral("导出到条码秤"));
    auto *box = new QGroupBox(QStringLiteral("条码秤的单价单位"), this);
    RB1 = new QRadioButton(QStringLiteral("元/千克"), box);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB2 = new QRadioButton(QStringLiteral("元/500克"), box);
    RB2->setObjectName(QStringLiteral("RB2"));
    RB1->setChecked(true);
    auto *h = new QHBoxLayout(box);
    h->addWidget(RB1);
    h->addWidget(RB2);
    h->addStretch();
    const int goods = int(ScaleExport::rows(*DM1->ADOC1, ScaleExport::PriceUnit::PerKg).size());
    Label1 = new QLabel(QStringLiteral("共有%1种称重商品（已填写条码秤编号）将导出为CSV文件和Excel文件，"
                                       "可在条码秤管理软件中导入。")
                            .arg(goods),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    BitBtn1 = namedButton(this, QStringLiteral("BitBtn1"), QStringLiteral("导出"), 90);
    BitBtn2 = namedButton(this, QStringLiteral("BitBtn2"), QStringLiteral("关闭"), 90);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addWidget(Label1);
    v->addLayout(buttons);
    setMinimumWidth(420);
    Command::onClick(BitBtn1, this, &TFcmdc1::exportGoods);
    Command::onClick(BitBtn2, this, &QDialog::reject);
}

ScaleExport::PriceUnit TFcmdc1::unit() const
{
    return RB2->isChecked() ? ScaleExport::PriceUnit::PerHalfKg : ScaleExport::PriceUnit::PerKg;
}

void TFcmdc1::exportGoods()
{
    if (ScaleExport::rows(*DM1->ADOC1, unit()).isEmpty()) {
        Msg::info(QStringLiteral("提示"), QStringLiteral("没有可导出的称重商品！请先在商品资料中标记称重商品并填写条码秤编号。"));
        return;
    }
    const ScaleExport::Written w = ScaleExport::write(*DM1->ADOC1, unit(), XlsxExport::exportFolder(), Clock::now());
    if (!w.error.isEmpty()) {
        Msg::warn(QStringLiteral("警告"), QStringLiteral("导出到条码秤失败！\n") + w.error);
        return;
    }
    accept();
    const QString text = QStringLiteral("%1种称重商品已导出到文件：\n%2\n%3")
                             .arg(w.goods)
                             .arg(QDir::toNativeSeparators(w.csv), QDir::toNativeSeparators(w.xlsx));
    if (Msg::infoWithAction(QStringLiteral("提示"), text, QStringLiteral("打开文件夹")))
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(w.csv).absolutePath()));
}
