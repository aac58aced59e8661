/*
 * Takes a stock-in from its submit button to the server and then on to the next page.
 * canSubmitEntry guards both the button and submitEntry, which sets busy, resolves user and store,
 * copies the form through bodyInput and posts an edit or a new entry; a new entry may then be
 * published by publishCreatedInventory. The page can be closed while a request runs, so it is held
 * in a QPointer and tested again after waiting. Once the server has accepted, the refresh flags
 * are stored even without the page, while messages and navigation are dropped.
 */
#include "features/inventory/entry/entry_submission.h"


#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/product_preview_payload.h"
#include "core/routing/entry_success_navigation.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "features/inventory/catalogue/entry_spec_rows.h"
#include "features/inventory/entry/entry_batch.h"
#include "features/inventory/entry/entry_batch_form.h"
#include "features/inventory/entry/entry_forms.h"
#include "features/inventory/entry/entry_submit_rules.h"
#include "features/inventory/entry/entry_suggestions.h"
#include "features/inventory/inventory_edit_handoff.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
namespace entry_submission {

// The static is returned by reference, so setAlertForTesting and showAlert work on the same
// function. It starts empty, which means the real dialog, and a replacement stays until an empty
// function is set again.
EntrySubmission::AlertFunction &alertOverride()
{
    static EntrySubmission::AlertFunction alert;
    return alert;
}

// Arguments are taken by value because a coroutine may still need them after its caller has moved
// on. With an override in place, the call is made and nothing is waited for.
QCoro::Task<void> showAlert(QPointer<InventoryOperationPage> page, QString title, QString text)
{
    if (!page)
        co_return;
    if (const EntrySubmission::AlertFunction &alert = alertOverride()) {
        alert(*page, title, text);
        co_return;
    }
    const QString button = page->translate(u"inventory.entry.known"_s, u"知道了"_s);
    co_await showAppAlertDialog(page.data(), button, text, title);
}

// The outcome is returned as text: empty for success, otherwise a sentence naming the step. An
// exception from the post is not passed on, so a failed publication does not look like a failed
// stock-in.
QCoro::Task<QString> publishOne(QString endpoint, json::object body, QString step)
{
    std::exception_ptr failure;
    try {
        ApiPostOptions options;
        options.body = std::move(body);
        co_await ApiClient::instance().post(endpoint, std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    co_return failure ? stepFailureSentence(step, entry_submit::errorMessage(failure)) : QString();
}

// Shared ownership keeps the list alive until the last request using it has ended, whatever
// becomes of the caller.
QCoro::Task<void> publishInto(std::shared_ptr<QStringList> failures, QString endpoint, json::object body, QString step)
{
    const QString line = co_await publishOne(std::move(endpoint), std::move(body), std::move(step));
    if (!line.isEmpty())
        failures->append(line);
}

// The product handed to the inventory lists after an accessory edit.
json::object editHandoffProduct(const QStringList &images, const json::object &changes, const json::object &base,
                                const QString &productIdField)
{
    // The product is built in layers: a preview of the old product, four flags carried over from
    // it where present, then the changes. With is_listed 1 in the old product and 0 in the
    // changes, the result is 0.
    json::object product = buildProductPreviewPayload(base);
    for (std::string_view key : {"is_accessory", "is_listed", "is_published_tonghangquan", "server_display_item"})
        if (const json::value *value = base.if_contains(key))
            product[key] = *value;
    for (const auto &entry : changes)
        product[entry.key()] = entry.value();
    // The changes are asked for an id first, then the merged product, and the form's field last.
    // The one result is written to both keys below, so they cannot disagree.
    const QString id = firstNonEmptyText(
        {valueText(changes.if_contains("product_id")), valueText(changes.if_contains("id")),
         valueText(product.if_contains("product_id")), valueText(product.if_contains("id")), productIdField},
        EmptyTexts::blankOrNull);
    product["id"] = toJsonString(id);
    product["product_id"] = toJsonString(id);
    json::array list;
    for (const QString &url : images)
        list.emplace_back(toJsonString(url));
    // All three picture keys are set from the same list after the merge, so they replace any
    // picture data brought in by the changes. Without pictures, `image` is an empty text.
    product["images"] = list;
    product["photos"] = entry_submit::photoEntries(images);
    product["image"] = toJsonString(images.isEmpty() ? QString() : images.first());
    return product;
}

// The first unmet condition decides the wording: no category yet, then incomplete details, then
// the action itself. The text is returned untranslated, and the bottom bar passes it through
// literal.
QString submitLabel(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    if (page.route().isAccessoryEntry() && s.entryStep != 2)
        return u"请选择分类"_s;
    if (!EntrySubmission::canSubmitEntry(page))
        return u"请先完善必填信息"_s;
    return page.route().isAccessoryEdit() ? u"保存修改"_s : u"确认入库"_s;
}

QPushButton *yellowButton(const QString &text, int height)
{
    auto *button = new QPushButton(text);
    button->setFixedHeight(height);
    button->setCursor(Qt::PointingHandCursor);
    // The radius is half the height, which rounds the ends fully: 22 for a height of 44, 24 for
    // 48.
    button->setStyleSheet(u"QPushButton { background: #FFC300; color: #1F2329; border: none; border-radius: %1px;"
                          " font-size: 16px; font-weight: 700; }"
                          " QPushButton:disabled { background: #FFE8A3; color: #8A7A4A; }"_s.arg(height / 2));
    return button;
}

} // namespace entry_submission
} // namespace

void EntrySubmission::setAlertForTesting(AlertFunction alert)
{
    entry_submission::alertOverride() = std::move(alert);
}

// Only reads state, so the bar can call it on each change of text and submitEntry can call it
// again just before sending.
bool EntrySubmission::canSubmitEntry(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    // In batch entry the pending items are all that counts; the rules for a single item below do
    // not apply.
    if (page.route().isBatchEntry())
        return !s.pendingBatchItems.empty();
    // Until the specs have loaded without failure, it is not known which rows are required, so the
    // form cannot count as complete.
    if (s.specsLoading || !s.specsLoaded || s.specsLoadFailed)
        return false;
    if (s.selectedCategoryId.trimmed().isEmpty())
        return false;
    // A text that yields no number counts as 0 and fails just as 0 or -5 would, while 0.01 is
    // enough.
    if (inventory_operation::parseDoubleText(s.costPrice->text()).value_or(0) <= 0)
        return false;
    bool ok = false;
    // Whole numbers only: "2" passes, while "2.5", an empty text, "0" and a number too large for
    // int do not.
    const int quantity = s.quantity->trimmed().toInt(&ok);
    if (!ok || quantity <= 0)
        return false;
    if (!EntrySpecRows::requiredSpecsFilled(page))
        return false;
    return !page.route().isAccessoryEntry() || !s.name->trimmed().isEmpty();
}

// May return null: a form that is neither batch nor accessory has no bar before step 2. The
// accessory form shows its bar in both steps, with submit disabled until step 2.
QWidget *EntrySubmission::entryBottomBar(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    const InventoryOperationRoute &route = page.route();
    QPointer<InventoryOperationPage> self(&page);
    // The batch route's bar is the batch form's own.
    if (route.isBatchEntry())
        return EntryBatchForm::bottomBar(page);
    const bool accessory = route.isAccessoryEntry();
    if (!accessory && s.entryStep != 2)
        return nullptr;
    auto *bar = new QWidget(&page);
    bar->setObjectName(u"entryBottomBar"_s);
    bar->setStyleSheet(u"QWidget#entryBottomBar { background: #FFFFFF; border-top: 1px solid #EEEEEE; }"_s);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 14);
    row->setSpacing(10);
    const int height = accessory ? 44 : 48;
    // An accessory being edited gets no way back to the categories from this bar.
    if (accessory && s.entryStep == 2 && !route.isAccessoryEdit()) {
        auto *back = new QPushButton(page.literal(u"返回"_s), bar);
        back->setObjectName(u"entryBackToCategories"_s);
        back->setFixedHeight(height);
        back->setEnabled(!s.busy);
        back->setStyleSheet(u"QPushButton { background: #FFFFFF; border: 1px solid #D5D8DD; border-radius: 22px; color: #555555;"
                            " font-size: 15px; }"_s);
        QObject::connect(back, &QPushButton::clicked, back, [self] {
            if (self)
                EntryForms::returnToEntryStepOne(*self);
        });
        row->addWidget(back, 1);
    }
    auto *submit = entry_submission::yellowButton(QString(), height);
    submit->setObjectName(u"entrySubmit"_s);
    // Beside the back button, submit takes two of three parts of the width; alone it takes all of
    // it. The count is read before submit itself is added.
    row->addWidget(submit, row->count() > 0 ? 2 : 1);
    // The label and the enabled state follow the typing without a rebuild of the page.
    const auto refresh = [self, submit] {
        if (!self)
            return;
        const InventoryOperationState &state = self->state();
        submit->setText(state.busy ? u"···"_s : self->literal(entry_submission::submitLabel(*self)));
        submit->setEnabled(state.entryStep == 2 && !state.busy && canSubmitEntry(*self));
    };
    refresh();
    // The button is the context object, so these connections end with it. Controllers that outlive
    // the bar would otherwise keep calling a refresh for a deleted button.
    for (InventoryTextValue *value : s.entryFormControllers())
        QObject::connect(value, &InventoryTextValue::textChanged, submit, refresh);
    // Spec rows are followed too, because requiredSpecsFilled is part of canSubmitEntry.
    for (InventoryTextValue *value : s.specControllers)
        QObject::connect(value, &InventoryTextValue::textChanged, submit, refresh);
    QObject::connect(submit, &QPushButton::clicked, submit, [self] {
        if (self)
            startDetached(submitEntry(self), u"submit stock-in"_s);
    });
    return bar;
}

// Gathers what the body builders need without changing the page. Prices and quantity are handed
// over as typed; no number is parsed here.
EntryBodyInput EntrySubmission::bodyInput(const InventoryOperationPage &page, const QString &storeId, const QString &userId)
{
    const InventoryOperationState &s = page.state();
    const json::object userInfo = AppStorage::userInfo().value_or(json::object());
    EntryBodyInput in;
    in.storeId = storeId;
    in.categoryId = s.selectedCategoryId;
    in.supplierId = s.selectedSupplierId;
    in.supplierName = s.selectedSupplierName;
    // The chosen category's name comes first, and the name in the loaded product fills in when
    // there is none.
    in.categoryName = firstNonEmptyText({s.selectedCategoryName,
                                         valueText(s.productDetail.if_contains("category_name"))},
                                        EmptyTexts::blankOrNull);
    in.selectedBrandName = s.selectedBrandName;
    in.brandField = s.brand->trimmed();
    in.nameField = s.name->trimmed();
    in.productIdField = s.productId->trimmed();
    in.productType = page.route().entryProductType(s.editProductType, s.productDetail);
    in.imei = s.imei->text();
    in.remark = s.remark->text();
    in.costText = s.costPrice->text();
    in.peerText = s.peerPrice->text();
    in.retailText = s.retailPrice->text();
    in.quantityText = s.quantity->text();
    in.operatorId = entry_submit::entryOperatorId(userInfo, userId);
    in.operatorName = entry_submit::entryOperatorName(userInfo);
    in.publishToTonghangquan = s.publishToTonghangquan;
    in.publishToShop = s.publishToShop;
    in.images = s.entryImages;
    in.fields = EntryForms::usedEntryFieldValues(page);
    // Has to follow the assignment of `fields` above, which would otherwise overwrite the model
    // set here.
    if (page.route().isAccessoryEntry())
        in.fields.model = s.model->trimmed(); // the applicable model
    in.attributes = EntryForms::customAttributePairs(page);
    return in;
}

// Runs once the item exists on the server, so failed requests come back as lines to show and are
// not thrown. An empty list means that nothing asked for has failed.
QCoro::Task<QStringList> EntrySubmission::publishCreatedInventory(json::object reply, json::object body, QString userId,
                                                                  bool toShop, bool toTonghangquan)
{
    QStringList lines;
    const QString id = ResponseParser::extractCreatedInventoryId(reply);
    // Neither listing can be made without the new item's id. Each one that was asked for gets its
    // own line, and no request is sent.
    if (id.isEmpty()) {
        if (toShop)
            lines << u"未能取得商品编号，未上架小店"_s;
        if (toTonghangquan)
            lines << u"未能取得商品编号，未发布同行圈"_s;
        co_return lines;
    }
    // Both run at once (the shop's first); a failure line is added when its request ends.
    auto failures = std::make_shared<QStringList>();
    // A QCoro task starts running when it is created, so both requests are under way before the
    // first co_await below, which only waits for the end. The optionals stay empty for a listing
    // that was not asked for.
    std::optional<QCoro::Task<void>> shop, peer;
    if (toShop) {
        json::object listing;
        listing["id"] = toJsonString(id);
        listing["product_id"] = toJsonString(id);
        listing["is_listed"] = 1;
        // The store comes from the body just posted, so the listing names the same store as the
        // stock-in.
        if (const json::value *store = body.if_contains("store_id"))
            listing["store_id"] = *store;
        shop.emplace(entry_submission::publishInto(failures, u"/api/update-product-list-status.php"_s,
                                                   std::move(listing), u"上架小店"_s));
    }
    if (toTonghangquan) {
        // The whole stock-in body is sent again with the user and the new id added, unlike the
        // shop listing, which carries a few keys only.
        json::object published = body;
        published["user_id"] = toJsonString(userId);
        published["product_id"] = toJsonString(id);
        peer.emplace(entry_submission::publishInto(failures, u"/api/publish-to-tonghangquan-complete.php"_s,
                                                   std::move(published), u"发布同行圈"_s));
    }
    if (shop)
        co_await std::move(*shop);
    if (peer)
        co_await std::move(*peer);
    // The list is complete only after both waits. Its lines stand in the order in which the
    // requests failed, not in the order they were started.
    lines = *failures;
    co_return lines;
}

QCoro::Task<void> EntrySubmission::handleSubmitError(QPointer<InventoryOperationPage> page, std::exception_ptr error)
{
    if (!page)
        co_return;
    QString title;
    QString content;
    if (entry_submit::isNoPermission(error)) {
        title = page->translate(u"inventory.entry.noPermissionTitle"_s, u"无操作权限"_s);
        content = page->translate(u"inventory.entry.noPermissionContent"_s, u"您没有入库权限，请联系店主开通"_s);
        // The sentence drawn from the error replaces the default text unless it is empty, is the
        // bare code NO_PERMISSION or merely repeats the title.
        const QString sentence = userFacingErrorMessage(error, content);
        if (!sentence.isEmpty() && sentence != u"NO_PERMISSION"_s && sentence != title)
            content = sentence;
    } else {
        title = page->translate(u"inventory.entry.failedTitle"_s, u"入库失败"_s);
        content = userFacingErrorMessage(error, page->translate(u"inventory.entry.failedFallback"_s, u"请稍后重试"_s));
    }
    // The message is stored before the dialog opens, so it remains on the page after the dialog is
    // closed.
    page->state().update([&] { page->state().inlineMessage = content; });
    const auto shownContent = page->literal(content);
    co_await entry_submission::showAlert(page, title, shownContent);
}

QCoro::Task<void> EntrySubmission::submitEntry(QPointer<InventoryOperationPage> page)
{
    if (!page || page->state().busy)
        co_return;
    // Nothing is awaited between the test of busy and this line, so a second click cannot slip in
    // and start another submission.
    page->state().update([&] { page->state().busy = true; });
    // Clears busy, and does nothing if the page has gone or the flag is already clear. The returns
    // below that leave the page open call it first; otherwise the submit button would stay
    // disabled.
    const auto done = [page] {
        if (page && page->state().busy)
            page->state().update([&] { page->state().busy = false; });
    };
    // Batch entry takes only the busy flag from this method. The sign-in and form checks below are
    // not run for it.
    if (page->route().isBatchEntry()) {
        auto submitting = EntryBatch::submit(page);
        co_await std::move(submitting);
        done();
        co_return;
    }

    AuthResolveOptions options;
    options.requireStoreId = true;
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
    if (!page)
        co_return;
    // The user has to be settled before the store, because the fallback for the store looks it up
    // by this user id.
    const QString userId = firstNonEmptyText({auth.userId, InventoryIdentity::resolveUserId()},
                                             EmptyTexts::blankOrNull);
    const QString storeId = firstNonEmptyText({auth.storeId, InventoryIdentity::storeIdForUser(userId)},
                                              EmptyTexts::blankOrNull);
    // This reference is taken after the wait and is used only up to the first request. Later code
    // goes through the checked page pointer, since the state cannot be relied on once the page may
    // be gone.
    InventoryOperationState &s = page->state();
    if (userId.isEmpty() || storeId.isEmpty()) {
        s.update([&] { s.inlineMessage = u"登录信息失效，请重新登录后再试"_s; });
        done();
        co_return;
    }
    const bool accessory = page->route().isAccessoryEntry();
    const bool editing = page->route().isAccessoryEdit();
    // The button has made this check already, but the form may have changed while the sign-in was
    // being resolved.
    if (!canSubmitEntry(*page)) {
        s.update([&] {
            s.inlineMessage = accessory ? u"请先补齐分类、名称、进货价和数量"_s : u"请先补齐分类、进货价和必填规格"_s;
        });
        done();
        co_return;
    }
    s.update([&] { s.inlineMessage.clear(); });

    // Input, body, publish flags, category and product detail are all copied before the request.
    // The page may be closed or edited during the wait, and what follows must match what was sent.
    const EntryBodyInput input = bodyInput(*page, storeId, userId);
    const json::object body = accessory ? entry_submit::buildAccessoryEntryBody(input, editing)
                                        : entry_submit::buildUsedEntryBody(input);
    // Accessories are not published from here, whatever the two switches in the state say.
    const bool toShop = !accessory && s.publishToShop;
    const bool toPeer = !accessory && s.publishToTonghangquan;
    const QString categoryId = s.selectedCategoryId.trimmed();
    const json::object detail = s.productDetail;

    std::exception_ptr failure;
    QStringList publishLines;
    try {
        if (editing) {
            ApiPostOptions post;
            post.body = entry_submit::accessoryEditRequest(body);
            const QString address = ApiClient::instance().adminUrl(u"/complete-update-product.php"_s);
            co_await ApiClient::instance().post(address, std::move(post));
        } else {
            ApiPostOptions post;
            // The body is copied and not moved, because publishing needs it again after this
            // request.
            post.body = body;
            const json::object reply = co_await ApiClient::instance().post(u"/api/add-inventory.php"_s,
                                                                           std::move(post));
            auto publishing = publishCreatedInventory(reply, body, userId, toShop, toPeer);
            publishLines = co_await std::move(publishing);
        }
    } catch (...) {
        // co_await is not allowed inside a catch block, so the exception is kept and handled after
        // it.
        failure = std::current_exception();
    }
    if (failure) {
        // A failed edit shows a toast and an inline message; a failed stock-in goes through
        // handleSubmitError and its dialog. Either way the method ends before the history and the
        // refresh flags are written.
        if (editing) {
            if (page) {
                const QString text = userFacingActionErrorMessage(failure, u"保存"_s);
                page->state().update([&] { page->state().inlineMessage = text; });
                AppToast::show(page, page->literal(text));
            }
        } else {
            auto handling = handleSubmitError(page, failure);
            co_await std::move(handling);
        }
        done();
        co_return;
    }

    // Accepted: the history, the hand-off and the flags are written even if the page has gone meanwhile.
    if (page) {
        // Suggestions are saved only now, so a form the server refused adds nothing to them. An
        // accessory saves its applicable model, and only if one was entered.
        if (accessory) {
            const QString model = page->state().model->trimmed();
            if (!model.isEmpty()) {
                const QString store = firstNonEmptyText({AppStorage::storeId(), storeId}, EmptyTexts::blankOrNull);
                EntrySuggestions::saveValue(store, {}, categoryId, u"custom"_s, {}, u"custom:accessory_model"_s, model);
            }
        } else {
            EntrySuggestions::saveCurrent(*page);
        }
    }
    if (editing) {
        // The product handed on is put together from the posted body and the old detail, since the
        // reply to an edit is not kept.
        json::object changes = body;
        const QString productId = input.productIdField.trimmed();
        changes["id"] = toJsonString(productId);
        changes["product_id"] = toJsonString(productId);
        changes["product_type"] = "accessory";
        changes["is_accessory"] = 1;
        // The brand chosen on the page wins, then the parent category of the old product, then its
        // main category. With the page gone, the first is empty and the old product decides.
        changes["parent_category_id"] = toJsonString(firstNonEmptyText(
            {page ? page->state().selectedBrandId : QString(), valueText(detail.if_contains("parent_category_id")),
             valueText(detail.if_contains("main_category_id"))}, EmptyTexts::blankOrNull));
        changes["parent_category_name"] = toJsonString(page ? page->state().selectedBrandName : QString());
        // A posted quantity of 3 becomes a stock of 3; a body without a quantity counts as 1.
        changes["stock_quantity"] = body.contains("quantity") ? body.at("quantity") : json::value(1);
        // The old category is compared with the one sent: 12 against 12 hands on false, 12 against
        // 15 hands on true.
        const QString before = firstNonEmptyText(detail, {"category_id", "source_category_id"},
                                                 EmptyTexts::blankOrNull);
        const json::object product = entry_submission::editHandoffProduct(input.images, changes, detail, productId);
        co_await InventoryEditHandoff::enqueue(product, userId, categoryId != before);
    }
    co_await AppStorage::setBool(StorageKeys::needRefreshInventory, true);
    co_await AppStorage::setBool(StorageKeys::needRefreshHome, true);
    // These flags follow what was asked for and not how it went, so they are set even when a
    // publication has failed.
    if (toShop)
        co_await AppStorage::setBool(StorageKeys::needRefreshShop, true);
    if (toPeer)
        co_await AppStorage::setBool(StorageKeys::needRefreshTonghangquan, true);
    if (!page)
        co_return;

    // A failed publication does not undo the stock-in, so the message says that the item is in and
    // adds the lines that failed.
    const QString partial = publishLines.isEmpty() ? QString() : stockedInButSentence(publishLines);
    const QString outcome = editing ? u"保存成功"_s : (partial.isEmpty() ? u"入库成功"_s : partial);
    AppToast::show(page, page->literal(outcome));
    page->showTransientInlineMessage(outcome);
    done();
    // An edit returns to the page it was opened from, if there is one; a new entry goes on to the
    // inventory. Busy has been cleared before either, so a page that stays open can be used again.
    if (editing) {
        if (page->canPop())
            page->pop();
    } else {
        openInventoryAfterEntry(page);
    }
}
