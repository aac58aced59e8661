#include "features/inventory/operation/inventory_operation_route.h"

#include "features/inventory/operation/inventory_record_rules.h"

InventoryOperationRoute::InventoryOperationRoute(QString path, RouteQuery query)
    : m_path(std::move(path))
    , m_query(std::move(query))
{
}

bool InventoryOperationRoute::contains(const char *word) const
{
    return m_path.contains(QLatin1String(word));
}

bool InventoryOperationRoute::isEntrySelect() const { return contains("entry-select"); }
bool InventoryOperationRoute::isAddSale() const { return contains("add-sale"); }
bool InventoryOperationRoute::isSaleDetailPage() const { return contains("sale-detail"); }
bool InventoryOperationRoute::isSaleSuccess() const { return contains("sale-success"); }
bool InventoryOperationRoute::isNewPhoneDetail() const { return contains("new-phone-detail"); }
bool InventoryOperationRoute::isProductEdit() const { return contains("product-edit"); }
bool InventoryOperationRoute::isProductDetailPage() const { return contains("product-detail"); }
bool InventoryOperationRoute::isDetailMode() const { return contains("product-detail") || contains("sale-detail"); }
bool InventoryOperationRoute::isAccessoryEntry() const { return contains("accessory-entry"); }
bool InventoryOperationRoute::isBatchEntry() const { return contains("batch-entry"); }

bool InventoryOperationRoute::isAccessoryEdit() const
{
    return isAccessoryEntry() && !firstPresent({"id", "productId"}).value_or(QString()).trimmed().isEmpty();
}

bool InventoryOperationRoute::isEntryMode() const
{
    for (const char *word : {"entry-select", "sale-success", "product-detail", "sale-detail", "add-sale",
                             "product-edit", "new-phone-detail"}) {
        if (contains(word))
            return false;
    }
    return true;
}

bool InventoryOperationRoute::isInventoryDetailMode() const
{
    return isProductDetailPage()
           && firstPresent({"source", "from"}).value_or(QString()).trimmed().toLower() == QLatin1String("inventory");
}

bool InventoryOperationRoute::loadsDetail() const
{
    return isProductDetailPage() || isSaleDetailPage() || isAddSale() || isProductEdit() || isAccessoryEdit();
}

QString InventoryOperationRoute::entryProductType(const QString &editProductType, const json::object &productRecord) const
{
    const auto known = [](const QString &type) {
        return type == QLatin1String("used") || type == QLatin1String("new") || type == QLatin1String("accessory");
    };
    if (isAccessoryEntry())
        return QStringLiteral("accessory");
    if (isBatchEntry())
        return QStringLiteral("new");
    if (isProductEdit() && known(editProductType))
        return editProductType;
    const QString routeType = value("type").value_or(QString()).trimmed();
    if (known(routeType))
        return routeType;
    const QString recordType =
        firstNonEmptyText(productRecord, {"product_type", "type", "inventory_type"}, EmptyTexts::blankOrNull).toLower();
    if (known(recordType))
        return recordType;
    return QStringLiteral("used");
}

QString InventoryOperationRoute::entryAppBarTitle(const QString &entryProductType) const
{
    if (isAccessoryEntry())
        return isAccessoryEdit() ? QStringLiteral("编辑配件") : QStringLiteral("配件入库");
    if (isBatchEntry())
        return QStringLiteral("批量入库");
    return entryProductType == QLatin1String("new") ? QStringLiteral("入库新机") : QStringLiteral("入库二手机");
}

InventoryPageTitle InventoryOperationRoute::titleOf() const
{
    if (contains("entry-select"))
        return {QStringLiteral("快捷操作"), {}};
    if (contains("add-sale"))
        return {QStringLiteral("商品出库"), QStringLiteral("addSalePage.title")};
    if (contains("product-edit"))
        return {QStringLiteral("编辑商品"), {}};
    if (contains("new-phone-detail"))
        return {QStringLiteral("全新机库存"), {}};
    if (contains("sale-success"))
        return {QStringLiteral("出库成功"), {}};
    if (contains("sale-detail"))
        return {QStringLiteral("销售详情"), QStringLiteral("saleDetailPage.title")};
    return {};
}

std::optional<QString> InventoryOperationRoute::firstPresent(std::initializer_list<const char *> keys) const
{
    for (const char *key : keys) {
        const auto it = m_query.constFind(QLatin1String(key));
        if (it != m_query.cend())
            return it.value();
    }
    return std::nullopt;
}

QString InventoryOperationRoute::firstNonEmpty(std::initializer_list<const char *> keys) const
{
    QStringList texts;
    for (const char *key : keys)
        texts << m_query.value(QLatin1String(key));
    return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
}

std::optional<QString> InventoryOperationRoute::value(const char *key) const
{
    return firstPresent({key});
}

QString InventoryOperationRoute::productId() const
{
    return firstPresent({"productId", "targetProductId", "id", "product_id"}).value_or(QString()).trimmed();
}

QString InventoryOperationRoute::saleRecordId() const
{
    return firstNonEmpty({"saleRecordId", "sale_record_id"});
}

json::object InventoryOperationRoute::readRoutePreviewDetail() const
{
    for (const char *key : {"preview", "productPreview", "productData", "detail", "item", "record"}) {
        json::object map = inventory_operation::decodeQueryMap(value(key));
        if (!map.empty())
            return map;
    }
    return {};
}

QString InventoryOperationRoute::normalizedShareType() const
{
    const QString type = firstNonEmpty({"shareType", "share_type"});
    return type == QLatin1String("peer") || type == QLatin1String("customer") ? type : QString();
}

QString InventoryOperationRoute::routeShareToken() const
{
    const QString token = firstNonEmpty({"share_token", "shareToken", "s"});
    if (token == QLatin1String("null") || token.size() > 512)
        return {};
    return token;
}

QString InventoryOperationRoute::shareTokenForRouteType(const QString &shareType) const
{
    const QString type = shareType.trimmed();
    if (type != QLatin1String("peer") && type != QLatin1String("customer"))
        return {};
    return type == normalizedShareType() ? routeShareToken() : QString();
}

bool InventoryOperationRoute::namesTargetProduct() const
{
    return !value("targetProductId").value_or(QString()).trimmed().isEmpty();
}
