// Ftjsp1
// Goods editor: adds goods to, or changes one row of, the shared goods dataset, with the
// category and unit pickers and a picture preview.
#pragma once

#include "shell/editdialog.h"

class PictureBox;

class TFtjsp1 : public EditDialog
{
    Q_OBJECT
public:
    // The title follows the mode.
    explicit TFtjsp1(EntryMode mode, QWidget *parent = nullptr);

    PictureBox *Image1;

protected:
    bool check() override;
    void write(Dataset *ds) override;
    void resetForNext() override;

private:
    void pickCategory();
    void pickUnit();
    void pickPicture();
};
