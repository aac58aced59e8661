/*
 * Copies free-text attribute pairs into a request body, passing each name through the
 * protected-key test first. The test normalizes the name only for comparing; the body gets it
 * trimmed but in its own letter case.
 */
#include "features/inventory/entry/entry_attribute_pairs.h"

#include <QSet>

namespace entry_attribute_pairs {

bool isProtectedRequestKey(const QString &key)
{
    // Entries must be lower case, because the lookup lower-cases the name first: " Cost_Price "
    // becomes "cost_price" and is found.
    static const QSet<QString> protectedKeys = {
        QStringLiteral("id"),           QStringLiteral("product_id"),      QStringLiteral("store_id"),
        QStringLiteral("user_id"),      QStringLiteral("category_id"),     QStringLiteral("supplier_id"),
        QStringLiteral("supplier_name"), QStringLiteral("operator"),       QStringLiteral("operator_id"),
        QStringLiteral("operator_name"), QStringLiteral("staff_id"),       QStringLiteral("cost_price"),
        QStringLiteral("cost"),         QStringLiteral("purchase_price"),  QStringLiteral("wholesale_price"),
        QStringLiteral("transfer_price"), QStringLiteral("transfer"),      QStringLiteral("retail_price"),
        QStringLiteral("retail"),       QStringLiteral("price"),           QStringLiteral("sale_price"),
        QStringLiteral("quantity"),     QStringLiteral("stock_quantity"),  QStringLiteral("stock"),
        QStringLiteral("photos"),       QStringLiteral("images"),          QStringLiteral("images_modified"),
    };
    const QString normalized = key.trimmed().toLower();
    return protectedKeys.contains(normalized) || normalized.startsWith(QLatin1String("publish_to_"));
}

void appendAttributePairs(json::object &body, const QList<std::pair<QString, QString>> &pairs)
{
    for (const auto &[name, value] : pairs) {
        const QString key = name.trimmed();
        if (key.isEmpty() || isProtectedRequestKey(key))
            continue;
        // Assigning by key means a repeated name keeps its first place and takes the last value.
        // "Color" and "color" stay two separate keys.
        body[toJsonString(key)] = toJsonString(value);
    }
}

} // namespace entry_attribute_pairs
