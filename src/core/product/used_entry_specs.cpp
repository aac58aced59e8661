/*
 * Decides which specification fields a used-phone entry shows, what they are called, which
 * suggestions they offer and which brand and model are looked up in the catalogue. The functions
 * work from their arguments alone and share no changing state. Definitions are told apart by the
 * key that productSpecificationFieldKey gives, not by their displayed name, so renaming a field
 * does not change how it is treated here.
 */
#include "core/product/used_entry_specs.h"

#include "core/utils/ecma_regex.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"

json::object usedEntryRepairStatusSpec()
{
    json::object spec;
    spec["id"] = "local_repair_status";
    spec["name"] = toJsonString(QStringLiteral("维修状态"));
    spec["fieldKey"] = "repair_status";
    spec["required"] = false;
    spec["placeholder"] = toJsonString(QStringLiteral("如无拆无修"));
    spec["isConfiguredSpec"] = true;
    spec["systemSpec"] = false;
    return spec;
}

json::array ensureUsedEntryRepairStatusSpecs(const json::array &definitions)
{
    json::array result;
    bool hasRepairStatus = false;
    for (const json::value &item : definitions) {
        if (!item.is_object())
            continue;
        // Once one is found, the key lookup is short-circuited, but items are still copied, so
        // repeated repair-status definitions all survive.
        hasRepairStatus = hasRepairStatus || productSpecificationFieldKey(item) == QLatin1String("repair_status");
        result.push_back(item);
    }
    // Appending at the end leaves the caller's order alone; an empty input gives a list of just
    // this definition.
    if (!hasRepairStatus)
        result.push_back(usedEntryRepairStatusSpec());
    return result;
}

bool usedEntryShouldFallbackToGenericSpecs(const QString &fieldKey, const QStringList &catalogDefaults)
{
    if (!catalogDefaults.isEmpty())
        return false;
    return fieldKey == QLatin1String("color") || fieldKey == QLatin1String("storage");
}

QStringList usedEntryFieldSuggestionDefaults(const QString &brand, const QString &fieldKey,
                                             const QStringList &genericOptions, const QString &model,
                                             bool allowGenericFallback)
{
    const QStringList catalogDefaults = ModelSpecCatalog::fieldDefaults(brand, fieldKey, model);
    if (!catalogDefaults.isEmpty())
        return catalogDefaults;
    // Either text is enough to identify the phone. With brand "Apple", no catalogue options and a
    // field that does not allow generic suggestions, "color" gets the generic list only if the
    // fallback is allowed, while "battery" gets nothing. With both texts blank, the generic list
    // is returned whatever the flag says.
    const bool identified = !ecmaTrim(brand).isEmpty() || !ecmaTrim(model).isEmpty();
    if (!ModelSpecCatalog::allowsGenericSuggestions(fieldKey) && identified
        && !(allowGenericFallback && usedEntryShouldFallbackToGenericSpecs(fieldKey, catalogDefaults)))
        return {};
    return genericOptions;
}

bool isGenericUsedEntryParentCategory(const QString &name)
{
    static const QStringList generic = {QStringLiteral("手机"), QStringLiteral("二手手机"), QStringLiteral("全新手机"),
                                        QStringLiteral("数码"), QStringLiteral("手机数码")};
    // Whole-name match after trimming: "手机" counts, "手机配件" does not.
    return generic.contains(ecmaTrim(name));
}

UsedEntryCatalogIdentity usedEntryCatalogIdentity(const QString &categoryName, const QString &groupName,
                                                  const QString &modelText)
{
    const QString category = ecmaTrim(categoryName);
    const QString group = ecmaTrim(groupName);
    const QString model = ecmaTrim(modelText);
    // Group "苹果", category "iPhone 13" and no model give {苹果, iPhone 13}. Group "手机", category
    // "苹果" and model "iPhone 13" give the same pair, because a generic group says nothing about
    // the brand. An empty group is not generic, so the brand stays empty.
    if (!isGenericUsedEntryParentCategory(group))
        return {group, model.isEmpty() ? category : model};
    return {category, model};
}

QString usedEntrySpecDisplayName(const json::value &definition, const QString &fallback)
{
    const QString fieldKey = productSpecificationFieldKey(definition);
    // The two fixed names come first and therefore override any name the definition carries.
    if (fieldKey == QLatin1String("battery"))
        return QStringLiteral("电池");
    if (fieldKey == QLatin1String("repair_status"))
        return QStringLiteral("维修状态");
    if (const json::object *map = definition.if_object()) {
        const QString label = pickFirstProductField(*map, {"displayName", "name", "spec_name"});
        if (!label.isEmpty())
            return label;
    }
    return fallback;
}

QString usedEntryRequiredModelValue(const QString &typedModel, const QString &modelSpecValue)
{
    const QString specValue = ecmaTrim(modelSpecValue);
    // The specification's value wins over the typed model; the result is empty only when both are
    // blank.
    return specValue.isEmpty() ? ecmaTrim(typedModel) : specValue;
}

bool shouldShowUsedEntrySpec(const json::value &definition, bool specEditMode)
{
    if (specEditMode)
        return true;
    const QString fieldKey = productSpecificationFieldKey(definition);
    return fieldKey != QLatin1String("brand") && fieldKey != QLatin1String("product_name");
}

bool shouldShowUsedEntryCustomChipRow(bool isBatchEntry, bool specEditMode, const QString &fieldKey,
                                      bool hasSuggestions, bool showsTextField)
{
    // The model field never gets this row, even with suggestions.
    return showsTextField && !isBatchEntry && !specEditMode && fieldKey != QLatin1String("model") && hasSuggestions;
}
