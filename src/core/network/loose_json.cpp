#include "core/network/loose_json.h"

#include "core/utils/json_value.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define QNZ_LOOSE_JSON_SSE2 1
#endif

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

// Length in bytes of the white-space character that starts at `i`; 0 when there is none. The repair asks this
// after every quote of a reply, so the usual answer (an ASCII byte, or a lead byte no wide space starts with)
// comes without comparing against the table.
std::size_t spaceAt(std::string_view text, std::size_t i)
{
    if (i >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return isAsciiSpace(text[i]) ? 1 : 0;
    if (lead != 0xC2 && lead != 0xE1 && lead != 0xE2 && lead != 0xE3 && lead != 0xEF)
        return 0;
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

// Whether a white-space character may start with this byte: an ASCII blank or the lead byte of a wide one.
bool maySpace(char c)
{
    // One bit per byte value, 64 values a word: "\t" to "\r" and " ", then 0xC2, 0xE1 to 0xE3 and 0xEF.
    static constexpr std::uint64_t starts[4] = {(std::uint64_t(0x1F) << '\t') | (std::uint64_t(1) << ' '), 0,
                                                0, (std::uint64_t(1) << (0xC2 - 0xC0)) | (std::uint64_t(7) << (0xE1 - 0xC0))
                                                       | (std::uint64_t(1) << (0xEF - 0xC0))};
    const auto byte = static_cast<unsigned char>(c);
    return (starts[byte >> 6] >> (byte & 63)) & 1;
}

inline std::size_t skipSpaces(std::string_view text, std::size_t i)
{
    while (i < text.size() && maySpace(text[i])) {
        if (static_cast<unsigned char>(text[i]) < 0x80) { // maySpace said: an ASCII blank
            ++i;
            continue;
        }
        const std::size_t length = spaceAt(text, i);
        if (length == 0)
            break;
        i += length;
    }
    return i;
}

constexpr std::uint64_t everyByte(unsigned char byte)
{
    return 0x0101010101010101ULL * byte;
}

// The top bit of every zero byte of `word`, exactly.
constexpr std::uint64_t zeroBytes(std::uint64_t word)
{
    constexpr std::uint64_t low7 = everyByte(0x7F);
    return ~(((word & low7) + low7) | word | low7);
}

// One bit per byte (bit i for byte i) from the top bits of the bytes of a little-endian word.
constexpr std::uint64_t packTopBits(std::uint64_t tops)
{
    return (tops * 0x0002040810204081ULL) >> 56;
}

// The top bit of every byte of `word` below `limit` (at most 0x80), exactly.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned char limit)
{
    return ~((word & everyByte(0x7F)) + everyByte(0x80 - limit)) & ~word & everyByte(0x80);
}

// Among 64 bytes, one bit per byte (bit i for data[i]): the double quotes, the backslashes, the bytes a blank
// may start with or a quote (more than those: every byte up to 0x20 and every byte from 0x80, one signed
// comparison), the only bytes after a string's end that let a key follow, and the closers "}" and "]" ("]" is
// "}" without the 0x20 bit).
struct BlockMasks {
    std::uint64_t quotes = 0;
    std::uint64_t backslashes = 0;
    std::uint64_t keyMayFollow = 0;
    std::uint64_t closers = 0;
};

BlockMasks blockMasks(const char *data, std::size_t count)
{
    BlockMasks masks;
#ifdef QNZ_LOOSE_JSON_SSE2
    if (count == 64) {
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i blank = _mm_set1_epi8(0x20);
        const __m128i pastBlank = _mm_set1_epi8(0x21);
        const __m128i brace = _mm_set1_epi8('}');
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * part));
            const __m128i quotes = _mm_cmpeq_epi8(bytes, quote);
            // Signed: the bytes from 0x80 are negative, below 0x21 as well.
            const __m128i opening = _mm_or_si128(quotes, _mm_cmplt_epi8(bytes, pastBlank));
            const int shift = 16 * part;
            masks.quotes |= std::uint64_t(unsigned(_mm_movemask_epi8(quotes))) << shift;
            masks.backslashes |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash)))) << shift;
            masks.keyMayFollow |= std::uint64_t(unsigned(_mm_movemask_epi8(opening))) << shift;
            masks.closers |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, blank), brace))))
                             << shift;
        }
        return masks;
    }
#endif
    if (count == 64 && std::endian::native == std::endian::little) {
        for (int w = 0; w < 8; ++w) {
            std::uint64_t word;
            std::memcpy(&word, data + 8 * w, 8);
            const std::uint64_t quotes = zeroBytes(word ^ everyByte('"'));
            const std::uint64_t opening = quotes | bytesBelow(word, 0x21) | (word & everyByte(0x80));
            masks.quotes |= packTopBits(quotes) << (8 * w);
            masks.backslashes |= packTopBits(zeroBytes(word ^ everyByte('\\'))) << (8 * w);
            masks.keyMayFollow |= packTopBits(opening) << (8 * w);
            masks.closers |= packTopBits(zeroBytes((word | everyByte(0x20)) ^ everyByte('}'))) << (8 * w);
        }
        return masks;
    }
    for (std::size_t i = 0; i < count; ++i) {
        masks.quotes |= std::uint64_t(data[i] == '"') << i;
        masks.backslashes |= std::uint64_t(data[i] == '\\') << i;
        masks.keyMayFollow |= std::uint64_t(data[i] == '"' || static_cast<unsigned char>(data[i]) <= 0x20
                                            || static_cast<unsigned char>(data[i]) >= 0x80)
                              << i;
        masks.closers |= std::uint64_t(data[i] == '}' || data[i] == ']') << i;
    }
    return masks;
}

// Among up to 64 bytes, one bit per byte: "\n", "\r" and 0xE2 (the lead byte of U+2028 and U+2029, among
// others), the bytes a line break may start with. Only asked for blocks that hold a backslash.
std::uint64_t lineBreakStarts(const char *data, std::size_t count)
{
    std::uint64_t starts = 0;
#ifdef QNZ_LOOSE_JSON_SSE2
    if (count == 64) {
        const __m128i newLine = _mm_set1_epi8('\n');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const __m128i wideBreak = _mm_set1_epi8(char(0xE2));
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * part));
            const __m128i breaks = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, newLine), _mm_cmpeq_epi8(bytes, carriageReturn)),
                _mm_cmpeq_epi8(bytes, wideBreak));
            starts |= std::uint64_t(unsigned(_mm_movemask_epi8(breaks))) << (16 * part);
        }
        return starts;
    }
#endif
    for (std::size_t i = 0; i < count; ++i)
        starts |= std::uint64_t(data[i] == '\n' || data[i] == '\r' || data[i] == '\xE2') << i;
    return starts;
}

// "\n", "\r", U+2028 and U+2029: the characters an ECMAScript "." does not match.
bool isLineTerminatorAt(std::string_view text, std::size_t i)
{
    return text[i] == '\n' || text[i] == '\r' || at(text, i, "\xE2\x80\xA8") || at(text, i, "\xE2\x80\xA9");
}

// After a string value: optional blanks, a quoted key of at least one character, optional blanks, a colon.
bool keyFollows(std::string_view text, std::size_t i)
{
    // Most string ends are followed by ",", ":" or "}", and most string starts by a letter: no key.
    if (i >= text.size() || (text[i] != '"' && !maySpace(text[i])))
        return false;
    i = skipSpaces(text, i);
    if (i >= text.size() || text[i] != '"')
        return false;
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos || close == i + 1)
        return false;
    i = skipSpaces(text, close + 1);
    return i < text.size() && text[i] == ':';
}

// The bytes a value may start with, after a closer and optional blanks: { [ " 0-9 t f n -.
bool startsValue(char c)
{
    switch (c) {
    case '{': case '[': case '"': case '-': case 't': case 'f': case 'n':
        return true;
    default:
        return c >= '0' && c <= '9';
    }
}

// After a "}" or "]": optional blanks, then the start of a value.
bool valueFollows(std::string_view text, std::size_t i)
{
    // Most closers are followed by ",", "}" or "]": neither a blank nor a value.
    if (i >= text.size() || (!maySpace(text[i]) && !startsValue(text[i])))
        return false;
    i = skipSpaces(text, i);
    return i < text.size() && startsValue(text[i]);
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

// The bytes of a block that an odd run of backslashes escapes, given the backslashes of the block and whether its
// first byte is escaped; `escapedNext` becomes whether the next block's first byte is. This is the usual
// branch-free form: a run of backslashes that starts on an even bit escapes the byte after it when its length is
// odd, which the carry of one addition tells for every run of the block at once.
std::uint64_t escapedBytes(std::uint64_t backslashes, std::uint64_t &escapedNext)
{
    constexpr std::uint64_t evenBits = 0x5555555555555555ULL;
    const std::uint64_t firstEscaped = escapedNext;
    backslashes &= ~firstEscaped;
    const std::uint64_t followsEscape = (backslashes << 1) | firstEscaped;
    const std::uint64_t oddSequenceStarts = backslashes & ~evenBits & ~followsEscape;
    const std::uint64_t sequencesStartingOnEvenBits = oddSequenceStarts + backslashes;
    escapedNext = sequencesStartingOnEvenBits < backslashes ? 1 : 0; // the addition's carry
    const std::uint64_t invertMask = sequencesStartingOnEvenBits << 1;
    return (evenBits ^ invertMask) & followsEscape;
}

// Bit i set when an odd number of the bits 0 to i of `bits` are set: for the unescaped quotes of a block, the bytes
// inside a string (those after an opening quote, and the opening quote itself).
constexpr std::uint64_t prefixParity(std::uint64_t bits)
{
    for (int shift = 1; shift < 64; shift *= 2)
        bits ^= bits << shift;
    return bits;
}

// Positions just after every string value that is directly followed by another key, and just after every "}" or
// "]" outside a string that is followed, after optional blanks, by the start of a value, in one pass over the text, 64 bytes at a
// time (SSE2 where the compiler has it, 8-byte words otherwise).
//
// The first rule has the semantics of a global ECMAScript search for  "(?:[^"\\]|\\.)*"(?=\s*"[^"]+"\s*:) :
// a failed match at one quote moves on by one character, a found one continues after it. A match that fails at a
// quote fails the same way at every quote its run passed over: such a quote was escaped, so the run from just after
// it is the rest of the same run and ends at the same place. The runs therefore follow one another from string end
// to string end, every end starting the next run, and only two things break the chain: a found match, after which
// the next run starts at the key's opening quote, and a backslash that escapes nothing (one before a line break, or
// the last byte), which leaves its run unclosed, so that the next starts at the next quote. A quote or backslash is
// escaped when an odd run of backslashes stands right before it; such a run never reaches back past a quote, so
// whether a byte is escaped is the same from any run's start and is worked out once for the whole text. Of the
// string ends, only those followed by a quote or a blank need a look (only there can a key follow); those followed
// by a byte from 0x80 are looked at too, as one comparison finds them with the blanks, and are ruled out there.
//
// The second rule reads only the closers outside strings: a "]" inside a memo ("盒[原装]") or inside a picture list
// held as JSON text is part of a text and never gets a comma. A byte is inside a string after an odd number of
// unescaped quotes, which one carry-less prefix sum of the quotes gives for a whole block; a backslash escapes the
// byte after it wherever it stands (outside a string it is no JSON anyway), so an escaped closer gets no comma
// either. The commas of the first rule only ever follow a quote, outside a string, so they change nothing a closer
// looks at: both rules read the same text.
std::vector<std::size_t> missingCommas(std::string_view text)
{
    std::vector<std::size_t> positions;
    const std::size_t n = text.size();
    // String ends before `resume` are not looked at: that is where the current run starts.
    const std::size_t firstQuote = text.find('"');
    std::size_t resume = firstQuote == std::string_view::npos ? n : firstQuote + 1;
    std::uint64_t escapedNext = 0;
    std::uint64_t insideBefore = 0; // all ones when the block starts inside a string
    for (std::size_t base = 0; base < n; base += 64) {
        const std::size_t count = std::min<std::size_t>(64, n - base);
        const BlockMasks masks = blockMasks(text.data() + base, count);
        std::uint64_t quotes = masks.quotes;
        std::uint64_t escaped = 0;
        std::uint64_t unclosed = 0;
        if (masks.backslashes != 0 || escapedNext != 0) {
            escaped = escapedBytes(masks.backslashes, escapedNext);
            quotes &= ~escaped;
            const std::uint64_t backslashes = masks.backslashes & ~escaped;
            // An unescaped backslash before a line break, or as the last byte, escapes nothing.
            const std::uint64_t breaks = backslashes ? lineBreakStarts(text.data() + base, count) : 0;
            for (std::uint64_t rest = backslashes & ((breaks >> 1) | (std::uint64_t(1) << (count - 1)));
                 rest != 0; rest &= rest - 1) {
                const int bit = std::countr_zero(rest);
                const std::size_t next = base + std::size_t(bit) + 1;
                if (next >= n || isLineTerminatorAt(text, next))
                    unclosed |= std::uint64_t(1) << bit;
            }
        }
        const std::uint64_t inside = prefixParity(quotes) ^ insideBefore;
        insideBefore = std::uint64_t(0) - (inside >> 63);
        const std::uint64_t closers = masks.closers & ~inside & ~escaped;
        // A quote whose next byte may let a key follow; the block's last byte looks at the next block's first.
        std::uint64_t stops = quotes & (masks.keyMayFollow >> 1);
        const std::size_t after = base + count;
        if (count == 64 && ((quotes >> 63) & 1) && after < n && (text[after] == '"' || maySpace(text[after])))
            stops |= std::uint64_t(1) << 63;
        for (std::uint64_t events = stops | unclosed | closers; events != 0; events &= events - 1) {
            const int bit = std::countr_zero(events);
            const std::uint64_t mask = std::uint64_t(1) << bit;
            const std::size_t at = base + std::size_t(bit);
            if (closers & mask) {
                if (valueFollows(text, at + 1))
                    positions.push_back(at + 1);
                continue;
            }
            if (at < resume)
                continue;
            if (unclosed & mask) {
                // No string ends before this backslash: the next run can only start at the next quote.
                const std::size_t next = text.find('"', at + 1);
                resume = next == std::string_view::npos ? n : next + 1;
            } else if (keyFollows(text, at + 1)) {
                positions.push_back(at + 1);
                resume = text.find('"', at + 1) + 1; // just after the key's opening quote
            }
        }
    }
    return positions;
}

// The slice from the first `open` to the last `close` decoded; nullopt when there is none, or when it is the
// whole text, which the caller has already found no JSON.
std::optional<json::value> decodeSlice(std::string_view text, char open, char close)
{
    const std::size_t first = text.find(open);
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = text.rfind(close);
    if (last == std::string_view::npos || first >= last)
        return std::nullopt;
    if (first == 0 && last + 1 == text.size())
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
    const std::vector<std::size_t> positions = missingCommas(source);
    if (positions.empty())
        return std::nullopt;
    return withCommasAfter(source, positions);
}

namespace {

// The code unit of the four hex digits at `at`; -1 when there are no four.
int hexUnit(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size())
        return -1;
    int unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

} // namespace

std::optional<std::string> withLoneSurrogatesReplaced(std::string_view text)
{
    std::optional<std::string> out;
    // The "u" of every escape, found by one search for the letter: a "u" starts an escape when an odd run of
    // backslashes stands right before it (a backslash takes the character after it, so "\\ud83d" is none). Each
    // run is counted once, by the "u" it ends at; a body with no "u" (one string of escaped quotes) is one search.
    for (std::size_t u = text.find('u', 1); u != std::string_view::npos; u = text.find('u', u + 1)) {
        std::size_t run = 0;
        while (run < u && text[u - 1 - run] == '\\')
            ++run;
        if (run % 2 == 0)
            continue;
        const std::size_t at = u - 1;
        const int unit = hexUnit(text, u + 1);
        bool lone = false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const std::size_t next = at + 6;
            const bool lowFollows = next + 1 < text.size() && text[next] == '\\' && text[next + 1] == 'u';
            const int low = lowFollows ? hexUnit(text, next + 2) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF)
                u = next + 1; // the pair is whole; go on after its low half's "u"
            else
                lone = true;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            lone = true;
        }
        if (lone) {
            if (!out)
                out.emplace(text);
            out->replace(at, 6, "\\uFFFD");
        }
    }
    return out;
}

std::optional<json::value> decodeRepaired(std::string_view text)
{
    if (const auto repaired = repair(text))
        return parseJson(std::string_view(*repaired));
    return std::nullopt;
}

std::optional<json::value> decode(std::string_view text)
{
    if (auto value = parseJson(text))
        return value;
    return decodeAfterStrictFailure(text);
}

std::optional<json::value> decodeAfterStrictFailure(std::string_view text)
{
    if (auto value = decodeRepaired(text))
        return value;
    return decodeSlices(text);
}

std::optional<json::value> decodeSlices(std::string_view text)
{
    if (auto value = decodeSlice(text, '{', '}'))
        return value;
    return decodeSlice(text, '[', ']');
}

} // namespace LooseJson
