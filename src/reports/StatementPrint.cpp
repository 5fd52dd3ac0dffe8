#include "reports/StatementPrint.h"

#include "core/UserError.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace velmora::reports {

namespace {

const QString Caption = u"信息"_s;

// The one name every row holds in `field`; empty when the rows name none or several.
QString commonName(const QVector<QVariantMap> &rows, const QString &field)
{
    QString name;
    for (const QVariantMap &row : rows) {
        const QString v = row.value(field).toString();
        if (v.isEmpty() || (!name.isEmpty() && v != name))
            return {};
        name = v;
    }
    return name;
}

} // namespace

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
    bool bad = templateName.trimmed().isEmpty() || templateName.startsWith(u'.');
    for (const QChar c : templateName)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            bad = true;
    if (bad)
        throw core::UserError(u"报表名称“%1”不能用作文件名!"_s.arg(templateName), Caption);
    return QDir(templatesDir).filePath(templateName + u".fr3"_s);
}

print::Report statementReport(const QString &templatesDir, const QString &templateName,
                              const QString &datasetName, const QVector<QVariantMap> &rows)
{
    print::Report report;
    if (!report.load(statementTemplatePath(templatesDir, templateName)))
        throw core::UserError(report.errorString(), Caption, core::UserError::Icon::Error);
    QStringList columns;
    for (const print::DatasetDecl &d : report.templ().datasets)
        if (d.name.compare(datasetName, Qt::CaseInsensitive) == 0)
            columns = d.columns;
    report.bindDataset(datasetName, rows, columns);
    return report;
}

print::Report statementReport(const QString &templatesDir, const StatementLayout &layout,
                              const QVector<QVariantMap> &rows)
{
    print::Report report = statementReport(templatesDir, layout.templateName, layout.dataset, rows);
    if (const QString name = commonName(rows, layout.partyField); !name.isEmpty())
        report.setText(layout.partyObject, layout.partyLabel + name);
    return report;
}

} // namespace velmora::reports
