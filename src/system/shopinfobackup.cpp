// Shop information dialog: the "备份" page — automatic backups on or off, every how many
// hours while the program is open, a second folder (a USB disk), how many copies are kept,
// and the last success and failure.
#include "system/shopinfo.h"

#include "shell/msg.h"
#include "store/autobackup.h"
#include "store/clock.h"
#include "store/datamodule.h"
#include "store/dataset.h"
#include "store/maintenance.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QSpinBox *spin(QWidget *parent, const QString &name, const QString &accessible, int max, const QString &suffix)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setAccessibleName(accessible);
    s->setRange(0, max);
    s->setSuffix(suffix);
    return s;
}

} // namespace

QWidget *TFdanwei1::buildBackupPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet5"));
    GroupBox6 = new QGroupBox(QStringLiteral("自动备份"), page);
    GroupBox6->setObjectName(QStringLiteral("GroupBox6"));
    CheckBox4 = new QCheckBox(QStringLiteral("自动备份（每天第一次启动时、退出时选择备份时）"), GroupBox6);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox4->setAccessibleName(QStringLiteral("自动备份"));
    SpinBox1 = spin(GroupBox6, QStringLiteral("SpinBox1"), QStringLiteral("每隔小时数"), 24, QStringLiteral(" 小时"));
    SpinBox1->setSpecialValueText(QStringLiteral("不定时备份"));
    SpinBox1->setToolTip(QStringLiteral("软件开着时每隔几小时再备份一次，0为不备份"));
    Edit16 = new QLineEdit(GroupBox6);
    Edit16->setObjectName(QStringLiteral("Edit16"));
    Edit16->setAccessibleName(QStringLiteral("第二备份文件夹"));
    Edit16->setPlaceholderText(QStringLiteral("例如U盘上的文件夹，不用时留空"));
    SpeedButton2 = new QToolButton(GroupBox6);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("…"));
    SpeedButton2->setAccessibleName(QStringLiteral("选择第二备份文件夹"));
    auto *second = new QHBoxLayout;
    second->addWidget(Edit16, 1);
    second->addWidget(SpeedButton2);
    SpinBox2 = spin(GroupBox6, QStringLiteral("SpinBox2"), QStringLiteral("保留每天"), 999, QStringLiteral(" 份"));
    SpinBox3 = spin(GroupBox6, QStringLiteral("SpinBox3"), QStringLiteral("保留每周"), 999, QStringLiteral(" 份"));
    SpinBox4 = spin(GroupBox6, QStringLiteral("SpinBox4"), QStringLiteral("保留每月"), 999, QStringLiteral(" 份"));
    auto *keep = new QHBoxLayout;
    for (auto [caption, box] :
         {std::pair{QStringLiteral("每天"), SpinBox2}, std::pair{QStringLiteral("每周"), SpinBox3},
          std::pair{QStringLiteral("每月"), SpinBox4}}) {
        auto *l = new QLabel(caption, GroupBox6);
        l->setBuddy(box);
        keep->addWidget(l);
        keep->addWidget(box);
    }
    keep->addStretch();
    Label16 = new QLabel(GroupBox6);
    Label16->setObjectName(QStringLiteral("Label16"));
    Label16->setWordWrap(true);
    auto *form = new QFormLayout(GroupBox6);
    form->addRow(CheckBox4);
    form->addRow(QStringLiteral("每隔"), SpinBox1);
    form->addRow(QStringLiteral("第二备份文件夹"), second);
    form->addRow(QStringLiteral("保留份数"), keep);
    form->addRow(QString(), Label16);
    auto *hint = new QLabel(QStringLiteral("备份文件保存在“数据备份库”文件夹，名为“自动备份”加日期时间；"
                                           "每份备份都先试恢复，通过检查才算成功。"),
                            page);
    hint->setWordWrap(true);
    auto *v = new QVBoxLayout(page);
    v->addWidget(GroupBox6);
    v->addWidget(hint);
    v->addStretch();

    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QStringLiteral("选择第二备份文件夹"), Edit16->text());
        if (!dir.isEmpty())
            Edit16->setText(QDir::toNativeSeparators(dir));
    });
    connect(CheckBox4, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *w :
             std::initializer_list<QWidget *>{SpinBox1, Edit16, SpeedButton2, SpinBox2, SpinBox3, SpinBox4})
            w->setEnabled(on);
    });
    return page;
}

void TFdanwei1::fillBackup(const Dataset *dw, bool hasRow)
{
    auto text = [&](const char *c) { return hasRow ? dw->textAt(0, QLatin1String(c)) : QString(); };
    CheckBox4->setChecked(text("zdbf").trimmed() != QStringLiteral("否"));
    SpinBox1->setValue(std::clamp(text("bfjg").toDouble() > 0 ? int(text("bfjg").toDouble()) : 0, 0, 24));
    Edit16->setText(text("bfml2"));
    const AutoBackup::Keep k = AutoBackup::parseKeep(text("bfbl"));
    SpinBox2->setValue(k.daily);
    SpinBox3->setValue(k.weekly);
    SpinBox4->setValue(k.monthly);
    QString status;
    bool warn = false;
    if (DM1) {
        try {
            status = AutoBackup::statusText(AutoBackup::read(*DM1), Clock::now(), &warn);
        } catch (const DbError &) {
        }
    }
    Label16->setText(status);
    Label16->setStyleSheet(warn ? QStringLiteral("color: red") : QString());
    emit CheckBox4->toggled(CheckBox4->isChecked());
}

bool TFdanwei1::backupSettingsSound()
{
    auto refuse = [this](const QString &why, QWidget *focus) {
        TabControl1->setCurrentWidget(GroupBox6->parentWidget());
        Msg::warn(QStringLiteral("警告"), why);
        focus->setFocus();
        return false;
    };
    const QString second = QDir::fromNativeSeparators(Edit16->text().trimmed());
    if (!second.isEmpty()) {
        if (QDir::isRelativePath(second))
            return refuse(QStringLiteral("第二备份文件夹要写完整的路径！"), Edit16);
        if (DM1 && QDir::cleanPath(second) == QDir::cleanPath(Maintenance::backupFolder(*DM1)))
            return refuse(QStringLiteral("第二备份文件夹不能是数据备份库本身！"), Edit16);
    }
    // The newest copy is always kept; a day's copy at least makes the rotation meaningful.
    if (CheckBox4->isChecked() && SpinBox2->value() == 0)
        return refuse(QStringLiteral("每天至少保留1份备份！"), SpinBox2);
    return true;
}

void TFdanwei1::saveBackup(Dataset *dw)
{
    dw->fieldByName(QStringLiteral("zdbf"))
        .setAsString(CheckBox4->isChecked() ? QStringLiteral("是") : QStringLiteral("否"));
    dw->fieldByName(QStringLiteral("bfjg")).setAsInteger(SpinBox1->value());
    dw->fieldByName(QStringLiteral("bfml2")).setAsString(QDir::fromNativeSeparators(Edit16->text().trimmed()));
    dw->fieldByName(QStringLiteral("bfbl"))
        .setAsString(AutoBackup::keepText({SpinBox2->value(), SpinBox3->value(), SpinBox4->value()}));
}
