/*
 * Picks an installed Chinese font for the whole application and loads Qt's own Chinese texts; the
 * QApplication must exist before the font is looked up.
 */
#include "ui/Theme.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::Literals::StringLiterals;

namespace velmora::ui {

QString applicationFontFamily()
{
    const QStringList installed = QFontDatabase::families();
    const QStringList wanted{u"新宋体"_s, u"NSimSun"_s, u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s};
    // List order is preference: with NSimSun and WenQuanYi Zen Hei both installed, NSimSun is
    // returned.
    for (const QString &family : wanted) {
        if (installed.contains(family, Qt::CaseInsensitive))
            return family;
    }
    return QApplication::font().family();
}

void applyApplicationLook(QApplication &app)
{
    QFont font(applicationFontFamily());
    font.setPixelSize(15);
    // Glyphs the chosen family lacks come from the other CJK fonts, not from boxes.
    font.setFamilies({font.family(), u"Noto Sans CJK SC"_s, u"WenQuanYi Zen Hei"_s});
    app.setFont(font);
}

bool installChineseTranslations(QApplication &app)
{
    auto *translator = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(u"qtbase_zh_CN"_s, dir)) {
        // As a child of app, a translator that loaded nothing would otherwise stay until exit.
        delete translator;
        return false;
    }
    // Set only after the texts have loaded, so a failure leaves the locale untouched.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    return QApplication::installTranslator(translator);
}

} // namespace velmora::ui
