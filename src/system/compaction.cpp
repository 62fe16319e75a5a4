// Compact dialog.
#include "system/compaction.h"

#include "shell/msg.h"
#include "store/datamodule.h"

#include <QLabel>

TFyasuo1::TFyasuo1(QWidget *parent)
    : MaintenanceDialog(QStringLiteral("Fyasuo1"), QStringLiteral("压缩数据（请先关闭其他窗口）"),
                        QStringLiteral("压缩"), QMargins(28, 22, 28, 14), parent)
{
    const QString line1 = QStringLiteral("1、压缩数据能有效减少数据文件大小，提高软件运行速度");
    const QString line2 = QStringLiteral("2、软件使用一段时间后，数据会越来越多，文件越来越大");
    Label1 = addBody(new QLabel(line1, this), QStringLiteral("Label1"), line1);
    Label2 = addBody(new QLabel(line2, this), QStringLiteral("Label2"), line2);
    addSpacingBeforeButtons(12);
}

void TFyasuo1::compact()
{
    if (!Msg::okCancel(QStringLiteral("提示"), QStringLiteral("确定要压缩当前数据库吗？"))) {
        reject();
        return;
    }
    perform([] { return Maintenance::compact(*DM1); }, QStringLiteral("数据库压缩成功！"),
            QStringLiteral("数据库压缩失败！"));
    accept();
}
