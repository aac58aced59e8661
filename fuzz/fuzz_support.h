// Shared by the libFuzzer targets (`make fuzz`): the input as text, as JSON, and split into parts.
#pragma once

#include "core/utils/json_value.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace fuzz_support {

inline std::string_view bytesOf(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

// The input as text, as the readers get it from Qt (malformed UTF-8 replaced).
inline QString textOf(const std::uint8_t *data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The input as a JSON value: nullopt when it is no JSON, so a target spends its time on JSON-shaped inputs.
inline std::optional<json::value> jsonOf(const std::uint8_t *data, std::size_t size)
{
    return parseJson(bytesOf(data, size));
}

// The input's lines, for targets that take a keyword and values, or several lines of recognised text.
inline QStringList linesOf(const std::uint8_t *data, std::size_t size)
{
    return textOf(data, size).split(QLatin1Char('\n'));
}

// Every object inside a value, the value itself included, depth first (at most `limit` of them).
template<typename Visit>
void forEachObject(const json::value &value, Visit &&visit, int &limit)
{
    if (limit <= 0)
        return;
    if (const json::object *object = value.if_object()) {
        --limit;
        visit(*object);
        for (const auto &member : *object)
            forEachObject(member.value(), visit, limit);
    } else if (const json::array *array = value.if_array()) {
        for (const json::value &item : *array)
            forEachObject(item, visit, limit);
    }
}

// Every object of the input, as JSON, through one record reader: at most 64 objects, depth first.
template<typename Read>
int readEachObject(const std::uint8_t *data, std::size_t size, Read &&read)
{
    const std::optional<json::value> value = jsonOf(data, size);
    if (!value)
        return 0;
    int limit = 64;
    forEachObject(*value, read, limit);
    return 0;
}

// A member that is a list or a map, or an empty one: the readers take them by reference.
inline const json::array &arrayOr(const json::object &record, std::string_view key)
{
    static const json::array empty;
    const json::value *value = record.if_contains(key);
    return value && value->is_array() ? value->get_array() : empty;
}

inline const json::object &objectOr(const json::object &record, std::string_view key)
{
    static const json::object empty;
    const json::value *value = record.if_contains(key);
    return value && value->is_object() ? value->get_object() : empty;
}

} // namespace fuzz_support
