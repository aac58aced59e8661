// A large category tree for the category match of a scanned phone: 200 brands (the 29 of the alias table, then
// made-up ones) of 10 models each, 2,000 models in all, with the variant endings a real tree has; and the phones
// that are looked up in it, one for each road of the match. Shared by the match's tests and its benchmark.
#pragma once

#include "core/product/smart_brand_category.h"

#include <QString>

#include <vector>

namespace generated_category_tree {

inline QString brandName(int brand)
{
    const QList<BrandAliasGroup> &rows = SmartBrandCategory::brandAliasGroups();
    return brand < rows.size() ? rows[brand].display : QStringLiteral("品牌%1").arg(brand);
}

inline QString modelName(int brand, int model)
{
    static const char *series[] = {"iPhone", "Mate", "Magic", "Redmi K", "Note", "Find X", "X", "Neo", "Galaxy S", "GT"};
    static const char *endings[] = {"", " Pro", " Pro Max", " Ultra", " Plus"};
    return QStringLiteral("%1 %2%3")
        .arg(QLatin1String(series[(brand + model) % 10]))
        .arg(10 + (brand * 7 + model * 3) % 90)
        .arg(QLatin1String(endings[model % 5]));
}

inline json::array tree(int brands = 200, int modelsPerBrand = 10)
{
    json::array mains;
    int id = 1;
    for (int brand = 0; brand < brands; ++brand) {
        json::object main;
        main["id"] = id++;
        main["name"] = toJsonString(brandName(brand));
        json::array children;
        for (int model = 0; model < modelsPerBrand; ++model) {
            json::object sub;
            sub["id"] = id++;
            sub["name"] = toJsonString(modelName(brand, model));
            children.push_back(std::move(sub));
        }
        main["children"] = std::move(children);
        mains.push_back(std::move(main));
    }
    return mains;
}

struct Phone {
    QString brand;
    QString model;
};

// A brand of the table with one of its models; a model without its brand (several brands have it); a made-up
// brand's model; a model its brand does not have; a brand without a model; no brand and an unknown model.
inline std::vector<Phone> phones()
{
    return {
        {brandName(1), modelName(1, 3)},
        {QString(), modelName(57, 2)},
        {brandName(57), modelName(57, 4)},
        {brandName(6), QStringLiteral("Find X99 Ultra")},
        {brandName(3), QString()},
        {QString(), QStringLiteral("Phone 2000")},
    };
}

} // namespace generated_category_tree
