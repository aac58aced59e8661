// SmartEntryController: the attribute rows of the chosen category (loading, seeding, built-in rows) and matching the
// brand and model fields to the category tree.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/network/response_parser.h"
#include "core/product/entry_category_type.h"
#include "core/product/product_display.h"
#include "core/product/model_spec_catalog.h"
#include "core/product/search_matcher.h"
#include "core/product/smart_brand_category.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorotimer.h>

#include <QSet>

using namespace Qt::StringLiterals;

// Keeps two things in step on one controller: the chosen category, and the attribute rows and
// texts that belong to it. Texts live in two stores, m_texts for the fixed form fields and
// m_specTexts for the other rows, and boundFieldForKey decides which one a row uses. A category
// picked by hand or found by scoring leads to loadCategorySpecs, which fetches rows, merges them
// and carries earlier values over; a brand without a matching model gets built-in rows instead.
// The coroutines suspend on network calls or timers, so after a wait they check that the
// controller still exists, and loading and matching also compare a generation number so that a
// newer run replaces an older one. Helpers that replace rows or write texts mostly leave the
// changed() signal to their caller, after everything is consistent.
Q_DECLARE_LOGGING_CATEGORY(lcSmartEntry)

namespace {
namespace smart_entry_category_match {

// A zero-length wait: whatever the event loop has queued (input, the next frame) runs first.
QCoro::Task<void> yieldToEventLoop()
{
    // The timer lives in the coroutine frame, so it stays alive while the coroutine is suspended
    // on it.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(0);
    co_await timer;
}

} // namespace smart_entry_category_match
} // namespace

// ---- attribute rows -------------------------------------------------------------------------------------------

std::optional<SmartEntryField> SmartEntryController::boundFieldForKey(const QString &fieldKey)
{
    static const QHash<QString, SmartEntryField> bound = {
        {u"brand"_s, SmartEntryField::brand},         {u"model"_s, SmartEntryField::model},
        {u"color"_s, SmartEntryField::color},         {u"storage"_s, SmartEntryField::storage},
        {u"condition"_s, SmartEntryField::condition}, {u"battery"_s, SmartEntryField::battery},
        {u"barcode"_s, SmartEntryField::barcode},     {u"applicable_model"_s, SmartEntryField::applicableModel},
    };
    const auto found = bound.constFind(fieldKey);
    return found == bound.constEnd() ? std::nullopt : std::optional<SmartEntryField>(*found);
}

// For a bound row the form field is the sole source and the row's own "value" is ignored. For
// other rows a stored text wins even when it is empty, so a text the user has cleared does not
// fall back to the row's "value".
QString SmartEntryController::specText(const json::object &row) const
{
    if (const std::optional<SmartEntryField> field = boundFieldForKey(smart_entry::specFieldKey(row)))
        return text(*field);
    const auto found = m_specTexts.constFind(smart_entry::specControllerKey(row));
    return found != m_specTexts.constEnd() ? *found : valueText(row.if_contains("value"));
}

// Trimmed form of specText, with storage also normalized, so that snapshots hold one spelling of a
// memory size rather than whatever was typed.
QString SmartEntryController::valueForSpec(const json::object &row) const
{
    const QString value = ecmaTrim(specText(row));
    return smart_entry::specFieldKey(row) == u"storage"_s ? smart_entry::normalizeMemorySpecValue(value) : value;
}

// Bound rows go through setText and return early; the other branch stores the text and signals
// changed() itself, even when the value is the same as before.
void SmartEntryController::setSpecText(const json::object &row, const QString &value)
{
    if (const std::optional<SmartEntryField> field = boundFieldForKey(smart_entry::specFieldKey(row))) {
        setText(*field, value);
        return;
    }
    m_specTexts.insert(smart_entry::specControllerKey(row), value);
    Q_EMIT changed();
}

// Writes the text and signals just this field, and does nothing when the text is equal. It does
// not emit changed(), which lets callers update several fields and then signal once.
void SmartEntryController::setFieldText(SmartEntryField field, const QString &value)
{
    if (m_texts[int(field)] == value)
        return;
    m_texts[int(field)] = value;
    Q_EMIT fieldChanged(field);
}

// Snapshot taken before the rows are replaced, for retainDynamicSpecControllersFor to read back.
// It walks m_categorySpecs, so it must run while the old rows and their texts are still there.
// Blank values and rows without a merge key are left out; if two rows share a key, the later
// non-blank one wins.
QHash<QString, QString> SmartEntryController::currentSpecValuesByMergeKey() const
{
    QHash<QString, QString> values;
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.as_object();
        const QString key = smart_entry::specMergeKey(row);
        const QString current = valueForSpec(row);
        if (!key.isEmpty() && !current.isEmpty())
            values.insert(key, current);
    }
    return values;
}

// Drops the texts of unbound rows only; the fixed fields in m_texts are untouched and no signal is
// sent.
void SmartEntryController::clearDynamicSpecTexts()
{
    m_specTexts.clear();
}

// Fits the stored texts to a new set of rows in three passes: collect the keys still in use, erase
// texts of rows that are gone, then fill blank rows from the snapshot. It sends no changed(), so
// the caller has to.
void SmartEntryController::retainDynamicSpecControllersFor(const json::array &rows, const QHash<QString, QString> &previous)
{
    // Bound rows are skipped because their text is not in m_specTexts and needs no key kept here.
    QSet<QString> keep;
    for (const json::value &value : rows) {
        const json::object &row = value.as_object();
        if (!boundFieldForKey(smart_entry::specFieldKey(row)))
            keep.insert(smart_entry::specControllerKey(row));
    }
    // The iterator advances by hand because erase() already returns the next element; stepping
    // again after it would skip an entry.
    for (auto it = m_specTexts.begin(); it != m_specTexts.end();) {
        if (keep.contains(it.key()))
            ++it;
        else
            it = m_specTexts.erase(it);
    }
    // The snapshot is matched by merge key, so a value can follow its attribute to a row with a
    // different controller key. With "8GB" in the snapshot, a blank new row of the same merge key
    // receives "8GB", while a row that already shows text, including its own "value", keeps that
    // text. Anything typed while a load was running therefore survives in the rows that remain.
    for (const json::value &value : rows) {
        const json::object &row = value.as_object();
        const QString before = previous.value(smart_entry::specMergeKey(row));
        if (before.isEmpty() || !ecmaTrim(specText(row)).isEmpty())
            continue;
        if (const std::optional<SmartEntryField> field = boundFieldForKey(smart_entry::specFieldKey(row)))
            setFieldText(*field, before);
        else
            m_specTexts.insert(smart_entry::specControllerKey(row), before);
    }
}

// Typed brand and model come first; the names of the selected category stand in for whichever of
// them is blank.
bool SmartEntryController::looksLikeAppleDevice() const
{
    const QString suggestionBrand = firstNonEmptyText(QStringList{text(SmartEntryField::brand), m_selectedParentName});
    const QString suggestionModel = firstNonEmptyText(QStringList{text(SmartEntryField::model), m_selectedCategoryName});
    return SmartBrandCategory::looksLikeAppleDevice(suggestionBrand, suggestionModel);
}

// Replaces the rows with the built-in set for the product type and ends the loading state. A
// caller that has already emptied m_categorySpecs must pass its own snapshot, since one taken here
// would then be empty. With notify false the caller emits changed() after its remaining updates.
void SmartEntryController::applyLocalDefaultSpecs(bool notify, std::optional<QHash<QString, QString>> previousValues)
{
    const QHash<QString, QString> previous = previousValues ? *previousValues : currentSpecValuesByMergeKey();
    forgetSuggestionOrders();
    m_categorySpecs = smart_entry::buildLocalDefaultSpecs(m_productType, looksLikeAppleDevice());
    m_loadingSpecs = false;
    retainDynamicSpecControllersFor(m_categorySpecs, previous);
    if (notify)
        Q_EMIT changed();
}

// Fetches the rows of a category and its parent, merges them and puts earlier values back. A blank
// id gives the built-in rows at once. An empty answer also gives built-in rows but counts as
// loaded, whereas an exception or a missing store id sets m_specsLoadFailed and shows a toast. The
// id is taken by value so that it outlives the caller's string across the waits.
QCoro::Task<void> SmartEntryController::loadCategorySpecs(QString categoryId)
{
    QPointer<SmartEntryController> self(this);
    const QString id = ecmaTrim(categoryId);
    // Starting a load makes any earlier one stale, so answers that arrive out of order cannot
    // overwrite the newest category's rows. This comes before the blank-id exit, so switching to
    // built-in rows cancels a running fetch too.
    m_specLoadGeneration.invalidate();
    const quint64 generation = m_specLoadGeneration.current();
    // Taken before the first wait, while the rows still belong to the previous category.
    const QHash<QString, QString> previous = currentSpecValuesByMergeKey();
    if (id.isEmpty()) {
        applyLocalDefaultSpecs(true, previous);
        co_return;
    }
    // The old rows stay in m_categorySpecs during the fetch; just the flags change. An outdated
    // run leaves these flags alone when it stops, because by then they belong to whatever replaced
    // it.
    m_loadingSpecs = true;
    m_specsLoadedCategoryId.clear();
    m_specsLoadFailed = false;
    Q_EMIT changed();
    const SmartEntryServices services = m_services;
    // The QPointer is tested first: once the controller is destroyed, m_specLoadGeneration may not
    // be read.
    const auto stale = [&] { return !self || !m_specLoadGeneration.isCurrent(generation); };
    std::exception_ptr error;
    QString missingLogin;
    try {
        const ResolvedAuthContext context = co_await services.resolveAuth();
        if (stale())
            co_return;
        if (context.storeId.isEmpty()) {
            // Not thrown, just remembered: control falls out of the try block to the same failure
            // ending that exceptions use.
            missingLogin = u"登录信息失效，请重新登录后再试"_s;
        } else {
        // The parent id comes from the flat category list and stays empty if the category is not
        // in it or has no parent.
        QString parentId;
        if (const std::optional<json::object> category = smart_entry::findCategoryById(m_flatCategories, id))
            parentId = firstNonEmptyText(*category, {"parent_id"});
        // Parent rows are requested for every product type except "new".
        const bool includeParent = m_productType != u"new"_s;
        auto fetching = services.fetchSpecs(id, parentId, context.storeId, includeParent, ApiReadOwner::of(self.data()));
        const CategorySpecBundle bundle = co_await std::move(fetching);
        if (stale())
            co_return;
        json::array own;
        for (const json::object &row : bundle.specs)
            own.emplace_back(row);
        json::array parents;
        for (const json::object &row : bundle.parentSpecs)
            parents.emplace_back(row);
        // The answer may name the category its rows belong to; the requested ids fill in when it
        // does not.
        const QString ownSource = bundle.categoryId.isEmpty() ? id : bundle.categoryId;
        const QString parentSource = bundle.parentCategoryId.isEmpty() ? parentId : bundle.parentCategoryId;
        const json::array ownRows = smart_entry::normalizeFetchedCategorySpecs(own, ownSource);
        // Without any parent id, parent rows in the answer are dropped, as there is no source to
        // file them under.
        const json::array parentRows =
            parentSource.isEmpty() ? json::array() : smart_entry::normalizeFetchedCategorySpecs(parents, parentSource);
        const json::array merged = smart_entry::mergeSpecs(parentRows, ownRows);
        if (!merged.empty()) {
            forgetSuggestionOrders();
            m_categorySpecs = merged;
            m_loadingSpecs = false;
            retainDynamicSpecControllersFor(m_categorySpecs, previous);
        } else {
            // The snapshot is passed on so the values survive this route as well, and notify is
            // false because changed() follows below once the load state is set.
            applyLocalDefaultSpecs(false, previous);
        }
        m_specsLoadedCategoryId = id;
        m_specsLoadFailed = false;
        // Recognition may have run before these rows existed, so its text is read again and
        // offered to them. The controller values are set before seeding, because seedDynamicSpecs
        // copies from the form fields.
        if (!ecmaTrim(m_recognizedText).isEmpty()) {
            const smart_entry::ExtractedInfo info = smart_entry::extractInfo(m_recognizedText);
            const bool partial = smart_entry::isAndroidAboutPartialMemoryResult(info, m_recognizedText);
            setRecognizedControllerValues(info, smart_entry::hasRecognizedProductIdentity(info), partial, false);
            seedDynamicSpecs(info, partial);
        }
        syncPublishSwitches();
        Q_EMIT changed();
        co_return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    // An exception can also surface after the controller is gone or a newer load has begun; such a
    // failure must neither replace the rows nor show a toast.
    if (stale())
        co_return;
    // The form stays usable after a failure: built-in rows appear with the earlier values.
    // Clearing the loaded id and setting the flag distinguishes this from an empty but successful
    // answer.
    applyLocalDefaultSpecs(false, previous);
    m_specsLoadedCategoryId.clear();
    m_specsLoadFailed = true;
    Q_EMIT changed();
    const QString action = u"加载规格"_s;
    Q_EMIT toastRequested(error ? userFacingActionErrorMessage(error, action) : userFacingActionErrorMessage(missingLogin, action));
}

void SmartEntryController::setSpecEditMode(bool on)
{
    if (m_specEditMode == on)
        return;
    m_specEditMode = on;
    Q_EMIT changed();
}

// Saves a new attribute on the backend first and adds the row to the form afterwards, so a failed
// request leaves the rows as they were. It needs a selected category, ignores a blank name and
// refuses a name that is already present.
QCoro::Task<void> SmartEntryController::addSpec(QString name)
{
    QPointer<SmartEntryController> self(this);
    if (m_selectedCategoryId.isEmpty()) {
        Q_EMIT toastRequested(u"请先选择品牌型号"_s);
        co_return;
    }
    const QString label = ecmaTrim(name);
    if (label.isEmpty())
        co_return;
    for (const json::value &row : m_categorySpecs) {
        // Names are compared without regard to case, so "ram" is refused when "RAM" is present.
        if (smart_entry::specName(row.as_object()).toLower() == label.toLower()) {
            Q_EMIT toastRequested(u"规格已存在"_s);
            co_return;
        }
    }
    // Copied because the selection can change during the waits; the request must carry the
    // category the user was in when adding.
    const QString categoryId = m_selectedCategoryId;
    const SmartEntryServices services = m_services;
    std::exception_ptr error;
    QString missingLogin;
    try {
        const ResolvedAuthContext context = co_await services.resolveAuth();
        if (!self)
            co_return;
        if (context.storeId.isEmpty()) {
            missingLogin = u"登录信息失效，请重新登录后再试"_s;
        } else {
            json::object body;
            body["category_id"] = toJsonString(categoryId);
            body["store_id"] = toJsonString(context.storeId);
            body["name"] = toJsonString(label);
            body["description"] = toJsonString(label);
            const json::object reply = co_await services.post(u"/api/add-spec.php"_s, body);
            if (!self)
                co_return;
            // The cached "get-specs" answers predate the new attribute, so they are cleared before
            // the reload below can ask for them. The callback is optional and is tested before
            // use.
            if (services.clearCache)
                services.clearCache(u"get-specs"_s);
            const json::value data = ResponseParser::unwrapDataMap(reply);
            // The id is looked for in the unwrapped data first, then at the top level of the
            // reply, under "id" or "spec_id" in both.
            const QString id = firstNonEmptyText(QStringList{firstNonEmptyText(data, {"id", "spec_id"}),
                                                             firstNonEmptyText(reply, {"id", "spec_id"})});
            if (id.isEmpty() && m_selectedCategoryId == categoryId) {
                // The backend kept the attribute without naming it: a fresh load brings its id.
                co_await loadCategorySpecs(categoryId);
                if (!self)
                    co_return;
            }
            // Checked again after the waits, because a reload may already have brought the
            // attribute and adding it once more would show it twice.
            const bool loaded = std::any_of(m_categorySpecs.begin(), m_categorySpecs.end(), [&label](const json::value &row) {
                return smart_entry::specName(row.as_object()).toLower() == label.toLower();
            });
            if (!loaded) {
                json::object row;
                // With no id known, the row gets a placeholder from the clock: 1700000000000 ms
                // becomes "local_1700000000000000". The "local_" prefix matters, since deleteSpec
                // recognizes such rows by it and does not send the id to the backend.
                row["id"] = toJsonString(id.isEmpty() ? u"local_"_s + QString::number(QDateTime::currentMSecsSinceEpoch() * 1000) : id);
                row["name"] = toJsonString(label);
                row["required"] = false;
                row["enabled"] = true;
                row["placeholder"] = toJsonString(smart_entry::placeholderForField(productSpecificationFieldKey(label)));
                const json::array added{smart_entry::normalizeSpec(row, categoryId)};
                // The snapshot must precede the merge, so that existing values can be put back if
                // a merged row ends up with another controller key.
                const QHash<QString, QString> previous = currentSpecValuesByMergeKey();
                m_categorySpecs = smart_entry::mergeSpecs(m_categorySpecs, added);
                retainDynamicSpecControllersFor(m_categorySpecs, previous);
            }
            Q_EMIT changed();
            Q_EMIT toastRequested(u"规格添加成功"_s);
            co_return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    const QString action = u"规格添加"_s;
    Q_EMIT toastRequested(error ? userFacingActionErrorMessage(error, action) : userFacingActionErrorMessage(missingLogin, action));
}

// Removes every row with this id and its entry in m_specTexts, without contacting the backend. A
// bound row's text stays in its form field: removing a color row does not clear the color. Edit
// mode ends with the last row, and changed() goes out before the toast.
void SmartEntryController::removeSpecLocally(const QString &id, bool announce)
{
    json::array kept;
    for (const json::value &row : m_categorySpecs) {
        if (smart_entry::specId(row.as_object()) != id)
            kept.push_back(row);
    }
    m_categorySpecs = std::move(kept);
    m_specTexts.remove(u"spec_"_s + id);
    if (m_categorySpecs.empty())
        m_specEditMode = false;
    Q_EMIT changed();
    if (announce)
        Q_EMIT toastRequested(u"规格删除成功"_s);
}

// Chooses by id how a row is removed: built-in and "local_" rows leave the form directly, others
// are deleted on the backend first. The model row and rows without an id are refused.
QCoro::Task<void> SmartEntryController::deleteSpec(json::object row)
{
    QPointer<SmartEntryController> self(this);
    if (smart_entry::specFieldKey(row) == u"model"_s) {
        Q_EMIT toastRequested(u"型号是系统必需规格，不能删除"_s);
        co_return;
    }
    const QString id = smart_entry::specId(row);
    if (id.isEmpty()) {
        Q_EMIT toastRequested(u"规格信息异常"_s);
        co_return;
    }
    // Ids that begin with one of these words and an underscore mark built-in rows: "used_color"
    // matches, "123" does not. Changing the id scheme of the built-in rows means changing this
    // pattern, or their ids would be posted to the backend.
    static const QRegularExpression builtIn = ecmaRegex(u"^(used|new|accessory|custom)_"_s);
    if (builtIn.match(id).hasMatch()) {
        removeSpecLocally(id, true);
        co_return;
    }
    if (id.startsWith(u"local_"_s)) {
        // Saved on the backend under an id it never told: the row leaves the form, and nothing claims the backend
        // deleted it.
        removeSpecLocally(id, false);
        co_return;
    }
    const SmartEntryServices services = m_services;
    std::exception_ptr error;
    QString missingLogin;
    try {
        const ResolvedAuthContext context = co_await services.resolveAuth();
        if (!self)
            co_return;
        if (context.storeId.isEmpty()) {
            missingLogin = u"登录信息失效，请重新登录后再试"_s;
        } else {
            json::object body;
            body["id"] = toJsonString(id);
            body["store_id"] = toJsonString(context.storeId);
            co_await services.post(u"/api/delete-spec.php"_s, body);
            if (!self)
                co_return;
            if (services.clearCache)
                services.clearCache(u"get-specs"_s);
            // Reached only after the request has returned without an exception; on failure the row
            // stays in the form and the toast reports the error.
            removeSpecLocally(id, true);
            co_return;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    const QString action = u"规格删除"_s;
    Q_EMIT toastRequested(error ? userFacingActionErrorMessage(error, action) : userFacingActionErrorMessage(missingLogin, action));
}

// Offers recognized and already entered values to the current rows, filling blank ones only. For
// bound rows such as brand the source is the very field the row shows, so nothing changes there;
// the exception is storage, which can come from info. Unbound rows such as imei, ram or
// serial_number receive a copy in m_specTexts. No changed() is sent here.
void SmartEntryController::seedDynamicSpecs(const smart_entry::ExtractedInfo &info, bool partialMemory)
{
    QHash<QString, QString> source;
    const QList<std::pair<QString, SmartEntryField>> fields = {
        {u"brand"_s, SmartEntryField::brand},         {u"model"_s, SmartEntryField::model},
        {u"color"_s, SmartEntryField::color},         {u"condition"_s, SmartEntryField::condition},
        {u"battery"_s, SmartEntryField::battery},     {u"imei"_s, SmartEntryField::imei},
        {u"barcode"_s, SmartEntryField::barcode},
    };
    for (const auto &[key, field] : fields)
        source.insert(key, ecmaTrim(text(field)));
    // A partial memory result is not used as a storage value; the storage field's own text is the
    // source then, as it is when no memory was recognized.
    const QString memory = partialMemory ? QString() : smart_entry::recognizedMemorySpecValue(info);
    source.insert(u"storage"_s, memory.isEmpty() ? ecmaTrim(text(SmartEntryField::storage)) : memory);
    source.insert(u"ram"_s, info.ram);
    source.insert(u"serial_number"_s, info.serialNumber);
    source.insert(u"version"_s, info.version);
    source.insert(u"network"_s, info.network);
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.as_object();
        const QString key = smart_entry::specFieldKey(row);
        QString seeded = ecmaTrim(source.value(key));
        if (key == u"storage"_s)
            seeded = smart_entry::normalizeMemorySpecValue(seeded);
        if (seeded.isEmpty() || !ecmaTrim(specText(row)).isEmpty())
            continue;
        if (const std::optional<SmartEntryField> field = boundFieldForKey(key))
            setFieldText(*field, seeded);
        else
            m_specTexts.insert(smart_entry::specControllerKey(row), seeded);
    }
    // Runs last so that values just seeded are matched to the recommendations too.
    resolveSmartSpecValuesAgainstRecommendations();
}

// Replaces color and storage texts with the recommended spelling when one is found. An empty or
// identical result leaves the text alone, and both keys are bound, so the write goes to the form
// field.
void SmartEntryController::resolveSmartSpecValuesAgainstRecommendations()
{
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.as_object();
        const QString key = smart_entry::specFieldKey(row);
        if (key != u"color"_s && key != u"storage"_s)
            continue;
        const QString current = ecmaTrim(specText(row));
        const QString resolved = resolveRecommendedSmartValue(row, current);
        if (resolved.isEmpty() || resolved == current)
            continue;
        if (const std::optional<SmartEntryField> field = boundFieldForKey(key))
            setFieldText(*field, resolved);
    }
}

// ---- category matching --------------------------------------------------------------------------------------

bool SmartEntryController::isAccessoryCategory(const json::object &category)
{
    if (smart_entry::flagInt(category.contains("is_accessory") ? category.at("is_accessory") : json::value()) == 1)
        return true;
    if (valueText(category.if_contains("category_type")) == u"accessory"_s ||
        valueText(category.if_contains("entry_type")) == u"accessory"_s)
        return true;
    const QString name = valueText(category.if_contains("name"));
    return name.contains(u"配件"_s) || name.contains(u"维修工具"_s);
}

// Builds a flat entry from a tree node so that matching can work without the tree. The node's own
// values win and the parent fills the gaps; an empty parent object is allowed and leaves the
// parent fields blank.
json::object SmartEntryController::categoryLeaf(const json::object &node, const json::object &parent)
{
    json::object leaf = node;
    leaf["id"] = toJsonString(firstNonEmptyText(node, {"id", "category_id"}));
    leaf["name"] = toJsonString(firstNonEmptyText(node, {"name", "category_name"}));
    const QString parentId = firstNonEmptyText(node, {"parent_id"});
    leaf["parent_id"] = toJsonString(parentId.isEmpty() ? firstNonEmptyText(parent, {"id"}) : parentId);
    const QString parentName = firstNonEmptyText(node, {"parent_name"});
    leaf["parent_name"] = toJsonString(parentName.isEmpty() ? firstNonEmptyText(parent, {"name"}) : parentName);
    // A flag set on the node beats the parent's even when it is 0, and null counts as absent. When
    // neither has it, -1 records "unknown", which differs from an explicit 0.
    for (const std::string_view key : {"for_new_phone", "is_accessory"}) {
        const json::value *own = node.if_contains(key);
        const json::value *inherited = parent.if_contains(key);
        if (own && !own->is_null())
            leaf[key] = *own;
        else if (inherited && !inherited->is_null())
            leaf[key] = *inherited;
        else
            leaf[key] = -1;
    }
    return leaf;
}

// Flattens the tree to the entries that fit the product type. A main category without children
// stands as its own leaf; one with children is represented by them alone. Blank ids are dropped,
// and of entries sharing an id the first in tree order is kept.
json::array SmartEntryController::selectableCategoriesForCurrentType() const
{
    json::array pool;
    QSet<QString> seen;
    const auto add = [&](json::object leaf) {
        const QString id = valueText(leaf.if_contains("id"));
        if (id.isEmpty() || seen.contains(id))
            return;
        seen.insert(id);
        pool.emplace_back(std::move(leaf));
    };
    const json::object none;
    for (const json::value &mainValue : m_categories) {
        const json::object &main = mainValue.as_object();
        const json::array children = smart_entry::categoryChildren(main);
        if (children.empty() && EntryCategoryType::matches(main, m_productType))
            add(categoryLeaf(main, none));
        for (const json::value &child : children) {
            if (child.is_object() && EntryCategoryType::matches(child.as_object(), m_productType, &main))
                add(categoryLeaf(child.as_object(), main));
        }
    }
    return pool;
}

// Returns copies of the main categories whose children are narrowed to the fitting ones;
// m_categories itself is not altered.
json::array SmartEntryController::selectableMainCategoriesForCurrentType() const
{
    json::array mains;
    for (const json::value &mainValue : m_categories) {
        const json::object &main = mainValue.as_object();
        json::array suitable;
        for (const json::value &child : smart_entry::categoryChildren(main)) {
            if (child.is_object() && EntryCategoryType::matches(child.as_object(), m_productType, &main))
                suitable.push_back(child);
        }
        // For types other than "accessory", a non-accessory main is kept even with no fitting
        // child, so a brand can be matched before it has any model. For "accessory", a main needs
        // a fitting child or must match the type itself.
        const bool keep = !suitable.empty() || (m_productType != u"accessory"_s && !isAccessoryCategory(main)) ||
                          EntryCategoryType::matches(main, m_productType);
        if (!keep || valueText(main.if_contains("id")).isEmpty())
            continue;
        json::object copy = main;
        copy["children"] = std::move(suitable);
        mains.emplace_back(std::move(copy));
    }
    return mains;
}

// Takes the highest score, and the first in tree order on a tie because the comparison is strict.
// A best score of 79 still gives std::nullopt.
std::optional<json::object> SmartEntryController::findMatchingMainCategory(const QStringList &brandCandidates) const
{
    if (brandCandidates.isEmpty())
        return std::nullopt;
    std::optional<json::object> best;
    int bestScore = 0;
    for (const json::value &main : selectableMainCategoriesForCurrentType()) {
        const int score =
            smart_entry::scoreCategoryName(firstNonEmptyText(main.as_object(), {"name"}), brandCandidates);
        if (score > bestScore) {
            bestScore = score;
            best = main.as_object();
        }
    }
    return bestScore >= 80 ? best : std::nullopt;
}

QString SmartEntryController::selectedCategoryTrail() const
{
    return smart_entry::joinUniqueParts({m_selectedParentName, m_selectedCategoryName}, u" > "_s);
}

// Shows the selected category when there is one, otherwise the typed brand and model, and a prompt
// when both are blank.
QString SmartEntryController::categoryDisplayValue() const
{
    const QString trail = selectedCategoryTrail();
    if (!m_selectedCategoryId.isEmpty() && !trail.isEmpty())
        return trail;
    const QString typed = smart_entry::joinUniqueParts({text(SmartEntryField::brand), text(SmartEntryField::model)}, u" > "_s);
    return typed.isEmpty() ? u"识别后自动匹配，点此选择"_s : typed;
}

// Records a category found by matching and copies its names into the brand and model fields,
// except for accessories. It neither loads rows nor emits changed(); the caller does both, and
// must compare the old id beforehand because it is overwritten here.
void SmartEntryController::applyCategory(const json::object &category, const QString &status)
{
    m_selectedCategoryId = firstNonEmptyText(category, {"id"});
    m_selectedCategoryName = firstNonEmptyText(category, {"name"});
    m_selectedParentName = firstNonEmptyText(category, {"parent_name"});
    m_pendingMainCategoryId.clear();
    m_categoryMatchStatus = status;
    m_suggestionOrders.clearCustomInputs();
    if (isAccessory())
        return;
    if (!m_selectedParentName.isEmpty())
        setFieldText(SmartEntryField::brand, smart_entry::normalizeBrandDisplay(m_selectedParentName));
    if (!m_selectedCategoryName.isEmpty())
        setFieldText(SmartEntryField::model, m_selectedCategoryName);
}

// Applies a choice made by hand. Invalidating the match generation stops a running match from
// replacing it later, and invalidating the load generation stops rows of the previous category
// from arriving. Unlike applyCategory, it writes the model field for accessories too.
QCoro::Task<void> SmartEntryController::chooseCategory(json::object main, json::object sub)
{
    if (main.empty() || sub.empty())
        co_return;
    m_categoryMatchGeneration.invalidate();
    m_selectedCategoryId = firstNonEmptyText(sub, {"id"});
    m_selectedCategoryName = firstNonEmptyText(sub, {"name"});
    m_selectedParentName = firstNonEmptyText(main, {"name"});
    m_pendingMainCategoryId.clear();
    m_categoryMatchStatus = u"已有型号"_s;
    m_specLoadGeneration.invalidate();
    m_loadingSpecs = false;
    if (!isAccessory())
        setFieldText(SmartEntryField::brand, smart_entry::normalizeBrandDisplay(m_selectedParentName));
    if (!m_selectedCategoryName.isEmpty())
        setFieldText(SmartEntryField::model, m_selectedCategoryName);
    syncPublishSwitches();
    Q_EMIT changed();
    const QString id = m_selectedCategoryId;
    co_await loadCategorySpecs(id);
}

// Used when the brand is known but no model fits: the category selection is emptied, the main
// category is kept as pending, and built-in rows take over. The caller emits changed().
void SmartEntryController::applyMainCategoryMatch(const json::object &main)
{
    const QString name = firstNonEmptyText(main, {"name"});
    if (name.isEmpty())
        return;
    // Must come before the rows and texts are cleared below; taken later, the snapshot would be
    // empty and the entered values lost.
    const QHash<QString, QString> previous = currentSpecValuesByMergeKey();
    m_selectedCategoryId.clear();
    m_selectedCategoryName.clear();
    m_selectedParentName = name;
    m_pendingMainCategoryId = firstNonEmptyText(main, {"id"});
    m_categoryMatchStatus = u"新型号"_s;
    m_categorySpecs = json::array();
    // A fetch still under way for the old category would otherwise put its rows over the built-in
    // ones.
    m_specLoadGeneration.invalidate();
    clearDynamicSpecTexts();
    m_specsLoadedCategoryId.clear();
    m_specsLoadFailed = false;
    if (!isAccessory()) {
        setFieldText(SmartEntryField::brand, smart_entry::normalizeBrandDisplay(name));
        setFieldText(SmartEntryField::model, smart_entry::stripBrandFromModelText(text(SmartEntryField::model), name));
    }
    applyLocalDefaultSpecs(false, previous);
}

// Scores the selectable categories against the brand and model texts and ends in one of three
// ways: a category, a main category only, or a pending state. Long runs are cut into time slices
// so that input and painting continue between them.
QCoro::Task<void> SmartEntryController::matchCategoryFromCurrentTextAsync()
{
    QPointer<SmartEntryController> self(this);
    m_categoryMatchGeneration.invalidate();
    const quint64 generation = m_categoryMatchGeneration.current();
    const QString brand = m_texts[int(SmartEntryField::brand)];
    const QString model = m_texts[int(SmartEntryField::model)];
    QElapsedTimer started;
    started.start();
    // A run is outdated when the controller is gone, a newer run has started, or either text was
    // edited meanwhile. The pointer is tested first because the other tests read members.
    const auto stale = [&] {
        return !self || !m_categoryMatchGeneration.isCurrent(generation) ||
               m_texts[int(SmartEntryField::brand)] != brand || m_texts[int(SmartEntryField::model)] != model;
    };
    // Waiting before any scoring lets several calls made in a row collapse: each one invalidates
    // its predecessor, so only the last gets past the check.
    co_await smart_entry_category_match::yieldToEventLoop();
    if (stale())
        co_return;
    const QStringList brandCandidates = smart_entry::buildBrandCandidates(brand, model);
    const QStringList modelCandidates = smart_entry::buildModelCandidates(model, brand);
    const QString joined = smart_entry::joinUniqueParts({brand, model});
    const json::array all = selectableCategoriesForCurrentType();
    if (modelCandidates.isEmpty()) {
        // Without a model nothing can be scored. An existing selection is left as it is; otherwise
        // the status tells an empty form from one that has a brand only.
        if (m_selectedCategoryId.isEmpty()) {
            m_categoryMatchStatus = joined.isEmpty() ? u"待匹配"_s : u"待确认"_s;
            syncPublishSwitches();
            Q_EMIT changed();
        }
        co_return;
    }
    // Narrowed to the brand's main categories when any fits.
    json::array brandMains;
    QSet<QString> mainIds;
    QSet<QString> mainKeys;
    if (!brandCandidates.isEmpty()) {
        for (const json::value &main : selectableMainCategoriesForCurrentType()) {
            const QString name = firstNonEmptyText(main.as_object(), {"name"});
            // Any score above zero counts here, well below the 80 needed by
            // findMatchingMainCategory, as this step merely narrows the search.
            if (smart_entry::scoreCategoryName(name, brandCandidates) > 0) {
                brandMains.push_back(main);
                mainIds.insert(firstNonEmptyText(main.as_object(), {"id"}));
                mainKeys.insert(smart_entry::normalizeCategoryName(name));
            }
        }
    }
    json::array pool;
    if (!brandMains.empty()) {
        for (const json::value &entry : all) {
            const json::object &leaf = entry.as_object();
            // The parent name serves as a second link for leaves whose parent_id does not lead to
            // one of these mains.
            if (mainIds.contains(firstNonEmptyText(leaf, {"parent_id"}))
                || mainKeys.contains(smart_entry::normalizeCategoryName(firstNonEmptyText(leaf, {"parent_name"}))))
                pool.push_back(entry);
        }
    }
    // If the brand fits no main category, or its mains have no leaves, every selectable leaf is
    // scored instead.
    if (pool.empty())
        pool = all;

    std::optional<json::object> best;
    int bestScore = 0;
    int bestRank = 0;
    const QString brandField = ecmaTrim(brand);
    const QString modelField = ecmaTrim(model);
    QElapsedTimer slice;
    slice.start();
    for (std::size_t i = 0; i < pool.size(); ++i) {
        // The index test guarantees that the first entry is scored before any pause, and after
        // each pause at least one more entry is handled, so even a tiny m_matchSlice makes
        // progress. The pool is a local copy, so a change to m_categories during a pause does not
        // disturb the loop.
        if (i > 0 && std::chrono::microseconds(slice.nsecsElapsed() / 1000) >= m_matchSlice) {
            m_longestMatchSlice = std::max(m_longestMatchSlice, std::chrono::microseconds(slice.nsecsElapsed() / 1000));
            co_await smart_entry_category_match::yieldToEventLoop();
            if (stale())
                co_return;
            slice.restart();
        }
        const json::object &entry = pool[i].as_object();
        const QString name = firstNonEmptyText(entry, {"name"});
        const QString parentName = firstNonEmptyText(entry, {"parent_name"});
        int score = smart_entry::scoreCategoryName(name, modelCandidates);
        if (score < 1)
            score = 0;
        // The brand adds 20 only to a name that already matches the model, so brand alone earns
        // nothing here. A name score of 60 becomes 80 and is accepted.
        if (score > 0 && std::max(smart_entry::scoreCategoryName(parentName, brandCandidates),
                                  smart_entry::scoreCategoryName(name, brandCandidates)) > 0)
            score += 20;
        // Keyword hits help weaker entries only. A score of 70 with a hit on the joined text
        // becomes 100. From zero, all three hits give 30 + 20 + 35 = 85 and pass, while the joined
        // and model hits alone give 65 and do not.
        if (score < 80) {
            if (!joined.isEmpty() &&
                SearchMatcher::matchesKeyword(joined, QStringList{name, parentName, valueText(entry.if_contains("brand")),
                                                                  valueText(entry.if_contains("model"))}))
                score += 30;
            if (!brandField.isEmpty() && SearchMatcher::matchesKeyword(brand, QStringList{parentName, name}))
                score += 20;
            if (!modelField.isEmpty() && SearchMatcher::matchesKeyword(model, QStringList{name}))
                score += 35;
        }
        const int rank =
            smart_entry::getCategoryModelMatchRank(name, parentName.isEmpty() ? brand : parentName, model);
        // Rank decides between equal scores, and a full tie keeps the earlier entry. An entry with
        // score 0 can become best through rank, which is harmless because the threshold of 80
        // follows.
        if (score > bestScore || (score == bestScore && rank > bestRank)) {
            best = entry;
            bestScore = score;
            bestRank = rank;
        }
    }
    m_longestMatchSlice = std::max(m_longestMatchSlice, std::chrono::microseconds(slice.nsecsElapsed() / 1000));
    if (stale())
        co_return;
    const QString candidates = QString::number(pool.size());
    if (best && bestScore >= 80) {
        const QString id = firstNonEmptyText(*best, {"id"});
        // Compared before applyCategory overwrites the selected id. When the same category is
        // found again its rows are not fetched anew.
        const bool reload = !id.isEmpty() && id != m_selectedCategoryId;
        applyCategory(*best, u"已有型号"_s);
        syncPublishSwitches();
        Q_EMIT changed();
        qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] categoryMatch"_s << started.elapsed()
                                        << u"async=true result=category score="_s + QString::number(bestScore) +
                                               u" candidates="_s + candidates;
        if (reload)
            co_await loadCategorySpecs(id);
        co_return;
    }
    // Accessories skip this step. If no main category reaches 80, the first one that scored above
    // zero is taken, in tree order rather than by score.
    if (!isAccessory() && !brandCandidates.isEmpty()) {
        std::optional<json::object> main = findMatchingMainCategory(brandCandidates);
        if (!main && !brandMains.empty())
            main = brandMains.front().as_object();
        if (main) {
            applyMainCategoryMatch(*main);
            syncPublishSwitches();
            Q_EMIT changed();
            qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] categoryMatch"_s << started.elapsed()
                                            << u"async=true result=main candidates="_s + candidates;
            co_return;
        }
    }
    // Nothing matched: an existing selection and its status stay, and only a form with text but no
    // selection is marked as awaiting confirmation.
    if (m_selectedCategoryId.isEmpty() && !joined.isEmpty()) {
        m_categoryMatchStatus = u"待确认"_s;
        syncPublishSwitches();
        Q_EMIT changed();
    }
    qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] categoryMatch"_s << started.elapsed()
                                    << u"async=true result=pending candidates="_s + candidates;
}
