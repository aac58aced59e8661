/*
 * Sorts a stock category into "accessory", "new" or "used" from loosely typed JSON fields. of()
 * runs the accessory test on the category and its parent first, and only then reads for_new_phone
 * through flag(), the child's own value before the parent's. No state is kept between calls.
 */
#include "core/product/entry_category_type.h"

#include "core/utils/ecma_regex.h"
#include "core/product/product_display.h"

#include <algorithm>
#include <cctype>

std::optional<int> EntryCategoryType::flag(const json::value *value)
{
    if (value && value->is_bool())
        return value->get_bool() ? 1 : 0;
    QString text = ecmaTrim(normalizeProductText(value));
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    bool ok = false;
    qulonglong number = 0;
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        const QString hex = text.mid(2);
        ok = !hex.isEmpty() && std::all_of(hex.begin(), hex.end(), [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); });
        if (ok)
            number = hex.toULongLong(&ok, 16);
    } else {
        // An empty text or a blank inside fails here; a number too large for 64 bits fails in
        // toULongLong, which clears ok.
        ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (ok)
            number = text.toULongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    // Zero passes with either sign, so "-0" gives 0 while "-1" ends as nothing.
    if (number == 0)
        return 0;
    if (number == 1 && !negative)
        return 1;
    return std::nullopt;
}

bool EntryCategoryType::isAccessory(const json::object &category)
{
    if (flag(category.if_contains("is_accessory")) == 1)
        return true;
    for (std::string_view key : {"category_type", "entry_type"}) {
        const json::value *value = category.if_contains(key);
        if (value && value->is_string() && value->get_string() == "accessory")
            return true;
    }
    // The blank keeps a search word from forming across the join of the two names.
    const QString names = normalizeProductText(category.if_contains("name")) + QLatin1Char(' ')
                          + normalizeProductText(category.if_contains("parent_name"));
    return names.contains(QStringLiteral("配件")) || names.contains(QStringLiteral("维修工具"));
}

QString EntryCategoryType::of(const json::object &category, const json::object *parent)
{
    if (isAccessory(category) || (parent && isAccessory(*parent)))
        return QStringLiteral("accessory");
    const std::optional<int> own = flag(category.if_contains("for_new_phone"));
    if (own == 1)
        return QStringLiteral("new");
    // An explicit 0 ends the search, so a child with 0 under a parent with 1 is "used".
    if (own == 0)
        return QStringLiteral("used");
    if (parent && flag(parent->if_contains("for_new_phone")) == 1)
        return QStringLiteral("new");
    return QStringLiteral("used");
}

bool EntryCategoryType::matches(const json::object &category, const QString &type, const json::object *parent)
{
    return of(category, parent) == type;
}
