// The search matcher: the first line is the keyword, the other lines the values of a row. A prepared row whose
// text holds the whole keyword must match it, whatever its tokens and variants.
#include "fuzz_support.h"

#include "core/product/search_matcher.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList lines = fuzz_support::linesOf(data, size);
    const QString keyword = lines.takeFirst();
    SearchMatcher::matchesKeyword(keyword, lines);
    const SearchHaystack haystack = SearchMatcher::prepareHaystack(lines);
    const bool matches = SearchMatcher::matchesPreparedHaystack(keyword, haystack);
    const QString whole = SearchMatcher::compactSearchText(keyword);
    if (!whole.isEmpty() && haystack.compactText().contains(whole) && !matches)
        std::abort();
    SearchMatcher::isSingleValueKeyword(keyword);
    SearchMatcher::buildInventoryServerSearchKeyword(keyword);
    SearchMatcher::buildServerSearchKeyword(keyword);
    SearchMatcher::normalizeSearchText(keyword);
    SearchMatcher::compactSearchText(keyword);
    return 0;
}
