#pragma once

#include "delivery/NotePrintData.h"

#include <QString>
#include <functional>

namespace velmora::data {
class Database;
}
namespace velmora::print {
class Report;
}

namespace velmora::delivery {

// Fills the delivery-note layouts: the template of a format (templatesDir/NAME.fr3) is
// loaded into a report, the own company's data goes into gsmc, gsdz, dhcz and the picture
// gsbz, the note's date, number and capitals into shrq, shdno and dxje, and the header
// and lines are bound as xhbdbst and sdbst. Objects a template lacks are skipped.
//
// Refusals are core::UserError with a message naming the format and the file; database
// failures are data::DbError. The database must outlive the printer.
class NotePrinter {
  public:
    // A run prints "电话: " + phone in dhcz; the designer shows "TEL: phone FAX: fax".
    enum class Purpose { Run, Design };

    // Prints the prepared report on the default printer without a dialog; false with
    // *error when there is no printer or printing fails. Tests replace it.
    using DirectPrint = std::function<bool(print::Report &report, QString *error)>;

    NotePrinter(data::Database &db, QString templatesDir);

    const QString &templatesDir() const { return m_dir; }

    // A format name must stay a plain file name inside the layouts folder: refuses (UserError)
    // an empty name and one with a path separator, a drive colon or another character no
    // file name may hold. The name is used exactly as given (callers trim where they should).
    static void checkFormatName(const QString &name);
    // templatesDir/NAME.fr3, after checkFormatName.
    QString templatePath(const QString &formatName) const;

    // Loads the format's template and fills it for the data. A missing file is refused
    // ("找不到送货单格式…") unless allowMissing, when the report is left empty (the designer
    // then creates the file); a damaged file is refused with the engine's message.
    void fill(print::Report &report, const QString &formatName, const NotePrintData &data,
              Purpose purpose = Purpose::Run, bool allowMissing = false);

    // The company's default format (默认格式) exactly as stored.
    QString defaultFormat();
    // Fills the default format for a run; refuses an empty default and a missing file.
    void fillDefault(print::Report &report, const NotePrintData &data);

    // The lines as printed (sdbst): the note's lines, and when they do not add up to the
    // note's total, one more line "其他扣减" holding the difference.
    static QVector<QVariantMap> linesAddingUp(const NotePrintData &data);

    // The system default printer, without dialog: Report::printDefault.
    static bool printOnDefaultPrinter(print::Report &report, QString *error);

  private:
    data::Database &m_db;
    QString m_dir;
};

} // namespace velmora::delivery
