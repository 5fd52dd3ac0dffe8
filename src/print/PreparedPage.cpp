#include "print/PreparedPage.h"

namespace velmora::print {

QStringList PreparedPage::texts() const
{
    QStringList out;
    for (const PlacedObject &o : objects)
        if (o.kind() == ObjectKind::Text && o.object.visible)
            out << o.text();
    return out;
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
