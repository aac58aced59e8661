/*
 * Lets the user choose the supplier of a stock-in and writes its id and name into the page state.
 * showSupplierPicker takes one of two ways: it pushes the supplier route and reads the map that
 * comes back, or it loads the supplier options if needed and hands them to showOptionPicker, which
 * shows a bottom sheet. Both ways are called through replaceable function objects held in statics,
 * so a replacement applies to the whole process until it is reset. The coroutines suspend while
 * the user decides and the page may be destroyed meanwhile, hence the QPointer and the tests that
 * follow the waits.
 */
#include "features/inventory/entry/entry_supplier_picker.h"

#include "core/localization/composed_sentence.h"
#include "core/routing/app_navigator.h"
#include "core/widgets/app_icon.h"
#include "features/inventory/catalogue/entry_bottom_sheet.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_finished.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
namespace entry_supplier_picker {

// Uses the page only before the wait, to get its navigator, so the reference need not outlive the
// push.
QCoro::Task<std::optional<json::object>> pushSupplierRoute(InventoryOperationPage &page)
{
    AppNavigator *navigator = page.navigator();
    if (!navigator)
        co_return std::nullopt;
    const QVariant answer = co_await navigator->push(QStringLiteral("/pkg-supplier/supplier-select/supplier-select"));
    // A route closed without a choice, or with a result of another type, counts as no answer.
    if (!answer.canConvert<json::object>())
        co_return std::nullopt;
    co_return answer.value<json::object>();
}

// A modal sheet at the bottom of the window, 72 % of its height: the title and "关闭", then the options; the
// selected one is bold with an amber check mark. A press on an option answers it; "关闭", a press outside or
// Escape answer none.
QCoro::Task<std::optional<json::object>> listSheet(InventoryOperationPage &page, json::array options, QString selectedId,
                                                  QString title)
{
    // The page arrives as a plain reference, which cannot tell after the wait whether the page
    // still exists; this pointer can.
    QPointer<InventoryOperationPage> guard(&page);
    const EntryBottomSheet parts = EntryBottomSheet::create(page, QStringLiteral("entryOptionSheet"),
                                                            QStringLiteral("entryOptionSheetBody"), 0.72, 14);
    AppDialogFrame *frame = parts.frame;
    QFrame *sheet = parts.body;
    auto *body = new QVBoxLayout(sheet);
    body->setContentsMargins(16, 8, 16, 8);
    body->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(page.literal(title), sheet);
    heading->setObjectName(QStringLiteral("entryOptionSheetTitle"));
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px; color: #222222;"));
    auto *close = new QPushButton(page.literal(QStringLiteral("关闭")), sheet);
    close->setObjectName(QStringLiteral("entryOptionSheetClose"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { border: none; color: #576B95; font-size: 14px; padding: 6px 10px; }"));
    header->addWidget(heading, 1);
    header->addWidget(close);
    body->addLayout(header);
    auto *divider = new QFrame(sheet);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEEEEE; border: none;"));
    body->addWidget(divider);
    auto *list = new QListWidget(sheet);
    list->setObjectName(QStringLiteral("entryOptionList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setStyleSheet(QStringLiteral("QListWidget { font-size: 15px; color: #555555; } QListWidget::item { padding: 12px 4px; border-bottom: 1px solid #F2F2F2; }"));
    for (const json::value &option : options) {
        // Ids are compared as text, so a numeric id 7 in an option matches the selected id "7".
        const bool selected = valueText(member(option, "id")) == selectedId;
        auto *item = new QListWidgetItem(valueText(member(option, "name")), list);
        if (selected) {
            item->setIcon(appIcon(QStringLiteral("check"), QColor(0xFA, 0xAD, 0x14)));
            item->setForeground(QColor(0x11, 0x11, 0x11));
        }
        QFont font = item->font();
        font.setBold(selected);
        item->setFont(font);
    }
    body->addWidget(list, 1);
    // Row of the pressed option, -1 until a press. It is shared between this coroutine and the
    // click handler, which writes it before closing the frame.
    auto picked = std::make_shared<int>(-1);
    QObject::connect(close, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    // Items are appended one per option and never sorted, so a list row is also the index into
    // `options`. A change that sorts or filters the list has to map the row back.
    QObject::connect(list, &QListWidget::itemClicked, frame, [frame, list, picked](QListWidgetItem *item) {
        *picked = list->row(item);
        frame->done(QDialog::Accepted);
    });
    // open() returns at once; the coroutine then suspends until the dialog reports its result.
    frame->open();
    DialogFinished finished(frame);
    const int result = co_await finished;
    // Accepted alone is not enough: the row must also lie inside the array. With three options,
    // rows 0 to 2 pass, while -1 and 3 answer none.
    if (!guard || result != QDialog::Accepted || *picked < 0 || std::size_t(*picked) >= options.size())
        co_return std::nullopt;
    co_return options[std::size_t(*picked)].as_object();
}

// Returns a reference to the static itself, so assigning to the result replaces the route used by
// later calls.
EntrySupplierPicker::RouteFunction &routeFunction()
{
    static EntrySupplierPicker::RouteFunction route = pushSupplierRoute;
    return route;
}

// Same arrangement for the option picker, with the bottom sheet as its initial value.
EntrySupplierPicker::OptionPickerFunction &pickerFunction()
{
    static EntrySupplierPicker::OptionPickerFunction picker = listSheet;
    return picker;
}

} // namespace entry_supplier_picker
} // namespace

// Replaces both functions together. Neither may be empty, because calling an empty std::function
// throws std::bad_function_call.
void EntrySupplierPicker::setForTesting(RouteFunction route, OptionPickerFunction picker)
{
    entry_supplier_picker::routeFunction() = std::move(route);
    entry_supplier_picker::pickerFunction() = std::move(picker);
}

// Puts the real route and sheet back; needed after setForTesting, since the statics keep the
// replacements otherwise.
void EntrySupplierPicker::resetForTesting()
{
    entry_supplier_picker::routeFunction() = entry_supplier_picker::pushSupplierRoute;
    entry_supplier_picker::pickerFunction() = entry_supplier_picker::listSheet;
}

QCoro::Task<std::optional<json::object>> EntrySupplierPicker::showOptionPicker(QPointer<InventoryOperationPage> page,
                                                                               json::array options, QString selectedId,
                                                                               QString title)
{
    if (!page)
        co_return std::nullopt;
    // Tested before the picker function is called, so a replacement picker never receives an empty
    // list either.
    if (options.empty()) {
        InventoryOperationState &s = page->state();
        s.update([&] {
            s.inlineMessage = composeSentence(QStringLiteral("sentence.noDataYet"), QStringLiteral("{title}数据为空，请稍后再试"),
                                              {{.name = QStringLiteral("title"), .text = title, .clientWords = true}});
        });
        co_return std::nullopt;
    }
    auto pick = entry_supplier_picker::pickerFunction()(*page, options, selectedId, title);
    std::optional<json::object> picked = co_await std::move(pick);
    // Checked here as well as in the sheet, because a replacement picker need not watch the page.
    if (!page)
        co_return std::nullopt;
    co_return picked;
}

QCoro::Task<void> EntrySupplierPicker::showSupplierPicker(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    // The route is used in entry mode for a batch entry of whatever product type, and for a single
    // entry whose type is not "new". A single "new" entry, or a page outside entry mode, falls
    // through to the list.
    const bool viaRoute = page->route().isEntryMode()
                          && (page->route().isBatchEntry()
                              || page->route().entryProductType(s.editProductType, s.productDetail) != QLatin1String("new"));
    if (viaRoute) {
        auto route = entry_supplier_picker::routeFunction()(*page);
        const std::optional<json::object> answer = co_await std::move(route);
        // Leaving the route without a choice keeps the supplier selected before.
        if (!page || !answer)
            co_return;
        // The answer may name its fields either way: a map with only "supplier_id" and
        // "supplier_name" works as well as one with "id" and "name". A blank "id" is passed over
        // in favour of "supplier_id".
        const QString id = firstNonEmptyText(*answer, {"id", "supplier_id"}, EmptyTexts::blankOrNull);
        const QString name = firstNonEmptyText(*answer, {"name", "supplier_name"}, EmptyTexts::blankOrNull);
        // Id and name change within one update, so they are not published as a mismatched pair.
        s.update([&] {
            s.selectedSupplierId = id;
            s.selectedSupplierName = name;
        });
        co_return;
    }
    // Options already in the state are reused; only an empty list triggers the load, so a failed
    // or empty load is tried again at the next opening.
    if (s.supplierOptions.empty()) {
        const InventoryAuthState auth = co_await InventoryIdentity::resolveAuthState(true);
        auto load = EntryOptionsLoader::ensureSupplierOptionsLoaded(page, auth.storeId, auth.userId);
        co_await std::move(load);
        if (!page)
            co_return;
        // Handled here rather than left to showOptionPicker, which would build its message from
        // the sheet title and put "选择供应商" in front of "数据为空".
        if (s.supplierOptions.empty()) {
            s.update([&] { s.inlineMessage = QStringLiteral("供应商数据为空，请稍后再试"); });
            co_return;
        }
    }
    auto pick = showOptionPicker(page, s.supplierOptions, s.selectedSupplierId, QStringLiteral("选择供应商"));
    const std::optional<json::object> option = co_await std::move(pick);
    // A dismissed sheet leaves the earlier selection untouched.
    if (!page || !option)
        co_return;
    s.update([&] {
        s.selectedSupplierId = valueText(option->if_contains("id"));
        s.selectedSupplierName = valueText(option->if_contains("name"));
    });
}
