#pragma once

#include "print/ReportTemplate.h"

#include <QString>
#include <QStringList>

namespace velmora::print {

// The Chinese words the designer shows for the model's kinds and choices, in one place so the
// labels on the page, the property panel and the menus agree.
class DesignerNames {
  public:
    static QString bandKind(BandKind kind);
    static QString objectKind(ObjectKind kind);

    // Choices in enum order, for combo boxes.
    static QStringList bandKinds();
    static QStringList hAligns();
    static QStringList vAligns();
    static QStringList barcodeTypes();
    static QStringList formatKinds();
    static QStringList paperSizes();

    // The first free name "<prefix><n>" (n from 1) among `taken`.
    static QString freeName(const QString &prefix, const QStringList &taken);
    // The name prefix of new objects of a kind ("Memo", "Picture", ...).
    static QString namePrefix(ObjectKind kind);
    static QString namePrefix(BandKind kind);
};

} // namespace velmora::print
