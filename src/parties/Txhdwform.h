#pragma once

#include "parties/CompanyData.h"
#include "parties/CompanyRecord.h"

#include <QDialog>
#include <QImage>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace velmora::ui {
class LookupButton;
}

namespace velmora::data {
class Database;
struct Session;
} // namespace velmora::data

namespace velmora::parties {

// "公司资料": shows the own company and edits its settings (note numbering,
// default layout, list behaviour). The identity, logo and invoice particulars are
// read-only until a manager chooses "编辑资料".
//
// Changes stay pending in the window until "&S保存"; closing with pending changes
// asks whether to save, and a "否" keeps them for the next showing. The window is
// meant to be created once and shown modally (exec) as often as needed.
class Txhdwform : public QDialog {
    Q_OBJECT

  public:
    // The database and the session must outlive the window; the session's role
    // is read when "编辑资料" is chosen, so it may be filled in after construction.
    Txhdwform(data::Database &db, const data::Session &session, QWidget *parent = nullptr);
    ~Txhdwform() override;

    // The values the window shows, pending changes included.
    CompanyRecord record() const;
    // True while there are changes not yet written.
    bool isEditing() const { return m_editing; }
    // The custom number prefix as shown in zdgs, and the logo as shown in gsbz.
    QString customFormat() const;
    QImage logo() const;

    // Reloads the company row into the window, dropping pending changes.
    void reload();

  Q_SIGNALS:
    // After the record was written; carries what is now stored.
    void saved(const velmora::parties::CompanyRecord &record);

  public Q_SLOTS:
    void savebtnClick();
    void closebtnClick();
    void bjzlClick();
    void jrtbClick();
    void sctbClick();
    void sbbPick(const QString &layoutName);

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

  private:
    QLineEdit *addBox(const QString &objectName, const QString &label, const QString &field);
    void buildUi();
    void showRecord(const CompanyRecord &record);
    void showLogo();
    void loadLayoutNames();
    void setIdentityEditable(bool editable);
    void markEditing();
    bool write();
    bool confirmClose();

    const data::Session &m_session;
    CompanyData m_data;
    CompanyRecord m_loaded;
    QByteArray m_logoPng;
    bool m_editing = false;

    // identity
    QLineEdit *zwmc = nullptr;
    QLineEdit *ywmc = nullptr;
    QLineEdit *zwjc = nullptr;
    QLineEdit *gsdz = nullptr;
    QLineEdit *gsdh = nullptr;
    QLineEdit *sj = nullptr;
    QLineEdit *gscz = nullptr;
    QLineEdit *gswz = nullptr;
    QLineEdit *gsyx = nullptr;
    QLineEdit *jyfw = nullptr;
    QLabel *gsbz = nullptr;
    QPushButton *jrtb = nullptr;
    QPushButton *sctb = nullptr;
    // invoice particulars
    QLineEdit *dwmc = nullptr;
    QLineEdit *nsrsbh = nullptr;
    QLineEdit *dzdh = nullptr;
    QLineEdit *khhzh = nullptr;
    // settings
    QGroupBox *ytgs = nullptr;
    QButtonGroup *ytgsGroup = nullptr;
    QRadioButton *ytgsMonth = nullptr;
    QRadioButton *ytgsDay = nullptr;
    QRadioButton *ytgsCustom = nullptr;
    QLineEdit *zdgs = nullptr;
    QLineEdit *bbedit = nullptr;
    ui::LookupButton *sbb = nullptr;
    QCheckBox *sfsc = nullptr;
    QCheckBox *sfakh = nullptr;
    QCheckBox *sfzj = nullptr;
    // commands
    QPushButton *bjzl = nullptr;
    QPushButton *savebtn = nullptr;
    QPushButton *closebtn = nullptr;

    QList<QLineEdit *> m_identityBoxes;
};

} // namespace velmora::parties
