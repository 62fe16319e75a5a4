// Fyasuo1
// Compact dialog: rewrites the database file without its unused space.
#pragma once

#include "shell/maintenancedialog.h"

class TFyasuo1 : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit TFyasuo1(QWidget *parent = nullptr);

    QLabel *Label1; // 1、压缩数据能有效减少数据文件大小，提高软件运行速度
    QLabel *Label2; // 2、软件使用一段时间后，数据会越来越多，文件越来越大

public slots:
    // "压缩": asks, compacts on OK, and closes either way.
    void compact();

protected:
    void run() override { compact(); }
};
