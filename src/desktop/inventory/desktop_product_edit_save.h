// The rules of the desktop product edit dialog, apart from its widgets: which texts the form starts with and which
// blanks a loaded record fills, the attribute rows shown under "其他规格", the checks before a save, the two
// request bodies (a new phone goes to update-product.php with a short body, every other product to the admin
// host's complete-update-product.php with the full one) and the product handed to the stock lists afterwards.
#pragma once

#include "core/product/product_display.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

// The thirteen fixed texts of the form.
struct ProductEditTexts {
    QString name, brand, model, color, storage, imei, condition, battery;
    QString cost, wholesale, retail, quantity, remark;
};

// Everything a save reads from the dialog.
struct ProductEditDraft {
    ProductEditTexts texts;
    QString productId;
    QString productType;
    QString categoryId;
    QString supplierId;
    QString supplierName;
    bool canViewCost = false;
    bool isNewPhone = false;
    bool isAccessory = false;
    bool specsLoading = false;
    bool specsLoaded = false;
    bool specsFailed = false;
    // The peer and retail texts right after the record was first applied; without the cost right only a price
    // that differs from them is sent, so a price the user cannot see is never rewritten.
    bool priceBaselineTaken = false;
    QString baselineWholesale;
    QString baselineRetail;
    json::object customSpecs; // attribute name -> value, see customSpecsPayload
};

// What a save sends, worked out from a draft.
struct ProductEditSaveValues {
    double cost = 0;
    double peer = 0;
    double retail = 0;
    bool sendPeer = false;
    bool sendRetail = false;
    qint64 quantity = 1; // as typed; the checks refuse a stock below 1 before anything is sent
    QString operatorId;
    QString operatorName;
};

namespace DesktopProductEdit {

inline constexpr QStringView specsFailedMessage = u"分类规格加载失败，请重试后保存";
inline constexpr QStringView signedOutMessage = u"登录信息失效，请重新登录后再试";
// The refusals of a number the user did not mean, each naming its field.
inline constexpr QStringView badPeerPriceMessage = u"请输入正确的调拨价";
inline constexpr QStringView badRetailPriceMessage = u"请输入正确的零售价";
inline constexpr QStringView badStockMessage = u"库存数量至少为 1";

// The text a price field shows: empty for nothing at all, else the number with no decimals when whole and two
// otherwise (a stored 0 shows 0, 1999.5 shows 1999.50, a text that is no number shows 0).
QString priceText(const json::value *value);

// The form's texts from a list row.
ProductEditTexts initialTexts(const json::object &row);
// A loaded record fills the blank texts only (and a quantity of exactly "1"); what the row filled stays.
void fillBlankTexts(ProductEditTexts &texts, const json::object &record);

// The new-phone and accessory tests; the flags are read from the row the dialog was opened with.
bool isNewPhone(bool newPhoneFlag, const QString &productType, const json::object &row);
bool isAccessory(const QString &productType, const json::object &row);

// A category's attribute rows from the server as configured rows (id, name, required, placeholder, fieldKey,
// sourceCategoryId, isConfiguredSpec set over the server's keys); rows without a name are dropped.
json::array normalizeCategorySpecs(const std::vector<json::object> &rows, const QString &sourceCategoryId);

// The rows under "其他规格": the configured rows with the product's values when there are any, else the
// product's own rows when `includeExistingWhenUnconfigured`; never a row of a fixed field or a container key.
QList<ProductSpecification> extraSpecRows(const json::object &product, const json::array &configured,
                                          bool includeExistingWhenUnconfigured);
// The key of a row's field: its id, else its name.
QString specKey(const ProductSpecification &row);
// Two attribute fields to a line from 520 px of width on, else one.
int extraSpecColumns(int availableWidth);

// {name: value} of the rows whose field holds a non-blank value (trimmed), in row order; a later row of the same
// name replaces the value in the first one's place.
json::object customSpecsPayload(const QList<ProductSpecification> &rows, const QHash<QString, QString> &values);

// The first check a save fails before it asks for the account, as the message shown; empty when none fails.
// Besides the form's required fields it refuses a price that would go out and is no amount ("请输入正确的调拨价",
// "请输入正确的零售价") and, but for a new phone, a stock that is no whole number of at least 1 ("库存数量至少为 1").
// A save already running is not a check: the dialog ignores the press.
QString formProblem(const ProductEditDraft &draft);

// The prices, quantity and operator of a save; `userInfo` is the stored user record.
ProductEditSaveValues saveValues(const ProductEditDraft &draft, const QString &userId, const json::object &userInfo);

// The body for update-product.php (a new phone) or complete-update-product.php (anything else), keys in the order
// the backend has always received them.
json::object requestBody(const ProductEditDraft &draft, const ProductEditSaveValues &values, const QString &storeId);

// The record being edited with the saved values laid over it, for the edit hand-off store.
json::object handoffProduct(const json::object &detail, const ProductEditDraft &draft, const ProductEditSaveValues &values);

} // namespace DesktopProductEdit
