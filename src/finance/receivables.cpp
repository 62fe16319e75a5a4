// Receivables.
#include "finance/receivables.h"

#include "masterdata/members.h"
#include "reports/listreport.h"
#include "store/datamodule.h"

#include <QLineEdit>

TFysfx1::TFysfx1(QWidget *parent) : FinanceList(Debts::receivables(), false, parent)
{
    setObjectName(QStringLiteral("Fysfx1"));
    setWindowTitle(QStringLiteral("顾客欠款（销售应收）"));
    declare({{"rq", "日期", 85},
             {"dh", "单号", 120},
             {"hybm", "会员卡号", 100},
             {"hymc", "会员姓名", 90},
             {"qk", "应收金额", 90, true, Qt::AlignRight | Qt::AlignVCenter},
             {"jsr", "经办人", 80},
             {"bz", "备注", 180}},
            QStringLiteral("应收＜0：销售应退（本店欠顾客的款）"), ListReports::receivables(),
            [this](EntryMode mode, const QString &dh) {
                return std::unique_ptr<DocEntryDialog>(std::make_unique<TFtjysfx1>(dataset(), mode, dh, this));
            });
}

TFtjysfx1::TFtjysfx1(Dataset *receivables, EntryMode mode, const QString &dh, QWidget *parent)
    : DebtDialog(receivables, Debts::receivables(),
                 mode == EntryMode::Add ? QStringLiteral("新增顾客欠款") : QStringLiteral("修改应收款"), mode, dh,
                 parent)
{
    setObjectName(QStringLiteral("Ftjysfx1"));
    const auto pick = [this] { pickMember(); };
    // Enter in the card or the name: the picker until a member is found, then the amount.
    DocField card{.name = QStringLiteral("Edit1"),
                  .caption = QStringLiteral("会员卡号"),
                  .kind = DocField::Text,
                  .picker = pick,
                  .pickerButton = QStringLiteral("选择会员")};
    card.blankTest = QStringLiteral("Edit2");
    card.enterTo = QStringLiteral("Edit3");
    DocField name{.name = QStringLiteral("Edit2"),
                  .kind = DocField::ReadOnly,
                  .hint = QStringLiteral("会员姓名"),
                  .picker = pick};
    name.blankTest = QStringLiteral("Edit2");
    name.enterTo = QStringLiteral("Edit3");
    name.beside = true;
    declare({card, name}, QStringLiteral("应收金额"), QStringLiteral("tjysfx"));
    // Connected after an edit's fields are filled: the stored name stands, whatever the card
    // finds today, until the card is changed.
    connect(line(QStringLiteral("Edit1")), &QLineEdit::textChanged, this, [this] { lookUpCard(); });
    addNotes({QStringLiteral("说明：1、本功能用于记录本店跟顾客间的欠款"),
              QStringLiteral("2、应收表示欠款；收款后，应收自动减少"),
              QStringLiteral("2、应收＞0：顾客欠本店款；应收＜0：本店欠顾客款")});
    setFirstField(adding() ? QStringLiteral("Edit1") : QStringLiteral("Edit3"));
}

void TFtjysfx1::lookUpCard()
{
    // The dialog's own lookup: an open member list keeps the rows it shows.
    const QString card = text(QStringLiteral("Edit1"));
    QString name;
    if (!card.isEmpty()) {
        const RowSet rs = DM1->ADOC1->execute(QStringLiteral("SELECT mc FROM kh WHERE bm IS :bm LIMIT 2"),
                                              {{QStringLiteral("bm"), card}});
        if (rs.size() == 1)
            name = rs.value(0, 0).toString();
    }
    setText(QStringLiteral("Edit2"), name);
}

void TFtjysfx1::pickMember()
{
    TFkh2 p(
        QStringLiteral("tjysfx"), [this](const QString &bm) { line(QStringLiteral("Edit1"))->setText(bm); }, this);
    p.exec();
}

bool TFtjysfx1::checkParty()
{
    if (text(QStringLiteral("Edit1")).trimmed().isEmpty())
        return refuse(QStringLiteral("Edit1"), QStringLiteral("会员卡号不可为空！"));
    if (text(QStringLiteral("Edit2")).trimmed().isEmpty())
        return refuse(QStringLiteral("Edit2"), QStringLiteral("会员姓名不可为空！"));
    return true;
}
