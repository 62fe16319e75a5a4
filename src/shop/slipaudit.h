#pragma once
// Sales slip audit rules after checkout: taking a posting back ("反审") and deleting a slip.
// Plain functions over the data module; the sales slip list calls them.

#include <QtGlobal>

class TDM1;

namespace SlipAudit {

enum class CancelResult {
    Done,        // the slip is held again and its posting is undone
    AlreadyHeld, // the slip is "未审核": nothing to take back
    NoMember,    // no member row with the slip's card and name: nothing changed
    NoSlip,      // the header row is gone
};

// Takes back what checkout posted for the slip header `headerId`, in one transaction: the
// member's points and the amount due added to spending, each line's stock change (a goods
// row that is gone is made again in "未知"), the sales detail rows and the receivable (also
// a negative one), then the header goes back to "未审核" without its payment. Its lines stay saved, so the slip
// can be reopened in the sales slip.
CancelResult cancelAudit(TDM1 *dm, qint64 headerId);

// Deletes the slip header `headerId` with its lines, sales details and receivables, in one
// transaction. Stock and member totals are left as they are.
void deleteSlip(TDM1 *dm, qint64 headerId);

} // namespace SlipAudit
