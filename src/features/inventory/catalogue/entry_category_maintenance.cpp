/*
 * Runs the add, edit and delete dialogs for brands and models as coroutines on the stock-in page.
 * Control goes from a prompt to a fresh look at the login state, then to the backend call, and
 * ends in reloadWithFocus, which loads the categories anew and selects the affected group. The
 * page may be destroyed during any wait, so its QPointer is tested after a co_await before the
 * page or its state is used again. Failures end up as an inline message in the page state, not as
 * exceptions for the caller.
 */
#include "features/inventory/catalogue/entry_category_maintenance.h"

#include "core/localization/composed_sentence.h"
#include "core/network/api_client.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "features/inventory/catalogue/entry_category_groups.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
namespace entry_category_maintenance {


// Holder of the replaceable text prompt. It is empty until setPromptsForTesting fills it, and
// empty means that the real dialog is shown.
EntryCategoryMaintenance::TextPromptFunction &textPrompt()
{
    static EntryCategoryMaintenance::TextPromptFunction prompt;
    return prompt;
}

EntryCategoryMaintenance::ConfirmFunction &confirmPrompt()
{
    static EntryCategoryMaintenance::ConfirmFunction confirm;
    return confirm;
}

// Whether the group has a model with this id or this name. An empty argument switches its test
// off, so a nameless model is not matched by an empty name. Callers pass the id trimmed and the
// name trimmed and in lower case, as the stored values are brought to that form here.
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
    // The pass is the outer loop, so a stronger key wins wherever its group stands. If the wanted
    // id belongs to the fourth group and the first group merely has the wanted name, pass 0
    // returns the fourth before names are looked at.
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
    // An unknown or empty selection falls back to the first group; with no groups at all the
    // answer is false.
    const EntryCategoryGroupSet &groups = s.categoryGroups;
    if (groups.empty())
        return false;
    return groups.isVirtual(groups.indexOf(s.selectedBrandId).value_or(0));
}

} // namespace entry_category_maintenance
} // namespace


// The replacements stay in force for the whole process until set again; passing empty functions
// brings the real dialogs back.
void EntryCategoryMaintenance::setPromptsForTesting(TextPromptFunction text, ConfirmFunction confirm)
{
    entry_category_maintenance::textPrompt() = std::move(text);
    entry_category_maintenance::confirmPrompt() = std::move(confirm);
}

QCoro::Task<std::optional<QString>> EntryCategoryMaintenance::askText(QPointer<InventoryOperationPage> page,
                                                                      EntryTextPrompt prompt)
{
    // A copy: the replaced prompt's captures live in it while the wait lasts.
    if (const TextPromptFunction replaced = entry_category_maintenance::textPrompt())
        co_return co_await replaced(page, std::move(prompt));
    co_return co_await showTextDialog(page, std::move(prompt));
}

// Like askText, works on a copy of the replacement, so that swapping it during the wait does not
// destroy the one still running.
QCoro::Task<bool> EntryCategoryMaintenance::confirm(QPointer<InventoryOperationPage> page, QString question)
{
    if (const ConfirmFunction replaced = entry_category_maintenance::confirmPrompt())
        co_return co_await replaced(page, std::move(question));
    co_return co_await showConfirmDialog(page, std::move(question));
}

// Gives the trimmed text the user confirmed, which is never empty. Cancelling, closing the dialog
// and losing the page during the wait all give nullopt.
QCoro::Task<std::optional<QString>> EntryCategoryMaintenance::showTextDialog(QPointer<InventoryOperationPage> page,
                                                                             EntryTextPrompt prompt)
{
    if (!page)
        co_return std::nullopt;
    auto *frame = new AppDialogFrame(page, prompt.title, QString(), true);
    frame->setObjectName(QStringLiteral("entryTextDialog"));
    // No message: the field follows the title.
    if (auto *message = frame->findChild<QLabel *>(QStringLiteral("appDialogMessage")))
        message->hide();
    auto *holder = new QWidget(frame->card());
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(28, 0, 28, 18);
    column->setSpacing(6);
    // Shown only when both label and value have text, so a missing brand name does not leave a
    // lone caption behind.
    if (!prompt.extraLabel.trimmed().isEmpty() && !prompt.extraValue.trimmed().isEmpty()) {
        auto *label = new QLabel(page->literal(prompt.extraLabel), holder);
        label->setStyleSheet(QStringLiteral("font-size: 12px; color: #6B7280;"));
        column->addWidget(label);
        // The value is the shop's own name of a brand: shown as it is.
        auto *value = new QLabel(prompt.extraValue, holder);
        value->setObjectName(QStringLiteral("entryTextDialogExtra"));
        // QLabel would otherwise detect markup by itself, and a name containing tags would be
        // rendered rather than shown as typed.
        value->setTextFormat(Qt::PlainText);
        value->setWordWrap(true);
        value->setStyleSheet(QStringLiteral("font-size: 14px; color: #111827;"));
        column->addWidget(value);
    }
    auto *field = new QLineEdit(holder);
    field->setObjectName(QStringLiteral("entryTextDialogField"));
    field->setPlaceholderText(page->literal(prompt.hint));
    field->setText(prompt.initialText);
    field->setMinimumHeight(38);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #D1D5DB; border-radius: 6px; padding: 0 8px;"
                                        " font-size: 14px; }"));
    column->addWidget(field);
    // Above the divider and the buttons.
    static_cast<QVBoxLayout *>(frame->card()->layout())->insertWidget(2, holder);
    QPushButton *cancel = frame->addAction(QStringLiteral("entryTextDialogCancel"), QStringLiteral("取消"),
                                           QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *ok = frame->addAction(QStringLiteral("entryTextDialogConfirm"), prompt.confirmLabel,
                                       QColor(0x57, 0x6B, 0x95), Qt::BottomRightCorner);
    // The caption is a label inside the button with its own colour, so disabling the button is not
    // enough to grey it. A missing label is tolerated.
    auto *okText = ok->findChild<QLabel *>(QStringLiteral("entryTextDialogConfirmText"));
    const auto follow = [field, ok, okText] {
        const bool enabled = !field->text().trimmed().isEmpty();
        ok->setEnabled(enabled);
        if (okText)
            okText->setStyleSheet(QStringLiteral("color: %1; font-size: 17px; font-weight: 400; background: transparent;")
                                           .arg(enabled ? QStringLiteral("#576B95") : QStringLiteral("#C0C4CC")));
    };
    // Called once by hand, because the initial text was set before the signal was connected.
    // Editing thus opens with the button enabled, and adding with it disabled.
    follow();
    QObject::connect(field, &QLineEdit::textChanged, frame, follow);
    // Shared by the click handler and the coroutine, so the text is taken before the dialog
    // finishes and the field need not be read after the wait.
    auto answer = std::make_shared<QString>();
    const auto accept = [frame, field, answer] {
        const QString text = field->text().trimmed();
        if (text.isEmpty())
            return;
        *answer = text;
        frame->done(QDialog::Accepted);
    };
    QObject::connect(cancel, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    QObject::connect(ok, &QPushButton::clicked, frame, accept);
    // Return in the field reaches the dialog, which presses its default button: the confirm button, and nothing
    // while that is disabled (never "取消", which a dialog would otherwise take as the first of its buttons).
    cancel->setAutoDefault(false);
    ok->setAutoDefault(false);
    ok->setDefault(true);
    // open() returns at once instead of running a nested event loop. DialogFinished is created
    // before control goes back to the event loop, so no click can finish the dialog ahead of it.
    frame->open();
    field->setFocus();
    DialogFinished finished(frame);
    const int result = co_await finished;
    if (!page || result != QDialog::Accepted || answer->isEmpty())
        co_return std::nullopt;
    co_return *answer;
}

QCoro::Task<bool> EntryCategoryMaintenance::showConfirmDialog(QPointer<InventoryOperationPage> page, QString question)
{
    if (!page)
        co_return false;
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("确认删除");
    options.message = question;
    options.confirmText = QStringLiteral("删除");
    options.barrierDismissible = true;
    const bool confirmed = co_await showAppConfirmDialog(page, options);
    // A confirmation that outlives its page counts as a refusal, so the caller does not go on to
    // delete.
    co_return confirmed && !page.isNull();
}

// Finds the new category's id in a reply that may wrap its payload in several `data` objects. The
// innermost one is asked first, then the top level; levels in between are not read. `{"id": "7",
// "data": {"data": {"id": "42"}}}` gives 42. An empty result means that no id was found, and the
// caller then has to rely on the name.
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

// Asks for a name and hands it to saveCategory. `isMain` chooses brand or model; `editing` holds
// the category to rename and is empty when adding.
QCoro::Task<void> EntryCategoryMaintenance::showCategoryDialog(QPointer<InventoryOperationPage> page, bool isMain,
                                                               std::optional<json::object> editing)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const bool accessory = page->route().isAccessoryEntry();
    // A model needs a brand to belong to. The accessory route is let through without one, because
    // saveCategory can still obtain a main category when the active group is virtual.
    if (!isMain && !accessory && s.selectedBrandId.trimmed().isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("请先选择品牌"); });
        co_return;
    }
    EntryTextPrompt prompt;
    prompt.title = isMain ? (editing ? QStringLiteral("编辑品牌") : QStringLiteral("添加品牌"))
                          : (editing ? QStringLiteral("编辑型号") : QStringLiteral("添加型号"));
    prompt.hint = isMain ? QStringLiteral("请输入品牌名称") : QStringLiteral("请输入型号名称");
    prompt.initialText = editing ? valueText(editing->if_contains("name")) : QString();
    prompt.confirmLabel = editing ? QStringLiteral("更新") : QStringLiteral("保存");
    if (!isMain) {
        prompt.extraLabel = QStringLiteral("所属品牌");
        prompt.extraValue = s.selectedBrandName;
    }
    const std::optional<QString> name = co_await askText(page, prompt);
    if (!page || !name || name->trimmed().isEmpty())
        co_return;
    auto save = saveCategory(page, editing, isMain, name->trimmed());
    co_await std::move(save);
}

// Sends the new or changed category, then reloads. For an added model the parent must be settled
// before the request; an edit sends just store, id and name, so it does not move the category to
// another parent.
QCoro::Task<void> EntryCategoryMaintenance::saveCategory(QPointer<InventoryOperationPage> page,
                                                         std::optional<json::object> editing, bool isMain, QString name)
{
    // Awaited before the state is touched; the reference `s` below points into the page and may be
    // taken only once the page is known to be alive.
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
        // A virtual group's id, such as "accessory-root", is made up on the device and means
        // nothing as a parent to the backend. A real main category has to be obtained first, and
        // its id is used instead.
        if (accessory && (parent == QLatin1String("accessory-root") || entry_category_maintenance::activeGroupIsVirtual(s))) {
            auto ensure = EntryOptionsLoader::ensureAccessoryMainCategory(page, storeId);
            parent = co_await std::move(ensure);
            if (!page)
                co_return;
        }
        // Either no brand is selected or no accessory main category could be obtained. Posting
        // anyway would create the model without a parent.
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
        // Passed on as the JSON value it arrived as, so a numeric id stays a number.
        post.body["id"] = editing->contains("id") ? editing->at("id") : json::value("");
    } else {
        if (!parent.isEmpty())
            post.body["parent_id"] = toJsonString(parent);
        const QString type = page->route().entryProductType(s.editProductType, s.productDetail);
        // The condition covers the whole left side: 1 only for a new phone outside the accessory
        // route, 0 in all other cases. On the accessory route the flags added below describe the
        // category.
        post.body["for_new_phone"] = !accessory && type == QLatin1String("new") ? 1 : 0;
        if (accessory) {
            post.body["is_accessory"] = 1;
            post.body["entry_type"] = "accessory";
        }
    }
    // Carries the exception out of the handler, so the message is built after the try block, where
    // the page is tested again.
    std::exception_ptr failure;
    try {
        const QString endpoint = editing ? QStringLiteral("/api/update-category.php") : QStringLiteral("/api/add-category.php");
        const json::object reply = co_await ApiClient::instance().post(endpoint, post);
        if (!page)
            co_return;
        // An edit has no new id to read, so its known id is used for the focus instead.
        const QString newId = editing ? QString() : extractCategoryId(reply);
        const QString editId = editing ? firstNonEmptyText(*editing, {"id"}, EmptyTexts::blankOrNull) : QString();
        QString groupId, groupName, childId, childName;
        // Works out what reloadWithFocus should look for. A brand is found by its own id, or by
        // name if the reply carried none. A model leads to its parent group: the parent just
        // posted when adding, the selected brand when editing. The model's id and name are the
        // fallback if that group is gone after the reload.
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
        // The success messages wait for the reload, so they appear with the new list in place. An
        // exception from the reload takes the same path as one from the post.
        auto reload = reloadWithFocus(page, childId, childName, groupId, groupName);
        co_await std::move(reload);
        if (page) {
            page->showTransientInlineMessage(QStringLiteral("分类保存成功"));
            AppToast::show(page, page->literal(QStringLiteral("分类保存成功")));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have closed while the request was failing; then there is nowhere to show the
    // message and the failure is dropped.
    if (failure && page) {
        const QString message = userFacingActionErrorMessage(failure, QStringLiteral("分类保存"));
        s.update([&] { s.inlineMessage = message; });
    }
}

// Asks first, then deletes and reloads. `category` is taken by value, so the id and name stay
// available across the waits even if the list it came from is replaced.
QCoro::Task<void> EntryCategoryMaintenance::confirmDelete(QPointer<InventoryOperationPage> page, bool isMain,
                                                          json::object category)
{
    if (!page)
        co_return;
    const QString question =
        isMain ? composeSentence(QStringLiteral("sentence.deleteMainCategory"), QStringLiteral("确定要删除主分类“{name}”吗？"),
                                 {{.name = QStringLiteral("name"), .text = valueText(category.if_contains("name"))}})
               : composeSentence(QStringLiteral("sentence.deleteSubCategory"), QStringLiteral("确定要删除子分类“{name}”吗？"),
                                 {{.name = QStringLiteral("name"), .text = valueText(category.if_contains("name"))}});
    const bool confirmed = co_await confirm(page, question);
    if (!confirmed || !page)
        co_return;
    // Resolved after the answer, so the store id is the one that applies when the request is sent,
    // not when the question was opened.
    const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    if (auth.storeId.trimmed().isEmpty()) {
        s.update([&] { s.inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试"); });
        co_return;
    }
    std::exception_ptr failure;
    // The body of the reply is not looked at: a post that returns without throwing counts as a
    // successful deletion.
    try {
        ApiPostOptions post;
        post.body["id"] = category.contains("id") ? category.at("id") : json::value("");
        post.body["store_id"] = toJsonString(auth.storeId.trimmed());
        (void)co_await ApiClient::instance().post(QStringLiteral("/api/delete-category.php"), post);
        if (!page)
            co_return;
        // Asks for the brand that is selected now, so deleting a model leaves the user in the same
        // group. If that brand was itself deleted, no group matches and the selection stays as the
        // reload left it.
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

// Reloads the categories and selects the group that best fits the given ids and names. Any of them
// may be empty; preferredGroup skips the empty ones.
QCoro::Task<void> EntryCategoryMaintenance::reloadWithFocus(QPointer<InventoryOperationPage> page, QString childId,
                                                            QString childName, QString groupId, QString groupName)
{
    // Both cached lists must go before the load starts, or it could be answered with the
    // categories from before the change.
    ApiClient::instance().clearCache(QStringLiteral("/api/get-categories.php"));
    ApiClient::instance().clearCache(QStringLiteral("/api/get-available-categories.php"));
    auto load = EntryOptionsLoader::bootstrap(page, 0, true);
    co_await std::move(load);
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const std::optional<std::size_t> found = entry_category_maintenance::preferredGroup(s.categoryGroups, childId, childName,
                                                                                      groupId, groupName);
    // Without a match, selection and search text are left untouched.
    if (!found)
        co_return;
    // Copied out before the update, so the selection does not depend on the group set while the
    // state is changing.
    const QString id = s.categoryGroups.id(*found).trimmed(), foundName = s.categoryGroups.name(*found).trimmed();
    s.update([&] {
        // An active search could hide the group being focused, so the keyword, its results and the
        // field are cleared together. The count of -1 can equal no real number of groups, which
        // marks the search cache as out of date.
        s.categoryKeyword.clear();
        s.categorySearchResults.reset();
        s.categorySearchResultsKeyword.clear();
        s.categorySearchCacheGroupCount = -1;
        s.categorySearch->setText(QString());
        s.selectedBrandId = id;
        s.selectedBrandName = foundName;
    });
}
