// The IMEI trace: reading the trace reply, the links out of it, and the page over the sample shop.
#include "features/imei/presentation/imei_trace_page.h"

#include "core/routing/app_route_registry.h"
#include "core/routing/app_router.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/test_shots.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
namespace imei_trace_page_test {

json::value traceJson(std::string_view text)
{
    return json::parse(text);
}

// Reads a field through ImeiTrace::compact, so that expectations compare plain QStrings and not
// JSON values.
QString traceField(const json::object &record, std::string_view key)
{
    return ImeiTrace::compact(member(record, key));
}

class Fixture : public SampleShopWidgetFixture
{
protected:
    static void keepShot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    // The window owns the returned page. A keyword that is not blank starts a search without any
    // call to search(), so such a caller has to wait for the answer before checking the page.
    ImeiTracePage *openPage(const QString &keyword)
    {
        auto *page = new ImeiTracePage(keyword, window.get());
        page->resize(560, 1100);
        page->show();
        return page;
    }
};

} // namespace imei_trace_page_test
} // namespace

// Declared at global scope on purpose: inside the unnamed namespace this would name another
// function with internal linkage, and the call below would not link.
void registerImeiToolsRoutes(AppRouteRegistry &routes);

using imei_trace_page_test::traceField;
using imei_trace_page_test::traceJson;
using ImeiTracePageTest = imei_trace_page_test::Fixture;

TEST(ImeiTraceRules, TextsAndTones)
{
    // The year and the seconds go, whether a T or a space parts date and time. Text that is
    // already short, or is no date at all, comes back unchanged.
    EXPECT_EQ(ImeiTrace::shortTime(u"2024-05-06T12:34"_s), u"05-06 12:34"_s);
    EXPECT_EQ(ImeiTrace::shortTime(u"2024-05-06 12:34:56"_s), u"05-06 12:34"_s);
    EXPECT_EQ(ImeiTrace::shortTime(u"05-06 12:34"_s), u"05-06 12:34"_s);
    EXPECT_EQ(ImeiTrace::shortTime(u"昨天"_s), u"昨天"_s);
    // Zeros are cut only after the decimal point, and a bare point goes too: 3999.00 gives 3999,
    // but 100.00 stays 100 and does not shrink to 1. Text that is not a plain number, such as ¥12,
    // passes through.
    const std::pair<QString, QString> amounts[] = {{u"12.50"_s, u"12.5"_s}, {u"3999.00"_s, u"3999"_s}, {u"100.00"_s, u"100"_s},
                                                   {u"0"_s, u"0"_s},        {u"¥12"_s, u"¥12"_s},      {u""_s, u""_s}};
    for (const auto &[input, shown] : amounts)
        EXPECT_EQ(ImeiTrace::money(input), shown) << input.toStdString();
    // With an empty status the label decides the tone, so 维修中 gives repairing; with both empty the
    // tone is unknown.
    const struct {
        QString status, label, tone;
    } tones[] = {{u"unsold"_s, {}, u"sold"_s},       {u"stock"_s, {}, u"in_stock"_s}, {u"stocked"_s, {}, u"default"_s},
                 {{}, {}, u"unknown"_s},            {{}, u"维修中"_s, u"repairing"_s}, {u"locked"_s, {}, u"reserved"_s}};
    for (const auto &c : tones)
        EXPECT_EQ(ImeiTrace::statusTone(c.status, c.label), c.tone) << c.status.toStdString();

    // The rows 256G and 黑色 repeat the product's own storage and color and are dropped. 白色 differs
    // from the color, so its row stays although its key is 颜色. The bare "x" is no object and is
    // dropped as well.
    const json::value sold = traceJson(R"({"status": "已售", "color": "黑色", "storage": "256G",
        "specs": [{"key": "规格", "value": "256G"}, {"key": "机身颜色", "value": "黑色"}, {"key": "颜色", "value": "白色"}, "x"]})");
    const json::object product = *ImeiTrace::normalizeProduct(&sold);
    EXPECT_EQ(traceField(product, "status_tone"), u"default"_s);
    EXPECT_TRUE(product.at("is_sold").as_bool()) << "the filled label holds 已售";
    EXPECT_EQ(product.at("display_specs"), traceJson(R"([{"key": "颜色", "value": "白色"}])"));
    const json::value empty = traceJson("{}");
    EXPECT_EQ(traceField(*ImeiTrace::normalizeProduct(&empty), "status_label"), u"未知状态"_s);
    // The 3 is not an object and is skipped, leaving one candidate. Its fallback label is 未知,
    // where a product without a status gets 未知状态.
    const json::value candidates = traceJson(R"([{"product_id": "1"}, 3])");
    const json::array normalized = ImeiTrace::normalizeCandidates(&candidates);
    ASSERT_EQ(normalized.size(), 1u);
    EXPECT_EQ(traceField(normalized[0].as_object(), "status_label"), u"未知"_s);
}

TEST(ImeiTraceRules, TimelineSummariesLoseWhatTheCardShows)
{
    // The price is a string with decimals and the cost a number, yet both must match the amounts
    // written in the summaries: 3999.00 against "标价 ¥ 3999", and 2000 against "成本¥2000".
    const json::object product = traceJson(R"({"retail_price": "3999.00", "cost_price": 2000, "color": "黑色", "storage": "256G",
                                            "product_type_label": "二手机"})").as_object();
    const json::value entries = traceJson(R"([
        {"type": "inbound", "at": "2024-05-06T12:34", "summary": "二手机 · 黑色 · 256G · 标价 ¥ 3999 · 成本¥2000"},
        {"type": "inventory_log", "summary": "黑色 256G · 成本¥1800 · 调价"},
        {"type": "sale", "summary": "成本¥2000 · 客户 王五"},
        "junk"])");
    // With false, cost parts go whatever their amount, so the 1800 of the second entry disappears
    // too. Its "黑色 256G" is dropped although it joins two card values in one part, which leaves
    // 调价. The first entry has nothing left and becomes empty. "junk" still counts towards the
    // four, so positions match the input.
    const json::array hidden = ImeiTrace::simplifyTimeline(&entries, product, false);
    ASSERT_EQ(hidden.size(), 4u);
    EXPECT_EQ(traceField(hidden[0].as_object(), "summary"), QString());
    EXPECT_EQ(traceField(hidden[0].as_object(), "at_short"), u"05-06 12:34"_s);
    EXPECT_EQ(traceField(hidden[1].as_object(), "summary"), u"调价"_s);
    EXPECT_EQ(traceField(hidden[2].as_object(), "summary"), u"成本¥2000 · 客户 王五"_s) << "sales stay unfiltered";
    const json::array shown = ImeiTrace::simplifyTimeline(&entries, product, true);
    EXPECT_EQ(traceField(shown[1].as_object(), "summary"), u"成本¥1800 · 调价"_s) << "another cost amount stays";
}

TEST(ImeiTraceRules, LinksEncodeTheirIds)
{
    const json::object sale = traceJson(R"({"ref": {"table": "sale_records", "id": 88}})").as_object();
    EXPECT_EQ(ImeiTrace::refLink(sale), (std::pair{u"销售详情"_s, u"/pkg-tools/sale-detail/sale-detail?saleRecordId=88"_s}));
    // Unencoded, the & would end the id and admin=1 would become a query parameter of its own.
    // Encoded, the whole text stays the value of id.
    const json::object repair = traceJson(R"({"ref": {"table": "repairs", "id": "5&admin=1"}})").as_object();
    EXPECT_EQ(ImeiTrace::refLink(repair)->second, u"/pkg-repair/repair-detail/repair-detail?id=5%26admin%3D1"_s);
    // An empty id or a table without a known page gives no link at all, not a link with a gap in
    // it.
    EXPECT_FALSE(ImeiTrace::refLink(traceJson(R"({"ref": {"table": "sale_records", "id": ""}})").as_object()));
    EXPECT_FALSE(ImeiTrace::refLink(traceJson(R"({"ref": {"table": "other", "id": "1"}})").as_object()));

    // A sold product opens its sale by record id when it has one and by product id when
    // latest_sale_id is empty. Either is_sold or the status "sold" is enough to count as sold. A
    // product in stock leads to adding a sale, and without any id the route is empty.
    EXPECT_EQ(ImeiTrace::productRoute(traceJson(R"({"product_id": "7", "is_sold": true, "latest_sale_id": ""})").as_object()),
              u"/pkg-tools/sale-detail/sale-detail?productId=7"_s);
    EXPECT_EQ(ImeiTrace::productRoute(traceJson(R"({"product_id": "7", "status": "sold", "latest_sale_id": "9&x"})").as_object()),
              u"/pkg-tools/sale-detail/sale-detail?saleRecordId=9%26x"_s);
    EXPECT_EQ(ImeiTrace::productRoute(traceJson(R"({"product_id": "7", "status": "in_stock"})").as_object()),
              u"/pages/add-sale/add-sale?productId=7"_s);
    EXPECT_EQ(ImeiTrace::productRoute(traceJson(R"({"status": "sold"})").as_object()), QString());
}

TEST_F(ImeiTracePageTest, OfTwoSearchesAnsweredInReverseOrderTheNewerStays)
{
    // The reply depends on the keyword: 1111 is answered after 600 ms and 2222 after 50 ms, so the
    // first search gets its answer last.
    backend.on("POST", "/api/imei-trace.php", [](const TestBackend::Request &request) {
        const bool first = json::parse(request.body).at("keyword") == "1111";
        TestBackend::Response response = TestBackend::json(
            first ? R"({"success":true,"data":{"product":{"title":"旧的","product_id":"1"}}})"
                  : R"({"success":true,"data":{"product":{"title":"新的","product_id":"2"}}})");
        response.delayMs = first ? 600 : 50;
        return response;
    });
    ImeiTracePage *page = openPage({});
    // Started detached because both searches have to be under way together; waiting for the first
    // to finish would remove the overlap.
    startDetached(page->search(u"1111"_s));
    // The second search starts only once the backend has counted the first request, which fixes
    // the order in which they are sent.
    ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/imei-trace.php") == 1; }));
    startDetached(page->search(u"2222"_s));
    ASSERT_TRUE(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
    // The older, slower answer has come meanwhile.
    ASSERT_TRUE(waitUntil([&] { return backend.answeredTo("/api/imei-trace.php") == 2; }));
    // The backend's count says only that the late reply was sent. The page needs these events to
    // receive it, otherwise the checks could pass before 旧的 had a chance to replace 新的.
    settleEvents();
    ASSERT_TRUE(page->product().has_value());
    EXPECT_EQ(traceField(*page->product(), "title"), u"新的"_s);
    EXPECT_EQ(page->keywordText(), u"2222"_s);
}

TEST_F(ImeiTracePageTest, EmptyInputFailuresAndNoMatch)
{
    ImeiTracePage *page = openPage(u"   "_s);
    settleEvents();
    EXPECT_FALSE(page->hasSearched()) << "a blank route keyword starts nothing";
    EXPECT_NE(page->findChild<QWidget *>(u"imeiTraceGuide"_s), nullptr);
    keepShot(page, u"imei_trace_guide_zh"_s);
    // An empty keyword ends in a toast. The zero count below covers this call and the blank route
    // keyword together, since neither may reach the backend.
    runTask(page->search({}));
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, u"请输入 IMEI"_s);
    EXPECT_EQ(backend.countTo("/api/imei-trace.php"), 0);

    // No match is a normal result and not a failure: error() stays empty and the page shows its
    // own widget for it.
    runTask(page->search(u"000000000000000"_s));
    EXPECT_TRUE(page->error().isEmpty());
    EXPECT_FALSE(page->product().has_value());
    EXPECT_NE(page->findChild<QWidget *>(u"imeiTraceNone"_s), nullptr) << "没有找到匹配记录";

    // A reply with success false must bring the server's message into error(). Going back to the
    // search then clears both that error and the searched state.
    backend.on("POST", "/api/imei-trace.php", TestBackend::json(R"({"success":false,"message":"查询服务维护中"})"));
    runTask(page->search(u"1234"_s));
    EXPECT_TRUE(page->error().contains(u"查询服务维护中"_s)) << page->error().toStdString();
    page->backToSearch();
    EXPECT_FALSE(page->hasSearched());
    EXPECT_TRUE(page->error().isEmpty());
}

TEST_F(ImeiTracePageTest, SampleShopTraceAndCandidates)
{
    ImeiTracePage *page = openPage(u" 358035247431921 "_s);
    // Both conditions are needed: isLoading() is also false before a search has begun, so waiting
    // on it alone could end too early.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->hasSearched() && !page->isLoading(); }, 20000));
    EXPECT_EQ(page->keywordText(), u"358035247431921"_s);
    ASSERT_TRUE(page->product().has_value());
    ASSERT_FALSE(page->timeline().empty());
    EXPECT_EQ(traceField(page->timeline()[0].as_object(), "type"), u"inbound"_s);
    // The sale price is already on the product card, so the inbound summary must have lost it, as
    // in the timeline rules above.
    EXPECT_FALSE(traceField(page->timeline()[0].as_object(), "summary").contains(u"标价"_s));
    settleEvents();
    keepShot(page, u"imei_trace_zh"_s);
    setEnglish(true);
    settleEvents();
    keepShot(page, u"imei_trace_en"_s);
    // Chinese has to be back before the next search, whose toast is compared with a Chinese text.
    setEnglish(false);

    // Several machines match, so the page picks none: the product of the previous search is gone,
    // the candidates are filled and a toast asks for a choice.
    runTask(page->search(u"iPhone"_s));
    EXPECT_FALSE(page->product().has_value());
    EXPECT_GT(page->candidates().size(), 1u);
    ASSERT_TRUE(AppToast::visible().has_value());
    EXPECT_EQ(AppToast::visible()->text, u"请选择一台机器"_s);
    // Copied out before the next search, which may replace the list it is read from.
    const QString picked = traceField(page->candidates()[0].as_object(), "product_id");
    // An empty keyword is accepted when a product id comes with it. The request then carries the
    // keyword of the search before, which the last check reads as iPhone.
    runTask(page->search({}, picked));
    ASSERT_TRUE(page->product().has_value());
    EXPECT_EQ(traceField(*page->product(), "product_id"), picked);
    EXPECT_EQ(json::parse(backend.requestsTo("/api/imei-trace.php").back().body).at("keyword"), "iPhone");
}

TEST_F(ImeiTracePageTest, TheRouteSearchesItsTrimmedKeywordOnce)
{
    AppRouteRegistry routes;
    registerImeiToolsRoutes(routes);
    const AppRouter router(nullptr, routes);
    // The code arrives as %20…%20, so it must be decoded first and trimmed afterwards to give the
    // bare number.
    const AppRouteSpec spec = router.onGenerateRoute(
        AppRouteSettings{QStringLiteral("/pkg-tools/imei-trace/imei-trace?code=%20358035247431921%20"), {}});
    EXPECT_EQ(spec.pageName, u"ImeiTracePage"_s);
    auto *page = qobject_cast<ImeiTracePage *>(spec.build(nullptr));
    ASSERT_NE(page, nullptr);
    // The page was built without a parent. The window now owns it, and show() has to follow
    // because setParent() hides a widget.
    page->setParent(window.get());
    page->show();
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->hasSearched() && !page->isLoading(); }, 20000));
    EXPECT_EQ(page->keywordText(), u"358035247431921"_s);
    // Building, reparenting and showing the page must add up to a single request.
    EXPECT_EQ(backend.countTo("/api/imei-trace.php"), 1);
}
