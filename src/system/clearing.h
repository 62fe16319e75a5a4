// Fqingkong1
// Clear dialog: empties chosen groups of data (basic, members, purchases, sales, stock,
// finance) in one go.
#pragma once

#include "shell/maintenancedialog.h"
#include "shop/clearing.h"

class QCheckBox;

class TFqingkong1 : public MaintenanceDialog
{
    Q_OBJECT
public:
    explicit TFqingkong1(QWidget *parent = nullptr);

    // The groups whose boxes are ticked.
    QList<Clearing::Group> chosenGroups() const;

    QCheckBox *CB1; // 清除所有基本数据（厂商、商品、员工）
    QCheckBox *CB0; // 清除所有会员数据（会员、赠品、兑换）
    QCheckBox *CB2; // 清除所有采购数据（采购、退货、统计）
    QCheckBox *CB3; // 清除所有销售数据（销售、退货、统计）
    QCheckBox *CB4; // 清除所有库存数据（入库、出库、查询）
    QCheckBox *CB5; // 清除所有财务数据（欠款、还款、收支）
    QCheckBox *CB6; // 清除操作日志（其他数据清除时保留）

public slots:
    // "清除": clears the ticked groups, says so and closes. A database error goes to the
    // application's handler and clears nothing.
    void clearChosen();

protected:
    void run() override { clearChosen(); }
};
