// The rules of the inventory import and export page that need no screen: who may use it, the export filters
// and their wire form, the live summary's figures, the money and quantity texts, and the names files get.
#pragma once

#include "core/utils/json_value.h"

#include <QDate>
#include <QString>

#include <optional>

namespace inventory_io {

inline constexpr int exportRowLimit = 3000;
// The largest import file the page takes (its message says "5MB").
inline constexpr qint64 importFileByteLimit = 6'291'456;

// Texts of a figure: "—" for a missing value or the empty text; the text itself when it is no number; a number
// within 0.00001 of a whole number as that whole number, else with two decimals. Money gets "¥" before a number,
// after the minus of a negative one ("-¥120").
QString formatQuantity(const json::value *value);
QString formatMoney(const json::value *value);

// The whole number a value's text spells ("12", 12, 12.0), or nothing ("12.5", "x", missing).
std::optional<qint64> wholeNumberOf(const json::value *value);
// Only the boolean true counts ("true" as text or 1 do not).
bool isTrue(const json::value *value);

// Who may use the page: an owner who is signed in.
bool isSignedIn(const std::optional<QString> &token, const std::optional<json::object> &userInfo);
bool isStaffUser(const std::optional<json::object> &userInfo, const QString &storedUserType);
// The stored store id, else the user record's `store_id`, `storeId`, `shop_id`.
QString storeIdOf(const QString &storedStoreId, const std::optional<json::object> &userInfo);

// The export filters of the page, with the values they start with.
struct ExportFilters {
    QString status = QStringLiteral("in_stock");   // in_stock, sold, all
    QString productType = QStringLiteral("all");   // all, used, new, accessory
    QString sort = QStringLiteral("time");         // time, type
    QString timeRange = QStringLiteral("all");     // all, month, half_year, year, custom
    std::optional<QDate> customFrom;
    std::optional<QDate> customTo;
    QString keyword;
    qint64 categoryId = 0;
    QString categoryIds;
    QString categoryLabel = QStringLiteral("全部分类");
    QString categoryPath;

    // "custom" without both dates: nothing can be asked.
    bool customRangeIncomplete() const;
    // The flat request body of the filters with `extra` laid over it.
    json::object body(const json::object &extra = {}) const;
    // Back to every category (also what a change of product type does).
    void clearCategory();
    // A selection the category picker returned: `category_id`, `category_ids`, `label`, `path`.
    void applyCategorySelection(const json::object &selection);
    // The facet status asked for the category tree: "sold" for sold stock, else "available" (also for "all").
    QString facetStatus() const;
};

// The figures above the export button.
struct ExportSummary {
    bool loaded = false;
    QString error;
    qint64 count = 0;
    bool truncated = false;
    QString quantityText = QStringLiteral("—");
    QString retailText = QStringLiteral("—");
    QString saleText = QStringLiteral("—");
    QString costText = QStringLiteral("—");
    bool showSale = false;
    bool showCost = false;

    // From the `data` of a summary reply (its `display` texts first) or of an export reply (`display` unread).
    enum class Source { summaryReply, exportReply };
    static ExportSummary fromReply(const json::object &data, Source source);
};

// The export's row limit from a reply: `limit`, else `export_limit`, else 3000.
qint64 exportLimitOf(const json::object &data);

// Files. The name a file is written under in the temporary folder: the characters a file system refuses become
// "_", control characters and leading dots go, and an empty result takes `fallback` - so that no name a reply
// sends can leave the temporary folder.
QString safeFileName(const QString &name, const QString &fallback);
// The path the save dialog chose, with the file name's extension appended when it does not end in it.
QString withNameExtension(const QString &chosenPath, const QString &fileName);
// The save dialog's filters for a file name: its own extension ("xlsx" or "csv"), else both.
QStringList saveExtensionsFor(const QString &fileName);

} // namespace inventory_io
