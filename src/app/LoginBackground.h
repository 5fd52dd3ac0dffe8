#pragma once

#include <QWidget>

namespace velmora::app {

// The login window's background picture, painted in code so that it scales and
// needs no file: a dark band with a lens-aperture mark and the product name,
// over a light field for the form.
class LoginBackground : public QWidget {
    Q_OBJECT
  public:
    explicit LoginBackground(QWidget *parent = nullptr);

    // Height of the dark band at the top, in pixels.
    static constexpr int BandHeight = 112;

  protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora::app
