/*
 * Carries out what the user asks of one inventory row, from opening its detail to selling,
 * deleting or printing. run maps an action id to a method, and the dialogs call many of the same
 * methods back, so the checks inside a method hold for both ways in. A new phone row can stand for
 * several units, so it is first narrowed to one, from the row itself, by a fetch or by a picker.
 * The page may close during a co_await; a QPointer to this object is therefore tested before the
 * page or the host is used again.
 */
#include "desktop/inventory/inventory_row_actions.h"

#include "core/auth/staff_permission.h"
#include "core/network/api_client.h"
#include "core/product/product_preview_payload.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "desktop/inventory/desktop_new_phone_units_dialog.h"
#include "desktop/inventory/desktop_product_detail_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_product_edit_dialog.h"
#include "desktop/inventory/desktop_sale_detail_dialog.h"
#include "desktop/inventory/desktop_sale_dialog.h"
#include "desktop/inventory/inventory_anchored_menu.h"
#include "desktop/inventory/inventory_rows.h"
#include "desktop/inventory/inventory_table_columns.h"
#include "desktop/printing/desktop_receipt_print_dialog.h"
#include "core/localization/record_delete_question.h"

#include <QDateTime>
#include <QUrl>

namespace {
namespace inventory_row_actions {

// True when the row cannot be sold as it stands: it is a group, or a new phone without a product
// id, so a unit has to be found first.
bool isNewPhoneGroupForSale(const json::object &row)
{
    return InventoryRows::isGroupedNewPhone(row) || (InventoryRows::isNewPhoneItem(row) && InventoryRows::productId(row).isEmpty());
}

// Wider than the rule for a sale: a new phone with a product id of its own still counts as a group
// here when it carries two or more units, because its detail has to list them.
bool isNewPhoneGroupForDetail(const json::object &row)
{
    return isNewPhoneGroupForSale(row)
           || (InventoryRows::isNewPhoneItem(row) && InventoryRows::groupedNewPhoneItems(row).size() > 1);
}

QString percentEncoded(const QString &text)
{
    // Percent encoding leaves only ASCII, so reading it as Latin-1 loses nothing. It also keeps a
    // "&" or "=" inside a value from splitting the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString withPreview(const QString &route, const json::object &row)
{
    return appendProductPreviewToRoute(route, row);
}

} // namespace inventory_row_actions
} // namespace

// The page is the QObject parent, so this object is destroyed with it; that is what turns the
// `self` pointers below null.
InventoryRowActions::InventoryRowActions(QWidget *page, Host host)
    : QObject(page)
    , m_page(page)
    , m_host(std::move(host))
{
}

// Builds the labels in a fixed order from the tab, the rights and the row. Editing depends on
// `mayDelete`, the same right editProduct checks. For a sold credit sale with 50 still owed and
// `mayDelete` set, the result is 编辑, 详情, 撤回, 结清, 打印票.
QStringList InventoryRowActions::labelsFor(const json::object &row, bool sold, bool mayDelete, bool maySell)
{
    QStringList labels;
    if (sold) {
        if (mayDelete)
            labels << QStringLiteral("编辑");
        labels << QStringLiteral("详情") << QStringLiteral("撤回");
        // A credit sale with nothing left to pay has nothing to settle, so both conditions are
        // needed.
        if (InventoryRows::isCreditSale(row) && InventoryRows::creditAmountOf(row) > 0)
            labels << QStringLiteral("结清");
        labels << QStringLiteral("打印票");
        return labels;
    }
    if (mayDelete)
        labels << QStringLiteral("删除");
    labels << QStringLiteral("详细") << QStringLiteral("推广");
    if (mayDelete)
        labels << QStringLiteral("编辑");
    // An accessory with no stock gets no "出库", in line with the refusal in sellProduct.
    if (maySell && !InventoryRows::isAccessoryZeroStock(row))
        labels << QStringLiteral("出库");
    return labels;
}

// Takes the Chinese source text and translates it in the page's scope. Texts from
// userFacingActionErrorMessage go to AppToast directly instead.
void InventoryRowActions::toast(const QString &chinese)
{
    AppToast::show(m_page, AppScope::literal(m_page, chinese));
}

// The row is a copy and stays valid while a dialog is open, even if the list is reloaded
// meanwhile. An unknown action id does nothing. The anchor arguments matter to "promote" only,
// which opens a menu.
QCoro::Task<void> InventoryRowActions::run(json::object row, QString actionId, QWidget *anchorOwner, QRect anchor)
{
    if (actionId == QLatin1String("sell"))
        co_await sellProduct(row);
    else if (actionId == QLatin1String("edit"))
        co_await editProduct(row);
    else if (actionId == QLatin1String("delete"))
        co_await deleteProduct(row);
    else if (actionId == QLatin1String("detail"))
        co_await openDesktopDetail(row);
    else if (actionId == QLatin1String("promote"))
        co_await promoteProduct(anchorOwner, anchor, row);
    else if (actionId == QLatin1String("saleDetail")) {
        // Selected here because openDetail does not select the row on the sold tab; "detail"
        // leaves this to openDesktopDetail.
        m_host.select(row);
        co_await openDetail(row);
    } else if (actionId == QLatin1String("return"))
        co_await returnProduct(row);
    else if (actionId == QLatin1String("settle"))
        co_await settleCredit(row);
    else if (actionId == QLatin1String("printReceipt"))
        co_await printSaleReceipt(row);
}

// Shows the product dialog for a row that is one product. Groups of new phones are passed to
// openNewPhoneDetail, which comes back here with the unit once it has narrowed the group to one.
QCoro::Task<void> InventoryRowActions::openDesktopDetail(json::object row)
{
    if (!m_page->isVisible())
        co_return;
    m_host.select(row);
    if (inventory_row_actions::isNewPhoneGroupForDetail(row)) {
        co_await openNewPhoneDetail(row);
        co_return;
    }
    if (InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("未找到商品ID"));
        co_return;
    }
    // The dialog's callbacks hold this guarded pointer rather than `this`, so a callback that runs
    // after the page has closed does nothing.
    QPointer<InventoryRowActions> self(this);
    DesktopProductDetailArgs args;
    args.item = row;
    args.canViewCost = inventoryCostShown();
    // These flags are fixed when the dialog opens. sellProduct, editProduct and deleteProduct
    // check the rights again when they are called.
    args.canSell = checkSellPermission() && !InventoryRows::isAccessoryZeroStock(row);
    args.canDelete = checkDeletePermission();
    args.onSell = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->sellProduct(r); };
    args.onEdit = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->editProduct(r); };
    args.onPrint = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->printProduct(r); };
    args.onDelete = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->deleteProduct(r); };
    args.onPromote = [self](QWidget *owner, QRect anchor, json::object r) -> QCoro::Task<void> {
        if (self)
            co_await self->promoteProduct(owner, anchor, r);
    };
    co_await showDesktopProductDetailDialog(m_page, std::move(args));
}

// Chooses the dialog by tab: the sale detail on the sold tab, otherwise the units of a new phone
// or the product detail.
QCoro::Task<void> InventoryRowActions::openDetail(json::object row)
{
    const QString id = InventoryRows::firstNonEmpty(row, {"id", "product_id", "productId"});
    QPointer<InventoryRowActions> self(this);
    if (m_host.soldTab()) {
        // One id of either kind is enough to go on; the row is refused only when it has neither a
        // sale record id nor a product id.
        if (InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id"}).isEmpty() && id.isEmpty()) {
            toast(QStringLiteral("未找到销售记录"));
            co_return;
        }
        DesktopSaleDetailArgs args;
        args.item = row;
        args.canViewCost = inventoryCostShown();
        // Without the right the callback stays unset, unlike the product detail above, which sets
        // it and passes a flag for deleting.
        if (checkDeletePermission())
            args.onEdit = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->editProduct(r); };
        args.onPrintReceipt = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->printSaleReceipt(r); };
        args.onReturn = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->returnProduct(r); };
        args.onSettle = [self](json::object r) -> QCoro::Task<void> { if (self) co_await self->settleCredit(r); };
        co_await showDesktopSaleDetailDialog(m_page, std::move(args));
        co_return;
    }
    // A new phone known only by its brand or model has no id to open, but its units can still be
    // looked up by those names.
    const bool namedNewPhone = InventoryRows::isNewPhoneItem(row)
                               && (!InventoryRows::firstNonEmpty(row, {"brand", "brand_name"}).isEmpty()
                                   || !InventoryRows::firstNonEmpty(row, {"model", "model_name"}).isEmpty())
                               && id.isEmpty();
    if (inventory_row_actions::isNewPhoneGroupForDetail(row) || namedNewPhone) {
        co_await openNewPhoneDetail(row);
        co_return;
    }
    if (id.isEmpty()) {
        toast(QStringLiteral("未找到商品ID"));
        co_return;
    }
    co_await openDesktopDetail(row);
}

// Looks for a single unit in the row, then among the units fetched for it. One unit leads to its
// edit page or detail; none or several lead to the units dialog. `preferEditWhenSingle` matters
// only in the first case.
QCoro::Task<void> InventoryRowActions::openNewPhoneDetail(json::object row, bool preferEditWhenSingle)
{
    QPointer<InventoryRowActions> self(this);
    // With no brand, model, units or product id there is nothing to look the phone up by, so no
    // request is made.
    if (InventoryRows::firstNonEmpty(row, {"brand", "brand_name"}).isEmpty() && InventoryRows::firstNonEmpty(row, {"model", "model_name"}).isEmpty()
        && InventoryRows::groupedNewPhoneItems(row).empty() && InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("没有可操作的新机明细"));
        co_return;
    }
    std::optional<json::object> unit = InventorySale::singleNewPhoneUnit(row);
    json::array fetched;
    if (!unit) {
        // Ties the read to this object; it lives in the coroutine's frame and so lasts until the
        // fetch has returned.
        const ApiReadOwner owner(this);
        fetched = co_await fetchDesktopNewPhoneUnits(row, owner);
        if (!self)
            co_return;
        // A single fetched unit is merged with the group row, and from here on is treated as if
        // the row had named it.
        if (fetched.size() == 1)
            unit = InventorySale::buildNewPhoneSalePayload(row, fetched.front().get_object());
    }
    if (!unit) {
        DesktopNewPhoneUnitsArgs args;
        args.item = row;
        // The fetch brought either nothing or at least two units here; when it brought nothing,
        // `units` keeps its default.
        if (!fetched.empty())
            args.units = fetched;
        args.canViewCost = inventoryCostShown();
        args.canSell = checkSellPermission();
        args.canDelete = checkDeletePermission();
        args.onPrint = [self](json::object u) -> QCoro::Task<void> { if (self) co_await self->printProduct(u); };
        args.onPromote = [self](QWidget *owner, QRect anchor, json::object u) -> QCoro::Task<void> {
            if (self)
                co_await self->promoteProduct(owner, anchor, u);
        };
        // Keeps a copy of the group row, because the sale payload is built from the group and the
        // picked unit together.
        args.onSell = [self, row](json::object u) -> QCoro::Task<void> {
            if (!self)
                co_return;
            json::object sale = InventorySale::buildNewPhoneSalePayload(row, u);
            co_await self->showSaleDialog(std::move(sale), false);
        };
        const json::value result = co_await showDesktopNewPhoneWorkbench(m_page, std::move(args));
        if (!self)
            co_return;
        // The dialog closes with this answer when the user chose to edit a unit. The edit page
        // reloads the list itself, hence the return before the check for changes.
        if (result.is_object() && firstNonEmptyText(result, {"action"}) == QLatin1String("edit")) {
            const json::object *picked = memberObject(result, "unit");
            if (picked && !picked->empty()) {
                const auto salePayload = InventorySale::buildNewPhoneSalePayload(row, *picked);
                co_await openNewPhoneEditPage(salePayload);
                co_return;
            }
        }
        // Any change in the dialog (a unit deleted or sold) reloads the list, however the dialog was left.
        const json::value *changed = result.is_object() ? result.as_object().if_contains("changed") : &result;
        if (changed && changed->is_bool() && changed->get_bool())
            co_await m_host.reload();
        co_return;
    }
    // Without the right to edit, a request to edit ends in the detail below instead.
    if (preferEditWhenSingle && checkDeletePermission()) {
        co_await openNewPhoneEditPage(*unit);
        co_return;
    }
    // The detail reports nothing back, so the list is reloaded after it whether or not something
    // changed.
    co_await openDesktopDetail(*unit);
    if (self)
        co_await m_host.reload();
}

// Opens the edit page by brand and model, not by product id: a model "X 5" goes into the route as
// "X%205". The category is added only when the unit has one, and the unit itself goes along as the
// preview.
QCoro::Task<void> InventoryRowActions::openNewPhoneEditPage(json::object unit)
{
    const QString brand = InventoryRows::firstNonEmpty(unit, {"brand", "brand_name"});
    const QString model = InventoryRows::firstNonEmpty(unit, {"model", "model_name", "name", "display_name"});
    QString route = QStringLiteral("/pages/new-phone-detail/new-phone-detail?brand=") + inventory_row_actions::percentEncoded(brand)
                    + QStringLiteral("&model=") + inventory_row_actions::percentEncoded(model);
    const QString category = InventoryRows::firstNonEmpty(unit, {"category_id", "categoryId"});
    if (!category.isEmpty())
        route += QStringLiteral("&category_id=") + inventory_row_actions::percentEncoded(category);
    const auto previewRoute = inventory_row_actions::withPreview(route, unit);
    co_await openRouteAndReload(previewRoute);
}

// The host's own pushRoute comes first, then the navigator found for the page. If there is
// neither, nothing opens, but the list is still reloaded. Nothing happens at all while the page is
// hidden.
QCoro::Task<void> InventoryRowActions::openRouteAndReload(QString route)
{
    QPointer<InventoryRowActions> self(this);
    if (!m_page->isVisible())
        co_return;
    if (m_host.pushRoute) {
        co_await m_host.pushRoute(route);
    } else if (AppNavigator *navigator = AppNavigator::of(m_page)) {
        co_await navigator->push(route);
    }
    if (self)
        co_await m_host.reload();
}

// The checks run from general to particular: the right, the stock of an accessory, a group, then
// the product id. The group must come before the id, since a grouped row may have an id and still
// need a unit picked.
QCoro::Task<void> InventoryRowActions::sellProduct(json::object row)
{
    if (!checkSellPermission()) {
        toast(QStringLiteral("暂无出库权限"));
        co_return;
    }
    if (InventoryRows::isAccessoryZeroStock(row)) {
        toast(QStringLiteral("配件库存为 0，请先补货"));
        co_return;
    }
    if (inventory_row_actions::isNewPhoneGroupForSale(row)) {
        co_await showGroupedNewPhoneSalePicker(row);
        co_return;
    }
    if (!InventoryRows::productId(row).isEmpty()) {
        co_await showSaleDialog(row, false);
        co_return;
    }
    toast(QStringLiteral("未找到商品ID，无法出库"));
}

// Last step of the sale paths, for a new sale and for editing a finished one. When the dialog
// returns false there is neither a message nor a reload.
QCoro::Task<void> InventoryRowActions::showSaleDialog(json::object row, bool editing)
{
    QPointer<InventoryRowActions> self(this);
    if (!m_page->isVisible())
        co_return;
    if (InventoryRows::productId(row).isEmpty()) {
        toast(editing ? QStringLiteral("未找到销售记录，无法编辑") : QStringLiteral("未找到商品ID，无法出库"));
        co_return;
    }
    // Only a new sale needs stock; an edit changes a sale that has already been made.
    if (!editing && InventoryRows::qty(row) <= 0) {
        toast(QStringLiteral("该商品库存不足，无法进行出售操作"));
        co_return;
    }
    const auto costShown = inventoryCostShown();
    const bool done = co_await showDesktopSaleDialog(m_page, row, editing, costShown);
    if (!self || !done)
        co_return;
    toast(editing ? QStringLiteral("更新成功") : QStringLiteral("出库成功"));
    co_await m_host.reload();
}

// Narrows a group to the one unit to sell, then hands it to showSaleDialog, which checks id and
// stock again.
QCoro::Task<void> InventoryRowActions::showGroupedNewPhoneSalePicker(json::object group)
{
    QPointer<InventoryRowActions> self(this);
    if (!m_page->isVisible())
        co_return;
    const json::array units = InventoryRows::groupedNewPhoneItems(group);
    json::object payload;
    if (units.empty()) {
        // A group without units is sold as the row itself if it has an id; otherwise
        // openNewPhoneDetail fetches the units and the sale can start from there.
        if (InventoryRows::firstNonEmpty(group, {"product_id", "productId", "id"}).isEmpty()) {
            co_await openNewPhoneDetail(group);
            co_return;
        }
        payload = group;
    } else {
        json::array kept;
        // Units without a product id cannot be sold and are dropped before counting. Of three
        // units with one such, two go to the picker; of two with one such, the other goes straight
        // to the sale dialog.
        for (const json::value &unit : units)
            if (!InventoryRows::productId(unit.get_object()).isEmpty())
                kept.push_back(unit);
        if (kept.empty()) {
            toast(QStringLiteral("没有可操作的新机明细"));
            co_return;
        }
        if (kept.size() == 1) {
            payload = InventorySale::buildNewPhoneSalePayload(group, kept.front().get_object());
        } else {
            const std::optional<json::object> chosen = co_await showNewPhoneUnitPicker(m_page, group, kept);
            if (!self || !chosen)
                co_return;
            payload = *chosen;
        }
    }
    co_await showSaleDialog(payload, false);
}

// Sends the row to one of three editors: the sale dialog on the sold tab, the edit page for new
// phones, and the product dialog for the rest. Editing is granted by the delete permission, which
// labelsFor mirrors.
QCoro::Task<void> InventoryRowActions::editProduct(json::object row)
{
    QPointer<InventoryRowActions> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无编辑权限"));
        co_return;
    }
    if (m_host.soldTab()) {
        if (!InventoryRows::productId(row).isEmpty() || !InventoryRows::saleRecordId(row).isEmpty())
            co_await showSaleDialog(row, true);
        else
            toast(QStringLiteral("未找到销售记录，无法编辑"));
        co_return;
    }
    if (InventoryRows::isNewPhoneItem(row)) {
        m_host.select(row);
        std::optional<json::object> unit = InventorySale::singleNewPhoneUnit(row);
        // A fetch is made only if the row may stand for more than one phone: it is grouped, has no
        // product id, or counts more than one. A plain row with an id and a quantity of 1 skips
        // it.
        if (!unit && (InventoryRows::isGroupedNewPhone(row) || InventoryRows::productId(row).isEmpty() || InventoryRows::qty(row) > 1)) {
            const ApiReadOwner owner(this);
            const json::array fetched = co_await fetchDesktopNewPhoneUnits(row, owner);
            if (!self)
                co_return;
            if (fetched.size() == 1) {
                unit = InventorySale::buildNewPhoneSalePayload(row, fetched.front().get_object());
            } else if (fetched.size() > 1) {
                // With several units the user has to pick one, and the units dialog offers the
                // edit there.
                co_await openNewPhoneDetail(row);
                co_return;
            }
        }
        if (unit) {
            co_await openNewPhoneEditPage(*unit);
            co_return;
        }
        // Reached when no single unit was found, for instance after an empty fetch. A row that is
        // no product by itself goes to the units dialog, with `true` asking for the edit page
        // should one unit turn up; the others are edited as they are.
        if (InventoryRows::productId(row).isEmpty() || InventoryRows::isGroupedNewPhone(row))
            co_await openNewPhoneDetail(row, true);
        else
            co_await openNewPhoneEditPage(row);
        co_return;
    }
    if (InventoryRows::productId(row).isEmpty()) {
        toast(QStringLiteral("未找到商品ID，无法编辑"));
        co_return;
    }
    const auto costShown = inventoryCostShown();
    const bool saved = co_await showDesktopProductEditDialog(m_page, row, costShown, false);
    if (self && saved)
        co_await m_host.reload();
}

QCoro::Task<void> InventoryRowActions::deleteProduct(json::object row)
{
    QPointer<InventoryRowActions> self(this);
    if (!checkDeletePermission()) {
        toast(QStringLiteral("暂无删除权限"));
        co_return;
    }
    // A group is not deleted as a whole: its units are opened instead, and deleting happens unit
    // by unit.
    if (inventory_row_actions::isNewPhoneGroupForSale(row)) {
        m_host.select(row);
        co_await openNewPhoneDetail(row);
        co_return;
    }
    const QString id = InventoryRows::productId(row);
    if (id.isEmpty()) {
        toast(QStringLiteral("无效商品，无法删除"));
        co_return;
    }
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认删除商品");
    question.message = productDeleteQuestion(InventoryRows::titleOf(row));
    question.confirmText = QStringLiteral("删除");
    question.confirmTextColor = QColor(0xDC2626);
    const bool confirmed = co_await showAppConfirmDialog(m_page, question);
    if (!self || !confirmed)
        co_return;
    // The error is kept until after the try, so that one test of `self` stands before both the
    // error toast and the success path.
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["product_id"] = toJsonString(id);
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-product.php"), post);
        // Comes after the request in the same try, so a refused deletion does not mark the
        // dashboard.
        co_await DashboardRefreshHelper::markDirty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(m_page, userFacingActionErrorMessage(failure, QStringLiteral("删除")));
        co_return;
    }
    toast(QStringLiteral("删除成功"));
    // The page learns of the deleted id before the reload is awaited, so it need not wait for the
    // backend's answer to act on it.
    m_host.dropProduct(id);
    co_await m_host.reload();
}

// Asks first, then sends the return of a sale. Any of the sale ids or product ids will do to
// begin; the row is refused only when it has none of them.
QCoro::Task<void> InventoryRowActions::returnProduct(json::object row)
{
    QPointer<InventoryRowActions> self(this);
    const QString record = InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id", "id", "product_id"});
    if (record.isEmpty()) {
        toast(QStringLiteral("无效商品，无法撤回"));
        co_return;
    }
    const QString name = InventoryRows::firstNonEmpty(row, {"name", "model", "display_name"});
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认撤回销售");
    // The sentence is translated before the name goes in, so the name stays as written. A row
    // without a name reads "该商品".
    question.message = AppI18n::fill(AppScope::literal(m_page, QStringLiteral("确定要撤回商品\"{name}\"的销售记录吗？")),
                                     {{QStringLiteral("name"), name.isEmpty() ? AppScope::literal(m_page, QStringLiteral("该商品")) : name}});
    question.confirmText = QStringLiteral("确认");
    question.confirmTextColor = QColor(0x059669);
    const bool confirmed = co_await showAppConfirmDialog(m_page, question);
    if (!self || !confirmed)
        co_return;
    const json::object user = AppStorage::userInfo().value_or(json::object());
    // The stored user id comes first, then the one in the stored user info. If both are empty the
    // request goes out without user_id.
    const QString userId = InventoryRows::firstNonEmpty({AppStorage::userId(), InventoryRows::firstNonEmpty(user, {"id", "user_id"})});
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        // Each of the two ids falls back to `record` when the row lacks its own: a row with only
        // "id" 42 sends 42 as product_id and as sale_record_id.
        post.body["product_id"] = toJsonString(InventoryRows::firstNonEmpty({InventoryRows::firstNonEmpty(row, {"product_id", "productId"}), record}));
        if (!userId.isEmpty())
            post.body["user_id"] = toJsonString(userId);
        post.body["sale_record_id"] = toJsonString(InventoryRows::firstNonEmpty({InventoryRows::firstNonEmpty(row, {"sale_record_id", "sale_id", "record_id"}), record}));
        co_await ApiClient::instance().post(QStringLiteral("/api/return-product.php"), post);
        co_await DashboardRefreshHelper::markDirty();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(m_page, userFacingActionErrorMessage(failure, QStringLiteral("撤回")));
        co_return;
    }
    toast(QStringLiteral("撤回成功"));
    co_await m_host.reload();
}

// Marks the debt of one sale as paid after a question. Unlike returnProduct it accepts only a sale
// record id, with no fallback to a product id.
QCoro::Task<void> InventoryRowActions::settleCredit(json::object row)
{
    QPointer<InventoryRowActions> self(this);
    const QString sale = InventoryRows::saleRecordId(row);
    if (sale.isEmpty()) {
        toast(QStringLiteral("无效订单，无法结清"));
        co_return;
    }
    // Used in the question only and not sent with the request. An amount of 120 reads " ¥120";
    // without one the sentence simply leaves it out.
    const QString amount = InventoryRows::firstNonEmpty(row, {"credit_amount", "debt_amount", "unpaid_amount"});
    const QString name = InventoryRows::firstNonEmpty(row, {"name", "model", "display_name"});
    AppConfirmDialogOptions question;
    question.title = QStringLiteral("确认结清赊账");
    // The question reads in the user's language; the product's name and the amount stay as the shop wrote them.
    question.message = AppI18n::fill(AppScope::literal(m_page, QStringLiteral("确定要结清\"{name}\"{amount} 的赊账吗？")),
                                     {{QStringLiteral("name"), name.isEmpty() ? AppScope::literal(m_page, QStringLiteral("该商品")) : name},
                                      {QStringLiteral("amount"), amount.isEmpty() ? QString() : QStringLiteral(" ¥") + amount}});
    question.confirmText = QStringLiteral("结清");
    question.confirmTextColor = QColor(0x059669);
    const bool confirmed = co_await showAppConfirmDialog(m_page, question);
    if (!self || !confirmed)
        co_return;
    std::exception_ptr failure;
    try {
        ApiPostOptions post;
        post.body["sale_record_id"] = toJsonString(sale);
        post.body["id"] = toJsonString(sale);
        co_await ApiClient::instance().post(QStringLiteral("/api/settle-credit.php"), post);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        AppToast::show(m_page, userFacingActionErrorMessage(failure, QStringLiteral("结清")));
        co_return;
    }
    toast(QStringLiteral("赊账已结清"));
    co_await m_host.reload();
}

// Gathers the ids of the sale, stores the row for the receipt and opens the print dialog. One of
// the two ids is enough.
QCoro::Task<void> InventoryRowActions::printSaleReceipt(json::object row)
{
    QPointer<InventoryRowActions> self(this);
    const QString sale = InventoryRows::firstNonEmpty(
        row, {"sale_record_id", "saleRecordId", "sale_id", "saleId", "record_id", "recordId", "order_id", "orderId"});
    QString product = InventoryRows::firstNonEmpty(row, {"product_id", "productId", "goods_id", "goodsId"});
    // A bare "id" does not say what it belongs to, so it is taken as the product's only when the
    // row has no clearer id.
    if (product.isEmpty() && sale.isEmpty())
        product = InventoryRows::firstNonEmpty(row, {"id"});
    if (sale.isEmpty() && product.isEmpty()) {
        toast(QStringLiteral("无法打印票：缺少销售单信息"));
        co_return;
    }
    json::object record;
    record["product"] = row;
    record["sale_record_id"] = toJsonString(sale);
    record["product_id"] = toJsonString(product);
    record["timestamp"] = QDateTime::currentMSecsSinceEpoch();
    // Storing the record is a best effort: a failure is swallowed and the dialog still opens,
    // since the ids also travel in the arguments.
    try {
        const auto receiptPrintDataKey = QString(StorageKeys::receiptPrintData);
        co_await AppStorage::setJson(receiptPrintDataKey, record);
    } catch (...) {
    }
    // Writing the record was a suspension too, so the page may have closed or been hidden in the
    // meantime.
    if (!self || !m_page->isVisible())
        co_return;
    // Only ids that exist are passed, so a missing argument means the row had no such id.
    RouteQuery arguments;
    if (!sale.isEmpty())
        arguments.insert(QStringLiteral("saleRecordId"), sale);
    if (!product.isEmpty())
        arguments.insert(QStringLiteral("productId"), product);
    co_await showDesktopReceiptPrintDialog(m_page->window(), arguments);
    if (self)
        co_await m_host.reload();
}

QCoro::Task<void> InventoryRowActions::printProduct(json::object row)
{
    // The row rides along in the route as the preview.
    const auto barcodePrintRoute =
        inventory_row_actions::withPreview(QStringLiteral("/pkg-tools/barcode-print/barcode-print"), row);
    co_await openRouteAndReload(barcodePrintRoute);
}

// Opens a small menu at `anchor` and acts on the choice; closing it without one ends here. Without
// an `anchorOwner` the menu hangs on the page.
QCoro::Task<void> InventoryRowActions::promoteProduct(QWidget *anchorOwner, QRect anchor, json::object row)
{
    QPointer<InventoryRowActions> self(this);
    // The first two labels follow the row's flags, so a published or listed product is offered the
    // way back instead.
    const QList<InventoryMenuItem> items{
        {QStringLiteral("tonghangquan"), InventoryRows::flag(row, "is_published_tonghangquan") ? QStringLiteral("下架同行圈") : QStringLiteral("发布同行圈")},
        {QStringLiteral("shop"), InventoryRows::flag(row, "is_listed") ? QStringLiteral("下架小店") : QStringLiteral("上架小店")},
        {QStringLiteral("share"), QStringLiteral("一键下载")}};
    const std::optional<QString> chosen = co_await showInventoryAnchoredMenu(anchorOwner ? anchorOwner : m_page, anchor,
                                                                             items, QString(), 128);
    if (!self || !chosen)
        co_return;
    if (*chosen == QLatin1String("tonghangquan"))
        co_await openRouteAndReload(QStringLiteral("/pkg-account/tonghangquan/tonghangquan"));
    else
        co_await openSharePage(row);
}

QCoro::Task<void> InventoryRowActions::openSharePage(json::object row)
{
    // The whole row travels as JSON inside one query value. Its quotes, braces and any "&" must be
    // encoded, or the route would be cut apart.
    const QString pkgToolsProductSharePath = QStringLiteral("/pkg-tools/product-share/product-share?productData=")
                                + inventory_row_actions::percentEncoded(toJsonText(json::value(row)));
    co_await openRouteAndReload(pkgToolsProductSharePath);
}
