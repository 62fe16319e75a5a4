// Fbq1
// Label dialog ("打印标签"): which goods, which label sheet and how many labels of each, the
// in-store codes for goods without a barcode, then the labels in the print preview.
#pragma once

#include "store/connection.h"

#include <QDialog>
#include <QList>
#include <memory>

class Dataset;
class NumberEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Report;
struct GoodsLabel;

class TFbq1 : public QDialog
{
    Q_OBJECT
public:
    // `goods` is the list's dataset; `selected` and `listed` are goods ids in the list's order.
    TFbq1(Dataset *goods, const QList<qint64> &selected, const QList<qint64> &listed, QWidget *parent = nullptr);

    QRadioButton *RB1; // the selected goods
    QRadioButton *RB2; // every listed goods
    QComboBox *ComboBox1;
    NumberEdit *Edit1;
    QLabel *STts;
    QPushButton *BitBtn1; // "预览"
    QPushButton *BitBtn2; // "关闭"
    QPushButton *BitBtn3; // "生成店内码"

    // The goods ids the labels are for, as chosen.
    QList<qint64> chosenIds() const;
    // The labels' rows, read from the list's rows, in the list's order.
    QList<GoodsLabel> chosenGoods() const;
    // Checks the inputs and builds the label report; nothing (message shown) when refused.
    std::unique_ptr<Report> buildReport();
    // "预览": the labels in the print preview, from which they print.
    void preview();
    // "生成店内码" for the chosen goods without a printable code.
    void generateCodes();

    // Gives the goods `ids` of the list's dataset that carry no printable code an in-store
    // code, asking first about goods that stock or sales records name; the dataset shows the
    // new codes. Returns how many goods got one.
    static int generateStoreCodes(Dataset *goods, const QList<qint64> &ids);

private:
    void refreshNote();

    Dataset *m_goods;
    QList<qint64> m_selected, m_listed;
};
