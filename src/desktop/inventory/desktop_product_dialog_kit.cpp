/*
 * Supplies what the product dialogs share: reading loosely keyed records, loading the units of a
 * new-phone model, and building the fact grid, info card, price pill and picture gallery. The
 * readers try several spellings of a key in order of priority and return an empty text or a fixed
 * fallback when none is filled. The unit loader asks the server, normalises and filters the rows,
 * and falls back to the units inside the seed record. The widgets take finished texts and
 * addresses, so callers run the readers first; a "--" from money() is what makes the pill and the
 * grid leave a value out.
 */
#include "desktop/inventory/desktop_product_dialog_kit.h"

#include "core/auth/auth_context_resolver.h"
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/network/api_read_owner.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/money_text.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/swipe_pager.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/inventory_rows.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <cmath>
#include <memory>

using namespace std::chrono_literals;

namespace ProductDialogKit {

// The order of the keys is their priority. Going through this one function gives the record
// readers here and the dialogs the same idea of which texts count as missing.
QString first(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
}

// Takes a pointer so that the result of a key lookup can be passed straight in; a null pointer
// counts as 0.
double num(const json::value *value)
{
    return value ? InventoryRows::toDouble(*value) : 0.0;
}

// A specific product id outranks the general "id": {"id": 5, "product_id": 9} gives "9". An empty
// result tells callers that the record cannot be looked up.
QString productId(const json::object &record)
{
    return first(record, {"product_id", "productId", "id", "goods_id", "inventory_id"});
}

// Does not return an empty text. The detail dialog recognises the fallback by comparing with the
// same literal, so a change here must be made there as well.
QString title(const json::object &record)
{
    const QString text = first(record, {"display_name", "displayName", "name", "product_name", "title", "model"});
    return text.isEmpty() ? QStringLiteral("商品") : text;
}

// Missing parts leave no stray separator: colour "black", storage "256G" and no condition or IMEI
// give "black · 256G". A record with none of them gives an empty text.
QString specLine(const json::object &record)
{
    QStringList parts;
    for (const QString &part : {first(record, {"color", "colour"}), first(record, {"storage", "rom", "memory"}),
                                first(record, {"condition_level", "condition"}), first(record, {"imei", "barcode"})}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

namespace {
// `inner` of the map under `outer`; empty when `outer` holds no map.
QString nested(const json::object &record, std::string_view outer, std::string_view inner)
{
    const json::object *map = memberObject(record, outer);
    return map ? first(*map, {inner}) : QString();
}
} // namespace

// The parent's id is the last resort, after the flat and the nested ids of the category itself:
// {"parent_category_id": 3, "category": {"id": 8}} gives "8", and without the nested map "3".
QString categoryId(const json::object &record)
{
    return firstNonEmptyText(
        {first(record, {"category_id", "categoryId", "sub_category_id", "subCategoryId", "real_category_id",
                        "realCategoryId", "source_category_id", "sourceCategoryId", "cat_id", "catId"}),
         nested(record, "category", "id"), nested(record, "subCategory", "id"), nested(record, "sub_category", "id"),
         first(record, {"main_category_id", "mainCategoryId", "parent_category_id", "parentCategoryId"})},
        EmptyTexts::blankOrNull);
}

// Unlike categoryId this has no fallback to the parent, so a record that names just its parent
// category gives an empty text.
QString categoryName(const json::object &record)
{
    return firstNonEmptyText({first(record, {"category_name", "categoryName", "sub_category_name", "subCategoryName"}),
                              nested(record, "category", "name"), nested(record, "subCategory", "name"),
                              nested(record, "sub_category", "name")},
                             EmptyTexts::blankOrNull);
}

// Accepts the main category under the same reading as the parent. For a record that holds nothing
// but a parent_category_id, this and categoryId return the same id.
QString parentCategoryId(const json::object &record)
{
    return firstNonEmptyText({first(record, {"parent_category_id", "parentCategoryId", "parent_id", "parentId",
                                             "main_category_id", "mainCategoryId"}),
                              nested(record, "parentCategory", "id"), nested(record, "parent_category", "id"),
                              nested(record, "mainCategory", "id"), nested(record, "main_category", "id")},
                             EmptyTexts::blankOrNull);
}

// Collects pictures from every listed key instead of stopping at the first hit. The key order sets
// the gallery order, so entries of "photos" come before a "thumb" or "cover".
QStringList images(const json::object &record)
{
    QStringList list;
    for (std::string_view key : {"photos", "images", "images_json", "image_urls", "imageList", "mainImage", "image", "photo", "thumb",
                                 "thumbnail", "cover", "image_url", "img", "cover_image", "primary_image"}) {
        const auto it = record.find(key);
        if (it == record.end())
            continue;
        // Every raw text of the value, in order: a JSON text decoded, lists walked, maps read by their address keys.
        std::function<void(const json::value &)> walk = [&](const json::value &value) {
            if (value.is_string()) {
                const QString text = toQString(value.get_string()).trimmed();
                if (text.isEmpty())
                    return;
                // Lists and maps may arrive as JSON inside a text: "[\"a.jpg\",\"b.jpg\"]" is
                // decoded and walked as two entries. A bracketed text that does not parse falls
                // through and is treated as an address.
                if ((text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
                    || (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))) {
                    if (const std::optional<json::value> decoded = parseJson(text)) {
                        walk(*decoded);
                        return;
                    }
                }
                const QString address = InventoryRows::normalizeImageToken(text);
                if (address.isEmpty())
                    return;
                const QString shown = AppImageUrl::displayUrl(address);
                // If no display address can be made, the normalised one is kept, so the picture is
                // not lost.
                const QString entry = shown.isEmpty() ? address : shown;
                // Compares the final addresses, so a picture listed under both "images" and
                // "thumb" appears once, at its first position.
                if (!list.contains(entry))
                    list << entry;
            } else if (value.is_array()) {
                for (const json::value &element : value.get_array())
                    walk(element);
            } else if (value.is_object()) {
                const json::object &map = value.get_object();
                // There is no stop after the first match: a map with different "url" and "thumb"
                // addresses contributes two entries.
                for (std::string_view inner : {"url", "image", "thumb", "cover", "src", "path", "photo"}) {
                    const auto found = map.find(inner);
                    if (found != map.end())
                        walk(found->value());
                }
            }
        };
        walk(it->value());
    }
    return list;
}

QString money(const json::value *value)
{
    const double n = num(value);
    if (n <= 0 && (!value || valueText(*value).trimmed().isEmpty() || valueText(*value).trimmed().compare(QLatin1String("null"), Qt::CaseInsensitive) == 0))
        return QStringLiteral("--");
    if (std::floor(n) == n)
        return QStringLiteral("¥") + QString::number(int64OfNumber(n).value_or(0));
    return QStringLiteral("¥") + fixedAmount(n, 2);
}

// Trims just for the test; a text with content comes back unchanged, outer spaces included.
QString ifEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
}

// A shallow merge: each key of `top` replaces the whole value in `base`, null values included.
// {"a": {"x": 1, "y": 2}} overlaid with {"a": {"x": 3}} loses "y". `base` is taken by value so
// that callers can move their record in.
json::object overlay(json::object base, const json::object &top)
{
    for (const auto &entry : top)
        base[entry.key()] = entry.value();
    return base;
}

} // namespace ProductDialogKit

namespace {
namespace desktop_product_dialog_kit {

using ProductDialogKit::first;

// `loaded` separates the two sources. Rows from the server get numeric prices and a name; units
// from the seed return early with their prices and name untouched.
json::object normalizedUnit(json::object row, const QString &brand, const QString &model, bool loaded)
{
    const QString id = ProductDialogKit::productId(row);
    // Both id fields get the same value, so later code may read either. Without an id the row is
    // left as it came.
    if (!id.isEmpty()) {
        row["id"] = toJsonString(id);
        row["product_id"] = toJsonString(id);
    }
    // The row's own brand and model win; the dialog's values just fill gaps.
    row["brand"] = toJsonString(InventoryRows::firstNonEmpty({first(row, {"brand"}), brand}));
    row["model"] = toJsonString(InventoryRows::firstNonEmpty({first(row, {"model"}), model}));
    row["product_type"] = "new";
    if (!loaded)
        return row;
    // Each price is read from its first present spelling, and cost and retail are written back
    // under two names. A row with just cost_price 4200 ends with cost and cost_price both 4200; a
    // row with no cost key gets 0 in both.
    const double cost = ProductDialogKit::num(firstPresent(row, {"cost", "cost_price"}));
    const double retail = ProductDialogKit::num(firstPresent(row, {"retail", "retail_price", "price"}));
    const double transfer = ProductDialogKit::num(
        firstPresent(row, {"transfer", "transfer_price", "wholesale_price", "peer_price"}));
    row["cost"] = cost;
    row["cost_price"] = cost;
    row["retail"] = retail;
    row["retail_price"] = retail;
    row["transfer"] = transfer;
    // Falls back in steps: the row's name, its display_name, then the wanted brand and model
    // joined ("Acme" and "X1" give "Acme X1"), and last a generic caption, so the stored name is
    // not empty.
    QString name = first(row, {"name", "display_name"});
    if (name.isEmpty())
        name = (brand + QLatin1Char(' ') + model).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("全新机");
    row["name"] = toJsonString(name);
    return row;
}

// Case-insensitive containment in either direction: wanted "X1 Pro" accepts a unit "x1 pro 256g"
// as well as a unit "x1", but not "x2". An empty text on either side does not exclude the unit, so
// a seed without brand and model accepts every unit.
bool matchesModel(const json::object &unit, const QString &wantedBrand, const QString &wantedModel)
{
    const QString brand = first(unit, {"brand", "brand_name"}).toLower();
    const QString model = first(unit, {"model", "model_name", "name"}).toLower();
    const QString b = wantedBrand.trimmed().toLower();
    const QString m = wantedModel.trimmed().toLower();
    if (!brand.isEmpty() && !b.isEmpty() && !brand.contains(b) && !b.contains(brand))
        return false;
    if (!model.isEmpty() && !m.isEmpty() && !model.contains(m) && !m.contains(model))
        return false;
    return true;
}

// The fallback list for when the server yields nothing usable. The first non-null key decides: if
// "groupItems" holds something other than a list, the result is empty and "items" is not tried.
json::array seedUnits(const json::object &seed, const QString &brand, const QString &model)
{
    json::array units;
    const json::value *list = nullptr;
    for (std::string_view key : {"groupItems", "items", "children"}) {
        const auto it = seed.find(key);
        if (it != seed.end() && !it->value().is_null()) {
            list = &it->value();
            break;
        }
    }
    if (!list || !list->is_array())
        return units;
    for (const json::value &element : list->get_array()) {
        // Non-objects and empty objects are skipped, so each returned element is a map, as the
        // callers of get_object() need.
        if (element.is_object() && !element.get_object().empty())
            units.push_back(normalizedUnit(element.get_object(), brand, model, false));
    }
    return units;
}

} // namespace desktop_product_dialog_kit
} // namespace

// The texts are taken by value because a coroutine's reference parameters could dangle once it
// suspends. The rows come back raw; normalising and filtering are left to the caller.
QCoro::Task<json::array> ProductDialogKit::fetchNewPhoneUnitRows(QString storeId, QString categoryId, QString brand,
                                                                 QString model, ApiReadOwner owner)
{
    ApiGetOptions options;
    options.owner = owner;
    options.query["store_id"] = toJsonString(storeId);
    options.query["product_type"] = "new";
    // A category id replaces brand and model in the query. The reply may then cover more than the
    // one model, which is why fetchDesktopNewPhoneUnits filters the rows again.
    if (!categoryId.isEmpty()) {
        options.query["category_id"] = toJsonString(categoryId);
    } else {
        if (!brand.isEmpty())
            options.query["brand"] = toJsonString(brand);
        if (!model.isEmpty())
            options.query["model"] = toJsonString(model);
    }
    options.cacheTtl = 8s;
    options.dedupe = false;
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-inventory.php"), options);
    static const ResponseParser::Keys keys{"products", "items", "list", "inventory", "data"};
    co_return ResponseParser::extractList(reply, keys);
}

// Gives code outside this namespace the matching rule that the loader below applies, so rows
// fetched through fetchNewPhoneUnitRows can be narrowed in the same way.
bool ProductDialogKit::matchesBrandModel(const json::object &unit, const QString &brand, const QString &model)
{
    return desktop_product_dialog_kit::matchesModel(unit, brand, model);
}

// Prefers the server's units and otherwise returns those inside the seed: on an exception, without
// a user or store, when the owner is gone, or when no matching unit is in stock. Callers therefore
// see no exception from the requests, just a possibly empty list.
QCoro::Task<json::array> fetchDesktopNewPhoneUnits(json::object seed, ApiReadOwner owner)
{
    const ApiReadOwner &readOwner = owner;
    using namespace desktop_product_dialog_kit;
    const QString brand = ProductDialogKit::first(seed, {"brand", "brand_name"});
    const QString model = ProductDialogKit::first(seed, {"model", "model_name", "name", "display_name"});
    const QString categoryId = ProductDialogKit::first(seed, {"category_id", "categoryId"});
    try {
        AuthResolveOptions resolveOptions;
        resolveOptions.requireStoreId = true;
        const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolveOptions);
        // The owner may have gone while the login was being resolved; testing it here avoids a
        // request whose answer nobody would read.
        if (!readOwner.gone() && !auth.userId.isEmpty() && !auth.storeId.isEmpty()) {
            const json::array rows = co_await ProductDialogKit::fetchNewPhoneUnitRows(auth.storeId, categoryId, brand,
                                                                                      model, readOwner);
            json::array units;
            for (const json::value &value : rows) {
                if (!value.is_object())
                    continue;
                // Normalise before matching: the match and the dialog then read the same filled
                // brand and model fields.
                json::object unit = normalizedUnit(value.get_object(), brand, model, true);
                if (matchesModel(unit, brand, model))
                    units.push_back(std::move(unit));
            }
            // Sold units may come back where the query names no status: only units still in stock are offered.
            json::array inStock;
            for (json::value &unit : units) {
                // The status is lower-cased first, so "Sold" and "SOLD" are left out too. A unit
                // without a status stays in.
                if (ProductDialogKit::first(unit.get_object(), {"status"}).toLower() != QLatin1String("sold"))
                    inStock.push_back(std::move(unit));
            }
            if (!inStock.empty())
                co_return inStock;
        }
    } catch (...) {
    }
    // Reached from each path that did not return server units, the swallowed exception included.
    co_return seedUnits(seed, brand, model);
}

namespace {
namespace desktop_product_dialog_kit {

// The grid's entries flow left to right and wrap: two columns from 420 px of width on, one below. The width is
// known only once the grid is laid out, and changes with the dialog, so the columns follow every resize.
class KvGrid : public QWidget
{
public:
    static constexpr int twoColumnWidth = 420;

    explicit KvGrid(QWidget *parent) : QWidget(parent), m_layout(new QGridLayout(this))
    {
        setObjectName(QStringLiteral("desktopKvGrid"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setHorizontalSpacing(12);
        m_layout->setVerticalSpacing(0);
    }

    // The entry is appended before arrange() runs, so the layout holds one item fewer than
    // m_entries. That difference gets past the early return in arrange() although the column count
    // has not changed.
    void addEntry(QWidget *entry)
    {
        // Each column takes its share of the width whatever its texts ask for.
        QSizePolicy policy = entry->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        entry->setSizePolicy(policy);
        m_entries.append(entry);
        arrange(m_columns);
    }

    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Uses the event's new width. At 419 px the entries stand in one column, from 420 px in
        // two.
        arrange(event->size().width() >= twoColumnWidth ? 2 : 1);
    }

private:
    void arrange(int columns)
    {
        // Resize events come in streams while a window is dragged; the layout is rebuilt just when
        // the column count changes or an entry was added.
        if (columns == m_columns && m_layout->count() == m_entries.size())
            return;
        m_columns = columns;
        // removeWidget detaches an entry from the layout without deleting it; the entries stay
        // alive as children of their parent and are placed anew below.
        for (QWidget *entry : std::as_const(m_entries))
            m_layout->removeWidget(entry);
        // Fills row by row: with two columns, entry 3 lands in row 1, column 1; with one column,
        // in row 3, column 0.
        for (int i = 0; i < m_entries.size(); ++i)
            m_layout->addWidget(m_entries.at(i), i / columns, i % columns, Qt::AlignTop);
        m_layout->setColumnStretch(0, 1);
        // The second column must lose its stretch in the narrow form, or the empty column would
        // still claim half of the width.
        m_layout->setColumnStretch(1, columns == 2 ? 1 : 0);
    }

    QGridLayout *m_layout;
    QList<QWidget *> m_entries;
    // The assumption until the first resize event tells the real width.
    int m_columns = 2;
};

} // namespace desktop_product_dialog_kit
} // namespace

QWidget *desktopKvGrid(const QList<DesktopKvRow> &rows, QWidget *parent)
{
    auto *grid = new desktop_product_dialog_kit::KvGrid(parent);
    for (const DesktopKvRow &row : rows) {
        // A fact without a value gets no row at all. "--" is tested too because money() and
        // ifEmpty() return it for a missing value.
        if (row.value.trimmed().isEmpty() || row.value.trimmed() == QLatin1String("--"))
            continue;
        auto *cell = new QWidget(grid);
        cell->setObjectName(QStringLiteral("kvEntry"));
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 5, 0, 5);
        auto *label = new Text(row.label, cell);
        // As wide as the longest one-word caption ("IMEI/barcode"); a longer translation takes a second line
        // instead of being cut.
        label->setFixedWidth(84);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px; font-weight: 600;"));
        auto *value = new Text(cell);
        value->setTextFormat(Qt::PlainText);
        // `own` marks wording of the client, set like a caption; any other value is the shop's
        // data and is set through setShopText so that it is shown as recorded.
        if (row.own)
            value->setText(row.value);
        else
            value->setShopText(row.value);
        value->setObjectName(QStringLiteral("kvValue"));
        // Keeps the caption as given, so an entry can be found by it whatever language the label
        // shows.
        value->setProperty("kvLabel", row.label);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        value->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: %1;")
                                 .arg(row.emphasised ? QStringLiteral("#B45309") : QStringLiteral("#111827")));
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(value, 1);
        grid->addEntry(cell);
    }
    // An empty grid would still take up room in its card; a height of 0 closes the gap. The search
    // is limited to direct children, since that is where the cells are created.
    if (grid->findChildren<QWidget *>(QStringLiteral("kvEntry"), Qt::FindDirectChildrenOnly).isEmpty())
        grid->setFixedHeight(0);
    return grid;
}

QWidget *desktopInfoCard(const QString &title, QWidget *child, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("desktopInfoCard"));
    // The selector names the card itself. A plain "QFrame" rule would also draw a border round the
    // labels inside, because QLabel derives from QFrame.
    card->setStyleSheet(QStringLiteral("QFrame#desktopInfoCard { background: #F7F9FC; border: 1px solid #E8EDF5; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(4);
    auto *heading = new Text(title, card);
    heading->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 800; color: #111827;"));
    layout->addWidget(heading);
    // Takes the content over from whatever parent it was built with, so it lives and dies with the
    // card.
    child->setParent(card);
    layout->addWidget(child);
    // A card made taller by its neighbour (a long language wraps the other card's captions) keeps its title on
    // its rows: the room left over stays below them.
    layout->addStretch(1);
    return card;
}

// Returns null when there is no price to show, so callers must test the result before adding it to
// a layout. "¥0" is a price and gets a pill; a bare "¥" does not.
QWidget *desktopPricePill(const QString &label, const QString &value, const QColor &text, const QColor &fill, QWidget *parent)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("--") || trimmed == QStringLiteral("¥"))
        return nullptr;
    // The label is translated by the text element once the pill stands in the dialog (it is often built before
    // its column is placed); the value is the record's and stays as it is, its sign and currency in their place on
    // a right-to-left page too ("¥39", not "39¥").
    TextSpan span;
    span.children = {TextSpan{.text = label}, TextSpan{.text = QLatin1Char(' ') + trimmed, .shop = true}};
    auto *pill = new Text(span, parent);
    pill->setObjectName(QStringLiteral("desktopPricePill"));
    // The two parts are kept separately as properties, because the visible text is one string with
    // a translated label.
    pill->setProperty("pillLabel", label);
    pill->setProperty("pillValue", trimmed);
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 5px 9px; font-size: 12px; font-weight: 700; }")
                            .arg(text.name(), fill.name()));
    return pill;
}

namespace {
namespace desktop_product_dialog_kit {

// One picture of the strip under the gallery: its frame turns from a 1 px light grey line into a 2 px blue one
// (and back) over 160 ms when it becomes (or stops being) the current picture.
class GalleryThumb : public QAbstractButton
{
public:
    // The picture is inset by 2 px on each side (36 x 40 within 40 x 44), which leaves room for
    // the frame at its widest. The cache size of 120 x 132 is three times the thumb's size.
    GalleryThumb(const QString &url, QWidget *parent) : QAbstractButton(parent), m_mark(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("galleryThumb"));
        setFixedSize(40, 44);
        setCursor(Qt::PointingHandCursor);
        AppNetworkImageOptions options;
        options.borderRadius = 6;
        options.filterQuality = Qt::FastTransformation;
        options.cacheWidth = 120;
        options.cacheHeight = 132;
        auto *picture = new AppNetworkImage(url, options, this);
        picture->setGeometry(2, 2, 36, 40);
        // The picture covers most of the button; without this attribute it could take the clicks
        // meant for the button.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_mark->setDuration(160);
        connect(m_mark, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_progress = value.toDouble();
            update();
        });
    }

    void setCurrent(bool current)
    {
        // The "current" property starts out unset and reads as false, so setCurrent(false) on a
        // new thumb does nothing. During a running animation the call goes on and restarts it
        // towards the requested end.
        if (property("current").toBool() == current && m_mark->state() != QAbstractAnimation::Running)
            return;
        setProperty("current", current);
        m_mark->stop();
        // Starts from the progress on screen, not from 0 or 1: a thumb left at 0.4 fades back from
        // 0.4 without a jump.
        m_mark->setStartValue(m_progress);
        m_mark->setEndValue(current ? 1.0 : 0.0);
        m_mark->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor grey(0xE5, 0xE7, 0xEB);
        const QColor blue(0x25, 0x63, 0xEB);
        // Linear between the two colours: at progress 0.5 the red part is 229 + (37 - 229) * 0.5 =
        // 133, and the pen is 1.5 px wide.
        const auto mix = [this](int a, int b) { return int(a + (b - a) * m_progress); };
        const QColor colour(mix(grey.red(), blue.red()), mix(grey.green(), blue.green()), mix(grey.blue(), blue.blue()));
        const qreal width = 1.0 + m_progress;
        painter.setPen(QPen(colour, width));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the rectangle is inset by half the pen width; otherwise
        // the outer half of the frame would be cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 8, 8);
    }

private:
    QVariantAnimation *m_mark;
    double m_progress = 0;
};

// The 168 px gallery: the pictures one at a time in a square (dragged sideways or stepped with the arrows), the
// position "2/5", one dot per picture with the current one bright, and below a strip of every picture with a
// mark on the current one. A click on the large picture opens the full-screen preview at that picture.
class DetailGallery : public QWidget
{
public:
    static constexpr int side = 168;

    DetailGallery(const QStringList &images, QWidget *parent) : QWidget(parent), m_images(images)
    {
        setObjectName(QStringLiteral("desktopDetailGallery"));
        setFixedWidth(side);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        // Without pictures the constructor ends here and the pager, counter, arrows and strip stay
        // null. No signal is connected, so jump() cannot be reached in this state.
        if (images.isEmpty()) {
            auto *placeholder = new QLabel(this);
            placeholder->setObjectName(QStringLiteral("galleryPlaceholder"));
            placeholder->setFixedSize(side, side);
            placeholder->setAlignment(Qt::AlignCenter);
            placeholder->setPixmap(appIcon(QStringLiteral("gallery"), QColor(0x9CA3AF)).pixmap(36, 36));
            placeholder->setStyleSheet(QStringLiteral("background: #F3F4F6; border: 1px solid #E5E7EB; border-radius: 12px;"));
            column->addWidget(placeholder);
            column->addStretch(1);
            return;
        }
        auto *square = new QWidget(this);
        square->setFixedSize(side, side);
        m_pager = new SwipePager(square);
        m_pager->setObjectName(QStringLiteral("galleryPager"));
        m_pager->setGeometry(0, 0, side, side);
        m_pager->setCursor(Qt::PointingHandCursor);
        for (const QString &url : images) {
            AppNetworkImageOptions options;
            options.borderRadius = 12;
            options.filterQuality = Qt::FastTransformation;
            options.backgroundColor = QColor(0xF3, 0xF4, 0xF6);
            m_pager->addPage(new AppNetworkImage(url, options));
        }
        // Covers page changes that start in the pager itself, such as a drag. The arrows and
        // thumbs go through jump() instead.
        connect(m_pager, &SwipePager::currentChanged, this, [this](int index) { showIndex(index); });
        connect(m_pager, &SwipePager::tapped, this, [this](int index) {
            startDetached(showAppImagePreview(window(), m_images, index), QStringLiteral("gallery preview"));
        });
        column->addWidget(square);
        // A single picture needs no navigation, so none of these parts are built. showIndex()
        // takes the null counter as the sign of that and returns early.
        if (images.size() > 1) {
            m_counter = new QLabel(square);
            m_counter->setObjectName(QStringLiteral("galleryCounter"));
            m_counter->setTextFormat(Qt::PlainText);
            // The counter lies over the picture; clicks and drags that start on it must still
            // reach the pager.
            m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_counter->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 11px; font-weight: 700;"
                                                    " background: rgba(0,0,0,110); border-radius: 9px; padding: 1px 7px; }"));
            m_previous = navButton(QStringLiteral("galleryPrevious"), QStringLiteral("arrow_back"), square);
            m_next = navButton(QStringLiteral("galleryNext"), QStringLiteral("arrow_forward"), square);
            // Centred vertically at (168 - 26) / 2 = 71, each arrow 4 px from its edge: the left
            // one at x = 4, the right one at x = 138.
            m_previous->move(4, (side - 26) / 2);
            m_next->move(side - 4 - 26, (side - 26) / 2);
            connect(m_previous, &QPushButton::clicked, this, [this] { jump(m_pager->currentIndex() - 1); });
            connect(m_next, &QPushButton::clicked, this, [this] { jump(m_pager->currentIndex() + 1); });
            auto *dots = new QWidget(square);
            dots->setObjectName(QStringLiteral("galleryDots"));
            dots->setAttribute(Qt::WA_TransparentForMouseEvents);
            auto *dotRow = new QHBoxLayout(dots);
            dotRow->setContentsMargins(0, 0, 0, 0);
            dotRow->setSpacing(5); // 2.5 px on either side of each dot
            for (int i = 0; i < images.size(); ++i) {
                auto *dot = new QWidget(dots);
                dot->setObjectName(QStringLiteral("galleryDot"));
                dot->setFixedSize(5, 5);
                dot->setAttribute(Qt::WA_StyledBackground);
                dotRow->addWidget(dot);
                m_dots.append(dot);
            }
            // The width must be final before it is used for centring. Five pictures give 5 * 5 + 4
            // * 5 = 45 px, so the row starts at x = 61, 8 px above the bottom edge.
            dots->adjustSize();
            dots->move((side - dots->width()) / 2, side - 8 - dots->height());

            auto *strip = new QScrollArea(this);
            strip->setObjectName(QStringLiteral("galleryStrip"));
            strip->setFixedHeight(44);
            strip->setFrameShape(QFrame::NoFrame);
            // With the bars hidden, the strip follows the current picture through
            // ensureWidgetVisible in showIndex().
            strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
            auto *thumbs = new QWidget(strip);
            auto *thumbRow = new QHBoxLayout(thumbs);
            thumbRow->setContentsMargins(0, 0, 0, 0);
            thumbRow->setSpacing(6);
            for (int i = 0; i < images.size(); ++i) {
                auto *thumb = new GalleryThumb(images.at(i), thumbs);
                // The index is captured by value; it stays right because m_images and the thumbs
                // are not changed after construction.
                connect(thumb, &QAbstractButton::clicked, this, [this, i] { jump(i); });
                thumbRow->addWidget(thumb);
                m_thumbs.append(thumb);
            }
            thumbRow->addStretch(1);
            strip->setWidget(thumbs);
            strip->setWidgetResizable(true);
            m_strip = strip;
            column->addWidget(strip);
            // These widgets share the square with the pager without a layout, so the stacking
            // order decides whether they are seen over the pictures.
            m_counter->raise();
            m_previous->raise();
            m_next->raise();
            dots->raise();
        }
        column->addStretch(1);
        // Sets the first state by hand: counter text, disabled left arrow, bright first dot and
        // marked first thumb do not depend on the pager sending a signal.
        showIndex(0);
    }

private:
    static QPushButton *navButton(const QString &name, const QString &icon, QWidget *parent)
    {
        auto *button = new QPushButton(parent);
        button->setObjectName(name);
        button->setFixedSize(26, 26);
        button->setIconSize(QSize(18, 18));
        button->setCursor(Qt::PointingHandCursor);
        // Holds a fainter pixmap for the disabled state, so at either end of the gallery the arrow
        // dims in the same white instead of the greyed icon a style would generate.
        QIcon glyph;
        glyph.addPixmap(appIcon(icon, Qt::white).pixmap(18, 18), QIcon::Normal);
        glyph.addPixmap(appIcon(icon, QColor(255, 255, 255, 140)).pixmap(18, 18), QIcon::Disabled);
        button->setIcon(glyph);
        button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,107); border: none; border-radius: 13px; }"
                                             " QPushButton:disabled { background: rgba(0,0,0,46); }"));
        return button;
    }

    // The one way to a picture for arrows and thumbs. Out-of-range requests are clamped: with five
    // pictures -1 becomes 0 and 5 becomes 4. The clamp needs at least one picture, which holds
    // because its callers exist just for two or more.
    void jump(int index)
    {
        m_pager->setCurrentIndex(std::clamp(index, 0, int(m_images.size()) - 1));
        // Reads the index back from the pager and refreshes directly, so the marks are right even
        // if the pager sends no signal. A second refresh for the same index changes no state.
        showIndex(m_pager->currentIndex());
    }

    // Brings all position marks in line with a zero-based index, so they cannot drift apart; it
    // does not move the pager. Index 0 of 5 is shown as "1/5".
    void showIndex(int index)
    {
        const int count = int(m_images.size());
        if (!m_counter)
            return;
        m_counter->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
        // Resized before it is moved, since the position is reckoned from the right edge: the
        // counter keeps 8 px from it when "9/12" grows to "10/12".
        m_counter->adjustSize();
        m_counter->move(side - 8 - m_counter->width(), 8);
        m_previous->setEnabled(index > 0);
        m_next->setEnabled(index < count - 1);
        for (int i = 0; i < m_dots.size(); ++i) {
            m_dots[i]->setProperty("current", i == index);
            m_dots[i]->setStyleSheet(i == index ? QStringLiteral("background: #FFFFFF; border-radius: 2px;")
                                                : QStringLiteral("background: rgba(255,255,255,115); border-radius: 2px;"));
        }
        for (int i = 0; i < m_thumbs.size(); ++i)
            m_thumbs[i]->setCurrent(i == index);
        // Scrolls the strip no further than needed to show the current thumb, whether the change
        // came from a drag, an arrow or a click.
        if (m_strip && index < m_thumbs.size())
            m_strip->ensureWidgetVisible(m_thumbs[index], 0, 0);
    }

    QStringList m_images;
    SwipePager *m_pager = nullptr;
    // This and the pointers below stay null, and the lists empty, for a gallery of fewer than two
    // pictures. Qt's parent chain owns the widgets, so nothing here is deleted by hand.
    QLabel *m_counter = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_next = nullptr;
    QList<QWidget *> m_dots;
    QList<GalleryThumb *> m_thumbs;
    QScrollArea *m_strip = nullptr;
};

} // namespace desktop_product_dialog_kit
} // namespace

// The class stays private to this file; callers get a plain widget owned by `parent`. An empty
// list is allowed and gives the placeholder.
QWidget *desktopDetailGallery(const QStringList &images, QWidget *parent)
{
    return new desktop_product_dialog_kit::DetailGallery(images, parent);
}
