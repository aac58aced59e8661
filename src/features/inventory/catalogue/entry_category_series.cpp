/*
 * Sorts model categories into series by reading the brand and the series out of free-text names.
 * Grouping a list first settles a brand key for each model from the brand record and the model's
 * own fields, then asks for the series of that key and name. The name is normalised, loses its
 * brand word and is tried against an ordered table of patterns; when none fits, the text up to its
 * first number serves as the series. Answers are shared through one process-wide cache behind a
 * mutex, while the rule and alias tables are built once and then only read.
 */
#include "features/inventory/catalogue/entry_category_series.h"

#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <vector>

namespace {
namespace entry_category_series {

// A value's text trimmed; null, absent, blank and "null" count as empty.
QString firstNonEmpty(std::initializer_list<const json::value *> values)
{
    // The order of the arguments is the order of preference: the first usable text wins and later
    // values are not looked at.
    for (const json::value *value : values) {
        const QString text = valueText(value).trimmed();
        if (!text.isEmpty() && text != QLatin1String("null"))
            return text;
    }
    return {};
}

// Lower-cases the text and drops its whitespace, so that "One Plus" and "oneplus" compare equal.
// Both the brand tests and the generic series keys rely on it.
QString compactLower(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.toLower()) {
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

// Maps free text to a brand key, or to an empty string when no word fits. The table decides by its
// own order, not by where a word stands in the text: "小米 Redmi" gives "redmi" because both Redmi
// rows come before the Xiaomi ones.
QString brandKeyOf(const QString &candidate)
{
    const QString c = compactLower(candidate);
    struct Test {
        QString word;
        // When set, the compacted text must equal the word; otherwise it is enough that the text
        // contains it. With "other" marked whole, a longer text such as "another" is not taken for
        // the "other" brand.
        bool whole;
        QString key;
    };
    const auto test = [](const char16_t *word, bool whole, const char *key) {
        return Test{QString::fromUtf16(word), whole, QString::fromLatin1(key)};
    };
    // Redmi before Xiaomi and iQOO before vivo: "红米" never reads as Xiaomi, "iqoo vivo" reads as iQOO.
    static const Test tests[] = {
        test(u"iphone", false, "apple"),  test(u"苹果", false, "apple"),     test(u"华为", false, "huawei"),
        test(u"huawei", false, "huawei"), test(u"荣耀", false, "honor"),     test(u"honor", false, "honor"),
        test(u"红米", false, "redmi"),    test(u"redmi", false, "redmi"),    test(u"小米", false, "xiaomi"),
        test(u"xiaomi", true, "xiaomi"),  test(u"oppo", false, "oppo"),      test(u"iqoo", false, "iqoo"),
        test(u"vivo", false, "vivo"),     test(u"三星", false, "samsung"),   test(u"samsung", false, "samsung"),
        test(u"galaxy", false, "samsung"), test(u"一加", false, "oneplus"),  test(u"oneplus", false, "oneplus"),
        test(u"真我", false, "realme"),   test(u"realme", false, "realme"),  test(u"其他品牌", false, "other"),
        test(u"other", true, "other"),
    };
    for (const Test &t : tests) {
        if (t.whole ? c == t.word : c.contains(t.word))
            return t.key;
    }
    return {};
}

// Brings a name into the shape the rule patterns expect: lower case, single blanks between words
// and between letters, digits and Chinese characters. "iPhone15ProMax" becomes "iphone15pro_max"
// and then "iphone 15 pro_max". The steps build on each other, so their order matters.
QString normalizeSeriesText(const QString &name)
{
    QString text = name.trimmed().toLower();
    if (text.isEmpty())
        return text;
    // Underscores count as separators here, so this has to run before the "pro_max" and "pro_plus"
    // joins below; run later, it would split them again.
    static const QRegularExpression separators = ecmaRegex(QStringLiteral("[()（）\\[\\]【】/_-]+"));
    static const QRegularExpression proMax = ecmaRegex(QStringLiteral("pro\\s*max"));
    static const QRegularExpression proPlus = ecmaRegex(QStringLiteral("pro\\s*plus"));
    static const QRegularExpression spacing[] = {
        ecmaRegex(QStringLiteral("([一-龥])([a-z])")), ecmaRegex(QStringLiteral("([a-z])([一-龥])")),
        ecmaRegex(QStringLiteral("([一-龥])(\\d)")),   ecmaRegex(QStringLiteral("(\\d)([一-龥])")),
        ecmaRegex(QStringLiteral("([a-z])(\\d)")),     ecmaRegex(QStringLiteral("(\\d)([a-z])")),
    };
    static const QRegularExpression plus = ecmaRegex(QStringLiteral("\\s*\\+\\s*"));
    static const QRegularExpression blanks = ecmaRegex(QStringLiteral("\\s+"));
    text.replace(separators, QStringLiteral(" "));
    // The patterns accept a single word after the number, so a two-word variant has to be joined
    // into one. Left as "pro max", "15 pro max" would match no Apple rule.
    text.replace(proMax, QStringLiteral("pro_max"));
    text.replace(proPlus, QStringLiteral("pro_plus"));
    // Runs after the joins, one boundary kind at a time. A character between two boundaries is
    // handled by separate passes: "x5s" becomes "x 5s" in the letter-digit pass and "x 5 s" in the
    // digit-letter pass.
    for (const QRegularExpression &re : spacing)
        text.replace(re, QStringLiteral("\\1 \\2"));
    // Pulls a plus sign tight against its neighbours: "s 24 +" becomes "s 24+", the form in which
    // the rules with a plus group look for it directly behind the number.
    text.replace(plus, QStringLiteral("+"));
    text.replace(blanks, QStringLiteral(" "));
    return text.trimmed();
}

// Removes one leading brand word from an already normalised text: "iphone 15" becomes "15" for
// "apple". The alias must be the whole text or be followed by a blank, which normalising puts
// between a word and a number. A text that is nothing but the brand word comes back empty, and the
// caller then skips the rules.
QString stripBrandAlias(const QString &text, const QString &brandKey)
{
    static const QHash<QString, QStringList> aliases = {
        {QStringLiteral("apple"), {QStringLiteral("苹果"), QStringLiteral("iphone")}},
        {QStringLiteral("huawei"), {QStringLiteral("华为"), QStringLiteral("huawei")}},
        {QStringLiteral("honor"), {QStringLiteral("荣耀"), QStringLiteral("honor")}},
        {QStringLiteral("xiaomi"), {QStringLiteral("小米"), QStringLiteral("xiaomi")}},
        {QStringLiteral("oppo"), {QStringLiteral("oppo")}},
        {QStringLiteral("vivo"), {QStringLiteral("vivo")}},
        {QStringLiteral("samsung"), {QStringLiteral("三星"), QStringLiteral("samsung")}},
        {QStringLiteral("oneplus"), {QStringLiteral("一加"), QStringLiteral("oneplus")}},
        {QStringLiteral("redmi"), {QStringLiteral("红米"), QStringLiteral("redmi")}},
        {QStringLiteral("iqoo"), {QStringLiteral("iqoo")}},
        {QStringLiteral("realme"), {QStringLiteral("真我"), QStringLiteral("realme")}},
    };
    for (const QString &alias : aliases.value(brandKey)) {
        if (text == alias)
            return {};
        // Only one alias is taken off. "苹果 iphone 15" leaves "iphone 15", which the Apple patterns
        // still accept through their optional "iphone".
        if (text.startsWith(alias + QLatin1Char(' ')))
            return text.mid(alias.size() + 1).trimmed();
    }
    return text;
}

// Gives the spellings of one variant a single key: "pro+" and "pro plus" both become "pro_plus", a
// lone "+" becomes "plus", and no variant at all becomes "base". Other words pass through with
// blanks turned into underscores.
QString canonicalVariantKey(const QString &raw)
{
    const QString key = raw.trimmed().toLower();
    if (key.isEmpty())
        return QStringLiteral("base");
    if (key == QLatin1String("pro+") || key == QLatin1String("pro_plus") || key == QLatin1String("pro plus"))
        return QStringLiteral("pro_plus");
    if (key == QLatin1String("pro_max") || key == QLatin1String("pro max") || key == QLatin1String("promax"))
        return QStringLiteral("pro_max");
    if (key == QLatin1String("+"))
        return QStringLiteral("plus");
    QString out = key;
    return out.replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The rank is the position in this list, from 0 for "rs" to 19 for "flip"; an unknown variant gets
// 20 and so comes after the known ones. When the list grows, the 20 has to grow with it, and the
// fixed rank 6 in parseGenericEntryCategorySeries has to stay the position of "base".
int variantRank(const QString &key)
{
    static const QStringList ranked = {
        QStringLiteral("rs"),   QStringLiteral("ultra"), QStringLiteral("pro_plus"), QStringLiteral("pro_max"),
        QStringLiteral("pro"),  QStringLiteral("plus"),  QStringLiteral("base"),     QStringLiteral("mini"),
        QStringLiteral("se"),   QStringLiteral("e"),     QStringLiteral("air"),      QStringLiteral("r"),
        QStringLiteral("s"),    QStringLiteral("fe"),    QStringLiteral("lite"),     QStringLiteral("turbo"),
        QStringLiteral("gaming"), QStringLiteral("master"), QStringLiteral("open"),  QStringLiteral("flip"),
    };
    const qsizetype at = ranked.indexOf(key);
    return at < 0 ? 20 : int(at);
}

// Builds the answer for a matched rule. The key joins brand, family and number, as in
// "apple|iphone|15", and leaves the variant out, so that "15", "15 plus" and "15 pro_max" fall
// into one series and differ only in variant and rank.
EntryCategorySeriesInfo recognize(const QString &brandKey, const QString &family, const QString &number,
                                  const QString &seriesName, const QString &variantRaw = {})
{
    const QString variant = canonicalVariantKey(variantRaw);
    return {true, brandKey + QLatin1Char('|') + family + QLatin1Char('|') + number, seriesName, variant,
            variantRank(variant), variant};
}

// How a rule reads its match. `plain`: number = group 1, variant = group 2, name = prefix + number.
enum class Reading { plain, appleSe, optionalNumber, plusGroup, xiaomiNumber, oneplusNumber, equals };

// One line of the recognition table. The reading tells parseBrand which capture groups the pattern
// has, so pattern and reading must be changed together.
struct Rule {
    QString brand;
    Reading reading;
    QString pattern; // the whole text for `equals`
    QString family;
    QString prefix;      // series name prefix (the whole name for `equals`)
    QString fixedNumber; // appleSe, equals: the number; optionalNumber: the number when absent
    // Compiled from the pattern; stays empty for `equals`, which compares the text directly.
    QRegularExpression re;
};

std::vector<Rule> buildRules()
{
    const auto r = [](const char *brand, Reading reading, const QString &pattern, const char *family,
                      const QString &prefix, const char *fixed = "") {
        Rule rule{QString::fromLatin1(brand), reading, pattern, QString::fromLatin1(family), prefix,
                  QString::fromLatin1(fixed), {}};
        if (reading != Reading::equals)
            rule.re = ecmaRegex(pattern);
        return rule;
    };
    // Closes the patterns built through `p`: an optional blank and one variant word, then the end
    // of the text. It adds the last capture group, and because of the "$" a name with anything
    // further, such as a second separate word, is not matched by that rule.
    const QString tail = QStringLiteral("(?:\\s+([a-z+_]+))?$");
    const auto p = [&tail](const char *head) { return QString::fromLatin1(head) + tail; };
    using R = Reading;
    // Within a brand the first matching rule wins, so narrower rules go first. "find n 3 flip"
    // must meet the "find_n_flip" rule before "find_n", which would also match it and read "flip"
    // as a mere variant of the Find N3.
    return {
        r("apple", R::appleSe, p("^(?:iphone\\s+)?se"), "iphone", QStringLiteral("iPhone SE"), "se"),
        r("apple", R::plain, p("^(?:iphone\\s+)?(\\d{1,2})"), "iphone", QStringLiteral("iPhone ")),
        r("huawei", R::plain, p("^mate\\s+x\\s*(\\d+)"), "mate_x", QStringLiteral("Mate X")),
        r("huawei", R::plain, p("^pocket\\s*(\\d+)"), "pocket", QStringLiteral("Pocket ")),
        r("huawei", R::plain, p("^pura\\s*(\\d+)"), "pura", QStringLiteral("Pura ")),
        r("huawei", R::plain, p("^p\\s*(\\d+)"), "p", QStringLiteral("P")),
        r("huawei", R::plain, p("^mate\\s*(\\d+)"), "mate", QStringLiteral("Mate ")),
        r("huawei", R::plain, p("^nova\\s*(\\d+)"), "nova", QStringLiteral("nova ")),
        r("xiaomi", R::plain, p("^mix\\s+fold\\s*(\\d+)"), "mix_fold", QStringLiteral("MIX Fold ")),
        r("xiaomi", R::optionalNumber, p("^mix\\s+flip(?:\\s*(\\d+))?"), "mix_flip", QStringLiteral("MIX Flip"), "flip"),
        r("xiaomi", R::plain, p("^mix\\s*(\\d+)"), "mix", QStringLiteral("MIX ")),
        r("xiaomi", R::plain, p("^civi\\s*(\\d+)"), "civi", QStringLiteral("小米 Civi ")),
        r("xiaomi", R::xiaomiNumber, p("^(\\d+)(s)?"), "xiaomi_number", QStringLiteral("小米 ")),
        r("oppo", R::plain, p("^find\\s+n\\s*(\\d+)\\s+flip"), "find_n_flip", QStringLiteral("Find N")),
        r("oppo", R::plain, p("^find\\s+n\\s*(\\d+)"), "find_n", QStringLiteral("Find N")),
        r("oppo", R::plain, p("^find\\s+x\\s*(\\d+)"), "find_x", QStringLiteral("Find X")),
        r("oppo", R::plain, p("^reno\\s*(\\d+)"), "reno", QStringLiteral("Reno ")),
        r("oppo", R::plain, p("^a\\s*(\\d+)"), "a", QStringLiteral("A")),
        r("vivo", R::plain, p("^x\\s+fold\\s*(\\d+)"), "x_fold", QStringLiteral("X Fold ")),
        r("vivo", R::optionalNumber, p("^x\\s+flip(?:\\s*(\\d+))?"), "x_flip", QStringLiteral("X Flip"), "flip"),
        r("vivo", R::plain, p("^x\\s*(\\d+)"), "x", QStringLiteral("X")),
        r("vivo", R::plain, p("^s\\s*(\\d+)"), "s", QStringLiteral("S")),
        r("vivo", R::plusGroup, p("^y\\s*(\\d+)(\\+)?"), "y", QStringLiteral("Y")),
        r("samsung", R::plain, p("^(?:galaxy\\s+)?z\\s+fold\\s*(\\d+)"), "galaxy_z_fold", QStringLiteral("Galaxy Z Fold ")),
        r("samsung", R::plain, p("^(?:galaxy\\s+)?z\\s+flip\\s*(\\d+)"), "galaxy_z_flip", QStringLiteral("Galaxy Z Flip ")),
        r("samsung", R::plusGroup, p("^(?:galaxy\\s+)?s\\s*(\\d+)(\\+)?"), "galaxy_s", QStringLiteral("Galaxy S")),
        r("samsung", R::plusGroup, p("^(?:galaxy\\s+)?note\\s*(\\d+)(\\+)?"), "galaxy_note", QStringLiteral("Galaxy Note ")),
        r("samsung", R::plain, p("^(?:galaxy\\s+)?a\\s*(\\d+)"), "galaxy_a", QStringLiteral("Galaxy A")),
        r("honor", R::plain, p("^magic\\s+vs\\s*(\\d+)"), "magic_vs", QStringLiteral("Magic Vs")),
        r("honor", R::plain, p("^magic\\s+v\\s*(\\d+)"), "magic_v", QStringLiteral("Magic V")),
        r("honor", R::plain, p("^magic\\s*(\\d+)"), "magic", QStringLiteral("Magic ")),
        r("honor", R::plain, p("^x\\s*(\\d+)"), "honor_x", QStringLiteral("荣耀X")),
        r("honor", R::plain, p("^(\\d+)"), "honor_number", QStringLiteral("荣耀 ")),
        r("oneplus", R::equals, QStringLiteral("open"), "open", QStringLiteral("一加 Open"), "open"),
        r("oneplus", R::plain, p("^ace\\s*(\\d+)"), "ace", QStringLiteral("一加 Ace ")),
        r("oneplus", R::oneplusNumber, p("^(\\d+)(?:\\s+(r|t))?"), "oneplus_number", QStringLiteral("一加 ")),
        r("redmi", R::plain, p("^k\\s*(\\d+)"), "k", QStringLiteral("K")),
        r("redmi", R::plain, p("^turbo\\s*(\\d+)"), "turbo", QStringLiteral("Turbo ")),
        r("redmi", R::plain, p("^note\\s*(\\d+)"), "note", QStringLiteral("Note ")),
        r("iqoo", R::plain, p("^neo\\s*(\\d+)"), "neo", QStringLiteral("iQOO Neo ")),
        r("iqoo", R::plain, p("^z\\s*(\\d+)"), "z", QStringLiteral("iQOO Z")),
        r("iqoo", R::plain, p("^(\\d+)"), "iqoo_number", QStringLiteral("iQOO ")),
        r("realme", R::plain, p("^gt\\s+neo\\s*(\\d+)"), "gt_neo", QStringLiteral("GT Neo ")),
        r("realme", R::equals, QStringLiteral("gt master"), "gt_master", QStringLiteral("GT Master"), "master"),
        r("realme", R::plain, p("^gt\\s*(\\d+)"), "gt", QStringLiteral("GT ")),
        r("realme", R::plain, p("^(\\d+)"), "realme_number", QStringLiteral("真我 ")),
    };
}

// Series names of the "Find N" flip family end in " Flip".
QString seriesNameOf(const Rule &rule, const QString &number)
{
    if (rule.family == QLatin1String("find_n_flip"))
        return rule.prefix + number + QStringLiteral(" Flip");
    return rule.prefix + number;
}

// Walks the table for one brand and turns the first match into an answer; an empty answer means
// that no rule fits and lets seriesOf fall back to the generic reading. The text must already be
// normalised and freed of its brand word.
EntryCategorySeriesInfo parseBrand(const QString &brandKey, const QString &text)
{
    static const std::vector<Rule> rules = buildRules();
    for (const Rule &rule : rules) {
        if (rule.brand != brandKey)
            continue;
        if (rule.reading == Reading::equals) {
            if (text == rule.pattern)
                return recognize(brandKey, rule.family, rule.fixedNumber, rule.prefix);
            continue;
        }
        const QRegularExpressionMatch m = rule.re.match(text);
        if (!m.hasMatch())
            continue;
        switch (rule.reading) {
        case Reading::appleSe:
            // This pattern captures no number, so group 1 is already the variant and the key takes
            // the fixed "se" in the number's place.
            return recognize(brandKey, rule.family, rule.fixedNumber, rule.prefix, m.captured(1));
        case Reading::optionalNumber: {
            const QString number = m.captured(1);
            // Without a number the fixed one fills the key: "mix flip" gives
            // "xiaomi|mix_flip|flip" and the name "MIX Flip", while "mix flip 2" gives
            // "xiaomi|mix_flip|2" and "MIX Flip 2".
            if (number.isEmpty())
                return recognize(brandKey, rule.family, rule.fixedNumber, rule.prefix, m.captured(2));
            return recognize(brandKey, rule.family, number, rule.prefix + QLatin1Char(' ') + number, m.captured(2));
        }
        case Reading::plusGroup: {
            // A plus directly behind the number wins over a following word: "s 24+" has the
            // variant "plus", "s 24 ultra" takes "ultra" from group 3.
            const QString variant = m.captured(2) == QLatin1String("+") ? QStringLiteral("plus") : m.captured(3);
            return recognize(brandKey, rule.family, m.captured(1), seriesNameOf(rule, m.captured(1)), variant);
        }
        case Reading::xiaomiNumber: {
            const QString number = m.captured(1) + m.captured(2);
            return recognize(brandKey, rule.family, number, rule.prefix + m.captured(1) + m.captured(2).toUpper(),
                             m.captured(3));
        }
        case Reading::oneplusNumber: {
            // A separate "r" or "t" behind the number is the variant. In "12 turbo" the pattern
            // cannot stop after the "t", so the group stays empty and the whole word arrives in
            // group 3.
            const QString letter = m.captured(2).trimmed();
            return recognize(brandKey, rule.family, m.captured(1), seriesNameOf(rule, m.captured(1)),
                             letter.isEmpty() ? m.captured(3) : letter);
        }
        case Reading::plain:
        case Reading::equals:
            return recognize(brandKey, rule.family, m.captured(1), seriesNameOf(rule, m.captured(1)), m.captured(2));
        }
    }
    return {};
}

// Declared ahead because entryCategorySeriesInfoOf calls it, while its body follows further down
// in the reopened unnamed namespace.
EntryCategorySeriesInfo seriesOf(const QString &brandKey, const QString &name);

} // namespace entry_category_series
} // namespace

// Tries the sources from the most to the least direct: the brand's name, the parent names, the
// model's brand fields and last the model's own name. A source that is filled but names no known
// brand does not end the search. `brand` may be null; its two sources then count as empty.
QString resolveEntryCategoryBrandKey(const json::object &model, const json::object *brand)
{
    using namespace entry_category_series;
    const json::value *none = nullptr;
    const QString candidates[] = {
        entry_category_series::firstNonEmpty({brand ? member(*brand, "name") : none}),
        entry_category_series::firstNonEmpty({member(model, "parent_name")}),
        entry_category_series::firstNonEmpty({brand ? member(*brand, "parent_name") : none}),
        entry_category_series::firstNonEmpty({member(model, "brand_name"), member(model, "brand")}),
        entry_category_series::firstNonEmpty({member(model, "name")}),
    };
    for (const QString &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        const QString key = entry_category_series::brandKeyOf(candidate);
        if (!key.isEmpty())
            return key;
    }
    return {};
}

// A model without a name gets the empty answer before any brand lookup. The trimmed name is passed
// on, so names that differ only in outer blanks share a cache entry.
EntryCategorySeriesInfo resolveEntryCategorySeriesInfo(const json::object &model, const json::object *brand)
{
    const QString name = valueText(member(model, "name")).trimmed();
    if (name.isEmpty())
        return {};
    return entryCategorySeriesInfoOf(resolveEntryCategoryBrandKey(model, brand), name);
}

QString entryCategoryBrandKeyOfText(const QString &text)
{
    return text.isEmpty() ? QString() : entry_category_series::brandKeyOf(text);
}

EntryCategorySeriesInfo entryCategorySeriesInfoOf(const QString &brandKey, const QString &name)
{
    if (name.isEmpty())
        return {};
    // A series depends only on the brand key and the name; every regrouping (each load, each search keystroke)
    // asks for the same few thousand again, so answers are kept for the process (bounded).
    static QMutex guard;
    // Brand key, then name, to the answer. Unrecognised names are kept as well, so they are not
    // parsed again. This map and `kept` may be touched only while `guard` is held.
    static QHash<QString, QHash<QString, EntryCategorySeriesInfo>> known;
    static qsizetype kept = 0;
    {
        QMutexLocker lock(&guard);
        // constFind keeps a miss from adding an empty entry for the brand, as the subscript
        // operator would.
        const auto brand = known.constFind(brandKey);
        if (brand != known.constEnd()) {
            const auto found = brand->constFind(name);
            if (found != brand->constEnd())
                return *found;
        }
    }
    // Parsed without holding the lock, so other threads can go on reading. Two threads may work
    // out the same name at once; they get equal answers and the later insert simply replaces the
    // earlier one.
    const EntryCategorySeriesInfo info = entry_category_series::seriesOf(brandKey, name);
    QMutexLocker lock(&guard);
    // The check comes before the insert, so the map holds at most 50,001 answers. Then it is
    // emptied as a whole, and the counter must be reset with it.
    if (kept > 50'000) {
        known.clear();
        kept = 0;
    }
    known[brandKey].insert(name, info);
    ++kept;
    return info;
}

namespace {
namespace entry_category_series {

// Tries the brand's own rules first and falls back to the generic reading for an empty key, for
// "other", for a name made of the brand word alone and for a text that no rule matches. The
// fallback gets the name as it was passed in, not the normalised text.
EntryCategorySeriesInfo seriesOf(const QString &brandKey, const QString &name)
{
    if (!brandKey.isEmpty() && brandKey != QLatin1String("other")) {
        const QString text = entry_category_series::stripBrandAlias(entry_category_series::normalizeSeriesText(name), brandKey);
        if (!text.isEmpty()) {
            EntryCategorySeriesInfo info = entry_category_series::parseBrand(brandKey, text);
            if (info.recognized)
                return info;
        }
    }
    return parseGenericEntryCategorySeries(name);
}

} // namespace entry_category_series
} // namespace

std::optional<QString> genericEntryCategorySeriesKey(const QString &name)
{
    // The lazy start with the greedy digits ends the match after the first complete number that
    // has something before it: "Pad 10 Pro 2" gives "Pad 10". A name without digits gives no key.
    static const QRegularExpression prefix = ecmaRegex(QStringLiteral("^(.+?\\d+)"));
    const QRegularExpressionMatch m = prefix.match(name.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString text = m.captured(1).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The key is compacted while the shown name keeps its spelling: "Pad 6 Pro" and "pad6" share
// "generic|pad6". The variant is not read here, so each such model counts as "base" with that
// variant's rank, 6.
EntryCategorySeriesInfo parseGenericEntryCategorySeries(const QString &name)
{
    const std::optional<QString> prefix = genericEntryCategorySeriesKey(name);
    if (!prefix)
        return {};
    return {true, QStringLiteral("generic|") + entry_category_series::compactLower(*prefix), *prefix,
            QStringLiteral("base"), 6, QStringLiteral("base")};
}

// Takes the first filled field and looks no further, even if it holds "0" or does not parse: a
// product_count of "0" hides a stock_count of "5". Text that is not a whole number, or is too
// large for 64 bits, counts as 0.
std::int64_t entryCategoryModelCount(const json::object &model)
{
    using namespace entry_category_series;
    const QString text = entry_category_series::firstNonEmpty({member(model, "product_count"), member(model, "stock_count"),
                                        member(model, "total_quantity"), member(model, "count")});
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const qlonglong count = text.toLongLong(&ok, 10);
    return ok ? count : 0;
}

// Groups come out in the order in which their first model appears, and models keep their order
// within a group. Models without a recognised series each get a group of their own.
json::array groupEntryCategoriesBySeries(const json::array &models, const json::object *brand)
{
    json::array groups;
    if (models.empty())
        return groups;
    // Holds positions in `groups` rather than pointers, because a growing array may move its
    // elements.
    QHash<QString, std::size_t> byKey;
    std::size_t position = 0;
    for (const json::value &value : models) {
        // An entry that is not an object is treated as an empty model; it still gets a group, so
        // no entry of the input is dropped.
        const json::object model = value.is_object() ? value.as_object() : json::object();
        const EntryCategorySeriesInfo series = resolveEntryCategorySeriesInfo(model, brand);
        const std::int64_t count = entryCategoryModelCount(model);
        if (series.recognized && !series.seriesKey.isEmpty()) {
            auto found = byKey.constFind(series.seriesKey);
            if (found == byKey.constEnd()) {
                json::object group;
                group["seriesName"] = toJsonString(series.seriesName);
                group["seriesKey"] = toJsonString(series.seriesKey);
                group["items"] = json::array();
                group["totalCount"] = std::int64_t(0);
                // The size has to be read before the push: at this moment it is the position the
                // new group is about to take.
                found = byKey.insert(series.seriesKey, groups.size());
                groups.push_back(std::move(group));
            }
            json::object &group = groups[*found].as_object();
            group["items"].as_array().push_back(model);
            group["totalCount"] = saturatingAdd(qint64(group["totalCount"].as_int64()), qint64(count));
        } else {
            json::object group;
            const json::value *name = member(model, "name");
            group["seriesName"] = name ? *name : json::value("");
            // The model's position in the input makes the key unique even among equal names: the
            // third model gets "single:2".
            group["seriesKey"] = toJsonString(QStringLiteral("single:%1").arg(position));
            group["items"] = json::array{model};
            group["totalCount"] = count;
            group["isSingle"] = true;
            groups.push_back(std::move(group));
        }
        ++position;
    }
    // Only now are the group sizes final. A recognised series with a single model takes that
    // model's full name, so a lone "iPhone 15 Pro" is not shown as "iPhone 15"; its seriesKey
    // stays that of the series. Each group holds at least one item, and each item is an object,
    // which front() and as_object() rely on.
    for (json::value &value : groups) {
        json::object &group = value.as_object();
        const json::array &items = group["items"].as_array();
        const bool single = items.size() == 1;
        if (single) {
            const json::value *name = member(items.front().as_object(), "name");
            group["seriesName"] = name ? *name : json::value("");
        }
        group["isSingle"] = single;
    }
    return groups;
}
