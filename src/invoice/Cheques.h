#pragma once

#include "print/Report.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <optional>

namespace velmora::data {
class Database;
}

namespace velmora::invoice {

// How a cheque goes through the printer, and with or without its stub.
struct ChequeKind {
    QString name;     // "横打", "纵打", "无存根横打", "无存根纵打"
    QString layout;   // template name without ".fr3"
    bool stub = true; // the stub objects are filled
};

// The outcome of reading a typed amount.
enum class AmountCheck { Ok, Empty, NotANumber, Negative, TooManyDecimals, TooLarge };

// The texts of one report object: its name and the whole text it gets.
using ObjectText = QPair<QString, QString>;

// The cheque register (table zp) and the texts a cheque template is filled with.
// A record is a map from stored field name to value: texts, and 金额小写 as a double or
// null. Database failures throw data::DbError; refusals core::UserError.
class Cheques {
  public:
    explicit Cheques(data::Database &db);

    static const QString Key;      // "编号"
    static const QString Amount;   // "金额小写"
    static const QString Currency; // "币别"
    // The stored fields but the key, in the order the register lists them.
    static const QStringList &fields();
    // The width of a text field (characters); 0 for the amount and unknown fields.
    static int maxLength(const QString &field);
    // "人民币", "美元", "港币", "欧元": the choices of the currency drop-down.
    static const QStringList &currencies();

    // "select * from zp order by 编号"; 金额小写 as a double (null when empty) on both engines.
    QVector<QVariantMap> list();
    // The record with that key, or nothing.
    std::optional<QVariantMap> find(qint64 key);
    // Writes every field of the record in one statement: an update of the row its key names,
    // or an insert when the key is null or that row is gone. Returns the row's key. Refuses a
    // text longer than its column or an amount the cheque cannot carry; nothing is written then.
    QVariant save(const QVariantMap &record);
    void remove(const QVariant &key);

    // Amounts a cheque carries: not negative, at most two decimals, and below 10^9 so that
    // the digits fit the eleven boxes from 亿 to 分.
    static constexpr double AmountLimit = 1e9;
    // Reads an amount as typed (digits and one point; blanks around are ignored).
    static AmountCheck checkAmount(const QString &text, double *value = nullptr);
    // The message for a refused amount; empty for Ok and Empty.
    static QString amountMessage(AmountCheck check);

    // "￥", "USD", "HKD" or "EUR" for the four currencies; empty for any other text.
    static QString currencyPrefix(const QString &currency);
    // The digit string of the cheque's amount boxes: the prefix, then the amount in "0.00"
    // without its point (1234.5 in 人民币 gives "￥123450"). Empty without an amount.
    static QString jexxText(std::optional<double> amount, const QString &currency);
    // The stub amount: the prefix and the amount in "0.00" ("￥1234.50"). Empty without one.
    static QString cjeText(std::optional<double> amount, const QString &currency);

    // The four kinds, in the order of the print menu.
    static const QVector<ChequeKind> &kinds();
    // The kind of that name; a name that is no kind (the empty one of a window that has not
    // printed yet) gives 横打, which fills the stub.
    static ChequeKind kind(const QString &name);
    // The object names of the cheque and of the stub, in the order they are filled.
    static const QStringList &chequeObjects();
    static const QStringList &stubObjects();

    // The objects a template of that kind gets and their texts: the cheque's always, the stub's
    // only for a kind with stub. `mm` is the unsaved text of the cheque's field mm.
    static QVector<ObjectText> objectTexts(const QVariantMap &record, const QString &mm,
                                           const ChequeKind &kind);

    // templatesDir/NAME.fr3 loaded and filled; objects the template lacks are skipped, a
    // missing file gives an empty report. A damaged file throws core::UserError.
    static print::Report report(const QString &templatesDir, const QString &layout,
                                const QVector<ObjectText> &texts);
    static QString templatePath(const QString &templatesDir, const QString &layout);

  private:
    // The stored fields of a cheque (empty when there is none).
    QVariantMap stored(const QVariant &key);
    data::Database &m_db;
};

} // namespace velmora::invoice
