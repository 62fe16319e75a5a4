// Fgqsp1
// Expiring goods "临期商品": the goods whose stock still on hand (first in, first out over the
// purchases and other stock-ins) expires within the days set here, earliest first, with the
// quantity of that stock-in still on hand. Opened from the current stock window.
#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TFgqsp1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFgqsp1(QWidget *parent = nullptr);

    QSpinBox *SpinEdit1; // 到期天数 (danwei.gqts)
    QTableWidget *Grid1;
    QLabel *Label1;   // how many
    QPushButton *BB1; // 刷新: saves the days and lists again
    QPushButton *BB2; // 导出
    QPushButton *BB3; // 关闭

    void refresh();
    void exportList();
};
