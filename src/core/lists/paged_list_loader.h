// Loads a backend list page by page for a screen: keeps the page counter and the rows, decides whether more pages
// follow, drops copies of a row already held, and never lets a stale page land (a reload or cancel() while a page
// is in flight makes that page's reply void).
//
// Whether more pages follow: the reply's own paging flag (ResponseParser::extractHasMore) when it states one;
// otherwise a page shorter than the page size ends the list. An empty page always ends it.
#pragma once

#include "core/lists/load_generation.h"
#include "core/network/response_parser.h"

#include <QObject>
#include <QSet>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <string_view>
#include <vector>

class PagedListLoader : public QObject
{
    Q_OBJECT
public:
    // Fetches one page (pages count from 1) and answers the backend's reply; failures are thrown.
    using Fetch = std::function<QCoro::Task<boost::json::object>(int page, int limit)>;

    struct Options {
        int pageSize = 20;
        // Drop a row whose id is already held (the first copy is kept); rows without an id are always kept.
        bool dedupeById = true;
        std::vector<std::string_view> idKeys = {"id"};
        ResponseParser::Keys listKeys = ResponseParser::defaultListKeys();
    };

    explicit PagedListLoader(Fetch fetch, QObject *parent = nullptr);
    PagedListLoader(Fetch fetch, Options options, QObject *parent = nullptr);

    // Loads page 1 and replaces the rows. True when its reply landed; false when a newer load made it stale.
    // A failure is thrown to the caller; the rows held stay as they were.
    QCoro::Task<bool> reload();
    // Loads the next page and appends its rows. Does nothing (false) while a load runs or when no page follows.
    QCoro::Task<bool> loadMore();
    // Drops the load in flight, if any; the rows stay.
    void cancel();

    const boost::json::array &rows() const { return m_rows; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    // The last page that landed; 0 before the first.
    int page() const { return m_page; }
    const Options &options() const { return m_options; }

Q_SIGNALS:
    // The rows were replaced by page 1.
    void rowsReset();
    // `count` rows were appended at `first`.
    void rowsAppended(int first, int count);

private:
    QCoro::Task<bool> load(int page);
    QString rowId(const boost::json::value &row) const;

    Fetch m_fetch;
    Options m_options;
    LoadGeneration m_generation;
    boost::json::array m_rows;
    QSet<QString> m_ids;
    int m_page = 0;
    bool m_hasMore = true;
    bool m_loading = false;
};
