// Recognised phone facts and the shop's category tree: brand aliases, cleaning of recognised brand and model
// texts, and the matching of a recognised phone to an existing category (or the category it would create).
// All members are pure functions.
#pragma once

#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct BrandAliasGroup {
    QString key;        // lower-case ASCII identifier
    QString display;    // the name shown for the brand
    QStringList aliases; // names and words that identify the brand
};

struct SmartRecognizedPrefill {
    QString brand; // display name
    QString model; // brand removed
    QString color;
    QString storage;
    QString imei;
    QString serial;

    bool operator==(const SmartRecognizedPrefill &) const = default;
};

// The recognised facts handed to the normalisers (all optional texts; empty when unknown).
struct SmartRecognizedFacts {
    QString brand;
    QString color;
    QString imei;
    QString model;
    QString serialNumber;
    QString storage;
};

struct SmartCategoryMatch {
    json::object mainCategory;
    json::object subCategory;
    int score = 0; // the sub-category's score plus the brand bonus
    int rank = 0;  // 0, 2, 3 or 4
};

struct SmartCategoryState {
    SmartRecognizedPrefill prefill;
    std::optional<json::object> mainCategory;
    std::optional<json::object> subCategory;
    QString label;
    bool isExisting = false;
    QString hint; // "已有分类", "将新建型号", "将新建分类" or "待选择"
    QString mode; // "existing", "new" or "pending"
};

// A category tree prepared for matching: the keys of every name (its alias key, category key, the key without
// brand words, whether it is a bare brand, its model variant) are worked out once, when the tree is loaded, so
// that matching a scanned phone reads them instead of normalising every name and alias again. The matches are
// those of SmartBrandCategory's functions over the same tree.
class SmartCategoryCatalogue
{
public:
    SmartCategoryCatalogue();
    explicit SmartCategoryCatalogue(const json::array &categories);

    std::optional<SmartCategoryMatch> findMatchingCategory(const QString &brand, const QString &model) const;
    std::optional<json::object> findMatchingMainCategory(const QString &brand, const QString &model) const;
    SmartCategoryState resolveCategoryState(const SmartRecognizedFacts &facts) const;

private:
    struct Data;
    std::shared_ptr<const Data> m_data;
};

class SmartBrandCategory
{
public:
    SmartBrandCategory() = delete;

    static const QList<BrandAliasGroup> &brandAliasGroups();

    // Text rules of recognised brands and models.
    static QString normalizeAlias(const QString &value);
    static QList<BrandAliasGroup> findBrandAliasGroups(const QString &text);
    static QString normalizeBrandDisplay(const QString &brand);
    static QString detectBrandFromModel(const QString &model);
    static QString normalizeCategoryName(const QString &name);
    static QString stripCategoryBrandPrefix(const QString &name);
    static QString cleanModelText(const QString &model);
    static QString stripBrandFromModelText(const QString &model, const QString &brand);
    static QStringList buildBrandCandidates(const QString &brand, const QString &model);
    static QStringList buildModelCandidates(const QString &model, const QString &brand);
    static QStringList buildBrandedModelNameCandidates(const QString &brand, const QString &model);
    static QStringList uniqueNormalizedCandidates(const QStringList &values);
    static bool isShortModelCandidate(const QString &text);
    static QString buildCategoryText(const QString &brand, const QString &model);
    static bool looksLikeAppleDevice(const QString &brand, const QString &model);
    static QString normalizeAppleStorage(const QString &storage, const QString &brand, const QString &model);
    static SmartRecognizedPrefill normalizeRecognizedPrefill(const SmartRecognizedFacts &facts);

    // Matching against the shop's category tree: a list of main-category maps with "name" and
    // "subCategories" (or "children").
    static int scoreCategoryName(const QString &name, const QStringList &candidates);
    static bool isBrandOnlyModel(const QString &key);
    static bool hasModelVariantConflict(const QString &name, const QString &candidate);
    static int getCategoryModelMatchRank(const QString &categoryName, const QString &mainCategoryName,
                                         const QString &model);
    static QList<json::object> getSubCategories(const json::value &mainCategory);
    // These prepare the tree for the one call; a screen that matches several phones against one tree keeps a
    // SmartCategoryCatalogue instead.
    static std::optional<SmartCategoryMatch> findMatchingCategory(const json::array &categories, const QString &brand,
                                                                  const QString &model);
    static std::optional<json::object> findMatchingMainCategory(const json::array &categories, const QString &brand,
                                                                const QString &model);
    // The serial number of `facts` is not used: the state's prefill carries an empty serial.
    static SmartCategoryState resolveCategoryState(const json::array &categories, const SmartRecognizedFacts &facts);
};
