// The values a shop used before in each smart stock-in field, kept per store on this machine (preferences key
// "smartEntrySuggestions_" + store id, else user id, else "guest"): a record {version 1, buckets}, where each
// bucket ("used:color", "new:storage", "accessory:custom:<label>") holds at most 20 values, the most recently
// used first. Reads are tolerant: anything odd reads as empty. A save is visible to the next read at once.
//
// It also builds the values an attribute row offers as chips (`load`): the attribute's own options, the built-in
// catalogue's values for the model, the built-in list of the field, then this history; and it keeps, per form,
// the order each row showed first and the rows switched to free text ("自定义") (`SmartEntrySuggestionOrders`).
#pragma once

#include <boost/json/object.hpp>

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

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

    // Where a row's values come from. `fieldKey` is the row's field key, "custom" for an attribute of its own;
    // brand and model are what the form knows (typed, else the chosen category's).
    struct Source {
        QString bucketKey;
        QString fieldKey;
        QStringList serverOptions;
        QString brand;
        QString model;
        bool appleDevice = false;
    };
    // The built-in list of a field ("color", "storage", "battery", ...); none for other fields.
    static QStringList defaultsForField(const QString &fieldKey);
    // 24 values for battery, 12 for every other field.
    static int displayLimit(const QString &fieldKey);
    // The row's values without its current one: its options, the catalogue's values for the model, the built-in
    // list (only when those gave nothing and the field allows generic values or no model is known), then
    // the history values that fit the catalogue's; near-duplicates dropped, cut to the display limit. Memory of a
    // device that is not Apple is written "8G+256G". A blank bucket key gives nothing.
    static QStringList load(const Source &source);
    // The values with the current value appended when it is not among them, near-duplicates dropped.
    static QStringList withCurrentValue(const QStringList &values, const QString &current, const QString &fieldKey);
};

// The chip order of each attribute row of one form, and the rows switched to free text. A row's first list is
// kept until the attribute list is replaced, so chips do not move under the user's hand while values are chosen
// and saved.
class SmartEntrySuggestionOrders
{
public:
    // The kept list of the row (computed by `load` and kept on first use) with the current value added.
    QStringList chips(const QString &rowKey, const QString &current, const QString &fieldKey,
                      const std::function<QStringList()> &load);
    bool hasOrder(const QString &rowKey) const { return m_frozen.contains(rowKey); }
    void clearOrders() { m_frozen.clear(); }

    bool isCustomInput(const QString &rowKey) const { return m_customInput.contains(rowKey); }
    void setCustomInput(const QString &rowKey, bool on);
    void clearCustomInputs() { m_customInput.clear(); }

private:
    QHash<QString, QStringList> m_frozen;
    QSet<QString> m_customInput;
};
