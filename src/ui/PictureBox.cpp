/*
 * Builds fixed-size picture labels and puts an image into one, fitted to the room left inside its
 * frame.
 */
#include "ui/PictureBox.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace velmora::ui {

QLabel *makePictureBox(const QString &objectName, const QString &accessibleName, QSize size, QWidget *parent)
{
    auto *box = new QLabel(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    box->setFixedSize(size);
    box->setFrameShape(QFrame::StyledPanel);
    box->setAlignment(Qt::AlignCenter);
    return box;
}

void showPicture(QLabel *box, const QImage &image)
{
    if (image.isNull()) {
        box->setPixmap(QPixmap());
        return;
    }
    // The frame takes part of the fixed size, so the fit uses what is left inside it: in a room of
    // 200x200 an image of 400x100 becomes 200x50, while one of 50x50 stays as it is.
    const QSize room = box->contentsRect().size();
    box->setPixmap(QPixmap::fromImage(image.width() > room.width() || image.height() > room.height()
                                          ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                          : image));
}

} // namespace velmora::ui
