// Purchase list.
#include "stock/purchaselist.h"

#include "reports/listreport.h"
#include "stock/purchaseentry.h"
#include "shop/purchases.h"
#include "store/datamodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QTableView>

TFcgfx1::TFcgfx1(QWidget *parent)
    : StockList(DM1->AQcgfx1, QStringLiteral("cgfx"), QStringLiteral("ghs"), QStringLiteral("厂商"), 120,
                Purchases::cancelAudit, parent)
{
    setObjectName(QStringLiteral("Fcgfx1"));
    setWindowTitle(QStringLiteral("采购入库"));
    addLegend(Qt::red, QStringLiteral("数量＜0：采购退货"));
    setRowRule([](Dataset &ds, int row) {
        RowColours c;
        c.red = !(Money::parse(ds.textAt(row, QStringLiteral("sl"))) > Money());
        c.lightGreen = ds.textAt(row, QStringLiteral("shbj")) == Purchases::Held;
        return c;
    });
}

void TFcgfx1::openEntry(EntryMode mode)
{
    runEntry<TFtjcg1>(mode);
}

void TFcgfx1::openQuery()
{
    TFcxcg1 q(this);
    q.exec();
}

void TFcgfx1::printRows()
{
    ListReports::printList(ListReports::purchases(), dataset(), panelTexts(), this);
}

// ---- query dialog ------------------------------------------------------------------------

TFcxcg1::TFcxcg1(TFcgfx1 *list)
    : QueryDialog(list,
                  {{"ComboBox1", "类　型", "sl", QueryField::Choice, {"进货", "退货"}},
                   {"Edit1", "厂　商", "ghs"},
                   {"Edit2", "编　　码", "txm"},
                   {"Edit3", "商品名称", "ppgg"},
                   {"Edit4", "员　　工", "jsr"}},
                  QStringLiteral("rq"))
{
    setObjectName(QStringLiteral("Fcxcg1"));
    setRunner([list](const QStringList &lines, const Params &p) { list->runQuery(lines, p); });
    setFirstFocus(QStringLiteral("Edit2"));
    // Enter: date check box, from, to, type, supplier, code, name, handler; the handler runs it.
    setEnterOrder({rangeBox(), firstDate(), lastDate(), field(QStringLiteral("ComboBox1")),
                   field(QStringLiteral("Edit1")), field(QStringLiteral("Edit2")), field(QStringLiteral("Edit3")),
                   field(QStringLiteral("Edit4"))});
}

// The four text lines are always there: an empty text matches any value present.
QStringList TFcxcg1::conditions(Params *params) const
{
    QStringList lines;
    for (int i = 1; i <= 4; ++i) {
        const QString p = QStringLiteral("q%1").arg(i);
        lines << QStringLiteral("%1 %2 like :%3")
                     .arg(i == 1 ? QStringLiteral("where") : QStringLiteral("and"), m_fields.at(i).column, p);
        params->insert(p, QStringLiteral("%") + value(i) + QStringLiteral("%"));
    }
    appendMovementType(&lines, value(0), QStringLiteral("进货"));
    appendDateRange(&lines, params);
    return lines;
}
