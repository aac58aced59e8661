#include "desktop/inventory/desktop_product_dialog_kit.h"

#include "core/auth/auth_context_resolver.h"
#include "core/images/app_image_url.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory/inventory_rows.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <memory>

using namespace std::chrono_literals;

namespace ProductDialogKit {

QString first(const json::object &record, std::initializer_list<std::string_view> keys)
{
    return firstNonEmptyText(record, keys, EmptyTexts::blankOrNull);
}

double num(const json::value *value)
{
    return value ? InventoryRows::toDouble(*value) : 0.0;
}

QString productId(const json::object &record)
{
    return first(record, {"product_id", "productId", "id", "goods_id", "inventory_id"});
}

QString title(const json::object &record)
{
    const QString text = first(record, {"display_name", "displayName", "name", "product_name", "title", "model"});
    return text.isEmpty() ? QStringLiteral("商品") : text;
}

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

QString categoryId(const json::object &record)
{
    return firstNonEmptyText(
        {first(record, {"category_id", "categoryId", "sub_category_id", "subCategoryId", "real_category_id",
                        "realCategoryId", "source_category_id", "sourceCategoryId", "cat_id", "catId"}),
         nested(record, "category", "id"), nested(record, "subCategory", "id"), nested(record, "sub_category", "id"),
         first(record, {"main_category_id", "mainCategoryId", "parent_category_id", "parentCategoryId"})},
        EmptyTexts::blankOrNull);
}

QString categoryName(const json::object &record)
{
    return firstNonEmptyText({first(record, {"category_name", "categoryName", "sub_category_name", "subCategoryName"}),
                              nested(record, "category", "name"), nested(record, "subCategory", "name"),
                              nested(record, "sub_category", "name")},
                             EmptyTexts::blankOrNull);
}

QString parentCategoryId(const json::object &record)
{
    return firstNonEmptyText({first(record, {"parent_category_id", "parentCategoryId", "parent_id", "parentId",
                                             "main_category_id", "mainCategoryId"}),
                              nested(record, "parentCategory", "id"), nested(record, "parent_category", "id"),
                              nested(record, "mainCategory", "id"), nested(record, "main_category", "id")},
                             EmptyTexts::blankOrNull);
}

const json::value *firstPresent(const json::object &record, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        const auto it = record.find(key);
        if (it != record.end() && !it->value().is_null())
            return &it->value();
    }
    return nullptr;
}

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
                const QString entry = shown.isEmpty() ? address : shown;
                if (!list.contains(entry))
                    list << entry;
            } else if (value.is_array()) {
                for (const json::value &element : value.get_array())
                    walk(element);
            } else if (value.is_object()) {
                const json::object &map = value.get_object();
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
        return QStringLiteral("¥") + QString::number(qint64(n));
    return QStringLiteral("¥") + QString::number(n, 'f', 2);
}

QString ifEmpty(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("--") : text;
}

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

json::object normalizedUnit(json::object row, const QString &brand, const QString &model, bool loaded)
{
    const QString id = ProductDialogKit::productId(row);
    if (!id.isEmpty()) {
        row["id"] = toJsonString(id);
        row["product_id"] = toJsonString(id);
    }
    row["brand"] = toJsonString(InventoryRows::firstNonEmpty({first(row, {"brand"}), brand}));
    row["model"] = toJsonString(InventoryRows::firstNonEmpty({first(row, {"model"}), model}));
    row["product_type"] = "new";
    if (!loaded)
        return row;
    const auto firstPresent = [&row](std::initializer_list<std::string_view> keys) -> const json::value * {
        for (std::string_view key : keys) {
            const auto it = row.find(key);
            if (it != row.end() && !it->value().is_null())
                return &it->value();
        }
        return nullptr;
    };
    const double cost = ProductDialogKit::num(firstPresent({"cost", "cost_price"}));
    const double retail = ProductDialogKit::num(firstPresent({"retail", "retail_price", "price"}));
    const double transfer = ProductDialogKit::num(firstPresent({"transfer", "transfer_price", "wholesale_price", "peer_price"}));
    row["cost"] = cost;
    row["cost_price"] = cost;
    row["retail"] = retail;
    row["retail_price"] = retail;
    row["transfer"] = transfer;
    QString name = first(row, {"name", "display_name"});
    if (name.isEmpty())
        name = (brand + QLatin1Char(' ') + model).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("全新机");
    row["name"] = toJsonString(name);
    return row;
}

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
        if (element.is_object() && !element.get_object().empty())
            units.push_back(normalizedUnit(element.get_object(), brand, model, false));
    }
    return units;
}

} // namespace desktop_product_dialog_kit
} // namespace

QCoro::Task<json::array> ProductDialogKit::fetchNewPhoneUnitRows(QString storeId, QString categoryId, QString brand,
                                                                 QString model)
{
    ApiGetOptions options;
    options.query["store_id"] = toJsonString(storeId);
    options.query["product_type"] = "new";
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

bool ProductDialogKit::matchesBrandModel(const json::object &unit, const QString &brand, const QString &model)
{
    return desktop_product_dialog_kit::matchesModel(unit, brand, model);
}

QCoro::Task<json::array> fetchDesktopNewPhoneUnits(json::object seed)
{
    using namespace desktop_product_dialog_kit;
    const QString brand = ProductDialogKit::first(seed, {"brand", "brand_name"});
    const QString model = ProductDialogKit::first(seed, {"model", "model_name", "name", "display_name"});
    const QString categoryId = ProductDialogKit::first(seed, {"category_id", "categoryId"});
    try {
        AuthResolveOptions resolveOptions;
        resolveOptions.requireStoreId = true;
        const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(resolveOptions);
        if (!auth.userId.isEmpty() && !auth.storeId.isEmpty()) {
            const json::array rows = co_await ProductDialogKit::fetchNewPhoneUnitRows(auth.storeId, categoryId, brand, model);
            json::array units;
            for (const json::value &value : rows) {
                if (!value.is_object())
                    continue;
                json::object unit = normalizedUnit(value.get_object(), brand, model, true);
                if (matchesModel(unit, brand, model))
                    units.push_back(std::move(unit));
            }
            // Sold units may come back where the query names no status: only units still in stock are offered.
            json::array inStock;
            for (json::value &unit : units) {
                if (ProductDialogKit::first(unit.get_object(), {"status"}).toLower() != QLatin1String("sold"))
                    inStock.push_back(std::move(unit));
            }
            if (!inStock.empty())
                co_return inStock;
        }
    } catch (...) {
    }
    co_return seedUnits(seed, brand, model);
}

QWidget *desktopKvGrid(const QList<DesktopKvRow> &rows, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("desktopKvGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(5);
    const bool twoColumns = !parent || parent->width() <= 0 || parent->width() >= 420;
    int index = 0;
    for (const DesktopKvRow &row : rows) {
        if (row.value.trimmed().isEmpty() || row.value.trimmed() == QLatin1String("--"))
            continue;
        auto *cell = new QWidget(grid);
        auto *line = new QHBoxLayout(cell);
        line->setContentsMargins(0, 0, 0, 0);
        auto *label = new Text(row.label, cell);
        label->setFixedWidth(72);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px; font-weight: 600;"));
        auto *value = new QLabel(row.value, cell);
        value->setObjectName(QStringLiteral("kvValue"));
        value->setProperty("kvLabel", row.label);
        value->setWordWrap(true);
        value->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: %1;")
                                 .arg(row.emphasised ? QStringLiteral("#B45309") : QStringLiteral("#111827")));
        line->addWidget(label, 0, Qt::AlignTop);
        line->addWidget(value, 1);
        const int columns = twoColumns ? 2 : 1;
        layout->addWidget(cell, index / columns, index % columns);
        ++index;
    }
    if (index == 0)
        grid->setFixedHeight(0);
    return grid;
}

QWidget *desktopInfoCard(const QString &title, QWidget *child, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("desktopInfoCard"));
    card->setStyleSheet(QStringLiteral("QFrame#desktopInfoCard { background: #F7F9FC; border: 1px solid #E8EDF5; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 8);
    layout->setSpacing(4);
    auto *heading = new Text(title, card);
    heading->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 800; color: #111827;"));
    layout->addWidget(heading);
    child->setParent(card);
    layout->addWidget(child);
    return card;
}

QWidget *desktopPricePill(const QString &label, const QString &value, const QColor &text, const QColor &fill, QWidget *parent)
{
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("--") || trimmed == QStringLiteral("¥"))
        return nullptr;
    auto *pill = new QLabel(parent);
    pill->setObjectName(QStringLiteral("desktopPricePill"));
    pill->setProperty("pillLabel", label);
    pill->setProperty("pillValue", trimmed);
    pill->setText(AppScope::literal(parent, label) + QLatin1Char(' ') + trimmed);
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 5px 9px; font-size: 12px; font-weight: 700; }")
                            .arg(text.name(), fill.name()));
    return pill;
}

QWidget *desktopDetailGallery(const QStringList &images, QWidget *parent)
{
    auto *gallery = new QWidget(parent);
    gallery->setObjectName(QStringLiteral("desktopDetailGallery"));
    gallery->setFixedWidth(168);
    auto *column = new QVBoxLayout(gallery);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (images.isEmpty()) {
        auto *placeholder = new QLabel(gallery);
        placeholder->setFixedSize(168, 168);
        placeholder->setAlignment(Qt::AlignCenter);
        placeholder->setPixmap(appIcon(QStringLiteral("gallery"), QColor(0x9CA3AF)).pixmap(36, 36));
        placeholder->setStyleSheet(QStringLiteral("background: #F3F4F6; border: 1px solid #E5E7EB; border-radius: 12px;"));
        column->addWidget(placeholder);
        column->addStretch(1);
        return gallery;
    }
    auto *stack = new QStackedWidget(gallery);
    stack->setFixedSize(168, 168);
    for (int i = 0; i < images.size(); ++i) {
        AppNetworkImageOptions options;
        options.borderRadius = 12;
        options.filterQuality = Qt::FastTransformation;
        auto *image = new AppNetworkImage(images.at(i), options, stack);
        image->setCursor(Qt::PointingHandCursor);
        stack->addWidget(image);
    }
    column->addWidget(stack);
    if (images.size() > 1) {
        auto *controls = new QHBoxLayout;
        auto *previous = new QPushButton(appIcon(QStringLiteral("arrow_back"), Qt::white), QString(), gallery);
        auto *next = new QPushButton(appIcon(QStringLiteral("arrow_forward"), Qt::white), QString(), gallery);
        auto *counter = new QLabel(gallery);
        counter->setObjectName(QStringLiteral("galleryCounter"));
        counter->setAlignment(Qt::AlignCenter);
        for (QPushButton *button : {previous, next}) {
            button->setFixedSize(26, 26);
            button->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,107); border-radius: 13px; }"
                                                 " QPushButton:disabled { background: rgba(0,0,0,46); }"));
        }
        const auto show = [stack, previous, next, counter, count = images.size()](int index) {
            index = std::clamp(index, 0, int(count) - 1);
            stack->setCurrentIndex(index);
            previous->setEnabled(index > 0);
            next->setEnabled(index < count - 1);
            counter->setText(QStringLiteral("%1/%2").arg(index + 1).arg(count));
        };
        QObject::connect(previous, &QPushButton::clicked, gallery, [stack, show] { show(stack->currentIndex() - 1); });
        QObject::connect(next, &QPushButton::clicked, gallery, [stack, show] { show(stack->currentIndex() + 1); });
        show(0);
        controls->addWidget(previous);
        controls->addWidget(counter, 1);
        controls->addWidget(next);
        column->addLayout(controls);
        auto *strip = new QHBoxLayout;
        strip->setSpacing(6);
        for (int i = 0; i < images.size() && i < 3; ++i) {
            auto *thumb = new QPushButton(gallery);
            thumb->setFixedSize(40, 44);
            thumb->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #E5E7EB; border-radius: 8px; }"));
            auto *picture = new AppNetworkImage(images.at(i), AppNetworkImageOptions{}, thumb);
            picture->setGeometry(2, 2, 36, 40);
            picture->setAttribute(Qt::WA_TransparentForMouseEvents);
            QObject::connect(thumb, &QPushButton::clicked, gallery, [show, i] { show(i); });
            strip->addWidget(thumb);
        }
        strip->addStretch(1);
        column->addLayout(strip);
    }
    auto *open = new QPushButton(gallery);
    open->setObjectName(QStringLiteral("galleryPreview"));
    open->setFlat(true);
    open->setGeometry(0, 0, 168, 168);
    open->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    QObject::connect(open, &QPushButton::clicked, gallery, [gallery, stack, images] {
        startDetached(showAppImagePreview(gallery->window(), images, stack->currentIndex()), QStringLiteral("gallery preview"));
    });
    open->raise();
    column->addStretch(1);
    return gallery;
}
