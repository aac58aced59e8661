// The new-phone spec chooser and the tools hub. The screens are kept as pictures in the run's picture folder.
#include "core/auth/auth_session_cleanup.h"
#include "features/tools/presentation/tool_new_phone_specs_page.h"
#include "features/tools/presentation/tool_new_phone_specs_page_data.h"
#include "features/tools/presentation/tools_hub_page.h"

#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/pull_to_refresh.h"
#include "core/widgets/swipe_pager.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "features/tools/tool_pages_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {
namespace ai_tools_pages_test {

// Picture paths without a host are completed with this address.
const QString admin = u"https://admin.example"_s;

// Joins the group's JSON from text pieces. The extra fields stand between the name and the items,
// so a non-empty extra must end with a comma or the result won't parse.
QString group(std::string_view items, std::string_view extra = "")
{
    return QString::fromUtf8(R"({"name":"iPhone 15",)" + std::string(extra) + R"("items":)" + std::string(items) + "}");
}

// Loads a state the way a link would, with the group under "groupData". The arguments are a copy,
// so the caller's map keeps its content, and a groupData already in them is replaced.
NewPhoneSpecsState load(const QString &groupJson, QVariantMap arguments = {})
{
    arguments.insert(u"groupData"_s, groupJson);
    return NewPhoneSpecsState::load(arguments, admin);
}

} // namespace ai_tools_pages_test
} // namespace

using tool_pages_fixture::AiToolsPages;
using namespace ai_tools_pages_test;

TEST(NewPhoneSpecsData, UnitsStoragesAndPrices)
{
    // The retail values cover a number, a number as text, a zero and a word; the bare "x" at the
    // end is no unit at all.
    const NewPhoneSpecsState state = load(group(R"([{"id":1,"color":"黑","storage":"256GB","retail":5999},
        {"id":2,"color":"黑","storage":"128GB","retail":"6299"},{"id":3,"color":"黑","storage":"1TB","retail":0},
        {"id":4,"color":"黑","storage":"512GB","retail":"abc","retail_price":7000}, "x"])"));
    // The leading number decides the order whatever the unit, so 1TB comes before 128GB. It is
    // neither the order of the units nor plain text order, which would put 128GB first.
    EXPECT_EQ(state.storages, (QStringList{u"1TB"_s, u"128GB"_s, u"256GB"_s, u"512GB"_s}));
    EXPECT_EQ(state.selectedColor, u"黑"_s) << "one colour is preselected";
    // With four storages to choose from none is preselected, so no single unit is selected below
    // either.
    EXPECT_EQ(state.selectedStorage, QString());
    // Four of the five entries are left: the bare text is skipped, while units without a usable
    // price stay.
    EXPECT_EQ(state.matchedItems.size(), 4);
    EXPECT_FALSE(state.selectedItem);
    // The fourth unit's retail_price of 7000 isn't used in place of its unreadable retail; if it
    // were, the range would end at 7000.
    EXPECT_EQ(state.retailRangeText, u"5999-6299"_s) << "0 and a non-numeric retail are left out";

    // Two ends that print alike are shown once: 5999.004 is written as 5999.
    EXPECT_EQ(NewPhoneSpecsState::rangeText({5999, 5999.004}), u"5999"_s);
    // 1e20 doesn't fit a signed 64-bit integer, so the upper end stops at that type's largest
    // value.
    EXPECT_EQ(NewPhoneSpecsState::rangeText({5999, 1e20}), u"5999-9223372036854775807"_s) << "clamped, never wrapped";
    // When no unit has a usable price, the group's own retail text is shown as it stands.
    const NewPhoneSpecsState fallback = load(group(R"([{"id":1,"retail":0}])", R"("retail":"约 5k",)"));
    EXPECT_EQ(fallback.retailRangeText, u"约 5k"_s);
    EXPECT_TRUE(fallback.selectedItem) << "a single unit is selected at once";

    // White is the one colour and therefore preselected, which leaves out the second unit.
    const NewPhoneSpecsState partial = load(group(R"([{"id":1,"color":"白"},{"id":2}])"));
    EXPECT_EQ(partial.matchedItems.size(), 1) << "units without a colour are not matched";
}

TEST_F(AiToolsPages, ChooserArgumentsAndPayloads)
{
    const QString json = group(R"([{"id":1}])");
    // The route table decoded the query once: a link that encoded the group twice hands over an encoded text, one
    // that encoded it once the JSON itself, which may hold a "%".
    EXPECT_TRUE(load(QString::fromUtf8(QUrl::toPercentEncoding(json))).errorText.isEmpty());
    // Text that is JSON already must be read as it is, with no need of a further decoding.
    EXPECT_TRUE(load(json).errorText.isEmpty());
    // The "%" in "100% 新" begins no valid escape, so this group loads only if it isn't ruined by
    // decoding. The title also shows that name goes before model.
    EXPECT_EQ(load(group(R"([{"id":1}])", R"("model":"100% 新",)")).displayTitle(), u"iPhone 15"_s);
    EXPECT_TRUE(load(group(R"([{"id":1}])", R"("model":"100% 新",)")).errorText.isEmpty());
    // A list is valid JSON but no group. This check has to run before a group is stored below, or
    // the load would fall back to that one.
    EXPECT_EQ(load(u"[1,2]"_s).errorText, u"商品数据错误，无法加载规格"_s);
    runTask(AppStorage::setString(u"newPhoneGroupData"_s, json));
    EXPECT_TRUE(load(u"[1,2]"_s).errorText.isEmpty()) << "a list falls back to the stored hand-off";
    // The stored group is taken away so that the loads that follow depend on their arguments
    // alone.
    runTask(AppStorage::remove(u"newPhoneGroupData"_s));
    EXPECT_EQ(load(u"{\"name\":\"x\"}"_s).errorText, u"商品数据错误，无法加载规格"_s) << "no items list";

    EXPECT_EQ(load(json, {{u"shareType"_s, u""_s}}).shareType, QString()) << "present but empty stays empty";
    // Only a missing shareType becomes "customer"; compare the present but empty one above.
    EXPECT_EQ(load(json).shareType, u"customer"_s);
    // 512 characters is the longest token accepted. One more and the whole token is dropped, not
    // cut to length.
    EXPECT_EQ(NewPhoneSpecsState::normalizeShareToken(QString(513, u'a')), QString());
    EXPECT_EQ(NewPhoneSpecsState::normalizeShareToken(QString(512, u'a')).size(), 512);
    // The word "null" counts as no token.
    EXPECT_EQ(NewPhoneSpecsState::normalizeShareToken(u"null"_s), QString());
}

TEST(NewPhoneSpecsData, PicturesFromAnyShape)
{
    // A null source is passed over, so callers can hand in a field that may be absent without
    // checking it first.
    EXPECT_EQ(NewPhoneSpecsState::extractImages({nullptr}, admin), QStringList());
    // One text with three separators: the bar, the full-width comma and the plain comma, with
    // spaces around some parts. Paths with and without a leading slash get the admin host, "//"
    // gets https, and http is raised to https.
    const json::value split = json::string(" a.png | /b.png，c.png , //cdn.x/d.png,http://e.x/f.png");
    EXPECT_EQ(NewPhoneSpecsState::extractImages({&split}, admin),
              (QStringList{admin + u"/a.png"_s, admin + u"/b.png"_s, admin + u"/c.png"_s, u"https://cdn.x/d.png"_s, u"https://e.x/f.png"_s}));
    // The list comes as JSON text inside a string. Each entry gives its "url", and the repeated
    // first picture is kept once, at its first place.
    const json::value list = json::string(R"([{"url":"https://x/1.png"},{"url":"https://x/2.png"},{"url":"https://x/1.png"}])");
    EXPECT_EQ(NewPhoneSpecsState::extractImages({&list}, admin), (QStringList{u"https://x/1.png"_s, u"https://x/2.png"_s}));

    // The group's picture g.png also belongs to the first unit, and the second unit uses "image"
    // instead of "images", so both merging and the field names are covered.
    NewPhoneSpecsState state = load(group(R"([{"id":1,"images":["https://x/u1.png","https://x/g.png"]},{"id":2,"image":"https://x/u2.png"}])",
                                          R"("images":["https://x/g.png"],)"));
    // With no unit selected the units' pictures come first and the group's last: u1, g, u2, then g
    // again, which is dropped as a repeat.
    EXPECT_EQ(state.visibleImages, (QStringList{u"https://x/u1.png"_s, u"https://x/g.png"_s, u"https://x/u2.png"_s}));
    state.selectItem(state.matchedItems.at(1), admin);
    // A selected unit narrows the pictures to its own followed by the group's, so u1 of the other
    // unit is gone.
    EXPECT_EQ(state.visibleImages, (QStringList{u"https://x/u2.png"_s, u"https://x/g.png"_s}));
    EXPECT_EQ(state.matchedItems.size(), 2) << "selecting a unit keeps the list";
}

TEST_F(AiToolsPages, PeerPriceOnlyForThoseAllowed)
{
    const QString peerGroup = group(R"([{"id":1,"retail":5999,"transfer":5500},{"id":2,"retail":6299,"transfer":5800}])");
    struct Case {
        const char *name;
        QVariantMap arguments;
        bool loggedInAsOwner;
        bool peer;
    };
    // Of these visitors the one refused has all three against him: the link names a target user,
    // he isn't logged in as that user, and the link isn't a peer link. Taking away one of these
    // conditions shows the price.
    const std::vector<Case> cases = {
        {"stranger on a customer link", {{u"userId"_s, u"12"_s}, {u"shareType"_s, u"customer"_s}}, false, false},
        {"stranger on a peer link", {{u"userId"_s, u"12"_s}, {u"shareType"_s, u"peer"_s}}, false, true},
        {"the shop's own user", {{u"userId"_s, u"12"_s}}, true, true},
        {"no target user", {}, false, true},
    };
    for (const Case &c : cases) {
        // The log-in uses the same id, 12, as the link's userId; that match makes the visitor the
        // owner.
        if (c.loggedInAsOwner)
            storeBoss(u"12"_s);
        const NewPhoneSpecsState state = load(peerGroup, c.arguments);
        EXPECT_EQ(state.canViewTransferPrice(), c.peer) << c.name;
        const QStringList lines = state.shareText({}).split(u'\n');
        // The shared text has three lines for everyone, and a fourth when the peer price may be
        // seen.
        EXPECT_EQ(lines.size(), c.peer ? 4 : 3) << c.name;
        EXPECT_EQ(lines.first(), u"iPhone 15 - 小店"_s);
        EXPECT_EQ(lines.at(1), u"零售价：¥5999-6299"_s);
        // Ends the log-in before the next case. Without this "no target user" would run as user 12
        // and no longer show what a logged-out visitor gets.
        runTask(AppStorage::clearAuth());
    }
}

TEST_F(AiToolsPages, ChooserShowsUnitsAndAsksTheStoreOnlyWithATarget)
{
    installSampleShop(shop, backend);
    // The units differ in colour and storage, so nothing is preselected and both rows are listed.
    const QString units = group(R"([{"id":1,"color":"黑色","storage":"256GB","retail":5999,"transfer":5600},
        {"id":2,"color":"白色","storage":"128GB","retail":6299,"transfer":5900}])");
    for (const QString &code : {u"zh"_s, u"en"_s}) {
        // The language is set before the page is built, so its first texts are already in that
        // language.
        runTask(languages->setLanguage(code));
        auto *page = show(new ToolNewPhoneSpecsPage({{u"groupData"_s, units}, {u"userId"_s, u"10001"_s}, {u"shareType"_s, u"customer"_s}}));
        pumpEvents(50);
        EXPECT_EQ(page->findChildren<QPushButton *>(u"newPhoneSpecsUnit"_s).size(), 2);
        EXPECT_EQ(page->findChild<QWidget *>(u"newPhoneSpecsPeer"_s), nullptr) << "a logged-out visitor on a customer link";
        page->selectItem(1);
        pumpEvents(20);
        // The row index given to selectItem counts within matchedItems, so row 1 is the second
        // unit.
        EXPECT_TRUE(page->state().isSelected(page->state().matchedItems.at(1)));
        keep(page, u"new_phone_specs_"_s + code);
        delete page;
    }
    // Back to Chinese, because the toasts below are compared with their Chinese texts.
    runTask(languages->setLanguage(u"zh"_s));

    // No shareType is given, so the link counts as a customer link; the userId alone says which
    // store to ask.
    auto *stranger = show(new ToolNewPhoneSpecsPage({{u"groupData"_s, units}, {u"userId"_s, u"10001"_s}}));
    runTask(stranger->contactStore());
    // An assertion that stops the test, because front() on an empty list of requests is undefined.
    ASSERT_EQ(backend.countTo("/api/get-store-simple.php"), 1);
    EXPECT_EQ(backend.requestsTo("/api/get-store-simple.php").front().header("Authorization"), "") << "a stranger sends no token";

    // Without a userId there is no store to ask, so both actions must end in a toast before a
    // request is made.
    auto *anonymous = show(new ToolNewPhoneSpecsPage({{u"groupData"_s, units}}));
    runTask(anonymous->contactStore());
    EXPECT_EQ(toast(), u"店铺信息错误"_s);
    runTask(anonymous->showWechatQr());
    EXPECT_EQ(toast(), u"店铺信息错误"_s);
    // The one request counted is still the stranger's from above.
    EXPECT_EQ(backend.countTo("/api/get-store-simple.php"), 1) << "nothing is sent without a target user";
}

// The chooser is open to a visitor; after a logout it works as on a start without a session: the units show and
// its shop is asked, without a token.
TEST_F(AiToolsPages, AfterALogoutTheChooserStillShowsItsUnitsAndReachesItsShop)
{
    installSampleShop(shop, backend);
    // Logs in first so that the logout has a session to end; a start without one is the case of
    // the test before.
    storeBoss();
    runTask(AuthSessionCleanup::performLocalLogout());
    // Cleared after the logout, so the count of 1 below holds the page's own request and nothing
    // sent earlier.
    backend.clearRequests();
    const QString units = group(R"([{"id":1,"color":"黑色","storage":"256GB","retail":5999},
        {"id":2,"color":"白色","storage":"128GB","retail":6299}])");
    auto *page = show(new ToolNewPhoneSpecsPage({{u"groupData"_s, units}, {u"userId"_s, u"10001"_s}, {u"shareType"_s, u"customer"_s}}));
    // The page rebuilds itself once it is placed; the first build's rows are on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Rows still waiting for their deletion would be found as well, and the count would be more
    // than two.
    EXPECT_EQ(page->findChildren<QPushButton *>(u"newPhoneSpecsUnit"_s).size(), 2);
    runTask(page->showWechatQr());
    EXPECT_EQ(toast(), u"门店未设置客服二维码"_s) << "the shop's card was read";
    ASSERT_EQ(backend.countTo("/api/get-store-simple.php"), 1);
    // The empty header shows that the ended session's token isn't sent any more.
    EXPECT_EQ(backend.requestsTo("/api/get-store-simple.php").front().header("Authorization"), "");
}

TEST_F(AiToolsPages, HubPicksItsToolAndKeepsQuickNotes)
{
    // Title and tool are looked up separately: this one path has the title of barcode printing but
    // opens the notes.
    EXPECT_EQ(ToolsHubPage::titleFor(u"/pkg-tools/barcode-print/note-list"_s), u"条码打印"_s);
    EXPECT_EQ(ToolsHubPage::toolFor(u"/pkg-tools/barcode-print/note-list"_s), ToolsHubPage::Tool::notes);
    // An unknown path still gets a title, the hub's general one.
    EXPECT_EQ(ToolsHubPage::titleFor(u"/pkg-tools/other/other"_s), u"工具中心"_s);
    EXPECT_EQ(ToolsHubPage::toolFor(u"/pkg-tools/product-share/x"_s), ToolsHubPage::Tool::poster);

    auto *page = show(new ToolsHubPage(u"/pkg-tools/barcode-print/note-list"_s, {}));
    // A note of spaces alone is ignored, so the three calls leave two notes.
    page->addNote(u"   "_s);
    page->addNote(u"第一条"_s);
    page->addNote(u"第二条"_s);
    ASSERT_EQ(page->notes().size(), 2u);
    // New notes go to the front, so index 0 is the one added last.
    EXPECT_EQ(valueText(member(page->notes().at(0), "text")), u"第二条"_s);
    // The time is that of the run, so only its length can be checked.
    EXPECT_EQ(valueText(member(page->notes().at(0), "time")).size(), 16);
    // Removes the newest note, "第二条"; the first one remains.
    page->deleteNote(0);
    // Gives the write to storage time to finish before the stored record is read directly.
    pumpEvents(20);
    const auto stored = AppStorage::getJson(u"cache_note_list_v1"_s);
    ASSERT_TRUE(stored);
    // The stored record is a map with the notes under "notes" and a whole number under "ts", not a
    // bare list.
    ASSERT_EQ(memberArray(*stored, "notes")->size(), 1u);
    EXPECT_TRUE(member(*stored, "ts")->is_int64());
    keep(page, u"tools_hub_notes"_s);
    // The page is deleted before a second one is made, so the note found there can only have come
    // through storage. The second path differs, so the notes don't belong to one route.
    delete page;
    auto *again = show(new ToolsHubPage(u"/pkg-tools/note-list/note-list"_s, {}));
    EXPECT_EQ(again->notes().size(), 1u);
}

TEST_F(AiToolsPages, HubBarcodeAndPosterTools)
{
    const QString product = uR"({"id":7,"name":"iPhone 15"})"_s;
    // The product arrives once as plain JSON and once percent-encoded; both must be read.
    for (const QString &payload : {product, QString::fromUtf8(QUrl::toPercentEncoding(product))}) {
        auto *page = show(new ToolsHubPage(u"/pkg-tools/barcode-print/barcode-print"_s, {{u"id"_s, u"3"_s}, {u"productData"_s, payload}}));
        // The product's own id, 7, goes before the id argument, 3.
        EXPECT_EQ(page->findChild<QLineEdit *>(u"toolsHubProductId"_s)->text(), u"7"_s);
        delete page;
    }
    storeBoss();
    auto *barcode = show(new ToolsHubPage(u"/pkg-tools/barcode-print/barcode-print"_s, {{u"id"_s, u"3"_s}}));
    // The id argument alone doesn't allow a print to be recorded; the button waits for a loaded
    // product.
    EXPECT_FALSE(barcode->findChild<QPushButton *>(u"toolsHubRecord"_s)->isEnabled()) << "no product yet";
    // The reply has its fields at the top level and no id, which matters for the id sent below.
    backend.on("GET", "/api/get-product-detail.php", TestBackend::json(R"({"success":true,"name":"X"})"));
    runTask(barcode->loadProductForPrint());
    EXPECT_EQ(barcode->status(), u"商品已载入"_s) << "a reply without a data map is taken whole";
    backend.on("POST", "/api/record-print-log.php", TestBackend::json(R"({"success":true})"));
    runTask(barcode->recordPrint());
    EXPECT_EQ(barcode->status(), u"打印记录已保存"_s);
    // The id sent is the page's argument, 3, since the reply had none, and it goes out as text, in
    // quotes.
    EXPECT_EQ(backend.requestsTo("/api/record-print-log.php").front().body.find("\"product_id\":\"3\"") != std::string::npos, true);

    auto *poster = show(new ToolsHubPage(u"/pkg-tools/poster-template/x"_s, {}));
    backend.on("GET", "/api/generate-shop-poster-fixed.php", TestBackend::json(R"({"success":true,"data":{"poster_url":"https://p/1.png"}})"));
    runTask(poster->generatePoster());
    EXPECT_EQ(poster->status(), u"https://p/1.png"_s);
    // Registering the same path again replaces the answer above. A successful reply without an
    // address must give a message, not leave the earlier address standing.
    backend.on("GET", "/api/generate-shop-poster-fixed.php", TestBackend::json(R"({"success":true,"data":{}})"));
    runTask(poster->generatePoster());
    EXPECT_EQ(poster->status(), u"未返回海报地址"_s);
}

TEST_F(AiToolsPages, ChooserPicturesTurnBySwipingAndOpenByATap)
{
    // The picture addresses point at the local machine, so the test needs no outside server; the
    // pager counts pages whether or not a picture loads.
    const QString pictures = group(R"([{"id":1,"color":"黑","storage":"256GB","retail":5999}])",
                                   R"("images":["https://127.0.0.1:1/a.png","https://127.0.0.1:1/b.png","https://127.0.0.1:1/c.png"],)");
    auto *page = show(new ToolNewPhoneSpecsPage({{u"groupData"_s, pictures}}));
    pumpEvents(20);
    auto *pager = page->findChild<SwipePager *>(u"newPhoneSpecsPager"_s);
    ASSERT_NE(pager, nullptr);
    ASSERT_EQ(pager->count(), 3);
    // The label is looked up at each call, so the text is right even if the page has built a new
    // one in the meantime.
    const auto counter = [&] { return page->findChild<QLabel *>(u"newPhoneSpecsCounter"_s)->text(); };
    EXPECT_EQ(counter(), u"1/3"_s);
    // A slow press-drag of `dx`: the row follows the pointer, and the release settles it.
    const auto drag = [&](int dx) {
        // Starting in the middle leaves half the width for a drag to either side.
        const QPoint start(pager->width() / 2, pager->height() / 2);
        QTest::mousePress(pager, Qt::LeftButton, {}, start);
        // The way is split into four moves, for -60 at -15, -30, -45 and -60, so the pager sees a
        // moving pointer and not a mere press and release.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(pager, start + QPoint(dx * step / 4, 0));
        // Checked on the first page alone, where the row rests at 0 and a negative offset can only
        // come from the drag. On later pages the resting offset is negative already.
        if (dx < 0 && pager->currentIndex() == 0) {
            EXPECT_LT(pager->rowOffset(), 0) << "the row follows the drag";
        }
        QTest::qWait(150); // a pause before letting go: no fling
        QTest::mouseRelease(pager, Qt::LeftButton, {}, start + QPoint(dx, 0));
    };
    drag(-60);
    EXPECT_EQ(page->imageIndex(), 0) << "a short drag springs back";
    // Far enough to turn one page, in contrast to the 60 pixels above.
    drag(-170);
    EXPECT_EQ(page->imageIndex(), 1);
    EXPECT_EQ(counter(), u"2/3"_s);
    // This drag goes from the second picture to the last; the next one has nowhere to go and must
    // leave the index at 2.
    drag(-170);
    drag(-170);
    EXPECT_EQ(page->imageIndex(), 2) << "no wrapping past the last picture";
    EXPECT_EQ(counter(), u"3/3"_s);
    drag(170);
    EXPECT_EQ(page->imageIndex(), 1);
    // The index changes before the row has come to rest. For index 1 the resting offset is one
    // width to the left; waiting for it keeps the picture and the tap below clear of the movement.
    EXPECT_TRUE(waitUntil([&] { return pager->rowOffset() == -pager->width(); }, 20000)) << "the row settles on the page";
    keep(page, u"new_phone_specs_pager"_s);

    // A tap, not a drag, opens the preview at the picture shown.
    QTest::mouseClick(pager, Qt::LeftButton, {}, QPoint(40, 40));
    // The preview is found by its type, with no object name given.
    auto *preview = waitFor<AppImagePreviewPage>({});
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->currentIndex(), 1);
    preview->close();
    pumpEvents(50);
}

TEST_F(AiToolsPages, HubAttributeListShowsTheSampleShopsStoreWideAttributes)
{
    installSampleShop(shop, backend);
    storeBoss();
    for (const QString &code : {u"zh"_s, u"en"_s}) {
        runTask(languages->setLanguage(code));
        auto *page = show(new ToolsHubPage(u"/pkg-tools/new-phone-specs/new-phone-specs"_s, {}));
        // Both conditions are needed: before the request goes out the page may not be busy yet,
        // and once it is out the rows aren't there until the page is done.
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-specs.php") >= 1 && !page->isBusy(); }, 20000));
        auto *list = waitFor<QScrollArea>(u"toolsHubSpecList"_s);
        ASSERT_NE(list, nullptr);
        const QList<QFrame *> rows = list->findChildren<QFrame *>(u"toolsHubSpecRow"_s);
        ASSERT_EQ(rows.size(), 4) << "the four attributes the sample store keeps";
        QStringList texts;
        // Gathers all the texts of the first row, so the check doesn't depend on which label holds
        // the model.
        for (const QLabel *label : rows.first()->findChildren<QLabel *>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(u"苹果 iPhone 15 Pro"_s)) << texts.join(u'|').toStdString();
        pumpEvents(50);
        keep(page, u"tools_hub_sample_"_s + code);
        delete page;
        // Without this the wait for "at least one request" would be met by this round's request
        // when the next page opens.
        backend.clearRequests();
    }
    runTask(languages->setLanguage(u"zh"_s));
}

TEST_F(AiToolsPages, HubAttributeListReloadsWhenPulledDownFromItsTop)
{
    storeBoss();
    // A fixed answer with two attributes replaces the sample shop, so the row count is known and a
    // reload brings the same rows.
    backend.on("GET", "/api/get-specs.php", TestBackend::json(R"({"success":true,"data":{"list":[
        {"id":1,"brand":"Apple","model":"iPhone 15","spec_name":"存储","spec_value":"256GB"},
        {"id":2,"brand":"Apple","model":"iPhone 15","spec_name":"颜色","spec_value":"黑色"}]}})"));
    for (const QString &code : {u"zh"_s, u"en"_s}) {
        runTask(languages->setLanguage(code));
        auto *page = show(new ToolsHubPage(u"/pkg-tools/new-phone-specs/new-phone-specs"_s, {}));
        ASSERT_TRUE(waitUntil([&] { return backend.countTo("/api/get-specs.php") >= 1 && !page->isBusy(); }, 20000));
        // Forgets the first load's request. From here the counts are exact: 0 after the short
        // pull, 1 after the full one, 2 after F5.
        backend.clearRequests();
        auto *list = waitFor<QScrollArea>(u"toolsHubSpecList"_s);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->findChildren<QFrame *>(u"toolsHubSpecRow"_s).size(), 2);
        QWidget *viewport = list->viewport();
        // A complete pull from near the top of the list, release included, after which pending
        // events are worked off.
        const auto pull = [&](int dy) {
            const QPoint start(viewport->width() / 2, 20);
            QTest::mousePress(viewport, Qt::LeftButton, {}, start);
            for (int step = 1; step <= 4; ++step)
                QTest::mouseMove(viewport, start + QPoint(0, dy * step / 4));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, dy));
            settleEvents();
        };
        // The pointer travels almost twice the threshold and still falls short, because the pull
        // counts for less than the pointer's way.
        pull(2 * PullToRefresh::threshold - 10);
        // A reload would be under way from the release on.
        EXPECT_FALSE(page->isBusy()) << "short of the threshold";
        EXPECT_EQ(backend.countTo("/api/get-specs.php"), 0) << "short of the threshold";

        // Written out instead of calling pull, which releases at its end: the strip has to be
        // looked at while the button is still down.
        const QPoint start(viewport->width() / 2, 20);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        // Moves to 40, 80, 120 and 160 pixels, the last being past the point where a release
        // reloads.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, start + QPoint(0, 40 * step));
        auto *strip = list->findChild<QLabel *>(u"pullToRefreshStrip"_s);
        // Stops the test when the strip is missing, since its text is read next.
        ASSERT_TRUE(strip && strip->isVisible());
        EXPECT_EQ(strip->text(), code == u"zh"_s ? u"松开刷新"_s : u"Release to refresh"_s);
        keep(page, u"tools_hub_pull_"_s + code);
        // Released where the last move ended, so the pull isn't lengthened or shortened by the
        // release.
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start + QPoint(0, 160));
        // Exactly one request: a pull must not start two reloads.
        EXPECT_TRUE(waitUntil([&] { return backend.countTo("/api/get-specs.php") == 1 && !page->isBusy(); }, 20000));

        // The key reaches the page's shortcut only from within the page's active window, whatever the test
        // before left active or focused.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The focus is put into a text field to show that F5 works while someone is typing there.
        page->findChild<QLineEdit *>()->setFocus();
        QTest::keyClick(page->findChild<QLineEdit *>(), Qt::Key_F5);
        EXPECT_TRUE(waitUntil([&] { return backend.countTo("/api/get-specs.php") == 2 && !page->isBusy(); }, 20000))
            << "F5 reloads too";
        delete page;
        backend.clearRequests();
    }
    // The language outlives the page, so it is set back for whatever runs next.
    runTask(languages->setLanguage(u"zh"_s));
}
