/*
 * Reduces free-form city and address text to one comparable city name. extractCityToken() cuts a
 * city or prefecture from the front of an address, sanitizeCityCandidate() rejects text that
 * doesn't look like a city, and formatCommunityCityName() maps what remains through the alias
 * table. resolveCommunityStoreCity() runs a store's location, address and stated city through
 * these steps and picks between the results. An empty string means "no city" throughout, so
 * callers test for it before comparing.
 */
#include "core/product/community_city_helper.h"

#include "core/utils/ecma_regex.h"
#include "core/product/product_display.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {
namespace community_city_helper {

// Canonical city -> the keys that name it (exact lookup).
const QHash<QString, QString> &cityAliases()
{
    static const QHash<QString, QString> aliases = [] {
        const struct {
            const char *city;
            const char *keys; // '|' separated
        } rows[] = {
        {"北京", "北京|北京市"},
        {"上海", "上海|上海市"},
        {"天津", "天津|天津市"},
        {"重庆", "重庆|重庆市"},
        {"乌鲁木齐", "乌鲁木齐|乌鲁木齐市"},
        {"克拉玛依", "克拉玛依|克拉玛依市"},
        {"吐鲁番", "吐鲁番|吐鲁番市|鄯善|鄯善县|托克逊|托克逊县"},
        {"哈密", "哈密|哈密市|巴里坤|巴里坤县|巴里坤哈萨克自治县|伊吾|伊吾县"},
        {"昌吉", "昌吉|昌吉市|昌吉回族自治州|昌吉回族|呼图壁|呼图壁县|玛纳斯|玛纳斯县|奇台|奇台县|吉木萨尔|吉木萨尔县|木垒|木垒哈萨克自治县|阜康|阜康市|米泉"},
        {"博乐", "博乐|博乐市|博尔塔拉蒙古自治州|博尔塔拉蒙古|阿拉山口|阿拉山口市|温泉|温泉县|精河|精河县"},
        {"库尔勒", "库尔勒|库尔勒市|巴音郭楞蒙古自治州|巴音郭楞蒙古|巴音郭楞|巴音郭楞市|巴音|尉犁市|巴州尉犁|巴州尉犁市|巴州|库尔勒巴州|尉犁|尉犁县|轮台|轮台县|若羌|若羌县|且末|且末县|和静|和静县|博湖|博湖县|焉耆|焉耆县|焉耆回族自治县"},
        {"阿克苏", "阿克苏|阿克苏市|阿克苏地区|库车|库车市|温宿|温宿县|沙雅|沙雅县|新和|新和县|拜城|拜城县|乌什|乌什县|阿瓦提|阿瓦提县|柯坪|柯坪县"},
        {"阿图什", "阿图什|阿图什市|克孜勒苏柯尔克孜自治州|克孜勒苏柯尔克孜|阿克陶|阿克陶县|阿合奇|阿合奇县|乌恰|乌恰县"},
        {"喀什", "喀什|喀什市|喀什地区|疏附|疏附县|疏勒|疏勒县|英吉沙|英吉沙县|泽普|泽普县|莎车|莎车县|叶城|叶城县|麦盖提|麦盖提县|岳普湖|岳普湖县|伽师|伽师县|巴楚|巴楚县|塔什库尔干|塔什库尔干塔吉克自治县"},
        {"和田", "和田|和田市|和田地区|和田县|墨玉|墨玉县|皮山|皮山县|洛浦|洛浦县|策勒|策勒县|于田|于田县|民丰|民丰县"},
        {"伊犁", "伊犁|伊犁州|伊犁哈萨克自治州|伊犁哈萨克|伊宁|伊宁市|奎屯|奎屯市|霍城|霍城县|察布查尔|察布查尔县|察布查尔锡伯自治县|巩留|巩留县|新源|新源县|昭苏|昭苏县|特克斯|特克斯县|尼勒克|尼勒克县"},
        {"塔城", "塔城|塔城市|塔城地区|乌苏|乌苏市|沙湾|沙湾市|额敏|额敏县|托里|托里县|裕民|裕民县|和布克赛尔|和布克赛尔蒙古自治县"},
        {"阿勒泰", "阿勒泰|阿勒泰市|阿勒泰地区|布尔津|布尔津县|富蕴|富蕴县|福海|福海县|哈巴河|哈巴河县|青河|青河县|吉木乃|吉木乃县"},
        {"石河子", "石河子|石河子市"},
        {"阿拉尔", "阿拉尔|阿拉尔市"},
        {"图木舒克", "图木舒克|图木舒克市"},
        {"五家渠", "五家渠|五家渠市"},
        {"北屯", "北屯|北屯市"},
        {"铁门关", "铁门关|铁门关市"},
        {"双河", "双河|双河市"},
        {"可克达拉", "可克达拉|可克达拉市"},
        {"昆玉", "昆玉|昆玉市"},
        {"胡杨河", "胡杨河|胡杨河市"},
        {"新星", "新星|新星市"},
        {"芒市", "芒市|德宏|德宏傣族景颇族自治州"},
        };
        // The rows list keys per city, while the hash runs from key to city: 鄯善县 gives 吐鲁番. A key
        // put in two rows would belong to the later one, because insert() overwrites.
        QHash<QString, QString> built;
        for (const auto &row : rows) {
            const QString city = QString::fromUtf8(row.city);
            for (const QString &key : QString::fromUtf8(row.keys).split(QLatin1Char('|')))
                built.insert(key, city);
        }
        return built;
    }();
    return aliases;
}

// City names that may begin an address, longest first.
const QStringList &knownCityNames()
{
    static const QStringList names = [] {
        QStringList built = QString::fromUtf8(
        "北京|上海|天津|重庆|乌鲁木齐|克拉玛依|吐鲁番|哈密|昌吉|博乐|阿拉山口|库尔勒|"
        "阿克苏|阿图什|喀什|和田|伊宁|塔城|阿勒泰|石河子|阿拉尔|图木舒克|五家渠|北屯|"
        "铁门关|双河|可克达拉|昆玉|胡杨河|新星|库车|莎车|疏勒|叶城|若羌|且末|"
        "焉耆|尉犁|轮台|和静|博湖|温泉|精河|霍城|察布查尔|伊犁|巩留|新源|"
        "昭苏|特克斯|尼勒克|奎屯|乌苏|额敏|沙湾|托里|裕民|和布克赛尔|布尔津|富蕴|"
        "福海|哈巴河|青河|吉木乃|巴里坤|伊吾|鄯善|托克逊|呼图壁|玛纳斯|奇台|吉木萨尔|"
        "木垒|阜康|米泉|西安|成都|武汉|杭州|南京|广州|深圳|苏州|无锡|"
        "宁波|青岛|大连|厦门|长沙|郑州|济南|福州|合肥|南昌|昆明|贵阳|"
        "南宁|海口|三亚|兰州|西宁|银川|呼和浩特|太原|石家庄|沈阳|长春|哈尔滨|"
        "拉萨"
        ).split(QLatin1Char('|'));
        // matchKnownCityPrefix() takes the first name that fits, so a longer name has to come
        // before a shorter one that it begins with.
        std::stable_sort(built.begin(), built.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        return built;
    }();
    return names;
}

// These words are looked for anywhere in the text, and several are a single character, so adding
// one such as 路 rejects any city name that contains it.
const QStringList &suspiciousKeywords()
{
    static const QStringList keywords = QString::fromUtf8(
        "地下|手机|手机城|手机市场|市场|商场|卖场|宾馆|酒店|大厦|广场|路|街|巷|号|栋|单元|社区|小区|柜台|店|楼|室")
        .split(QLatin1Char('|'));
    return keywords;
}

// Whitespace inside the text goes too, so 北 京 becomes 北京. The anchored patterns and prefix tests
// below rely on this.
QString compactText(const QString &text)
{
    static const QRegularExpression runs = ecmaRegex(QStringLiteral("\\s+"));
    return ecmaTrim(QString(text).remove(runs));
}

// Cuts at the end of the match without checking where it began. The pattern must therefore be
// anchored with ^, or text before the match would be lost as well.
QString removeLeading(const QString &text, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? text.mid(match.capturedEnd()) : text;
}

QString removeLeadingSeparators(const QString &text)
{
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("^[,，、·.•\\-_|/]+"));
    return removeLeading(text, separators);
}

QString removeLeadingChina(const QString &text)
{
    return text.startsWith(QStringLiteral("中国")) ? text.mid(2) : text;
}

bool isInvalidCityValue(const QString &text)
{
    static const QList<QRegularExpression> invalidCityPatterns = {
        ecmaRegex(QStringLiteral("定位失败")),
        ecmaRegex(QStringLiteral("未知城市")),
        ecmaRegex(QStringLiteral("自治市$")),
        ecmaRegex(QStringLiteral("维吾尔自治")),
    };
    return std::any_of(invalidCityPatterns.begin(), invalidCityPatterns.end(),
                       [&](const QRegularExpression &pattern) { return pattern.match(text).hasMatch(); });
}

// Letters or digits point to a shop name or house number rather than a city. Empty text is not
// suspicious; callers handle it separately.
bool hasSuspiciousCityKeywords(const QString &text)
{
    static const QRegularExpression asciiLetterOrDigit = ecmaRegex(QStringLiteral("[A-Za-z0-9]"));
    const QString compact = compactText(text);
    if (compact.isEmpty())
        return false;
    if (asciiLetterOrDigit.match(compact).hasMatch())
        return true;
    const QStringList &keywords = suspiciousKeywords();
    return std::any_of(keywords.begin(), keywords.end(), [&](const QString &word) { return compact.contains(word); });
}

// Returns the text without its country and province, or empty when the rest can't be a city. For
// example, 新疆维吾尔自治区伊宁市 becomes 伊宁市, and 新疆 alone becomes empty.
QString sanitizeCityCandidate(const QString &text)
{
    static const QRegularExpression leadingProvince = ecmaRegex(QStringLiteral(
        "^(?:中国)?(?:新疆(?:维吾尔自治区)?|内蒙古自治区|广西壮族自治区|宁夏回族自治区|西藏自治区|[\\u4e00-\\u9fa5]{2,8}省)"));
    static const QRegularExpression region = ecmaRegex(QStringLiteral("(自治区|特别行政区)"));
    QString value = compactText(text);
    if (value.isEmpty())
        return {};
    // The region has to come off before the checks: 维吾尔自治 and 自治区 are grounds for rejection, so a
    // full address-style name would otherwise be refused.
    value = removeLeadingSeparators(removeLeading(removeLeadingChina(value), leadingProvince));
    if (value.isEmpty() || isInvalidCityValue(value) || region.match(value).hasMatch()
        || hasSuspiciousCityKeywords(value))
        return {};
    return value;
}

// Expects text to begin with name. A directly following 市, 县 or 区 is kept, so 长沙县 stays distinct
// from 长沙.
QString normalizeKnownCityMatch(const QString &text, const QString &name)
{
    if (text.size() > name.size()) {
        const QChar next = text.at(name.size());
        if (QStringLiteral("市县区").contains(next))
            return name + next;
    }
    return name;
}

QString matchKnownCityPrefix(const QString &text)
{
    if (text.isEmpty())
        return {};
    static const QString followers = QStringLiteral("市县区州盟乡镇村街道路弄巷号");
    for (const QString &name : knownCityNames()) {
        if (!text.startsWith(name))
            continue;
        // The name must end the text or be followed by a character of an administrative or street
        // name. 西安市 matches, but 西安饭店 does not, since there the city is probably part of a
        // business name.
        if (text.size() == name.size() || followers.contains(text.at(name.size())))
            return normalizeKnownCityMatch(text, name);
    }
    return {};
}

// Tries three forms in order: a municipality with 市, a prefecture, then a known city name.
// 新疆喀什地区疏附县 loses 新疆 and yields 喀什地区, not the county behind it.
QString extractCityToken(const QString &address)
{
    static const QRegularExpression municipality = ecmaRegex(QStringLiteral("^(北京|上海|天津|重庆)市"));
    static const QRegularExpression leadingRegion = ecmaRegex(QStringLiteral(
        "^(?:中国)?(?:新疆(?:维吾尔自治区)?|内蒙古自治区|广西壮族自治区|宁夏回族自治区|西藏自治区|香港特别行政区|"
        "澳门特别行政区|北京市|上海市|天津市|重庆市|北京|上海|天津|重庆|[\\u4e00-\\u9fa5]{2,8}省)"));
    // At least two characters must precede the ending. That keeps 广州市 and 杭州市 from matching on
    // their own 州; they go on to the known names instead.
    static const QRegularExpression prefecture =
        ecmaRegex(QStringLiteral("^([^省市区县乡镇街道路号楼栋单元社区村]{2,16}(?:地区|自治州|州|盟))"));
    const QString compact = compactText(address);
    if (compact.isEmpty())
        return {};
    // Must come before the region is stripped, because leadingRegion also removes 北京市 and the
    // other municipalities, and the city would be gone.
    const QRegularExpressionMatch city = municipality.match(compact);
    if (city.hasMatch())
        return city.captured(0);
    const QString rest = removeLeadingSeparators(removeLeading(removeLeadingChina(compact), leadingRegion));
    const QRegularExpressionMatch region = prefecture.match(rest);
    if (region.hasMatch())
        return region.captured(1);
    return matchKnownCityPrefix(rest);
}

} // namespace community_city_helper
} // namespace

QString formatCommunityCityName(const QString &value)
{
    // A bare 州 is not in this list, so 广州市 is shortened to 广州 and no further. 县 and 区 are kept as
    // well.
    static const QRegularExpression suffix = ecmaRegex(QStringLiteral("(市|地区|自治州|盟)$"));
    const QString city = community_city_helper::sanitizeCityCandidate(value);
    if (city.isEmpty())
        return {};
    const QHash<QString, QString> &aliases = community_city_helper::cityAliases();
    // The full text is looked up before any suffix is cut, as many keys carry one: 伊犁哈萨克自治州 gives
    // 伊犁 directly.
    if (const auto it = aliases.constFind(city); it != aliases.constEnd())
        return *it;
    // The 市 of these names is part of the name.
    if (city == QStringLiteral("芒市") || city == QStringLiteral("津市"))
        return city;
    QString shortened = city;
    const QRegularExpressionMatch match = suffix.match(shortened);
    if (match.hasMatch())
        shortened.truncate(match.capturedStart());
    if (shortened == QStringLiteral("芒"))
        return QStringLiteral("芒市");
    // Second lookup, for forms the table lacks with this suffix: 鄯善市 is not a key, but 鄯善 is and
    // gives 吐鲁番. A city outside the table is returned in its shortened form.
    return aliases.value(shortened, shortened);
}

QString extractCommunityCityFromAddress(const QString &address, bool simplify)
{
    if (ecmaTrim(address).isEmpty())
        return {};
    const QString token = community_city_helper::extractCityToken(address);
    if (token.isEmpty())
        return {};
    // Without simplify the token keeps its suffix, for example 北京市 instead of 北京, and must not be
    // compared with formatted names.
    return simplify ? formatCommunityCityName(token) : token;
}

// When both sources give a city and they disagree, the address wins. Otherwise whichever is filled
// is returned, and the result is empty when neither is.
QString getComparableCommunityCity(const QString &city, const QString &address)
{
    const QString canonical = formatCommunityCityName(city);
    const QString fromAddress = extractCommunityCityFromAddress(address);
    if (!canonical.isEmpty() && !fromAddress.isEmpty() && canonical != fromAddress)
        return fromAddress;
    return canonical.isEmpty() ? fromAddress : canonical;
}

CommunityResolvedStoreCity resolveCommunityStoreCity(const json::object &store)
{
    const QString location = pickFirstFilledProductField(store, {"location", "store_location", "shop_location"});
    const QString address = pickFirstFilledProductField(store, {"address", "shop_address", "store_address"});
    const QString stated = pickFirstFilledProductField(store, {"city", "shop_city", "store_city", "location_city",
                                                               "full_city_name"});

    const QString fromLocation = formatCommunityCityName(community_city_helper::extractCityToken(location));
    // The address is consulted only when the location field yields no city.
    const QString derived = fromLocation.isEmpty() ? formatCommunityCityName(community_city_helper::extractCityToken(address)) : fromLocation;
    const QString statedCity = formatCommunityCityName(stated);

    // A filled city field that formats to nothing, or that holds shop or street words, is not to
    // be relied on.
    const bool suspicious = !ecmaTrim(stated).isEmpty() && (statedCity.isEmpty() || community_city_helper::hasSuspiciousCityKeywords(stated));
    const bool differs = !statedCity.isEmpty() && !derived.isEmpty() && statedCity != derived;
    // The stated city survives only if nothing was derived or both agree. With 乌鲁木齐市 stated, no
    // location and the address 新疆喀什地区疏附县, the derived 喀什 is returned. If neither source gives a
    // city, the result holds an empty name.
    if (statedCity.isEmpty() || (!derived.isEmpty() && (suspicious || differs)))
        return {derived};
    return {statedCity};
}
