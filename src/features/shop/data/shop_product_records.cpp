#include "features/shop/data/shop_product_records.h"

#include "core/network/response_parser.h"
#include "core/product/product_display.h"
#include "core/product/product_preview_payload.h"
#include "features/shop/data/shop_share_token_service.h"

#include <QRegularExpression>

#include <boost/json/monotonic_resource.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
namespace shop_product_records {

bool isEmptyWord(const QString &trimmed)
{
    return isEmptyText(trimmed, EmptyTexts::blankOrNull);
}

void addImage(QStringList &out, const QString &raw)
{
    const QString trimmed = raw.trimmed();
    if (isEmptyWord(trimmed))
        return;
    const QString address = shop_records::https(trimmed);
    if (!address.isEmpty() && !out.contains(address))
        out << address;
}

void walkImages(const json::value *value, int depth, QStringList &out)
{
    if (!value || value->is_null() || depth >= 6)
        return;
    if (const json::array *list = value->if_array()) {
        for (const json::value &element : *list)
            walkImages(&element, depth + 1, out);
        return;
    }
    if (const json::object *map = value->if_object()) {
        for (std::string_view key : {"url", "image", "src", "path"}) {
            const json::value *entry = member(*map, key);
            if (entry && !entry->is_null()) {
                addImage(out, valueText(*entry));
                break;
            }
        }
        for (std::string_view key : {"images", "image_urls", "list", "items"})
            if (const json::value *entry = member(*map, key))
                walkImages(entry, depth + 1, out);
        return;
    }
    const QString text = valueText(*value).trimmed();
    static const QRegularExpression separators(QStringLiteral("[,|\\x{FF0C}\\r\\n]"));
    if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('|')) || text.contains(QChar(0xFF0C))) {
        for (const QString &part : text.split(separators))
            addImage(out, part);
        return;
    }
    addImage(out, text);
}

// The canonical keys a normalised product may gain.
constexpr std::size_t kCanonicalRoom = 24;

// Whether a stored text reads the same through QString: valid UTF-8 whose first and last characters are no
// white space (so trimming keeps it as it is).
bool isPlainText(std::string_view text)
{
    if (text.empty() || static_cast<unsigned char>(text.front()) == 0xEF) // a byte order mark could lead
        return false;
    char32_t firstChar = 0;
    char32_t lastChar = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        char32_t code = lead;
        std::size_t length = 1;
        char32_t minimum = 0;
        if (lead >= 0x80) {
            if (lead >= 0xC2 && lead <= 0xDF) {
                length = 2;
                code = lead & 0x1F;
                minimum = 0x80;
            } else if (lead >= 0xE0 && lead <= 0xEF) {
                length = 3;
                code = lead & 0x0F;
                minimum = 0x800;
            } else if (lead >= 0xF0 && lead <= 0xF4) {
                length = 4;
                code = lead & 0x07;
                minimum = 0x10000;
            } else {
                return false;
            }
            if (at + length > text.size())
                return false;
            for (std::size_t i = 1; i < length; ++i) {
                const auto next = static_cast<unsigned char>(text[at + i]);
                if ((next & 0xC0) != 0x80)
                    return false;
                code = (code << 6) | (next & 0x3F);
            }
            if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
        }
        if (at == 0)
            firstChar = code;
        lastChar = code;
        at += length;
    }
    return !QChar::isSpace(firstChar) && !QChar::isSpace(lastChar);
}

// A text as a JSON text in `storage`.
json::string inStorage(const QString &text, const json::storage_ptr &storage)
{
    const QByteArray utf8 = text.toUtf8();
    return json::string(std::string_view(utf8.constData(), std::size_t(utf8.size())), storage);
}

// What shop_records::first gives, as a JSON text, and the key of the stored text it is when it was taken as it
// stands (a plain stored text; empty otherwise). A whole number is written without the round trip through
// QString that the other values need.
struct FirstText {
    json::string text;
    std::string_view storedUnder;
};

FirstText firstText(const json::object &record, std::initializer_list<std::string_view> keys)
{
    const json::storage_ptr &storage = record.storage();
    for (std::string_view key : keys) {
        const json::value *value = member(record, key);
        if (!value || value->is_null())
            continue;
        if (const json::string *stored = value->if_string(); stored && isPlainText(*stored)) {
            if (stored->size() == 4 && QByteArrayView(stored->data(), 4).compare("null", Qt::CaseInsensitive) == 0)
                continue;
            return {json::string(*stored, storage), key};
        }
        if (value->is_int64() || value->is_uint64()) {
            char digits[24];
            const auto end = value->is_int64() ? std::to_chars(digits, digits + sizeof digits, value->get_int64()).ptr
                                               : std::to_chars(digits, digits + sizeof digits, value->get_uint64()).ptr;
            return {json::string(std::string_view(digits, std::size_t(end - digits)), storage), {}};
        }
        const QString text = valueText(*value).trimmed();
        if (!isEmptyWord(text))
            return {inStorage(text, storage), {}};
    }
    return {json::string(storage), {}};
}

// Whether a stored picture list is already what extractImages gives for it: distinct plain texts that need no
// splitting and no https rewrite. A record keeps such a list as it is.
bool isCanonicalImageList(const json::array &list)
{
    if (list.empty())
        return false;
    for (std::size_t at = 0; at < list.size(); ++at) {
        const json::string *text = list[at].if_string();
        if (!text || !isPlainText(*text))
            return false;
        const std::string_view view(text->data(), text->size());
        if (view.size() == 4 && QByteArrayView(view.data(), 4).compare("null", Qt::CaseInsensitive) == 0)
            return false;
        if (view.find_first_of(",|") != std::string_view::npos || view.find("\xEF\xBC\x8C") != std::string_view::npos)
            return false; // a list in one text, split by the full reading
        if (view.starts_with("//") || view.starts_with("http://"))
            return false;
        for (std::size_t before = 0; before < at; ++before)
            if (list[before].get_string() == *text)
                return false;
    }
    return true;
}

// What shop_records::first(record, keys).toLower() gives, as UTF-8. A plain ASCII stored text is lowered byte
// by byte, which gives the same text without the round trip through QString.
std::string lowerFirst(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const json::value *value = member(record, key);
        if (!value || value->is_null())
            continue;
        if (const json::string *stored = value->if_string(); stored && isPlainText(*stored)) {
            const bool ascii = std::all_of(stored->begin(), stored->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
            if (ascii) {
                std::string lower(stored->data(), stored->size());
                for (char &c : lower)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                if (lower == "null")
                    continue;
                return lower;
            }
        }
        const QString text = valueText(*value).trimmed();
        if (!isEmptyWord(text))
            return text.toLower().toStdString();
    }
    return {};
}

// The fast reading of isNewPhoneProduct below. A stored text is looked at as bytes where that gives the same
// answer as its trimmed text (see each test); any other value is read through normalizeProductText as there.
bool containsBytes(const json::string &text, std::string_view part)
{
    return std::string_view(text.data(), text.size()).find(part) != std::string_view::npos;
}

// Printable ASCII without blanks: the text is its own trimmed text and its own case-folded text's source.
bool isAsciiWord(const json::string &text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

// The product type test: the first of the keys whose text is not empty is "new" in any case.
bool typeIsNew(const json::object &product)
{
    for (std::string_view key : {"product_type", "type", "inventory_type"}) {
        const json::value *value = member(product, key);
        if (!value || value->is_null())
            continue;
        if (const json::string *text = value->if_string(); text && isAsciiWord(*text))
            return text->size() == 3 && QByteArrayView(text->data(), 3).compare("new", Qt::CaseInsensitive) == 0;
        const QString read = normalizeProductText(*value);
        if (!read.isEmpty())
            return read.toLower() == QLatin1String("new");
    }
    return false;
}

// Whether the trimmed text of `value` contains one of `parts`. A stored text that holds none of their bytes
// cannot hold them once decoded and trimmed.
bool textContains(const json::value *value, std::initializer_list<std::string_view> parts)
{
    if (!value || value->is_null())
        return false;
    if (const json::string *text = value->if_string()) {
        if (std::none_of(parts.begin(), parts.end(), [text](std::string_view part) { return containsBytes(*text, part); }))
            return false;
    }
    const QString read = normalizeProductText(*value);
    for (std::string_view part : parts)
        if (read.contains(QString::fromUtf8(part.data(), qsizetype(part.size()))))
            return true;
    return false;
}

bool isNewPhone(const json::object &product)
{
    if (product.empty())
        return false;
    if (typeIsNew(product))
        return true;
    if (isTruthyProductFlag(member(product, "for_new_phone")) || isTruthyProductFlag(member(product, "is_new_phone")))
        return true;
    if (const json::value *condition = member(product, "condition_level"); condition && !condition->is_null()) {
        const json::string *text = condition->if_string();
        if (text && *text == "全新")
            return true;
        if ((!text || containsBytes(*text, "全新")) && normalizeProductText(*condition) == QStringLiteral("全新"))
            return true;
    }
    for (std::string_view key : {"category_name", "parent_category_name", "parent_name", "main_category_name"})
        if (textContains(member(product, key), {"新机", "全新"}))
            return true;
    return false;
}

json::array textList(const QStringList &texts, const json::storage_ptr &storage)
{
    json::array list(storage);
    list.reserve(std::size_t(texts.size()));
    for (const QString &text : texts)
        list.push_back(json::value(inStorage(text, storage)));
    return list;
}

double numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString formatAmount(double value)
{
    if (std::abs(value - std::round(value)) < 1e-9)
        return QString::number(int64OfNumber(std::round(value)).value_or(0));
    return QString::number(value, 'f', 2);
}

qint64 quantityOrOne(const json::object &item)
{
    const qint64 quantity = shop_records::toInt(member(item, "quantity"));
    return quantity >= 1 ? quantity : 1;
}

const json::object *categoryEntry(const json::array &categories, const QString &id)
{
    for (const json::value &value : categories) {
        const json::object *entry = value.if_object();
        if (entry && valueText(member(*entry, "id")) == id)
            return entry;
    }
    return nullptr;
}

struct CategoryEntry {
    QString id;
    QString name;
    qint64 count = 0;
    QString filterId;
};

using ItemAt = std::function<const json::object &(std::size_t)>;

// The chips over the items `itemAt` gives.
json::array buildCategories(const json::object &reply, std::size_t itemCount, const ItemAt &itemAt)
{
    static const ResponseParser::Keys keys = {"categories", "shop_categories", "shopCategories", "category_stats"};
    const json::array server = ResponseParser::extractList(reply, keys);
    std::vector<CategoryEntry> entries;
    QHash<QString, std::size_t> byKey;
    qint64 serverTotal = 0;
    const auto add = [&](const QString &id, const QString &name, qint64 count) {
        const QString key = id.isEmpty() ? QStringLiteral("n_") + name : id;
        const auto found = byKey.constFind(key);
        if (found != byKey.constEnd()) {
            entries[*found].count += count;
            return;
        }
        byKey.insert(key, entries.size());
        entries.push_back({key, name.isEmpty() ? QStringLiteral("其他") : name, count, id.isEmpty() ? key : id});
    };
    if (!server.empty()) {
        for (const json::value &value : server) {
            const json::object *element = value.if_object();
            if (!element || element->empty())
                continue;
            const QString id = shop_records::first(*element, {"id", "category_id"});
            const QString name = shop_records::first(*element, {"name", "category_name"});
            const qint64 count = shop_records::toInt(member(*element, "count"));
            if (id.toLower() == QLatin1String("all") || name == QLatin1String("全部")) {
                serverTotal = std::max(serverTotal, count);
                continue;
            }
            if (id.isEmpty() && name.isEmpty())
                continue;
            add(id, name, count);
        }
    } else {
        for (std::size_t at = 0; at < itemCount; ++at) {
            const json::object &item = itemAt(at);
            const QString id = shop_records::first(item, {"main_category_id", "category_id", "parent_category_id"});
            QString name = shop_records::first(item, {"main_category_name", "category_name", "parent_category_name"});
            if (name.isEmpty())
                name = QStringLiteral("其他");
            add(id, name, quantityOrOne(item));
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const CategoryEntry &a, const CategoryEntry &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;
    });
    qint64 total = 0;
    for (const CategoryEntry &entry : entries)
        total += entry.count;
    if (serverTotal > 0) {
        total = serverTotal;
    } else if (total < 1) {
        total = 0;
        for (std::size_t at = 0; at < itemCount; ++at)
            total += quantityOrOne(itemAt(at));
    }
    json::array out;
    out.push_back(json::object{{"id", "all"}, {"name", "全部"}, {"count", total}, {"server_filter_id", "all"}});
    for (const CategoryEntry &entry : entries)
        out.push_back(json::object{{"id", toJsonString(entry.id)},
                                   {"name", toJsonString(entry.name)},
                                   {"count", entry.count},
                                   {"server_filter_id", toJsonString(entry.filterId)}});
    return out;
}

// Whether an item belongs to the selected chip: one of its category ids is the chip's, or (for a chip with a name)
// its main or own category name is the chip's name.
bool inCategory(const json::object &item, const QString &selectedId, const QString &selectedName)
{
    const QStringList ids = {shop_records::first(item, {"main_category_id"}), shop_records::first(item, {"category_id"}),
                             shop_records::first(item, {"parent_category_id"})};
    if (ids.contains(selectedId) && !selectedId.isEmpty())
        return true;
    return !selectedName.isEmpty() && (selectedName == shop_records::first(item, {"main_category_name"}).toLower() ||
                                       selectedName == shop_records::first(item, {"category_name"}).toLower());
}

QString categoryName(const json::array &categories, const QString &selectedId)
{
    const json::object *entry = categoryEntry(categories, selectedId);
    return entry ? shop_records::first(*entry, {"name"}).toLower() : QString();
}

} // namespace shop_product_records
} // namespace

namespace shop_records {

QString first(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
}

QString first(const QStringList &texts)
{
    return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
}

qint64 toInt(const json::value *value)
{
    if (!value)
        return 0;
    if (value->is_number())
        return int64OfNumber(*value).value_or(0);
    bool ok = false;
    const qint64 parsed = valueText(*value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString https(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (shop_product_records::isEmptyWord(trimmed))
        return {};
    if (trimmed.startsWith(QLatin1String("//")))
        return QStringLiteral("https:") + trimmed;
    if (trimmed.startsWith(QLatin1String("http://")))
        return QStringLiteral("https://") + trimmed.mid(7);
    return trimmed;
}

QStringList extractImages(const json::value *value)
{
    QStringList out;
    shop_product_records::walkImages(value, 0, out);
    return out;
}

bool isNewPhone(const json::object &product)
{
    return shop_product_records::isNewPhone(product);
}

json::object normalizeProduct(const json::object &product, json::storage_ptr storage)
{
    // A straight copy (the keys are known distinct, so none is looked up), then one table with room for the
    // canonical keys, rather than a copy that grows again.
    json::object copy(product, std::move(storage));
    copy.reserve(product.size() + shop_product_records::kCanonicalRoom);
    return normalizeProduct(std::move(copy));
}

json::object normalizeProduct(json::object &&product)
{
    json::object out = std::move(product);
    const json::storage_ptr &arena = out.storage();
    using shop_product_records::firstText;
    using shop_product_records::inStorage;
    // Everything is read before the record changes: some canonical keys are read under several names.
    const json::value *imageSource = nullptr;
    for (std::string_view key : {"images", "image_urls", "photos", "image_list", "image"}) {
        const json::value *value = member(out, key);
        if (value && !value->is_null()) {
            imageSource = value;
            break;
        }
    }
    const json::value *storedImages = member(out, "images");
    const bool keepImages = imageSource && imageSource == storedImages && imageSource->is_array() &&
                            shop_product_records::isCanonicalImageList(imageSource->get_array());
    const QStringList images = keepImages ? QStringList() : extractImages(imageSource);
    using shop_product_records::FirstText;
    FirstText id = firstText(out, {"id", "product_id", "goods_id"});
    FirstText brand = firstText(out, {"brand", "brand_name"});
    FirstText model = firstText(out, {"model", "name", "title"});
    FirstText storage = firstText(out, {"storage", "capacity", "memory"});
    FirstText color = firstText(out, {"color", "colour"});
    FirstText condition = firstText(out, {"condition_level", "condition"});
    FirstText version = firstText(out, {"version", "channel"});
    FirstText retail = firstText(out, {"retail_price", "retail", "price"});
    FirstText transfer = firstText(out, {"transfer_price", "transfer", "wholesale_price", "peer_price"});
    qint64 quantity = toInt(member(out, "quantity"));
    if (quantity < 1) {
        const qint64 stock = toInt(member(out, "stock_quantity"));
        quantity = stock >= 1 ? stock : toInt(member(out, "stock"));
    }
    FirstText productType = firstText(out, {"product_type", "type"});
    FirstText categoryId = firstText(out, {"category_id", "categoryId", "parent_category_id"});
    FirstText categoryName = firstText(out, {"category_name", "categoryName", "parent_category_name"});
    FirstText mainCategoryId = firstText(out, {"main_category_id", "parent_category_id", "category_id"});
    FirstText mainCategoryName = firstText(out, {"main_category_name", "parent_category_name", "category_name"});
    json::string image = keepImages ? json::string(imageSource->get_array().front().get_string())
                                    : inStorage(images.isEmpty() ? https(first(out, {"image", "cover", "pic"})) : images.first(), arena);
    json::array specs(arena);
    for (const FirstText *text : {&storage, &color, &condition, &version})
        if (!text->text.empty())
            specs.push_back(text->text);

    // Room for the canonical keys, so that adding them does not grow the record's table step by step.
    out.reserve(out.size() + shop_product_records::kCanonicalRoom);
    const auto setText = [&out](std::string_view key, json::string &&text) {
        json::value &slot = out[key];
        if (const json::string *current = slot.if_string(); current && *current == text)
            return;
        slot = std::move(text);
    };
    // A text read under its own key as it stands is in place already.
    const auto set = [&setText](std::string_view key, FirstText &&read) {
        if (read.storedUnder != key)
            setText(key, std::move(read.text));
    };
    set("id", std::move(id));
    set("brand", std::move(brand));
    set("model", std::move(model));
    set("storage", std::move(storage));
    set("color", std::move(color));
    set("condition_level", std::move(condition));
    set("version", std::move(version));
    set("retail", std::move(retail));
    set("transfer", std::move(transfer));
    out["quantity"] = quantity;
    out["stock_quantity"] = quantity;
    set("product_type", std::move(productType));
    set("category_id", std::move(categoryId));
    set("category_name", std::move(categoryName));
    set("main_category_id", std::move(mainCategoryId));
    set("main_category_name", std::move(mainCategoryName));
    setText("image", std::move(image));
    if (!keepImages)
        out["images"] = shop_product_records::textList(images, arena);
    out["isGrouped"] = false;
    out["groupItems"] = json::array(arena);
    setText("name", inStorage(getProductDisplayName(out), arena));
    out["formattedSpecs"] = std::move(specs);
    return out;
}

std::shared_ptr<json::array> makeProductList()
{
    return std::make_shared<json::array>(json::make_shared_resource<json::monotonic_resource>());
}

json::array parseProductRows(const json::object &reply)
{
    static const ResponseParser::Keys keys = {"products", "list", "items", "records", "data"};
    json::array rows;
    for (const json::value &element : ResponseParser::extractList(reply, keys)) {
        const json::object *row = element.if_object();
        if (row && !row->empty())
            rows.push_back(*row);
    }
    return rows;
}

json::object sanitizeForAccess(const json::object &product, bool viewingOtherStore, bool peerShare)
{
    if (!viewingOtherStore)
        return product;
    ProductPreviewOptions options;
    options.publicOnly = true;
    options.includePeerPrice = peerShare;
    return buildProductPreviewPayload(product, options);
}

QString rangeText(double min, double max)
{
    using shop_product_records::formatAmount;
    if (std::isfinite(min) && min > 0) {
        if (max > 0 && std::abs(max - min) >= 0.0001)
            return formatAmount(min) + QLatin1Char('-') + formatAmount(max);
        return formatAmount(min);
    }
    return max > 0 ? formatAmount(max) : QString();
}

const json::object &ShopDisplayList::at(std::size_t row) const
{
    static const json::object empty;
    if (row >= m_rows.size())
        return empty;
    const std::int64_t entry = m_rows[row];
    if (entry < 0)
        return objectOrEmpty(m_groups[static_cast<std::size_t>(~entry)]);
    const auto position = static_cast<std::size_t>(entry);
    return m_products && position < m_products->size() ? objectOrEmpty((*m_products)[position]) : empty;
}

std::int64_t ShopDisplayList::productPosition(std::size_t row) const
{
    return row < m_rows.size() && m_rows[row] >= 0 ? m_rows[row] : -1;
}

json::array ShopDisplayList::groupItems(std::size_t row) const
{
    // Copies go to the default storage: the product list's arena must not grow with every detail opened, and a
    // copy may outlive the list.
    json::array out;
    if (row >= m_rows.size() || m_rows[row] >= 0 || !m_products)
        return out;
    const std::vector<std::size_t> &members = m_members[static_cast<std::size_t>(~m_rows[row])];
    out.reserve(members.size());
    for (std::size_t position : members)
        if (position < m_products->size())
            out.push_back(json::value((*m_products)[position], json::storage_ptr()));
    return out;
}

json::object ShopDisplayList::fullItem(std::size_t row) const
{
    json::object item(at(row), json::storage_ptr());
    if (productPosition(row) < 0 && row < m_rows.size())
        item["groupItems"] = groupItems(row);
    return item;
}

json::array ShopDisplayList::toArray() const
{
    json::array out;
    out.reserve(m_rows.size());
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        out.push_back(fullItem(row));
    return out;
}

const json::array &ShopDisplayList::products() const
{
    static const json::array empty;
    return m_products ? *m_products : empty;
}

ShopDisplayList groupNewPhones(std::shared_ptr<const json::array> products)
{
    struct Group {
        std::size_t first = 0;
        std::string key;
        // Whether the first member has no picture, and the later member whose picture the card shows then.
        bool needsPicture = false;
        std::optional<std::size_t> pictureFrom;
        qint64 quantity = 0;
        double retailMin = std::numeric_limits<double>::infinity();
        double retailMax = 0;
        double transferMin = std::numeric_limits<double>::infinity();
        double transferMax = 0;
    };
    ShopDisplayList out;
    out.m_products = products ? std::move(products) : std::make_shared<const json::array>();
    const json::array &items = *out.m_products;
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    std::vector<std::int64_t> others;
    std::vector<std::int64_t> keyless;
    others.reserve(items.size());
    for (std::size_t position = 0; position < items.size(); ++position) {
        const json::object *item = items[position].if_object();
        if (!item || !isNewPhone(*item)) {
            others.push_back(static_cast<std::int64_t>(position));
            continue;
        }
        std::string key = shop_product_records::lowerFirst(*item, {"brand"});
        key += '_';
        key += shop_product_records::lowerFirst(*item, {"model", "category_name"});
        if (key == "_") {
            keyless.push_back(static_cast<std::int64_t>(position));
            continue;
        }
        const double retail = shop_product_records::numberOf(first(*item, {"retail"}));
        const double transfer = shop_product_records::numberOf(first(*item, {"transfer"}));
        const qint64 quantity = toInt(member(*item, "quantity"));
        const auto [found, added] = groupOf.try_emplace(key, groups.size());
        if (added) {
            Group group;
            group.first = position;
            group.key = std::move(key);
            group.needsPicture = first(*item, {"image"}).isEmpty();
            group.quantity = quantity;
            group.retailMin = retail > 0 ? retail : std::numeric_limits<double>::infinity();
            group.retailMax = retail;
            group.transferMin = transfer > 0 ? transfer : std::numeric_limits<double>::infinity();
            group.transferMax = transfer;
            groups.push_back(std::move(group));
            out.m_members.push_back({position});
            continue;
        }
        Group &group = groups[found->second];
        out.m_members[found->second].push_back(position);
        group.quantity += quantity;
        if (retail > 0 && retail < group.retailMin)
            group.retailMin = retail;
        if (retail > group.retailMax)
            group.retailMax = retail;
        if (transfer > 0 && transfer < group.transferMin)
            group.transferMin = transfer;
        if (transfer > group.transferMax)
            group.transferMax = transfer;
        if (group.needsPicture && !group.pictureFrom && !first(*item, {"image"}).isEmpty())
            group.pictureFrom = position;
    }
    out.m_groups.reserve(groups.size());
    out.m_rows.reserve(groups.size() + others.size() + keyless.size());
    for (std::size_t index = 0; index < groups.size(); ++index) {
        const Group &group = groups[index];
        // The card starts as a copy of its first product, so it keeps that product's keys in their order.
        // In the default storage: the display list is rebuilt for every page, the product list's arena would keep
        // every card ever built.
        json::object card(items[group.first].as_object(), json::storage_ptr());
        json::string id("group_");
        id.append(group.key);
        card["id"] = std::move(id);
        card["isGrouped"] = true;
        if (group.pictureFrom) {
            const json::object &source = items[*group.pictureFrom].as_object();
            card["image"] = source.at("image");
            if (const json::value *images = member(source, "images"))
                card["images"] = *images;
        }
        card["groupItems"] = json::array();
        card["quantity"] = group.quantity;
        card["retail"] = toJsonString(rangeText(group.retailMin, group.retailMax));
        card["transfer"] = toJsonString(rangeText(group.transferMin, group.transferMax));
        out.m_groups.push_back(std::move(card));
        out.m_rows.push_back(~static_cast<std::int64_t>(index));
    }
    out.m_rows.insert(out.m_rows.end(), others.begin(), others.end());
    out.m_rows.insert(out.m_rows.end(), keyless.begin(), keyless.end());
    return out;
}

json::array buildCategories(const json::object &reply, const json::array &items)
{
    return shop_product_records::buildCategories(reply, items.size(),
                                                 [&items](std::size_t at) -> const json::object & { return objectOrEmpty(items[at]); });
}

json::array buildCategories(const json::object &reply, const ShopDisplayList &items)
{
    return shop_product_records::buildCategories(reply, items.size(),
                                                 [&items](std::size_t at) -> const json::object & { return items.at(at); });
}


bool hasCategory(const json::array &categories, const QString &id)
{
    return shop_product_records::categoryEntry(categories, id) != nullptr;
}

QString serverCategoryId(const json::array &categories, const QString &selectedId)
{
    const json::object *entry = shop_product_records::categoryEntry(categories, selectedId);
    return entry ? first(*entry, {"server_filter_id", "id"}) : selectedId;
}

json::array visibleProducts(const json::array &displayItems, const QString &selectedId, const json::array &categories)
{
    if (selectedId == QLatin1String("all"))
        return displayItems;
    const QString selectedName = shop_product_records::categoryName(categories, selectedId);
    json::array out;
    for (const json::value &value : displayItems)
        if (shop_product_records::inCategory(objectOrEmpty(value), selectedId, selectedName))
            out.push_back(value);
    return out;
}

std::vector<std::size_t> visibleRows(const ShopDisplayList &items, const QString &selectedId, const json::array &categories)
{
    std::vector<std::size_t> rows;
    rows.reserve(items.size());
    const bool all = selectedId == QLatin1String("all");
    const QString selectedName = all ? QString() : shop_product_records::categoryName(categories, selectedId);
    for (std::size_t row = 0; row < items.size(); ++row)
        if (all || shop_product_records::inCategory(items.at(row), selectedId, selectedName))
            rows.push_back(row);
    return rows;
}

QString money(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty() || text == QLatin1String("null") || text == QLatin1String("0") || text == QLatin1String("0.0"))
        return {};
    if (text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() == 2) {
            const QString low = money(parts.at(0));
            const QString high = money(parts.at(1));
            if (!low.isEmpty() && !high.isEmpty()) {
                if (low == high)
                    return low;
                QString range = low + QLatin1Char('-') + high;
                return range.remove(QChar(0xA5));
            }
        }
    }
    QString plain = text;
    plain.remove(QChar(0xA5)).remove(QLatin1Char(','));
    bool ok = false;
    const double number = plain.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return text.startsWith(QChar(0xA5)) ? text : QString(QChar(0xA5)) + text;
    if (number <= 0)
        return {};
    return QString(QChar(0xA5)) + shop_product_records::formatAmount(number);
}

QString money(const json::value *value)
{
    return money(value ? valueText(*value) : QString());
}

QString normalizeUserId(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("0") || trimmed == QLatin1String("null"))
        return {};
    return trimmed;
}

QString userIdFromStoreId(const QString &storeId)
{
    static const QString prefix = QStringLiteral("store_user_");
    const QString trimmed = storeId.trimmed();
    if (trimmed.startsWith(prefix) && trimmed.size() > prefix.size())
        return shop_records::normalizeUserId(trimmed.mid(prefix.size()));
    return {};
}

QStringList targetCandidates(const QString &userId, const QString &ownerUserId, const QString &storeId)
{
    QStringList out;
    for (const QString &raw : {userId, ownerUserId, userIdFromStoreId(storeId)}) {
        const QString id = shop_records::normalizeUserId(raw);
        if (!id.isEmpty() && !out.contains(id))
            out << id;
    }
    return out;
}

QString normalizeShareType(const QString &text)
{
    return text.trimmed().toLower() == QLatin1String("peer") ? QStringLiteral("peer") : QStringLiteral("customer");
}

void captureShareTokens(const json::object &reply, const QString &shareType, QHash<QString, QString> &tokens)
{
    const json::value unwrapped = ResponseParser::unwrapDataMap(reply);
    const json::object &data = objectOrEmpty(unwrapped);
    const json::object *maps[] = {memberObject(reply, "share_tokens"), memberObject(reply, "shareTokens"),
                                  memberObject(data, "share_tokens"), memberObject(data, "shareTokens")};
    for (const json::object *map : maps) {
        if (!map)
            continue;
        for (const auto &entry : *map) {
            const QString token = ShopShareTokenService::normalizeToken(valueText(entry.value()));
            if (!token.isEmpty())
                tokens.insert(normalizeShareType(toQString(entry.key())), token);
        }
    }
    QString single;
    for (const json::object *source : {&reply, &data}) {
        for (std::string_view key : {"share_token", "shareToken"}) {
            const json::value *value = member(*source, key);
            if (!single.isEmpty() || !value || value->is_null())
                continue;
            const QString text = valueText(*value).trimmed();
            if (!shop_product_records::isEmptyWord(text))
                single = text;
        }
    }
    single = ShopShareTokenService::normalizeToken(single);
    if (!single.isEmpty())
        tokens.insert(normalizeShareType(shareType), single);
}

bool hasMorePages(const json::object &reply, int rowCount, bool reset, qsizetype mergedSize, qsizetype previousSize,
                  int pageSize)
{
    const std::optional<bool> flag = ResponseParser::extractHasMore(reply);
    if (flag.has_value() && !*flag)
        return false;
    if (!flag.has_value() && rowCount < pageSize)
        return false;
    if (rowCount == 0)
        return false;
    if (!reset && mergedSize <= previousSize)
        return false;
    return true;
}

json::object extractStoreMap(const json::object &reply, const QString &currentName)
{
    json::object store;
    if (std::optional<json::object> single = ResponseParser::extractSingleMap(reply))
        store = std::move(*single);
    else
        store = objectOrEmpty(ResponseParser::unwrapDataMap(reply));
    if (store.empty())
        return {};
    const auto text = [](const QString &value) { return json::value(toJsonString(value)); };
    json::object out;
    out["name"] = text(first({first(store, {"name", "shop_name", "store_name"}), currentName}));
    out["phone"] = text(first(store, {"phone", "store_phone", "mobile", "tel"}));
    out["storePhone"] = text(first(store, {"store_phone", "phone", "mobile"}));
    out["address"] = text(first(store, {"address", "shop_address", "location"}));
    out["storefront"] = text(https(first(store, {"storefront", "shop_storefront", "cover", "banner"})));
    out["qr_code"] = text(first(store, {"qr_code", "qrcode"}));
    return out;
}

int gridColumns(int width)
{
    if (width >= 1500)
        return 6;
    if (width >= 720)
        return 5;
    if (width >= 520)
        return 4;
    return 3;
}

} // namespace shop_records
