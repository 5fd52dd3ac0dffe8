#pragma once

#include "print/ReportTemplate.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The expressions of text objects: "[dataset."field"]", "[dataset.field]", "[SUM(ds."f")]",
// "[COUNT(ds)]", "[PAGE]", "[TOTALPAGES]", "[DATE]", "[TIME]", "[LINE]" and "[NAME]" for
// variables. A bracketed text that is none of these stays as written.
namespace velmora::print {

struct ExprPart {
    enum class Kind { Literal, Field, Sum, Count, Page, TotalPages, Date, Time, Line, Variable };
    Kind kind = Kind::Literal;
    QString text;    // Literal: the text; Variable: the name
    QString dataset; // Field, Sum, Count, Line (Line: empty = the band's own data set)
    QString field;   // Field, Sum
};

// A text split into literal and expression parts, compiled once per object.
struct CompiledText {
    QVector<ExprPart> parts;
    bool isLiteral() const
    {
        return parts.isEmpty() || (parts.size() == 1 && parts[0].kind == ExprPart::Kind::Literal);
    }
    bool usesTotalPages() const;
};

class Expression {
  public:
    static CompiledText compile(const QString &text);

    // Formats one value as the object's display format says. Numbers (and number texts, when a
    // number format is set) get fixed decimals rounded half to even, and thousands separators;
    // hideZeros turns any zero into nothing; dates follow the pattern (default yyyy-MM-dd).
    static QString formatValue(const QVariant &value, const DisplayFormat &format);

    // A value as a number, for sums: numbers, bools and number texts; anything else is 0.
    static double toNumber(const QVariant &value, bool *ok = nullptr);
};

} // namespace velmora::print
