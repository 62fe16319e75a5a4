// Fgy1
// About box: the product line, the version and a picture.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TFgy1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFgy1(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Label1;       // product line
    QLabel *Label2;       // version line
    QPushButton *BitBtn1; // "确定"
};
