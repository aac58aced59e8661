/*
 * Fetches pages through the supplied callback and merges their replies into the rows held.
 * reload() and loadMore() only pick the page number; load() does the work, taking a generation
 * number before it suspends and comparing it on resuming, so a superseded reply changes nothing.
 * Flags, page counter, rows and known ids are then updated without another suspension, and the
 * signal goes out last.
 */
#include "core/lists/paged_list_loader.h"

#include "core/utils/json_value.h"

#include <QPointer>

PagedListLoader::PagedListLoader(Fetch fetch, QObject *parent)
    : PagedListLoader(std::move(fetch), Options(), parent)
{
}

PagedListLoader::PagedListLoader(Fetch fetch, Options options, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
    , m_options(std::move(options))
{
    // With a size of 0 any non-empty page would count as full in load(), so a short last page
    // could not end the list.
    if (m_options.pageSize < 1)
        m_options.pageSize = 1;
}

QCoro::Task<bool> PagedListLoader::reload()
{
    return load(1);
}

QCoro::Task<bool> PagedListLoader::loadMore()
{
    if (m_loading || !m_hasMore || m_page == 0) {
        // Nothing loaded yet: the first page is a reload, so a screen may call this alone.
        if (m_page == 0 && !m_loading)
            return load(1);
        // This function is no coroutine itself, so the refusal must be wrapped in a task; the
        // lambda captures nothing that could dangle.
        return []() -> QCoro::Task<bool> { co_return false; }();
    }
    return load(m_page + 1);
}

void PagedListLoader::cancel()
{
    m_generation.invalidate();
    m_loading = false;
}

QCoro::Task<bool> PagedListLoader::load(int page)
{
    const quint64 generation = m_generation.next();
    m_loading = true;
    QPointer<PagedListLoader> self(this);
    boost::json::object reply;
    try {
        QCoro::Task<boost::json::object> fetching = m_fetch(page, m_options.pageSize);
        reply = co_await std::move(fetching);
    } catch (...) {
        // A stale load that fails must not clear the flag a newer load has set.
        if (self && m_generation.isCurrent(generation))
            m_loading = false;
        throw;
    }
    if (!self || !m_generation.isCurrent(generation))
        co_return false;
    m_loading = false;

    boost::json::array list = ResponseParser::extractList(reply, m_options.listKeys);
    // Counted before copies are dropped: 20 rows with 3 already held add 17, yet the page still
    // counts as full for a size of 20.
    const int received = int(list.size());
    const std::optional<bool> stated = ResponseParser::extractHasMore(reply);
    m_hasMore = received > 0 && (stated ? *stated : received >= m_options.pageSize);
    m_page = page;

    if (page == 1) {
        m_rows.clear();
        m_ids.clear();
    }
    const int first = int(m_rows.size());
    for (boost::json::value &row : list) {
        if (m_options.dedupeById) {
            const QString id = rowId(row);
            if (!id.isEmpty()) {
                if (m_ids.contains(id))
                    continue;
                m_ids.insert(id);
            }
        }
        m_rows.push_back(std::move(row));
    }
    if (page == 1)
        Q_EMIT rowsReset();
    else if (int(m_rows.size()) > first)
        Q_EMIT rowsAppended(first, int(m_rows.size()) - first);
    co_return true;
}

QString PagedListLoader::rowId(const boost::json::value &row) const
{
    const boost::json::object *record = row.if_object();
    if (!record)
        return {};
    for (std::string_view key : m_options.idKeys) {
        const QString id = firstNonEmptyText(*record, {key});
        if (!id.isEmpty())
            return id;
    }
    return {};
}
