/*
 * Pairs enum and bool values with the words that stand for them in saved templates. TemplateXml's
 * reader turns a word into its value and its writer a value into its word, so both directions
 * follow from a single entry. A new enum value needs an entry here, or the writer would put the
 * fallback word in the file and the value would be lost on reading back. Attribute words are
 * matched without regard to case, so two words of a table must differ by more than case.
 */
#pragma once

#include "print/ReportTemplate.h"

#include <QStringView>
#include <utility>

// The names the XML template format gives the model's choices (docs/templates.md). The reader
// and the writer both go through these tables (with core::keyOf and core::textOf), so a name is
// spelt once. Changing one breaks every saved template.
namespace velmora::print::names {

// These are element names inside a band, not attribute values, so a word missing here makes the
// reader skip the object instead of refusing the file.
inline constexpr std::pair<ObjectKind, QStringView> objectKinds[] = {{ObjectKind::Text, u"text"},
                                                                     {ObjectKind::Picture, u"picture"},
                                                                     {ObjectKind::Barcode, u"barcode"},
                                                                     {ObjectKind::Line, u"line"},
                                                                     {ObjectKind::Rect, u"rect"}};

inline constexpr std::pair<BandKind, QStringView> bandKinds[] = {{BandKind::ReportTitle, u"reportTitle"},
                                                                 {BandKind::PageHeader, u"pageHeader"},
                                                                 {BandKind::MasterData, u"masterData"},
                                                                 {BandKind::PageFooter, u"pageFooter"},
                                                                 {BandKind::ReportSummary, u"reportSummary"}};

inline constexpr std::pair<BarcodeType, QStringView> barcodeTypes[] = {{BarcodeType::Code128, u"code128"},
                                                                       {BarcodeType::Ean13, u"ean13"},
                                                                       {BarcodeType::QrCode, u"qr"},
                                                                       {BarcodeType::Code39, u"code39"}};

// A custom page also carries width and height attributes; for the other sizes
// ReportPage::paperSizeMm supplies the measures.
inline constexpr std::pair<PaperSize, QStringView> paperSizes[] = {
    {PaperSize::A4, u"A4"}, {PaperSize::A5, u"A5"},         {PaperSize::A3, u"A3"},
    {PaperSize::B5, u"B5"}, {PaperSize::Letter, u"Letter"}, {PaperSize::Custom, u"custom"}};

// Keyed by ReportPage::landscape. The first entry is also what Writer::choice falls back to, as in
// the tables below.
inline constexpr std::pair<bool, QStringView> orientations[] = {{false, u"portrait"}, {true, u"landscape"}};

// The writer leaves the feed out when it is Sheet, and the reader takes a missing one as Sheet.
inline constexpr std::pair<PaperFeed, QStringView> feeds[] = {{PaperFeed::Sheet, u"sheet"},
                                                              {PaperFeed::Form, u"form"}};

inline constexpr std::pair<HAlign, QStringView> hAligns[] = {{HAlign::Left, u"left"},
                                                             {HAlign::Center, u"center"},
                                                             {HAlign::Right, u"right"},
                                                             {HAlign::Justify, u"justify"}};

inline constexpr std::pair<VAlign, QStringView> vAligns[] = {
    {VAlign::Top, u"top"}, {VAlign::Center, u"center"}, {VAlign::Bottom, u"bottom"}};

inline constexpr std::pair<StretchMode, QStringView> stretches[] = {
    {StretchMode::None, u"none"}, {StretchMode::Fit, u"fit"}, {StretchMode::ToBand, u"band"}};

inline constexpr std::pair<TextOverflow, QStringView> overflows[] = {{TextOverflow::Shrink, u"shrink"},
                                                                     {TextOverflow::Ellipsis, u"ellipsis"}};

inline constexpr std::pair<DisplayFormat::Kind, QStringView> formats[] = {
    {DisplayFormat::Kind::None, u"none"},
    {DisplayFormat::Kind::Number, u"number"},
    {DisplayFormat::Kind::Date, u"date"}};

} // namespace velmora::print::names
