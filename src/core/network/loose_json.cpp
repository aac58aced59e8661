#include "core/network/loose_json.h"

#include "core/utils/json_value.h"

#include <vector>

namespace LooseJson {
namespace {

bool at(std::string_view text, std::size_t i, std::string_view bytes)
{
    return text.size() >= i + bytes.size() && text.compare(i, bytes.size(), bytes) == 0;
}

// The ECMAScript white-space characters beyond ASCII, as UTF-8.
constexpr std::string_view wideSpaces[] = {
    "\xC2\xA0",                                                                     // U+00A0
    "\xE1\x9A\x80",                                                                 // U+1680
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", // U+2000..
    "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A",                                                                 // ..U+200A
    "\xE2\x80\xA8", "\xE2\x80\xA9",                                                 // U+2028, U+2029
    "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",                                 // U+202F, U+205F, U+3000
    "\xEF\xBB\xBF",                                                                 // U+FEFF
};

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length in bytes of the white-space character that starts at `i`; 0 when there is none.
std::size_t spaceAt(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return isAsciiSpace(text[i]) ? 1 : 0;
    for (std::string_view space : wideSpaces) {
        if (at(text, i, space))
            return space.size();
    }
    return 0;
}

// Length in bytes of the white-space character that ends just before `end`; 0 when there is none.
std::size_t spaceEndingAt(std::string_view text, std::size_t end)
{
    if (end == 0)
        return 0;
    if (isAsciiSpace(text[end - 1]))
        return 1;
    for (std::string_view space : wideSpaces) {
        if (end >= space.size() && at(text, end - space.size(), space))
            return space.size();
    }
    return 0;
}

std::size_t skipSpaces(std::string_view text, std::size_t i)
{
    while (std::size_t length = spaceAt(text, i))
        i += length;
    return i;
}

// "\n", "\r", U+2028 and U+2029: the characters an ECMAScript "." does not match.
bool isLineTerminatorAt(std::string_view text, std::size_t i)
{
    return text[i] == '\n' || text[i] == '\r' || at(text, i, "\xE2\x80\xA8") || at(text, i, "\xE2\x80\xA9");
}

// After a string value: optional blanks, a quoted key of at least one character, optional blanks, a colon.
bool keyFollows(std::string_view text, std::size_t i)
{
    i = skipSpaces(text, i);
    if (i >= text.size() || text[i] != '"')
        return false;
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos || close == i + 1)
        return false;
    i = skipSpaces(text, close + 1);
    return i < text.size() && text[i] == ':';
}

std::string withCommasAfter(std::string_view text, const std::vector<std::size_t> &positions)
{
    std::string out;
    out.reserve(text.size() + positions.size());
    std::size_t from = 0;
    for (std::size_t position : positions) {
        out.append(text.substr(from, position - from));
        out.push_back(',');
        from = position;
    }
    out.append(text.substr(from));
    return out;
}

// Positions just after every string value that is directly followed by another key. This is a scan with
// the semantics of a global ECMAScript search for  "(?:[^"\\]|\\.)*"(?=\s*"[^"]+"\s*:)  : a failed match at
// one quote moves on by one character, a found one continues after it.
std::vector<std::size_t> missingCommasAfterStrings(std::string_view text)
{
    std::vector<std::size_t> positions;
    std::size_t from = 0;
    const std::size_t n = text.size();
    while (true) {
        const std::size_t start = text.find('"', from);
        if (start == std::string_view::npos)
            break;
        std::size_t i = start + 1;
        bool closed = false;
        while (i < n) {
            const char c = text[i];
            if (c == '"') {
                closed = true;
                break;
            }
            if (c == '\\') {
                if (i + 1 >= n || isLineTerminatorAt(text, i + 1))
                    break;
                i += 2;
                continue;
            }
            ++i;
        }
        if (closed && keyFollows(text, i + 1)) {
            positions.push_back(i + 1);
            from = i + 1;
        } else {
            from = start + 1;
        }
    }
    return positions;
}

// Positions just after every "}" or "]" that is followed, after optional blanks, by the start of a value.
std::vector<std::size_t> missingCommasAfterClosers(std::string_view text)
{
    static constexpr std::string_view valueStarts = "{[\"0123456789tfn-";
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '}' && text[i] != ']')
            continue;
        const std::size_t next = skipSpaces(text, i + 1);
        if (next < text.size() && valueStarts.find(text[next]) != std::string_view::npos)
            positions.push_back(i + 1);
    }
    return positions;
}

std::optional<json::value> decodeSlice(std::string_view text, char open, char close)
{
    const std::size_t first = text.find(open);
    const std::size_t last = text.rfind(close);
    if (first == std::string_view::npos || last == std::string_view::npos || first >= last)
        return std::nullopt;
    return parseJson(text.substr(first, last - first + 1));
}

} // namespace

std::string_view trimmed(std::string_view text)
{
    std::size_t begin = 0;
    while (std::size_t length = spaceAt(text, begin))
        begin += length;
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = spaceEndingAt(text, end);
        if (length == 0)
            break;
        end -= length;
    }
    return text.substr(begin, end - begin);
}

std::optional<std::string> repair(std::string_view text)
{
    const std::string_view source = trimmed(text);
    if (source.empty())
        return std::nullopt;
    const bool objectShaped = source.front() == '{' && source.back() == '}';
    const bool arrayShaped = source.front() == '[' && source.back() == ']';
    if (!objectShaped && !arrayShaped)
        return std::nullopt;

    const auto afterStrings = missingCommasAfterStrings(source);
    std::string step1 = withCommasAfter(source, afterStrings);
    const auto afterClosers = missingCommasAfterClosers(step1);
    if (afterStrings.empty() && afterClosers.empty())
        return std::nullopt;
    if (afterClosers.empty())
        return step1;
    return withCommasAfter(step1, afterClosers);
}

std::optional<json::value> decode(std::string_view text)
{
    if (auto value = parseJson(text))
        return value;
    return decodeAfterStrictFailure(text);
}

std::optional<json::value> decodeAfterStrictFailure(std::string_view text)
{
    if (const auto repaired = repair(text)) {
        if (auto value = parseJson(std::string_view(*repaired)))
            return value;
    }
    if (auto value = decodeSlice(text, '{', '}'))
        return value;
    return decodeSlice(text, '[', ']');
}

} // namespace LooseJson
