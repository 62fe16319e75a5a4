// Ftjsp2
// Picture viewer: one goods row's picture and main data, stepping through the rows of the
// list that opened it (goods "sp" on AQsp1, stock "kc" on AQkcfx1).
#pragma once

#include <QDialog>

class Dataset;
class PictureBox;
class QLineEdit;
class QPushButton;

class TFtjsp2 : public QDialog
{
    Q_OBJECT
public:
    TFtjsp2(const QString &mode, QWidget *parent = nullptr);

    QString mode() const { return m_mode; }
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7; // 类别 编码 品名 库存 单位 图片 销价
    PictureBox *Image1;
    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *BitBtn5; // 第一张 前一张 后一张 尾一张 关闭

    void firstRow();
    void priorRow();
    void nextRow();
    void lastRow();

private:
    void fill();
    void setEnds(bool atStart, bool atEnd);
    Dataset *m_ds;
    QString m_mode;
};
