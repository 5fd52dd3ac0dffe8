/*
 * Turns rows into print reports that are bound to their data but not yet prepared. Statements
 * start from a template file, whose declared columns are given to the data; lists start from a
 * page built in code out of the column descriptions. Both accept rows held in a vector or a source
 * that is read again for each pass, and the two forms differ just in which slot of the DataSet
 * they fill. A statement made from a StatementLayout also gets the party's name in its header when
 * all rows agree on it.
 */
#include "reports/StatementPrint.h"

#include "core/Texts.h"
#include "core/UserError.h"

#include <QDir>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

// The one name every row holds in `field`; empty when the rows name none or several.
QString commonName(const QVector<QVariantMap> &rows, const QString &field)
{
    QString name;
    // Each value is compared with the one before it, and the first empty or differing value ends
    // the search. Rows "A", "A" give "A"; "A", "B" or "A", "" give an empty string, as do no rows.
    for (const QVariantMap &row : rows) {
        const QString v = row.value(field).toString();
        if (v.isEmpty() || (!name.isEmpty() && v != name))
            return {};
        name = v;
    }
    return name;
}

// A plain list of the report's columns over `data` (see listReport).
print::Report buildList(const QString &title, const QVector<ReportColumn> &columns, print::DataSet rows)
{
    using print::Band;
    using print::BandKind;
    using print::HAlign;
    using print::ReportObject;
    using print::VAlign;
    static const QString Dataset = u"list"_s;
    static const QSet<QString> moneyFields{u"金额"_s, u"利润"_s, u"售价"_s,
                                           u"进价"_s, u"散数"_s, u"散数单价"_s};
    // Text columns get more room than numbers; landscape once portrait would squeeze them.
    double weights = 0;
    // Three text and three number columns weigh 4.8 + 3 = 7.8 and stay portrait; four text and two
    // number columns weigh 6.4 + 2 = 8.4 and turn the page.
    for (const ReportColumn &c : columns)
        weights += c.number ? 1.0 : 1.6;
    print::ReportPage page;
    page.landscape = weights > 8;
    page.margins = {10, 10, 10, 10};
    // The 20 is the left and right margin of 10 each, so it must change with the margins above.
    const double width = page.pageSize().width() - 20;

    auto text = [](const QString &name, const QRectF &rect, const QString &content) {
        ReportObject o;
        o.name = name;
        o.rect = rect;
        o.text = content;
        o.font.size = 9;
        o.vAlign = VAlign::Center;
        return o;
    };
    auto band = [](BandKind kind, const QString &name, double height) {
        Band b;
        b.kind = kind;
        b.name = name;
        b.height = height;
        return b;
    };
    // The height of 24 holds three lines: the title at 0 to 10, date and page number at 11 to 17,
    // column titles at 18 to 24. Moving one of them means changing the others and this height.
    Band header = band(BandKind::PageHeader, u"PageHeader1"_s, 24);
    ReportObject caption = text(u"title"_s, {0, 0, width, 10}, title);
    caption.font.size = 16;
    caption.font.bold = true;
    caption.hAlign = HAlign::Center;
    header.objects << caption << text(u"printDate"_s, {0, 11, width / 2, 6}, u"打印日期：[DATE]"_s);
    ReportObject pageNo =
        text(u"pageNo"_s, {width / 2, 11, width / 2, 6}, u"第 [PAGE#] 页 共 [TOTALPAGES#] 页"_s);
    pageNo.hAlign = HAlign::Right;
    header.objects << pageNo;
    Band data = band(BandKind::MasterData, u"MasterData1"_s, 6);
    data.dataset = Dataset;
    data.stretch = true;
    Band summary = band(BandKind::ReportSummary, u"ReportSummary1"_s, 8);
    summary.keepWithData = true;
    double x = 0;
    for (const ReportColumn &c : columns) {
        // The 1.0 and 1.6 must match those summed into weights, or the cells no longer fill the
        // width exactly. On a width of 190, one text and one number column get about 116.9 and
        // 73.1. Without columns the loop is skipped, so weights of 0 never divides.
        const double w = width * (c.number ? 1.0 : 1.6) / weights;
        ReportObject h = text(u"h_"_s + c.field, {x, 18, w, 6}, c.shownTitle());
        h.font.bold = true;
        h.hAlign = HAlign::Center;
        h.frame.setAll(true);
        h.fill = QColor(0xe8, 0xe8, 0xe8);
        header.objects << h;

        // Both names go into one arg call, so a "%" sequence inside a field name is not replaced a
        // second time.
        ReportObject d = text(u"d_"_s + c.field, {x, 0, w, 6}, u"[%1.\"%2\"]"_s.arg(Dataset, c.field));
        d.frame.setAll(true);
        d.format.hideZeros = c.number;
        if (c.number && moneyFields.contains(c.field)) {
            d.format.kind = print::DisplayFormat::Kind::Number;
            d.format.thousands = true;
        }
        d.hAlign = c.number ? HAlign::Right : HAlign::Left;
        // Long names wrap and the row grows; the other cells follow its height.
        d.wordWrap = !c.number;
        d.stretch = c.number ? print::StretchMode::ToBand : print::StretchMode::Fit;
        data.objects << d;

        if (c.footer != ReportColumn::Footer::None) {
            ReportObject f = text(u"total_"_s + c.field, {x, 1, w, 6}, c.footerText);
            f.font.bold = true;
            f.hAlign = HAlign::Right;
            if (c.footer == ReportColumn::Footer::Sum) {
                f.text = u"[SUM(%1.\"%2\")]"_s.arg(Dataset, c.field);
                // The total takes over the format of its column's cell, so this has to come after
                // d.format is complete. Zeros are then shown again, since a sum of 0 is a result
                // and not a blank.
                f.format = d.format;
                f.format.hideZeros = false;
            }
            summary.objects << f;
        }
        x += w;
    }
    page.bands << header << data << summary;

    print::ReportTemplate tmpl;
    tmpl.title = title;
    QStringList fields;
    for (const ReportColumn &c : columns)
        fields << c.field;
    tmpl.datasets << print::DatasetDecl{Dataset, {}, fields};
    tmpl.pages << page;
    print::Report report;
    report.setTemplate(std::move(tmpl));
    // The same field list goes to the template's declaration and to the data, replacing columns
    // the caller may have set, so the cell expressions and the bound rows agree on the names.
    rows.columns = fields;
    report.bindDataset(Dataset, rows);
    return report;
}

} // namespace

// The values fill StatementLayout in member order. All five are strings, so the compiler would not
// notice if two members were swapped. The returned reference stays valid until the program ends.
const StatementLayout &deliveryStatement()
{
    static const StatementLayout l{u"dzd"_s, u"dzdbdst"_s, u"客户名称"_s, u"khmc"_s, u"客户名称："_s};
    return l;
}

const StatementLayout &supplierStatement()
{
    static const StatementLayout l{u"jhdzd"_s, u"jhbdst"_s, u"供应商"_s, u"gysmc"_s, u"供应商："_s};
    return l;
}

QString statementTemplatePath(const QString &templatesDir, const QString &templateName)
{
    // With ".fr3" appended, only a separator or a drive colon could lead out of the folder.
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    // A leading dot is refused as well, which covers "." and "..". So "dzd" becomes dzd.fr3 in the
    // folder, while "a/b", "c:x" and a name of blanks throw.
    bool bad = templateName.trimmed().isEmpty() || templateName.startsWith(u'.');
    for (const QChar c : templateName)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            bad = true;
    if (bad)
        throw core::UserError(u"报表名称“%1”不能用作文件名!"_s.arg(templateName));
    return QDir(templatesDir).filePath(templateName + u".fr3"_s);
}

// The template loaded with the data bound under the data set's name, its columns as the
// template declares them.
static print::Report loadedStatement(const QString &templatesDir, const QString &templateName,
                                     const QString &datasetName, print::DataSet data)
{
    print::Report report;
    if (!report.load(statementTemplatePath(templatesDir, templateName)))
        throw core::UserError(report.errorString(), core::texts::info(), core::UserError::Icon::Error);
    // The name is matched without regard to case. If the template declares no such data set, the
    // columns stay empty as the callers pass them.
    for (const print::DatasetDecl &d : report.templ().datasets)
        if (d.name.compare(datasetName, Qt::CaseInsensitive) == 0)
            data.columns = d.columns;
    report.bindDataset(datasetName, data);
    return report;
}

print::Report statementReport(const QString &templatesDir, const QString &templateName,
                              const QString &datasetName, const QVector<QVariantMap> &rows)
{
    return loadedStatement(templatesDir, templateName, datasetName, print::DataSet{{}, rows, {}});
}

print::Report statementReport(const QString &templatesDir, const StatementLayout &layout,
                              const QVector<QVariantMap> &rows)
{
    print::Report report = statementReport(templatesDir, layout.templateName, layout.dataset, rows);
    // When the names differ or are missing, the header object keeps the text the template gave it.
    if (const QString name = commonName(rows, layout.partyField); !name.isEmpty())
        report.setText(layout.partyObject, layout.partyLabel + name);
    return report;
}

print::Report statementReport(const QString &templatesDir, const StatementLayout &layout,
                              const RowSource &rows, qint64 *rowCount)
{
    print::Report report =
        loadedStatement(templatesDir, layout.templateName, layout.dataset, print::DataSet{{}, {}, rows});
    // The party the header names: the one every row holds, found in the pass that also gives the
    // layouts their totals, so the pages read the rows only for themselves.
    QString name;
    // The flag is needed because name moves on to the latest value. With "A", "", "A" the last row
    // would look fine by itself, but the empty one has already cleared the flag for good.
    bool common = true;
    // A differing name does not end the pass, because the count and the totals need every row.
    const qint64 count = report.readSource(layout.dataset, [&](const QVariantMap &row) {
        const QString v = row.value(layout.partyField).toString();
        if (v.isEmpty() || (!name.isEmpty() && v != name))
            common = false;
        name = v;
        return true;
    });
    if (common && count > 0 && !name.isEmpty())
        report.setText(layout.partyObject, layout.partyLabel + name);
    // Written after the full pass, so a caller can tell from 0 that there is nothing to print.
    if (rowCount)
        *rowCount = count;
    return report;
}

print::Report listReport(const QString &title, const QVector<ReportColumn> &columns,
                         const QVector<QVariantMap> &rows)
{
    return buildList(title, columns, print::DataSet{{}, rows, {}});
}

// The report keeps a copy of the source and calls it later, so whatever the source refers to must
// live as long as the report is used.
print::Report listReport(const QString &title, const QVector<ReportColumn> &columns, const RowSource &rows)
{
    return buildList(title, columns, print::DataSet{{}, {}, rows});
}

} // namespace velmora::reports
