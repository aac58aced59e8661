// Category trees as the backend sends them (nested, flat with parent ids, or both), through every builder.
#include "fuzz_support.h"

#include "features/imei/presentation/imei_entry_page.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"

// Input that does not give a JSON array ends the run early; any other array is fed raw to three
// separate normalisers, whose trees then go to the groupers and lookups built on them. Results are
// dropped, so a finding is a crash, a sanitizer report or an escaped exception.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::optional<json::value> value = fuzz_support::jsonOf(data, size);
    if (!value || !value->is_array())
        return 0;
    const json::array &rows = value->get_array();

    const json::array nodes = EntryCategoryGroups::normalizeCategoryTree(rows);
    for (const char *scope : {"used", "new", "accessory"})
        EntryCategoryGroups::buildGroups(rows, {QString::fromLatin1(scope), false, false});
    EntryCategoryGroups::buildAccessoryGroups(nodes);
    EntryCategoryGroups::extractAccessoryCategories(nodes);
    EntryCategoryGroups::accessoryMainCategoryId(rows);

    const json::array tree = ImeiEntry::normalizeCategoryTree(rows);
    ImeiEntry::processCategoriesForProductType(rows, QStringLiteral("new"));
    ImeiEntry::processCategoriesForProductType(rows, QStringLiteral("used"));
    // if_object gives null for an entry that is not an object, so the loop does not depend on what
    // the normaliser lets through.
    for (const json::value &main : tree) {
        if (const json::object *object = main.if_object())
            ImeiEntry::childrenOf(*object);
    }

    const json::array smart = smart_entry::normalizeCategoryTree(rows);
    // The lookup below takes the flat list, so flattening has to come first.
    const json::array flat = smart_entry::flattenCategories(smart);
    smart_entry::findCategoryById(flat, QStringLiteral("1"));
    return 0;
}
