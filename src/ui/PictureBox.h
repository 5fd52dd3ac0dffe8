#pragma once

#include <QSize>
#include <QString>

class QImage;
class QLabel;
class QWidget;

namespace velmora::ui {

// A framed box of a fixed size for a picture (a logo, a product's picture), shown centred.
// Owned by `parent`.
QLabel *makePictureBox(const QString &objectName, const QString &accessibleName, QSize size, QWidget *parent);

// Shows `image` in the box, scaled down to fit it and never enlarged; a null image empties it.
void showPicture(QLabel *box, const QImage &image);

} // namespace velmora::ui
