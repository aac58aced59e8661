#include "features/shop/data/shop_pagination.h"

#include "core/utils/json_value.h"

#include <QHash>

boost::json::array mergeShopProductsById(boost::json::array existing, boost::json::array page)
{
    json::array merged;
    merged.reserve(existing.size() + page.size());
    QHash<QString, std::size_t> positions;
    const auto add = [&](json::value &item) {
        const json::value *id = member(item, "id");
        const QString key = id ? valueText(*id).trimmed() : QString();
        if (key.isEmpty() || key == QLatin1String("null")) {
            merged.push_back(std::move(item));
            return;
        }
        const auto found = positions.constFind(key);
        if (found != positions.constEnd()) {
            merged[*found] = std::move(item);
            return;
        }
        positions.insert(key, merged.size());
        merged.push_back(std::move(item));
    };
    for (json::value &item : existing)
        add(item);
    for (json::value &item : page)
        add(item);
    return merged;
}
