// Filtering a list of 10,000 products on one keystroke: every item's haystack is prepared when the list loads,
// each keystroke tests all of them. The goal is well under 5 ms per keystroke, and each keyword within 4x of
// its baseline in the same run: one plain substring search of the keyword's compact text in each of the same
// 10,000 prepared texts (filterProductsBaseline/*), the least any filter over them can do.
#include "core/product/search_matcher.h"

#include "core/utils/json_value.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <random>
#include <string_view>
#include <vector>

namespace {

QStringList productNames(int count)
{
    const QStringList brands = {QStringLiteral("iPhone"), QStringLiteral("HUAWEI Mate"), QStringLiteral("小米"),
                                QStringLiteral("Redmi K"), QStringLiteral("OPPO Find X"), QStringLiteral("vivo X"),
                                QStringLiteral("三星 Galaxy S"), QStringLiteral("荣耀 Magic")};
    const QStringList suffixes = {QString(), QStringLiteral(" Pro"), QStringLiteral(" Pro Max"),
                                  QStringLiteral(" Plus"), QStringLiteral(" mini"), QStringLiteral(" Ultra")};
    const QStringList colours = {QStringLiteral("黑色"), QStringLiteral("远峰蓝"), QStringLiteral("星光色"),
                                 QStringLiteral("钛灰"), QStringLiteral("紫色")};
    const QStringList storage = {QStringLiteral("128GB"), QStringLiteral("256GB"), QStringLiteral("512GB"),
                                 QStringLiteral("1TB")};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        names.append(brands.at(i % brands.size()) + QLatin1Char(' ') + QString::number(10 + i % 7)
                     + suffixes.at((i / 7) % suffixes.size()) + QLatin1Char(' ') + colours.at((i / 3) % colours.size())
                     + QLatin1Char(' ') + storage.at((i / 5) % storage.size()) + QStringLiteral(" 国行 #")
                     + QString::number(i));
    }
    return names;
}

const std::vector<SearchHaystack> &preparedProducts()
{
    static const std::vector<SearchHaystack> haystacks = [] {
        std::vector<SearchHaystack> out;
        for (const QString &name : productNames(10000))
            out.push_back(SearchMatcher::prepareHaystack(QStringList{name}));
        return out;
    }();
    return haystacks;
}

void filterProducts(benchmark::State &state, const QString &keyword)
{
    const std::vector<SearchHaystack> &items = preparedProducts();
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const SearchHaystack &item : items)
            matched += SearchMatcher::matchesPreparedHaystack(keyword, item) ? 1 : 0;
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = matched;
}

// The yardstick: one forward search of the keyword's compact form (worked out once, outside the loop) in each
// prepared compact text, with no tokens, aliases or variants.
void filterProductsBaseline(benchmark::State &state, const QString &keyword)
{
    const std::vector<SearchHaystack> &items = preparedProducts();
    const QString needle = SearchMatcher::compactSearchText(keyword);
    const std::u16string_view needleView(reinterpret_cast<const char16_t *>(needle.utf16()),
                                         std::size_t(needle.size()));
    int matched = 0;
    for (auto _ : state) {
        matched = 0;
        for (const SearchHaystack &item : items) {
            const QString &text = item.compactText();
            const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()),
                                           std::size_t(text.size()));
            matched += view.find(needleView) != std::u16string_view::npos ? 1 : 0;
        }
        benchmark::DoNotOptimize(matched);
    }
    state.counters["matched"] = matched;
}

void prepareProducts(benchmark::State &state)
{
    const QStringList names = productNames(2000);
    for (auto _ : state) {
        for (const QString &name : names) {
            // Two values per item: never cached, so every iteration builds the haystack.
            benchmark::DoNotOptimize(SearchMatcher::prepareHaystack(QStringList{name, QStringLiteral("在库")}));
        }
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}

// A title typed (or pasted, or typed by a scanner) into a search box one character at a time: each keystroke is
// a new keyword, prepared afresh and tested on the items of a list (the title's own item and 200 products). The
// time of the slowest keystroke is what the shop owner waits for; every iteration starts from empty keyword
// caches, as at start-up. The pair: the title without blanks (one token holding eleven alias places) and its
// baseline, the same words with blanks, at most 4x.
void typeTitle(benchmark::State &state, const QString &title)
{
    std::vector<SearchHaystack> items;
    items.push_back(SearchMatcher::prepareHaystack(QStringList{QStringLiteral("苹果 iPhone 15 Pro Max 256GB 黑色 国行 全新 无锁")}));
    for (const QString &name : productNames(200))
        items.push_back(SearchMatcher::prepareHaystack(QStringList{name}));
    int matched = 0;
    for (auto _ : state) {
        KeywordMatcher matcher; // empty caches, as at start-up
        double slowest = 0;
        for (qsizetype length = 1; length <= title.size(); ++length) {
            const QString keyword = title.left(length);
            const auto started = std::chrono::steady_clock::now();
            matched = 0;
            for (const SearchHaystack &item : items)
                matched += matcher.matchesPreparedHaystack(keyword, item) ? 1 : 0;
            benchmark::DoNotOptimize(matched);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        state.SetIterationTime(slowest);
    }
    state.counters["matched_last"] = matched;
}

// A 40-character title typed without blanks against one item whose text is 1 MB of near misses (the title less
// its last character, over and over: every part of the keyword is walked at every repeat), beside one forward
// search of the keyword's compact form in the same compact text.
const SearchHaystack &megabyteOfNearMisses(const QString &keyword)
{
    static const SearchHaystack haystack = [&keyword] {
        QString text;
        while (text.size() < 1024 * 1024)
            text += keyword.chopped(1) + QLatin1Char(' ');
        return SearchMatcher::prepareHaystack(QStringList{text});
    }();
    return haystack;
}

const QString longKeyword = QStringLiteral("苹果iphone15promax256gb黑色国行全新无锁二手美版双卡双待全网通");

void longKeywordInAMegabyte(benchmark::State &state)
{
    const SearchHaystack &item = megabyteOfNearMisses(longKeyword);
    for (auto _ : state)
        benchmark::DoNotOptimize(SearchMatcher::matchesPreparedHaystack(longKeyword, item));
}

void longKeywordInAMegabyteBaseline(benchmark::State &state)
{
    const SearchHaystack &item = megabyteOfNearMisses(longKeyword);
    const QString needle = SearchMatcher::compactSearchText(longKeyword);
    const std::u16string_view needleView(reinterpret_cast<const char16_t *>(needle.utf16()), std::size_t(needle.size()));
    const QString &text = item.compactText();
    const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.find(needleView));
}

// Names typed one character at a time (as typeTitle, the worst keystroke over all of them). The pair: English
// names with blanks, which are model keywords once their blanks go (searched as one whole), against the same
// names with Chinese brand words, searched token by token; at most 4x.
void typeTitles(benchmark::State &state, const QStringList &titles)
{
    std::vector<SearchHaystack> items;
    for (const QString &name : productNames(200))
        items.push_back(SearchMatcher::prepareHaystack(QStringList{name}));
    for (auto _ : state) {
        KeywordMatcher matcher; // empty caches, as at start-up
        double slowest = 0;
        for (const QString &title : titles) {
            for (qsizetype length = 1; length <= title.size(); ++length) {
                const QString keyword = title.left(length);
                const auto started = std::chrono::steady_clock::now();
                int matched = 0;
                for (const SearchHaystack &item : items)
                    matched += matcher.matchesPreparedHaystack(keyword, item) ? 1 : 0;
                benchmark::DoNotOptimize(matched);
                slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
            }
        }
        state.SetIterationTime(slowest);
    }
}

const QStringList englishNames = {QStringLiteral("Apple iPhone 15 Pro Max 256GB"),
                                  QStringLiteral("Xiaomi Redmi Note 13 Pro Plus 512GB"),
                                  QStringLiteral("Samsung Galaxy S24 Ultra 1TB")};
const QStringList chineseAndLatinNames = {QStringLiteral("苹果 iPhone 15 Pro Max 256GB"),
                                          QStringLiteral("小米 红米 Note 13 Pro Plus 512GB"),
                                          QStringLiteral("三星 Galaxy S24 Ultra 1TB")};

// Keywords that arrive whole (pasted, or typed by a scanner) over the 10,000 products, each the first time it
// is seen: the worst of them, against a plain search of each over the same list (pasteKeywordsBaseline).
void pasteKeywords(benchmark::State &state, const QStringList &keywords)
{
    const std::vector<SearchHaystack> &items = preparedProducts();
    for (auto _ : state) {
        KeywordMatcher matcher; // empty caches, as at start-up
        double slowest = 0;
        for (const QString &keyword : keywords) {
            const auto started = std::chrono::steady_clock::now();
            int matched = 0;
            for (const SearchHaystack &item : items)
                matched += matcher.matchesPreparedHaystack(keyword, item) ? 1 : 0;
            benchmark::DoNotOptimize(matched);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        state.SetIterationTime(slowest);
    }
}

void pasteKeywordsBaseline(benchmark::State &state, const QStringList &keywords)
{
    const std::vector<SearchHaystack> &items = preparedProducts();
    for (auto _ : state) {
        double slowest = 0;
        for (const QString &keyword : keywords) {
            const auto started = std::chrono::steady_clock::now();
            const QString needle = SearchMatcher::compactSearchText(keyword);
            const std::u16string_view needleView(reinterpret_cast<const char16_t *>(needle.utf16()),
                                                 std::size_t(needle.size()));
            int matched = 0;
            for (const SearchHaystack &item : items) {
                const QString &text = item.compactText();
                const std::u16string_view view(reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size()));
                matched += view.find(needleView) != std::u16string_view::npos ? 1 : 0;
            }
            benchmark::DoNotOptimize(matched);
            slowest = std::max(slowest, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        }
        state.SetIterationTime(slowest);
    }
}

// A thousand keywords drawn from the words of the alias table and of the sample shop's product names, in any
// script, with and without blanks, in mixed case and with repeated words (the same every run).
const QStringList &randomKeywords()
{
    static const QStringList keywords = [] {
        QStringList words = {
            QStringLiteral("苹果"), QStringLiteral("apple"), QStringLiteral("iphone"), QStringLiteral("ipad"),
            QStringLiteral("macbook"), QStringLiteral("airpods"), QStringLiteral("华为"), QStringLiteral("huawei"),
            QStringLiteral("荣耀"), QStringLiteral("honor"), QStringLiteral("小米"), QStringLiteral("xiaomi"),
            QStringLiteral("mi"), QStringLiteral("红米"), QStringLiteral("redmi"), QStringLiteral("oppo"),
            QStringLiteral("vivo"), QStringLiteral("iqoo"), QStringLiteral("一加"), QStringLiteral("oneplus"),
            QStringLiteral("三星"), QStringLiteral("samsung"), QStringLiteral("galaxy"), QStringLiteral("pro max"),
            QStringLiteral("promax"), QStringLiteral("pm"), QStringLiteral("plus"), QStringLiteral("+"),
            QStringLiteral("mini"), QStringLiteral("ultra"), QStringLiteral("至尊"), QStringLiteral("黑色"),
            QStringLiteral("雅黑"), QStringLiteral("白"), QStringLiteral("星光色"), QStringLiteral("远峰蓝"),
            QStringLiteral("钛灰"), QStringLiteral("128g"), QStringLiteral("256gb"), QStringLiteral("512"),
            QStringLiteral("1tb"), QStringLiteral("1024g"), QStringLiteral("国行"), QStringLiteral("ch/a"),
            QStringLiteral("ll/a"), QStringLiteral("美版"), QStringLiteral("港版"), QStringLiteral("全新"),
            QStringLiteral("二手"), QStringLiteral("无锁"), QStringLiteral("有锁"), QStringLiteral("15"),
            QStringLiteral("14"), QStringLiteral("p"), QStringLiteral("pro"), QStringLiteral("max")};
        QFile file(QStringLiteral(QNZ_FIXTURES_DIR "/sample_shop/shop/products.json"));
        if (file.open(QIODevice::ReadOnly)) {
            const std::optional<json::value> products = parseJson(file.readAll());
            if (products && products->is_array()) {
                for (const json::value &product : products->get_array()) {
                    if (const auto *object = product.if_object(); object && object->contains("product_name"))
                        words += SearchMatcher::normalizeSearchText(valueText(object->at("product_name")))
                                     .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                }
            }
        }
        std::mt19937 random(70);
        const auto pick = [&](int size) { return int(std::uniform_int_distribution<int>(0, size - 1)(random)); };
        QStringList out;
        while (out.size() < 1000) {
            QString keyword;
            const int count = 1 + pick(6);
            for (int w = 0; w < count; ++w) {
                if (w > 0 && pick(2) == 0)
                    keyword += QLatin1Char(' ');
                QString word = w > 0 && pick(6) == 0 ? keyword.section(QLatin1Char(' '), -1) : words.at(pick(int(words.size())));
                if (pick(3) == 0)
                    word = pick(2) == 0 ? word.toUpper() : word.left(1).toUpper() + word.mid(1);
                keyword += word;
            }
            out.append(keyword);
        }
        return out;
    }();
    return keywords;
}

void pasteRandomKeywords(benchmark::State &state)
{
    pasteKeywords(state, randomKeywords());
}

void pasteRandomKeywordsBaseline(benchmark::State &state)
{
    pasteKeywordsBaseline(state, randomKeywords());
}

} // namespace

BENCHMARK_CAPTURE(typeTitles, english_with_blanks, englishNames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeTitles, chinese_and_latin_baseline, chineseAndLatinNames)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pasteKeywords, english_names, englishNames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pasteKeywordsBaseline, english_names, englishNames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pasteRandomKeywords)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pasteRandomKeywordsBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(longKeywordInAMegabyte)->Unit(benchmark::kMillisecond);
BENCHMARK(longKeywordInAMegabyteBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeTitle, without_blanks, QStringLiteral("苹果iphone15promax256gb黑色国行全新无锁二手美版"))
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typeTitle, with_blanks_baseline, QStringLiteral("苹果 iphone 15 promax 256gb 黑色 国行 全新 无锁 二手 美版"))
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProducts, model_shorthand, QStringLiteral("15pm"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProductsBaseline, model_shorthand, QStringLiteral("15pm"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProducts, brand_and_storage, QStringLiteral("苹果 256"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProductsBaseline, brand_and_storage, QStringLiteral("苹果 256"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProducts, colour_word, QStringLiteral("黑"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProductsBaseline, colour_word, QStringLiteral("黑"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProducts, three_tokens, QStringLiteral("华为 蓝色 512g"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProductsBaseline, three_tokens, QStringLiteral("华为 蓝色 512g"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProducts, no_match, QStringLiteral("nothing here"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(filterProductsBaseline, no_match, QStringLiteral("nothing here"))->Unit(benchmark::kMillisecond);
BENCHMARK(prepareProducts)->Unit(benchmark::kMillisecond);
