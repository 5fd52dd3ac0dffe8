#include "print/PreparedPage.h"

using namespace Qt::Literals::StringLiterals;

namespace velmora::print {

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PlacedObject &o : objects)
        if (o.kind() == ObjectKind::Text && o.object.visible)
            out << o.text();
    return out;
}

QStringList PreparedPage::textLines() const
{
    QStringList lines;
    QVector<const PlacedObject *> row;
    auto flush = [&] {
        if (row.isEmpty())
            return;
        std::stable_sort(row.begin(), row.end(), [](const PlacedObject *a, const PlacedObject *b) {
            return a->rect().left() < b->rect().left();
        });
        QStringList cells;
        for (const PlacedObject *o : std::as_const(row)) {
            QString t = o->text();
            cells << t.replace(u"\r\n"_s, u"\\n"_s).replace(u'\n', u"\\n"_s);
        }
        lines << cells.join(u" | "_s);
        row.clear();
    };
    for (const PlacedObject &o : objects) {
        if (o.kind() != ObjectKind::Text || !o.object.visible)
            continue;
        if (!row.isEmpty() && (row.first()->band != o.band || std::abs(row.first()->rect().top() - o.rect().top()) > 0.01))
            flush();
        row << &o;
    }
    flush();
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
