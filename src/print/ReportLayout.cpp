/*
 * Lays a template's bands and the bound rows out into pages of placed objects. Engine walks one
 * template page at a time: it builds a band away from the page (texts evaluated, boxes stretched,
 * long texts fitted), then puts it at the cursor, closing the page with its footers and opening
 * another when a body band does not fit below earlier body content. Held rows are read by index,
 * source rows as they arrive, with totals from a pass of their own. The ReportLayout functions
 * differ in where finished pages go: a full list, a sink or a window of pages. Until the page
 * count is known a mark stands in for it, and limits leave the engine as exceptions that become an
 * error text.
 */
#include "print/ReportLayout.h"

#include "print/Barcode.h"
#include "print/Expression.h"
#include "print/Renderer.h"
#include "print/Report.h"
#include "print/TextFitter.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

namespace {

// Stands in for the page count until the last page is known.
const QString &totalPagesMark()
{
    // U+E000 lies in Unicode's Private Use Area, so ordinary report text will hardly contain this
    // sequence by chance.
    static const QString mark = u"\uE000TOTALPAGES\uE000"_s;
    return mark;
}

// These are thrown from deep inside the layout, often while a data set's source is handing over a
// row, so they unwind through the source's code and it must let them pass. The two limits end up
// in withinLimits as an error text; Stop is caught in layOut and counts as success.
struct PageLimit {};
struct MemoryLimit {};
struct Stop {}; // the pages asked for are laid out

// What one placed object costs in memory, roughly: the object, its text and the allocator's share.
qint64 costOf(const PlacedObject &p)
{
    // A text of 10 characters adds 20 bytes to the fixed part. Pictures are not counted here.
    return qint64(sizeof(PlacedObject)) + 48 + p.value.size() * qint64(sizeof(QChar));
}

// What the texts of a band depend on besides the template. `pageFooter` turns sums and counts from
// the whole data set to the rows of the current page, and `dataset` serves a line number that
// names no data set.
struct BandContext {
    const Band *band = nullptr;
    const DataSet *dataset = nullptr; // the data set a MasterData band repeats
    bool pageFooter = false;
};

// Built apart from the page, so a band can be measured, thrown away and built again after a page
// break without leaving objects, memory cost or fit notes behind.
struct PlacedBand {
    QVector<PlacedObject> objects; // rectangles relative to the band's top-left
    double height = 0;
    QVector<FitNote> fits; // its texts shrunk or marked; the page is set when the band is put
};

// Made for a single run: counters and caches are not reset for another. Several caches are keyed
// by the addresses of template objects and data sets, and the input is held by reference, so the
// template and the bound data must stay unchanged and in place while an engine lives.
class Engine {
  public:
    // With a sink, each finished page is handed to it and not kept; totalPages is then the
    // count of a first pass (or empty in that first pass).
    Engine(const ReportLayout::Input &in, QVector<PreparedPage> *pages,
           const ReportLayout::PageSink *sink = nullptr, QString totalPages = {}, FitReport *fits = nullptr,
           bool fitTexts = true)
        : m_in(in), m_pages(pages), m_sink(sink), m_total(std::move(totalPages)), m_fits(fits),
          m_fitTexts(fitTexts)
    {
        // Entered both ways, so a template that writes the alias finds data bound under the name,
        // and the other way round.
        for (const DatasetDecl &d : in.tmpl->datasets) {
            if (d.alias.isEmpty())
                continue;
            m_otherName.insert(d.alias, d.name);
            m_otherName.insert(d.name, d.alias);
        }
        for (const VariableDecl &v : in.tmpl->variables)
            m_defaults.insert(v.name, v.value);
    }

    void run()
    {
        for (const ReportPage &page : m_in.tmpl->pages)
            runPage(page);
        if (m_sink) {
            // Other pages are handed over when the next one starts; the last has no successor. The
            // mark is left alone on this path, because a stream was given the count and layOut
            // fills it in afterwards.
            handOver();
            return;
        }
        const QString total = QString::number(m_pages->size());
        for (PreparedPage &p : *m_pages)
            for (PlacedObject &o : p.objects)
                if (o.value.contains(totalPagesMark())) {
                    o.value.replace(totalPagesMark(), total);
                    // fit() passed over these texts while the mark was in them. The whole text is
                    // given as one number span, so it may shrink but is not cut, and without a
                    // notes list it does not reach the fit report.
                    if (o.kind() == ObjectKind::Text)
                        fit(o, {{0, o.value.size(), true}}, nullptr);
                }
    }

  private:
    // ---- data -------------------------------------------------------------------------------

    const DataSet *dataset(const QString &name)
    {
        if (name.isEmpty())
            return nullptr;
        // A name that matched nothing is remembered as nullptr as well, so the scan over the bound
        // names runs once per name.
        auto cached = m_datasetCache.constFind(name);
        if (cached != m_datasetCache.constEnd())
            return cached.value();
        const DataSet *found = nullptr;
        auto it = m_in.datasets->constFind(name);
        if (it != m_in.datasets->constEnd())
            found = &it.value();
        else if (const QString other = m_otherName.value(name); !other.isEmpty()) {
            it = m_in.datasets->constFind(other);
            if (it != m_in.datasets->constEnd())
                found = &it.value();
        }
        if (!found) {
            // Data set names are matched without regard to case, as the old engine did.
            for (auto i = m_in.datasets->constBegin(); i != m_in.datasets->constEnd(); ++i)
                if (i.key().compare(name, Qt::CaseInsensitive) == 0) {
                    found = &i.value();
                    break;
                }
        }
        m_datasetCache.insert(name, found);
        return found;
    }

    static QVariant fieldOf(const QVariantMap &row, const QString &field)
    {
        // The exact key wins. Otherwise the map is walked in key order, so for the field "name" a
        // row with both "NAME" and "Name" gives "NAME", as capitals sort first. A missing field
        // gives an invalid QVariant.
        auto it = row.constFind(field);
        if (it != row.constEnd())
            return it.value();
        for (auto i = row.constBegin(); i != row.constEnd(); ++i)
            if (i.key().compare(field, Qt::CaseInsensitive) == 0)
                return i.value();
        return {};
    }

    // 0 before the data set's band has started, which makes earlier bands read the first row;
    // afterwards it stays at the last row printed.
    int currentRow(const DataSet *ds) const { return m_currentRow.value(ds, 0); }

    static bool streamed(const DataSet *ds) { return ds && bool(ds->source); }

    // The fields the template adds up ([SUM(ds."f")]), by the data set's name as written.
    const QVector<std::pair<QString, QString>> &summedFields()
    {
        // A flag rather than a test for an empty list, since a template without sums would
        // otherwise be walked again on each call. Hidden bands and objects are included in the
        // walk.
        if (!m_summedKnown) {
            m_summedKnown = true;
            for (const ReportPage &page : m_in.tmpl->pages)
                for (const Band &band : page.bands)
                    for (const ReportObject &o : band.objects)
                        for (const ExprPart &p : std::as_const(compiled(o).text.parts))
                            if (p.kind == ExprPart::Kind::Sum && !m_summed.contains({p.dataset, p.field}))
                                m_summed.append({p.dataset, p.field});
        }
        return m_summed;
    }

    // A source data set's first row, count and sums, from one pass over it; `see` gets each row
    // of that pass too.
    const SourceTotals &totals(const DataSet *ds, const DataSet::RowSink &see = {})
    {
        auto known = m_sourceTotals.constFind(ds);
        if (known != m_sourceTotals.constEnd())
            return *known.value();
        QVector<QString> fields;
        for (const auto &[name, field] : summedFields())
            if (dataset(name) == ds && !fields.contains(field))
                fields << field;
        // Kept by the report from an earlier layout: good while it holds every field summed now.
        const QString bound = boundName(ds);
        SourceTotals *t = nullptr;
        if (m_in.sourceTotals && !bound.isEmpty()) {
            auto kept = m_in.sourceTotals->find(bound);
            // A caller that wants to see the rows forces a new pass, because kept totals hold the
            // first row and the sums but not the rows themselves.
            if (kept != m_in.sourceTotals->end() && !see &&
                std::all_of(fields.cbegin(), fields.cend(),
                            [&](const QString &f) { return kept->second.sums.contains(f); }))
                return *m_sourceTotals.insert(ds, &kept->second).value();
            t = &(*m_in.sourceTotals)[bound];
        } else {
            t = &m_ownTotals[ds];
        }
        *t = {};
        // Entered before reading, so that a source without rows still leaves a zero for each
        // field. The check for kept totals then passes next time and the source is not read again
        // for nothing.
        for (const QString &f : std::as_const(fields))
            t->sums.insert(f, 0);
        ds->source([&](const QVariantMap &row) {
            if (t->count++ == 0)
                t->first = row;
            for (const QString &f : std::as_const(fields))
                t->sums[f] += Expression::toNumber(fieldOf(row, f));
            if (see)
                see(row); // the totals need every row, whatever it answers
            return true;
        });
        m_sourceTotals.insert(ds, t);
        return *t;
    }

    QString boundName(const DataSet *ds) const
    {
        // The report's cache outlives this engine and goes by bound name, while the engine knows
        // data sets by address, hence the search back from address to key.
        for (auto it = m_in.datasets->constBegin(); it != m_in.datasets->constEnd(); ++it)
            if (&it.value() == ds)
                return it.key();
        return {};
    }

  public:
    qint64 readSource(const QString &name, const DataSet::RowSink &see)
    {
        auto it = m_in.datasets->constFind(name);
        if (it == m_in.datasets->constEnd() || !streamed(&it.value()))
            return 0;
        // totals() answers from what the engine already knows without calling `see`, so this needs
        // an engine that has not read the data set yet. ReportLayout::readSource makes a new one
        // per call.
        return totals(&it.value(), see).count;
    }

  private:
    // The row an expression of `ds` reads now: the one printed, before its band the first, after
    // it the last; nullptr when there is none.
    const QVariantMap *rowOf(const DataSet *ds)
    {
        if (!ds)
            return nullptr;
        if (streamed(ds)) {
            // The entry appears with the first row printed and stays at the last one when the band
            // is done. Before that the first row comes from totals(), which may have to read the
            // whole source once.
            auto it = m_current.constFind(ds);
            if (it != m_current.constEnd())
                return &it.value();
            const SourceTotals &t = totals(ds);
            return t.count > 0 ? &t.first : nullptr;
        }
        const int row = currentRow(ds);
        return row >= 0 && row < ds->rows.size() ? &ds->rows[row] : nullptr;
    }

    // A source data set's rows are not held: what the page footers add up is added as they are placed.
    void addToPage(const DataSet *ds, const QVariantMap &row, double sign)
    {
        for (const auto &[name, field] : summedFields())
            if (dataset(name) == ds)
                m_pageSums[{ds, field}] += sign * Expression::toNumber(fieldOf(row, field));
        // `sign` is 1 when a row is placed and -1 when a summary takes it off the page again, so
        // rows and sums move together.
        m_pageRows[ds] += int(sign);
    }

    double sum(const DataSet *ds, const QString &field, bool pageOnly)
    {
        if (!ds)
            return 0;
        if (streamed(ds))
            return pageOnly ? m_pageSums.value({ds, field}) : totals(ds).sums.value(field);
        if (pageOnly) {
            // A data set with no row on this page gets the range 0 to -1, which the loop skips, so
            // the page sum is 0.
            const auto range = m_pageRange.value(ds, {0, -1});
            double s = 0;
            for (int i = range.first; i <= range.second && i < ds->rows.size(); ++i)
                s += Expression::toNumber(fieldOf(ds->rows[i], field));
            return s;
        }
        const auto key = std::make_pair(ds, field);
        auto it = m_reportSums.constFind(key);
        if (it != m_reportSums.constEnd())
            return it.value();
        double s = 0;
        for (const QVariantMap &row : ds->rows)
            s += Expression::toNumber(fieldOf(row, field));
        m_reportSums.insert(key, s);
        return s;
    }

    // An object's text compiled, with the data set each part names found once: looking a data
    // set up by name for every field of every row costs a statement more than its layout.
    struct Compiled {
        CompiledText text;
        QVector<const DataSet *> datasets; // per part
    };

    const Compiled &compiled(const ReportObject &o)
    {
        auto it = m_compiled.constFind(&o);
        if (it == m_compiled.constEnd()) {
            Compiled c{Expression::compile(o.text), {}};
            for (const ExprPart &p : std::as_const(c.text.parts))
                c.datasets << dataset(p.dataset);
            it = m_compiled.insert(&o, std::move(c));
        }
        return it.value();
    }

    // The object's text with its expressions replaced. *spans, when given, gets where the values
    // stand in it and which of them are numbers (never cut); a text set by the program is one
    // value.
    QString evaluate(const ReportObject &o, const BandContext &ctx, TextFitter::Spans *spans = nullptr)
    {
        const Compiled &c = compiled(o);
        if (c.text.isLiteral()) {
            if (spans && !o.text.isEmpty())
                spans->append({0, o.text.size(), TextFitter::isNumberText(o.text)});
            return o.text;
        }
        bool anyValue = false;
        QString out;
        for (qsizetype i = 0; i < c.text.parts.size(); ++i) {
            const ExprPart &p = c.text.parts[i];
            const DataSet *named = c.datasets[i];
            const qsizetype before = out.size();
            switch (p.kind) {
            case ExprPart::Kind::Literal:
                out += p.text;
                break;
            case ExprPart::Kind::Field: {
                if (const QVariantMap *row = rowOf(named))
                    out += Expression::formatValue(fieldOf(*row, p.field), o.format);
                break;
            }
            case ExprPart::Kind::Sum: {
                const DataSet *ds = named;
                out += Expression::formatValue(sum(ds, p.field, ctx.pageFooter), o.format);
                break;
            }
            case ExprPart::Kind::Count: {
                const DataSet *ds = named;
                qsizetype n = 0;
                if (streamed(ds)) {
                    n = ctx.pageFooter ? m_pageRows.value(ds) : totals(ds).count;
                } else if (ds && ctx.pageFooter) {
                    // Both ends belong to the range: rows 5 to 9 give 5, and the default 0 to -1
                    // gives 0.
                    const auto range = m_pageRange.value(ds, {0, -1});
                    n = range.second - range.first + 1;
                } else if (ds) {
                    n = ds->rows.size();
                }
                out += QString::number(n);
                break;
            }
            case ExprPart::Kind::Page:
                out += QString::number(m_pageCount);
                break;
            case ExprPart::Kind::TotalPages:
                // With no count given, the mark goes into the text and is replaced once the layout
                // has ended.
                out += m_total.isEmpty() ? totalPagesMark() : m_total;
                break;
            case ExprPart::Kind::Date:
                out += o.format.kind == DisplayFormat::Kind::Date && !o.format.pattern.isEmpty()
                           ? m_in.now.date().toString(o.format.pattern)
                           : m_in.now.date().toString(u"yyyy-MM-dd"_s);
                break;
            case ExprPart::Kind::Time:
                out += m_in.now.time().toString(u"HH:mm:ss"_s);
                break;
            case ExprPart::Kind::Line: {
                const DataSet *ds = p.dataset.isEmpty() ? ctx.dataset : named;
                // Row indexes start at 0 and printed line numbers at 1. Outside a data set the
                // line number is 1.
                out += QString::number(ds ? currentRow(ds) + 1 : 1);
                break;
            }
            case ExprPart::Kind::Variable: {
                // A variable set by the program wins over the template's default; a name found in
                // neither prints nothing.
                auto it = m_in.variables->constFind(p.text);
                if (it != m_in.variables->constEnd())
                    out += Expression::formatValue(it.value(), o.format);
                else if (auto d = m_defaults.constFind(p.text); d != m_defaults.constEnd())
                    out += Expression::formatValue(d.value(), o.format);
                break;
            }
            }
            if (p.kind != ExprPart::Kind::Literal && out.size() > before) {
                anyValue = true;
                // The page count is flagged as a number by its kind, because the mark that may
                // stand here consists of letters and private characters rather than digits.
                if (spans)
                    spans->append({before, out.size(),
                                   p.kind == ExprPart::Kind::TotalPages ||
                                       TextFitter::isNumberText(QStringView(out).mid(before))});
            }
        }
        // Fixed wording disappears together with its values: a label followed by a field that is
        // empty prints nothing, instead of a label with nothing behind it. Text without
        // expressions has returned earlier and is not affected.
        if (o.blankWhenEmpty && !anyValue) {
            if (spans)
                spans->clear();
            return {};
        }
        return out;
    }

    // One shared copy of each template object per preparation.
    const std::shared_ptr<const ReportObject> &shared(const ReportObject &o)
    {
        auto it = m_shared.find(&o);
        // The placed objects share this copy, so a column repeated over thousands of rows costs
        // one template object, and finished pages do not depend on the template's own objects.
        if (it == m_shared.end())
            it = m_shared.insert(&o, std::make_shared<const ReportObject>(o));
        return it.value();
    }

    QImage picture(const QString &file)
    {
        // Whatever loadPicture returns is kept, so a file used on many rows is loaded once per
        // engine.
        auto it = m_pictures.constFind(file);
        if (it == m_pictures.constEnd())
            it = m_pictures.insert(file, Renderer::loadPicture(file, m_in.tmpl->baseDir));
        return it.value();
    }

    // ---- bands ------------------------------------------------------------------------------

    PlacedBand build(const Band &band, const BandContext &ctx)
    {
        PlacedBand out;
        out.height = band.height;
        out.objects.reserve(band.objects.size());
        m_spans.clear();
        for (const ReportObject &o : band.objects) {
            if (!o.visible)
                continue;
            PlacedObject p;
            p.source = shared(o);
            p.pageRect = o.rect;
            p.band = band.name;
            TextFitter::Spans spans;
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                p.value = evaluate(o, ctx, o.kind == ObjectKind::Text ? &spans : nullptr);
            // Hidden objects add to neither list, so index i here stays the index of the same
            // object in `out.objects`, which the fitting loop at the end relies on.
            m_spans.append(std::move(spans));
            if (o.kind == ObjectKind::Picture)
                p.picture = o.image.isNull() && !o.pictureFile.isEmpty() ? picture(o.pictureFile) : o.image;
            if (o.kind == ObjectKind::Barcode)
                p.barcodeError = !Barcode::encode(o.barcodeType, p.value).ok();
            out.objects.append(std::move(p));
        }
        // The three loops must run in this order: texts grow the band, then objects tied to the
        // band take its final height, then texts are fitted to final boxes. In a band of 8 mm, a
        // text at 1 mm that needs 12 mm makes the band 13 mm high, and a ToBand frame at 0 mm
        // becomes 13 mm too.
        if (band.stretch) {
            for (PlacedObject &p : out.objects) {
                const ReportObject &o = *p.source;
                if (o.kind != ObjectKind::Text || o.stretch != StretchMode::Fit)
                    continue;
                const double needed = textHeight(o, p.value, p.pageRect.width());
                // A box grows but does not shrink, and ends at ten body heights: with a body of
                // 250 mm, at 2500 mm. The band's height follows the lowest stretched box.
                if (needed > p.pageRect.height())
                    p.pageRect.setHeight(std::min(needed, 10 * pageBodyHeight()));
                out.height = std::max(out.height, p.pageRect.bottom());
            }
        }
        // Lines are left out, as their rectangle gives their direction and length rather than an
        // area to fill.
        for (PlacedObject &p : out.objects)
            if (p.source->stretch == StretchMode::ToBand && p.source->kind != ObjectKind::Line)
                p.pageRect.setHeight(std::max(0.0, out.height - p.pageRect.top()));
        // A stretched text that reached the limit of ten body heights may still be too long, so it
        // is fitted like one in a fixed box.
        for (qsizetype i = 0; i < out.objects.size(); ++i) {
            const PlacedObject &p = out.objects[i];
            // A text that stretches its band has grown to its lines already.
            if (p.kind() != ObjectKind::Text || (band.stretch && p.source->stretch == StretchMode::Fit &&
                                                 p.pageRect.height() < 10 * pageBodyHeight()))
                continue;
            fit(out.objects[i], m_spans[i], m_fits ? &out.fits : nullptr);
        }
        return out;
    }

    // Shrinks or marks a text too long for its box, once per text and box: a statement repeats
    // its dates, customers and amounts down thousands of rows.
    void fit(PlacedObject &p, const TextFitter::Spans &spans, QVector<FitNote> *notes)
    {
        // The counting pass of a stream places nothing; a page count still to come is fitted
        // when it is known.
        if (!m_fitTexts || p.value.isEmpty() || p.value.contains(totalPagesMark()))
            return;
        const ReportObject &o = *p.source;
        if (m_fitter.plainlyFits(o, p.value, p.pageRect.size()))
            return;
        QHash<QString, TextFitter::Result> &known =
            m_fitted[FitKey{&o, p.pageRect.width(), p.pageRect.height(), TextFitter::holdsNumber(spans)}];
        auto it = known.constFind(p.value);
        if (it == known.constEnd()) {
            // The cache is emptied as a whole when full, which keeps memory bounded for a column
            // whose texts hardly repeat. The limit holds per object, box size and number flag, not
            // for the engine as a whole.
            if (known.size() >= MaxKnownHeights)
                known.clear();
            it = known.insert(p.value, m_fitter.fit(o, p.value, p.pageRect.size(), spans));
        }
        const TextFitter::Result &r = it.value();
        if (r.fit == TextFit::Fits)
            return;
        p.fit = r.fit;
        p.fontSize = float(r.fontSize);
        // Noted before the value is replaced below, so the report shows the full text and not the
        // cut one. The page 0 is a placeholder that put() fills in.
        if (notes)
            notes->append({0, o.name, p.value, r.fit, r.fontSize});
        if (r.fit == TextFit::Marked)
            p.value = r.text;
    }

    // The height a stretching text needs, measured once per text: a statement repeats its
    // customers and products down thousands of rows.
    double textHeight(const ReportObject &o, const QString &text, double width)
    {
        QHash<QString, double> &known = m_textHeights[std::make_pair(&o, width)];
        auto it = known.constFind(text);
        if (it != known.constEnd())
            return it.value();
        if (known.size() >= MaxKnownHeights)
            known.clear();
        const double h = Renderer::textHeightMm(o, text, width);
        known.insert(text, h);
        return h;
    }
    static constexpr qsizetype MaxKnownHeights = 20000;

    // At least 1 mm, so that margins and footers which use up the sheet do not turn the stretch
    // limit into zero or less.
    double pageBodyHeight() const { return std::max(1.0, m_bodyBottom - m_contentTop); }

    // Appends a built band at the cursor; returns the index of its first object.
    qsizetype put(PlacedBand &&b)
    {
        PreparedPage &page = m_pages->last();
        const qsizetype first = page.objects.size();
        const QPointF offset(m_contentLeft, m_cursor);
        const int instance = m_bandInstance++;
        for (PlacedObject &p : b.objects) {
            // Taken from the value as placed. handOver() works the cost out again from the same
            // value, so text changed in between would throw the count off.
            m_bytes += costOf(p);
            p.pageRect.translate(offset);
            p.bandInstance = instance;
            page.objects.append(std::move(p));
        }
        // Checked after the band has been added, so the limit can be passed by up to one band
        // before the layout stops.
        if (m_bytes > m_in.maxBytes)
            throw MemoryLimit{};
        m_cursor += b.height;
        if (m_fits) {
            for (FitNote &note : b.fits) {
                // Counted here and not in build(), since a built band may be dropped and built
                // again after a page break. The counters go on when the list of notes is full,
                // which lets describe() tell how many are not listed.
                ++(note.fit == TextFit::Shrunk ? m_fits->shrunk : m_fits->marked);
                if (m_fits->notes.size() < FitReport::MaxNotes) {
                    note.page = m_pageCount;
                    m_fits->notes.append(std::move(note));
                }
            }
        }
        return first;
    }

    // The tolerance absorbs rounding from adding up heights: 0.1 + 0.2 comes out slightly above
    // 0.3, and a row that exactly fills the page would otherwise move to the next one.
    bool fits(double height) const { return m_cursor + height <= m_bodyBottom + 1e-6; }

    void startPage()
    {
        // Tested before the page is made: with a limit of 20000, page 20000 is still laid out and
        // the next one throws.
        if (m_pageCount >= m_in.maxPages)
            throw PageLimit{};
        // Every page before this one is final now.
        if (m_sink)
            handOver();
        PreparedPage page;
        page.number = ++m_pageCount;
        page.size = m_page->pageSize();
        page.feed = m_page->feed;
        page.background = m_background;
        m_pages->append(std::move(page));
        ++m_pageInSection;
        m_bandInstance = 0;
        m_cursor = m_contentTop;
        // What follows belongs to a single page, so the old page's footers must have been built
        // before this point. Resetting m_lastData also prevents a summary from carrying a row that
        // stands on an earlier page.
        m_pageRange.clear();
        m_pageSums.clear();
        m_pageRows.clear();
        m_lastData = {};
        m_hasBody = false;
        if (m_pageInSection == 1)
            for (const Band *b : m_titles)
                put(build(*b, {b, nullptr, false}));
        for (const Band *b : m_headers) {
            if (m_pageInSection == 1 && !b->printOnFirstPage)
                continue;
            // Whether this page will be the last is not known yet, so the header is placed anyway
            // and the position of its objects remembered for finishPage().
            const qsizetype first = put(build(*b, {b, nullptr, false}));
            if (!b->printOnLastPage)
                m_headerSpans.append({m_pageCount, first, m_pages->last().objects.size()});
        }
    }

    void finishPage(bool last)
    {
        // Footers stack downward from the end of the body. put() works at m_cursor, so the body's
        // cursor is saved and restored around it. With the body ending at 273 mm, footers of 8 and
        // 6 mm start at 273 and 281 mm.
        double y = m_bodyBottom;
        for (const Band *b : m_footers) {
            const bool skip = (last && !b->printOnLastPage) || (m_pageInSection == 1 && !b->printOnFirstPage);
            // A footer that is skipped still takes its height as an empty band, so the footers
            // below it stay at the same place on every page.
            PlacedBand built = skip ? PlacedBand{{}, b->height, {}} : build(*b, {b, nullptr, true});
            const double saved = m_cursor;
            m_cursor = y;
            built.height = b->height; // footers keep their place; a stretched one may overflow downward
            put(std::move(built));
            y = m_cursor;
            m_cursor = saved;
        }
        if (last) {
            // Page headers that must not show on the last page.
            for (const auto &span : std::as_const(m_headerSpans))
                if (span.page == m_pageCount) {
                    auto &objects = m_pages->last().objects;
                    objects.remove(span.from, span.to - span.from);
                }
        }
    }

    void newPage()
    {
        // The footers come first: they need this page's sums and row range, which startPage()
        // clears, and with a sink startPage() also hands the page away.
        finishPage(false);
        startPage();
    }

    // Places a body band (data row or summary), breaking the page first when it does not fit.
    void placeBody(const Band &band, const BandContext &ctx)
    {
        PlacedBand built = build(band, ctx);
        // Without body content on the page no break is made, even for a band that does not fit. A
        // band higher than a whole page would otherwise open new pages until the page limit;
        // instead it is placed and runs past the body.
        if ((band.startNewPage && m_hasBody) || (!fits(built.height) && m_hasBody)) {
            newPage();
            if (ctx.dataset || !band.dataset.isEmpty() || band.kind != BandKind::MasterData)
                built = build(band, ctx); // page-dependent texts ([PAGE]) of the new page
        }
        const double y = m_cursor;
        const qsizetype first = put(std::move(built));
        m_hasBody = true;
        if (band.kind == BandKind::MasterData) {
            // Remembers where the row's objects stand in the page's list, so that placeSummary()
            // can lift them out again.
            m_lastData = {first,       m_pages->last().objects.size(),
                          y,           m_cursor - y,
                          ctx.dataset, ctx.dataset ? currentRow(ctx.dataset) : -1};
            if (streamed(ctx.dataset)) {
                m_lastRow = m_current.value(ctx.dataset);
                addToPage(ctx.dataset, m_lastRow, 1);
            } else if (ctx.dataset) {
                // The first row on a page starts from an empty range: row 12 begins as 12 to 11
                // and becomes 12 to 12, and row 13 then makes it 12 to 13.
                auto range = m_pageRange.value(ctx.dataset, {m_lastData.row, m_lastData.row - 1});
                range.second = m_lastData.row;
                if (range.first > range.second)
                    range.first = range.second;
                m_pageRange.insert(ctx.dataset, range);
            }
        }
    }

    void placeSummary(const Band &band)
    {
        // Built to learn its height and then dropped. placeBody() builds it anew, after a possible
        // page break, so its page number belongs to the page it lands on.
        PlacedBand built = build(band, {&band, nullptr, false});
        if (band.keepWithData && !fits(built.height) && m_lastData.to > m_lastData.from &&
            m_lastData.y > m_bodyTopAfterHeaders + 1e-6) {
            // Carry the last data row over, so the totals never stand alone on a page.
            PreparedPage &page = m_pages->last();
            QVector<PlacedObject> carried(page.objects.begin() + m_lastData.from,
                                          page.objects.begin() + m_lastData.to);
            page.objects.remove(m_lastData.from, m_lastData.to - m_lastData.from);
            m_cursor = m_lastData.y;
            // Copied because newPage() clears m_lastData, and the row's place and data set are
            // still needed after it.
            const LastData moved = m_lastData;
            const QVariantMap movedRow = m_lastRow;
            // The row must leave the old page's figures before newPage() builds the footers. With
            // rows 0 to 9 on the page and row 9 carried, the old footer counts 9 rows and the new
            // page starts with the range 9 to 9.
            if (streamed(moved.dataset)) {
                addToPage(moved.dataset, movedRow, -1);
            } else if (moved.dataset) {
                auto range = m_pageRange.value(moved.dataset);
                range.second = moved.row - 1;
                m_pageRange.insert(moved.dataset, range);
            }
            newPage();
            // The objects already have page coordinates, so a vertical shift is enough: a row at
            // 250 mm going to a cursor at 30 mm moves by -220 mm.
            const double dy = m_cursor - moved.y;
            const int instance = m_bandInstance++;
            // These objects bypass put() on purpose: their cost was counted when they were first
            // placed and has not been given back, since they had left the old page before it was
            // handed over. They need a new instance number because numbering starts again on each
            // page.
            for (PlacedObject &p : carried) {
                p.pageRect.translate(0, dy);
                p.bandInstance = instance;
                m_pages->last().objects.append(std::move(p));
            }
            m_cursor += moved.height;
            m_hasBody = true;
            if (streamed(moved.dataset))
                addToPage(moved.dataset, movedRow, 1);
            else if (moved.dataset)
                m_pageRange.insert(moved.dataset, {moved.row, moved.row});
        }
        placeBody(band, {&band, nullptr, false});
    }

    void runPage(const ReportPage &page)
    {
        m_page = &page;
        // A picture set in memory goes before the background file. It is loaded once per template
        // page and shared by the pages made from it.
        m_background = page.background.isNull()
                           ? Renderer::loadPicture(page.backgroundFile, m_in.tmpl->baseDir)
                           : page.background;
        const QSizeF sheet = page.pageSize();
        m_contentLeft = page.margins.left();
        m_contentTop = page.margins.top();
        m_titles.clear();
        m_headers.clear();
        m_footers.clear();
        QVector<const Band *> data, summaries;
        double footerHeight = 0;
        for (const Band &b : page.bands) {
            if (!b.visible)
                continue;
            // Sorting by kind fixes the printing order whatever the order in the template: titles
            // and headers, then data bands, then summaries. Hidden bands were skipped above, so a
            // hidden footer reserves no space.
            switch (b.kind) {
            case BandKind::ReportTitle:
                m_titles << &b;
                break;
            case BandKind::PageHeader:
                m_headers << &b;
                break;
            case BandKind::MasterData:
                data << &b;
                break;
            case BandKind::PageFooter:
                m_footers << &b;
                footerHeight += b.height;
                break;
            case BandKind::ReportSummary:
                summaries << &b;
                break;
            }
        }
        // The room for the footers is taken off beforehand, skipped ones included. A sheet of 297
        // mm with a bottom margin of 10 mm and footers of 8 and 6 mm leaves a body that ends at
        // 273 mm.
        m_bodyBottom = sheet.height() - page.margins.bottom() - footerHeight;
        // Counts the pages made from this template page, while m_pageCount runs on through the
        // report. "First page" and "last page" in the band settings therefore refer to the
        // template page, not to the whole report.
        m_pageInSection = 0;
        m_headerSpans.clear();
        startPage();
        m_bodyTopAfterHeaders = m_cursor;
        for (const Band *b : data) {
            const DataSet *ds = dataset(b->dataset);
            // A data band without a data set name is printed once; one that names a data set
            // nobody bound is left out.
            if (b->dataset.isEmpty()) {
                placeBody(*b, {b, nullptr, false});
                continue;
            }
            if (!ds)
                continue;
            if (streamed(ds)) {
                int i = 0;
                ds->source([&](const QVariantMap &row) {
                    // Both the row number and the row must be set before placeBody(), as building
                    // the band reads them. The source may be started a second time from within
                    // this loop, when a text asks for totals not yet known.
                    m_currentRow.insert(ds, i++);
                    m_current.insert(ds, row);
                    placeBody(*b, {b, ds, false});
                    return true;
                });
                continue;
            }
            for (int i = 0; i < ds->rows.size(); ++i) {
                m_currentRow.insert(ds, i);
                placeBody(*b, {b, ds, false});
            }
        }
        for (const Band *b : summaries)
            placeSummary(*b);
        finishPage(true);
    }

    // Describes the data band placed last on the current page. `from` to `to` is half open, and
    // equal values mean there is nothing to carry. `row` is -1 for a band without a data set.
    struct LastData {
        qsizetype from = 0, to = 0;
        double y = 0, height = 0;
        const DataSet *dataset = nullptr;
        int row = -1;
    };
    struct HeaderSpan {
        int page; // its number
        qsizetype from, to;
    };

    // Hands the pages kept so far to the sink, giving back their share of the memory bound.
    void handOver()
    {
        // The costs are taken off before the page goes to the sink, which may move its objects
        // away. With a sink the memory limit thus applies to what is still held, not to the length
        // of the report.
        for (PreparedPage &page : *m_pages) {
            for (const PlacedObject &p : std::as_const(page.objects))
                m_bytes -= costOf(p);
            (*m_sink)(std::move(page));
        }
        m_pages->clear();
    }

    const ReportLayout::Input &m_in;
    QVector<PreparedPage> *m_pages;
    const ReportLayout::PageSink *m_sink = nullptr;
    QString m_total;
    int m_pageCount = 0;
    QHash<QString, QString> m_otherName;
    QHash<QString, QString> m_defaults;
    QHash<QString, const DataSet *> m_datasetCache;
    QHash<const DataSet *, int> m_currentRow;
    // First and last row on the current page, both included; a last row below the first means
    // none.
    QHash<const DataSet *, std::pair<int, int>> m_pageRange;
    // Source data sets: the row being printed, what the page adds up, what the whole adds up.
    QHash<const DataSet *, QVariantMap> m_current;
    QVariantMap m_lastRow;
    QHash<std::pair<const DataSet *, QString>, double> m_pageSums;
    QHash<const DataSet *, int> m_pageRows;
    QHash<const DataSet *, SourceTotals *> m_sourceTotals; // in the report's cache or m_ownTotals
    // A std::map because m_sourceTotals keeps pointers to its elements, which stay valid as it
    // grows; a QHash may move its values.
    std::map<const DataSet *, SourceTotals> m_ownTotals;
    QVector<std::pair<QString, QString>> m_summed;
    bool m_summedKnown = false;
    QHash<std::pair<const DataSet *, QString>, double> m_reportSums;
    QHash<const ReportObject *, Compiled> m_compiled;
    QHash<QString, QImage> m_pictures;
    QHash<const ReportObject *, std::shared_ptr<const ReportObject>> m_shared;
    // Keyed by object and width, then by text, as the same text needs a different height in
    // another font or a narrower box.
    QHash<std::pair<const ReportObject *, double>, QHash<QString, double>> m_textHeights;
    struct FitKey {
        const ReportObject *object;
        double width, height;
        bool number;
        bool operator==(const FitKey &) const = default;
        friend size_t qHash(const FitKey &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.object, k.width, k.height, k.number);
        }
    };
    QHash<FitKey, QHash<QString, TextFitter::Result>> m_fitted;
    TextFitter m_fitter;
    FitReport *m_fits = nullptr;
    bool m_fitTexts = true;
    QVector<TextFitter::Spans> m_spans; // per object of the band being built

    const ReportPage *m_page = nullptr;
    QImage m_background;
    QVector<const Band *> m_titles, m_headers, m_footers;
    QVector<HeaderSpan> m_headerSpans;
    // Edges of the body of the template page being laid out. m_cursor runs from m_contentTop down
    // to m_bodyBottom.
    double m_contentLeft = 0, m_contentTop = 0, m_bodyBottom = 0, m_bodyTopAfterHeaders = 0;
    double m_cursor = 0;
    int m_pageInSection = 0;
    int m_bandInstance = 0;
    // Whether the current page holds a body band; titles and headers do not count. It is what
    // keeps an oversized band from causing endless page breaks.
    bool m_hasBody = false;
    LastData m_lastData;
    qint64 m_bytes = 0;
};

// The input with what the caller left out filled in.
ReportLayout::Input completed(const ReportLayout::Input &input)
{
    // Static, because the completed input keeps pointers to them after this function has returned.
    static const QHash<QString, DataSet> noData;
    static const QVariantMap noVariables;
    ReportLayout::Input in = input;
    if (!in.datasets)
        in.datasets = &noData;
    if (!in.variables)
        in.variables = &noVariables;
    // The time is settled once per layout, so a counting pass and the pass after it, and the first
    // and last page, show the same moment.
    if (!in.now.isValid())
        in.now = QDateTime::currentDateTime();
    return in;
}

// Runs the layout; a page or memory limit it reaches becomes *error and false.
template <typename Layout>
bool withinLimits(const ReportLayout::Input &input, QString *error, Layout &&layout)
{
    try {
        // The completed input is a temporary that lives until `layout` returns. Engines keep a
        // reference to it, so they must not outlive the callback.
        layout(completed(input));
        return true;
    } catch (const PageLimit &) {
        if (error)
            *error = u"报表超过 %1 页，已停止生成。请检查模板的栏高度和数据。"_s.arg(input.maxPages);
    } catch (const MemoryLimit &) {
        if (error)
            *error =
                u"报表内容太多（超过约 %1 MB），已停止生成，以免电脑内存不足。请缩小查询范围（例如按日期分段）后再打印。"_s
                    .arg(input.maxBytes / (1024 * 1024));
    }
    return false;
}

} // namespace

QStringList FitReport::describe() const
{
    QStringList out;
    for (const FitNote &n : notes) {
        const QString where =
            n.object.isEmpty() ? u"第 %1 页"_s.arg(n.page) : u"第 %1 页“%2”"_s.arg(n.page).arg(n.object);
        // Long texts are shortened to 40 characters and an ellipsis to keep each message to a
        // readable length.
        const QString text = n.text.size() > 40 ? n.text.left(40) + QChar(TextFitter::Ellipsis) : n.text;
        if (n.fit == TextFit::Shrunk)
            out << u"%1：“%2”缩小到 %3 磅打印"_s.arg(where, text).arg(n.fontSize);
        else
            out << u"%1：“%2”放不下，超出部分已标出"_s.arg(where, text);
    }
    // The counters include texts beyond the limit of the list: 130 shrunk and 20 marked with 100
    // notes listed leave 50 to mention.
    const int more = shrunk + marked - int(notes.size());
    if (more > 0)
        out << u"另有 %1 处文字缩小或标出"_s.arg(more);
    return out;
}

bool ReportLayout::run(const Input &input, QVector<PreparedPage> *pages, QString *error)
{
    pages->clear();
    if (input.fits)
        input.fits->clear();
    if (!input.tmpl || input.tmpl->isEmpty())
        return true;
    if (withinLimits(input, error,
                     [pages](const Input &in) { Engine(in, pages, nullptr, {}, in.fits).run(); }))
        return true;
    // No half report, and the memory of the pages laid out so far back.
    pages->clear();
    pages->squeeze();
    return false;
}

qint64 ReportLayout::readSource(const Input &input, const QString &name, const DataSet::RowSink &see)
{
    if (!input.tmpl || !input.datasets)
        return 0;
    // Reading places nothing, so the page list stays empty. The template is needed all the same,
    // because its texts decide which fields are added up.
    QVector<PreparedPage> none;
    return Engine(completed(input), &none).readSource(name, see);
}

bool ReportLayout::stream(const Input &input, const PageSink &sink, QString *error)
{
    if (input.fits)
        input.fits->clear();
    if (!input.tmpl || input.tmpl->isEmpty())
        return true;
    return withinLimits(input, error, [&sink](const Input &in) {
        // A first pass counts the pages for [TOTALPAGES]; the second hands them out.
        QVector<PreparedPage> kept;
        int total = 0;
        // The counting pass leaves texts unfitted. Fitting changes a text's size or wording but
        // not its box, so page breaks do not depend on it, and the notes are collected once, in
        // the second pass. A source data set printed by a band is read in both passes.
        const PageSink count = [&total](PreparedPage &&) { ++total; };
        Engine(in, &kept, &count, {}, nullptr, false).run();
        kept.clear();
        Engine(in, &kept, &sink, QString::number(total), in.fits).run();
    });
}

bool ReportLayout::stream(const Input &input, int totalPages, const PageSink &sink, QString *error)
{
    if (!input.tmpl || input.tmpl->isEmpty())
        return true;
    return withinLimits(input, error, [&](const Input &in) {
        // The caller knows the count from an earlier layout, so one pass is enough. Fit notes are
        // neither cleared nor collected here, which leaves those of the earlier layout in place.
        QVector<PreparedPage> kept;
        Engine(in, &kept, &sink, QString::number(totalPages), nullptr).run();
    });
}

bool ReportLayout::layOut(const Input &input, int from, int keep, Window *window, QString *error,
                          int totalPages)
{
    *window = {};
    window->first = from;
    // A known count means pages of a finished layout are being laid out again. The notes of the
    // full layout are then kept and no new ones are gathered, or the same texts would be reported
    // twice.
    if (input.fits && totalPages < 0)
        input.fits->clear();
    if (!input.tmpl || input.tmpl->isEmpty()) {
        window->complete = true;
        return true;
    }
    int seen = 0;
    const PageSink sink = [&](PreparedPage &&page) {
        // `seen` is the 0-based index of the page just handed over. With `from` 400 and `keep`
        // 200, pages 400 to 599 are kept, and with a known count the layout stops after page 599.
        // A page outside the window is not moved from and goes away with the engine's list.
        if (seen >= from && seen < from + keep)
            window->pages.append(std::move(page));
        ++seen;
        // With the count known, nothing after the window is needed.
        if (totalPages >= 0 && seen >= from + keep)
            throw Stop{};
    };
    const bool ok = withinLimits(input, error, [&](const Input &in) {
        QVector<PreparedPage> kept;
        // Stop is caught inside the callback, so withinLimits() sees a normal end and the window
        // counts as a success.
        try {
            Engine(in, &kept, &sink, totalPages >= 0 ? QString::number(totalPages) : QString(),
                   totalPages >= 0 ? nullptr : in.fits)
                .run();
        } catch (const Stop &) {
        }
    });
    if (!ok) {
        *window = {};
        return false;
    }
    // After an early stop `seen` reaches no further than the end of the window, so a known count
    // has to come from the caller.
    window->total = totalPages >= 0 ? totalPages : seen;
    // True when the window holds the whole report: 150 pages laid out from 0 with room for 200 are
    // complete, 500 are not.
    window->complete = from == 0 && window->pages.size() == window->total;
    if (totalPages < 0) {
        // The page count the kept pages show, now that it is known.
        const QString total = QString::number(window->total);
        // The engine and its fitter are gone by now, so the texts it put off are fitted here in
        // the same way: the whole text as one number span, and without a note.
        TextFitter fitter;
        for (PreparedPage &page : window->pages)
            for (PlacedObject &o : page.objects) {
                if (!o.value.contains(totalPagesMark()))
                    continue;
                o.value.replace(totalPagesMark(), total);
                if (o.kind() != ObjectKind::Text)
                    continue;
                const TextFitter::Result r =
                    fitter.fit(*o.source, o.value, o.pageRect.size(), {{0, o.value.size(), true}});
                o.fit = r.fit;
                o.fontSize = float(r.fontSize);
                // A shrunk text keeps its wording and differs in font size alone; a marked one is
                // replaced by the text that fits.
                if (r.fit == TextFit::Marked)
                    o.value = r.text;
            }
    }
    return true;
}

} // namespace velmora::print
