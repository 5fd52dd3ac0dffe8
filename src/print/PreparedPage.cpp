/*
 * Reads a prepared page back: as paintable objects, as texts, as rows of text or as lists filtered
 * by kind or name. Results follow placement order, except in textLines, which sorts. The returned
 * pointers point into `objects`, so they hold only while the page lives and that list is not
 * changed.
 */
#include "print/PreparedPage.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

ReportObject PlacedObject::object() const
{
    ReportObject o = *source;
    o.rect = pageRect;
    o.text = value;
    o.image = picture;
    if (fontSize > 0)
        o.font.size = fontSize;
    return o;
}

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PlacedObject &o : objects)
        if (o.kind() == ObjectKind::Text)
            out << o.text();
    return out;
}

QStringList PreparedPage::textLines() const
{
    QVector<const PlacedObject *> texts;
    for (const PlacedObject &o : objects)
        if (o.kind() == ObjectKind::Text)
            texts << &o;
    // Rows: band printing first, then height (to a hundredth of a millimetre), then left to right.
    auto top = [](const PlacedObject *o) { return std::lround(o->rect().top() * 100); };
    // Heights are compared rounded, so 50.001 and 50.004 mm, both 5000, share a row. The stable
    // sort keeps texts with the same left edge in placement order.
    std::stable_sort(texts.begin(), texts.end(), [&](const PlacedObject *a, const PlacedObject *b) {
        if (a->bandInstance != b->bandInstance)
            return a->bandInstance < b->bandInstance;
        if (top(a) != top(b))
            return top(a) < top(b);
        return a->rect().left() < b->rect().left();
    });
    QStringList lines;
    QStringList cells;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QString t = texts[i]->text();
        // The pair is replaced first; otherwise a stray carriage return would stay before the
        // mark.
        cells << t.replace(u"\r\n"_s, u"\\n"_s).replace(u'\n', u"\\n"_s);
        // The end of the list is tested first, so the look at the next text never runs past it.
        const bool last = i + 1 == texts.size() || texts[i + 1]->bandInstance != texts[i]->bandInstance ||
                          top(texts[i + 1]) != top(texts[i]);
        if (last) {
            lines << cells.join(u" | "_s);
            cells.clear();
        }
    }
    return lines;
}

QVector<const PlacedObject *> PreparedPage::ofKind(ObjectKind kind) const
{
    QVector<const PlacedObject *> out;
    for (const PlacedObject &o : objects)
        if (o.kind() == kind)
            out << &o;
    return out;
}

QVector<const PlacedObject *> PreparedPage::named(const QString &name) const
{
    QVector<const PlacedObject *> out;
    for (const PlacedObject &o : objects)
        if (o.name() == name)
            out << &o;
    return out;
}

} // namespace velmora::print
