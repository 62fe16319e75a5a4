// Fcmdc1
// "导出到条码秤": writes the weighed goods for the label scales' management program, at the
// price unit the scales use, as a CSV file and a workbook in the export folder.
#pragma once

#include "devices/scaleexport.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TFcmdc1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFcmdc1(QWidget *parent = nullptr);

    QRadioButton *RB1;    // "元/千克"
    QRadioButton *RB2;    // "元/500克"
    QLabel *Label1;       // how many goods go out
    QPushButton *BitBtn1; // "导出"
    QPushButton *BitBtn2; // "关闭"

    ScaleExport::PriceUnit unit() const;
    // Writes both files, says where they are (with "打开文件夹") and closes.
    void exportGoods();
};
