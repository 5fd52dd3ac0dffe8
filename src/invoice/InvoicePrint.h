#pragma once

#include "print/Report.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <array>

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// The 67 texts of the invoice forms: the first eight goods lines, eight texts each
// (名称, 规格型号, 单位, 数量, 单价, 金额, 税率, 税额), then the totals of 数量, 金额 and 税额
// over all lines. Numbered from 1 as the grid's edits are (Edit1 … Edit67).
struct InvoiceTexts {
    static constexpr int Count = 67;
    static constexpr int PlacedLines = 8;
    static constexpr int PerLine = 8;

    std::array<QString, Count> texts;

    // i from 1 to Count.
    QString &operator[](int i) { return texts.at(std::size_t(i - 1)); }
    const QString &operator[](int i) const { return texts.at(std::size_t(i - 1)); }
    // Text `column` (1 … 8) of goods line `line` (1 … 8).
    const QString &cell(int line, int column) const { return (*this)[PerLine * (line - 1) + column]; }
};

// Print: amounts and taxes with two decimals ("1234.50"), for the forms.
// Review: every number in its shortest form, for reading and correcting in the grid.
enum class TextForm { Print, Review };

// The texts of an invoice's lines, in the order given (by id). Lines past the eighth are
// left out of the grid but counted in the totals. A field without a value gives an empty
// text; 税率 gets "%" after it. With no lines at all the totals are empty too.
InvoiceTexts fillInvoiceTexts(const QVector<QVariantMap> &lines, TextForm form = TextForm::Print);

// The amount due of the lines, 金额 plus 税额, to the fen: the figure the forms print in
// 价税合计 and write in capitals.
double amountDue(const QVariantMap &sums);

// What one invoice hands to its templates.
struct InvoicePrintData {
    qint64 cid = 0;
    QVariantMap header;         // hdbst: the row of title
    QVector<QVariantMap> lines; // ddbst: its rows of detail, by id
    QVariantMap sums;           // sumdbst: zsl, zje, zse over all its lines
};

// The shipped layouts, by template name (without ".fr3").
namespace layouts {
inline const QString PrePrinted = QStringLiteral("zzsfp");      // VAT invoice form, 240 × 140 mm
inline const QString A4 = QStringLiteral("zzsfpa4");            // the whole form drawn on A4
inline const QString List01 = QStringLiteral("fpqd01");         // sales list, 240 × 280 mm with holes
inline const QString ListA4 = QStringLiteral("fpqdA4");         // sales list, A4
inline const QString List02 = QStringLiteral("fpqd02");         // goods sales list, A4
inline const QString ListPrePrinted = QStringLiteral("zyfpqd"); // sales list on its printed form
inline const QString Plain = QStringLiteral("fp");              // plain invoice preview
} // namespace layouts

// Reads invoices for printing and loads the invoice templates. Every query binds the cid.
class InvoicePrint {
  public:
    InvoicePrint(data::Database &db, QString templatesDir);

    // "请先选择一张发票。": a print command with no current invoice.
    static const QString NoInvoiceMessage;
    // The note shown before an invoice form is previewed when the invoice has more goods
    // lines than the form holds; empty when it has PlacedLines or fewer.
    static QString tooManyLinesMessage(int lineCount);

    // templatesDir/NAME.fr3. Refuses (core::UserError) a name that is not a plain file name.
    static QString templatePath(const QString &templatesDir, const QString &name);

    // The invoice's header, lines and totals. Throws core::UserError with NoInvoiceMessage
    // for cid 0 and with a message naming the cid when no such invoice is stored.
    InvoicePrintData read(qint64 cid);

    // Loads templatesDir/NAME.fr3 and binds everything an invoice layout may print:
    // the data sets hdbst, ddbst and sumdbst, and the variables T1 … T67 (the texts, print
    // form), JSHJ (amount due in figures, "¥1234.50") and DXJE (the same amount in capitals).
    // A missing template gives an empty report; a damaged one throws core::UserError with
    // the engine's message. Nothing is prepared yet.
    print::Report report(const QString &layoutName, const InvoicePrintData &data,
                         const InvoiceTexts &texts) const;
    print::Report report(const QString &layoutName, qint64 cid);

    const QString &templatesDir() const { return m_dir; }

  private:
    data::Database &m_db;
    QString m_dir;
};

} // namespace velmora::invoice
