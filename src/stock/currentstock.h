// Fkcfx1
// Current stock: every goods row with its stock quantity, unit cost and value, browsed by
// category or query; reset the listed stock to zero, print with or without prices, export,
// view pictures, and open the conversion and restocking dialogs on the current goods.
#pragma once

#include "shell/listwindow.h"

class CategoryTree;
class Money;
class QMenu;

class TFkcfx1 : public ListWindow
{
    Q_OBJECT
public:
    explicit TFkcfx1(QWidget *parent = nullptr);

    // Status-bar panels of the two totals (the query dialog's "kc" mode writes them too).
    static constexpr int QuantityPanel = 2;
    static constexpr int ValuePanel = 4;

    CategoryTree *TreeView1;
    QMenu *PopupMenu2; // the print drop-down of SB88

    void defaultQuery() override;
    // A click on a tree node: all goods, or those of one category; totals walked.
    void showCategory(const QString &category, bool all);
    // Writes the two totals; the value stays empty without the stock-price right.
    void showTotals(Money quantity, Money value);
    // Walks the listed rows and shows their sums.
    void showWalkedTotals();

    void restock();       // SB44
    void viewPicture();   // SBpic
    void resetStock();    // SB55
    void convertUnits();  // SB66
    void queryStock();    // SB77
    void showPrintMenu(); // SB88
    void printWithoutPrices();
    void printWithPrices();

    static bool pricesShown();

private:
    void applyPriceFlag();
};

inline QPointer<TFkcfx1> Fkcfx1;
