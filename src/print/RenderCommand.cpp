/*
 * Runs a report template from the command line: reads the words, fills the report, prepares it and
 * writes the outputs asked for. No file is opened until all the words have been accepted. Data,
 * texts, pictures, hidden objects and variables go in before prepare, since the prepared pages
 * hold the evaluated values. Page texts, PDF and PNG files follow in that order, and the first
 * failure ends the run with the earlier outputs left in place. Hints and messages go to err, page
 * texts to out.
 */
#include "print/RenderCommand.h"

#include "core/InputFile.h"
#include "core/UserError.h"
#include "ui/ImageFile.h"

#include "print/Renderer.h"
#include "print/Report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Cuts at the first equals sign, so "a=b=c" gives the name "a" and the value "b=c". An empty value
// ("a=") is accepted; an empty name or a missing sign is refused and leaves both targets
// untouched.
bool splitAssignment(const QString &text, QString *name, QString *value)
{
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0)
        return false;
    *name = text.left(eq);
    *value = text.mid(eq + 1);
    return true;
}

} // namespace

QString renderCommandUsage()
{
    return u"用法: velmora-admin render 模板文件 [选项]\n"
           "  --data 文件.json        数据集：{\"数据集名\": [{\"字段\": 值, ...}, ...]}\n"
           "  --pdf 输出.pdf          导出 PDF\n"
           "  --png 目录              每页导出一张 PNG（page-1.png ...）\n"
           "  --dpi N                 PNG 分辨率（默认 150）\n"
           "  --text 名称=内容        设置文本对象的内容（可多次）\n"
           "  --var 名称=值           设置报表变量（可多次）\n"
           "  --hide 名称             隐藏对象（可多次）\n"
           "  --picture 名称=图片文件 设置图片对象（可多次）\n"
           "  --date yyyy-MM-dd       [DATE] 显示的日期\n"
           "  --background            PNG 中画出不打印的背景图\n"
           "  --texts                 把每页的文本输出到标准输出\n"_s;
}

// Binds each data set as soon as it is read, so after a false return the report may already hold
// some of them; runRenderCommand then gives the report up. `error` must point to a string, because
// the shape checks write through it.
bool bindJsonData(Report &report, const QString &path, QString *error)
{
    // A regular file of a bounded size: /dev/zero or a FIFO is refused at once.
    const std::optional<QByteArray> content =
        core::InputFile::read(path, core::InputFile::DataLimit, u"数据文件"_s, error);
    if (!content)
        return false;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(*content, &parseError);
    if (doc.isNull()) {
        *error = u"数据文件“%1”不是有效的 JSON：%2（位置 %3）"_s
                     .arg(QDir::toNativeSeparators(path), parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    // A top-level list such as [] is valid JSON and gets this far, but only an object gives the
    // data sets their names.
    if (!doc.isObject()) {
        *error = u"数据文件应为对象：{\"数据集名\": [行, ...]}"_s;
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        DataSet data;
        QJsonArray rows;
        if (it.value().isArray()) {
            rows = it.value().toArray();
        } else if (it.value().isObject()) {
            // A missing "columns" or "rows" reads as an empty list, not as an error.
            const QJsonObject o = it.value().toObject();
            for (const QJsonValue &c : o.value("columns"_L1).toArray())
                data.columns << c.toString();
            rows = o.value("rows"_L1).toArray();
        } else {
            *error = u"数据集“%1”应为行的列表"_s.arg(it.key());
            return false;
        }
        data.rows.reserve(rows.size());
        for (const QJsonValue &r : std::as_const(rows)) {
            QVariantMap row;
            if (r.isObject()) {
                const QJsonObject o = r.toObject();
                for (auto f = o.begin(); f != o.end(); ++f)
                    row.insert(f.key(), f.value().toVariant());
            } else if (r.isArray()) {
                const QJsonArray a = r.toArray();
                // Values are matched to columns by position. With columns a, b, c the row [1, 2]
                // fills a and b and has no c; a fourth value would be dropped.
                for (qsizetype i = 0; i < a.size() && i < data.columns.size(); ++i)
                    row.insert(data.columns[i], a[i].toVariant());
            } else {
                *error = u"数据集“%1”的行应为对象或数组"_s.arg(it.key());
                return false;
            }
            data.rows.append(std::move(row));
        }
        // Without a list of columns the first row's fields serve, in the map's sorted order and
        // not the file's: "qty" written before "name" gives name, qty. Fields found only in later
        // rows stay in those rows but are not listed.
        if (data.columns.isEmpty() && !data.rows.isEmpty())
            data.columns = data.rows.first().keys();
        report.bindDataset(it.key(), data);
    }
    return true;
}

int runRenderCommand(const QStringList &argsIn, QTextStream &out, QTextStream &err)
{
    QStringList args = argsIn;
    if (!args.isEmpty() && args.first() == "render"_L1)
        args.removeFirst();

    QString templatePath, dataPath, pdfPath, pngDir, date;
    QList<std::pair<QString, QString>> texts, vars, pictures;
    QStringList hidden;
    int dpi = 150;
    bool dumpTexts = false, background = false;

    // Also answers --help, with an empty problem: the usage alone, on err, and exit code 2 as for
    // wrong arguments.
    auto usage = [&](const QString &problem) {
        if (!problem.isEmpty())
            err << problem << '\n';
        err << renderCommandUsage();
        err.flush();
        return 2;
    };

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next word whatever it looks like and moves `i` past it, so the loop does not
        // read it as an option: in "--pdf --png" the second word is the file name.
        auto value = [&](QString *target) {
            if (i + 1 >= args.size())
                return false;
            *target = args[++i];
            return true;
        };
        auto pair = [&](QList<std::pair<QString, QString>> *list) {
            QString v, name, val;
            if (!value(&v) || !splitAssignment(v, &name, &val))
                return false;
            list->append({name, val});
            return true;
        };
        bool ok = true;
        if (a == "--data"_L1)
            ok = value(&dataPath);
        else if (a == "--pdf"_L1)
            ok = value(&pdfPath);
        else if (a == "--png"_L1)
            ok = value(&pngDir);
        else if (a == "--text"_L1)
            ok = pair(&texts);
        else if (a == "--var"_L1)
            ok = pair(&vars);
        else if (a == "--picture"_L1)
            ok = pair(&pictures);
        else if (a == "--hide"_L1) {
            QString name;
            ok = value(&name);
            hidden << name;
        } else if (a == "--dpi"_L1) {
            QString v;
            ok = value(&v);
            // toInt overwrites ok, yet a missing value is still refused: v is then empty, which is
            // no number.
            dpi = v.toInt(&ok);
            ok = ok && dpi >= 10 && dpi <= 1200;
        } else if (a == "--date"_L1) {
            // Checked with the same format that converts it further down, so that conversion
            // yields a valid date.
            ok = value(&date) && QDate::fromString(date, Qt::ISODate).isValid();
        } else if (a == "--texts"_L1)
            dumpTexts = true;
        else if (a == "--background"_L1)
            background = true;
        else if (a == "--help"_L1 || a == "-h"_L1)
            return usage({});
        else if (a.startsWith(u'-') || !templatePath.isEmpty())
            return usage(u"无法识别的参数：%1"_s.arg(a));
        else
            templatePath = a;
        if (!ok)
            return usage(u"参数 %1 缺少或带有无效的值"_s.arg(a));
    }
    if (templatePath.isEmpty())
        return usage(u"缺少模板文件"_s);
    if (pdfPath.isEmpty() && pngDir.isEmpty() && !dumpTexts)
        return usage(u"请指定 --pdf、--png 或 --texts"_s);

    auto fail = [&](const QString &message) {
        err << message << '\n';
        err.flush();
        return 1;
    };

    if (!QFileInfo::exists(templatePath))
        return fail(u"找不到报表模板“%1”"_s.arg(QDir::toNativeSeparators(templatePath)));
    Report report;
    if (!report.load(templatePath))
        return fail(report.errorString());
    QString error;
    if (!dataPath.isEmpty() && !bindJsonData(report, dataPath, &error))
        return fail(error);
    // A name the template lacks only brings a hint and does not change the exit code; a picture
    // that cannot be read ends the run.
    for (const auto &[name, text] : std::as_const(texts))
        if (!report.setText(name, text))
            err << u"提示：模板中没有对象“%1”"_s.arg(name) << '\n';
    for (const auto &[name, file] : std::as_const(pictures)) {
        // With no base folder given, a relative path is taken from the working directory. A
        // picture beyond the loader's size limits also comes back null.
        const QImage image = Renderer::loadPicture(file, {});
        if (image.isNull())
            return fail(u"无法读取图片“%1”"_s.arg(QDir::toNativeSeparators(file)));
        if (!report.setPicture(name, image))
            err << u"提示：模板中没有对象“%1”"_s.arg(name) << '\n';
    }
    for (const QString &name : std::as_const(hidden))
        report.setVisible(name, false); // objects the template does not hold are skipped
    for (const auto &[name, value] : std::as_const(vars))
        report.setVariable(name, value);
    // The option carries only a day, so the time is set to noon.
    if (!date.isEmpty())
        report.setPrintDateTime(QDateTime(QDate::fromString(date, Qt::ISODate), QTime(12, 0)));

    if (!report.prepare())
        return fail(report.errorString());
    // What had to be shrunk or marked to fit its box, for whoever checks a layout.
    for (const QString &line : report.fitReport().describe())
        err << u"提示："_s << line << '\n';

    if (dumpTexts) {
        for (int i = 0; i < report.pageCount(); ++i) {
            const PreparedPage *page = report.page(i);
            if (!page)
                return fail(report.errorString());
            out << "--- page " << page->number << '\n';
            for (const QString &line : page->textLines())
                out << line << '\n';
        }
        // Flushed before the export, so the texts are handed over even when a later output fails.
        out.flush();
    }
    if (!pdfPath.isEmpty() && !report.exportPdf(pdfPath))
        return fail(report.errorString());
    if (!pngDir.isEmpty()) {
        if (!QDir().mkpath(pngDir))
            return fail(u"无法创建目录“%1”"_s.arg(QDir::toNativeSeparators(pngDir)));
        for (int i = 0; i < report.pageCount(); ++i) {
            const QString file = QDir(pngDir).filePath(u"page-%1.png"_s.arg(i + 1));
            const QImage image = report.renderPage(i, dpi, background);
            if (image.isNull())
                return fail(u"第 %1 页在 %2 dpi 下太大，无法生成图片"_s.arg(i + 1).arg(dpi));
            // A failed write is thrown, not returned; here it becomes the same message and exit
            // code 1 as the other failures. Pages already written stay.
            try {
                ui::writePngFile(image, file);
            } catch (const core::UserError &e) {
                return fail(e.message());
            }
        }
    }
    err.flush();
    return 0;
}

} // namespace velmora::print
