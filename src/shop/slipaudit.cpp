// Sales slip audit rules after checkout.
#include "shop/slipaudit.h"

#include "shop/linepricing.h"
#include "shop/ownerlog.h"
#include "shop/payments.h"
#include "shop/shifts.h"
#include "shop/stockvaluation.h"
#include "store/datamodule.h"
#include "store/money.h"

namespace {

const QString kHeld = QStringLiteral("未审核");

} // namespace

namespace SlipAudit {

CancelResult cancelAudit(TDM1 *dm, qint64 headerId)
{
    Connection &c = *dm->ADOC1;
    Transaction t(c);
    const RowSet head =
        c.execute(QStringLiteral("select dh,shbj,hybm,hymc,bcjf,hjje,zfxj,zfwx,zfzfb,zfyhk,zfqt from xsglz where id=:id"),
                  {{QStringLiteral("id"), headerId}});
    if (head.isEmpty())
        return CancelResult::NoSlip;
    if (head.value(0, 1).toString() == kHeld)
        return CancelResult::AlreadyHeld;
    const QVariant dh = head.value(0, 0);
    const RowSet member =
        c.execute(QStringLiteral("select id,zjf,zxf from kh where bm=:bm and mc=:mc order by id limit 1"),
                  {{QStringLiteral("bm"), head.value(0, 2)}, {QStringLiteral("mc"), head.value(0, 3)}});
    if (member.isEmpty())
        return CancelResult::NoMember;

    // Checkout added the amount due, which is the total rounded to one decimal.
    const Money due = Money::fromVariant(head.value(0, 5)).roundedHalfAway(1);
    c.exec(QStringLiteral("update kh set zjf=:zjf,zxf=:zxf where id=:id"),
           {{QStringLiteral("zjf"),
             QVariant::fromValue(Money::fromVariant(member.value(0, 1)) - Money::fromVariant(head.value(0, 4)))},
            {QStringLiteral("zxf"), QVariant::fromValue(Money::fromVariant(member.value(0, 2)) - due)},
            {QStringLiteral("id"), member.value(0, 0)}});

    // The lines checkout posted are the saved ones.
    const Params byDh{{QStringLiteral("dh"), dh}};
    const RowSet lines = c.execute(QStringLiteral("select txm,ppgg,dw,sl,cbjg from xsglc where dh=:dh and bj='yz' "
                                                  "order by id"),
                                   byDh);
    // Each line's quantity goes back to its goods, found as checkout found them; a goods row
    // that is gone is made again in "未知" and marked so.
    for (const auto &l : lines.rows) {
        StockValuation::Movement back;
        back.txm = l.at(0).toString();
        back.ppgg = l.at(1).toString();
        back.dw = l.at(2).toString();
        back.quantity = Money::fromVariant(l.at(3));
        back.price = Money::fromVariant(l.at(4));
        back.amount = StockValuation::toCents(back.price * back.quantity);
        back.cancelling = true;
        StockValuation::book(c, StockValuation::Rule::UnitCost, back);
    }

    c.exec(QStringLiteral("delete from xsfx where dh=:dh"), byDh);
    c.exec(QStringLiteral("delete from ysfx where dh=:dh"), byDh);
    // What it kept leaves the shift, as checking it out again brings it back.
    Payments::Tender kept;
    for (int m = 0; m < Payments::MethodCount; ++m)
        kept.amount[m] = Money::fromVariant(head.value(0, 6 + m));
    Shifts::recordReversal(c, OwnerLog::currentOperator, dm->till(), kept, due);
    // A held slip has taken no payment; checking it out again records the new one.
    c.exec(QStringLiteral("update xsglz set shbj=:shbj,zffs=NULL,zfxj=0,zfwx=0,zfzfb=0,zfyhk=0,zfqt=0 where id=:id"),
           {{QStringLiteral("shbj"), kHeld}, {QStringLiteral("id"), headerId}});
    OwnerLog::write(c, {.kind = OwnerLog::Kind::CancelAudit,
                        .what = QStringLiteral("销售单反审，会员：%1").arg(head.value(0, 3).toString()),
                        .dh = dh.toString(),
                        .amount = Money::fromVariant(head.value(0, 5))});
    t.commit();
    return CancelResult::Done;
}

void deleteSlip(TDM1 *dm, qint64 headerId)
{
    Connection &c = *dm->ADOC1;
    Transaction t(c);
    const RowSet head = c.execute(QStringLiteral("select dh,shbj,hjje,zfxj,zfwx,zfzfb,zfyhk,zfqt from xsglz where id=:id"),
                                  {{QStringLiteral("id"), headerId}});
    if (!head.isEmpty()) {
        // A slip not yet checked out is a held one: deleting it is its own kind in the log.
        const bool held = head.value(0, 1).toString() == kHeld;
        OwnerLog::write(c, {.kind = held ? OwnerLog::Kind::DeleteHeld : OwnerLog::Kind::DeleteSlip,
                            .what = held ? QStringLiteral("删除挂单") : QStringLiteral("删除已结帐的销售单"),
                            .dh = head.value(0, 0).toString(),
                            .amount = Money::fromVariant(head.value(0, 2))});
        // A checked-out slip deleted takes what it kept out of the shift, as a reversal does.
        if (!held) {
            Payments::Tender kept;
            for (int m = 0; m < Payments::MethodCount; ++m)
                kept.amount[m] = Money::fromVariant(head.value(0, 3 + m));
            Shifts::recordReversal(c, OwnerLog::currentOperator, dm->till(), kept,
                                   Money::fromVariant(head.value(0, 2)).roundedHalfAway(1));
        }
        const Params byDh{{QStringLiteral("dh"), head.value(0, 0)}};
        // Lines another till is ringing up under the same number are not this slip's.
        c.exec(QStringLiteral("delete from xsglc where dh=:dh and ") + ownSlipLines(),
               {{QStringLiteral("dh"), head.value(0, 0)}, {QStringLiteral("skj"), dm->till()}});
        c.exec(QStringLiteral("delete from xsfx where dh=:dh"), byDh);
        c.exec(QStringLiteral("delete from ysfx where dh=:dh"), byDh);
        c.exec(QStringLiteral("delete from xsglz where id=:id"), {{QStringLiteral("id"), headerId}});
    }
    t.commit();
}

} // namespace SlipAudit
