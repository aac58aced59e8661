// SmartEntryController: adding, renaming and deleting brands and models from the category picker. Each change goes
// to the backend first; then the page's own copy of the tree and its selection follow in place, without reading the
// tree again, and the cached category reads are dropped so the next load asks the backend.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/network/response_parser.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_maintenance {

bool hasValue(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value && !value->is_null();
}

// `saved`'s flag when it has one, else the fallback's, else `byType`.
json::value flag(const json::object &saved, const json::object &fallback, std::string_view key, int byType)
{
    if (hasValue(saved, key))
        return saved.at(key);
    if (hasValue(fallback, key))
        return fallback.at(key);
    return byType;
}

json::object mergedOver(const json::object &base, const json::object &over)
{
    json::object copy = base;
    for (const auto &entry : over)
        copy[entry.key()] = entry.value();
    return copy;
}

} // namespace smart_entry_category_maintenance
} // namespace

void SmartEntryController::clearCategoryReadCaches(const SmartEntryServices &services)
{
    if (!services.clearCache)
        return;
    services.clearCache(u"/api/get-categories.php"_s);
    services.clearCache(u"/api/get-available-categories.php"_s);
}

json::object SmartEntryController::categoryReplyRecord(const json::object &reply)
{
    const json::value data = ResponseParser::unwrapDataMap(reply);
    if (data.is_object()) {
        const json::value *inner = data.as_object().if_contains("category");
        if (inner) {
            const json::object category = ResponseParser::asMap(*inner);
            if (!category.empty())
                return category;
        }
        if (!data.as_object().empty())
            return data.as_object();
    }
    return reply;
}

QCoro::Task<json::object> SmartEntryController::requestUpdateCategory(QString id, QString name, QString storeId)
{
    json::object body;
    body["id"] = toJsonString(id);
    body["name"] = toJsonString(name);
    body["description"] = "";
    body["store_id"] = toJsonString(storeId);
    body["for_new_phone"] = m_productType == u"new"_s ? 1 : 0;
    if (isAccessory())
        body["is_accessory"] = 1;
    const SmartEntryServices services = m_services;
    const json::object reply = co_await services.post(u"/api/update-category.php"_s, body);
    clearCategoryReadCaches(services);
    co_return categoryReplyRecord(reply);
}

QCoro::Task<std::optional<json::object>> SmartEntryController::savePickerCategory(json::object category, bool editing,
                                                                                  bool isSubCategory, QString name,
                                                                                  json::object parent)
{
    using namespace smart_entry_category_maintenance;
    name = name.trimmed();
    if (name.isEmpty())
        co_return std::nullopt;
    QPointer<SmartEntryController> self(this);
    const SmartEntryServices services = m_services;
    const ResolvedAuthContext context = co_await services.resolveAuth();
    if (!self)
        co_return std::nullopt;
    const QString storeId = context.storeId.trimmed();
    if (storeId.isEmpty()) {
        Q_EMIT toastRequested(u"登录信息失效，请重新登录后再试"_s);
        co_return std::nullopt;
    }
    const QString action = editing ? u"保存"_s : u"添加"_s;
    const QString id = firstNonEmptyText(category, {"id", "category_id"}, EmptyTexts::blankOrNull);
    std::exception_ptr error;
    json::object reply;
    try {
        if (editing) {
            QCoro::Task<json::object> updating = requestUpdateCategory(id, name, storeId);
            reply = co_await std::move(updating);
        } else {
            QCoro::Task<json::object> adding =
                requestAddCategory(name, storeId,
                                   isSubCategory ? firstNonEmptyText(parent, {"id"}, EmptyTexts::blankOrNull) : QString());
            reply = co_await std::move(adding);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (error) {
        Q_EMIT toastRequested(userFacingActionErrorMessage(error, action));
        co_return std::nullopt;
    }
    json::object saved = mergedOver(category, reply);
    saved["id"] = toJsonString(
        firstNonEmptyText(QStringList{firstNonEmptyText(reply, {"id"}, EmptyTexts::blankOrNull),
                                      firstNonEmptyText(reply, {"category_id"}, EmptyTexts::blankOrNull), id}));
    const QString replyName = firstNonEmptyText(reply, {"name"}, EmptyTexts::blankOrNull);
    saved["name"] = toJsonString(replyName.isEmpty() ? name : replyName);
    if (isSubCategory) {
        saved["parent_id"] = toJsonString(firstNonEmptyText(parent, {"id"}, EmptyTexts::blankOrNull));
        saved["parent_name"] = toJsonString(firstNonEmptyText(parent, {"name"}, EmptyTexts::blankOrNull));
    }
    saved["for_new_phone"] = flag(reply, category, "for_new_phone", m_productType == u"new"_s ? 1 : 0);
    saved["is_accessory"] = flag(reply, category, "is_accessory", isAccessory() ? 1 : 0);
    if (firstNonEmptyText(saved, {"id"}, EmptyTexts::blankOrNull).isEmpty()) {
        // The backend may have created it all the same; without its id the tree cannot hold it.
        Q_EMIT toastRequested(userFacingActionErrorMessage(u"接口未返回分类ID"_s, action));
        co_return std::nullopt;
    }

    const QString savedId = firstNonEmptyText(saved, {"id"}, EmptyTexts::blankOrNull);
    const QString savedName = firstNonEmptyText(saved, {"name"}, EmptyTexts::blankOrNull);
    if (isSubCategory) {
        upsertSubCategoryLocally(parent, saved);
        if (m_selectedCategoryId == savedId) {
            m_selectedCategoryName = savedName;
            if (!isAccessory())
                setFieldText(SmartEntryField::model, savedName);
        }
    } else {
        upsertMainCategoryLocally(saved);
        const QString previousKey = smart_entry::normalizeCategoryName(
            firstNonEmptyText(category, {"name"}, EmptyTexts::blankOrNull));
        if (editing && !previousKey.isEmpty() && smart_entry::normalizeCategoryName(m_selectedParentName) == previousKey) {
            m_selectedParentName = savedName;
            if (!isAccessory() && smart_entry::normalizeCategoryName(text(SmartEntryField::brand)) == previousKey)
                setFieldText(SmartEntryField::brand, smart_entry::normalizeBrandDisplay(m_selectedParentName));
        }
    }
    Q_EMIT changed();
    Q_EMIT toastRequested(editing ? u"保存成功"_s : u"添加成功"_s);
    co_return saved;
}

void SmartEntryController::upsertMainCategoryLocally(const json::object &saved)
{
    using namespace smart_entry_category_maintenance;
    const QString id = firstNonEmptyText(saved, {"id", "category_id"}, EmptyTexts::blankOrNull);
    const QString name = firstNonEmptyText(saved, {"name", "category_name"}, EmptyTexts::blankOrNull);
    if (id.isEmpty() || name.isEmpty())
        return;
    const int byType = m_productType == u"new"_s ? 1 : 0;
    const int accessoryByType = isAccessory() ? 1 : 0;
    json::array categories;
    bool found = false;
    for (const json::value &value : m_categories) {
        const json::object &old = value.as_object();
        if (firstNonEmptyText(old, {"id"}, EmptyTexts::blankOrNull) != id) {
            categories.push_back(value);
            continue;
        }
        found = true;
        json::object copy = mergedOver(old, saved);
        copy["id"] = toJsonString(id);
        copy["name"] = toJsonString(name);
        copy["parent_id"] = "";
        copy["parent_name"] = "";
        copy["for_new_phone"] = flag(saved, old, "for_new_phone", byType);
        copy["is_accessory"] = flag(saved, old, "is_accessory", accessoryByType);
        copy["children"] = smart_entry::categoryChildren(old);
        categories.emplace_back(std::move(copy));
    }
    if (!found) {
        json::object record = saved;
        record["id"] = toJsonString(id);
        record["name"] = toJsonString(name);
        record["parent_id"] = "";
        record["parent_name"] = "";
        record["for_new_phone"] = flag(saved, {}, "for_new_phone", byType);
        record["is_accessory"] = flag(saved, {}, "is_accessory", accessoryByType);
        record["children"] = json::array();
        categories.emplace_back(std::move(record));
    }
    m_categories = std::move(categories);
    m_flatCategories = smart_entry::flattenCategories(m_categories);
}

void SmartEntryController::upsertSubCategoryLocally(const json::object &parent, const json::object &saved)
{
    using namespace smart_entry_category_maintenance;
    const QString parentId = firstNonEmptyText(parent, {"id"}, EmptyTexts::blankOrNull);
    const QString parentName = firstNonEmptyText(parent, {"name"}, EmptyTexts::blankOrNull);
    const QString id = firstNonEmptyText(saved, {"id", "category_id"}, EmptyTexts::blankOrNull);
    const QString name = firstNonEmptyText(saved, {"name", "category_name"}, EmptyTexts::blankOrNull);
    if (parentId.isEmpty() || id.isEmpty() || name.isEmpty())
        return;
    const int byType = m_productType == u"new"_s ? 1 : 0;
    const int accessoryByType = isAccessory() ? 1 : 0;
    const auto withChild = [&](const json::object &brand) {
        json::array children;
        bool replaced = false;
        for (const json::value &childValue : smart_entry::categoryChildren(brand)) {
            if (!childValue.is_object()
                || firstNonEmptyText(childValue.as_object(), {"id"}, EmptyTexts::blankOrNull) != id) {
                children.push_back(childValue);
                continue;
            }
            replaced = true;
            const json::object &child = childValue.as_object();
            json::object copy = mergedOver(child, saved);
            copy["id"] = toJsonString(id);
            copy["name"] = toJsonString(name);
            copy["parent_id"] = toJsonString(parentId);
            copy["parent_name"] = toJsonString(parentName);
            copy["for_new_phone"] = flag(saved, child, "for_new_phone", byType);
            copy["is_accessory"] = flag(saved, child, "is_accessory", accessoryByType);
            children.emplace_back(std::move(copy));
        }
        if (!replaced) {
            json::object record = saved;
            record["id"] = toJsonString(id);
            record["name"] = toJsonString(name);
            record["parent_id"] = toJsonString(parentId);
            record["parent_name"] = toJsonString(parentName);
            record["for_new_phone"] = flag(saved, brand, "for_new_phone", byType);
            record["is_accessory"] = flag(saved, brand, "is_accessory", accessoryByType);
            record["children"] = json::array();
            children.emplace_back(std::move(record));
        }
        json::object copy = brand;
        copy["children"] = std::move(children);
        return copy;
    };
    json::array categories;
    bool found = false;
    for (const json::value &value : m_categories) {
        if (firstNonEmptyText(value.as_object(), {"id"}, EmptyTexts::blankOrNull) == parentId) {
            found = true;
            categories.emplace_back(withChild(value.as_object()));
        } else {
            categories.push_back(value);
        }
    }
    if (!found) {
        // A brand the page's tree does not hold (the picker's copy): it comes along with just the new model.
        json::object brand = parent;
        brand["children"] = json::array();
        categories.emplace_back(withChild(brand));
    }
    m_categories = std::move(categories);
    m_flatCategories = smart_entry::flattenCategories(m_categories);
}

QCoro::Task<bool> SmartEntryController::deletePickerCategory(QString id, bool isSubCategory)
{
    QPointer<SmartEntryController> self(this);
    const SmartEntryServices services = m_services;
    const ResolvedAuthContext context = co_await services.resolveAuth();
    if (!self)
        co_return false;
    const QString storeId = context.storeId.trimmed();
    if (storeId.isEmpty()) {
        Q_EMIT toastRequested(u"登录信息失效，请重新登录后再试"_s);
        co_return false;
    }
    std::exception_ptr error;
    try {
        json::object body;
        body["id"] = toJsonString(id);
        body["store_id"] = toJsonString(storeId);
        co_await services.post(u"/api/delete-category.php"_s, body);
        clearCategoryReadCaches(services);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return !error;
    if (error) {
        Q_EMIT toastRequested(userFacingActionErrorMessage(error, u"删除"_s));
        co_return false;
    }
    deleteCategoryLocally(id, isSubCategory);
    Q_EMIT toastRequested(u"删除成功"_s);
    co_return true;
}

void SmartEntryController::deleteCategoryLocally(const QString &rawId, bool isSubCategory)
{
    using namespace smart_entry_category_maintenance;
    const QString id = rawId.trimmed();
    if (id.isEmpty())
        return;
    bool hit = false;
    json::array categories;
    if (isSubCategory) {
        hit = m_selectedCategoryId == id;
        for (const json::value &value : m_categories) {
            json::object brand = value.as_object();
            json::array children;
            for (const json::value &child : smart_entry::categoryChildren(brand)) {
                if (!child.is_object() || firstNonEmptyText(child.as_object(), {"id"}, EmptyTexts::blankOrNull) != id)
                    children.push_back(child);
            }
            brand["children"] = std::move(children);
            categories.emplace_back(std::move(brand));
        }
    } else {
        QSet<QString> removed{id};
        for (const json::value &value : m_categories) {
            if (firstNonEmptyText(value.as_object(), {"id"}, EmptyTexts::blankOrNull) != id)
                continue;
            for (const json::value &child : smart_entry::categoryChildren(value.as_object())) {
                const QString childId = child.is_object()
                    ? firstNonEmptyText(child.as_object(), {"id"}, EmptyTexts::blankOrNull)
                    : QString();
                if (!childId.isEmpty())
                    removed.insert(childId);
            }
        }
        hit = removed.contains(m_selectedCategoryId);
        for (const json::value &value : m_categories) {
            if (firstNonEmptyText(value.as_object(), {"id"}, EmptyTexts::blankOrNull) != id)
                categories.push_back(value);
        }
    }
    m_categories = std::move(categories);
    m_flatCategories = smart_entry::flattenCategories(m_categories);
    if (hit) {
        // The brand and model fields keep what the user sees; only the choice and its attributes go.
        m_selectedCategoryId.clear();
        m_selectedCategoryName.clear();
        m_selectedParentName.clear();
        m_categoryMatchStatus = u"待匹配"_s;
        m_categorySpecs = json::array();
        m_specLoadGeneration.invalidate();
        m_loadingSpecs = false;
        clearDynamicSpecTexts();
        forgetSuggestionOrders();
    }
    Q_EMIT changed();
}
