// Naming and spec extraction run once per row when a list of products is built; the model catalogue lookup
// runs on every edit of a stock-in field.
#include "core/product/model_spec_catalog.h"
#include "core/product/product_display.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

json::array sampleProducts(int count)
{
    const char *brands[] = {"苹果", "华为", "小米", "OPPO", "vivo"};
    const char *models[] = {"iPhone 15 Pro", "Mate 60 Pro", "小米 14", "Find X7", "X100 Pro"};
    json::array products;
    for (int i = 0; i < count; ++i) {
        json::object product;
        product["id"] = i;
        product["parent_category_name"] = brands[i % 5];
        product["category_name"] = models[i % 5];
        product["model"] = models[(i + 1) % 5];
        product["name"] = std::string(models[i % 5]) + "（出库 1 台）";
        product["custom_specs"] = R"([{"name":"颜色","value":"黑色"},{"name":"内存","value":"256G"}])";
        product["battery_health"] = "90%";
        products.push_back(std::move(product));
    }
    return products;
}

void BM_ProductDisplayName10k(benchmark::State &state)
{
    const json::array products = sampleProducts(10000);
    for (auto _ : state) {
        for (const json::value &product : products)
            benchmark::DoNotOptimize(getProductDisplayName(product.get_object()));
    }
}
BENCHMARK(BM_ProductDisplayName10k)->Unit(benchmark::kMillisecond);

// The yardstick of the display names (goal: within 3x): reading into text, once each, the fields the name of
// these records is made of (brand, category, model and title), with nothing combined.
void BM_ProductDisplayNameBaseline10k(benchmark::State &state)
{
    const json::array products = sampleProducts(10000);
    for (auto _ : state) {
        for (const json::value &product : products) {
            const json::object &record = product.get_object();
            for (std::string_view key : {"parent_category_name", "category_name", "model", "name"})
                benchmark::DoNotOptimize(normalizeProductText(record.if_contains(key)));
        }
    }
}
BENCHMARK(BM_ProductDisplayNameBaseline10k)->Unit(benchmark::kMillisecond);

void BM_ExistingSpecifications10k(benchmark::State &state)
{
    const json::array products = sampleProducts(10000);
    for (auto _ : state) {
        for (const json::value &product : products)
            benchmark::DoNotOptimize(extractExistingProductSpecifications(product.get_object()));
    }
}
BENCHMARK(BM_ExistingSpecifications10k)->Unit(benchmark::kMillisecond);

void BM_CatalogFieldDefaults(benchmark::State &state)
{
    const QString brand = QString::fromUtf8("小米");
    const QString model = QStringLiteral("15 Ultra");
    const QString field = QStringLiteral("storage");
    for (auto _ : state)
        benchmark::DoNotOptimize(ModelSpecCatalog::fieldDefaults(brand, field, model));
}
BENCHMARK(BM_CatalogFieldDefaults)->Unit(benchmark::kMicrosecond);

} // namespace
