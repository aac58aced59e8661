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

    // Every reader takes a reply record (what ApiClient answers) or any value; a record is read in place,
    // never copied into a value first.

    // The value itself when it is an object; an empty object otherwise.
    static boost::json::object asMap(const boost::json::value &value);
    // The first list found; empty when there is none.
    static boost::json::array extractList(const boost::json::value &payload, const Keys &keys = defaultListKeys());
    static boost::json::array extractList(const boost::json::object &payload, const Keys &keys = defaultListKeys());
    // Moves the list out of a reply the caller is done with (a large page is not copied).
    static boost::json::array extractList(boost::json::object &&payload, const Keys &keys = defaultListKeys());
    // nullopt when the reply says nothing about paging.
    static std::optional<bool> extractHasMore(const boost::json::value &payload);
    static std::optional<bool> extractHasMore(const boost::json::object &payload);
    // The innermost non-empty record map under `data`, or the payload itself.
    static boost::json::value unwrapDataMap(const boost::json::value &payload);
    static boost::json::value unwrapDataMap(const boost::json::object &payload);
    // The record of a detail reply; nullopt when there is none.
    static std::optional<boost::json::object> extractSingleMap(const boost::json::value &payload,
                                                               const Keys &preferredObjectKeys = defaultObjectKeys());
    static std::optional<boost::json::object> extractSingleMap(const boost::json::object &payload,
                                                               const Keys &preferredObjectKeys = defaultObjectKeys());
    // The id of a record the backend has just created; empty when there is none.
    static QString extractCreatedInventoryId(const boost::json::value &payload);
    static QString extractCreatedInventoryId(const boost::json::object &payload);

private:
    // A place in a reply: an object, a list, or another value (then both are null).
    struct Node {
        const boost::json::object *object = nullptr;
        const boost::json::array *array = nullptr;
        const boost::json::value *value = nullptr; // the node as a value, when it is one

        static Node of(const boost::json::value &value) { return {value.if_object(), value.if_array(), &value}; }
        static Node of(const boost::json::object &object) { return {&object, nullptr, nullptr}; }
        static Node of(const boost::json::value *value) { return value ? of(*value) : Node(); }
        boost::json::value toValue() const;
    };

    static const boost::json::array *findList(Node payload, const Keys &keys);
    static std::optional<bool> findHasMore(Node payload);
    static Node findDataMap(Node payload);
    static const boost::json::object *findSingleMap(Node payload, const Keys &preferredObjectKeys);
    static QString findCreatedInventoryId(Node payload);
    static std::optional<bool> parseBoolLike(const boost::json::value *value);
    static bool looksLikePayloadWrapper(const boost::json::object &map);
};
