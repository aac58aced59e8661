// Matching of typed keywords against list items, the keyword sent to the backend's search, and the cleaning of
// scanned codes. Every local list filter goes through SearchMatcher; it is called on every keystroke, so the
// keyword is prepared once per keystroke and each item's texts once per list load (prepareHaystack).
//
// The list filters call it on the UI thread. The alias tables are built at first use and never change; the
// keyword and haystack caches are maps without locks, one per thread, so a caller on another thread shares none.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

#include <memory>

class SearchMatcher;

// The prepared texts of one list item: the alias-expanded normalised texts of its values joined with spaces,
// and the same texts without white space joined with nothing. Only SearchMatcher builds non-empty ones, which
// keeps the compact text exactly the normalised text with its spaces removed (matching relies on that).
class SearchHaystack
{
public:
    SearchHaystack() = default; // the empty haystack: an item without text

    const QString &normalizedText() const { return m_normalized; }
    const QString &compactText() const { return m_compact; }
    bool isEmpty() const { return m_normalized.isEmpty() && m_compact.isEmpty(); }

private:
    friend class SearchMatcher;
    SearchHaystack(QString normalized, QString compact)
        : m_normalized(std::move(normalized)), m_compact(std::move(compact))
    {
    }

    QString m_normalized;
    QString m_compact;
};

// The keyword side of the matching: the keyword prepared once per keystroke and tested on every item, with the
// caches of keywords' parts and tests that it holds. SearchMatcher's functions use one per thread; a benchmark
// or a test that wants those caches empty (as at start-up), or the hashes of the variants' tables coarsened,
// makes its own.
class KeywordMatcher
{
public:
    struct Options {
        // How many bits of a text's hash the variants' tables key it by: 64, or a few in tests, where different
        // texts then share keys and are told apart by their texts (the answers stay the same).
        int hashBits = 64;
    };

    KeywordMatcher();
    explicit KeywordMatcher(const Options &options);
    ~KeywordMatcher();
    KeywordMatcher(const KeywordMatcher &) = delete;
    KeywordMatcher &operator=(const KeywordMatcher &) = delete;

    // As SearchMatcher::matchesPreparedHaystack, from this matcher's caches.
    bool matchesPreparedHaystack(const QString &keyword, const SearchHaystack &haystack);

private:
    friend class SearchMatcher;
    struct State;
    std::unique_ptr<State> m_state;
};

class SearchMatcher
{
public:
    SearchMatcher() = delete;

    // Whether `keyword` matches an item with these values. A brand-plus-model keyword ("苹果15") must find
    // the brand and the model in one single value.
    static bool matchesKeyword(const QString &keyword, const QStringList &values);
    // Values may be texts, numbers, nulls and nested lists; a map counts as its text form.
    static bool matchesKeyword(const QString &keyword, const json::array &values);

    // Prepares an item once for matchesPreparedHaystack (one-text items are cached, per thread).
    static SearchHaystack prepareHaystack(const QStringList &values);
    static SearchHaystack prepareHaystack(const json::array &values);

    // The per-keystroke test. The keyword's normal forms, tokens and variants are prepared once and reused
    // for as long as the same keyword is asked about, so filtering a list costs only substring searches.
    static bool matchesPreparedHaystack(const QString &keyword, const SearchHaystack &haystack);
    // A brand-plus-model keyword, which matchesKeyword tests value by value: a list that filters through
    // prepared haystacks asks matchesKeyword for these instead.
    static bool isSingleValueKeyword(const QString &keyword);

    // The keyword for the inventory list's "search" parameter: the normalised text.
    static QString buildInventoryServerSearchKeyword(const QString &text);
    // The shorter server term: brand words cut out, a model number spaced from its series; empty for a long
    // slash-separated code or a bare brand name (the caller then fetches unfiltered and narrows locally).
    static QString buildServerSearchKeyword(const QString &text);

    // A scan reduced to the code that searches use: compact (lower case, no punctuation or spaces) ...
    static QString normalizeScannedResult(const QString &raw);
    // ... or, for QR codes, as written.
    static QString normalizeQrScannedResult(const QString &raw);

    // The text forms shared with the other matchers of the code base: lower case, full-width folded,
    // punctuation and white-space runs turned into single spaces, trimmed; and the same without any space.
    static QString normalizeSearchText(const QString &text);
    static QString compactSearchText(const QString &text);
};
