#pragma once

#include <QString>
#include <QStringList>

namespace velmora::core {

// The states of a delivery note as stored in shd.状态 and shown, and the colour of each in the
// records (the shop's colours, as 0xRRGGBB). The one place these words are written.
struct NoteState {
    static inline const QString Unprinted = QStringLiteral("未打印");
    static inline const QString Printed = QStringLiteral("已打印");
    static inline const QString SignedBack = QStringLiteral("已签回");
    static inline const QString Posted = QStringLiteral("已过账");
    static inline const QString Paid = QStringLiteral("已收款");
    static inline const QString Void = QStringLiteral("已作废");

    // In the order a note goes through them.
    static QStringList all() { return {Unprinted, Printed, SignedBack, Posted, Paid, Void}; }

    // The row colour of a state; 0 for 已收款 and any other text (the grid's own colour).
    static unsigned colour(const QString &state)
    {
        if (state == Unprinted)
            return 0xFDE2BB;
        if (state == Printed)
            return 0xA6CAF0;
        if (state == SignedBack)
            return 0xC0DCC0;
        if (state == Posted)
            return 0xFBD951;
        if (state == Void)
            return 0x808080;
        return 0;
    }
};

} // namespace velmora::core
