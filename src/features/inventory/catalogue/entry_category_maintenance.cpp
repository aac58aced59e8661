#include "features/inventory/catalogue/entry_category_maintenance.h"

#include "core/network/api_client.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
namespace entry_category_maintenance {


EntryCategoryMaintenance::TextPromptFunction &textPrompt()
{
    static EntryCategoryMaintenance::TextPromptFunction prompt = [](InventoryOperationPage &page,
                                                                    const EntryTextPrompt &p) -> std::optional<QString> {
        QString label = page.literal(p.hint);
        if (!p.extraLabel.trimmed().isEmpty() && !p.extraValue.trimmed().isEmpty())
            label = page.literal(p.extraLabel) + QStringLiteral(": ") + p.extraValue + QLatin1Char('\n') + label;
        bool accepted = false;
        const QString text = QInputDialog::getText(&page, page.literal(p.title), label, QLineEdit::Normal,
                                                   p.initialText, &accepted);
        if (!accepted || text.trimmed().isEmpty())
            return std::nullopt;
        return text.trimmed();
    };
    return prompt;
}

EntryCategoryMaintenance::ConfirmFunction &confirmPrompt()
{
    static EntryCategoryMaintenance::ConfirmFunction confirm = [](InventoryOperationPage &page, const QString &question) {
        QMessageBox box(QMessageBox::Question, page.literal(QStringLiteral("确认删除")), question, QMessageBox::NoButton, &page);
        box.addButton(page.literal(QStringLiteral("取消")), QMessageBox::RejectRole);
        QAbstractButton *remove = box.addButton(page.literal(QStringLiteral("删除")), QMessageBox::DestructiveRole);
        box.exec();
        return box.clickedButton() == remove;
    };
    return confirm;
}

bool holdsChild(const EntryCategoryGroupSet &groups, std::size_t group, const QString &id, const QString &lowerName)
{
    for (std::size_t i = 0; i < groups.childCount(group); ++i) {
        if ((!id.isEmpty() && groups.childId(group, i).trimmed() == id)
            || (!lowerName.isEmpty() && groups.childName(group, i).trimmed().toLower() == lowerName))
            return true;
    }
    return false;
}

// The group to bring to the front after a reload: by group id, by model id, by group name, by model name.
std::optional<std::size_t> preferredGroup(const EntryCategoryGroupSet &groups, const QString &childId,
                                          const QString &childName, const QString &groupId, const QString &groupName)
{
    const QString gid = groupId.trimmed(), cid = childId.trimmed();
    const QString gname = groupName.trimmed().toLower(), cname = childName.trimmed().toLower();
    for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const QString id = groups.id(g).trimmed();
            const bool hit = (pass == 0 && !gid.isEmpty() && id == gid)
                             || (pass == 1 && !cid.isEmpty() && (id == cid || holdsChild(groups, g, cid, QString())))
                             || (pass == 2 && !gname.isEmpty() && groups.name(g).trimmed().toLower() == gname)
                             || (pass == 3 && !cname.isEmpty() && holdsChild(groups, g, QString(), cname));
            if (hit)
                return g;
        }
    }
    return std::nullopt;
}

// Whether the active group (the selected one, else the first) exists only on this device.
bool activeGroupIsVirtual(const InventoryOperationState &s)
{
    const EntryCategoryGroupSet &groups = s.categoryGroups;
    if (groups.empty())
        return false;
    return groups.isVirtual(groups.indexOf(s.selectedBrandId).value_or(0));
}

} // namespace entry_category_maintenance
} // namespace


void EntryCategoryMaintenance::setPromptsForTesting(TextPromptFunction text, ConfirmFunction confirm)
{
    entry_category_maintenance::textPrompt() = std::move(text);
    entry_category_maintenance::confirmPrompt() = std::move(confirm);
}

std::optional<QString> EntryCategoryMaintenance::askText(InventoryOperationPage &page, const EntryTextPrompt &prompt)
{
    return entry_category_maintenance::textPrompt()(page, prompt);
}

bool EntryCategoryMaintenance::confirm(InventoryOperationPage &page, const QString &question)
{
    return entry_category_maintenance::confirmPrompt()(page, question);
}

QString EntryCategoryMaintenance::extractCategoryId(const json::object &reply)
{
    const json::object *inner = nullptr;
    for (const json::object *level = memberObject(reply, "data"); level; level = memberObject(*level, "data"))
        inner = level;
    const QString nested = inner
        ? firstNonEmptyText(*inner, {"id", "category_id", "categoryId"}, EmptyTexts::blankOrNull)
        : QString();
    return firstNonEmptyText({nested,
                              firstNonEmptyText(reply, {"id", "category_id", "categoryId"}, EmptyTexts::blankOrNull)},
                             EmptyTexts::blankOrNull);
}

QCoro::Task<void> EntryCategoryMaintenance::showCategoryDialog(QPointer<InventoryOperationPage> page, bool isMain,
                                                               std::optional<json::object> editing)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const bool accessory = page->route().isAccessoryEntry();
    if (!isMain && !accessory && s.selectedBrandId.trimmed().isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("请先选择品牌"); });
        co_return;
    }
    const QString word = isMain ? QStringLiteral("品牌") : QStringLiteral("型号");
    EntryTextPrompt prompt;
    prompt.title = (editing ? QStringLiteral("编辑") : QStringLiteral("添加")) + word;
    prompt.hint = QStringLiteral("请输入") + word + QStringLiteral("名称");
    prompt.initialText = editing ? valueText(editing->if_contains("name")) : QString();
    prompt.confirmLabel = editing ? QStringLiteral("更新") : QStringLiteral("保存");
    if (!isMain) {
        prompt.extraLabel = QStringLiteral("所属品牌");
        prompt.extraValue = s.selectedBrandName;
    }
    const std::optional<QString> name = entry_category_maintenance::textPrompt()(*page, prompt);
    if (!page || !name || name->trimmed().isEmpty())
        co_return;
    auto save = saveCategory(page, editing, isMain, name->trimmed());
    co_await std::move(save);
}

QCoro::Task<void> EntryCategoryMaintenance::saveCategory(QPointer<InventoryOperationPage> page,
                                                         std::optional<json::object> editing, bool isMain, QString name)
{
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const QString storeId = auth.storeId.trimmed();
    if (storeId.isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试"); });
        co_return;
    }
    const bool accessory = page->route().isAccessoryEntry();
    QString parent;
    if (!editing && !isMain) {
        parent = s.selectedBrandId.trimmed();
        if (accessory && (parent == QLatin1String("accessory-root") || entry_category_maintenance::activeGroupIsVirtual(s))) {
            auto ensure = EntryOptionsLoader::ensureAccessoryMainCategory(page, storeId);
            parent = co_await std::move(ensure);
            if (!page)
                co_return;
        }
        if (parent.isEmpty()) {
            s.update([&] {
                s.inlineMessage = accessory ? QStringLiteral("配件分类初始化失败，请稍后再试") : QStringLiteral("请先选择品牌");
            });
            co_return;
        }
    }
    ApiPostOptions post;
    post.body["store_id"] = toJsonString(storeId);
    post.body["name"] = toJsonString(name);
    if (editing) {
        post.body["id"] = editing->contains("id") ? editing->at("id") : json::value("");
    } else {
        if (!parent.isEmpty())
            post.body["parent_id"] = toJsonString(parent);
        const QString type = page->route().entryProductType(s.editProductType, s.productDetail);
        post.body["for_new_phone"] = !accessory && type == QLatin1String("new") ? 1 : 0;
        if (accessory) {
            post.body["is_accessory"] = 1;
            post.body["entry_type"] = "accessory";
        }
    }
    std::exception_ptr failure;
    try {
        const QString endpoint = editing ? QStringLiteral("/api/update-category.php") : QStringLiteral("/api/add-category.php");
        const json::object reply = co_await ApiClient::instance().post(endpoint, post);
        if (!page)
            co_return;
        const QString newId = editing ? QString() : extractCategoryId(reply);
        const QString editId = editing ? firstNonEmptyText(*editing, {"id"}, EmptyTexts::blankOrNull) : QString();
        QString groupId, groupName, childId, childName;
        if (isMain) {
            groupId = firstNonEmptyText({editing ? editId : newId, editId}, EmptyTexts::blankOrNull);
            groupName = name;
        } else {
            groupId = firstNonEmptyText({parent, s.selectedBrandId}, EmptyTexts::blankOrNull);
            groupName = firstNonEmptyText({s.selectedBrandName,
                                           editing ? memberText(*editing, "parent_name").trimmed() : QString()},
                                          EmptyTexts::blankOrNull);
            childId = newId;
            childName = name;
        }
        auto reload = reloadWithFocus(page, childId, childName, groupId, groupName);
        co_await std::move(reload);
        if (page) {
            page->showTransientInlineMessage(QStringLiteral("分类保存成功"));
            AppToast::show(page, page->literal(QStringLiteral("分类保存成功")));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && page) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("分类保存"));
        s.update([&] { s.inlineMessage = message; });
    }
}

QCoro::Task<void> EntryCategoryMaintenance::confirmDelete(QPointer<InventoryOperationPage> page, bool isMain,
                                                          json::object category)
{
    if (!page)
        co_return;
    const QString question = (isMain ? QStringLiteral("确定要删除主分类“") : QStringLiteral("确定要删除子分类“"))
                             + valueText(category.if_contains("name")) + QStringLiteral("”吗？");
    if (!entry_category_maintenance::confirmPrompt()(*page, question) || !page)
        co_return;
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    if (auth.storeId.trimmed().isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试"); });
        co_return;
    }
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["id"] = category.contains("id") ? category.at("id") : json::value("");
        post.body["store_id"] = toJsonString(auth.storeId.trimmed());
        (void)co_await ApiClient::instance().post(QStringLiteral("/api/delete-category.php"), post);
        if (!page)
            co_return;
        auto reload = reloadWithFocus(page, QString(), QString(), s.selectedBrandId, QString());
        co_await std::move(reload);
        if (page)
            page->showTransientInlineMessage(QStringLiteral("分类删除成功"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && page) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("分类删除"));
        s.update([&] { s.inlineMessage = message; });
    }
}

QCoro::Task<void> EntryCategoryMaintenance::reloadWithFocus(QPointer<InventoryOperationPage> page, QString childId,
                                                            QString childName, QString groupId, QString groupName)
{
    ApiClient::instance().clearCache(QStringLiteral("/api/get-categories.php"));
    ApiClient::instance().clearCache(QStringLiteral("/api/get-available-categories.php"));
    auto load = EntryOptionsLoader::bootstrap(page, 0, true);
    co_await std::move(load);
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const std::optional<std::size_t> found = entry_category_maintenance::preferredGroup(s.categoryGroups, childId, childName,
                                                                                      groupId, groupName);
    if (!found)
        co_return;
    const QString id = s.categoryGroups.id(*found).trimmed(), foundName = s.categoryGroups.name(*found).trimmed();
    s.update([&] {
        s.categoryKeyword.clear();
        s.categorySearchResults.reset();
        s.categorySearchResultsKeyword.clear();
        s.categorySearchCacheGroupCount = -1;
        s.categorySearch->setText(QString());
        s.selectedBrandId = id;
        s.selectedBrandName = foundName;
    });
}
