/*
 * Renames and deletes the attribute rows of a stock-in form and finds the hint texts shown in
 * them. A change to a row with a backend id resolves the login state, posts the request and
 * touches the form only after the post returned without throwing; a row known to the form alone
 * skips the request. Both kinds end in renameRow or dropRow, which build the new row list first
 * and install it inside a state update. The page is held by a QPointer and tested again after a
 * wait, since it can be destroyed while the coroutine is suspended.
 */
#include "features/inventory/catalogue/entry_spec_maintenance.h"

#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/product/product_display.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/catalogue/entry_category_maintenance.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

namespace {
namespace entry_spec_maintenance {

// This case-sensitive prefix test alone decides between a change in the form and a request:
// "actual_x" stays local, "42" goes to the backend.
bool isLocalOnly(const QString &id)
{
    return id.startsWith(QLatin1String("actual_"));
}

// The rows without those of `id`, and its value released.
void dropRow(InventoryOperationState &s, const QString &id)
{
    // The remaining rows are gathered outside the update so that the state changes in one step. If
    // several rows carry the id, they all go.
    json::array kept;
    for (const json::value &row : s.specRows) {
        if (memberText(row.as_object(), "id") != id)
            kept.push_back(row);
    }
    s.update([&] {
        s.specRows = std::move(kept);
        s.manualSpecIds.remove(id);
        // take() removes the entry from the map before the value is released, so a later lookup by
        // this id cannot meet the dying object. deleteLater leaves the destruction to the event
        // loop, so a pointer in use right now stays valid for the moment.
        if (InventoryTextValue *value = s.specControllers.take(id))
            value->deleteLater();
    });
}

// Name, field key and placeholder change together because the last two are derived from the name.
// The id stays as it is, and with it the typed value, which specControllers holds under that id.
void renameRow(InventoryOperationState &s, const QString &id, const QString &name)
{
    json::array rows;
    for (const json::value &value : s.specRows) {
        json::object row = value.as_object();
        if (memberText(row, "id") == id) {
            row["name"] = toJsonString(name);
            row["fieldKey"] = toJsonString(productSpecificationFieldKey(name));
            row["placeholder"] = toJsonString(EntrySpecMaintenance::placeholderFor(name));
            // A label the backend gave wins over the name; the new name is the label now.
            row.erase("displayName");
        }
        rows.emplace_back(std::move(row));
    }
    // The new field key can carry another display rank, so the list is sorted again: a row whose
    // key becomes "storage" moves up from rank 90 to rank 3.
    const json::array sorted = EntrySpecRows::sortedCategorySpecs(rows);
    s.update([&] { s.specRows = sorted; });
}

} // namespace entry_spec_maintenance
} // namespace

// The lookup goes by field key, so names that map to one key share an example. An unlisted key
// gives "", which sends hintText on to its generic sentence.
QString EntrySpecMaintenance::placeholderFor(const QString &name)
{
    static const QHash<QString, QString> byKey = {
        {QStringLiteral("model"), QStringLiteral("如15")},          {QStringLiteral("color"), QStringLiteral("如黑色")},
        {QStringLiteral("storage"), QStringLiteral("如256GB")},     {QStringLiteral("condition"), QStringLiteral("如99新")},
        {QStringLiteral("battery"), QStringLiteral("如100%")},      {QStringLiteral("version"), QStringLiteral("如国行")},
        {QStringLiteral("repair_status"), QStringLiteral("如无拆无修")}, {QStringLiteral("network"), QStringLiteral("如全网通")},
    };
    return byKey.value(productSpecificationFieldKey(name));
}

QString EntrySpecMaintenance::hintText(const json::object &row)
{
    const QString key = productSpecificationFieldKey(json::value(row));
    // Model and repair status return before the row's own texts are read, so a placeholder from
    // the backend cannot replace these two hints.
    if (key == QLatin1String("model"))
        return QStringLiteral("如15");
    if (key == QLatin1String("repair_status"))
        return QStringLiteral("如无拆无修");
    // The first text that is not blank wins: a placeholder of spaces is passed over for the row's
    // "hint".
    for (const std::string_view own : {"placeholder", "hint", "spec_value"}) {
        const QString text = memberText(row, own).trimmed();
        if (!text.isEmpty())
            return text;
    }
    const QString label = EntrySpecRows::displayName(row);
    const QString example = placeholderFor(label);
    return example.isEmpty() ? composeSentence(QStringLiteral("sentence.enterValue"), QStringLiteral("请输入{name}"),
                                               {{.name = QStringLiteral("name"), .text = label, .clientWords = true}})
                             : example;
}

// The routes are tested from strict to loose: batch entry offers only rows without a field key,
// accessory entry and product edit protect three identity fields, and the remaining routes protect
// the model row alone.
bool EntrySpecMaintenance::canEdit(const InventoryOperationPage &page, const json::object &row)
{
    const QString key = productSpecificationFieldKey(json::value(row));
    if (page.route().isBatchEntry())
        return key.isEmpty();
    if (page.route().isAccessoryEntry() || page.route().isProductEdit())
        return key != QLatin1String("product_name") && key != QLatin1String("brand") && key != QLatin1String("model");
    return key != QLatin1String("model");
}

// `editing` chooses the flow: with a row the answer goes to renameSpec, without one to
// EntrySpecRows::saveEntrySpec. No answer and a blank answer both end quietly, with no message and
// no change.
QCoro::Task<void> EntrySpecMaintenance::showSpecDialog(QPointer<InventoryOperationPage> page,
                                                       std::optional<json::object> editing)
{
    if (!page)
        co_return;
    EntryTextPrompt prompt;
    prompt.title = editing ? QStringLiteral("编辑规格") : QStringLiteral("添加规格");
    prompt.hint = QStringLiteral("请输入规格名称");
    prompt.confirmLabel = editing ? QStringLiteral("保存") : QStringLiteral("添加");
    prompt.initialText = editing ? EntrySpecRows::displayName(*editing) : QString();
    const std::optional<QString> typed = co_await EntryCategoryMaintenance::askText(page, prompt);
    if (!page || !typed || typed->trimmed().isEmpty())
        co_return;
    if (editing) {
        auto rename = renameSpec(page, *editing, typed->trimmed());
        co_await std::move(rename);
    } else {
        auto add = EntrySpecRows::saveEntrySpec(page, typed->trimmed());
        co_await std::move(add);
    }
}

// The row and the name are taken by value, so they live in the coroutine frame and stay valid
// across the waits, whatever the caller does with its own copies.
QCoro::Task<void> EntrySpecMaintenance::renameSpec(QPointer<InventoryOperationPage> page, json::object row, QString name)
{
    if (!page)
        co_return;
    // The state is reached through the page, so after a wait this reference may be used only
    // behind a fresh test of `page`.
    InventoryOperationState &s = page->state();
    const QString id = memberText(row, "id");
    // The row's own id is skipped, so saving it under its present name is not a duplicate of
    // itself. The check stands before the local-only branch and therefore covers both kinds of
    // row.
    if (EntrySpecRows::hasDuplicateSpecName(s, name, id)) {
        s.update([&] { s.inlineMessage = QStringLiteral("规格已存在"); });
        co_return;
    }
    if (entry_spec_maintenance::isLocalOnly(id)) {
        entry_spec_maintenance::renameRow(s, id, name);
        page->showTransientInlineMessage(QStringLiteral("规格保存成功"));
        co_return;
    }
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    const QString storeId = auth.storeId.trimmed();
    // The category a row came from goes first, because loadCategorySpecs also brings in rows of
    // the parent category and stamps them with the parent's id. A row without that stamp falls
    // back to the category new attributes are added to.
    const QString categoryId = firstNonEmptyText(QStringList{memberText(row, "sourceCategoryId").trimmed(),
                                                             EntrySpecRows::specTargetCategoryId(*page)},
                                                 EmptyTexts::blankOrNull);
    if (storeId.isEmpty() || categoryId.isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("请先选择分类后再操作规格"); });
        co_return;
    }
    ApiPostOptions post;
    // The id goes back as the backend gave it (number or text).
    post.body["id"] = row.contains("id") ? row.at("id") : json::value(toJsonString(id));
    post.body["category_id"] = toJsonString(categoryId);
    post.body["store_id"] = toJsonString(storeId);
    post.body["name"] = toJsonString(name);
    // The description repeats the name, just as saveEntrySpec sends it when the attribute is
    // added.
    post.body["description"] = toJsonString(name);
    std::exception_ptr failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/update-spec.php"), post);
    } catch (...) {
        // The exception is kept rather than handled here, so the page test below comes before any
        // use of the state on success and on failure alike.
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("规格保存"));
        s.update([&] { s.inlineMessage = message; });
        co_return;
    }
    // The row changes last, so a failed request leaves the old name in the form.
    entry_spec_maintenance::renameRow(s, id, name);
    page->showTransientInlineMessage(QStringLiteral("规格保存成功"));
}

QCoro::Task<void> EntrySpecMaintenance::confirmDelete(QPointer<InventoryOperationPage> page, json::object row)
{
    if (!page)
        co_return;
    const QString question = composeSentence(QStringLiteral("sentence.deleteAttribute"), QStringLiteral("确定要删除规格“{name}”吗？"),
                                             {{.name = QStringLiteral("name"), .text = EntrySpecRows::displayName(row)}});
    // The question comes before the local-only branch, so rows that exist in the form alone are
    // confirmed as well.
    const bool confirmed = co_await EntryCategoryMaintenance::confirm(page, question);
    if (!confirmed || !page)
        co_return;
    InventoryOperationState &s = page->state();
    const QString id = memberText(row, "id");
    if (entry_spec_maintenance::isLocalOnly(id)) {
        entry_spec_maintenance::dropRow(s, id);
        page->showTransientInlineMessage(QStringLiteral("规格删除成功"));
        co_return;
    }
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    const QString storeId = auth.storeId.trimmed();
    // A deletion names the attribute by id and store, so no category has to be chosen for it; only
    // the store id can stop it here.
    if (storeId.isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试"); });
        co_return;
    }
    ApiPostOptions post;
    post.body["id"] = row.contains("id") ? row.at("id") : json::value(toJsonString(id));
    post.body["store_id"] = toJsonString(storeId);
    std::exception_ptr failure;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-spec.php"), post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!page)
        co_return;
    if (failure) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("规格删除"));
        s.update([&] { s.inlineMessage = message; });
        co_return;
    }
    // dropRow also releases the typed value, so it runs only after the backend has accepted the
    // deletion; after a failure the row and its text are still there.
    entry_spec_maintenance::dropRow(s, id);
    page->showTransientInlineMessage(QStringLiteral("规格删除成功"));
}
