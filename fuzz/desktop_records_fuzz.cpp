// Records of the desktop screens, read from any JSON: each object found in the input goes through the readers of
// the home page's figures and recent rows, referral earnings and withdrawals, repair, trade-in and staff lists,
// customer and supplier pickers, category lists and trees, product dialogs, sale dialogs and the account bar.
#include "fuzz_support.h"

#include "desktop/dashboard/dashboard_home_rules.h"
#include "desktop/finance/desktop_customer_picker.h"
#include "desktop/finance/desktop_supplier_picker.h"
#include "desktop/inventory/desktop_new_phone_units_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/inventory/desktop_product_edit_save.h"
#include "desktop/inventory/desktop_sale_dialog.h"
#include "desktop/inventory/inventory_categories.h"
#include "desktop/inventory_io/inventory_io_category_tree.h"
#include "desktop/inventory_io/inventory_io_page.h"
#include "desktop/inventory_io/inventory_io_rules.h"
#include "desktop/peer/referral_rules.h"
#include "desktop/profile/profile_figures.h"
#include "desktop/shell/desktop_shell_rules.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/workshop/desktop_repair_workbench.h"
#include "desktop/workshop/workshop_columns.h"

#include <QCoreApplication>

namespace {

using fuzz_support::arrayOr;
using fuzz_support::objectOr;

// Offers one object to every reader, whatever shape each of them expects, so a reader mostly meets
// missing keys and values of the wrong kind. Results are dropped unless a later reader takes them
// as input. The record is const; what changes along the way are the locals made from it, so the
// groups of calls can be reordered as long as each local is filled before it is used.
void readRecord(const json::object &record)
{
    // A copy of the record as a plain JSON value, for the money formatter near the end, which
    // therefore always gets an object here and never a number or a text.
    const json::value whole(record);
    const json::array &list = arrayOr(record, "list");
    const QString host = QStringLiteral("https://img.example.com");

    // The home page: envelopes, cached parts, figures, charts, recent rows, menu order.
    dashboard_home::looseBool(record.if_contains("success"));
    dashboard_home::dataOf(record);
    dashboard_home::hasExplicitFailure(record);
    dashboard_home::isReportedLoadFailure(record);
    dashboard_home::isFailurePayload(record);
    // The record serves as one argument and its own "current" member as the other, so a single
    // input controls both sides of the choice.
    dashboard_home::pickUsablePayload(objectOr(record, "current"), record, dashboard_home::periodKeys());
    dashboard_home::pickOtherPart(objectOr(record, "current"), record);
    // Not every record yields parts; the fingerprint and the figures run only when it does, since
    // the optional must not be dereferenced empty.
    if (const std::optional<dashboard_home::HomeParts> parts = dashboard_home::partsFromCache(record)) {
        dashboard_home::fingerprint(*parts);
        dashboard_home::homeFigures(*parts, QStringLiteral("today"));
        dashboard_home::homeFigures(*parts, QStringLiteral("month"));
    }
    dashboard_home::financeSnapshot(record);
    // The three numbers are constants, one of them negative, so only the record varies between
    // inputs.
    dashboard_home::inventoryOverview(record, 1e6, -5, 3);
    dashboard_home::brandSlices(dashboard_home::brandList(record));
    dashboard_home::stockAgeSlices(dashboard_home::stockAgeMap(record));
    dashboard_home::hasPeriodData(record);
    dashboard_home::readHomeMenuOrderIds(record);
    dashboard_home::recentTitleOf(record);
    dashboard_home::recentMetaOf(record, true);
    dashboard_home::recentMoneyOf(record, {"sale_price", "price"});
    dashboard_home::recentTypeLabel(record);
    dashboard_home::recentImageOf(record, host);
    dashboard_home::recentTimeOf(record);
    ProfileFigures::read(record);

    // Referral earnings, invitations, poster, withdrawals.
    referral::readEarnings(record, 10);
    referral::readInviteCode(record);
    referral::readPendingWithdraw(record);
    referral::readReferralList(record, host);
    referral::posterAddress(record, host);
    referral::posterFacts(record, QStringLiteral("邀请"));
    referral::timelineText(record, QStringLiteral("ABC"));
    referral::shareName(record);
    // A new state for each record: nothing carries over from an earlier one, and a finding can be
    // replayed from its own input.
    referral::ReferralState state;
    referral::hydrateFromCache(state, record, host);
    for (const json::value &row : referral::extractWithdrawalRecords(record)) {
        if (const json::object *object = row.if_object())
            referral::normalizeWithdrawalRecord(*object);
    }
    // if_contains returns a null pointer when the key is missing, so this reader and the others
    // called this way must take null as well as any JSON kind: {} passes null, {"count": "7"}
    // passes a string.
    referral::toInt(record.if_contains("count"));

    // Repairs, trade-ins, staff.
    for (const json::array &rows : {workshop::repairRowsOf(record), workshop::recycleRowsOf(record)}) {
        // The outer loop covers both lists, so trade-in rows go through the repair readers too.
        // The braced list owns copies of the arrays until that loop ends, which keeps the row
        // pointers valid.
        for (const json::value &row : rows) {
            if (const json::object *repair = row.if_object()) {
                workshop::repairNoOf(*repair);
                workshop::repairCustomerOf(*repair);
                workshop::repairPhoneOf(*repair);
                workshop::repairModelOf(*repair);
                workshop::repairFaultOf(*repair);
                workshop::repairStatusText(*repair);
                DesktopRepairWorkbench::printRouteOf(*repair);
            }
        }
    }
    workshop::usableStaff(workshop::staffListOf(record));

    // Customers and suppliers as the pickers give them back.
    customerPickerResult(record);
    supplierPickerResult(record, QStringLiteral("inventory"));
    // Sorting works in place, so it gets its own copy; the original is const and is read again
    // below in the order of the input.
    json::array customers = list;
    sortCustomersByPurchaseCount(customers);

    // Category lists and trees.
    const json::array parents = InventoryCategories::normalizeParents(arrayOr(record, "parents"));
    const json::array children = InventoryCategories::normalizeChildren(list, parents);
    // The parents passed here are derived from the children, not taken from the "parents" array
    // above, so grouping is also exercised when the input has no such array.
    InventoryCategories::groupByParent(children, InventoryCategories::parentsFromChildren(children));
    inventory_io::buildCategoryTree(list);
    inventory_io::facetProductsOf(record, QStringLiteral("used"));
    inventory_io::fallbackCategoriesOf(record);
    inventory_io::wholeNumberOf(record.if_contains("total"));
    inventory_io::formatQuantity(record.if_contains("quantity"));
    inventory_io::formatMoney(record.if_contains("amount"));
    InventoryIoPage::commitConfirmation(record);
    InventoryIoPage::commitReport(record);
    InventoryIoPage::failingRowLines(record);

    // Product, new-phone and sale dialogs.
    ProductDialogKit::title(record);
    ProductDialogKit::specLine(record);
    ProductDialogKit::images(record);
    ProductDialogKit::money(record.if_contains("price"));
    ProductDialogKit::categoryName(record);
    ProductDialogKit::matchesBrandModel(record, QStringLiteral("Apple"), QStringLiteral("iPhone 15"));
    DesktopProductEdit::priceText(record.if_contains("retail_price"));
    // The texts start from the record itself and are then handed on with its "detail" member, so
    // the second call depends on the first.
    ProductEditTexts texts = DesktopProductEdit::initialTexts(record);
    DesktopProductEdit::fillBlankTexts(texts, objectOr(record, "detail"));
    DesktopProductEdit::normalizeCategorySpecs({record}, QStringLiteral("1"));
    DesktopProductEdit::extraSpecRows(record, list, true);
    DesktopNewPhoneUnits::normalizeUnit(record, QStringLiteral("Apple"), QStringLiteral("iPhone 15"));
    DesktopNewPhoneUnits::groupChildren(record, QStringLiteral("Apple"), QStringLiteral("iPhone 15"));
    // The same record goes through twice with the two flags swapped.
    InventorySale::prefill(record, false, true);
    InventorySale::prefill(record, true, false);
    InventorySale::singleNewPhoneUnit(record);
    InventorySale::buildNewPhoneSalePayload(record, objectOr(record, "unit"));
    desktopMoney(whole);
    desktopFirstNonEmpty(list);

    // The account bar.
    desktopUserDisplayName(record);
    desktopUserSecondLine(record, true, true);
    desktopStoreName(record, QStringLiteral("店"));
}

} // namespace

// libFuzzer calls this once, before the first input. The application object is static because it
// has to outlive this function and serve the whole run. Qt keeps a reference to argc and needs
// argc and argv to stay valid as long as the application exists, so it is given libFuzzer's own
// variables, not local copies.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Some texts are translated through the application's translator.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

// readRecord is passed as the callback and keeps no static state of its own. The helper's return
// value goes straight back to libFuzzer, for which 0 is the normal result.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return fuzz_support::readEachObject(data, size, readRecord);
}
