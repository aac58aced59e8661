// The record rules of the bookkeeping workbench and the partner screens, free of widgets: reading ledger pages
// and debt lists the way the backend sends them, the period and its date range, amounts, category icons, the
// export body, the take-over of a finance query left by another screen, debt photos and pasted contacts.
#pragma once

#include "core/utils/json_value.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace finance {

// ---- records ------------------------------------------------------------------------------------------------

// The desktop's first-filled reader: trimmed text of the first member that is neither blank nor "null".
QString firstOf(const json::object &record, std::initializer_list<std::string_view> keys);
// The shared reader of the first present member, under this namespace too for the screens that name it so.
using ::firstPresent;

// "income", or a text containing "in" or "收" (trimmed, lower-cased).
bool isIncomeType(const json::value *value);
// The income test of a record: its `type`, else its `record_type`.
bool isIncomeRecord(const json::object &record);
// Booked by the system itself (`is_auto`, `auto`, `isAuto`): such records can be neither edited nor deleted.
bool isAutoRecord(const json::object &record);

// A number as it is; any other value as its text without "," and trimmed; 0 when nothing parses.
double toDouble(const json::value *value);
// Money as typed by people: "¥", "￥" and "," are dropped before the number is read; 0 when nothing parses.
double moneyToDouble(const json::value *value);
// No decimals when whole, else exactly two (300, 12.50).
QString formatAmountPlain(double amount);
// The amount of a ledger record or a debt: `amount`, else `money` (null when neither).
const json::value *amountOf(const json::object &record);
// desktopMoney of the amount ("--" when there is none).
QString moneyTextOf(const json::object &record);

// The lower-cased text a search is matched against: category, note, person and the money text of the amount.
QString searchTextOf(const json::object &record);
// The positions of the prepared texts that contain `query` (trimmed, lower-cased); all of them for a blank one.
std::vector<int> filterSearchTexts(const QStringList &texts, const QString &query);

// ---- period ---------------------------------------------------------------------------------------------------

struct Period {
    QString mode = QStringLiteral("all"); // "all", "month", "year" or "custom"
    int year = 2000;
    int month = 1;
    QDate customStart;
    QDate customEnd;
};

// `start_date` and `end_date`, or none for "all" and an incomplete custom range.
std::optional<std::pair<QString, QString>> dateRange(const Period &period);
// The label of the period selector; `tr` turns a Chinese pattern into the user's language.
QString periodLabel(const Period &period, const std::function<QString(const QString &)> &tr);
// One step back (-1) or forward (+1); "all" does not move.
Period shiftPeriod(Period period, int step);

// ---- finance query take-over ---------------------------------------------------------------------------------

struct LedgerFilters {
    QString type = QStringLiteral("all");
    QString category;
    QString categoryName;
    Period period;
};

// What a finance query left by another screen sets; `today` gives the year and month when the query has none.
LedgerFilters filtersFromQuery(const QMap<QString, QString> &query, QDate today);

// ---- ledger pages ---------------------------------------------------------------------------------------------

struct LedgerPage {
    json::array records;
    double income = 0;
    double expense = 0;
    bool hasMore = false;
    std::optional<int> totalCount;
};

// One page of /api/get-finance-list.php: day groups flattened (each record carries its `day`), flat rows without
// amount, category and title skipped, the page's totals (the backend's when it states them) and whether more
// pages follow.
LedgerPage readLedgerPage(json::object reply, int page); // the records are moved out of `reply`
// `existing` followed by the records of `page` whose id is new (records without an id are always added).
json::array appendNewById(const json::array &existing, const json::array &page);

// The totals of the finance statistics reply; none when the reply carries nothing to show.
std::optional<std::pair<double, double>> readStatsTotals(const json::object &reply); // income, expense

// ---- export -----------------------------------------------------------------------------------------------------

json::object exportBody(const QString &type, const QString &category, const Period &period, const QString &search);

// ---- categories -------------------------------------------------------------------------------------------------

// The icon name ("icon-rent") of a raw icon value (a name, a file name or an address) and a category code.
QString normalizeCategoryIcon(const QString &raw, const QString &code);
// The categories of `type` ("income" or "expense") from the raw reply value; never empty (the built-in list).
json::array parseFinanceCategories(const json::value *raw, const QString &type);
json::array fallbackCategories(const QString &type);
// Whether a category code is one of the standard categories every shop has ("rent", "salary", ...): their names are
// the client's own words and are shown translated; a category the shop made is shown as it wrote it.
bool isStandardCategory(const QString &code);
// The same for a ledger record, by its category code.
bool hasStandardCategory(const json::object &record);

// ---- debts --------------------------------------------------------------------------------------------------------

struct DebtList {
    json::array rows; // the records of the chosen tab, `status` rewritten to "paid" or "unpaid"
    int unpaidCount = 0;
    int paidCount = 0;
    QString unpaidAmount = QStringLiteral("0.00");
};

// `tab`: "all", "unpaid" or "paid".
DebtList readDebts(const json::object &reply, const QString &tab);
bool isPaidDebt(const json::object &record);
QString debtIdOf(const json::object &record);
// The proof photos of a debt from any of its stored forms, https, without duplicates.
QStringList parseDebtImages(const json::value *value);
// "http://" made "https://", "//" given "https:"; "" for blank and "null".
QString normalizeImageUrl(const QString &text);

// ---- partners -----------------------------------------------------------------------------------------------------

// A mainland mobile number, trimmed: 1, then 3 to 9, then nine digits.
bool isValidMobile(const QString &text);

struct Contact {
    QString name;
    QString phone;
    QString address;
};
// Splits pasted contact text: the first mobile number, a leading name of 2 to 10 characters, the rest as address.
Contact parseCustomerContact(const QString &text);

} // namespace finance
