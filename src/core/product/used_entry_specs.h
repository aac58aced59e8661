// Which specifications a used-phone stock-in shows and suggests, and under which brand and model it looks up
// the built-in model catalogue.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

// The brand and model a used-phone entry looks up in the model catalogue (the accessory form uses two empty
// texts).
struct UsedEntryCatalogIdentity {
    QString brand;
    QString model;
};

// The definitions that are maps, copied, with the local repair-status definition appended when none of them
// has the canonical key "repair_status".
json::array ensureUsedEntryRepairStatusSpecs(const json::array &definitions);
json::object usedEntryRepairStatusSpec();

// Suggestion chips of a field: the catalogue's own options for a known phone; for colour and storage of an
// unknown phone, the generic options only when `allowGenericFallback` (a single used-phone entry).
QStringList usedEntryFieldSuggestionDefaults(const QString &brand, const QString &fieldKey,
                                             const QStringList &genericOptions, const QString &model,
                                             bool allowGenericFallback);
bool usedEntryShouldFallbackToGenericSpecs(const QString &fieldKey, const QStringList &catalogDefaults);

UsedEntryCatalogIdentity usedEntryCatalogIdentity(const QString &categoryName, const QString &groupName,
                                                  const QString &modelText);
bool isGenericUsedEntryParentCategory(const QString &name);

QString usedEntrySpecDisplayName(const json::value &definition, const QString &fallback);
QString usedEntryRequiredModelValue(const QString &typedModel, const QString &modelSpecValue);
bool shouldShowUsedEntrySpec(const json::value &definition, bool specEditMode);
bool shouldShowUsedEntryCustomChipRow(bool isBatchEntry, bool specEditMode, const QString &fieldKey,
                                      bool hasSuggestions, bool showsTextField);
