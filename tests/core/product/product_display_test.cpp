/*
 * Pins down how a product record, a JSON object with many alternative member names, becomes
 * display text, specification rows and a product name. Small helpers parse JSON literals and
 * flatten specification lists into plain rows, so a case is one literal next to its expected
 * strings. The checks climb from text normalisation and key vocabulary through row extraction and
 * editing to value lookup, names and type tests. Two of the scanning functions are also compared
 * with reference regular expressions on generated texts, with fixed seeds so that a failure
 * repeats, and are then fed very long inputs.
 */
#include "core/product/product_display.h"

#include "core/utils/ecma_regex.h"
#include "support/test_time_bound.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <random>

// Readable QString values in failure messages.
namespace {
namespace product_display_test {

// The parse result is dereferenced without a check, so the literal must be valid JSON with an
// object at the top. Returning by value matters: the parsed document is a temporary that ends with
// the return statement.
json::object record(const char *jsonText)
{
    return parseJson(std::string_view(jsonText))->as_object();
}

json::array list(const char *jsonText)
{
    return parseJson(std::string_view(jsonText))->as_array();
}

// Takes a literal of whatever kind, including null and bare scalars, which the object and array
// helpers cannot pass on.
json::value value(const char *jsonText)
{
    return *parseJson(std::string_view(jsonText));
}

// The compared strings in a fixed order, so that expected rows can be written as brace lists: id,
// label, value, source key, canonical field key.
struct Row {
    QString id, name, value, rawKey, fieldKey;
};

// Keeps the order of the list, so comparing rows also checks how the specifications were sorted.
std::vector<Row> rowsOf(const QList<ProductSpecification> &specs)
{
    std::vector<Row> rows;
    for (const ProductSpecification &s : specs)
        rows.push_back({s.id, s.name, s.initialValue, s.rawKey, s.fieldKey});
    return rows;
}

void expectRows(const QList<ProductSpecification> &actual, const std::vector<Row> &expected)
{
    const std::vector<Row> rows = rowsOf(actual);
    // A size mismatch must stop here, or the loop would index past the shorter vector. ASSERT_EQ
    // returns from this helper alone; the calling test goes on with its next statement.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The streamed index tells which row failed, since the helper's own line number is the
        // same for every caller.
        EXPECT_EQ(rows[i].id, expected[i].id) << i;
        EXPECT_EQ(rows[i].name, expected[i].name) << i;
        EXPECT_EQ(rows[i].value, expected[i].value) << i;
        EXPECT_EQ(rows[i].rawKey, expected[i].rawKey) << i;
        EXPECT_EQ(rows[i].fieldKey, expected[i].fieldKey) << i;
    }
}

// Decodes narrow literals as UTF-8, which the Chinese labels need. Expected and actual text then
// meet as QString, compared by UTF-16 code units.
QString q(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace product_display_test
} // namespace

// ---- reading primitives and vocabulary ---------------------------------------------------------------------

TEST(ProductText, TextFormOfEveryKind)
{
    // Floating-point numbers keep their ".0" and are not put in exponent form, so 100000000.0
    // stays readable, while integers print bare. Strings lose outer blanks, the ideographic space
    // U+3000 included, and lose their quotes inside lists and maps. The last number is the largest
    // unsigned 64-bit value, which neither a signed integer nor a double could carry exactly.
    const struct {
        const char *json;
        const char *text;
    } cases[] = {
        {"null", ""},
        {R"("  a b\u3000")", "a b"},
        {"12", "12"},
        {"1.0", "1.0"},
        {"12.5", "12.5"},
        {"-3.0", "-3.0"},
        {"100000000.0", "100000000.0"},
        {"true", "true"},
        {R"("null")", "null"},
        {R"([1, "a", [2.0]])", "[1, a, [2.0]]"},
        {R"({"k": "v", "n": 2})", "{k: v, n: 2}"},
        {"18446744073709551615", "18446744073709551615"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeProductText(product_display_test::value(c.json)), product_display_test::q(c.text)) << c.json;
}

TEST(ProductText, PickFirstCountsTheTextNullAsAValue)
{
    // Candidates are passed by pointer, and a null pointer is skipped like a blank text. The walk
    // passes nullptr and " " and stops at the text "null", before it reaches "x".
    const json::value blank(" "), nullText("null"), x("x"), empty("");
    EXPECT_EQ(pickFirstProductText({nullptr, &blank, &nullText, &x}), QStringLiteral("null"));
    // With no candidate left the result is empty. QString() compares equal to an empty string, so
    // this does not tell a null QString from an empty one.
    EXPECT_EQ(pickFirstProductText({nullptr, &empty}), QString());
}

// Over members: the plain pick keeps the text "null", the filled pick passes over it (only that exact spelling).
TEST(ProductText, PickFirstFieldAndPickFirstFilledField)
{
    using product_display_test::record;
    // Each member is one kind of near-miss: a JSON null, a blank, the text "null", a padded value
    // and the upper-case spelling.
    const json::object r = record(R"({"a":null,"b":" ","c":"null","d":" x ","e":"NULL"})");
    EXPECT_EQ(pickFirstProductField(r, {"missing", "a", "b", "c", "d"}), QStringLiteral("null"));
    // Goes past "missing", a and b like the plain pick, then also past c, and returns d without
    // its padding.
    EXPECT_EQ(pickFirstFilledProductField(r, {"missing", "a", "b", "c", "d"}), QStringLiteral("x"));
    EXPECT_EQ(pickFirstFilledProductField(r, {"c", "e"}), QStringLiteral("NULL"));
    EXPECT_EQ(pickFirstFilledProductField(r, {"a", "b", "c"}), QString());
}

TEST(ProductSpecVocabulary, CanonicalFieldKeys)
{
    // Outer blanks and letter case do not count, so " Colour " gives color, and "Model Name" is
    // matched with its inner blank. A blank inside a Chinese label is not forgiven: "颜 色" has no
    // key although 颜色 has one. IMEI gets an empty key, the same answer as for an unknown label.
    const struct {
        const char *text;
        const char *key;
    } cases[] = {
        {" Colour ", "color"},   {"S/N", "serial_number"}, {"电池健康度", "battery"}, {"IMEI", ""},
        {"Model Name", "model"}, {"保修", "repair_status"}, {"", ""},               {"颜 色", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(productSpecificationFieldKey(product_display_test::q(c.text)), product_display_test::q(c.key)) << c.text;
}

TEST(ProductSpecVocabulary, FieldKeyOfDefinitionsAndRows)
{
    // The first non-empty alias decides, so a non-canonical fieldKey hides a canonical label.
    EXPECT_EQ(productSpecificationFieldKey(product_display_test::value(R"({"fieldKey":"custom1","name":"颜色"})")), QString());
    // An empty fieldKey does not decide anything, so the search moves on to the name and finds
    // color.
    EXPECT_EQ(productSpecificationFieldKey(product_display_test::value(R"({"fieldKey":"","name":"颜色"})")), QStringLiteral("color"));
    // A row without a field key is classified by its label.
    EXPECT_EQ(productSpecificationFieldKey(ProductSpecification{{}, product_display_test::q("内存"), {}, {}, {}}), QStringLiteral("storage"));
    EXPECT_EQ(productSpecificationFieldKey(ProductSpecification{{}, product_display_test::q("容量"), {}, {}, QStringLiteral("storage")}),
              QStringLiteral("storage"));
}

TEST(ProductSpecVocabulary, MergeKeys)
{
    // Merge keys live in two separate name spaces. A label known to the vocabulary becomes
    // "field:" plus its canonical key, so 颜色 and Colour meet in field:color. Another label becomes
    // "name:" plus its compacted text.
    EXPECT_EQ(productSpecificationMergeKey(product_display_test::q("颜色")), QStringLiteral("field:color"));
    EXPECT_EQ(productSpecificationMergeKey(QStringLiteral("Colour")), QStringLiteral("field:color"));
    // Unlike the field key lookup, the compacted name drops inner blanks, so 屏幕 尺寸 and 屏幕尺寸 merge
    // into one specification.
    EXPECT_EQ(productSpecificationMergeKey(product_display_test::q("屏幕 尺寸")), product_display_test::q("name:屏幕尺寸"));
    EXPECT_EQ(productSpecificationMergeKey(product_display_test::q("屏幕尺寸")), product_display_test::q("name:屏幕尺寸"));
    EXPECT_EQ(productSpecificationMergeKey(product_display_test::value(R"({"name":"Screen Size"})")), QStringLiteral("name:screensize"));
    // An id alone gives no merge key. Callers have to treat the empty result as "no key", or
    // unrelated entries without a label would merge with each other.
    EXPECT_EQ(productSpecificationMergeKey(product_display_test::value(R"({"id":"x"})")), QString());
}

TEST(ProductSpecVocabulary, ContainerMetadataAndDemoMarkers)
{
    // Blank, hyphen and underscore count as the same separator and case is ignored, but the whole
    // key must match: the singular custom_spec is refused.
    EXPECT_TRUE(isProductSpecContainerKey(QStringLiteral("custom specs")));
    EXPECT_TRUE(isProductSpecContainerKey(QStringLiteral("CUSTOM-SPECS")));
    EXPECT_TRUE(isProductSpecContainerKey(QStringLiteral("custom_specs")));
    EXPECT_FALSE(isProductSpecContainerKey(QStringLiteral("custom_spec")));
    EXPECT_TRUE(isProductSystemMetadataSpecification(QStringLiteral("Supplier Name")));
    EXPECT_TRUE(isProductSystemMetadataSpecification(QStringLiteral("operator-id")));
    // The bare word is not enough; "Supplier Name" is bookkeeping, while "supplier" can still be
    // shown as a specification.
    EXPECT_FALSE(isProductSystemMetadataSpecification(QStringLiteral("supplier")));
    EXPECT_TRUE(isInternalProductDescription(QStringLiteral("[test_demo_x] source=seed type=new")));
    // This text differs from the accepted one in two ways, upper case and the missing blank after
    // the bracket, so the pair does not show which of them decides.
    EXPECT_FALSE(isInternalProductDescription(QStringLiteral("[TEST_DEMO_x]source=seed type=new")));
    EXPECT_FALSE(isInternalProductDescription(QString()));
    EXPECT_TRUE(isProductIdentitySpecification(product_display_test::value(R"({"name":"品牌"})")));
    EXPECT_FALSE(isProductIdentitySpecification(product_display_test::value(R"({"name":"颜色"})")));
}

// ---- extraction --------------------------------------------------------------------------------------------

TEST(ProductSpecExtraction, CustomSpecsJsonTextWinsOverPlainFields)
{
    // custom_specs holds a JSON array written as a string, hence the escaped quotes: it has to be
    // parsed a second time. The plain color "white" must not appear, because the container already
    // gives a row with field key color.
    const json::object product =
        product_display_test::record(R"({"custom_specs":"[{\"name\":\"颜色\",\"value\":\"黑色\"},{\"name\":\"内存\",\"value\":\"256G\"}]",
                   "color":"white"})");
    // Rows without a configured definition get the ids actual_0, actual_1 and so on. The source
    // key joins the container name and the index, as in custom_specs.1, so a row can be traced
    // back to its entry.
    const std::vector<product_display_test::Row> expected = {
        {QStringLiteral("actual_0"), product_display_test::q("颜色"), product_display_test::q("黑色"), QStringLiteral("custom_specs.0"), QStringLiteral("color")},
        {QStringLiteral("actual_1"), product_display_test::q("内存"), QStringLiteral("256G"), QStringLiteral("custom_specs.1"),
         QStringLiteral("storage")},
    };
    product_display_test::expectRows(extractProductSpecifications(product), expected);
    // This reader also collects plain record fields, yet it gives the same rows here, since
    // "white" would be a second color.
    product_display_test::expectRows(extractExistingProductSpecifications(product), expected);

    // A configured definition lends its id and label; the plain `color` is then a duplicate of it.
    product_display_test::expectRows(extractProductSpecifications(product, {.configuredSpecs = product_display_test::list(R"([{"id":"s1","name":"颜色"}])")}),
               {{QStringLiteral("s1"), product_display_test::q("颜色"), product_display_test::q("黑色"), QStringLiteral("custom_specs.0"), QStringLiteral("color")},
                {QStringLiteral("actual_1"), product_display_test::q("内存"), QStringLiteral("256G"), QStringLiteral("custom_specs.1"),
                 QStringLiteral("storage")}});
}

// Ids count surviving rows, not source entries. In the case with empty-value words, eight entries
// go before h, and h is still actual_0 with i as actual_1.
TEST(ProductSpecExtraction, ContainerShapes)
{
    // An item map directly under custom_specs carries the container key itself and is dropped.
    EXPECT_TRUE(extractProductSpecifications(product_display_test::record(R"({"custom_specs":{"name":"颜色","value":"黑色"}})")).isEmpty());
    // The same item map under specs is kept, with the container name as its source key because
    // there is no index to add.
    product_display_test::expectRows(extractProductSpecifications(product_display_test::record(R"({"specs":{"name":"颜色","value":"黑色"}})")),
               {{QStringLiteral("actual_0"), product_display_test::q("颜色"), product_display_test::q("黑色"), QStringLiteral("specs"), QStringLiteral("color")}});
    EXPECT_TRUE(extractProductSpecifications(product_display_test::record(R"({"custom_specs":"很新的机器"})")).isEmpty());
    // Free text that is not JSON becomes one row under the general label 规格 when it stands in
    // specs; the line above shows custom_specs dropping the same text.
    product_display_test::expectRows(extractProductSpecifications(product_display_test::record(R"({"specs":"很新的机器"})")),
               {{QStringLiteral("actual_0"), product_display_test::q("规格"), product_display_test::q("很新的机器"), QStringLiteral("specs"), QString()}});
    // Empty-value words and bookkeeping keys never become rows; 0 is a value.
    product_display_test::expectRows(extractProductSpecifications(product_display_test::record(
                   R"({"specs":{"a":" NULL ","b":"undefined","c":"[object Object]","d":"[]","e":"{}","f":"",
                       "g":null,"supplier_name":"x","h":0,"i":"0"}})")),
               {{QStringLiteral("actual_0"), QStringLiteral("h"), QStringLiteral("0"), QStringLiteral("h"), QString()},
                {QStringLiteral("actual_1"), QStringLiteral("i"), QStringLiteral("0"), QStringLiteral("i"), QString()}});
    // Legacy containers are skipped on request.
    EXPECT_TRUE(extractProductSpecifications(product_display_test::record(R"({"specs":{"颜色":"黑"}})"),
                                             {.includeLegacySpecContainers = false})
                    .isEmpty());
}

TEST(ProductSpecExtraction, DescriptionLines)
{
    // Both the bar and the line break separate entries. 颜色：黑色 and 内存：256G have a label and a colon
    // and become rows; 很新 has neither and is left out.
    const json::object labelled = product_display_test::record(R"({"description":"颜色：黑色 | 内存：256G\n很新"})");
    product_display_test::expectRows(extractProductSpecifications(labelled),
               {{QStringLiteral("actual_0"), product_display_test::q("颜色"), product_display_test::q("黑色"), product_display_test::q("颜色"), QStringLiteral("color")},
                {QStringLiteral("actual_1"), product_display_test::q("内存"), QStringLiteral("256G"), product_display_test::q("内存"), QStringLiteral("storage")}});

    const json::object plain = product_display_test::record(R"({"description":"成色很好"})");
    // Unlabelled text yields no row by itself. It needs a configured definition labelled 描述, as
    // below, and then the whole text becomes the value under that definition's id.
    EXPECT_TRUE(extractProductSpecifications(plain).isEmpty());
    product_display_test::expectRows(extractProductSpecifications(plain, {.configuredSpecs = product_display_test::list(R"([{"id":"d1","name":"描述"}])")}),
               {{QStringLiteral("d1"), product_display_test::q("描述"), product_display_test::q("成色很好"), QStringLiteral("description"),
                 QStringLiteral("description")}});
}

TEST(ProductSpecExtraction, SortedByDisplayRank)
{
    // The record lists notes, screen, model. The model has to move to the front while notes still
    // stand before the screen, so the names are compared as an ordered list.
    const json::object product = product_display_test::record(R"({"specs":{"备注":"无","屏幕":"6.1","型号":"A2849"}})");
    QStringList names;
    for (const ProductSpecification &spec : extractProductSpecifications(product))
        names << spec.name;
    EXPECT_EQ(names, (QStringList{product_display_test::q("型号"), product_display_test::q("备注"), product_display_test::q("屏幕")}));
}

TEST(ProductSpecExtraction, ExistingRowsAddPlainFieldsOnce)
{
    // An empty battery_health does not fall through to battery.
    const json::object product =
        product_display_test::record(R"({"battery_health":"","battery":"90","model":"A2849","specs":{"Colour":"黑","颜色":"白"},
                   "note":"无划痕"})");
    // The ids show the order of collection and the list shows the display order: the container row
    // was found first as actual_0, but the model, actual_1, is sorted ahead of it. Colour and 颜色
    // share the field color, so the first value 黑 stays and 白 is dropped. The record member note
    // is reported under the source key notes.
    product_display_test::expectRows(extractExistingProductSpecifications(product),
               {{QStringLiteral("actual_1"), product_display_test::q("型号"), QStringLiteral("A2849"), QStringLiteral("model"),
                 QStringLiteral("model")},
                {QStringLiteral("actual_0"), QStringLiteral("Colour"), product_display_test::q("黑"), QStringLiteral("Colour"),
                 QStringLiteral("color")},
                {QStringLiteral("actual_2"), product_display_test::q("备注"), product_display_test::q("无划痕"), QStringLiteral("notes"), QStringLiteral("notes")}});
}

TEST(ProductSpecEditing, EditableRowsFromCustomValues)
{
    // Here the string holds a JSON map instead of an array, so each member name serves as both the
    // label and the source key.
    const json::object product = product_display_test::record(R"({"custom_specs":"{\"颜色\":\"黑色\",\"电池\":\"90%\"}"})");
    const json::array definitions = product_display_test::list(R"([{"name":"颜色"}])");
    // The definition has no id and gets one from its position, configured_0. The battery value has
    // no definition and is left out by default.
    product_display_test::expectRows(buildEditableProductSpecifications(product, {.configuredSpecs = definitions}),
               {{QStringLiteral("configured_0"), product_display_test::q("颜色"), product_display_test::q("黑色"), product_display_test::q("颜色"), QStringLiteral("color")}});
    // With the option set, the unmatched value follows the configured rows and carries an
    // actual_custom_ id, which keeps it apart from them.
    product_display_test::expectRows(buildEditableProductSpecifications(product,
                                                  {.configuredSpecs = definitions, .includeUnconfiguredExisting = true}),
               {{QStringLiteral("configured_0"), product_display_test::q("颜色"), product_display_test::q("黑色"), product_display_test::q("颜色"), QStringLiteral("color")},
                {QStringLiteral("actual_custom_1"), product_display_test::q("电池"), QStringLiteral("90%"), product_display_test::q("电池"),
                 QStringLiteral("battery")}});
}

TEST(ProductSpecEditing, EditableValueFallsBackToRecordFields)
{
    // A definition without a custom value reads the record field of its edit field, then its own id.
    const json::object product = product_display_test::record(R"({"battery_health":"88%","s9":"6.1寸","custom_specs":[{"name":"品牌","value":"苹果"}]})");
    // The entry with the empty name makes no row but still counts as a position, which is why 版本,
    // the fourth definition, becomes configured_3. That row stays with an empty value, so there is
    // something to edit.
    const json::array definitions =
        product_display_test::list(R"([{"id":"s8","name":"Battery Health"},{"id":"s9","name":"屏幕"},{"name":""},{"name":"版本"}])");
    // "Battery Health" maps to the field battery, whose value is read from battery_health. 屏幕 has
    // no field key, so the member named by its id s9 supplies 6.1寸. The custom 品牌 value gives no
    // row even though unconfigured values are asked for; its label counts as product identity.
    product_display_test::expectRows(buildEditableProductSpecifications(product,
                                                  {.configuredSpecs = definitions, .includeUnconfiguredExisting = true}),
               {{QStringLiteral("s8"), QStringLiteral("Battery Health"), QStringLiteral("88%"), QStringLiteral("s8"),
                 QStringLiteral("battery")},
                {QStringLiteral("s9"), product_display_test::q("屏幕"), product_display_test::q("6.1寸"), QStringLiteral("s9"), QString()},
                {QStringLiteral("configured_3"), product_display_test::q("版本"), QString(), product_display_test::q("版本"), QStringLiteral("version")}});
}

TEST(ProductSpecEditing, MergeKeepsParentOrderWithChildDefinitions)
{
    // 颜色 and Colour share the merge key field:color, so c1 takes the place of p1 at the front. An
    // entry with neither id nor name, such as foo, is dropped, while c3 has an id and is appended.
    const json::array merged = mergeConfiguredProductSpecifications(
        product_display_test::list(R"([{"id":"p1","name":"颜色"},{"id":"p2","name":"屏幕"},{"foo":1}])"),
        product_display_test::list(R"([{"id":"c1","name":"Colour"},{"id":"c3"}])"));
    // Comparing the JSON text checks the order of the entries and of the members inside them in
    // one step.
    EXPECT_EQ(toJsonText(merged),
              QString::fromUtf8(R"([{"id":"c1","name":"Colour"},{"id":"p2","name":"屏幕"},{"id":"c3"}])"));
}

TEST(ProductSpecEditing, EditFieldNeedsTheBooleanFlag)
{
    EXPECT_EQ(productEditInventoryFieldKey(product_display_test::record(R"({"name":"颜色"})")), QString());
    // The text "true" does not count as the flag; the member has to be a JSON boolean.
    EXPECT_EQ(productEditInventoryFieldKey(product_display_test::record(R"({"name":"颜色","isConfiguredSpec":"true"})")), QString());
    EXPECT_EQ(productEditInventoryFieldKey(product_display_test::record(R"({"name":"Battery Health","isConfiguredSpec":true})")),
              QStringLiteral("battery"));
    EXPECT_EQ(productEditInventoryFieldKey(product_display_test::record(R"({"name":"model name","isConfiguredSpec":true})")),
              QStringLiteral("model"));
}

TEST(ProductSpecEditing, ConfiguredRowByIdThenName)
{
    // The padded id must match "s1" after trimming, so the first check succeeds although that
    // definition has no name at all.
    const ProductSpecification row{QStringLiteral(" s1 "), QStringLiteral("Colour"), {}, {}, {}};
    EXPECT_TRUE(isConfiguredProductEditSpecification(row, product_display_test::list(R"([{"spec_id":"s1"}])")));
    // The ids differ here, so the label decides, read from displayName and compared without regard
    // to case.
    EXPECT_TRUE(isConfiguredProductEditSpecification(row, product_display_test::list(R"([{"id":"x","displayName":"COLOUR"}])")));
    // Names are compared as text, not through the vocabulary: Colour and 颜色 share the field key
    // color and still do not match here.
    EXPECT_FALSE(isConfiguredProductEditSpecification(row, product_display_test::list(R"([{"id":"x","name":"颜色"}])")));
    EXPECT_TRUE(isConfiguredProductEditSpecification(
        row, QList<ProductSpecification>{{QStringLiteral("x"), QStringLiteral("colour"), {}, {}, {}}}));
}

TEST(ProductSpecValue, NamedValues)
{
    const QStringList colour{product_display_test::q("颜色")};
    // The value ends where blanks are followed by another label with a colon, so 内存：256G is not
    // swallowed into the colour.
    EXPECT_EQ(extractProductSpecValue(json::value(toJsonString(product_display_test::q("颜色：黑色 内存：256G"))), colour), product_display_test::q("黑色"));
    EXPECT_EQ(extractProductSpecValue(product_display_test::value(R"([{"name":"适用机型","value":"iPhone 15"}])"), {product_display_test::q("适用机型")}),
              QStringLiteral("iPhone 15"));
    // A value may not cross a line break, and 很新 is no label that could end it. Neither an end nor
    // a continuation fits, so the result is empty rather than 黑色.
    EXPECT_EQ(extractProductSpecValue(json::value(toJsonString(product_display_test::q("颜色：黑色\n很新"))), colour), QString());
    EXPECT_EQ(extractProductSpecValue(json::value(toJsonString(product_display_test::q("【颜色】 远峰蓝\n【内存】256G"))), colour),
              product_display_test::q("远峰蓝"));
    // In a map the requested name is looked up among the members; the neighbour's nested value
    // object does not disturb it.
    EXPECT_EQ(extractProductSpecValue(product_display_test::value(R"({"颜色":{"value":"白"},"内存":"1T"})"), {product_display_test::q("内存")}), QStringLiteral("1T"));
    // Pattern characters in a name are taken literally.
    EXPECT_EQ(extractProductSpecValue(json::value(toJsonString(product_display_test::q("型号(A)：X1 颜色：黑"))), {product_display_test::q("型号(A)")}),
              QStringLiteral("X1"));
    EXPECT_EQ(extractProductSpecValue(json::value(), colour), QString());
}

namespace {
namespace product_display_test {

// The value after a label, as the pattern the readers were first written with finds it, for texts that are not
// JSON: the reference the scan answers as.
QString specValueByPattern(const QString &text, const QString &name)
{
    // Escapes the characters with a meaning in patterns, so a name such as 型号(A) is searched for
    // as 型号\(A\) and its brackets do not form a group.
    QString n;
    for (const QChar c : name) {
        if (QStringLiteral("\\^$.*+?()[]{}|/-").contains(c))
            n += u'\\';
        n += c;
    }
    // A label is the name with a full-width or ASCII colon, or the name in 【】. The lazy group then
    // takes at least one character and grows until a following label, a bracketed label or the end
    // of the text comes next. In 颜色：黑色 内存：256G it stops at 黑色, because a blank, a word and a colon
    // follow.
    const QRegularExpression pattern = ecmaRegex(
        QStringLiteral("(?:") + n + QStringLiteral("[：:]|【") + n
        + QStringLiteral("】)\\s*(.+?)(?=(?:\\s+[\\u4e00-\\u9fa5A-Za-z_][\\u4e00-\\u9fa5A-Za-z0-9_]*[：:])|(?:\\n?【[^】]+】)|$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // The trim removes blanks left at the edges of the captured value, and no match is reported as
    // an empty string.
    return match.hasMatch() ? ecmaTrim(match.captured(1)) : QString();
}

} // namespace product_display_test
} // namespace

// Texts of labels, values, brackets, blanks and line breaks in every order: the scan finds what the pattern
// finds; and a text the pattern would read ahead from at every place (a run of "【" without "】", blanks before a
// long word) is read in one walk.
TEST(ProductSpecValue, TextValuesEndWhereThePatternEnds)
{
    boundThisTest(std::chrono::seconds(30));
    using product_display_test::q;
    // Labels, both colons and single brackets are separate pieces, so random joins give complete
    // labels as well as broken ones. U+2028 is a line separator and U+3000 a wide blank, two
    // characters on which a hand-written scan and a pattern can easily disagree.
    const QStringList pieces{q("颜色"), q("内存"), q("："), q(":"), q("【"), q("】"), q(" "), q("  "), q("\n"), q("\r"), q("\t"),
                             q("a"), q("B7"), q("黑"), q("_"), QString(QChar(0x2028)), QString(QChar(0x3000))};
    // The C++ standard fixes the output of mt19937 for a given seed, so each run checks the same
    // texts.
    std::mt19937 random(117);
    int found = 0;
    for (int round = 0; round < 6000; ++round) {
        QString text;
        const int length = 1 + int(random() % 14);
        for (int i = 0; i < length; ++i)
            text += pieces.at(int(random() % pieces.size()));
        if (ecmaTrim(text).isEmpty())
            continue;
        for (const QString &name : {q("颜色"), q("内存")}) {
            const json::value source(toJsonString(text));
            // The pattern read the text as the record gives it (normalised).
            const QString expected = product_display_test::specValueByPattern(normalizeProductText(source), name);
            // Counts the expectations that hold a value, so the loop cannot pass merely because
            // both sides keep answering with an empty string.
            found += !expected.isEmpty();
            EXPECT_EQ(extractProductSpecValue(source, {name}), expected) << text.toStdString();
        }
    }
    EXPECT_GT(found, 200) << "the texts hold values";

    // U+3010 is the opening bracket 【. The three texts are an unclosed run of brackets, blanks
    // before a long word that has no colon, and blanks between the label and its value.
    const QStringList hostile{q("颜色：x") + QString(400000, QChar(0x3010)),
                              q("颜色：x") + QString(200000, u' ') + QString(200000, u'a'),
                              q("颜色：") + QString(400000, u' ') + QStringLiteral("x")};
    // Only the first character is compared: in the first two texts the value runs on for hundreds
    // of thousands of characters, and a failure would print them all.
    for (const QString &text : hostile)
        EXPECT_EQ(extractProductSpecValue(json::value(toJsonString(text)), {q("颜色")}).left(1), QStringLiteral("x"));
}

// ---- names and type tests ----------------------------------------------------------------------------------

TEST(ProductNames, DisplayNames)
{
    // Parts that repeat each other appear once: an equal category and model, or a brand that
    // already opens the model. An accessory adds its original name to the category, or else the
    // phone model found in its specs text. A sale suffix is cut and the doubled name folded, so
    // "iPhone 15 iPhone 15（出库 2 台）" ends as "iPhone 15".
    const struct {
        const char *product;
        const char *name;
    } cases[] = {
        {R"({"parent_category_name":"苹果","category_name":"iPhone 15 Pro","model":"iPhone 15 Pro"})",
         "苹果 iPhone 15 Pro"},
        {R"({"product_type":"new","brand":"Apple","model":"Apple iPhone 15"})", "Apple iPhone 15"},
        {R"({"product_type":"accessory","category_name":"数据线","original_name":"数据线"})", "数据线"},
        {R"({"product_type":"accessory","category_name":"数据线","original_name":"Type-C 快充线"})",
         "数据线 Type-C 快充线"},
        {R"({"product_type":"accessory","category_name":"贴膜","specs":"适用机型：iPhone 15"})", "贴膜 iPhone 15"},
        {R"({"name":"Demo"})", "Demo"},
        {R"({"name":"iPhone 15 iPhone 15（出库 2 台）"})", "iPhone 15"},
        {R"({})", "未知商品"},
        {R"({"foo":1})", "未知商品"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getProductDisplayName(product_display_test::record(c.product)), product_display_test::q(c.name)) << c.product;
    EXPECT_EQ(getProductDetailDisplayName(json::object()), product_display_test::q("未知商品"));
}

TEST(ProductNames, SaleRowNames)
{
    // A name that says more than the model wins, without its suffix; one that differs in case and
    // hyphen alone gives way to the model's spelling. The delimiter j in one raw string is needed
    // because its text holds a bracket followed by a quote, which would otherwise end the literal.
    const struct {
        const char *row;
        const char *name;
    } cases[] = {
        {R"({"model":"iPhone 15","name":"iPhone 15 Pro Max（出库1台）"})", "iPhone 15 Pro Max"},
        {R"({"model":"iPhone 15","name":"iphone-15"})", "iPhone 15"},
        {R"j({"finalName":"旧款手机 (出库 3 件)"})j", "旧款手机"},
        {R"({})", "未知商品"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getSaleDisplayName(product_display_test::record(c.row)), product_display_test::q(c.name)) << c.row;
}

TEST(ProductNames, TitleAndPartRules)
{
    // Repeated phrases and repeated words are folded and a slash becomes a blank, but "X 1 1"
    // keeps both digits, and a text made of separators alone is returned as it is.
    const struct {
        const char *in;
        const char *out;
    } titles[] = {
        {"iPhone 15 iPhone 15", "iPhone 15"}, {"Apple iPhone iPhone 15", "Apple iPhone 15"},
        {"iPhone 15 / 256G", "iPhone 15 256G"}, {"X 1 1", "X 1 1"}, {" \u3000 ", ""}, {"/ -", "/ -"},
    };
    for (const auto &c : titles)
        EXPECT_EQ(normalizeProductNameTitle(product_display_test::q(c.in)), product_display_test::q(c.out)) << c.in;

    // The second part already starts with the first, so it stands for both and the brand is not
    // written twice.
    EXPECT_EQ(combineProductNamePart(product_display_test::q("华为"), product_display_test::q("华为 Mate 60")), product_display_test::q("华为 Mate 60"));
    // A shared first letter is not containment: both parts stay.
    EXPECT_EQ(combineProductNamePart(QStringLiteral("A"), QStringLiteral("AB")), QStringLiteral("A AB"));
    EXPECT_EQ(combineProductNamePart(QStringLiteral("iPhone"), QStringLiteral("IPHONE")), QStringLiteral("iPhone"));
    // The other direction: a part that already ends the name adds nothing.
    EXPECT_EQ(combineProductNamePart(QStringLiteral("iPhone 15 Pro"), QStringLiteral("15 Pro")),
              QStringLiteral("iPhone 15 Pro"));
    // Duplicates are found by their compact key, in which hyphen, blank and case vanish. The first
    // spelling is kept and the empty part is dropped.
    EXPECT_EQ(uniqueProductNameParts({product_display_test::q("苹果"), QStringLiteral("iPhone-15"), QStringLiteral("iphone 15"), QString()}),
              (QStringList{product_display_test::q("苹果"), QStringLiteral("iPhone-15")}));
    // The key lower-cases letters and removes these separators and the ASCII brackets; the
    // full-width brackets remain.
    EXPECT_EQ(compactProductNameKey(product_display_test::q("A-b_c/d\\e|f·g•h,i.j，k。l:m：n;o；p(q)r[s]t{u}v（w）")),
              product_display_test::q("abcdefghijklmnopqrstuv（w）"));
    // Two empty parts are not the same part, so missing text cannot count as a match.
    EXPECT_FALSE(isSameProductNamePart(QString(), QString()));
}

// Titling is not idempotent ("ab ab ab ab" -> "ab ab" -> "ab"): each combining step titles both sides again, so a
// part whose title changed is titled once more, a combined name is titled at the next step, and the last combination
// is not titled at all. Lower-casing may lengthen a word ("İ" -> "i" and a combining dot) inside a key.
TEST(ProductNames, TitlesOfTitlesInCombinedNames)
{
    using product_display_test::q;
    EXPECT_EQ(normalizeProductNameTitle(q("ab ab ab ab")), q("ab ab"));
    EXPECT_EQ(combineProductNameParts({q("ab ab ab ab"), q("x")}), q("ab x"));
    // The result of the last step is returned untitled, so Pro may stand in it twice.
    EXPECT_EQ(combineProductNameParts({q("苹果 iPhone 15 Pro"), q("Mate 60 Pro")}), q("苹果 iPhone 15 Pro Mate 60 Pro"));
    // The same name passed in as a part is titled before x is added, and that is where the second
    // Pro goes.
    EXPECT_EQ(combineProductNameParts({q("苹果 iPhone 15 Pro Mate 60 Pro"), q("x")}), q("苹果 iPhone 15 Pro Mate 60 x"));
    const struct {
        const char *product;
        const char *name;
    } cases[] = {
        {R"({"parent_category_name":"ab ab","category_name":"ab ab ab ab x","model":"y"})", "ab x y"},
        {R"({"product_type":"new","brand":"ab ab","model":"ab ab ab ab"})", "ab ab"},
        // The brand's key is held in the category's: the category stands for both.
        {R"({"parent_category_name":"İstanbul İstanbul","category_name":"i̇stanbul x"})", "i̇stanbul x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(getProductDisplayName(product_display_test::record(c.product)), q(c.name)) << c.product;
    // The key of "İstanbul" is longer than the word itself, so a position in the key is not a
    // position in the text. The fold must still cut the original spelling at the right place.
    EXPECT_EQ(normalizeProductNameTitle(q("İstanbul İstanbul")), q("İstanbul"));
}

TEST(ProductNames, SaleListSuffix)
{
    boundThisTest(std::chrono::seconds(20));
    using product_display_test::q;
    const struct {
        const char *name;
        const char *stripped;
    } table[] = {
        {"iPhone 15（出库 2 台）", "iPhone 15"},
        {"iPhone 15 (出库3件) 备注", "iPhone 15"},
        {"壳 出库 2 个x", "壳"},
        {"  iPhone   15  ", "iPhone 15"},
        // The bracketed suffix on the last line goes with the line break before it; the plain one then ends
        // the line before, now the last.
        {"iPhone 出库1台a\n(出库 1 台)", "iPhone"},
        {"iPhone 出库1台a\u2028\u3000(出库 1 台) x", "iPhone"},
    };
    for (const auto &c : table)
        EXPECT_EQ(stripSaleListSuffix(q(c.name)), q(c.stripped)) << c.name;

    // As the two patterns with their leading blanks, tried from the start, cut: on generated names over several
    // lines, including suffixes that start lines before the last one.
    const auto byPatterns = [](const QString &value) {
        // The line breaks that "." refuses to cross tie the suffix to the last line, because $
        // stands for the end of the text. The patterns are static so that they are compiled once
        // and not for each of the many generated names.
        static const QRegularExpression bracketed =
            ecmaRegex(QStringLiteral("\\s*[（(]\\s*出库\\s*\\d+\\s*[台件个]\\s*[）)].*$"));
        // The boundary \b is judged by ASCII word characters, and 台 is not one. "出库1台a" therefore
        // matches, since a letter follows, while "出库 7 台" at the end of a name does not and stays.
        static const QRegularExpression plain = ecmaRegex(QStringLiteral("\\s*出库\\s*\\d+\\s*[台件个]\\b.*$"));
        static const QRegularExpression blanks = ecmaRegex(QStringLiteral("\\s+"));
        QString text = ecmaTrim(value);
        // The order counts. Cutting the bracketed suffix may turn the line before it into the last
        // one, and the plain suffix on that line can then match.
        for (const QRegularExpression *suffix : {&bracketed, &plain}) {
            const QRegularExpressionMatch match = suffix->match(text);
            if (match.hasMatch())
                text.truncate(match.capturedStart());
        }
        // Blanks are folded after both cuts, since a line break turned into a space earlier would
        // change which line is the last.
        return ecmaTrim(text.replace(blanks, QStringLiteral(" ")));
    };
    // The first four carry breaks inside the suffix, where \s* accepts them. In the last one a
    // further line follows, so the suffix stays and the break becomes a blank.
    const QString spanning[] = {q("x（出库\n2 台）"), q("x (\n出库 2\n台\n)"), q("x 出库 2\n个y"), q("x 出库\r\n\u20283件a"),
                                q("x（出库 2 台）\ny")};
    for (const QString &name : spanning)
        EXPECT_EQ(stripSaleListSuffix(name), byPatterns(name)) << name.toStdString();
    // Whole suffixes too, so that several meet on one name, and every kind of line break and blank.
    static const char *const pieces[] = {"（", "(", "）", ")", "出库", "出", "库", "2", "12", "台", "件", "个", " ",
                                         "\n", "\r", "\t", "a", "iPhone", "出库1台a", "(出库 1 台)", "（出库2件）",
                                         "\r\n", "\u2028", "\u2029", "\u3000", "\u00a0", "\f", "\v", ""};
    std::mt19937 random(64);
    for (int round = 0; round < 20000; ++round) {
        QString name;
        const int count = 1 + int(random() % 14);
        for (int i = 0; i < count; ++i)
            name += q(pieces[random() % std::size(pieces)]);
        // Stops at the first difference, which avoids thousands of similar failures when one rule
        // is wrong.
        ASSERT_EQ(stripSaleListSuffix(name), byPatterns(name)) << name.toStdString();
    }

    // A long run of blanks, or many suffixes before a line break: each was once read again from every place
    // tried.
    const QString blanks = QString(200'000, QChar(u' ')) + q("出库 7 台");
    // The last line is x, so none of the 40,000 suffixes may go; the line break turning into a
    // blank is the whole change.
    const QString suffixes = q("（出库 7 台）").repeated(40'000) + q("\nx");
    EXPECT_EQ(stripSaleListSuffix(q("a") + blanks), q("a 出库 7 台"));
    EXPECT_EQ(stripSaleListSuffix(suffixes), ecmaTrim(suffixes).replace(q("\n"), q(" ")));
    // The cut is made once, on the last line and the blanks before it. The line that then becomes
    // the last keeps its suffixes, because the plain pattern is not applied a second time.
    EXPECT_EQ(stripSaleListSuffix(q("出库 7 台a ").repeated(40'000) + q("\n出库 7 台a")),
              ecmaTrim(q("出库 7 台a ").repeated(40'000)));
}

TEST(ProductTypes, NewPhoneAndAccessoryTests)
{
    // The two answers are independent, and a new product in the category 手机配件 gets both.
    // product_type outranks type: "used" hides the accessory beside it. Among the flag values
    // shown, the text "1", the number 2 and true count as set, while "Y" does not.
    const struct {
        const char *product;
        bool newPhone;
        bool accessory;
    } cases[] = {
        {R"({"type":"Accessory"})", false, true},
        {R"({"product_type":"used","type":"accessory"})", false, false},
        {R"({"product_type":"new","category_name":"手机配件"})", true, true},
        {R"({"condition_level":"全新"})", true, false},
        {R"({"is_new_phone":"1"})", true, false},
        {R"({"is_new_phone":"Y"})", false, false},
        {R"({"for_new_phone":2})", true, false},
        {R"({"is_accessory":true})", false, true},
        {R"({"parent_name":"维修工具"})", false, true},
        {R"({"main_category_name":"全新机"})", true, false},
        {R"({})", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isNewPhoneProduct(product_display_test::record(c.product)), c.newPhone) << c.product;
        EXPECT_EQ(isAccessoryProduct(product_display_test::record(c.product)), c.accessory) << c.product;
    }
    // An accessory-category product is named by the accessory rule even when it is marked new.
    EXPECT_EQ(getProductDisplayName(product_display_test::record(R"({"product_type":"new","category_name":"手机配件","model":"充电头"})")),
              product_display_test::q("手机配件 充电头"));
}
