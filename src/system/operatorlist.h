// Fyhsz1
// Operator list: add, edit and delete operators and open the permission dialog.
#pragma once

#include <QDialog>

namespace Operators {
struct Outcome;
}

// Says what an operator rule returned: a hint ("提示") or a warning ("警告"); nothing when it
// has no message. Shared by the operator list, the operator dialog and the permissions.
void sayOperatorOutcome(const Operators::Outcome &o);

class DatasetModel;
class QPushButton;
class QTableView;

class TFyhsz1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFyhsz1(QWidget *parent = nullptr);

    QTableView *DBGrid1;
    QPushButton *BitBtn1; // "新增"
    QPushButton *BitBtn3; // "删除"
    QPushButton *BitBtn2; // "修改"
    QPushButton *BitBtn4; // "权限"
    QPushButton *BitBtn5; // "关闭"

public slots:
    void addOperator();
    void editOperator();
    void deleteOperator();
    void openPermissions();

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void requery();
    void syncGridToDataset();
    DatasetModel *m_model;
};
