// The category spec bundle loader against the test backend: when the parent's rows come along, when they
// need a second request, and how rows are filtered.
#include "core/auth/session_fixture.h"
#include "core/network/category_spec_bundle.h"

namespace {

const std::string specsPath = "/api/get-specs.php";

class CategorySpecBundleTest : public SessionFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the signed-in boss is stored on top of its fresh
        // state.
        SessionFixture::SetUp();
        storeBoss(QStringLiteral("12"));
    }
    // The store id goes in with blanks around it; the query check for "store_user_12" below proves
    // that the loader trims it. runTask waits for the load, so a test can read the backend's
    // request log right after the call.
    CategorySpecBundle fetch(const char *category, const char *parent, bool includeParent = true)
    {
        return runTask(CategorySpecBundleLoader::fetch(QString::fromUtf8(category), QString::fromUtf8(parent),
                                                       QStringLiteral(" store_user_12 "), includeParent));
    }
    // Answers by the requested category id.
    void serve()
    {
        backend.on("GET", specsPath, [](const TestBackend::Request &request) {
            const std::string category = request.queryValue("category_id");
            // The ids differ in form on purpose: the resolved id is padded text, the parent id a
            // number. There is no parent_data key, which is what calls for a second request.
            if (category == "5")
                return TestBackend::json(R"({"success":true,"data":[{"name":"颜色"},{},7,{"name":"内存"}],)"
                                         R"("resolved_category_id":" 50 ","parent_category_id":3})");
            // Here parent_data is present but empty, which counts as an answer: the loader must
            // not mistake an empty list for a missing one.
            if (category == "6")
                return TestBackend::json(R"({"success":true,"data":[{"name":"版本"}],"parent_data":[]})");
            if (category == "3")
                return TestBackend::json(R"({"success":true,"data":[{"name":"成色"}]})");
            return TestBackend::json(R"({"success":true,"data":[{"name":"其他"}]})");
        });
    }
};

} // namespace

TEST_F(CategorySpecBundleTest, FetchesTheParentSeparatelyWhenTheReplyLacksIt)
{
    serve();
    const CategorySpecBundle bundle = fetch(" 5 ", "");
    // " 5 " is sent as 5, and the resolved " 50 " from the reply then replaces it in the bundle.
    // The numeric parent 3 becomes text and is the category of the second request.
    EXPECT_EQ(bundle.categoryId, QStringLiteral("50"));
    EXPECT_EQ(bundle.parentCategoryId, QStringLiteral("3"));
    ASSERT_EQ(bundle.specs.size(), 2u) << "empty maps and non-map items are dropped";
    EXPECT_EQ(valueText(bundle.specs[1].at("name")), QStringLiteral("内存"));
    ASSERT_EQ(bundle.parentSpecs.size(), 1u);
    EXPECT_EQ(valueText(bundle.parentSpecs[0].at("name")), QStringLiteral("成色"));

    const auto sent = backend.requestsTo(specsPath);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].queryValue("category_id"), "5");
    EXPECT_EQ(sent[0].queryValue("store_id"), "store_user_12");
    EXPECT_EQ(sent[0].queryValue("include_parent"), "1");
    EXPECT_FALSE(sent[0].hasQuery("user_id"));
    EXPECT_EQ(sent[1].queryValue("category_id"), "3");
    EXPECT_FALSE(sent[1].hasQuery("include_parent"));

    // Within 120 s the same loads come from the read cache.
    fetch(" 5 ", "");
    // The count covers both fetches: the first made two requests, the repeat none, for the
    // category or for its parent.
    EXPECT_EQ(backend.countTo(specsPath), 2);
}

TEST_F(CategorySpecBundleTest, SendsNoSecondRequestWhenNotNeeded)
{
    serve();
    const struct {
        const char *category;
        const char *parent;
        bool includeParent;
        size_t parentRows;
        const char *parentId;
    } cases[] = {
        {"6", "3", true, 0, "3"},   // parent_data came along, even empty
        {"9", "3", false, 0, "3"},  // the category alone; the parent id is still reported
        {"9", " 9 ", true, 0, "9"}, // the parent is the category itself
        {"9", "", true, 0, ""},     // no parent known
    };
    for (const auto &c : cases) {
        // Three cases ask for category 9, so a reply cached by an earlier one could leave the
        // count at 0 instead of 1.
        ApiClient::instance().clearCache();
        backend.clearRequests();
        const CategorySpecBundle bundle = fetch(c.category, c.parent, c.includeParent);
        EXPECT_EQ(backend.countTo(specsPath), 1) << c.category << "/" << c.parent;
        EXPECT_EQ(bundle.parentSpecs.size(), c.parentRows) << c.category;
        EXPECT_EQ(bundle.parentCategoryId, QString::fromUtf8(c.parentId)) << c.category;
        EXPECT_EQ(bundle.specs.size(), 1u) << c.category;
        EXPECT_EQ(backend.requests().front().hasQuery("include_parent"), c.includeParent);
    }
}

TEST_F(CategorySpecBundleTest, ReadsIdsAndListsLoosely)
{
    const json::value null;
    const json::value number = 42;
    const json::value padded = " a1 ";
    // A missing field (null pointer) and a JSON null both read as an empty id, so callers need no
    // check of their own; numbers become text and text is trimmed.
    EXPECT_EQ(CategorySpecBundleLoader::id(nullptr), QString());
    EXPECT_EQ(CategorySpecBundleLoader::id(&null), QString());
    EXPECT_EQ(CategorySpecBundleLoader::id(&number), QStringLiteral("42"));
    EXPECT_EQ(CategorySpecBundleLoader::id(&padded), QStringLiteral("a1"));
    const json::value notAList = jsonObj(R"({"name":"x"})");
    EXPECT_TRUE(CategorySpecBundleLoader::specList(&notAList).empty());
}
