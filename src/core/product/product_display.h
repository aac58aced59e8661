// How the client reads, names and classifies a product record. There is no product class: a product, a sale
// row, a category or a specification definition is a boost::json::object exactly as the backend sent it,
// and every fact is read through an ordered list of alias keys.
//
// All functions here are pure: they never change their arguments, keep no state and never fail on odd input
// (a value of an unexpected kind is read through its text form).
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string_view>

// One specification row of a product, as the extraction rules build it.
struct ProductSpecification {
    QString id;           // configured id, or "actual_N" / "configured_N" / "actual_custom_N"
    QString name;         // label shown to the user
    QString initialValue; // value text (empty for rows that only describe a configured specification)
    QString rawKey;       // where the value was found, or the configured specification's id
    QString fieldKey;     // canonical field key, or empty
};

// ---- reading primitives ------------------------------------------------------------------------------------

// The text form of a value: "" for nothing; texts as they are; integers in decimal digits; fractional numbers
// with their decimal point (1.0 -> "1.0"); booleans "true"/"false"; lists "[a, b]"; maps "{k: v, ...}";
// always trimmed with the Unicode white-space set. The text "null" stays "null".
QString normalizeProductText(const json::value &value);
QString normalizeProductText(const json::value *value);

// The trimmed text form of the first value whose text form is not empty ("null" counts as a value);
// a null pointer stands for "nothing".
QString pickFirstProductText(std::initializer_list<const json::value *> values);
// The same over members of a record, tried in the order given.
QString pickFirstProductField(const json::object &record, std::initializer_list<std::string_view> keys);
// The same, but a member whose text is exactly "null" is passed over too.
QString pickFirstFilledProductField(const json::object &record, std::initializer_list<std::string_view> keys);

// ---- specification vocabulary ------------------------------------------------------------------------------

// Canonical field key ("color", "storage", ...) of a label, a definition map or a row; empty when none.
QString productSpecificationFieldKey(const QString &text);
QString productSpecificationFieldKey(const json::value &value);
QString productSpecificationFieldKey(const ProductSpecification &spec);

// Identity of a specification for merging: "field:<key>", else "name:<compact label>", else empty.
QString productSpecificationMergeKey(const QString &text);
QString productSpecificationMergeKey(const json::value &value);
QString productSpecificationMergeKey(const ProductSpecification &spec);

bool isProductSpecContainerKey(const QString &key);           // custom_specs, "Custom Specs", "custom-specs"
bool isProductSystemMetadataSpecification(const QString &key); // supplier / operator bookkeeping keys
bool isProductIdentitySpecification(const json::value &definition);
bool isProductIdentitySpecification(const ProductSpecification &spec);
bool isInternalProductDescription(const QString &text); // demo-data marker "[TEST_DEMO_...] source=... type=..."

// ---- specification extraction, editing and merging ---------------------------------------------------------

struct ExtractSpecOptions {
    json::array configuredSpecs;              // definition maps of the product's category
    bool includeLegacySpecContainers = true;  // false: read only "custom_specs" of the containers
};
QList<ProductSpecification> extractProductSpecifications(const json::object &product,
                                                         const ExtractSpecOptions &options = {});
QList<ProductSpecification> extractExistingProductSpecifications(const json::object &product);

struct EditableSpecOptions {
    json::array configuredSpecs;
    bool includeUnconfiguredExisting = false;
};
QList<ProductSpecification> buildEditableProductSpecifications(const json::object &product,
                                                               const EditableSpecOptions &options = {});

// One definition per identity; a later definition replaces an earlier one in the earlier one's position.
// Callers pass the parent category's definitions first and the category's own second.
json::array mergeConfiguredProductSpecifications(const json::array &first, const json::array &second);

// The record field that product editing writes for a configured specification, or empty.
QString productEditInventoryFieldKey(const json::object &definition);
bool isConfiguredProductEditSpecification(const ProductSpecification &row,
                                          const QList<ProductSpecification> &configured);
bool isConfiguredProductEditSpecification(const ProductSpecification &row, const json::array &configured);

// One named value out of a specification source (a map, a list of items, labelled text or JSON text).
QString extractProductSpecValue(const json::value &source, const QStringList &names);

// ---- display names and type tests --------------------------------------------------------------------------

QString unknownProductName(); // "未知商品"

QString getProductDisplayName(const json::object &product);
QString getProductDetailDisplayName(const json::object &product);
QString getSaleDisplayName(const json::object &row);
QString getAccessoryDisplayName(const json::object &product);
QString getAccessoryOriginalName(const json::object &product);

QString normalizeProductNameTitle(const QString &value);
QStringList uniqueProductNameParts(const QStringList &parts);
QString combineProductNameParts(const QStringList &parts);
QString combineProductNamePart(const QString &left, const QString &right);
QString compactProductNameKey(const QString &value);
int productNameTextLength(const QString &value);
bool isSameProductNamePart(const QString &left, const QString &right);
QString stripSaleListSuffix(const QString &value);

bool isNewPhoneProduct(const json::object &product);
// true, a non-zero number, or the text "1", "true" or "yes" (any case, trimmed).
bool isTruthyProductFlag(const json::value *value);
bool isAccessoryProduct(const json::object &product);
bool includesProductKeyword(const QList<const json::value *> &values, const QStringList &keywords);
