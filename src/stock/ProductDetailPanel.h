#pragma once

#include <QByteArray>
#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora::stock {

// Below the catalogue list: the description of the current product (spsm) and its picture
// (sptp, fitted to its box, never enlarged) with the commands "商品图片" (tpbtn: choose a
// file) and "删除图片" (sctpbtn). The window shows the current product (showProduct) and
// records what the user changes (descriptionEdited, pictureChanged); without a product
// nothing can be changed. A file that is no picture is refused through ui::Dialogs.
class ProductDetailPanel : public QWidget {
    Q_OBJECT
  public:
    explicit ProductDetailPanel(QWidget *parent = nullptr);
    ~ProductDetailPanel() override;

    // The current product's description and picture (PNG, empty for none); `any` false:
    // no product is current.
    void showProduct(bool any, const QString &description, const QByteArray &picturePng);
    // A control of the window's, placed below the picture commands.
    void addCommand(QWidget *control);

    QPlainTextEdit *spsm = nullptr;
    QLabel *sptp = nullptr;
    QPushButton *tpbtn = nullptr;
    QPushButton *sctpbtn = nullptr;

  Q_SIGNALS:
    void descriptionEdited(const QString &text);
    // The picture chosen (PNG), or a null QByteArray value when it was removed.
    void pictureChanged(const QVariant &picturePng);

  public Q_SLOTS:
    void tpbtnClick();
    void sctpbtnClick();

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    void showPicture();

    QVBoxLayout *m_commands = nullptr;
    bool m_any = false;
    bool m_showing = false; // the description is being shown, not typed
    QByteArray m_picturePng;
};

} // namespace velmora::stock
