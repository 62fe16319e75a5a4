// Goods query dialog.
#include "masterdata/goodsquery.h"

#include "shell/listwindow.h"
#include "shell/session.h"
#include "store/datamodule.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TFcxsp1::TFcxsp1(ListWindow *list, const QString &mode)
    : QueryDialog(list,
                  {{QStringLiteral("Edit1"), QStringLiteral("商品编码"), QStringLiteral("txm")},
                   {QStringLiteral("Edit2"), QStringLiteral("商品名称"), QStringLiteral("ppgg")},
                   {QStringLiteral("Edit3"), QStringLiteral("商品类别"), QStringLiteral("lb")},
                   {QStringLiteral("ComboBox1"), QStringLiteral("库存"), QStringLiteral("kcsl"), QueryField::Choice,
                    {QStringLiteral("库存＞0"), QStringLiteral("库存＝0"), QStringLiteral("库存＜0")}}}),
      m_mode(mode)
{
    setObjectName(QStringLiteral("Fcxsp1"));
}

QStringList TFcxsp1::conditions(Params *params) const
{
    // The three like conditions are always there, with the texts as typed.
    QStringList lines{QStringLiteral("where txm like :q0"), QStringLiteral("and ppgg like :q1"),
                      QStringLiteral("and lb like :q2")};
    for (int i = 0; i < 3; ++i)
        params->insert(QStringLiteral("q%1").arg(i), QStringLiteral("%") + value(i) + QStringLiteral("%"));
    const QString stock = value(3);
    if (stock == QStringLiteral("库存＞0"))
        lines << QStringLiteral("and kcsl>0");
    else if (stock == QStringLiteral("库存＝0"))
        lines << QStringLiteral("and kcsl=0");
    else if (stock == QStringLiteral("库存＜0"))
        lines << QStringLiteral("and kcsl<0");
    return lines;
}

void TFcxsp1::query()
{
    Params params;
    const QStringList lines = conditions(&params);
    if (m_mode == QStringLiteral("kc")) {
        Dataset *q = DM1->AQkcfx1;
        q->disableControls();
        try {
            q->sqlClear();
            q->sqlAdd(QStringLiteral("SELECT sum(kcsl),sum(kcje) FROM sp"));
            for (const QString &l : lines)
                q->sqlAdd(l);
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                q->setParam(it.key(), it.value());
            q->open();
            m_list->setPanelText(2, q->fields(0).asMoney().toPlain());
            m_list->setPanelText(4, q->fields(1).asMoney().toPlain());
            q->sqlClear();
            q->sqlAdd(QStringLiteral("SELECT * FROM sp"));
            for (const QString &l : lines)
                q->sqlAdd(l);
            q->sqlAdd(QStringLiteral("order by id"));
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                q->setParam(it.key(), it.value());
            q->open();
        } catch (...) {
            q->enableControls();
            throw;
        }
        q->enableControls();
        m_list->restoreSort();
        if (Session::STkcjg != QStringLiteral("显示价格"))
            m_list->setPanelText(4, QString());
    } else {
        m_list->requery(lines, params);
    }
    accept();
}
