// The search matcher: the first line is the keyword, the other lines the values of a row.
#include "fuzz_support.h"

#include "core/product/search_matcher.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QStringList lines = fuzz_support::linesOf(data, size);
    const QString keyword = lines.takeFirst();
    SearchMatcher::matchesKeyword(keyword, lines);
    const SearchHaystack haystack = SearchMatcher::prepareHaystack(lines);
    SearchMatcher::matchesPreparedHaystack(keyword, haystack);
    SearchMatcher::isSingleValueKeyword(keyword);
    SearchMatcher::buildInventoryServerSearchKeyword(keyword);
    SearchMatcher::buildServerSearchKeyword(keyword);
    SearchMatcher::normalizeSearchText(keyword);
    SearchMatcher::compactSearchText(keyword);
    return 0;
}
