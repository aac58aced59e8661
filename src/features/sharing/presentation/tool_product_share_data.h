// What the product share page derives from a shared product or store record: its pictures, its attribute lines
// and its share text. Pure functions of the record and of the label texts (Chinese unless the page passes its
// scope's translation).
#pragma once

#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <functional>
#include <vector>

namespace ProductShare {

// An attribute line: its caption and its value. A caption of the client's ("型号") is in the labels' language;
// a name the record gave its attribute is the shop's (`shopLabel`), as is a value the record carried
// (`shopValue`), both shown as they stand.
struct SpecItem {
    QString label;
    QString value;
    bool shopLabel = false;
    bool shopValue = true;
    // Set larger and bold: told apart from its caption's words, which read in the user's language.
    bool price = false;
    bool operator==(const SpecItem &) const = default;
};

// A label of a `productSharePage` key ("specs.storage") with its Chinese text; the page passes its scope's. With
// no key, the Chinese text alone is translated (the literal tables).
using Labels = std::function<QString(const QString &key, const QString &chinese)>;
Labels chineseLabels();

// The fixed sample product shown when nothing was handed over, its texts through `labels` with no key.
boost::json::object sampleProduct(const Labels &labels);

// A `productData` argument: URI-encoded JSON, or plain JSON; a map, else the empty map. Never fails.
boost::json::object decodeMap(const QString &text);
// A map as it is, a text holding a JSON map parsed; anything else the empty map.
boost::json::object asMap(const boost::json::value *value);
// The first value whose trimmed text is neither empty nor "null".
QString text(std::initializer_list<const boost::json::value *> values);

QString extractImageUrl(const boost::json::value *value);
// "http://tmp/x" and "/tmp/x" become the admin host's "/uploads/inventory/x"; "http://" becomes "https://",
// "//" gets "https:".
QString fixImageUrl(const QString &text);
QStringList extractImages(const boost::json::object &record);

QString storageText(const QString &text);
QString extractScalarText(const boost::json::value *value);
QString displaySpecName(const QString &name, const Labels &labels);
QString displaySpecValue(const QString &name, const boost::json::value *value);
bool skipSpecName(const QString &label);
std::vector<SpecItem> parseSpecs(const boost::json::object &record, const Labels &labels);
QString generateShareText(const boost::json::object &record, const std::vector<SpecItem> &lines);

// A store share: storefront and product pictures, the store's attribute lines and its text.
QStringList storeImages(const boost::json::object &record);
std::vector<SpecItem> storeSpecs(const boost::json::object &record, const Labels &labels);
QString generateStoreText(const boost::json::object &record, const std::vector<SpecItem> &lines, const Labels &labels);

// The product, with its display name set, ready for the page.
struct Derived {
    boost::json::object record;
    QStringList images;
    std::vector<SpecItem> specs;
    QString shareText;
    bool storeMode = false;
};
Derived deriveProduct(const boost::json::object &record, const Labels &labels);
Derived deriveStore(const boost::json::object &record, const Labels &labels);
bool isStoreRecord(const boost::json::object &record);

// The record with a detail reply laid over it (names kept from the record first).
boost::json::object mergeDetail(const boost::json::object &record, const boost::json::object &detail);

// "share_"-style file extension of 16.108: the part before "?", from its last "." (at most 6 characters with
// the dot, not the last character) of the LAST PATH SEGMENT, lower-cased; ".jpg" otherwise.
QString saveExtension(const QString &address);

} // namespace ProductShare
