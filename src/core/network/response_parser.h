// Readers of the backend's loose envelopes: a list may stand at the top, under one of several names or a few
// levels down under `data`; a record may stand under a name of its own or be the `data` itself; paging comes
// as `has_more`/`hasMore` at the top or in `pagination`. All readers are total: odd input gives an empty or
// absent result, never an exception. Each descends through nested `data` members at most 8 levels.
#pragma once

#include <QString>
#include <boost/json.hpp>

#include <optional>
#include <string_view>
#include <vector>

class ResponseParser
{
public:
    using Keys = std::vector<std::string_view>;

    static const Keys &defaultListKeys();
    static const Keys &defaultObjectKeys();

    // The value itself when it is an object; an empty object otherwise.
    static boost::json::object asMap(const boost::json::value &value);
    // The first list found; empty when there is none.
    static boost::json::array extractList(const boost::json::value &payload, const Keys &keys = defaultListKeys());
    // nullopt when the reply says nothing about paging.
    static std::optional<bool> extractHasMore(const boost::json::value &payload);
    // The innermost non-empty record map under `data`, or the payload itself.
    static boost::json::value unwrapDataMap(const boost::json::value &payload);
    // The record of a detail reply; nullopt when there is none.
    static std::optional<boost::json::object> extractSingleMap(const boost::json::value &payload,
                                                               const Keys &preferredObjectKeys = defaultObjectKeys());
    // The id of a record the backend has just created; empty when there is none.
    static QString extractCreatedInventoryId(const boost::json::value &payload);

private:
    static std::optional<bool> parseBoolLike(const boost::json::value *value);
    static bool looksLikePayloadWrapper(const boost::json::object &map);
};
