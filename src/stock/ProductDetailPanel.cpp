/*
 * Shows a product's description and picture and turns the user's changes into signals, storing
 * nothing itself. showProduct puts both in place and sets whether there is a product to change;
 * typing then emits descriptionEdited, and the two picture buttons emit pictureChanged. The PNG
 * bytes are kept as the source from which the picture is drawn again whenever it changes or the
 * panel is resized.
 */
#include "stock/ProductDetailPanel.h"

#include "stock/Catalogue.h"
#include "ui/AccessibleNames.h"
#include "ui/DetachChildren.h"
#include "ui/Dialogs.h"
#include "ui/ImageFile.h"
#include "ui/PictureBox.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace velmora::stock {

ProductDetailPanel::ProductDetailPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(u"spDetail"_s);
    spsm = new QPlainTextEdit(this);
    spsm->setObjectName(u"spsm"_s);
    spsm->setAccessibleName(u"商品说明"_s);
    spsm->setFixedHeight(110);
    // setPlainText emits textChanged as typing does. The flag keeps a description put in by
    // showProduct from being reported as the user's edit.
    connect(spsm, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            Q_EMIT descriptionEdited(spsm->toPlainText());
    });
    auto *memoLabel = new QLabel(u"商品\n说明："_s, this);
    memoLabel->setBuddy(spsm);
    sptp = ui::makePictureBox(u"sptp"_s, u"商品图片"_s, QSize(160, 110), this);
    tpbtn = ui::makeButton(u"tpbtn"_s, u"商品图片"_s, this);
    sctpbtn = ui::makeButton(u"sctpbtn"_s, u"删除图片"_s, this);
    connect(tpbtn, &QPushButton::clicked, this, &ProductDetailPanel::tpbtnClick);
    connect(sctpbtn, &QPushButton::clicked, this, &ProductDetailPanel::sctpbtnClick);
    m_commands = new QVBoxLayout;
    m_commands->addWidget(tpbtn);
    m_commands->addWidget(sctpbtn);
    m_commands->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memoLabel, 0, Qt::AlignTop);
    layout->addWidget(spsm, 1);
    layout->addWidget(sptp);
    layout->addLayout(m_commands);
}

ProductDetailPanel::~ProductDetailPanel()
{
    ui::detachChildren(this);
}

void ProductDetailPanel::addCommand(QWidget *control)
{
    m_commands->addWidget(control);
}

void ProductDetailPanel::showProduct(bool any, const QString &description, const QByteArray &picturePng)
{
    m_any = any;
    m_showing = true;
    spsm->setPlainText(description);
    m_showing = false;
    spsm->setReadOnly(!any);
    m_picturePng = picturePng;
    showPicture();
}

void ProductDetailPanel::showPicture()
{
    // An empty or undecodable picture leaves the image null, and that null image is handed on, so
    // the previous product's picture is not reused.
    QImage image;
    if (!m_picturePng.isEmpty())
        image.loadFromData(m_picturePng);
    ui::showPicture(sptp, image);
}

void ProductDetailPanel::tpbtnClick()
{
    if (!m_any)
        return;
    const QString path = ui::Dialogs::instance().openFileName(
        this, u"商品图片"_s, QString(), u"图片文件 (*.png *.jpg *.jpeg *.bmp *.gif);;所有文件 (*)"_s);
    if (path.isEmpty())
        return;
    // The file is converted first, so one that cannot be read as a picture emits nothing and
    // leaves the present picture in m_picturePng and on screen.
    ui::Dialogs::guarded(this, [&] {
        const QByteArray png = ui::pngFromImageFile(path, Catalogue::MaxPictureSide);
        Q_EMIT pictureChanged(png);
        m_picturePng = png;
        showPicture();
    });
}

void ProductDetailPanel::sctpbtnClick()
{
    if (!m_any)
        return;
    // Built from the type alone, the variant is null and yet still of type QByteArray, so a
    // receiver can tell a removal from a chosen picture by isNull().
    Q_EMIT pictureChanged(QVariant(QMetaType::fromType<QByteArray>()));
    m_picturePng.clear();
    showPicture();
}

void ProductDetailPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Draws from the stored PNG and not from the scaled picture on screen, so repeated resizing
    // does not add up scaling losses.
    showPicture();
}

} // namespace velmora::stock
