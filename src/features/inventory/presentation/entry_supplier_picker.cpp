/*
 * Lets the user choose the supplier of an inventory operation and stores its id and name together
 * in the page state. Depending on the kind of entry, the choice comes from a pushed selection
 * route or from a modal list whose options are loaded on first need. Both ways are called through
 * replaceable function slots, so tests can answer without any UI. The page may vanish during a
 * wait, so it is checked again before the state is written.
 */
#include "features/inventory/presentation/entry_supplier_picker.h"

#include "core/routing/app_navigator.h"
#include "core/widgets/app_icon.h"
#include "features/inventory/presentation/entry_options_loader.h"
#include "features/inventory/presentation/inventory_identity.h"
#include "features/inventory/presentation/inventory_operation_page.h"
#include "features/inventory/presentation/inventory_operation_state.h"
#include "features/inventory/presentation/inventory_record_rules.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
namespace entry_supplier_picker {

// Gives nothing when there is no navigator or when the route returns something other than a JSON
// object, such as the invalid variant of a page closed without a choice.
QCoro::Task<std::optional<json::object>> pushSupplierRoute(InventoryOperationPage &page)
{
    AppNavigator *navigator = page.navigator();
    if (!navigator)
        co_return std::nullopt;
    const QVariant answer = co_await navigator->push(QStringLiteral("/pkg-supplier/supplier-select/supplier-select"));
    if (!answer.canConvert<json::object>())
        co_return std::nullopt;
    co_return answer.value<json::object>();
}

// A modal list of the options; the selected one is bold with a check mark.
QCoro::Task<std::optional<json::object>> listDialog(InventoryOperationPage &page, json::array options, QString selectedId,
                                                   QString title)
{
    // This coroutine has no await of its own: exec below blocks in a nested event loop, and the
    // dialog lives in the coroutine until the user closes it.
    QDialog dialog(&page);
    dialog.setWindowTitle(page.literal(title));
    // The height follows the page: a page 1000 pixels high gives a dialog of 720.
    dialog.resize(420, int(page.height() * 0.72));
    auto *column = new QVBoxLayout(&dialog);
    auto *heading = new QLabel(page.literal(title), &dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 15px;"));
    column->addWidget(heading);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("entryOptionList"));
    // Items are added in the order of the options without skipping any, because the chosen row
    // number is used below as the index into the same array. Sorting or filtering the list would
    // return the wrong option.
    for (const json::value &option : options) {
        const bool selected = valueText(member(option, "id")) == selectedId;
        auto *item = new QListWidgetItem(valueText(member(option, "name")), list);
        if (selected)
            item->setIcon(appIcon(QStringLiteral("check"), QColor(0xFA, 0xAD, 0x14)));
        QFont font = item->font();
        font.setBold(selected);
        item->setFont(font);
    }
    column->addWidget(list, 1);
    auto *buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(page.literal(QStringLiteral("关闭")), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // One click on an item is the confirmation, so the only button is the one that closes without
    // a choice.
    QObject::connect(list, &QListWidget::itemClicked, &dialog, [&dialog] { dialog.accept(); });
    column->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
        co_return std::nullopt;
    co_return options[std::size_t(list->currentRow())].as_object();
}

// The slot is a local static that starts with the real route, and it is returned by reference so
// that the test setters can overwrite it.
EntrySupplierPicker::RouteFunction &routeFunction()
{
    static EntrySupplierPicker::RouteFunction route = pushSupplierRoute;
    return route;
}

EntrySupplierPicker::OptionPickerFunction &pickerFunction()
{
    static EntrySupplierPicker::OptionPickerFunction picker = listDialog;
    return picker;
}

} // namespace entry_supplier_picker
} // namespace

// Replaces both slots for the whole process, not for one page. They stay replaced until
// resetForTesting puts the real functions back.
void EntrySupplierPicker::setForTesting(RouteFunction route, OptionPickerFunction picker)
{
    entry_supplier_picker::routeFunction() = std::move(route);
    entry_supplier_picker::pickerFunction() = std::move(picker);
}

void EntrySupplierPicker::resetForTesting()
{
    entry_supplier_picker::routeFunction() = entry_supplier_picker::pushSupplierRoute;
    entry_supplier_picker::pickerFunction() = entry_supplier_picker::listDialog;
}

// The result is empty if the page is gone, the options are empty or the user cancels. Only the
// empty list leaves a message, formed from the title: 选择供应商 becomes 选择供应商数据为空，请稍后再试.
QCoro::Task<std::optional<json::object>> EntrySupplierPicker::showOptionPicker(QPointer<InventoryOperationPage> page,
                                                                               json::array options, QString selectedId,
                                                                               QString title)
{
    if (!page)
        co_return std::nullopt;
    if (options.empty()) {
        InventoryOperationState &s = page->state();
        s.update([&] { s.inlineMessage = title + QStringLiteral("数据为空，请稍后再试"); });
        co_return std::nullopt;
    }
    auto pick = entry_supplier_picker::pickerFunction()(*page, options, selectedId, title);
    std::optional<json::object> picked = co_await std::move(pick);
    // The page can be destroyed while the picker is open; a choice made for it is then dropped.
    if (!page)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<void> EntrySupplierPicker::showSupplierPicker(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    // Batch entry always takes the route, whatever the product type. A single entry takes it
    // unless its type is "new", and anything outside entry mode uses the list.
    const bool viaRoute = page->route().isEntryMode()
                          && (page->route().isBatchEntry()
                              || page->route().entryProductType(s.editProductType, s.productDetail) != QLatin1String("new"));
    if (viaRoute) {
        auto route = entry_supplier_picker::routeFunction()(*page);
        const std::optional<json::object> answer = co_await std::move(route);
        if (!page || !answer)
            co_return;
        // The answer may name its fields in either of two ways; the first non-empty one is taken.
        // A cancelled route has already returned above, which leaves the earlier supplier in
        // place.
        const QString id = inventory_operation::firstNonEmpty(*answer, {"id", "supplier_id"});
        const QString name = inventory_operation::firstNonEmpty(*answer, {"name", "supplier_name"});
        s.update([&] {
            s.selectedSupplierId = id;
            s.selectedSupplierName = name;
        });
        co_return;
    }
    // Options are fetched only while the state has none, so later openings reuse the loaded list.
    if (s.supplierOptions.empty()) {
        const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
        auto load = EntryOptionsLoader::ensureSupplierOptionsLoaded(page, auth.storeId, auth.userId);
        co_await std::move(load);
        // The state reference belongs to the page, so this check has to come before its first use
        // after the two waits.
        if (!page)
            co_return;
        // Still empty after loading: the message is set here with its own wording, and the picker
        // is not opened.
        if (s.supplierOptions.empty()) {
            s.update([&] { s.inlineMessage = QStringLiteral("供应商数据为空，请稍后再试"); });
            co_return;
        }
    }
    auto pick = showOptionPicker(page, s.supplierOptions, s.selectedSupplierId, QStringLiteral("选择供应商"));
    const std::optional<json::object> option = co_await std::move(pick);
    if (!page || !option)
        co_return;
    s.update([&] {
        s.selectedSupplierId = valueText(option->if_contains("id"));
        s.selectedSupplierName = valueText(option->if_contains("name"));
    });
}
