// The texts of a product barcode label, read from product records in any of the shapes they arrive in (full
// backend records, trimmed previews, direct attribute fields, attribute maps and lists, JSON or loose labelled text):
// the product name, price, product code (the barcode's content), IMEI, attribute line and remark, and the label's
// title line, price text and attribute segments. Pure functions of texts and records.
#pragma once

#include "features/printing/presentation/print_texts.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <functional>
#include <utility>

namespace BarcodePrintTexts {

// Key -> label text in the current language (the attribute labels and the name fallback).
using Translate = std::function<QString(const QString &key, const QString &chinese)>;

// ---- shared text rules ---------------------------------------------------------------------------------------
// The print pages' readers (print_texts.h): first filled text, member text, map from JSON text.
using PrintTexts::decodeMap;
using PrintTexts::fieldText;
using PrintTexts::firstField;
using PrintTexts::firstNonEmpty;
QString normalizeRemarkText(const QString &text);
QString normalizeSpecKey(const QString &key);

// ---- attribute line and remark -------------------------------------------------------------------------------
boost::json::object decodeSpecMap(const boost::json::value &value);
boost::json::object extractSpecPairsFromText(const QString &text);
QString normalizePrintSpecValue(const QString &key, const QString &value);
QString sanitizeLooseSpecText(const boost::json::value &value);
QString mergeConditionIntoSpecText(const QString &spec, const QString &condition);
QList<std::pair<QString, QString>> buildOrderedPrintSpecs(const boost::json::object &product, const Translate &t);
QString formatSpec(const boost::json::object &product, const Translate &t);
QString resolveProductRemark(const boost::json::object &product);

// ---- product texts -------------------------------------------------------------------------------------------
QString productTitleKey(const QString &text);
QString joinUniqueText(const QStringList &texts);
QString normalizePrice(const QString &text);
QString normalizeStoreId(const QString &value);
QString resolveProductStoreId(const boost::json::object &record);
bool isGenericPrintCategoryName(const QString &name);
QString pickMoreCompleteProductName(const QString &a, const QString &b);
QString stripPrintTitleNoisePrefix(const QString &title);
QString normalizePrintProductTitle(const QString &title);
QString formatInventoryProductName(const boost::json::object &product);
QString formatProductName(const boost::json::object &product, const Translate &t);
bool isSupportedBarcodeValue(const QString &text);
QString firstBarcodeValue(const QStringList &values);
// `today` is used when the record has no readable creation date.
QString generateProductCode(const boost::json::object &product, const QDate &today = QDate::currentDate());
boost::json::object normalizeProduct(const boost::json::object &source, const Translate &t);
// The sample label's product, shown when no product could be read: marked by `sampleProductKey`, which stays
// out of what is printed and logged.
inline constexpr const char *sampleProductKey = "qnz_sample";
boost::json::object sampleProduct(const QString &productId);
bool isSampleProduct(const boost::json::object &product);

// The label's readings of a normalised product. The name is empty when the shop gave none.
QString productName(const boost::json::object &product);
QString productSpec(const boost::json::object &product);
QString productCode(const boost::json::object &product);
QString productImei(const boost::json::object &product);
QString productPrice(const boost::json::object &product);
QString productRemark(const boost::json::object &product);

// ---- the label's own lines -----------------------------------------------------------------------------------
QString normalizePrintTitleForLabel(const QString &title);
QString formatPrintPriceText(const QString &price);
QString buildTitlePriceText(const QString &title, const QString &price, bool priceShown);
// At most three segments: memory, battery, condition, version, colour first, then network and others.
QStringList buildSpecSegments(const QString &specText);
// `text` through `literal` whole; where that leaves it as it was, each "内存：256GB" piece (a memory, battery, condition or
// spec label the segments add) gets its label translated and the value kept.
QString translateSpecLabels(const QString &text, const std::function<QString(const QString &)> &literal);
double estimateNativeSpecTextWidthMm(const QString &text, double fontMm);
bool fitsNativeDistributedSpec(const QStringList &segments, double fontMm, double availableMm, int labelWidthMm);

} // namespace BarcodePrintTexts
