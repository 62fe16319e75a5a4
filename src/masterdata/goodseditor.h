// Ftjsp1
// Goods editor: adds goods to, or changes one row of, the shared goods dataset, with the
// category and unit pickers, a picture preview, the pinyin code that follows the name, and
// whether it is weighed with the item code of the shop's label scales.
#pragma once

#include "shell/editdialog.h"

class PictureBox;
class QCheckBox;

class TFtjsp1 : public EditDialog
{
    Q_OBJECT
public:
    // The title follows the mode.
    explicit TFtjsp1(EntryMode mode, QWidget *parent = nullptr);

    PictureBox *Image1;
    QCheckBox *CheckBox1; // 称重商品: turns the scale item code on

protected:
    bool check() override;
    void write(Dataset *ds) override;
    void resetForNext() override;

private:
    void pickCategory();
    void pickUnit();
    void pickPicture();
};
