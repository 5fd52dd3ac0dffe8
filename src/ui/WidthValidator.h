#pragma once

#include <QValidator>

class QLineEdit;

namespace velmora::ui {

// Refuses, as it is entered, a text longer than the field that stores it: a keystroke, a
// paste or an input method commit that would make the box longer than `width` characters
// is undone whole, and the box then says why ("<field>最多只能输入N个字符,现在是M个字符。",
// through Dialogs, once the edit is over). QLineEdit::maxLength would cut a pasted text
// without a word instead.
//
// A longer text set by the program (an old stored value) is kept and may be shortened;
// only growing it is refused. The validator is owned by the box.
class WidthValidator final : public QValidator {
    Q_OBJECT
  public:
    WidthValidator(QLineEdit *box, const QString &field, int width);

    State validate(QString &input, int &pos) const override;

    // Installs a WidthValidator on box; nothing when width <= 0. Clears the box's
    // maxLength, so that a paste reaches the validator uncut.
    static void install(QLineEdit *box, const QString &field, int width);

  private:
    void tellRefused(qsizetype refusedLength) const;

    QLineEdit *m_box;
    QString m_field;
    int m_width;
    qsizetype m_shownLength = 0; // the length of the text the box holds
};

} // namespace velmora::ui
