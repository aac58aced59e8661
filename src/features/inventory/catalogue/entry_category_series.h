// Series of model categories: reads a model category's name ("iPhone 15 Pro Max", "Mate X5", "Galaxy S24+")
// and decides the series it belongs to (iPhone 15, Mate X5, Galaxy S24) with its variant inside the series,
// then groups a brand's model list into series in first-seen order with their stock totals. Pure and total:
// no state, no input or output, no failure path.
#pragma once

#include "core/utils/json_value.h"

#include <QString>

#include <optional>

// The series of one model category. The unrecognised value has every text empty and rank 0.
struct EntryCategorySeriesInfo {
    bool recognized = false;
    QString seriesKey;  // "apple|iphone|15", "generic|nokia3310"
    QString seriesName; // "iPhone 15"
    QString variant;    // canonical variant key ("base", "pro", "pro_max" ...)
    int variantRank = 0; // 0 (rs) to 20 (unknown); lower is the higher model
    QString variantKey; // the same as `variant`

    bool operator==(const EntryCategorySeriesInfo &) const = default;
};

// One of "apple", "huawei", "honor", "redmi", "xiaomi", "oppo", "iqoo", "vivo", "samsung", "oneplus", "realme",
// "other", or "" when neither the brand map nor the model names a known brand.
QString resolveEntryCategoryBrandKey(const json::object &model, const json::object *brand = nullptr);
EntryCategorySeriesInfo resolveEntryCategorySeriesInfo(const json::object &model, const json::object *brand = nullptr);
// The same two steps from texts already read: the brand key one text names (resolveEntryCategoryBrandKey tries
// its texts in turn), and the series of a trimmed model name under a brand key (answers kept for the process).
QString entryCategoryBrandKeyOfText(const QString &text);
EntryCategorySeriesInfo entryCategorySeriesInfoOf(const QString &brandKey, const QString &name);

// The fallback for names no brand rule reads: the shortest prefix followed by a number, with that number.
std::optional<QString> genericEntryCategorySeriesKey(const QString &name);
EntryCategorySeriesInfo parseGenericEntryCategorySeries(const QString &name);

// The series groups of `models` (maps with `seriesName`, `seriesKey`, `items`, `totalCount`, `isSingle`), in the
// order each series' first model comes; items keep input order. Unrecognised models stand alone, keyed
// "single:<position>". The input is never changed.
json::array groupEntryCategoriesBySeries(const json::array &models, const json::object *brand = nullptr);

// The stock count a model tile and a series total use: the first filled of product_count, stock_count,
// total_quantity, count as a whole number; a filled value that is no whole number counts 0.
std::int64_t entryCategoryModelCount(const json::object &model);
