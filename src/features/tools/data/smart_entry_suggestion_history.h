// The values a shop used before in each smart stock-in field, kept per store on this machine (preferences key
// "smartEntrySuggestions_" + store id, else user id, else "guest"): a record {version 1, buckets}, where each
// bucket ("used:color", "new:storage", "accessory:custom:<label>") holds at most 20 values, the most recently
// used first. Reads are tolerant: anything odd reads as empty. A save is visible to the next read at once.
#pragma once

#include <boost/json/object.hpp>

#include <QString>
#include <QStringList>

class SmartEntrySuggestionHistory
{
public:
    SmartEntrySuggestionHistory() = delete;

    static constexpr int maxValuesPerBucket = 20;

    static QString storageKey();
    // {version 1, buckets: every stored bucket sanitised}; the empty record when nothing usable is stored.
    static boost::json::object read();
    static boost::json::object emptyRecord();
    // The values of one bucket of the stored record, sanitised.
    static QStringList bucket(const QString &bucketKey);
    // A stored bucket value as a clean list: strings and objects' `value` members, white space collapsed,
    // blanks and later duplicates (ignoring letter case) dropped, the first 20 kept; no list reads as empty.
    static QStringList sanitizeBucket(const boost::json::value &stored);
    // Puts the value first in its bucket (an equal value in another case or spacing moves to the front in the
    // new form) and writes the record. A blank bucket key or value does nothing.
    static void save(const QString &bucketKey, const QString &value);

    static QString normalizeValue(const QString &value);
    static QString normalizeKey(const QString &value);
};
