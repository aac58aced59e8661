// What the inventory list is filtered by: the status tab, the search keyword and the chips of the filter bar.
// "all" leaves a filter off; labels are Chinese source texts.
#pragma once

#include "desktop/inventory/inventory_filter_dates.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

struct InventoryFilters {
    QString status = QStringLiteral("in_stock"); // or "sold"
    QString type = QStringLiteral("all");        // "used", "new", "accessory"
    QString searchKeyword;
    QString categoryId = QStringLiteral("all"); // or "multiple" with categoryIds
    QString categoryIds;
    QString categoryLabel = QStringLiteral("全部分类");
    QString staffId = QStringLiteral("all");
    QString staffLabel = QStringLiteral("全部店员");
    QString time = QStringLiteral("all"); // "today", "week", "month", "custom"
    QString timeLabel = QStringLiteral("全部时间");
    QString credit = QStringLiteral("all"); // "unsettled", on the sold tab only
    std::optional<InventoryDateRange> customRange;

    bool sold() const { return status == QLatin1String("sold"); }
    // What the list asks the backend for, as one text: rows loaded under another key are another list's.
    QString listKey(const std::pair<QString, QString> &dates) const
    {
        return QStringList{status, type, searchKeyword.trimmed(), categoryId, categoryIds, staffId, credit,
                           dates.first, dates.second}
            .join(QChar(0x1F));
    }
    // A chip filter is set (the status and the search are not chips).
    bool anyChipSet() const
    {
        return type != QLatin1String("all") || categoryId != QLatin1String("all") || staffId != QLatin1String("all")
               || time != QLatin1String("all") || (sold() && credit != QLatin1String("all"));
    }
    // The category back to "全部分类".
    void clearCategory()
    {
        categoryId = QStringLiteral("all");
        categoryIds.clear();
        categoryLabel = QStringLiteral("全部分类");
    }
    // Every chip filter back to "all"; the status and the search stay.
    void clearChips()
    {
        type = QStringLiteral("all");
        clearCategory();
        staffId = QStringLiteral("all");
        staffLabel = QStringLiteral("全部店员");
        time = QStringLiteral("all");
        timeLabel = QStringLiteral("全部时间");
        credit = QStringLiteral("all");
        customRange.reset();
    }
};
