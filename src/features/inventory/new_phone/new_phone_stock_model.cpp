/*
 * Fills a page's new-phone list in two stages: units from the route preview or the prefetch entry
 * first, then the reply of the inventory request. Both sources pass the same normalise-and-filter
 * step and go into the index, after which the visible part is worked out from the page's search
 * text. The index and the visible part live on a model object owned by the page, while the loading
 * flag, the message and the search field belong to the page's shared state. A generation number
 * taken before the request decides whether its reply may still be applied.
 */
#include "features/inventory/new_phone/new_phone_stock_model.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QDateTime>

using namespace std::chrono_literals;

// The model is looked up by type among the page's direct children, so the first call creates it
// and later calls find the same one. Its parent is the page, which deletes it; callers must not.
NewPhoneStockModel &NewPhoneStockModel::of(InventoryOperationPage &page)
{
    if (auto *model = page.findChild<NewPhoneStockModel *>(QString(), Qt::FindDirectChildrenOnly))
        return *model;
    return *new NewPhoneStockModel(&page);
}

NewPhoneStock::ModelKey NewPhoneStockModel::keyOf(const InventoryOperationState &state)
{
    return {state.newPhoneBrand, state.newPhoneModel, state.newPhoneCategoryId};
}

// Hands out the function-local static itself, so assigning through the reference changes the time
// for later prefetch reads and writes alike.
std::function<qint64()> &NewPhoneStockModel::clock()
{
    static std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
    return now;
}

namespace {
namespace new_phone_stock_model {

// Normalised units of `rows` that belong to the page, in the given order.
json::array retainedUnits(const json::array &rows, const NewPhoneStock::ModelKey &key)
{
    json::array units;
    for (const json::value &row : rows) {
        // Normalising comes before the filter because the filter judges the rewritten unit, not
        // the raw row. Prefetched units were normalised once already and pass through again
        // unchanged.
        json::object unit = NewPhoneStock::normalizeItem(ResponseParser::asMap(row), key);
        if (NewPhoneStock::matchesFilter(unit, key))
            units.emplace_back(std::move(unit));
    }
    return units;
}

// Writes only on a difference: a typed " 256 " becomes "256" once, and the next call with "256"
// leaves the field alone.
void syncSearchField(InventoryOperationState &state, const QString &text)
{
    if (state.newPhoneSearch->text() != text)
        state.newPhoneSearch->setText(text);
}

} // namespace new_phone_stock_model
} // namespace

namespace NewPhoneStockPage {

using namespace new_phone_stock_model;

// The key parts are filled only where the page's own value is blank, so what the page already
// holds wins over the preview. When no unit is left after filtering, the loading flag and message
// stay as they were and the later load decides.
void hydrateRouteSeed(InventoryOperationPage &page, const json::object &routePreview)
{
    InventoryOperationState &s = page.state();
    const json::object preview = routePreview.empty() ? routePreview : inventory_operation::normalizeDetailMap(routePreview);
    if (s.newPhoneBrand.trimmed().isEmpty())
        s.newPhoneBrand = firstNonEmptyText(preview, {"brand", "parent_category_name", "brand_name"},
                                            EmptyTexts::blankOrNull);
    if (s.newPhoneCategoryId.trimmed().isEmpty())
        s.newPhoneCategoryId = firstNonEmptyText(preview, {"category_id", "categoryId"}, EmptyTexts::blankOrNull);
    if (s.newPhoneModel.trimmed().isEmpty())
        s.newPhoneModel = firstNonEmptyText(preview, {"model", "category_name", "name", "title"},
                                            EmptyTexts::blankOrNull);

    // Must be read after the three fields are filled, because both the prefetch lookup and the
    // filter depend on the completed key.
    const NewPhoneStock::ModelKey key = NewPhoneStockModel::keyOf(s);
    json::array records = NewPhoneStock::seedItemsFromPreview(preview);
    // The prefetch entry is consulted only when the preview brings no records at all, not when its
    // records are filtered away.
    if (records.empty()) {
        const QString storeId = InventoryIdentity::storeIdForUser(InventoryIdentity::resolveUserId());
        records = NewPhoneStock::readPrefetchItems(key, storeId, NewPhoneStockModel::clock()());
    }
    json::array units = retainedUnits(records, key);
    if (units.empty())
        return;
    NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    model.index.reset(std::move(units));
    model.visible = model.index.visibleState(s.newPhoneSearch->text());
    syncSearchField(s, model.visible.searchText);
    s.newPhoneLoading = false;
    s.inlineMessage.clear();
}

QCoro::Task<void> loadItems(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    NewPhoneStockModel *model = &NewPhoneStockModel::of(*page);
    // The model dies with the page, so the raw pointer may be used after the wait only once this
    // guard has been tested.
    const QPointer<NewPhoneStockModel> guard(model);
    const QString userId = InventoryIdentity::resolveUserId();
    const QString storeId = InventoryIdentity::storeIdForUser(userId);
    InventoryOperationState &s = page->state();
    if (userId.isEmpty() || storeId.isEmpty()) {
        s.update([&] {
            s.inlineMessage = QStringLiteral("登录信息失效，请重新登录后再试");
            s.newPhoneLoading = false;
        });
        Q_EMIT model->loadFinished();
        co_return;
    }
    // Taken after the identity check, so a call that ends for want of a login does not outdate a
    // load already running.
    const quint64 generation = model->loads.next();
    s.update([&] {
        // Units already on show, for example from the prefetch entry, stay visible without a
        // loading state while they are refreshed.
        s.newPhoneLoading = model->visible.items.isEmpty();
        s.inlineMessage.clear();
    });
    const NewPhoneStock::ModelKey key = NewPhoneStockModel::keyOf(s);
    ApiGetOptions options;
    options.owner = page.data();
    options.query = NewPhoneStock::inventoryQuery(key, storeId);
    options.cacheTtl = 10s;
    options.dedupe = false;
    json::array units;
    QString failure;
    try {
        auto request = ApiClient::instance().get(QStringLiteral("/api/get-inventory.php"), std::move(options));
        const json::object reply = co_await std::move(request);
        units = retainedUnits(
            ResponseParser::extractList(reply, {"products", "items", "list", "inventory", "data"}), key);
    } catch (const std::exception &error) {
        // The failure is only kept here, so that the test for an outdated load below comes first
        // for errors as well as replies.
        failure = userFacingActionErrorMessage(error, QStringLiteral("加载全新机库存"));
    }
    // The pointers are tested before the generation is read through the model. An outdated load
    // still signals its end, so a waiter is not left hanging, but leaves the loading flag to the
    // newer load.
    if (!page || !guard || !model->loads.isCurrent(generation)) {
        if (guard)
            Q_EMIT model->loadFinished();
        co_return;
    }
    if (!failure.isEmpty()) {
        s.update([&] {
            s.newPhoneLoading = false;
            s.inlineMessage = failure;
        });
        Q_EMIT model->loadFinished();
        co_return;
    }
    // Written even when the page closes meanwhile; a newer load writes after this one.
    startDetached(NewPhoneStock::cachePrefetchItems(key, storeId, units, NewPhoneStockModel::clock()()),
                  QStringLiteral("new-phone prefetch"));
    // The prefetch task took its own copy by value, so the units can be moved now; moving them
    // before that call would leave it nothing dependable to store. An empty reply empties the
    // index too.
    model->index.reset(std::move(units));
    // The search text is read after the wait, so letters typed while the request ran count in the
    // new result.
    const NewPhoneStock::VisibleState visible = model->index.visibleState(s.newPhoneSearch->text());
    syncSearchField(s, visible.searchText);
    s.update([&] {
        model->visible = visible;
        s.newPhoneLoading = false;
    });
    Q_EMIT model->loadFinished();
}

// Works on the loaded units alone and sends no request. The field is given the trimmed keyword
// before the visible part is replaced.
void applySearch(InventoryOperationPage &page, const QString &keyword)
{
    NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    InventoryOperationState &s = page.state();
    NewPhoneStock::VisibleState visible = model.index.visibleState(keyword);
    syncSearchField(s, visible.searchText);
    s.update([&] { model.visible = std::move(visible); });
}

} // namespace NewPhoneStockPage
