// The built-in catalogue of phone models: given a brand and a model (typed or recognised), it finds the
// model's row and offers its colours and storage options as suggestions, picks the option that matches a
// recognised value, tells whether a typed value fits a list of options, and removes near-duplicate
// suggestions. Only the field keys "color" and "storage" get built-in suggestions.
//
// A lookup scans the rows in catalogue order and stops at the first match; the order is part of the data.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

class ModelSpecCatalog
{
public:
    ModelSpecCatalog() = delete;

    // Text form (a null value gives "null"), runs of white space turned into one blank, trimmed.
    static QString normalizeText(const json::value &value);
    static QString normalizeText(const QString &text);

    static QString normalizeColorKey(const QString &text);
    static QString normalizeCapacityKey(const QString &text); // "8G+256G", "256 gb" -> "256GB"; else empty
    static QString normalizeMemoryKey(const QString &text);   // "8GB/256GB" -> "8+256G"; else empty
    static QString formatAndroidMemoryLabel(const QString &value); // "12+1T" -> "12G+1TB"
    static QString compactModelText(const QString &text);

    static bool looksLikeAppleBrand(const QString &brand, const QString &model);
    static bool isKnownModel(const QString &brand, const QString &model);
    static bool allowsGenericSuggestions(const QString &fieldKey);
    static QStringList fieldDefaults(const QString &brand, const QString &fieldKey, const QString &model);

    static QString resolveRecommendedValue(const QStringList &options, const QString &fieldKey, const QString &value);
    static bool isCompatible(const QStringList &options, const QString &fieldKey, const QString &value);
    static QString suggestionDedupeKey(const QString &fieldKey, const QString &value);
    static QStringList dedupeSuggestions(const QString &fieldKey, const QStringList &values);

    // The id of the catalogue row that a brand and model resolve to (empty when none); for diagnostics and
    // tests of the matching order.
    static QString matchedModelId(const QString &brand, const QString &model);
    static int rowCount();
};
