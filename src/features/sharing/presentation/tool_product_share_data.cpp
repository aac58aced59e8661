/*
 * Turns loosely shaped product and store records in JSON into what a share needs: image addresses,
 * labelled lines and a ready text. deriveProduct and deriveStore run the whole path: they copy the
 * record, collect images, build the lines, then write the text from those lines, so the text
 * depends on the lines being finished first. Captions come from a Labels callback given a key and
 * the Chinese wording, which keeps language choice with the caller. Missing fields and unreadable
 * JSON turn into empty values that later steps drop. Nothing is remembered between calls except
 * constant patterns and one name set.
 */
#include "features/sharing/presentation/tool_product_share_data.h"

#include "core/images/app_image_url.h"
#include "core/localization/app_i18n.h"
#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/utils/json_value.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace json = boost::json;

namespace tool_product_share_data {

const json::value *get(const json::object &record, std::string_view key)
{
    return record.if_contains(key);
}

// The word "null" counts as blank because records can carry it as text. The comparison is exact
// and does no trimming, so callers must trim first: " null" would pass as a real value.
bool isBlankWord(const QString &trimmed)
{
    return trimmed.isEmpty() || trimmed == QLatin1String("null");
}

// Keeps first-seen order, which decides the order of the images. Empty items are dropped here, so
// callers can pass the result of a failed extraction straight in.
void appendUnique(QStringList &list, const QString &item)
{
    if (!item.isEmpty() && !list.contains(item))
        list << item;
}

// Every candidate of a list field: a list's elements, a JSON text's list, or the text itself.
void appendAllOf(QStringList &images, const json::value *value)
{
    if (!value)
        return;
    if (value->is_string()) {
        const QString text = valueText(*value).trimmed();
        if (text.isEmpty())
            return;
        const std::optional<json::value> parsed = parseJson(text);
        // A plain address is not valid JSON, so a failed parse means the text itself is the
        // candidate. Broken JSON that starts with "{" or "[" also arrives here, and
        // extractImageUrl turns it into an empty string.
        if (!parsed) {
            appendUnique(images, ProductShare::fixImageUrl(ProductShare::extractImageUrl(value)));
            return;
        }
        if (parsed->is_array())
            for (const json::value &element : parsed->as_array())
                appendUnique(images, ProductShare::fixImageUrl(ProductShare::extractImageUrl(&element)));
        // Text that parses as something other than a list, such as an object or a number, adds no
        // image.
        return;
    }
    if (value->is_array())
        for (const json::value &element : value->as_array())
            appendUnique(images, ProductShare::fixImageUrl(ProductShare::extractImageUrl(&element)));
}

// Adds one line, or updates the line already shown under the same label. The name goes through
// displaySpecName and the value through displaySpecValue; if either comes back empty, or the label
// is on the skip list, nothing changes.
void addSpec(std::vector<ProductShare::SpecItem> &lines, const QString &name, const json::value *value,
             const ProductShare::Labels &labels)
{
    // A name the client has no caption for is the record's own.
    bool captioned = false;
    // Wraps the caller's labels to notice whether displaySpecName asked for a caption. If it did
    // not, the label is the record's own wording, and the line is flagged so.
    const ProductShare::Labels caption = [&](const QString &key, const QString &chinese) {
        captioned = true;
        return labels(key, chinese);
    };
    const QString label = ProductShare::displaySpecName(name, caption);
    const QString text = ProductShare::displaySpecValue(name, value);
    if (label.isEmpty() || text.isEmpty() || ProductShare::skipSpecName(label))
        return;
    for (ProductShare::SpecItem &line : lines) {
        // Lines are matched by displayed label, not by field name. With Chinese labels, "storage"
        // 128 followed by "memory" 256 leaves one 内存 line reading 256GB, in the place of the
        // first.
        if (line.label == label) {
            line.value = text; // a later source wins; the position stays
            return;
        }
    }
    // A price line of the record's own ("价格", "price") is told by its name, before any caption translates it.
    const bool price = name.contains(QStringLiteral("价格")) || name.trimmed().compare(QLatin1String("price"), Qt::CaseInsensitive) == 0;
    // The three flags say, in order, that the label is the record's own, that the value is the
    // record's own, and that this is a price line.
    lines.push_back({label, text, !captioned, true, price});
}

// Field names that must not appear as lines in a share. Entries have to be lower case, because
// displaySpecName looks them up by the lower-cased name. The set is built once, on first use.
const QSet<QString> &hiddenNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char *n :
             {"retail", "retail_price", "sale_price", "price", "cost", "cost_price", "wholesale_price", "transfer",
              "transfer_price", "amount", "total_amount", "profit", "extra_cost", "extra_cost_description",
              "credit_amount", "debt_amount", "id", "product_id", "productid", "title", "display_name", "displayname",
              "original_name", "finalname", "image", "images", "photo", "photos", "thumb", "cover", "user_id",
              "boss_user_id", "product_type", "type", "sale_record_id", "sale_id", "sale_date", "sale_time",
              "stock_quantity", "soldquantity", "quantity", "supplier_name", "supplier", "supplier_id", "customer_id",
              "customer_name", "customer_phone", "customer_address", "inventory_operator_name",
              "inventory_operator_avatar", "inventory_staff_id", "sale_operator_name", "sale_operator_avatar",
              "sale_operator_type", "sale_staff_id", "operator_name", "operator_id", "operator_avatar", "operator",
              "created_at", "updated_at", "status", "payment_method"})
            set.insert(QString::fromLatin1(n));
        return set;
    }();
    return names;
}

// The pointer refers into the record, so it is valid just as long as the record lives unchanged. A
// missing field and one that is not a list both give null.
const json::array *productsOf(const json::object &record)
{
    const json::value *products = record.if_contains("products");
    return products && products->is_array() ? &products->as_array() : nullptr;
}

} // namespace tool_product_share_data

namespace ProductShare {

// Ignores the key and returns the Chinese wording, for callers that want no translation.
Labels chineseLabels()
{
    return [](const QString &, const QString &chinese) { return chinese; };
}

// Uses the same field names parseSpecs reads, so the sample passes through deriveProduct like a
// real record: with Chinese labels it gets a 型号 line and a price line of ￥1299.
json::object sampleProduct(const Labels &labels)
{
    json::object sample;
    sample["name"] = toJsonString(labels(QString(), QStringLiteral("测试商品")));
    sample["model"] = toJsonString(labels(QString(), QStringLiteral("测试型号")));
    sample["retail"] = "1299";
    return sample;
}

// Reads an object from text that may or may not be percent-encoded, trying the decoded form first.
// "%7B%22id%22%3A1%7D" becomes {"id":1}. Text that holds no object in either form gives an empty
// object.
json::object decodeMap(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A stray "%" that is not an escape makes the URI form unreadable: then the text is plain JSON.
    static const QRegularExpression badEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (!badEscape.match(trimmed).hasMatch()) {
        const QString decoded = QUrl::fromPercentEncoding(trimmed.toUtf8());
        if (const std::optional<json::value> parsed = parseJson(decoded); parsed && parsed->is_object())
            return parsed->as_object();
    }
    // Also reached when decoding spoiled valid JSON: {"a":"x%22y"} decodes to a text with a stray
    // quote that no longer parses, while the untouched text does.
    if (const std::optional<json::value> parsed = parseJson(trimmed); parsed && parsed->is_object())
        return parsed->as_object();
    return {};
}

// Accepts an object or a text holding one, and returns a copy. Absent, unreadable and other kinds
// of value give an empty object, so a caller cannot tell these from a truly empty one.
json::object asMap(const json::value *value)
{
    if (!value)
        return {};
    if (value->is_object())
        return value->as_object();
    if (value->is_string()) {
        const QString text = valueText(*value).trimmed();
        if (!text.isEmpty())
            if (const std::optional<json::value> parsed = parseJson(text); parsed && parsed->is_object())
                return parsed->as_object();
    }
    return {};
}

// Returns the first value that is not blank, so the order of the arguments is their priority. Null
// pointers are skipped, which lets callers pass if_contains results directly.
QString text(std::initializer_list<const json::value *> values)
{
    for (const json::value *value : values) {
        if (!value)
            continue;
        const QString t = valueText(*value).trimmed();
        if (!tool_product_share_data::isBlankWord(t))
            return t;
    }
    return {};
}

QString extractImageUrl(const json::value *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_object()) {
        const json::object &map = value->as_object();
        return text({map.if_contains("url"), map.if_contains("image"), map.if_contains("path"), map.if_contains("src")});
    }
    // "Array" and texts that open like an object or a list are printed structures rather than
    // addresses, so they are refused.
    const QString t = valueText(*value).trimmed();
    if (tool_product_share_data::isBlankWord(t) || t == QLatin1String("Array") || t.startsWith(QLatin1Char('{'))
        || t.startsWith(QLatin1Char('[')))
        return {};
    return t;
}

QString fixImageUrl(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(QLatin1String("http://tmp/")))
        return ApiClient::instance().adminUrl(QStringLiteral("/uploads/inventory/") + t.mid(11));
    if (t.startsWith(QLatin1String("/tmp/")))
        return ApiClient::instance().adminUrl(QStringLiteral("/uploads/inventory/") + t.mid(5));
    if (t.startsWith(QLatin1String("http://")))
        return AppImageUrl::normalizeHttps(t); // plain HTTP stays only under a local test image host
    if (t.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + t;
    // Other forms, such as relative paths and https addresses, are returned as they came, apart
    // from trimming.
    return t;
}

QStringList extractImages(const json::object &record)
{
    QStringList images;
    for (std::string_view key : {"photos", "images", "images_json"})
        tool_product_share_data::appendAllOf(images, record.if_contains(key));
    for (std::string_view key : {"image", "product_image", "mainImage", "main_image", "thumb", "cover", "photo"})
        tool_product_share_data::appendUnique(images, fixImageUrl(extractImageUrl(record.if_contains(key))));
    return images;
}

// A bare number is taken as gigabytes: "128" becomes "128GB", while "1TB" or "128GB" stays as it
// is.
QString storageText(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(text).hasMatch() ? text + QStringLiteral("GB") : text;
}

// Reduces one value to a short text. An object gives the first filled of four fields, value before
// label, name and title; a list gives an empty text, so lists nested inside a spec's list are left
// out.
QString extractScalarText(const json::value *value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_number() || value->is_bool())
        return valueText(*value);
    if (value->is_string()) {
        const QString t = valueText(*value).trimmed();
        if (tool_product_share_data::isBlankWord(t) || t == QLatin1String("Array") || t.startsWith(QLatin1Char('{'))
            || t.startsWith(QLatin1Char('[')))
            return {};
        return t;
    }
    if (value->is_object()) {
        const json::object &map = value->as_object();
        return text({map.if_contains("value"), map.if_contains("label"), map.if_contains("name"), map.if_contains("title")});
    }
    return {};
}

// Gives the caption for a spec name, or an empty string when the line must not be shown. Known
// names are matched without regard to case; an unknown name that passes the filters is returned
// trimmed, in its own case.
QString displaySpecName(const QString &name, const Labels &labels)
{
    const QString trimmed = name.trimmed();
    if (tool_product_share_data::isBlankWord(trimmed))
        return {};
    const QString lower = trimmed.toLower();
    const auto is = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (lower == QLatin1String(n))
                return true;
        return false;
    };
    if (is({"model"}))
        return labels(QStringLiteral("specs.model"), QStringLiteral("型号"));
    if (is({"storage", "memory", "storage_spec"}))
        return labels(QStringLiteral("specs.storage"), QStringLiteral("内存"));
    if (is({"color"}))
        return labels(QStringLiteral("specs.color"), QStringLiteral("颜色"));
    if (is({"condition", "condition_level"}))
        return labels(QStringLiteral("specs.condition"), QStringLiteral("成色"));
    if (is({"version"}))
        return labels(QStringLiteral("specs.version"), QStringLiteral("版本"));
    if (is({"brand", "brand_name"}))
        return labels(QStringLiteral("specs.brand"), QStringLiteral("品牌"));
    // An empty key means this caption has none, so a Labels callback has just the Chinese wording
    // to go by.
    if (is({"battery", "battery_health"}))
        return labels(QString(), QStringLiteral("电池"));
    if (is({"remark", "remarks", "note", "notes", "memo", "comment", "description", "sale_remark"}))
        return labels(QString(), QStringLiteral("备注"));
    // Must stay after the known names: "storage_spec" and "battery_health" contain an underscore
    // and would be dropped here. Other names with an underscore are treated as internal fields and
    // hidden.
    if (tool_product_share_data::hiddenNames().contains(lower) || trimmed.contains(QLatin1Char('_')))
        return {};
    return trimmed;
}

QString displaySpecValue(const QString &name, const json::value *value)
{
    if (!value || value->is_null())
        return {};
    // Empty parts are left out before joining, so ["red", null, "blue"] reads "red / blue". Joined
    // values return here and get no unit.
    if (value->is_array()) {
        QStringList parts;
        for (const json::value &element : value->as_array()) {
            const QString part = extractScalarText(&element);
            if (!part.isEmpty())
                parts << part;
        }
        return parts.join(QStringLiteral(" / "));
    }
    if (value->is_object())
        return extractScalarText(value);
    const QString t = valueText(*value).trimmed();
    if (tool_product_share_data::isBlankWord(t) || t == QLatin1String("Array"))
        return {};
    // Units depend on the record's field name, not on its caption: "storage" with 128 gives 128GB,
    // but a spec already named 内存 keeps its plain 128.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("storage") || key == QLatin1String("memory") || key == QLatin1String("storage_spec"))
        return storageText(t);
    if (key == QLatin1String("battery") || key == QLatin1String("battery_health")) {
        static const QRegularExpression number(QStringLiteral("^\\d+(\\.\\d+)?$"));
        // "87" becomes "87%" and "87.5" becomes "87.5%". A value with other characters, including
        // one that already has its sign, is left unchanged.
        if (number.match(t).hasMatch() && !t.contains(QLatin1Char('%')))
            return t + QLatin1Char('%');
    }
    return t;
}

// Tests the label after captioning. The words match anywhere in it, so "IMEI 2" and "商品编码" are
// skipped, whereas 商品 must be the entire label.
bool skipSpecName(const QString &label)
{
    const QString lower = label.toLower();
    for (const char *word : {"imei", "编码", "序列号", "serial", "operator", "quantity"})
        if (lower.contains(QString::fromUtf8(word)))
            return true;
    return lower == QStringLiteral("商品");
}

// Picks one source of lines: the "specs" list, else the "formattedSpecs" list, and the record's
// single fields if the chosen list produced nothing. A "specs" list without usable rows therefore
// leads to the single fields, even when "formattedSpecs" is present. A price line may be added at
// the end.
std::vector<SpecItem> parseSpecs(const json::object &record, const Labels &labels)
{
    using tool_product_share_data::addSpec;
    std::vector<SpecItem> lines;
    const json::value *specs = record.if_contains("specs");
    const json::value *formatted = record.if_contains("formattedSpecs");
    if (specs && specs->is_array()) {
        for (const json::value &element : specs->as_array()) {
            if (!element.is_object())
                continue;
            const json::object &row = element.as_object();
            addSpec(lines, valueText(row.if_contains("name")), row.if_contains("value"), labels);
        }
    } else if (formatted && formatted->is_array()) {
        // The bracket form is tried first, since "【a：b】c" would otherwise be split at its colon.
        // The first group takes as little as possible, so "备注：a：b" gives the name 备注 and the value
        // "a：b".
        static const QRegularExpression bracket(QStringLiteral("^【(.+?)】(.+)$"));
        static const QRegularExpression colon(QStringLiteral("^(.+?)：(.+)$"));
        for (const json::value &element : formatted->as_array()) {
            const QString line = valueText(element).trimmed();
            if (line.isEmpty())
                continue;
            QRegularExpressionMatch match = bracket.match(line);
            if (!match.hasMatch())
                match = colon.match(line);
            if (!match.hasMatch())
                continue;
            const json::value value(toJsonString(match.captured(2)));
            addSpec(lines, match.captured(1), &value, labels);
        }
    }
    if (lines.empty()) {
        // This order is the display order. "condition_level" comes before "condition" because both
        // have the same caption: when both are filled, the second replaces the value of the first.
        for (std::string_view key :
             {"model", "storage", "color", "condition_level", "condition", "version", "brand", "battery_health"})
            addSpec(lines, toQString(key), record.if_contains(key), labels);
        // Of the note-like fields, the first filled one becomes the single remark line. If none is
        // filled, the empty text makes addSpec drop it.
        const json::value remark(toJsonString(text({record.if_contains("remark"), record.if_contains("remarks"),
                                                     record.if_contains("note"), record.if_contains("notes"),
                                                     record.if_contains("memo"), record.if_contains("comment"),
                                                     record.if_contains("description")})));
        addSpec(lines, QStringLiteral("remark"), &remark, labels);
        // "specs" is read again here because it may be an object, or text holding one, instead of
        // a list. These entries come last, so they override a single field with the same label.
        for (const json::object &extra : {asMap(record.if_contains("custom_specs")), asMap(specs)})
            for (const auto &entry : extra)
                addSpec(lines, toQString(entry.key()), &entry.value(), labels);
    }
    const QString price = text({record.if_contains("retail"), record.if_contains("retail_price"),
                                record.if_contains("price"), record.if_contains("cost")});
    if (!price.isEmpty()) {
        // Avoids showing a price twice. A label containing 价, or a value with the half-width or
        // full-width yen sign, counts as a price already present.
        bool carriesPrice = false;
        for (const SpecItem &line : lines)
            if (line.label.contains(QStringLiteral("价")) || line.value.contains(QChar(0x00A5))
                || line.value.contains(QChar(0xFFE5)))
                carriesPrice = true;
        if (!carriesPrice)
            lines.push_back({labels(QStringLiteral("specs.price"), QStringLiteral("价格")), QStringLiteral("￥") + price, false, true, true});
    }
    return lines;
}

// Writes a heading, an empty line, then one 【label】value row for each line, such as 【内存】128GB.
// Without lines, the final trim removes the empty line left under the heading.
QString generateShareText(const json::object &record, const std::vector<SpecItem> &lines)
{
    QString name = getProductDisplayName(record);
    // 未知商品 is the placeholder for a product with no usable name; the record's own "name" field is
    // used in its place.
    if (name == QStringLiteral("未知商品"))
        name = valueText(record.if_contains("name"));
    QStringList out{QString::fromUtf8("\xF0\x9F\x93\xB1 ") + name, QString()};
    for (const SpecItem &line : lines)
        if (line.label != QStringLiteral("商品"))
            out << QStringLiteral("【%1】%2").arg(line.label, line.value); // joined-text: ok (a line's brackets, in every language)
    return out.join(QLatin1Char('\n')).trimmed();
}

// The storefront picture comes first, followed by the product images in list order. Entries of the
// list that are not objects are skipped.
QStringList storeImages(const json::object &record)
{
    QStringList images;
    tool_product_share_data::appendUnique(images, fixImageUrl(valueText(record.if_contains("storefront"))));
    if (const json::array *products = tool_product_share_data::productsOf(record))
        for (const json::value &product : *products)
            if (product.is_object())
                tool_product_share_data::appendUnique(images, fixImageUrl(valueText(product.as_object().if_contains("image"))));
    return images;
}

std::vector<SpecItem> storeSpecs(const json::object &record, const Labels &labels)
{
    // A stand-in for a value the store left blank is the client's.
    const auto line = [](const QString &caption, const QString &value, const QString &fallback) {
        // The label is the client's caption, hence the first flag is false. The second is true
        // just when the store filled in the value, which separates real data from the fallback
        // wording.
        return SpecItem{caption, value.isEmpty() ? fallback : value, false, !value.isEmpty()};
    };
    std::vector<SpecItem> lines{
        line(labels(QStringLiteral("storeSpecs.name"), QStringLiteral("店铺")), text({record.if_contains("name")}),
             labels(QStringLiteral("storeNameFallback"), QStringLiteral("店铺名称"))),
        line(labels(QStringLiteral("storeSpecs.owner"), QStringLiteral("店主")), text({record.if_contains("owner")}),
             labels(QString(), QStringLiteral("店主"))),
        line(labels(QStringLiteral("storeSpecs.phone"), QStringLiteral("电话")), text({record.if_contains("phone")}),
             labels(QString(), QStringLiteral("未设置"))),
        line(labels(QStringLiteral("storeSpecs.address"), QStringLiteral("地址")), text({record.if_contains("address")}),
             labels(QString(), QStringLiteral("未设置"))),
    };
    // The count line appears just for a list with entries. Twelve products read "12+ 款商品" with
    // Chinese labels; caption and phrase are both the client's, so both flags are false.
    if (const json::array *products = tool_product_share_data::productsOf(record); products && !products->empty())
        lines.push_back({labels(QStringLiteral("storeSpecs.products"), QStringLiteral("商品")),
                         AppI18n::fill(labels(QString(), QStringLiteral("{count}+ 款商品")),
                                       {{QStringLiteral("count"), QString::number(products->size())}}),
                         false, false});
    return lines;
}

// Unlike the product text, this keeps a line labelled 商品, because for a store that line carries
// the product count. The same labels must be passed as for storeSpecs, or the fallback name and
// the closing phrase would be in another language than the lines.
QString generateStoreText(const json::object &record, const std::vector<SpecItem> &lines, const Labels &labels)
{
    QString name = text({record.if_contains("name")});
    if (name.isEmpty())
        name = labels(QStringLiteral("storeNameFallback"), QStringLiteral("店铺名称"));
    QStringList out{QString::fromUtf8("\xF0\x9F\x8F\xAA ") + name, QString()};
    for (const SpecItem &line : lines)
        out << QStringLiteral("【%1】%2").arg(line.label, line.value); // joined-text: ok (as above)
    out << QString()
        << QString::fromUtf8("\xF0\x9F\x93\xB1 ") // joined-text: ok (a sign before the closing phrase)
               + labels(QStringLiteral("storeWelcome"), QStringLiteral("欢迎光临，更多商品欢迎咨询！"));
    return out.join(QLatin1Char('\n')).trimmed();
}

// The match is exact, so "Store" does not count. Neither deriveProduct nor deriveStore tests the
// type; choosing between them is up to the caller.
bool isStoreRecord(const json::object &record)
{
    const json::value *type = record.if_contains("type");
    return type && valueText(*type) == QLatin1String("store");
}

Derived deriveProduct(const json::object &record, const Labels &labels)
{
    Derived derived;
    derived.record = record;
    // The display name is written into the copy before the other steps, which all read that copy;
    // the caller's record stays untouched.
    derived.record["name"] = toJsonString(getProductDisplayName(record));
    derived.images = extractImages(derived.record);
    derived.specs = parseSpecs(derived.record, labels);
    derived.shareText = generateShareText(derived.record, derived.specs);
    return derived;
}

Derived deriveStore(const json::object &record, const Labels &labels)
{
    Derived derived;
    derived.record = record;
    // The record is kept as it came: a blank store name stays blank there, and the fallback
    // appears just in the lines and the text.
    derived.images = storeImages(record);
    derived.specs = storeSpecs(record, labels);
    derived.shareText = generateStoreText(record, derived.specs, labels);
    derived.storeMode = true;
    return derived;
}

// Lays the detail over the record. Detail values win, even a null over a filled field, except for
// the two names, where the record comes first. A record named "A" with a detail of name "B" and
// color "red" gives name "A", display_name "A" and color "red".
json::object mergeDetail(const json::object &record, const json::object &detail)
{
    json::object merged = record;
    for (const auto &entry : detail)
        merged[entry.key()] = entry.value();
    // Reads from the two inputs, not from the merged object, where the detail has already
    // overwritten the record's names. If none of the fields is filled, both names become empty
    // strings.
    const QString name = text({record.if_contains("name"), record.if_contains("display_name"),
                               detail.if_contains("display_name"), detail.if_contains("name")});
    const QString displayName = text({record.if_contains("display_name"), record.if_contains("name"),
                                      detail.if_contains("display_name"), detail.if_contains("name")});
    merged["name"] = toJsonString(name);
    merged["display_name"] = toJsonString(displayName);
    return merged;
}

QString saveExtension(const QString &address)
{
    // Only the last path segment names a file: "https://a.io/x" has no extension (not ".io/x").
    QString beforeQuery = address;
    // The query and fragment go first, because a slash or dot inside them would be mistaken for
    // part of the file name.
    const qsizetype query = beforeQuery.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        beforeQuery.truncate(query);
    const qsizetype scheme = beforeQuery.indexOf(QLatin1String("://"));
    // The search starts after "://" to step over the host. An address with a scheme but no slash
    // after its host has no path and ends up as ".jpg"; one without a scheme is treated as a path
    // from its start.
    const qsizetype pathStart = scheme >= 0 ? beforeQuery.indexOf(QLatin1Char('/'), scheme + 3) : 0;
    const QString path = pathStart >= 0 ? beforeQuery.mid(pathStart) : QString();
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = segment.lastIndexOf(QLatin1Char('.'));
    // Allows the dot and up to five characters: ".jpeg" passes, ".backup" does not. A name ending
    // in a dot has no extension either.
    if (dot < 0 || dot == segment.size() - 1 || segment.size() - dot > 6)
        return QStringLiteral(".jpg");
    const QString extension = segment.mid(dot).toLower();
    static const QRegularExpression plain(QStringLiteral("^\\.[a-z0-9]+$"));
    // Short endings with other characters are refused here: "x.png!w" passes the length test with
    // six characters but is saved as ".jpg".
    return plain.match(extension).hasMatch() ? extension : QStringLiteral(".jpg");
}

} // namespace ProductShare
