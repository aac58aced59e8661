/*
 * Takes one phone into stock from its IMEI or serial: a scanned or typed code is looked up, the
 * reply fills a form, and the checked form is posted as one inventory record. The ImeiEntry
 * functions hold the rules on JSON and text and touch no widget; the page's coroutines feed them
 * replies and keep the results in members. Control runs from bootstrap or a button through
 * scanOrPhoto, lookup, applyCategoryMatch and loadCategorySpecs to submit, and refresh and
 * refreshSpecRows then copy the members into the widgets. Typed text lives in m_texts and
 * m_specValues, so the line edits can be thrown away and rebuilt. The page may be closed during a
 * wait, hence the QPointer tests after co_await, and counters let a newer progress run or
 * attribute load overrule an older one.
 */
#include "features/imei/presentation/imei_entry_page.h"

#include "core/localization/composed_sentence.h"
#include "core/routing/app_page_back.h"
#include "core/auth/auth_context_resolver.h"
#include "core/auth/staff_permission.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/network/category_spec_bundle.h"
#include "core/network/response_parser.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"
#include "core/product/smart_brand_category.h"
#include "core/recognition/local_text_recognition.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "features/smart_entry/data/smart_entry_suggestion_history.h"
#include "features/imei/presentation/imei_entry_photo_grid.h"

#include <qcoro/qcorotimer.h>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
namespace imei_entry_page {

// A failure the page raises itself; its text reaches the dialog as it stands.
struct PageError : std::runtime_error {
    // toStdString encodes as UTF-8, so Chinese text passes through the narrow what() string
    // unharmed.
    explicit PageError(const QString &text)
        : std::runtime_error(text.toStdString())
    {
    }
};

// Returned without a parent. The layout it is added to hands it to that layout's widget; until
// then the caller holds it.
QLabel *label(const QString &text, const QString &style)
{
    auto *out = new QLabel(text);
    out->setStyleSheet(style);
    out->setWordWrap(true);
    return out;
}

// The style rule is tied to the object name, so border and rounding stay on the frame and do not
// spread to the widgets inside. Renaming the frame afterwards would lose the style.
QFrame *card(const QString &name)
{
    auto *out = new QFrame;
    out->setObjectName(name);
    out->setStyleSheet(u"#%1 { background: white; border: 1px solid #EEF0F3; border-radius: 14px; }"_s.arg(name));
    return out;
}

// Accepts the null pointer for a missing member, so an absent flag and a blank one both read as
// empty text.
QString flagText(const json::value *value)
{
    return value ? valueText(*value).trimmed() : QString();
}

// Absent, 0, "0", false, "null" or empty leave a category open to used phones.
bool openToUsedPhones(const json::value *flag)
{
    // Must come first: the tests below dereference the pointer.
    if (!flag || flag->is_null())
        return true;
    if (flag->is_bool())
        return !flag->get_bool();
    // Compared as a number, so 0 and 0.0 both leave the category open.
    if (flag->is_number())
        return flag->to_number<double>() == 0;
    // Other text closes the category to used phones: "1" does, and so does an unclear word such as
    // "yes".
    const QString text = flagText(flag);
    return text.isEmpty() || text == u"0"_s || text.compare(u"null"_s, Qt::CaseInsensitive) == 0;
}

// The two spellings are tried in order and a blank parent_id does not hide a filled parentId. An
// empty result marks a top-level row for normalizeCategoryTree.
QString parentIdOf(const json::object &row)
{
    QString parent = flagText(member(row, "parent_id"));
    if (parent.isEmpty())
        parent = flagText(member(row, "parentId"));
    return parent;
}

// The child list of a category: `children`, else `subCategories` when `children` is absent; none when the
// value chosen is not a list.
const json::array *childArrayOf(const json::object &category)
{
    const json::value *children = member(category, "children");
    if (!children)
        children = member(category, "subCategories");
    // The pointer leads into the category's own storage. It holds only as long as that object
    // lives and its child members are not reassigned, so callers must finish reading before they
    // write new children.
    return children && children->is_array() ? &children->get_array() : nullptr;
}

// Reads in the C locale whatever the system's: " 12.5 " gives 12.5, while "", "abc" and "1,200"
// give nothing.
std::optional<double> decimal(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keeps "no price entered" apart from a price of zero: blank or unreadable text goes out as JSON
// null, "0" as 0.
json::value numberOrNull(const QString &text)
{
    const std::optional<double> value = decimal(text);
    return value ? json::value(*value) : json::value(nullptr);
}

// Only a real JSON true counts as success. A reply without the member, or with 1 or "true" in it,
// is handled as a failure.
bool replySucceeded(const json::object &reply)
{
    const json::value *success = member(reply, "success");
    return success && success->is_bool() && success->get_bool();
}

// Look of the borderless fields inside form rows. setStyleSheet replaces rather than adds, so a
// caller that restyles a field must repeat whatever it wants to keep.
const QString fieldStyle = u"QLineEdit { border: none; background: transparent; font-size: 14px; color: #111827;"
                           " min-height: 30px; }"_s;

} // namespace imei_entry_page
} // namespace

// ---- value rules ------------------------------------------------------------------------------------------------

bool ImeiEntry::looksLikeAppleSerial(const QString &identifier)
{
    // Separators go before the length is measured: "ab-12 cd.34" becomes "AB12CD34", which has 8
    // characters and letters and therefore counts as a serial.
    static const QRegularExpression outside(u"[^A-Z0-9]+"_s);
    const QString cleaned = identifier.trimmed().toUpper().remove(outside);
    // A full IMEI has 15 digits and already fails here.
    if (cleaned.size() < 8 || cleaned.size() > 14)
        return false;
    // Catches digit strings that fit the length, for example an IMEI typed without its last digit.
    static const QRegularExpression digitsOnly(u"^[0-9]+$"_s);
    if (digitsOnly.match(cleaned).hasMatch())
        return false;
    static const QRegularExpression letter(u"[A-Z]"_s);
    return letter.match(cleaned).hasMatch();
}

// Sent as brand_code with the lookup. Fifteen digits give common_model; a 12-character mix of
// letters and digits gives apple_model.
QString ImeiEntry::lookupBrandCode(const QString &identifier)
{
    return looksLikeAppleSerial(identifier) ? u"apple_model"_s : u"common_model"_s;
}

// Takes the result of member() unchecked: a missing member reads as empty text, which callers
// throughout the page treat as "not given".
QString ImeiEntry::textOf(const json::value *value)
{
    return value ? valueText(*value).trimmed() : QString();
}

bool ImeiEntry::isAccessoryCategory(const json::object &category)
{
    using imei_entry_page::flagText;
    // A JSON boolean is passed over here, whatever its value; a number or string counts when its
    // text is "1". The type members and the name below are separate ways to qualify.
    const json::value *flag = member(category, "is_accessory");
    if (flag && !flag->is_bool() && flagText(flag) == u"1"_s)
        return true;
    if (flagText(member(category, "category_type")) == u"accessory"_s || flagText(member(category, "entry_type")) == u"accessory"_s)
        return true;
    // The name alone is enough, so a category without flags is still recognised when its name
    // mentions accessories or repair tools.
    const QString name = textOf(member(category, "name"));
    return name.contains(u"配件"_s) || name.contains(u"维修工具"_s);
}

// Stricter than the used-phone test: new means true, the number 1 or exactly "1". A flag such as
// "yes" therefore makes a category neither new here nor open to used phones in openToUsedPhones.
bool ImeiEntry::isNewPhoneCategory(const json::object &category)
{
    const json::value *flag = member(category, "for_new_phone");
    if (!flag)
        return false;
    if (flag->is_bool())
        return flag->get_bool();
    if (flag->is_number())
        return flag->to_number<double>() == 1;
    return flag->is_string() && toQString(flag->get_string()) == u"1"_s;
}

bool ImeiEntry::matchesCategoryType(const json::object &child, const json::object &main)
{
    // An accessory on either level rules the pair out, whatever the phone flags say.
    if (isAccessoryCategory(child) || isAccessoryCategory(main))
        return false;
    for (const json::object *category : {&child, &main}) {
        const QString name = textOf(member(*category, "name"));
        if (name.contains(u"配件"_s) || name.contains(u"维修工具"_s))
            return false;
    }
    // The child's own flag wins and the main category's is read only when the child has none. A
    // child flagged 0 under a main category flagged 1 thus stays available for used phones.
    const json::value *flag = member(child, "for_new_phone");
    if (!flag)
        flag = member(main, "for_new_phone");
    return imei_entry_page::openToUsedPhones(flag);
}

// Returns copies, with empty rows left out. The category picker turns a clicked row number back
// into a child by calling this again, so the order and the filtering must be the same on both
// calls.
QList<json::object> ImeiEntry::childrenOf(const json::object &main)
{
    QList<json::object> out;
    const json::value *children = member(main, "children");
    if (!children)
        children = member(main, "subCategories");
    if (!children || !children->is_array())
        return out;
    for (const json::value &child : children->get_array()) {
        json::object map = ResponseParser::asMap(child);
        if (!map.empty())
            out << std::move(map);
    }
    return out;
}

// Brings nested and flat replies to one two-level shape. The rows {id 1} and {id 7, parent_id 1}
// become root 1 with child 7. A flat row whose parent is not among the roots does not reach the
// result.
json::array ImeiEntry::normalizeCategoryTree(const json::array &list)
{
    QList<json::object> roots;
    QHash<QString, QList<json::object>> buckets;
    for (const json::value &value : list) {
        json::object row = ResponseParser::asMap(value);
        if (row.empty())
            continue;
        // Besides an empty parent, the texts "0" and "null" also mark a top-level row.
        const QString parent = imei_entry_page::parentIdOf(row);
        if (!parent.isEmpty() && parent != u"0"_s && parent != u"null"_s)
            buckets[parent] << std::move(row);
        else
            roots << std::move(row);
    }
    json::array out;
    for (json::object &root : roots) {
        // Nested children first, then the flat rows naming this root; each child is copied once.
        json::array children;
        // One set per root, shared by both sources. Nested children are taken first, so a flat row
        // with the same id does not replace or double them.
        QSet<QString> seen;
        const auto take = [&](const json::object &child) {
            // A child without an id is told apart by its name. With neither there is nothing to
            // recognise a repeat by, and it is left out.
            QString key = textOf(member(child, "id"));
            if (key.isEmpty())
                key = textOf(member(child, "name"));
            if (key.isEmpty() || seen.contains(key))
                return;
            seen.insert(key);
            children.push_back(child);
        };
        // Points into root itself, so this walk has to end before the children members are
        // overwritten below.
        if (const json::array *nested = imei_entry_page::childArrayOf(root)) {
            for (const json::value &child : *nested)
                if (child.is_object() && !child.get_object().empty())
                    take(child.get_object());
        }
        // Blank parents were sorted into the roots above, so no bucket has an empty key and a root
        // without an id picks up no flat rows.
        if (const auto bucket = buckets.constFind(textOf(member(root, "id"))); bucket != buckets.cend())
            for (const json::object &child : *bucket)
                take(child);
        // Both member names get the same list, so a reader of either sees the cleaned children.
        // The copy has to come first, because the next line moves the array away.
        root["children"] = children;
        root["subCategories"] = std::move(children);
        out.push_back(std::move(root));
    }
    return out;
}

json::array ImeiEntry::processCategoriesForProductType(const json::array &list, const QString &entryType)
{
    // From here on every element is an object with a children array, which is why the loops below
    // may call get_object and as_object without a test.
    json::array tree = normalizeCategoryTree(list);
    const bool isNew = entryType == u"new"_s;
    // The children as the two-level step left them; read in place, copied only when kept.
    const auto eachChild = [](const json::object &main, const auto &visit) {
        if (const json::array *children = imei_entry_page::childArrayOf(main))
            for (const json::value &child : *children)
                if (child.is_object() && !child.get_object().empty())
                    visit(child.get_object());
    };
    // Tells whether any category that is not an accessory carries the new-phone flag. If one does,
    // the flags decide what is offered for new phones; if none does, the flags are ignored and all
    // phone categories are offered. Used phones do not need it.
    bool tagged = false;
    if (isNew) {
        for (const json::value &value : tree) {
            const json::object &main = value.get_object();
            if (isAccessoryCategory(main))
                continue;
            if (isNewPhoneCategory(main))
                tagged = true;
            // A flag on a child is enough, even when its main category has none.
            eachChild(main, [&](const json::object &child) {
                if (isNewPhoneCategory(child) && !isAccessoryCategory(child))
                    tagged = true;
            });
        }
    }
    json::array out;
    for (json::value &value : tree) {
        json::object &main = value.as_object();
        if (isAccessoryCategory(main))
            continue;
        const bool mainIsNew = isNewPhoneCategory(main);
        json::array kept;
        eachChild(main, [&](const json::object &child) {
            // For used phones the decision rests on the child, with the main category's flag as
            // its fallback.
            if (!isNew) {
                if (matchesCategoryType(child, main))
                    kept.push_back(child);
            } else if (!isAccessoryCategory(child) && (!tagged || mainIsNew || isNewPhoneCategory(child))) {
                // Example with flags in use: under an unflagged main category a child flagged 1 is
                // kept and one flagged 0 is dropped; under a flagged main category both are kept.
                kept.push_back(child);
            }
        });
        // For new phones a flagged main category stays even with no child left. In the other cases
        // a main category without a kept child disappears from the list.
        const bool keep = isNew ? ((tagged && mainIsNew) || !kept.empty()) : !kept.empty();
        if (!keep)
            continue;
        // Written only now, since eachChild was reading main's own array in place. Both names are
        // set again, or childrenOf and the picker would still see the dropped children.
        main["children"] = kept;
        main["subCategories"] = std::move(kept);
        out.push_back(std::move(main));
    }
    return out;
}

// Comparison form only, not for display: "8G + 256G" and "8g+256g" both become "8g+256g".
QString ImeiEntry::norm(const QString &text)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    return text.trimmed().toLower().remove(blanks);
}

QStringList ImeiEntry::specOptions(const json::object &row)
{
    const json::value *options = nullptr;
    // The first member found is used even if it holds no usable option; the later names are then
    // not looked at.
    for (const char *key : {"options", "values", "choices"}) {
        if ((options = member(row, key)))
            break;
    }
    QStringList out;
    if (!options)
        return out;
    if (options->is_array()) {
        for (const json::value &element : options->get_array())
            if (const QString text = valueText(element).trimmed(); !text.isEmpty())
                out << text;
    } else if (options->is_string()) {
        // A list can also arrive as one string: "黑色，白色/蓝色" gives three options. An option cannot
        // contain one of these four separators itself, and empty pieces are dropped.
        static const QRegularExpression separators(u"[,，/|]"_s);
        for (const QString &part : toQString(options->get_string()).split(separators))
            if (const QString text = part.trimmed(); !text.isEmpty())
                out << text;
    }
    return out;
}

// A key stored on the row wins over one worked out from it. Rows that went through
// decorateCategorySpec normally carry it already, so ordering, hiding and suggestions agree on
// what a row is.
QString ImeiEntry::specFieldKey(const json::object &row)
{
    const QString key = textOf(member(row, "fieldKey"));
    return key.isEmpty() ? productSpecificationFieldKey(json::value(row)) : key;
}

// Turns a recognised value into the spelling the category offers, trying an exact match, then a
// partial one, and finally keeping the value itself. Only empty input gives an empty result.
QString ImeiEntry::bestOptionMatch(const json::object &row, const QString &value, const QString &brand, const QString &model)
{
    QString wanted = value.trimmed();
    if (wanted.isEmpty())
        return {};
    const bool storage = specFieldKey(row) == u"storage"_s;
    // Has to happen before the comparison, so that options are matched against the storage form
    // used for the recognised device.
    if (storage)
        wanted = SmartBrandCategory::normalizeAppleStorage(wanted, brand, model);
    const QStringList options = specOptions(row);
    if (options.isEmpty())
        return wanted;
    const QString key = norm(wanted);
    // Equal apart from case and blanks: the option's own spelling is returned, not the recognised
    // one.
    for (const QString &option : options)
        if (norm(option) == key)
            return option;
    // Containment counts both ways: "256g" is found inside "8G+256G", and the option "256G" is
    // found inside "256gb". The option order is kept.
    QStringList partial;
    for (const QString &option : options) {
        const QString optionKey = norm(option);
        if (optionKey.contains(key) || key.contains(optionKey))
            partial << option;
    }
    // Apple storage is given without memory. With 256GB wanted and the options "8G+256GB" and
    // "256GB 国行", the second is taken although the first comes earlier.
    if (storage && SmartBrandCategory::looksLikeAppleDevice(brand, model)) {
        for (const QString &option : partial)
            if (!option.contains(u'+'))
                return option;
    }
    // Without a match the value stands as free text, so a recognised value is not lost because the
    // category fails to list it.
    return partial.isEmpty() ? wanted : partial.first();
}

// Works on a copy and adds to it, so members not named here survive. Afterwards the row has id,
// name, source category, required flag, placeholder and field key under fixed names, whichever
// spelling the reply used.
json::object ImeiEntry::decorateCategorySpec(const json::object &row, const QString &categoryId, const QString &sourceCategoryId)
{
    json::object out = row;
    QString id = textOf(member(row, "id"));
    if (id.isEmpty())
        id = textOf(member(row, "spec_id"));
    QString name = textOf(member(row, "name"));
    if (name.isEmpty())
        name = textOf(member(row, "spec_name"));
    out["id"] = toJsonString(id);
    out["name"] = toJsonString(name);
    out["sourceCategoryId"] = toJsonString(sourceCategoryId);
    // True for rows that come from the parent category: requestSpecs then passes the parent as the
    // source and the chosen category as the owner.
    out["isSharedSpec"] = sourceCategoryId != categoryId;
    // Passed on with its JSON type unchanged; only a missing flag becomes false.
    const json::value *required = member(row, "required");
    if (!required)
        required = member(row, "is_required");
    out["required"] = required ? *required : json::value(false);
    // Falls back from placeholder to description to a composed sentence. A row without a name
    // still gets a readable prompt, with 规格 in place of the name.
    QString placeholder = textOf(member(row, "placeholder"));
    if (placeholder.isEmpty())
        placeholder = textOf(member(row, "description"));
    if (placeholder.isEmpty())
        placeholder = composeSentence(u"sentence.enterValue"_s, u"请输入{name}"_s, {{.name = u"name"_s, .text = name.isEmpty() ? u"规格"_s : name, .clientWords = true}});
    out["placeholder"] = toJsonString(placeholder);
    out["fieldKey"] = ""; // read afresh below, not from a stale member
    // Worked out last, from the row with its id and name already filled in.
    out["fieldKey"] = toJsonString(productSpecificationFieldKey(json::value(out)));
    return out;
}

json::array ImeiEntry::mapCategorySpecs(const std::vector<json::object> &rows, const QString &categoryId,
                                        const QString &sourceCategoryId)
{
    json::array out;
    for (const json::object &row : rows) {
        if (row.empty())
            continue;
        json::object decorated = decorateCategorySpec(row, categoryId, sourceCategoryId);
        // The id is the key under which the typed value is kept and the name is what the value is
        // sent under, so a row lacking either could not be submitted.
        if (!textOf(member(decorated, "id")).isEmpty() && !textOf(member(decorated, "name")).isEmpty())
            out.push_back(std::move(decorated));
    }
    return out;
}

// Colour is 1, storage 2 and barcode 9; a key outside the list gets 90 and so sorts behind the
// known ones.
int ImeiEntry::specDisplayOrder(const json::object &row)
{
    static const QStringList known = {u"color"_s,         u"storage"_s,     u"battery"_s, u"condition"_s, u"network"_s,
                                      u"version"_s,       u"serial_number"_s, u"part_number"_s, u"barcode"_s};
    const qsizetype index = known.indexOf(specFieldKey(row));
    return index < 0 ? 90 : int(index) + 1;
}

// Affects display only. The rows stay in m_categorySpecs, so code that walks that array still
// meets them.
bool ImeiEntry::shouldDisplayCategorySpec(const json::object &row)
{
    static const QStringList hidden = {u"brand"_s, u"model"_s, u"product_name"_s, u"description"_s, u"notes"_s};
    return !hidden.contains(specFieldKey(row));
}

// Order of the rows on screen, and also the order in which Enter moves the focus in
// focusNextAfterSpec.
QList<json::object> ImeiEntry::displayCategorySpecs(const json::array &specs)
{
    QList<json::object> out;
    for (const json::value &value : specs)
        if (value.is_object() && shouldDisplayCategorySpec(value.get_object()))
            out << value.get_object();
    // Rows of equal rank go by name, which matters mainly for the unknown ones that share rank 90.
    // With the same name as well, the stable sort keeps the incoming order.
    std::stable_sort(out.begin(), out.end(), [](const json::object &a, const json::object &b) {
        const int oa = specDisplayOrder(a);
        const int ob = specDisplayOrder(b);
        if (oa != ob)
            return oa < ob;
        return textOf(member(a, "name")) < textOf(member(b, "name"));
    });
    return out;
}

// Collects the attribute values for the stock-in request twice: as named entries in customSpecs,
// and as the separate colour, storage, condition and battery fields of the record.
ImeiEntry::SpecPass ImeiEntry::specPass(const json::array &specs, const QHash<QString, QString> &values,
                                        const QString &color, const QString &storage, const QString &remark)
{
    SpecPass pass;
    // The plain fields come first as a starting value; a filled attribute row overrides them
    // below.
    pass.color = color.trimmed();
    pass.storage = storage.trimmed();
    for (const json::value &value : specs) {
        if (!value.is_object())
            continue;
        const json::object &row = value.get_object();
        const QString text = values.value(textOf(member(row, "id"))).trimmed();
        // A blank row adds no entry. For colour and storage the plain field's text then stays in
        // force.
        if (text.isEmpty())
            continue;
        const QString key = specFieldKey(row);
        const QString name = textOf(member(row, "name"));
        if (key == u"color"_s) {
            // Colour and storage go under fixed labels whatever the row is called, while condition
            // and battery keep the row's own name when it has one.
            pass.customSpecs["颜色"] = toJsonString(text);
            pass.color = text;
        } else if (key == u"storage"_s) {
            pass.customSpecs["内存"] = toJsonString(text);
            pass.storage = text;
        } else if (key == u"condition"_s) {
            pass.customSpecs[toJsonString(name.isEmpty() ? u"成色"_s : name)] = toJsonString(text);
            pass.condition = text;
        } else if (key == u"battery"_s) {
            pass.customSpecs[toJsonString(name.isEmpty() ? u"电池健康"_s : name)] = toJsonString(text);
            pass.battery = text;
        } else if (!name.isEmpty()) {
            // Entries are keyed by name, so of two filled rows with the same name the later one
            // remains.
            pass.customSpecs[toJsonString(name)] = toJsonString(text);
        }
    }
    // Needed for categories without such rows: a recognised colour 黑色 still reaches customSpecs as
    // 颜色. If a row did set it, this writes the same value again.
    if (!pass.color.isEmpty())
        pass.customSpecs["颜色"] = toJsonString(pass.color);
    if (!pass.storage.isEmpty())
        pass.customSpecs["内存"] = toJsonString(pass.storage);
    if (const QString note = remark.trimmed(); !note.isEmpty())
        pass.customSpecs["备注"] = toJsonString(note);
    return pass;
}

// An empty list has a second meaning: supportsSuggestions takes it as "this field shows no
// suggestions". Adding a list for a key here therefore switches the chips on for that field too.
QStringList ImeiEntry::defaultSuggestionsForField(const QString &fieldKey, bool appleDevice)
{
    if (fieldKey == u"color"_s)
        return {u"黑色"_s, u"蓝色"_s, u"白色"_s, u"银色"_s, u"金色"_s, u"灰色"_s, u"钛色"_s, u"紫色"_s, u"绿色"_s, u"红色"_s, u"粉色"_s};
    if (fieldKey == u"storage"_s) {
        QStringList out = {u"64G"_s, u"128G"_s, u"256G"_s, u"512G"_s, u"1TB"_s};
        // Memory and storage pairs are offered only for devices other than Apple's.
        if (!appleDevice)
            out << QStringList{u"4G+64G"_s, u"6G+128G"_s, u"8G+128G"_s, u"8G+256G"_s, u"12G+256G"_s, u"12G+512G"_s, u"16G+512G"_s};
        return out;
    }
    if (fieldKey == u"battery"_s)
        return {u"100%"_s, u"99%"_s, u"98%"_s, u"97%"_s, u"96%"_s, u"95%"_s, u"90%"_s, u"85%"_s, u"80%"_s};
    if (fieldKey == u"condition"_s)
        return {u"99新"_s, u"95新"_s, u"9成新"_s, u"8成新"_s, u"全新"_s, u"有瑕疵"_s};
    if (fieldKey == u"version"_s)
        return {u"国行"_s, u"港版"_s, u"美版"_s, u"日版"_s, u"韩版"_s};
    if (fieldKey == u"network"_s)
        return {u"全网通"_s, u"5G"_s, u"4G"_s, u"双卡"_s, u"单卡"_s};
    return {};
}

// Rows with a known key need a built-in list, so serial_number, for instance, gets no chips. Rows
// without a key qualify by having a name and live on what was entered before.
bool ImeiEntry::supportsSuggestions(const json::object &row)
{
    const QString key = specFieldKey(row);
    if (key.isEmpty())
        return !textOf(member(row, "name")).isEmpty();
    return !defaultSuggestionsForField(key, false).isEmpty();
}

QString ImeiEntry::suggestionFieldKey(const json::object &row)
{
    const QString key = specFieldKey(row);
    if (!key.isEmpty())
        return key;
    // "custom" has no built-in list, so such a field gets no general defaults.
    return textOf(member(row, "name")).isEmpty() ? QString() : u"custom"_s;
}

// Keeps histories for new and used phones apart: "used:color" and "new:color" are separate
// buckets. A row without a key uses its normalised name, as in "used:custom:" plus that name.
QString ImeiEntry::suggestionBucketKey(const QString &entryType, const json::object &row)
{
    const QString key = specFieldKey(row);
    if (!key.isEmpty())
        return entryType + u':' + key;
    const QString nameKey = SmartEntrySuggestionHistory::normalizeKey(textOf(member(row, "name")));
    // An empty bucket key makes loadSuggestions return nothing.
    return nameKey.isEmpty() ? QString() : entryType + u":custom:"_s + nameKey;
}

QStringList ImeiEntry::loadSuggestions(const QString &bucketKey, const QString &fieldKey, const QString &brand,
                                       const QString &model)
{
    if (bucketKey.trimmed().isEmpty())
        return {};
    // The sources are merged in order of trustworthiness: values known for this model, then the
    // shop's earlier entries, then general defaults. The cut at the end therefore removes the most
    // general ones first.
    const QStringList catalogue = ModelSpecCatalog::fieldDefaults(brand, fieldKey, model);
    const bool knownModel = ModelSpecCatalog::isKnownModel(brand, model);
    QStringList out;
    QSet<QString> seen;
    // Duplicates are recognised by normalised key and the first spelling stays, so a catalogue
    // value beats the same value from the history.
    const auto merge = [&out, &seen](const QStringList &values) {
        for (const QString &raw : values) {
            const QString value = SmartEntrySuggestionHistory::normalizeValue(raw);
            const QString key = SmartEntrySuggestionHistory::normalizeKey(value);
            if (value.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            out << value;
        }
    };
    merge(catalogue);
    QStringList history;
    // Earlier entries are shared by all models in the bucket, so they are checked against this
    // model's values before they are offered.
    for (const QString &value : SmartEntrySuggestionHistory::bucket(bucketKey))
        if (ModelSpecCatalog::isCompatible(catalogue, fieldKey, value))
            history << value;
    merge(history);
    const bool apple = SmartBrandCategory::looksLikeAppleDevice(brand, model);
    // General values are a last resort. A known model whose catalogue is silent on this field gets
    // none of them rather than ones that may not exist for it.
    if (catalogue.isEmpty() && !knownModel)
        merge(defaultSuggestionsForField(fieldKey, apple));
    // Done after merging, because labels from all three sources may hold a "+". One that comes
    // back blank is dropped.
    if (fieldKey == u"storage"_s && !apple) {
        QStringList rewritten;
        for (const QString &value : std::as_const(out)) {
            const QString shown = value.contains(u'+') ? ModelSpecCatalog::formatAndroidMemoryLabel(value).trimmed() : value;
            if (!shown.isEmpty())
                rewritten << shown;
        }
        out = rewritten;
    }
    return out.mid(0, 12);
}

// ---- services ---------------------------------------------------------------------------------------------------

ImeiEntryServices ImeiEntryServices::defaults()
{
    ImeiEntryServices services;
    // The lambda is no coroutine itself: it just hands on the scanner's task, so it leaves no
    // state of its own behind during the scan.
    services.scan = [](QWidget *page, QString purpose) {
        return openAppScanPage(page, std::move(purpose), u"安卓对准 IMEI，苹果可识别序列号"_s,
                               AppScanProfile::standard, LocalTextRecognitionValueKind::imeiPreferredThenSerial);
    };
    // No picker: the page opens its file chooser over itself, where its scope carries the language.
    services.upload = [](AppPickedImage picked) -> QCoro::Task<AppImageUploadResult> {
        // The picked image is a by-value parameter and so lives in the coroutine's frame across
        // both waits.
        const QString path = picked.file.path;
        const QString name = path.section(u'\\', -1);
        PreparedUploadImage prepared = co_await AppImageUploadPipeline::preparePath(name, path, picked.sourceType);
        co_return co_await AppImageUploadClient::upload(std::move(prepared));
    };
    return services;
}

// ---- the page ---------------------------------------------------------------------------------------------------

ImeiEntryPage::ImeiEntryPage(QVariantMap query, QWidget *parent, ImeiEntryServices services, ImeiEntryTimings timings)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_services(std::move(services))
    , m_timings(timings)
{
    // The object name must match the selector in the style sheet below.
    setObjectName(u"imeiEntryPage"_s);
    // An injected picker is kept; the file dialog steps in only when none was given.
    if (!m_services.picker)
        m_services.picker = std::make_shared<FileDialogImagePicker>(this);
    // A subclass of QWidget paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"#imeiEntryPage { background: #F6F7F9; }"_s);
    m_recognizeProgressTimer = new QTimer(this);
    m_recognizeProgressTimer->setInterval(m_timings.progressStepMs);
    connect(m_recognizeProgressTimer, &QTimer::timeout, this, [this] {
        // Covers a tick that arrives when the mask has already been hidden.
        if (!m_showRecognizeProgress)
            return;
        // Starting at 0.08 the bar gains 0.045 a tick and passes 0.7 after 14 ticks, then creeps
        // by 0.012 to its ceiling of 0.92. It cannot look finished while the request runs;
        // finishRecognizeProgress sets the full value.
        const double step = m_recognizeProgress < 0.7 ? 0.045 : 0.012;
        m_recognizeProgress = std::clamp(m_recognizeProgress + step, 0.0, 0.92);
        refresh();
    });
    // Delayed closing of the suggestion chips. scheduleSuggestionsHide starts it, and opening,
    // editing or clearing suggestions stops it.
    m_suggestionHideTimer = new QTimer(this);
    m_suggestionHideTimer->setSingleShot(true);
    m_suggestionHideTimer->setInterval(m_timings.suggestionHideMs);
    connect(m_suggestionHideTimer, &QTimer::timeout, this, [this] {
        m_suggestionSpecId.clear();
        m_suggestionQuery.clear();
        m_visibleSuggestions.clear();
        refreshSpecRows();
    });
    // The widgets have to exist before bootstrap is called, because the coroutine begins to run at
    // the call and not on a later turn of the event loop.
    rebuild();
    startDetached(bootstrap(), u"imei entry start"_s);
    // Texts follow the language of the window's scope, which the page reaches once it is placed.
    new AppScopeBinding(this, [this] { rebuild(); });
}

// Running coroutines are not cancelled here. They find out through their QPointer that the page is
// gone; the two timers are children and go with it.
ImeiEntryPage::~ImeiEntryPage() = default;

// Translates through the scope the page sits in, so the result can differ once the page has been
// placed. Texts are kept in Chinese in the members and translated when shown.
QString ImeiEntryPage::lit(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

// Expects the untranslated text, since it translates the text itself.
void ImeiEntryPage::toast(const QString &text)
{
    AppToast::show(this, lit(text));
}

// Reads the stored text and not the widget, so it also answers while a field is not built.
QString ImeiEntryPage::fieldText(const QString &name) const
{
    return m_texts.value(name);
}

// The way for code, as opposed to typing, to change a field. The store is written first, so the
// value survives even when no line edit exists yet.
void ImeiEntryPage::setFieldText(const QString &name, const QString &text)
{
    m_texts[name] = text;
    // Equal text is left alone, because setText would move the cursor to the end. setText does not
    // emit textEdited, so this does not come back through the typing handler.
    if (QLineEdit *edit = m_fieldEdits.value(name); edit && edit->text() != text)
        edit->setText(text);
}

// Judged by the recognised brand and model, so the answer can change after a lookup or a manual
// category choice.
bool ImeiEntryPage::isAppleDevice() const
{
    return SmartBrandCategory::looksLikeAppleDevice(m_recognizedBrand, m_recognizedModel);
}

// Two steps: from the form back to the lookup, which drops what was entered, and from the lookup
// out of the page. Back button, keys and mouse share it.
void ImeiEntryPage::goBack()
{
    if (m_hasRecognized)
        resetRecognize();
    else
        closePage(false);
}

void ImeiEntryPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back || event->matches(QKeySequence::Back)) {
        // Accepted so that the key does not travel on to a parent, which might go back a second
        // time.
        event->accept();
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ImeiEntryPage::mousePressEvent(QMouseEvent *event)
{
    // The side button of a mouse acts as the back key does.
    if (event->button() == Qt::BackButton) {
        event->accept();
        goBack();
        return;
    }
    QWidget::mousePressEvent(event);
}

// Hands true to whoever waits for the page after a stock-in and an invalid QVariant otherwise.
// Without a navigator, or with nothing to go back to, the page simply stays.
void ImeiEntryPage::closePage(bool stocked)
{
    if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->canPop())
        navigator->pop(stocked ? QVariant(true) : QVariant());
}

QCoro::Task<void> ImeiEntryPage::bootstrap()
{
    // Taken before the first wait. It turns null when the page is deleted, after which no member
    // may be touched.
    QPointer<ImeiEntryPage> self(this);
    co_await loadCategories();
    if (!self)
        co_return;
    // Set even if the tree could not be loaded, since loadCategories swallows its errors; lookup
    // tries again when the tree is empty.
    m_bootstrapped = true;
    Q_EMIT changed();
    // The user may have begun by hand while the tree was loading; the automatic scan must not
    // interrupt that.
    if (m_autoScanTriggered || m_hasRecognized || m_lookingUp)
        co_return;
    if (m_query.value(u"autoScan"_s).toString().trimmed() != u"1"_s)
        co_return;
    // Set before the pause, so the automatic scan happens at most once.
    m_autoScanTriggered = true;
    co_await QCoro::sleepFor(std::chrono::milliseconds(m_timings.autoScanDelayMs));
    // Checked again because the pause leaves time to start a lookup or to close the page.
    if (!self || m_hasRecognized || m_lookingUp)
        co_return;
    co_await scanOrPhoto(false);
}

QCoro::Task<void> ImeiEntryPage::scanOrPhoto(bool photo)
{
    QPointer<ImeiEntryPage> self(this);
    if (!m_services.scan)
        co_return;
    // The photo flag changes only the purpose text; both ways use the same scanner.
    const QString purpose = lit(photo ? u"拍照识别串号"_s : u"扫码识别串号"_s);
    // A copy in the coroutine's frame: the callable stays alive during the wait even if the page,
    // and m_services with it, is deleted.
    const auto scan = m_services.scan;
    const std::optional<QString> result = co_await scan(this, purpose);
    // Leaving the scanner gives no value and ends up here as empty text, so cancelling changes
    // nothing.
    const QString text = result.value_or(QString()).trimmed();
    if (!self || text.isEmpty())
        co_return;
    // Scanned text can hold more than the number. If an IMEI is found in it, that is used;
    // otherwise the whole text is kept, which lets serials through.
    const QString imei = LocalTextRecognition::extractBestImei(text);
    setFieldText(u"identifier"_s, imei.isEmpty() ? text : imei);
    co_await lookup();
}

// ---- the lookup ---------------------------------------------------------------------------------------------------

QCoro::Task<void> ImeiEntryPage::lookup()
{
    // One lookup at a time. Enter in the field, the button and the scanner all lead here.
    if (m_lookingUp)
        co_return;
    if (!checkAddInventoryPermission()) {
        toast(u"暂无入库权限"_s);
        co_return;
    }
    // Copied now: the field may change during the request, and the typed code is needed again as a
    // fallback for the IMEI.
    const QString identifier = m_texts.value(u"identifier"_s).trimmed();
    if (identifier.isEmpty()) {
        toast(u"请输入 IMEI 或序列号"_s);
        co_return;
    }
    QPointer<ImeiEntryPage> self(this);
    // Set before the first wait, or a second press could slip past the test above.
    m_lookingUp = true;
    m_lookupError.clear();
    startRecognizeProgress();
    refresh();
    QString failure;
    try {
        // Second chance for the tree when the load at start failed or has not finished. Still
        // empty after this, the lookup goes on and the match works with an empty catalogue.
        if (m_categories.empty())
            co_await loadCategories();
        if (!self)
            co_return;
        ApiPostOptions options;
        options.body["identifier"] = toJsonString(identifier);
        options.body["brand_code"] = toJsonString(ImeiEntry::lookupBrandCode(identifier));
        const json::object reply = co_await ApiClient::instance().post(u"/api/imei-entry-lookup.php"_s,
                                                                       std::move(options));
        if (!self)
            co_return;
        // A refusal by the server is no exception: its own message is shown, with a general one if
        // it sends none.
        if (!imei_entry_page::replySucceeded(reply)) {
            stopRecognizeProgress();
            m_lookingUp = false;
            m_hasRecognized = false;
            const QString message = ImeiEntry::textOf(member(reply, "message"));
            m_lookupError = message.isEmpty() ? u"识别失败"_s : message;
            refresh();
            co_return;
        }
        // A success without prefill data still opens the form; the fields then stay blank for the
        // user, apart from the IMEI.
        const json::value *prefillValue = member(reply, "prefill");
        const json::object prefill = prefillValue ? ResponseParser::asMap(*prefillValue) : json::object{};
        SmartRecognizedFacts facts;
        facts.brand = ImeiEntry::textOf(member(prefill, "brand"));
        facts.model = ImeiEntry::textOf(member(prefill, "model"));
        facts.color = ImeiEntry::textOf(member(prefill, "color"));
        facts.storage = ImeiEntry::textOf(member(prefill, "storage"));
        facts.imei = ImeiEntry::textOf(member(prefill, "imei"));
        facts.serialNumber = ImeiEntry::textOf(member(prefill, "serial"));
        const SmartRecognizedPrefill normalized = SmartBrandCategory::normalizeRecognizedPrefill(facts);
        // Without a number in the reply, the code the user entered takes its place.
        const QString imei = normalized.imei.isEmpty() ? identifier : normalized.imei;
        setFieldText(u"imei"_s, imei);
        // Blank results do not overwrite what a field already holds.
        if (!normalized.color.isEmpty())
            setFieldText(u"color"_s, normalized.color);
        if (!normalized.storage.isEmpty())
            setFieldText(u"storage"_s, normalized.storage);
        // Starts the short "done" phase of the mask, which hides itself later; the form is already
        // being filled beneath it.
        finishRecognizeProgress();
        m_lookingUp = false;
        // Set before the category match, so the form appears at once and the attribute rows follow
        // when they have loaded.
        m_hasRecognized = true;
        m_lookupError.clear();
        m_recognizedBrand = normalized.brand;
        m_recognizedModel = normalized.model;
        refresh();
        co_await applyCategoryMatch(normalized.brand, normalized.color, imei, normalized.model, normalized.storage);
        if (!self)
            co_return;
        toast(u"识别成功"_s);
        co_return;
    } catch (...) {
        // current_exception is valid only inside the handler, so the message is taken here and the
        // page is updated after it.
        failure = userFacingActionErrorMessage(std::current_exception(), u"识别"_s);
    }
    if (!self)
        co_return;
    // A failed request returns the page to the lookup view with the message in its error box; the
    // typed code stays for another try.
    stopRecognizeProgress();
    m_lookingUp = false;
    m_hasRecognized = false;
    m_lookupError = failure;
    refresh();
}

// Parameters are taken by value because the coroutine outlives the call; references to members
// could change or vanish during the wait. Also used again when the entry type changes.
QCoro::Task<void> ImeiEntryPage::applyCategoryMatch(QString brand, QString color, QString imei, QString model, QString storage)
{
    SmartRecognizedFacts facts;
    facts.brand = brand;
    facts.color = color;
    facts.imei = imei;
    facts.model = model;
    facts.storage = storage;
    // Matches against the tree as filtered for the current entry type. The result always describes
    // a state: an existing category, a proposed one or none.
    const SmartCategoryState state = m_catalogue.resolveCategoryState(facts);
    // The cleaned values win; where the match gives back nothing, the caller's value stays.
    m_recognizedBrand = state.prefill.brand.isEmpty() ? brand.trimmed() : state.prefill.brand;
    m_recognizedModel = state.prefill.model.isEmpty() ? model.trimmed() : state.prefill.model;
    if (!state.prefill.color.isEmpty())
        setFieldText(u"color"_s, state.prefill.color);
    if (!state.prefill.storage.isEmpty())
        setFieldText(u"storage"_s, state.prefill.storage);
    if (!state.prefill.imei.isEmpty())
        setFieldText(u"imei"_s, state.prefill.imei);
    m_mainCategory = state.mainCategory;
    m_subCategory = state.subCategory;
    m_categoryExisting = state.isExisting;
    m_categoryHint = state.hint;
    m_categoryMode = state.mode;
    m_categoryDisplayText = state.label;
    // With no model category matched, rows of a previous one would be misleading, so they go at
    // once.
    if (!state.subCategory) {
        m_categorySpecs.clear();
        refreshSpecRows();
    }
    refresh();
    const QString specColor = state.prefill.color.isEmpty() ? color : state.prefill.color;
    const QString specStorage = state.prefill.storage.isEmpty() ? storage : state.prefill.storage;
    // The members were set above, so an empty argument here falls back on an equally empty member.
    co_await loadCategorySpecs(state.mainCategory, state.subCategory, specColor, specStorage);
}

void ImeiEntryPage::startRecognizeProgress()
{
    m_recognizeProgressTimer->stop();
    // Makes the delayed hide of an earlier run stale, so it cannot close the mask that opens now.
    ++m_progressGeneration;
    m_showRecognizeProgress = true;
    m_recognizeProgress = 0.08;
    m_recognizeProgressText = u"正在获取品牌型号信息..."_s;
    m_recognizeProgressTimer->start();
    refresh();
}

void ImeiEntryPage::finishRecognizeProgress()
{
    m_recognizeProgressTimer->stop();
    m_recognizeProgress = 1.0;
    m_recognizeProgressText = u"获取成功"_s;
    refresh();
    // The value after the increment is captured. A lookup started within the delay raises the
    // counter again, and the old callback then returns without hiding anything.
    const int generation = ++m_progressGeneration;
    // With the page as context object the callback is dropped if the page is deleted first.
    QTimer::singleShot(m_timings.progressFinishMs, this, [this, generation] {
        if (generation != m_progressGeneration)
            return;
        m_showRecognizeProgress = false;
        m_recognizeProgress = 0;
        refresh();
    });
}

// For failures: hides the mask at once, without the "done" phase, and makes a pending delayed hide
// stale.
void ImeiEntryPage::stopRecognizeProgress()
{
    m_recognizeProgressTimer->stop();
    ++m_progressGeneration;
    m_showRecognizeProgress = false;
    m_recognizeProgress = 0;
    refresh();
}

// ---- the category tree --------------------------------------------------------------------------------------------

QCoro::Task<void> ImeiEntryPage::loadCategories()
{
    QPointer<ImeiEntryPage> self(this);
    try {
        AuthResolveOptions auth;
        // The tree belongs to a store, so the account has to be resolved with its store id before
        // asking.
        auth.requireStoreId = true;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(auth);
        // Without a store nothing is requested and the present tree stays.
        if (!self || context.storeId.trimmed().isEmpty())
            co_return;
        ApiGetOptions options;
        options.owner = self.data();
        options.query["store_id"] = toJsonString(context.storeId);
        // Replies may be reused for 120 seconds. Switching between used and new asks for the same
        // store's list and only filters it differently.
        options.cacheTtl = std::chrono::seconds(120);
        const json::object reply = co_await ApiClient::instance().get(u"/api/get-categories.php"_s, std::move(options));
        if (!self)
            co_return;
        // The list may sit under any of these names in the reply.
        const json::array list = ResponseParser::extractList(reply, {"categories", "list", "items", "data"});
        // The entry type is read after the wait, so a switch made in the meantime already counts.
        m_categories = ImeiEntry::processCategoriesForProductType(list, m_entryType);
        // Built from the same filtered tree. Both must be replaced together, or a match could
        // propose a category that the picker does not show.
        m_catalogue = SmartCategoryCatalogue(m_categories);
    } catch (...) {
        // The tree stays as it was; a match then proposes a new category.
    }
}

QCoro::Task<void> ImeiEntryPage::showCategoryPicker()
{
    QPointer<ImeiEntryPage> self(this);
    if (m_categories.empty())
        co_await loadCategories();
    if (!self)
        co_return;
    // A copy for the life of the dialog: rows are turned back into categories by position, and
    // m_categories may be reloaded meanwhile.
    const json::array mains = m_categories;
    if (mains.empty()) {
        toast(u"暂无可用分类"_s);
        co_return;
    }
    QPointer<QDialog> sheet = new QDialog(this);
    sheet->setObjectName(u"imeiEntryCategoryPicker"_s);
    // The dialog deletes itself on closing, hence the QPointer around it and the choice being kept
    // outside of it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(lit(u"选择品牌型号"_s));
    sheet->setStyleSheet(u"QDialog { background: white; }"_s);
    auto *layout = new QVBoxLayout(sheet);
    layout->addWidget(imei_entry_page::label(lit(u"选择品牌型号"_s), u"font-size: 16px; font-weight: 700; color: #111827;"_s));
    auto *columns = new QHBoxLayout;
    auto *left = new QListWidget;
    left->setObjectName(u"imeiEntryPickerMains"_s);
    auto *right = new QListWidget;
    right->setObjectName(u"imeiEntryPickerSubs"_s);
    const QString listStyle = u"QListWidget { border: none; font-size: 14px; } QListWidget::item { padding: 8px; }"
                              " QListWidget::item:selected { background: #FEF3C7; color: #92400E; font-weight: 700; }"_s;
    left->setStyleSheet(listStyle + u" QListWidget { background: #F9FAFB; }"_s);
    right->setStyleSheet(listStyle);
    columns->addWidget(left, 4);
    columns->addWidget(right, 6);
    layout->addLayout(columns, 1);
    // Shared between the click handlers and this coroutine. The shared pointers keep the values
    // alive after the dialog is gone. Starts at the current main category, or at the first one
    // when none is set.
    auto selectedMain = std::make_shared<json::object>(m_mainCategory ? *m_mainCategory : mains.front().get_object());
    auto selectedSub = std::make_shared<std::optional<json::object>>(m_subCategory);
    auto chosen = std::make_shared<std::optional<std::pair<json::object, json::object>>>();
    // Refills the right column from the selected main category; runs once at the start and again
    // after a click on the left.
    const auto fillSubs = [this, right, selectedMain, selectedSub] {
        right->clear();
        const QList<json::object> children = ImeiEntry::childrenOf(*selectedMain);
        if (children.isEmpty()) {
            auto *none = new QListWidgetItem(lit(u"暂无型号"_s), right);
            // No flags: the notice cannot be selected like a model.
            none->setFlags(Qt::NoItemFlags);
            none->setTextAlignment(Qt::AlignCenter);
            return;
        }
        const QString subId = *selectedSub ? ImeiEntry::textOf(member(**selectedSub, "id")) : QString();
        for (const json::object &child : children) {
            // Compared by id, with a blank id matching nothing, so rows without ids are not ticked
            // by accident.
            const bool checked = !subId.isEmpty() && ImeiEntry::textOf(member(child, "id")) == subId;
            auto *item = new QListWidgetItem(ImeiEntry::textOf(member(child, "name")), right);
            if (checked)
                item->setIcon(appIcon(u"check"_s, QColor(0xD9, 0x77, 0x06)));
        }
    };
    const QString mainId = ImeiEntry::textOf(member(*selectedMain, "id"));
    for (const json::value &main : mains) {
        auto *item = new QListWidgetItem(ImeiEntry::textOf(member(main.get_object(), "name")), left);
        if (ImeiEntry::textOf(member(main.get_object(), "id")) == mainId)
            left->setCurrentItem(item);
    }
    fillSubs();
    // Changing the main category also drops the ticked model, which belongs to the old one.
    connect(left, &QListWidget::itemClicked, sheet, [left, mains, selectedMain, selectedSub, fillSubs](QListWidgetItem *item) {
        *selectedMain = mains.at(std::size_t(left->row(item))).get_object();
        *selectedSub = std::nullopt;
        fillSubs();
    });
    connect(right, &QListWidget::itemClicked, sheet, [sheet, right, selectedMain, chosen](QListWidgetItem *item) {
        // Rebuilt by the same function that filled the column, so row numbers and children agree.
        const QList<json::object> children = ImeiEntry::childrenOf(*selectedMain);
        const int row = right->row(item);
        // With no children the notice sits in row 0 while the list is empty, and is turned away
        // here.
        if (row < 0 || row >= children.size())
            return;
        *chosen = std::pair{*selectedMain, children.at(row)};
        // Comes after the choice is stored, because accepting ends the wait below.
        sheet->accept();
    });
    // Follows the page within limits: a page 1000 wide gives 560, and one 400 high gives 360,
    // since 0.72 of it would be only 288.
    sheet->resize(std::clamp(width(), 360, 560), std::max(360, int(height() * 0.72)));
    // open returns at once; the wait for the end is the co_await below, which leaves the event
    // loop running.
    sheet->open();
    DialogFinished finished(sheet);
    co_await finished;
    // Closing without a click leaves the choice empty and the form untouched.
    if (!self || !*chosen)
        co_return;
    auto [main, sub] = **chosen;
    if (!main.empty() && !sub.empty())
        co_await applyManualCategory(std::move(main), std::move(sub));
}

// The hand-picked counterpart of applyCategoryMatch: the names of the two categories become brand
// and model and the state is marked as existing.
QCoro::Task<void> ImeiEntryPage::applyManualCategory(json::object main, json::object sub)
{
    const QString brand = ImeiEntry::textOf(member(main, "name"));
    const QString subName = ImeiEntry::textOf(member(sub, "name"));
    // Model categories may repeat the brand in their name; without this it would appear twice in
    // the product name.
    const QString model = SmartBrandCategory::stripBrandFromModelText(subName, brand);
    m_mainCategory = main;
    m_subCategory = sub;
    if (!brand.isEmpty())
        m_recognizedBrand = brand;
    // If the category is named after the brand alone, stripping leaves nothing, and its full name
    // serves as the model.
    m_recognizedModel = model.isEmpty() ? subName : model;
    m_categoryExisting = true;
    m_categoryHint = u"已有分类"_s;
    m_categoryMode = u"existing"_s;
    m_categoryDisplayText = brand + u" > "_s + subName;
    refresh();
    // No colour or storage is passed, so the values already in the fields are carried into the new
    // rows.
    co_await loadCategorySpecs(std::move(main), std::move(sub));
}

QCoro::Task<void> ImeiEntryPage::changeEntryType(QString type)
{
    // A press on the active tab starts no reload.
    if (type == m_entryType)
        co_return;
    QPointer<ImeiEntryPage> self(this);
    m_entryType = type;
    refresh();
    // The stored tree is filtered by type, so it must be loaded anew before anything is matched
    // against it.
    co_await loadCategories();
    if (!self)
        co_return;
    // With a known brand or model the category is searched afresh in the new tree, which may
    // replace the one chosen so far.
    if (!m_recognizedBrand.isEmpty() || !m_recognizedModel.isEmpty()) {
        const auto colorText = m_texts.value(u"color"_s);
        const auto imeiText = m_texts.value(u"imei"_s);
        const auto storageText = m_texts.value(u"storage"_s);
        co_await applyCategoryMatch(m_recognizedBrand, colorText, imeiText, m_recognizedModel,
                                    storageText);
        co_return;
    }
    const std::optional<json::object> &current = m_subCategory ? m_subCategory : m_mainCategory;
    // Without a brand or model the category stays, but its rows are read again, because new phones
    // leave out the parent's attributes.
    if (current && !ImeiEntry::textOf(member(*current, "id")).isEmpty())
        co_await loadCategorySpecs();
}

// ---- attribute rows -----------------------------------------------------------------------------------------------

QCoro::Task<void> ImeiEntryPage::loadCategorySpecs(std::optional<json::object> mainArg, std::optional<json::object> subArg,
                                                   QString color, QString storage)
{
    // Loads the attribute rows of a model category, trying a category of the same name when the
    // first has hardly any. Failures raise no message; they leave no rows, and refresh then shows
    // the plain colour and storage fields.
    QPointer<ImeiEntryPage> self(this);
    const std::optional<json::object> main = mainArg ? mainArg : m_mainCategory;
    const std::optional<json::object> sub = subArg ? subArg : m_subCategory;
    // Raised on each call. A reply belonging to an earlier call sees a different number and is
    // thrown away, so quick changes of category cannot end with the wrong rows.
    const int generation = ++m_specLoadGeneration;
    const auto current = [&self, generation] { return self && self->m_specLoadGeneration == generation; };
    const QString subId = sub ? ImeiEntry::textOf(member(*sub, "id")) : QString();
    if (subId.isEmpty()) {
        m_categorySpecs.clear();
        // Reset here as well, because an overtaken load returns early and does not clear the flag.
        m_loadingSpecs = false;
        refreshSpecRows();
        refresh();
        co_return;
    }
    const QString subName = ImeiEntry::textOf(member(*sub, "name"));
    const QString mainId = main ? ImeiEntry::textOf(member(*main, "id")) : QString();
    // One main category can hold several children of the same name, for example one for new and
    // one for used phones.
    QList<json::object> sameName;
    if (!subName.isEmpty() && !mainId.isEmpty())
        for (const json::object &child : ImeiEntry::childrenOf(*main))
            if (ImeiEntry::textOf(member(child, "name")) == subName)
                sameName << child;
    json::object working = *sub;
    // With such doubles the row from the tree is used, picked by id. If the id is not among them,
    // the first double stands in.
    if (sameName.size() >= 2) {
        working = sameName.first();
        for (const json::object &child : sameName)
            if (ImeiEntry::textOf(member(child, "id")) == subId) {
                working = child;
                break;
            }
    }
    m_loadingSpecs = true;
    refresh();
    try {
        const QString workingId = ImeiEntry::textOf(member(working, "id"));
        json::array rows = co_await requestSpecs(workingId, mainId);
        // Tested after each request: the page may be gone or a newer load under way.
        if (!current())
            co_return;
        QList<json::object> twins;
        if (main)
            for (const json::object &child : ImeiEntry::childrenOf(*main))
                if (ImeiEntry::textOf(member(child, "name")) == subName && ImeiEntry::textOf(member(child, "id")) != workingId)
                    twins << child;
        const bool wantNew = m_entryType == u"new"_s;
        // Twins that suit the current entry type move to the front; within the two groups the
        // tree's order remains. For new phones a twin flagged 1 comes before one flagged 0.
        std::stable_sort(twins.begin(), twins.end(), [wantNew](const json::object &a, const json::object &b) {
            return (ImeiEntry::isNewPhoneCategory(a) == wantNew) > (ImeiEntry::isNewPhoneCategory(b) == wantNew);
        });
        // One more request is made only when the category has two rows or fewer. Three rows are
        // enough to keep it.
        if (rows.size() <= 2 && !twins.isEmpty()) {
            const json::object twin = twins.first();
            const auto idText = ImeiEntry::textOf(member(twin, "id"));
            json::array twinRows = co_await requestSpecs(idText, mainId);
            if (!current())
                co_return;
            // The twin must have more rows, not just as many. It then also becomes m_subCategory,
            // so the product is stocked under the category whose attributes are on screen.
            if (twinRows.size() > rows.size()) {
                rows = std::move(twinRows);
                m_subCategory = twin;
                // Twins are collected only when a main category is present, so main has a value
                // here.
                m_categoryDisplayText = ImeiEntry::textOf(member(*main, "name")) + u" > "_s + ImeiEntry::textOf(member(twin, "name"));
                m_categoryExisting = true;
                m_categoryHint = u"已有分类"_s;
                m_categoryMode = u"existing"_s;
            }
        }
        if (!current())
            co_return;
        m_categorySpecs = std::move(rows);
        m_loadingSpecs = false;
        // Must run before the rows are rebuilt, as they take their text from m_specValues.
        syncSpecValuesFromPrefill(color, storage);
        refreshSpecRows();
        refresh();
        co_return;
    } catch (...) {
    }
    if (!current())
        co_return;
    // A failed request leaves no rows rather than those of the previous category.
    m_categorySpecs.clear();
    m_loadingSpecs = false;
    refreshSpecRows();
    refresh();
}

QCoro::Task<json::array> ImeiEntryPage::requestSpecs(QString categoryId, QString parentCategoryId)
{
    // Read before the first wait: nothing of the page is touched once the reads are out.
    const bool wantParent = m_entryType != u"new"_s;
    const ApiReadOwner owner = ApiReadOwner::of(this);
    AuthResolveOptions auth;
    auth.requireStoreId = true;
    const ResolvedAuthContext context = co_await AuthContextResolver::resolve(auth);
    const CategorySpecBundle bundle = co_await CategorySpecBundleLoader::fetch(categoryId, parentCategoryId,
                                                                               context.storeId, wantParent, owner);
    // The loader may answer with a different category id; the rows are labelled with the one it
    // used.
    const QString resolved = bundle.categoryId.isEmpty() ? categoryId : bundle.categoryId;
    const json::array own = ImeiEntry::mapCategorySpecs(bundle.specs, resolved, resolved);
    json::array inherited;
    // New phones get the category's own attributes alone, used ones also those of the parent.
    if (wantParent) {
        const QString parent = bundle.parentCategoryId.isEmpty() ? parentCategoryId : bundle.parentCategoryId;
        // Owner and source differ here, which marks the rows as shared in decorateCategorySpec.
        inherited = ImeiEntry::mapCategorySpecs(bundle.parentSpecs, resolved, parent);
    }
    co_return mergeConfiguredProductSpecifications(inherited, own);
}

void ImeiEntryPage::syncSpecValuesFromPrefill(const QString &colorArg, const QString &storageArg)
{
    // Arguments win when filled, otherwise the plain fields count. A colour typed by hand is
    // mirrored into those fields and therefore carries over to the rows of a new category.
    const QString color = colorArg.trimmed().isEmpty() ? m_texts.value(u"color"_s).trimmed() : colorArg.trimmed();
    const QString storage = storageArg.trimmed().isEmpty() ? m_texts.value(u"storage"_s).trimmed() : storageArg.trimmed();
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.get_object();
        const QString id = ImeiEntry::textOf(member(row, "id"));
        if (id.isEmpty())
            continue;
        const QString key = ImeiEntry::specFieldKey(row);
        // Colour and storage are set anew on each load, fitted to the options of this category.
        if (key == u"color"_s && !color.isEmpty())
            m_specValues[id] = ImeiEntry::bestOptionMatch(row, color, m_recognizedBrand, m_recognizedModel);
        else if (key == u"storage"_s && !storage.isEmpty())
            m_specValues[id] = ImeiEntry::bestOptionMatch(row, storage, m_recognizedBrand, m_recognizedModel);
        else if (!m_specValues.contains(id))
            m_specValues[id] = QString();
    }
    // The plain field keeps the text as recognised while the row may hold the option's spelling.
    // On submission a filled row decides.
    if (!color.isEmpty())
        setFieldText(u"color"_s, color);
    if (!storage.isEmpty())
        setFieldText(u"storage"_s, storage);
}

// The pointer leads into m_categorySpecs and dies when a load replaces that array. Look it up
// again after a wait instead of keeping it.
const json::object *ImeiEntryPage::specById(const QString &id) const
{
    for (const json::value &value : m_categorySpecs)
        if (value.is_object() && ImeiEntry::textOf(member(value.get_object(), "id")) == id)
            return &value.get_object();
    return nullptr;
}

// ---- value suggestions --------------------------------------------------------------------------------------------

QStringList ImeiEntryPage::suggestionsFor(const json::object &spec, const QString &query) const
{
    // Without a recognised brand or model the names of the chosen categories stand in, so a
    // category picked by hand still leads to fitting values.
    const QString brand = m_recognizedBrand.trimmed().isEmpty() && m_mainCategory
                              ? ImeiEntry::textOf(member(*m_mainCategory, "name"))
                              : m_recognizedBrand.trimmed();
    const QString model = m_recognizedModel.trimmed().isEmpty() && m_subCategory
                              ? ImeiEntry::textOf(member(*m_subCategory, "name"))
                              : m_recognizedModel.trimmed();
    QStringList list = ImeiEntry::loadSuggestions(ImeiEntry::suggestionBucketKey(m_entryType, spec),
                                                  ImeiEntry::suggestionFieldKey(spec), brand, model);
    if (!query.isEmpty()) {
        const QString key = SmartEntrySuggestionHistory::normalizeKey(query);
        // Compared in normalised form, so typed text that differs only in spelling details does
        // not appear twice.
        const bool present = std::any_of(list.begin(), list.end(), [&key](const QString &value) {
            return SmartEntrySuggestionHistory::normalizeKey(value) == key;
        });
        if (!present)
            list << query;
    }
    // Applied after the typed text joined at the end, so that text is shown while fewer than 12
    // others were found.
    return list.mid(0, 12);
}

void ImeiEntryPage::openSpecSuggestions(const QString &specId)
{
    // Cancels a hide that an earlier press beside the fields may have scheduled.
    m_suggestionHideTimer->stop();
    const json::object *spec = specById(specId);
    // Fields without suggestions close the open chips, so these do not stay under another row.
    if (!spec || specId.isEmpty() || !ImeiEntry::supportsSuggestions(*spec)) {
        clearSuggestions();
        return;
    }
    // The stored value decides even when it is empty; the widget is asked only if nothing was
    // stored for this row.
    const QString current = m_specValues.contains(specId) ? m_specValues.value(specId)
                                                           : (m_specEdits.value(specId) ? m_specEdits.value(specId)->text() : QString());
    m_suggestionQuery = SmartEntrySuggestionHistory::normalizeValue(current);
    m_visibleSuggestions = suggestionsFor(*spec, m_suggestionQuery);
    // Set before the rebuild, since buildSpecBlock adds chips only under the row with this id.
    m_suggestionSpecId = specId;
    refreshSpecRows();
}

void ImeiEntryPage::onSpecValueChanged(const QString &specId, const QString &value)
{
    const json::object *spec = specById(specId);
    if (specId.isEmpty() || !spec)
        return;
    m_suggestionHideTimer->stop();
    // Stored exactly as typed. Normalising here would change the text under the user's cursor.
    m_specValues[specId] = value;
    const QString key = ImeiEntry::specFieldKey(*spec);
    // Mirrored into the plain fields, from which later category matches and loads take colour and
    // storage.
    if (key == u"color"_s)
        setFieldText(u"color"_s, value);
    else if (key == u"storage"_s)
        setFieldText(u"storage"_s, value);
    // Rows are rebuilt on typing only while this row's chips are open; the rebuild puts focus and
    // cursor back.
    if (m_suggestionSpecId == specId) {
        m_suggestionQuery = SmartEntrySuggestionHistory::normalizeValue(value);
        m_visibleSuggestions = suggestionsFor(*spec, m_suggestionQuery);
        refreshSpecRows();
    }
}

void ImeiEntryPage::applySpecSuggestion(const QString &specId, const QString &raw)
{
    const QString value = SmartEntrySuggestionHistory::normalizeValue(raw);
    const json::object *spec = specById(specId);
    if (specId.isEmpty() || value.isEmpty() || !spec)
        return;
    // Stored by hand, because setText below does not fire the typing handler.
    m_specValues[specId] = value;
    if (QLineEdit *edit = m_specEdits.value(specId)) {
        edit->setText(value);
        edit->setCursorPosition(int(value.size()));
    }
    const QString key = ImeiEntry::specFieldKey(*spec);
    if (key == u"color"_s)
        setFieldText(u"color"_s, value);
    else if (key == u"storage"_s)
        setFieldText(u"storage"_s, value);
    // Saved for the next phone of the same entry type; it will be offered again from the history
    // bucket.
    SmartEntrySuggestionHistory::save(ImeiEntry::suggestionBucketKey(m_entryType, *spec), value);
    // Close first, then move on: the next row may open chips of its own.
    clearSuggestions();
    focusNextAfterSpec(specId);
}

void ImeiEntryPage::focusNextAfterSpec(const QString &specId)
{
    QStringList order;
    for (const json::object &row : ImeiEntry::displayCategorySpecs(m_categorySpecs))
        order << ImeiEntry::textOf(member(row, "id"));
    // The IMEI and remark fields follow the attribute rows. Their prefix keeps them apart from row
    // ids in the same list.
    order << u"field:imei"_s << u"field:notes"_s;
    // With the rows colour and storage, Enter in colour leads to storage and Enter in storage to
    // the IMEI field. An id no longer shown gives -1 and merely clears the focus.
    const qsizetype at = order.indexOf(specId);
    if (at >= 0) {
        for (qsizetype i = at + 1; i < order.size(); ++i) {
            const QString &next = order.at(i);
            if (next == u"field:imei"_s || next == u"field:notes"_s) {
                // Cleared before focusing, as clearing can rebuild the rows.
                clearSuggestions();
                if (QLineEdit *edit = m_fieldEdits.value(next == u"field:imei"_s ? u"imei"_s : u"remark"_s))
                    edit->setFocus();
                return;
            }
            const json::object *spec = specById(next);
            if (!spec)
                continue;
            // Focus goes first. Opening suggestions replaces the line edits, and refreshSpecRows
            // gives the focus back to the row that had it.
            if (QLineEdit *edit = m_specEdits.value(next))
                edit->setFocus();
            if (ImeiEntry::supportsSuggestions(*spec))
                openSpecSuggestions(next);
            else
                clearSuggestions();
            return;
        }
    }
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    clearSuggestions();
}

void ImeiEntryPage::clearSuggestions()
{
    m_suggestionHideTimer->stop();
    // With nothing open there is no reason to rebuild the rows, so calling this freely costs
    // little.
    if (m_suggestionSpecId.isEmpty() && m_suggestionQuery.isEmpty() && m_visibleSuggestions.isEmpty())
        return;
    m_suggestionSpecId.clear();
    m_suggestionQuery.clear();
    m_visibleSuggestions.clear();
    refreshSpecRows();
}

// Gives a press beside the fields a short delay before the chips vanish. Starting the timer again
// restarts the delay.
void ImeiEntryPage::scheduleSuggestionsHide()
{
    if (m_suggestionSpecId.isEmpty() && m_visibleSuggestions.isEmpty())
        return;
    m_suggestionHideTimer->start();
}

// ---- submission ---------------------------------------------------------------------------------------------------

QCoro::Task<void> ImeiEntryPage::submit()
{
    // Covers both a second press during the request and a call before the form is shown.
    if (m_submitting || !m_hasRecognized)
        co_return;
    if (!checkAddInventoryPermission()) {
        toast(u"暂无入库权限"_s);
        co_return;
    }
    const QString brand = m_recognizedBrand.trimmed();
    const QString model = m_recognizedModel.trimmed();
    const QString imei = m_texts.value(u"imei"_s).trimmed();
    // Parsed once and held, so the value that passes the test below is the one sent.
    const std::optional<double> cost = imei_entry_page::decimal(m_texts.value(u"cost"_s));
    // Either of the two is enough; the missing one is filled in when the category is made.
    if (brand.isEmpty() && model.isEmpty()) {
        toast(u"请填写品牌或型号"_s);
        co_return;
    }
    // The optional is tested before it is read. Zero is refused like blank, while the other two
    // prices may stay empty.
    if (!cost || *cost <= 0) {
        toast(u"请填写成本价"_s);
        co_return;
    }
    if (imei.isEmpty()) {
        toast(u"请填写 IMEI"_s);
        co_return;
    }
    // The rest of the form as it stands at the press: the waits below (the account, the category) can be round
    // trips, and the stock-in sends what was checked, not what was typed meanwhile.
    const QString remark = m_texts.value(u"remark"_s).trimmed();
    const QString color = m_texts.value(u"color"_s);
    const QString storage = m_texts.value(u"storage"_s);
    const QString wholesale = m_texts.value(u"wholesale"_s);
    const QString retail = m_texts.value(u"retail"_s);
    // Copies for the same reason, attribute values and photo addresses included.
    const auto specValues = m_specValues;
    const QStringList imageUrls = m_imageUrls;
    QPointer<ImeiEntryPage> self(this);
    m_submitting = true;
    refresh();
    QString failure;
    try {
        AuthResolveOptions auth;
        auth.requireStoreId = true;
        const ResolvedAuthContext context = co_await AuthContextResolver::resolve(auth);
        if (!self)
            co_return;
        // Thrown rather than shown here, so that this and the server's refusals share one way out:
        // the handler below and its dialog.
        if (context.userId.trimmed().isEmpty() || context.storeId.trimmed().isEmpty())
            throw imei_entry_page::PageError(u"请先登录"_s);
        // May create up to two categories on the server, so it comes after the local checks have
        // passed.
        const json::object ensured = co_await ensureSubmitCategory(context.storeId);
        if (!self)
            co_return;
        const json::object sub = ResponseParser::asMap(ensured.contains("sub") ? ensured.at("sub") : json::value());
        const ImeiEntry::SpecPass pass = ImeiEntry::specPass(m_categorySpecs, specValues, color, storage, remark);
        const json::object user = AppStorage::userInfo().value_or(json::object{});
        // The stored user's id is preferred; the resolved account fills in when there is none.
        QString operatorId = ImeiEntry::textOf(member(user, "id"));
        if (operatorId.isEmpty())
            operatorId = context.userId;
        ApiPostOptions options;
        json::object &body = options.body;
        body["store_id"] = toJsonString(context.storeId);
        // Copied as a JSON value, so a numeric id stays a number and a text id stays text.
        body["category_id"] = sub.contains("id") ? sub.at("id") : json::value(nullptr);
        body["supplier_id"] = nullptr;
        // The filter drops blank parts before joining: brand "Apple" with no model gives "Apple"
        // without a trailing space.
        body["name"] = toJsonString(QStringList{brand, model}.filter(QRegularExpression(u"\\S"_s)).join(u' ').isEmpty()
                                        ? u"手机商品"_s
                                        : QStringList{brand, model}.filter(QRegularExpression(u"\\S"_s)).join(u' '));
        body["brand"] = toJsonString(brand);
        body["model"] = toJsonString(model);
        body["color"] = toJsonString(pass.color);
        body["storage"] = toJsonString(pass.storage);
        body["condition"] = toJsonString(pass.condition);
        body["product_type"] = m_entryType == u"new"_s ? "new" : "used";
        body["imei"] = toJsonString(imei);
        // Null when no battery row was filled, as opposed to an empty text.
        body["battery_health"] = pass.battery ? json::value(toJsonString(*pass.battery)) : json::value(nullptr);
        body["description"] = "";
        // The remark is sent under three names here, notes, remark and 备注, and specPass adds it to
        // the custom attributes. A change to one has to reach the others.
        body["notes"] = toJsonString(remark);
        body["remark"] = toJsonString(remark);
        body["custom_specs"] = pass.customSpecs;
        body["cost_price"] = *cost;
        body["wholesale_price"] = imei_entry_page::numberOrNull(wholesale);
        body["retail_price"] = imei_entry_page::numberOrNull(retail);
        // One IMEI stands for one device, so the quantity is fixed.
        body["quantity"] = 1;
        body["operator"] = toJsonString(operatorId);
        body["operator_name"] = toJsonString(firstNonEmptyText(user, {"nickname", "username", "name"}));
        body["supplier_notes"] = "";
        body["publish_to_tonghangquan"] = 0;
        body["publish_to_shop"] = 0;
        json::array photos;
        // The grid's order is the stored order, and the first photo becomes the main one. That is
        // what dragging in the grid changes.
        for (int i = 0; i < imageUrls.size(); ++i)
            photos.push_back(json::object{{"url", toJsonString(imageUrls.at(i))}, {"isMain", i == 0}});
        body["photos"] = std::move(photos);
        body["备注"] = toJsonString(remark);
        const json::object reply = co_await ApiClient::instance().post(u"/api/add-inventory.php"_s, std::move(options));
        if (!self)
            co_return;
        if (!imei_entry_page::replySucceeded(reply)) {
            const QString message = ImeiEntry::textOf(member(reply, "message"));
            throw imei_entry_page::PageError(message.isEmpty() ? u"入库失败"_s : message);
        }
        // These writes need nothing of the page, so the refresh marks are set even if it was
        // closed after the reply.
        co_await AppStorage::setBool(StorageKeys::needRefreshInventory, true);
        co_await AppStorage::setBool(StorageKeys::needRefreshHome, true);
        co_await AppStorage::setBool(StorageKeys::needRefreshProducts, true);
        if (!self)
            co_return;
        toast(u"入库成功"_s);
        // Reset before closing, because closePage leaves the page in place when there is nothing
        // to go back to.
        m_submitting = false;
        refresh();
        // Emitted while the page still stands, before the navigator may remove it.
        Q_EMIT stockedIn();
        closePage(true);
        co_return;
    } catch (...) {
        // A handler cannot contain co_await, so only the text is made here and the dialog is
        // awaited after the block.
        failure = userFacingActionErrorMessage(std::current_exception(), u"入库"_s);
    }
    if (!self)
        co_return;
    const auto buttonText = lit(u"知道了"_s);
    const auto titleText = lit(u"入库失败"_s);
    const auto failureMessage = lit(failure);
    co_await showAppAlertDialog(this, buttonText, failureMessage, titleText);
    if (!self)
        co_return;
    // Released after the dialog is closed, so the button stays disabled while the message is up.
    // The form keeps its contents for another try.
    m_submitting = false;
    refresh();
}

QCoro::Task<json::object> ImeiEntryPage::ensureSubmitCategory(QString storeId)
{
    // Nothing to do when a model category with an id is chosen; the server is not asked.
    if (m_subCategory && !ImeiEntry::textOf(member(*m_subCategory, "id")).isEmpty())
        co_return json::object{{"main", m_mainCategory ? json::value(*m_mainCategory) : json::value(nullptr)}, {"sub", *m_subCategory}};
    QPointer<ImeiEntryPage> self(this);
    // With no brand the main category is called 其他; with no model the brand's name is used for
    // both levels.
    QString brandName = m_recognizedBrand.trimmed();
    if (brandName.isEmpty())
        brandName = u"其他"_s;
    QString modelName = m_recognizedModel.trimmed();
    if (modelName.isEmpty())
        modelName = brandName;
    // Tries the chosen main category, then one matching by name, and creates one only if neither
    // has an id.
    std::optional<json::object> main = m_mainCategory;
    if (!main)
        main = m_catalogue.findMatchingMainCategory(brandName, modelName);
    // The empty parent id makes this a top-level category.
    if (!main || ImeiEntry::textOf(member(*main, "id")).isEmpty())
        main = co_await createCategory(brandName, QString(), storeId);
    const auto mainCategoryId = ImeiEntry::textOf(member(*main, "id"));
    const json::object sub = co_await createCategory(modelName, mainCategoryId, storeId);
    if (self) {
        // Remembered so that another attempt after a failed stock-in finds the category by its id
        // and does not create a second one.
        m_mainCategory = main;
        m_subCategory = sub;
        m_categoryExisting = true;
        m_categoryHint = u"已有分类"_s;
        m_categoryDisplayText = ImeiEntry::textOf(member(*main, "name")) + u" > "_s + ImeiEntry::textOf(member(sub, "name"));
        refresh();
    }
    co_return json::object{{"main", *main}, {"sub", sub}};
}

// Returns the new category as a row, from the reply if it carries one. A refusal is thrown and
// reaches the dialog through submit.
QCoro::Task<json::object> ImeiEntryPage::createCategory(QString name, QString parentId, QString storeId)
{
    ApiPostOptions options;
    options.body["name"] = toJsonString(name);
    options.body["description"] = "";
    options.body["store_id"] = toJsonString(storeId);
    options.body["entry_type"] = toJsonString(m_entryType);
    options.body["for_new_phone"] = m_entryType == u"new"_s;
    // Left out for a top-level category instead of being sent empty.
    if (!parentId.isEmpty())
        options.body["parent_id"] = toJsonString(parentId);
    const json::object reply = co_await ApiClient::instance().post(u"/api/add-category.php"_s, std::move(options));
    if (!imei_entry_page::replySucceeded(reply)) {
        const QString message = ImeiEntry::textOf(member(reply, "message"));
        throw imei_entry_page::PageError(message.isEmpty() ? u"创建分类失败"_s : message);
    }
    if (const json::object *data = memberObject(reply, "data"); data && !data->empty())
        co_return *data;
    // The reply may hold just an id, under either name. A minimal row is put together then, so the
    // caller can read id and name as usual; without an id the member is null.
    json::object out;
    const json::value *id = member(reply, "id");
    if (!id || ImeiEntry::textOf(id).isEmpty())
        id = member(reply, "category_id");
    out["id"] = id ? *id : json::value(nullptr);
    out["name"] = toJsonString(name);
    if (!parentId.isEmpty())
        out["parent_id"] = toJsonString(parentId);
    co_return out;
}

// Returns the page to the lookup view and empties the form. Cancel and the first back step both
// come here.
void ImeiEntryPage::resetRecognize()
{
    m_suggestionHideTimer->stop();
    m_hasRecognized = false;
    m_lookupError.clear();
    m_recognizedBrand.clear();
    m_recognizedModel.clear();
    m_categorySpecs.clear();
    // Values are kept by attribute id, so without this the next phone would inherit the last one's
    // entries.
    m_specValues.clear();
    m_imageUrls.clear();
    m_mainCategory.reset();
    m_subCategory.reset();
    m_categoryExisting = false;
    m_categoryHint = u"待选择"_s;
    m_categoryMode = u"pending"_s;
    m_categoryDisplayText = u"识别后自动匹配，点此选择"_s;
    m_suggestionSpecId.clear();
    m_suggestionQuery.clear();
    m_visibleSuggestions.clear();
    // The identifier is not in this list: the code stays in the lookup field, ready to be
    // corrected or sent again.
    for (const QString &name : {u"imei"_s, u"color"_s, u"storage"_s, u"cost"_s, u"wholesale"_s, u"retail"_s, u"remark"_s})
        setFieldText(name, QString());
    refreshSpecRows();
    refresh();
}

// ---- photos -------------------------------------------------------------------------------------------------------

QCoro::Task<void> ImeiEntryPage::pickImages()
{
    // With 4 photos in a grid of 6 the picker may return at most 2.
    const int remaining = ImeiEntry::maxImages - int(m_imageUrls.size());
    if (remaining <= 0) {
        toast(u"最多上传 6 张图片"_s);
        co_return;
    }
    QPointer<ImeiEntryPage> self(this);
    // Local copies keep picker and upload function alive across the waits even if the page is
    // deleted.
    const std::shared_ptr<AppImagePicker> picker = m_services.picker;
    const auto upload = m_services.upload;
    if (!picker || !upload)
        co_return;
    try {
        QList<AppPickedImage> picked;
        // One free place needs the single picker; several go through the multiple one with the
        // remaining count as its limit.
        if (remaining == 1) {
            const std::optional<AppPickedImage> one =
                co_await AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery, false, false);
            if (one)
                picked << *one;
        } else {
            picked = co_await AppImageUploadPipeline::pickMultiImages(picker, remaining, false, false);
        }
        for (const AppPickedImage &image : std::as_const(picked)) {
            if (!self)
                co_return;
            // A pick started while another still uploads may reach a full grid; the grid never holds more than 6.
            if (m_imageUrls.size() >= ImeiEntry::maxImages)
                break;
            // One after the other, so the photos appear in the order they were picked.
            const AppImageUploadResult result = co_await upload(image);
            if (!result.isSuccess())
                throw imei_entry_page::PageError(result.message().isEmpty() ? u"图片上传失败"_s : result.message());
            // The lasting address is preferred and the plain one is the fallback. With neither,
            // the upload counts as failed, since an empty address would be posted with the
            // product.
            QString url = ImeiEntry::textOf(member(result.data(), "wechat_permanent_url"));
            if (url.isEmpty())
                url = ImeiEntry::textOf(member(result.data(), "url"));
            if (url.isEmpty())
                throw imei_entry_page::PageError(u"服务器未返回图片地址"_s);
            if (!self)
                co_return;
            // Checked again because another pick may have filled the grid while this upload ran.
            if (m_imageUrls.size() >= ImeiEntry::maxImages)
                break;
            // Added as soon as its upload ends, so photos already in the grid remain when a later
            // one fails.
            m_imageUrls << url;
            refresh();
        }
    } catch (...) {
        // Shows a message without leaving the form. With the page gone there is nowhere to show
        // it.
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), u"上传图片"_s));
    }
}

void ImeiEntryPage::removeImage(int index)
{
    // The index comes from the grid, which may still show a state older than the list.
    if (index < 0 || index >= m_imageUrls.size())
        return;
    m_imageUrls.removeAt(index);
    refresh();
}

// Works with addresses instead of positions, so a list that changed during the drag is noticed.
// Dragging a onto c in [a, b, c] gives [b, c, a].
void ImeiEntryPage::moveImageToTarget(const QString &dragged, const QString &target)
{
    const qsizetype from = m_imageUrls.indexOf(dragged);
    const qsizetype to = m_imageUrls.indexOf(target);
    if (from < 0 || to < 0 || from == to)
        return;
    m_imageUrls.move(from, to);
    refresh();
}

// ---- widgets ------------------------------------------------------------------------------------------------------

void ImeiEntryPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The mask lies outside the layout and has to follow the scroll area by hand. Both are tested
    // because a resize can come before they are built.
    if (m_mask && m_scroll)
        m_mask->setGeometry(m_scroll->geometry());
}

bool ImeiEntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        // Three cases: a press on an attribute field opens its suggestions, one on IMEI or remark
        // closes them at once, and one elsewhere on the form closes them after a delay.
        const QString specId = watched->property("imeiSpecId").toString();
        if (!specId.isEmpty())
            openSpecSuggestions(specId);
        else if (watched->property("imeiClosesSuggestions").toBool())
            clearSuggestions();
        else if (watched == m_formSection)
            scheduleSuggestionsHide();
    }
    // The press is only observed, not swallowed, so the field still takes the focus and places its
    // cursor.
    return QWidget::eventFilter(watched, event);
}

// Creates a field tied to m_texts under the given name and registers it for setFieldText and
// refresh. The same name is the key that submit reads.
QLineEdit *ImeiEntryPage::boundLineEdit(const QString &name, const QString &hint)
{
    auto *edit = new QLineEdit(m_texts.value(name));
    edit->setObjectName(u"imeiEntry_"_s + name);
    edit->setPlaceholderText(lit(hint));
    edit->setStyleSheet(imei_entry_page::fieldStyle);
    // textEdited reports typing only and not setText, so writes by the program do not loop back.
    connect(edit, &QLineEdit::textEdited, this, [this, name](const QString &text) { m_texts[name] = text; });
    m_fieldEdits.insert(name, edit);
    return edit;
}

void ImeiEntryPage::rebuild()
{
    using imei_entry_page::label;
    // Emptied before the widgets go, since the maps hold plain pointers to line edits that are
    // about to be deleted.
    m_fieldEdits.clear();
    m_specEdits.clear();
    if (QLayout *old = layout()) {
        QLayoutItem *item;
        while ((item = old->takeAt(0))) {
            // Deleted later rather than now, because a rebuild can be triggered while one of these
            // widgets is still handling an event.
            if (QWidget *widget = item->widget())
                widget->deleteLater();
            delete item;
        }
        // A widget accepts a new layout only after the old one is gone.
        delete old;
    }
    // Not part of the layout, so the loop above did not reach it.
    if (m_mask)
        m_mask->deleteLater();
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title bar: back leaves the form first, then the page.
    auto *bar = new QFrame;
    bar->setObjectName(u"imeiEntryTitleBar"_s);
    bar->setFixedHeight(52);
    bar->setStyleSheet(u"#imeiEntryTitleBar { background: white; border-bottom: 1px solid #E5E7EB; }"_s);
    auto *barRow = new QHBoxLayout(bar);
    auto *back = new QPushButton;
    back->setObjectName(u"imeiEntryBack"_s);
    back->setIcon(appIcon(u"arrow_back"_s, QColor(0x11, 0x18, 0x27)));
    back->setFlat(true);
    back->setFixedSize(40, 40);
    connect(back, &QPushButton::clicked, this, [this] { goBack(); });
    AppPageBack::markBackControl(back);
    barRow->addWidget(back);
    barRow->addStretch(1);
    barRow->addWidget(label(lit(u"IMEI入库"_s), u"font-size: 17px; font-weight: 600; color: #111827;"_s));
    barRow->addStretch(1);
    // Balances the 40 pixel back button on the left, which keeps the title in the middle.
    barRow->addSpacing(40);
    root->addWidget(bar);

    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(u"imeiEntryBody"_s);
    body->setStyleSheet(u"#imeiEntryBody { background: #F6F7F9; }"_s);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    // Both views are always built; refresh shows one and hides the other.
    m_lookupSection = buildLookupSection();
    m_formSection = buildFormSection();
    column->addWidget(m_lookupSection);
    column->addWidget(m_formSection);
    column->addStretch(1);
    m_scroll->setWidget(body);
    root->addWidget(m_scroll, 1);

    // Bottom action bar of the form.
    m_dock = new QFrame;
    m_dock->setObjectName(u"imeiEntryDock"_s);
    m_dock->setStyleSheet(u"#imeiEntryDock { background: white; border-top: 1px solid #E5E7EB; }"_s);
    auto *dockRow = new QHBoxLayout(m_dock);
    dockRow->setContentsMargins(14, 10, 14, 10);
    m_cancelButton = new QPushButton(lit(u"取消"_s));
    m_cancelButton->setObjectName(u"imeiEntryCancel"_s);
    m_cancelButton->setMinimumHeight(42);
    m_cancelButton->setStyleSheet(u"QPushButton { background: #F3F4F6; color: #374151; border: none; border-radius: 10px;"
                                  " font-weight: 700; }"_s);
    // Cancel drops the entered data but keeps the page open.
    connect(m_cancelButton, &QPushButton::clicked, this, &ImeiEntryPage::resetRecognize);
    m_submitButton = new QPushButton;
    m_submitButton->setObjectName(u"imeiEntrySubmit"_s);
    m_submitButton->setMinimumHeight(42);
    m_submitButton->setStyleSheet(u"QPushButton { background: #F59E0B; color: white; border: none; border-radius: 10px;"
                                  " font-weight: 700; } QPushButton:disabled { background: #FCD34D; }"_s);
    connect(m_submitButton, &QPushButton::clicked, this, [this] { startDetached(submit(), u"imei entry submit"_s); });
    dockRow->addWidget(m_cancelButton, 1);
    dockRow->addWidget(m_submitButton, 2);
    root->addWidget(m_dock);

    // The progress mask over the body; it takes every click.
    m_mask = new QFrame(this);
    m_mask->setObjectName(u"imeiEntryMask"_s);
    m_mask->setStyleSheet(u"#imeiEntryMask { background: rgba(17, 24, 39, 0.45); }"_s);
    auto *maskLayout = new QVBoxLayout(m_mask);
    auto *maskCard = imei_entry_page::card(u"imeiEntryMaskCard"_s);
    maskCard->setFixedWidth(260);
    auto *maskColumn = new QVBoxLayout(maskCard);
    auto *spinner = new QLabel;
    spinner->setPixmap(appIcon(u"sync"_s, QColor(0xF5, 0x9E, 0x0B)).pixmap(28, 28));
    maskColumn->addWidget(spinner, 0, Qt::AlignHCenter);
    m_maskText = label(QString(), u"font-size: 14px; color: #111827; border: none;"_s);
    m_maskText->setAlignment(Qt::AlignCenter);
    maskColumn->addWidget(m_maskText);
    m_maskBar = new QProgressBar;
    // Finer than percent, so the slow steps near the end still move the bar; refresh scales the
    // progress by the same 1000.
    m_maskBar->setRange(0, 1000);
    m_maskBar->setTextVisible(false);
    m_maskBar->setFixedHeight(6);
    maskColumn->addWidget(m_maskBar);
    maskLayout->addWidget(maskCard, 0, Qt::AlignCenter);
    m_mask->setGeometry(m_scroll->geometry());
    // Needed after each build: the new widgets carry none of the state-dependent texts, and these
    // two calls bring them from the members.
    refreshSpecRows();
    refresh();
}

// Lays out the static parts. The lookup button has no text here and the error box is empty,
// because both follow the page's state and are filled by refresh.
QWidget *ImeiEntryPage::buildLookupSection()
{
    using imei_entry_page::label;
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(label(lit(u"串号识别 · 自动填单"_s), u"font-size: 12px; color: #D97706; font-weight: 700;"_s));
    column->addWidget(label(lit(u"IMEI 智能入库"_s), u"font-size: 22px; color: #111827; font-weight: 800;"_s));
    column->addWidget(label(lit(u"拍照或输入串号，自动匹配品牌型号并填单。"_s), u"font-size: 13px; color: #6B7280;"_s));

    auto *lookupCard = imei_entry_page::card(u"imeiEntryLookupCard"_s);
    auto *cardColumn = new QVBoxLayout(lookupCard);
    cardColumn->setContentsMargins(14, 14, 14, 14);
    cardColumn->setSpacing(10);
    QLineEdit *identifier = boundLineEdit(u"identifier"_s, u"输入 IMEI / 苹果序列号"_s);
    // Replaces the borderless form look that boundLineEdit gave the field, as it stands alone
    // here.
    identifier->setStyleSheet(u"QLineEdit { border: 1px solid #E5E7EB; border-radius: 10px; padding: 0 10px; min-height: 42px;"
                              " font-size: 15px; background: #F9FAFB; }"_s);
    QAction *scan = identifier->addAction(appIcon(u"qr_code"_s, QColor(0x6B, 0x72, 0x80)), QLineEdit::TrailingPosition);
    connect(scan, &QAction::triggered, this, [this] { startDetached(scanOrPhoto(false), u"imei entry scan"_s); });
    // Same action as the button; a press during a running lookup is turned away inside lookup.
    connect(identifier, &QLineEdit::returnPressed, this, [this] { startDetached(lookup(), u"imei entry lookup"_s); });
    cardColumn->addWidget(identifier);
    auto *buttons = new QHBoxLayout;
    m_photoButton = new QPushButton(appIcon(u"camera"_s, QColor(0xD9, 0x77, 0x06)), lit(u"拍照识别"_s));
    m_photoButton->setObjectName(u"imeiEntryPhoto"_s);
    m_photoButton->setMinimumHeight(40);
    m_photoButton->setStyleSheet(u"QPushButton { background: white; color: #D97706; border: 1px solid #F59E0B; border-radius: 10px;"
                                 " font-weight: 700; } QPushButton:disabled { color: #9CA3AF; border-color: #E5E7EB; }"_s);
    connect(m_photoButton, &QPushButton::clicked, this, [this] { startDetached(scanOrPhoto(true), u"imei entry photo"_s); });
    m_lookupButton = new QPushButton;
    m_lookupButton->setObjectName(u"imeiEntryLookup"_s);
    m_lookupButton->setMinimumHeight(40);
    m_lookupButton->setStyleSheet(u"QPushButton { background: #F59E0B; color: white; border: none; border-radius: 10px;"
                                  " font-weight: 700; } QPushButton:disabled { background: #FCD34D; }"_s);
    connect(m_lookupButton, &QPushButton::clicked, this, [this] { startDetached(lookup(), u"imei entry lookup"_s); });
    buttons->addWidget(m_photoButton, 1);
    buttons->addWidget(m_lookupButton, 1);
    cardColumn->addLayout(buttons);
    column->addWidget(lookupCard);

    m_errorBox = label(QString(), u"background: #FEF2F2; color: #DC2626; border: 1px solid #FECACA; border-radius: 10px;"
                                  " padding: 10px; font-size: 13px;"_s);
    m_errorBox->setObjectName(u"imeiEntryError"_s);
    column->addWidget(m_errorBox);

    // The guide.
    auto *guide = imei_entry_page::card(u"imeiEntryGuide"_s);
    auto *guideColumn = new QVBoxLayout(guide);
    guideColumn->setContentsMargins(14, 12, 14, 12);
    auto *guideHead = new QHBoxLayout;
    guideHead->addWidget(label(lit(u"说明"_s), u"background: #FEF3C7; color: #B45309; border-radius: 6px; padding: 2px 6px;"
                                              " font-size: 11px; font-weight: 700;"_s));
    guideHead->addWidget(label(lit(u"使用说明"_s), u"font-size: 14px; font-weight: 700; color: #111827; border: none;"_s), 1);
    guideColumn->addLayout(guideHead);
    auto *steps = new QHBoxLayout;
    const QList<std::pair<QString, QString>> stepTexts = {{u"1"_s, u"拍/输串号"_s}, {u"2"_s, u"自动识别"_s}, {u"3"_s, u"核对入库"_s}};
    for (int i = 0; i < stepTexts.size(); ++i) {
        // The arrow goes between steps, not before the first.
        if (i > 0)
            steps->addWidget(label(u"›"_s, u"font-size: 18px; color: #D1D5DB; border: none;"_s));
        auto *step = new QVBoxLayout;
        auto *badge = label(stepTexts[i].first, u"background: #F59E0B; color: white; border-radius: 11px; font-weight: 700;"
                                                " font-size: 12px; min-width: 22px; max-width: 22px; min-height: 22px; max-height: 22px;"_s);
        badge->setAlignment(Qt::AlignCenter);
        step->addWidget(badge, 0, Qt::AlignHCenter);
        auto *stepLabel = label(lit(stepTexts[i].second), u"font-size: 12px; color: #374151; border: none;"_s);
        stepLabel->setAlignment(Qt::AlignCenter);
        step->addWidget(stepLabel);
        steps->addLayout(step, 1);
    }
    guideColumn->addLayout(steps);
    guideColumn->addWidget(label(lit(u"安卓用 IMEI，苹果优先用序列号；结果请人工核对。"_s), u"font-size: 12px; color: #6B7280; border: none;"_s));
    column->addWidget(guide);
    return section;
}

namespace {
namespace imei_entry_page {

// One labelled row of the form: the label in a fixed column, the content beside it.
QWidget *formRow(const QString &labelText, QWidget *content)
{
    auto *row = new QWidget;
    row->setObjectName(u"imeiEntryFormRow"_s);
    row->setStyleSheet(u"#imeiEntryFormRow { border-bottom: 1px solid #F3F4F6; }"_s);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto *name = label(labelText, u"font-size: 14px; color: #374151; border: none;"_s);
    // A fixed width lines up the contents of all rows; the suggestion chips are indented to start
    // near the same place.
    name->setFixedWidth(84);
    name->setWordWrap(true);
    layout->addWidget(name);
    layout->addWidget(content, 1);
    return row;
}

} // namespace imei_entry_page
} // namespace

// Builds the fields once per rebuild. The attribute rows are the exception: they get an empty
// holder here and are filled by refreshSpecRows whenever the category changes.
QWidget *ImeiEntryPage::buildFormSection()
{
    using imei_entry_page::formRow;
    using imei_entry_page::label;
    auto *section = new QWidget;
    // Lets eventFilter notice presses on the form that no child took for itself.
    section->installEventFilter(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *form = imei_entry_page::card(u"imeiEntryFormCard"_s);
    auto *formColumn = new QVBoxLayout(form);
    formColumn->setContentsMargins(14, 8, 14, 8);
    formColumn->setSpacing(0);

    auto *tabs = new QWidget;
    auto *tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    m_usedTab = new QPushButton(lit(u"二手"_s));
    m_newTab = new QPushButton(lit(u"全新"_s));
    for (auto [button, type] : {std::pair{m_usedTab, u"used"_s}, std::pair{m_newTab, u"new"_s}}) {
        button->setObjectName(u"imeiEntryType_"_s + type);
        button->setMinimumHeight(32);
        // A plain copy for the click handler, which lives on after the loop's pair is gone.
        const QString chosenType = type;
        connect(button, &QPushButton::clicked, this, [this, chosenType] {
            startDetached(changeEntryType(chosenType), u"imei entry type"_s);
        });
        tabRow->addWidget(button, 1);
    }
    formColumn->addWidget(formRow(lit(u"商品类型"_s), tabs));

    auto *categoryButton = new QPushButton;
    categoryButton->setObjectName(u"imeiEntryCategoryRow"_s);
    categoryButton->setFlat(true);
    categoryButton->setCursor(Qt::PointingHandCursor);
    categoryButton->setMinimumHeight(34);
    categoryButton->setStyleSheet(u"QPushButton { border: none; text-align: left; }"_s);
    auto *categoryRow = new QHBoxLayout(categoryButton);
    categoryRow->setContentsMargins(0, 0, 0, 0);
    m_categoryText = label(QString(), QString());
    // The labels lie on top of the button; letting the mouse through means a click on the text
    // still presses the button.
    m_categoryText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_categoryBadge = label(QString(), QString());
    m_categoryBadge->setObjectName(u"imeiEntryCategoryHint"_s);
    m_categoryBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *chevron = label(u"›"_s, u"font-size: 18px; color: #9CA3AF;"_s);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    categoryRow->addWidget(m_categoryText, 1);
    categoryRow->addWidget(m_categoryBadge);
    categoryRow->addWidget(chevron);
    connect(categoryButton, &QPushButton::clicked, this, [this] { startDetached(showCategoryPicker(), u"imei entry picker"_s); });
    formColumn->addWidget(formRow(lit(u"品牌型号"_s), categoryButton));

    m_specsLoadingRow = formRow(lit(u"规格"_s), label(lit(u"正在加载分类规格..."_s), u"font-size: 13px; color: #9CA3AF; border: none;"_s));
    formColumn->addWidget(m_specsLoadingRow);
    auto *specHolder = new QWidget;
    // Keeps the attribute rows at this place in the form, however often they are replaced.
    m_specRows = new QVBoxLayout(specHolder);
    m_specRows->setContentsMargins(0, 0, 0, 0);
    m_specRows->setSpacing(0);
    formColumn->addWidget(specHolder);

    // Stands in for the attribute rows: refresh shows it only when the category has none and none
    // are being loaded.
    m_plainRows = new QWidget;
    auto *plainColumn = new QVBoxLayout(m_plainRows);
    plainColumn->setContentsMargins(0, 0, 0, 0);
    plainColumn->setSpacing(0);
    plainColumn->addWidget(formRow(lit(u"颜色"_s), boundLineEdit(u"color"_s, u"颜色"_s)));
    plainColumn->addWidget(formRow(lit(u"内存"_s), boundLineEdit(u"storage"_s, isAppleDevice() ? u"如 256GB"_s : u"如 8G+256G"_s)));
    formColumn->addWidget(m_plainRows);

    QLineEdit *imei = boundLineEdit(u"imei"_s, u"IMEI / 串号"_s);
    // Read by eventFilter: pressing this field closes open suggestions.
    imei->setProperty("imeiClosesSuggestions", true);
    imei->installEventFilter(this);
    QLineEdit *remark = boundLineEdit(u"remark"_s, u"可选"_s);
    remark->setProperty("imeiClosesSuggestions", true);
    remark->installEventFilter(this);
    connect(imei, &QLineEdit::returnPressed, remark, [remark] { remark->setFocus(); });
    connect(remark, &QLineEdit::returnPressed, remark, [remark] { remark->clearFocus(); });
    formColumn->addWidget(formRow(u"IMEI"_s, imei));
    formColumn->addWidget(formRow(lit(u"备注"_s), remark));
    column->addWidget(form);

    auto *photos = imei_entry_page::card(u"imeiEntryPhotoCard"_s);
    auto *photoColumn = new QVBoxLayout(photos);
    photoColumn->setContentsMargins(14, 12, 14, 12);
    photoColumn->addWidget(label(lit(u"商品图片"_s), u"font-size: 15px; font-weight: 700; color: #111827; border: none;"_s));
    photoColumn->addWidget(label(lit(u"最多 6 张，长按拖动可调整顺序，第一张为主图"_s), u"font-size: 12px; color: #9CA3AF; border: none;"_s));
    // The grid does not change the list itself. It reports through these hooks, the page changes
    // m_imageUrls, and refresh hands the new list back.
    ImeiEntryPhotoGridHooks hooks;
    hooks.pick = [this] { startDetached(pickImages(), u"imei entry photos"_s); };
    hooks.remove = [this](int index) { removeImage(index); };
    hooks.move = [this](const QString &dragged, const QString &target) { moveImageToTarget(dragged, target); };
    hooks.literal = [this](const QString &text) { return lit(text); };
    m_grid = new ImeiEntryPhotoGrid(std::move(hooks));
    photoColumn->addWidget(m_grid);
    m_photoCount = label(QString(), u"font-size: 12px; color: #6B7280; border: none;"_s);
    photoColumn->addWidget(m_photoCount);
    column->addWidget(photos);

    column->addWidget(buildPriceCard());
    return section;
}

QWidget *ImeiEntryPage::buildPriceCard()
{
    using imei_entry_page::label;
    auto *prices = imei_entry_page::card(u"imeiEntryPriceCard"_s);
    auto *row = new QHBoxLayout(prices);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    // The first of each pair is the name under which submit reads the price, so it must not be
    // renamed here alone.
    const QList<std::pair<QString, QString>> fields = {{u"cost"_s, u"成本价"_s}, {u"wholesale"_s, u"中转价"_s}, {u"retail"_s, u"零售价"_s}};
    for (const auto &[name, caption] : fields) {
        auto *cell = new QVBoxLayout;
        // The star marks the cost because submit refuses to go on without it.
        const QString head = name == u"cost"_s ? lit(caption) + u"<span style='color:#EF4444'> *</span>"_s : lit(caption);
        auto *title = label(head, u"font-size: 12px; color: #6B7280; border: none;"_s);
        // Needed for the coloured star, which is written as HTML.
        title->setTextFormat(Qt::RichText);
        cell->addWidget(title);
        QLineEdit *edit = boundLineEdit(name, u"0.00"_s);
        edit->setStyleSheet(u"QLineEdit { border: none; border-radius: 8px; background: #F3F4F6; padding: 0 8px; min-height: 36px;"
                            " font-size: 15px; font-weight: 700; }"_s);
        AppNumberField::makeMoney(edit);
        cell->addWidget(edit);
        row->addLayout(cell, 1);
    }
    return prices;
}

// Makes one attribute row, with chips below it if its suggestions are open. Rows are thrown away
// often, so the text is taken from m_specValues and nothing is kept in the widget alone.
QWidget *ImeiEntryPage::buildSpecBlock(const json::object &spec)
{
    using imei_entry_page::label;
    const QString id = ImeiEntry::textOf(member(spec, "id"));
    const QString name = ImeiEntry::textOf(member(spec, "name"));
    QString hint = ImeiEntry::textOf(member(spec, "placeholder"));
    if (hint.isEmpty())
        hint = composeSentence(u"sentence.enterValue"_s, u"请输入{name}"_s, {{.name = u"name"_s, .text = name, .clientWords = true}});
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *edit = new QLineEdit(m_specValues.value(id));
    edit->setObjectName(u"imeiEntrySpec_"_s + id);
    edit->setPlaceholderText(lit(hint));
    edit->setStyleSheet(imei_entry_page::fieldStyle);
    // Ties the field to its attribute: eventFilter uses it to open suggestions and refreshSpecRows
    // to restore the focus.
    edit->setProperty("imeiSpecId", id);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString &text) { onSpecValueChanged(id, text); });
    connect(edit, &QLineEdit::returnPressed, this, [this, id, edit] {
        // Looked up by id at the moment of the press, since a pointer kept from building time
        // would not survive a reload. Blank text is not saved to the history.
        if (const json::object *row = specById(id); row && !edit->text().trimmed().isEmpty())
            SmartEntrySuggestionHistory::save(ImeiEntry::suggestionBucketKey(m_entryType, *row), edit->text());
        focusNextAfterSpec(id);
    });
    m_specEdits.insert(id, edit);
    column->addWidget(imei_entry_page::formRow(lit(name), edit));
    // Suggestions belong to a single row at a time, the one named by m_suggestionSpecId.
    if (m_suggestionSpecId == id && !m_visibleSuggestions.isEmpty()) {
        auto *scroller = new QScrollArea;
        scroller->setObjectName(u"imeiEntrySuggestions"_s);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setFixedHeight(44);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *chips = new QWidget;
        auto *chipRow = new QHBoxLayout(chips);
        chipRow->setContentsMargins(90, 4, 0, 4);
        chipRow->setSpacing(8);
        // The chip that equals the current text is highlighted, compared in normalised form.
        const QString selectedKey = SmartEntrySuggestionHistory::normalizeKey(m_suggestionQuery);
        for (const QString &value : std::as_const(m_visibleSuggestions)) {
            const bool selected = SmartEntrySuggestionHistory::normalizeKey(value) == selectedKey;
            auto *chip = new QPushButton(value); // a value as it will be stored
            chip->setObjectName(u"imeiEntryChip"_s);
            chip->setProperty("imeiClosesSuggestions", false);
            chip->setStyleSheet(selected ? u"QPushButton { background: #FEF3C7; border: 1px solid #F59E0B; color: #111827;"
                                           " border-radius: 14px; padding: 4px 12px; font-weight: 700; }"_s
                                         : u"QPushButton { background: #F3F4F6; border: 1px solid #E5E7EB; color: #4B5563;"
                                           " border-radius: 14px; padding: 4px 12px; }"_s);
            connect(chip, &QPushButton::clicked, this, [this, id, value] { applySpecSuggestion(id, value); });
            chipRow->addWidget(chip);
        }
        chipRow->addStretch(1);
        scroller->setWidget(chips);
        column->addWidget(scroller);
    }
    return block;
}

// Replaces the attribute rows with fresh ones. Typed text is already in m_specValues, so what must
// be carried over by hand is the focus and the cursor position.
void ImeiEntryPage::refreshSpecRows()
{
    if (!m_specRows)
        return;
    QWidget *focused = QApplication::focusWidget();
    const QString focusedSpec = focused ? focused->property("imeiSpecId").toString() : QString();
    // The cast relies on the property being set on line edits alone; anything else with focus
    // gives empty text and is not cast.
    const int cursor = focusedSpec.isEmpty() ? -1 : static_cast<QLineEdit *>(focused)->cursorPosition();
    // Cleared before the old edits go, so no lookup can return one of them.
    m_specEdits.clear();
    QLayoutItem *item;
    while ((item = m_specRows->takeAt(0))) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once, because the deletion waits for the event loop and the old row would
            // otherwise remain visible beside the new one.
            widget->hide();
            // The call often comes from a signal or press of one of these very widgets, which must
            // outlive its own handler.
            widget->deleteLater();
        }
        delete item;
    }
    for (const json::object &spec : ImeiEntry::displayCategorySpecs(m_categorySpecs)) {
        QWidget *block = buildSpecBlock(spec);
        m_specRows->addWidget(block);
        block->show(); // at once, not on the layout's queued show, so a grab right after sees it
    }
    // Null when no row had the focus or the focused one no longer exists; the focus is then left
    // alone.
    if (QLineEdit *edit = m_specEdits.value(focusedSpec)) {
        edit->setFocus();
        edit->setCursorPosition(cursor);
    }
}

// The single place where state becomes visible, apart from the attribute rows. It only reads
// members, so it can follow any change, and calling it twice does no more than calling it once.
void ImeiEntryPage::refresh()
{
    // Nothing to update before the first build.
    if (!m_lookupSection)
        return;
    m_lookupSection->setVisible(!m_hasRecognized);
    m_formSection->setVisible(m_hasRecognized);
    m_dock->setVisible(m_hasRecognized);
    m_errorBox->setText(lit(m_lookupError));
    m_errorBox->setVisible(!m_lookupError.isEmpty());
    m_photoButton->setEnabled(!m_lookingUp);
    m_lookupButton->setEnabled(!m_lookingUp);
    m_lookupButton->setText(lit(m_lookingUp ? u"识别中"_s : u"识别"_s));
    const QString on = u"QPushButton { background: #FEF3C7; color: #B45309; border: 1px solid #F59E0B; border-radius: 8px;"
                       " font-weight: 700; }"_s;
    const QString off = u"QPushButton { background: #F3F4F6; color: #6B7280; border: 1px solid #E5E7EB; border-radius: 8px; }"_s;
    m_usedTab->setStyleSheet(m_entryType == u"new"_s ? off : on);
    m_newTab->setStyleSheet(m_entryType == u"new"_s ? on : off);
    m_categoryText->setText(lit(m_categoryDisplayText));
    m_categoryText->setStyleSheet(m_categoryExisting ? u"font-size: 14px; color: #111827; font-weight: 600;"_s
                                                     : u"font-size: 14px; color: #9CA3AF;"_s);
    // Green for an existing category, orange for one that would be created, grey while undecided.
    const QString badgeColors = m_categoryExisting              ? u"background: #DCFCE7; color: #15803D;"_s
                                : m_categoryMode == u"new"_s ? u"background: #FFEDD5; color: #C2410C;"_s
                                                                : u"background: #F3F4F6; color: #6B7280;"_s;
    m_categoryBadge->setText(lit(m_categoryHint));
    m_categoryBadge->setStyleSheet(badgeColors + u" border-radius: 6px; padding: 2px 6px; font-size: 11px;"_s);
    // Decides between three views: the loading notice, the plain colour and storage fields, or the
    // attribute rows. Hidden attributes do not count, so a category holding only those shows the
    // plain fields.
    const bool noRows = ImeiEntry::displayCategorySpecs(m_categorySpecs).isEmpty();
    m_specsLoadingRow->setVisible(m_loadingSpecs && noRows);
    m_plainRows->setVisible(!m_loadingSpecs && noRows);
    if (QLineEdit *storage = m_fieldEdits.value(u"storage"_s))
        storage->setPlaceholderText(lit(isAppleDevice() ? u"如 256GB"_s : u"如 8G+256G"_s));
    // Unequal fields only, so the cursor stays put in a field that is being typed in.
    for (auto it = m_fieldEdits.cbegin(); it != m_fieldEdits.cend(); ++it)
        if (it.value()->text() != m_texts.value(it.key()))
            it.value()->setText(m_texts.value(it.key()));
    m_grid->setImages(m_imageUrls);
    m_photoCount->setText(AppScope::t(this, u"sentence.photosChosen"_s, u"已选 {count}/6 张"_s,
                                      {{u"count"_s, QString::number(m_imageUrls.size())}}));
    m_cancelButton->setEnabled(!m_submitting);
    m_submitButton->setEnabled(!m_submitting);
    m_submitButton->setText(lit(m_submitting ? u"入库中..."_s : u"确认入库"_s));
    m_maskText->setText(lit(m_recognizeProgressText));
    // A progress of 0.08 becomes 80 out of 1000.
    m_maskBar->setValue(int(std::lround(m_recognizeProgress * 1000)));
    // Set again here because the layout may have moved the scroll area since the mask was built,
    // for instance when the bottom bar appeared.
    m_mask->setGeometry(m_scroll->geometry());
    m_mask->setVisible(m_showRecognizeProgress);
    // Brings the mask above widgets created after it.
    if (m_showRecognizeProgress)
        m_mask->raise();
    // Sent on each refresh, progress ticks included, so a listener must not take it to mean that
    // data changed.
    Q_EMIT changed();
}
