// The backend's replies are not always well-formed JSON: a comma may be missing between members, a byte-order
// mark or blanks may surround the text, or the object may be embedded in an HTML error page. These rules read
// such text as leniently as the client has always done. They work on UTF-8 bytes and never throw.
#pragma once

#include <boost/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace LooseJson {

// ECMAScript white space (Unicode spaces, U+FEFF, line terminators) stripped at both ends.
std::string_view trimmed(std::string_view text);

// Inserts the commas that are missing after a string value directly followed by another key, and between a
// closing brace or bracket outside a string and a following value (a text is never changed). Only text that (trimmed) starts with "{" and ends with "}",
// or starts with "[" and ends with "]", is looked at. nullopt when nothing was inserted.
std::optional<std::string> repair(std::string_view text);
// The repaired text decoded; nullopt when nothing was repaired or the result is no JSON.
std::optional<boost::json::value> decodeRepaired(std::string_view text);

// The text with every escaped half of a UTF-16 surrogate pair that lacks its other half ("\ud83d" not followed by
// a "\udc00".."\udfff" escape, or such a low half alone) written as "\uFFFD", the replacement character; the
// parser refuses the whole text for one of them. nullopt when there is none.
std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text);

// Strict JSON first; then the repaired text; then the slice from the first "{" to the last "}"; then the slice
// from the first "[" to the last "]". nullopt when none of them decodes.
std::optional<boost::json::value> decode(std::string_view text);
// The same without the strict first step, for a caller that has just tried it.
std::optional<boost::json::value> decodeAfterStrictFailure(std::string_view text);
// The two slices alone, for a caller that has tried the strict parse and the repaired text itself.
std::optional<boost::json::value> decodeSlices(std::string_view text);

} // namespace LooseJson
