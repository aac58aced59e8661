// Smart stock-in beyond the form: recognition passes against a scripted recogniser, applying the facts, category
// matching, attribute loading and the stock-in with its record, over a fake network that records every call.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/network/api_exception.h"
#include "core/storage/app_storage.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "features/smart_entry/presentation/smart_entry_category_picker.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"
#include "support/async_test.h"
#include "support/qstring_print.h"
#include "support/widget_fixture.h"

#include <QDir>
#include <QSignalSpy>
#include <boost/json/parse.hpp>
#include <QTimer>
#include <qcoro/qcorotimer.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {
namespace smart_entry_flow_test {

// An about screen with name, model, part number, serial number and capacity. One reading of it is
// enough, which the recognition tests below count on.
const QString appleAbout = u"关于本机\n名称 iPhone\n型号名称 iPhone 14 Pro\n型号号码 MQ0D3CH/A\n序列号 F2LXK0ABCD12\n总容量 256 GB\n"_s;

// Throws on bad JSON and on a value that is not an array, so a typing error in test data ends the
// test at once instead of yielding an empty list.
json::array jsonArr(std::string_view text)
{
    return json::parse(text).as_array();
}

// One request to the recogniser, kept so that a test can check the pixel size and the fast flag of
// a given pass.
struct Reading {
    QString path;
    LocalTextRecognitionOptions options;
};

// One entry of the request log. Attribute loads are logged with an empty body, so a body check
// makes sense for posts.
struct Call {
    QString endpoint;
    json::object body;
};

// Hands out the given files on a pick (each photo then has a path of its own).
class FilesPicker : public AppImagePicker
{
public:
    QList<AppPickedFile> files;
    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        // With an empty list, value(0) gives a default-constructed file instead of reading out of
        // range.
        co_return files.value(0);
    }
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int, AppImagePickerOptions) override { co_return files; }
};

// One file the picker hands out on every pick.
class OnePicker : public AppImagePicker
{
public:
    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource, AppImagePickerOptions) override
    {
        // The same path and name on every pick, so a test that has to tell photos apart needs the
        // other picker.
        co_return AppPickedFile{u"/tmp/photo.jpg"_s, u"photo.jpg"_s};
    }
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int, AppImagePickerOptions) override
    {
        co_return QList<AppPickedFile>{AppPickedFile{u"/tmp/photo.jpg"_s, u"photo.jpg"_s}};
    }
};

// Suspends the coroutine, not the thread: the event loop keeps turning, so time limits can run out
// while the delayed step is still waiting. The timer lives in the coroutine's frame until it
// resumes.
QCoro::Task<void> wait(std::chrono::milliseconds delay)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
}

// Drives the controller with scripted services, without a page. The services capture the fixture
// and look at its members when they are called, so a test may swap the recogniser, the attribute
// rows or the replies after opening. The category tree is the exception in practice: open() loads
// it, so it has to be set before.
class Fixture : public WidgetFixture
{
protected:
    // The shop's tree: 华为 (10) with Mate 60 (11), both used phones.
    json::array tree = jsonArr(R"([{"id":10,"name":"华为","for_new_phone":0,"children":[{"id":11,"name":"Mate 60"}]}])");
    // By default a photo holds no text, so tests that need a photo for other reasons get no
    // recognised facts.
    std::function<QString(const Reading &)> recognizer = [](const Reading &) { return QString(); };
    std::chrono::milliseconds readingDelay{0};
    int readingsDone = 0; // readings that have come back, late ones included
    QList<Reading> readings;
    // Holds posts and attribute loads in the order they were made. Reading the category tree,
    // uploads and recognition are not logged here, so an empty list does not rule those out.
    QList<Call> calls;
    // Replies by endpoint; a missing one answers {"success":true}.
    QHash<QString, json::object> replies;
    // Endpoints that throw a 500 error. Their calls are logged all the same, since the log is
    // written before the throw.
    QSet<QString> failing;
    // By default a category has no attribute rows of its own; the bundle just repeats the id asked
    // for.
    std::function<CategorySpecBundle(const QString &id, bool includeParent)> specs = [](const QString &id, bool) {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        return bundle;
    };
    // The category id of each load and whether the parent's rows were asked for as well.
    QList<std::pair<QString, bool>> specLoads;
    QStringList toasts;
    // One list per fieldsMissing signal, so the last entry belongs to the latest attempt.
    QList<QStringList> missingFields;

    // Builds a fresh set on each call. A test that needs one service to behave differently changes
    // that entry and hands the set to open().
    SmartEntryServices services()
    {
        SmartEntryServices s;
        s.resolveAuth = []() -> QCoro::Task<ResolvedAuthContext> {
            co_return ResolvedAuthContext{u"10001"_s, u"store_user_10001"_s, jsonObj(R"({"id":10001,"nickname":"老板"})")};
        };
        s.get = [this](QString, ApiGetOptions) -> QCoro::Task<json::object> {
            json::object reply;
            // The member is read at the time of the call and goes under "data", where the
            // controller looks for the tree.
            reply["data"] = tree;
            co_return reply;
        };
        s.post = [this](QString endpoint, json::object body) -> QCoro::Task<json::object> {
            // Logged before the failure check, so a test can also see requests that went wrong.
            calls.append({endpoint, body});
            if (failing.contains(endpoint))
                throw ApiException(u"网络异常"_s, 500);
            // The fallback reply reports success but carries no id. Several tests rest on that: a
            // stock-in without a product number, and an added attribute without an id.
            co_return replies.value(endpoint, jsonObj(R"({"success":true})"));
        };
        s.fetchSpecs = [this](QString id, QString, QString, bool includeParent, ApiReadOwner) -> QCoro::Task<CategorySpecBundle> {
            specLoads.append({id, includeParent});
            // Written to the common log under the path of the load, so that endpoints() shows
            // where it falls between the posts.
            calls.append({u"/api/get-specs.php"_s, {}});
            co_return specs(id, includeParent);
        };
        s.clearCache = [](QString) {};
        s.canAddInventory = [] { return true; };
        s.canSell = [] { return true; };
        s.picker = std::make_shared<OnePicker>();
        s.prepare = [](QString name, QString path, AppImageSourceType) -> QCoro::Task<PreparedUploadImage> {
            // Name and path are passed on and no file is opened, so preparation works with a path
            // that does not exist.
            PreparedUploadImage prepared;
            prepared.filename = name;
            prepared.path = path;
            co_return prepared;
        };
        s.upload = [](PreparedUploadImage, json::object, AppImageUploadOptions) -> QCoro::Task<AppImageUploadResult> {
            // The upload succeeds at once and always with the same address, so a failed upload in
            // a test has to come from another step.
            co_return AppImageUploadResult(200, jsonObj(R"({"success":true,"data":{"url":"https://img.test/a.jpg"}})"));
        };
        s.recognize = [this](QString path, LocalTextRecognitionOptions options) -> QCoro::Task<LocalTextRecognitionResult> {
            // Logged when the reading starts, while readingsDone is counted when it ends. Equal
            // numbers mean that no reading is still under way.
            readings.append({path, options});
            const Reading reading{path, options};
            if (readingDelay.count() > 0)
                co_await wait(readingDelay);
            ++readingsDone;
            // The recogniser is looked up after the delay, not when the reading began. A late
            // reading would use whatever script is set by then, so a test must let it finish
            // before changing the script.
            co_return LocalTextRecognitionResult(recognizer(reading), {});
        };
        // Takes out the pause before recognition, so the tests need not sit through it.
        s.recognitionDelay = 0ms;
        return s;
    }

    // Creates a controller of the given type, links its signals to the fixture's lists and loads
    // the options. The caller owns the result, and it has to go before the fixture, whose members
    // the services use.
    std::unique_ptr<SmartEntryController> open(const QString &type = u"used"_s, SmartEntryServices s = {})
    {
        // A set without resolveAuth counts as not given and is replaced as a whole. A test with
        // its own set therefore starts from services() and not from an empty one.
        if (!s.resolveAuth)
            s = services();
        auto state = std::make_unique<SmartEntryController>(std::move(s), type);
        // Connected before the options load, so that messages raised during loading are caught as
        // well.
        QObject::connect(state.get(), &SmartEntryController::toastRequested, state.get(),
                         [this](const QString &message) { toasts.append(message); });
        QObject::connect(state.get(), &SmartEntryController::fieldsMissing, state.get(),
                         [this](const QStringList &names) { missingFields.append(names); });
        runTask(state->loadOptions());
        // Loading may have started further work; it finishes here, so it does not mix with the
        // calls the test is about to make.
        settle();
        return state;
    }

    // Lets detached work (matches, attribute loads) finish: it runs on the loop's next turns.
    static void settle() { settleEvents(); }

    // Picks one photo and returns when it has been uploaded and read. It looks at the first photo
    // only, so tests with several photos wait on their own.
    void addPhoto(SmartEntryController &state)
    {
        runTask(state.pickImages());
        // Uploaded and read (a reading that ends in any way leaves "pending" and "running").
        EXPECT_TRUE(waitUntil([&] {
            // Upload, queued reading and running recognition are reported separately, and any one
            // of them can look finished while another has still to start. The first check comes
            // before at(0), which must not be called on an empty list.
            return !state.images().isEmpty() && !state.hasImageWork() &&
                   state.images().at(0).ocrStatus != u"pending"_s && !state.recognizing();
        }));
    }

    // Oldest first, with repeats kept, so a comparison checks both the order and the number of
    // requests.
    QStringList endpoints() const
    {
        QStringList out;
        for (const Call &call : calls)
            out.append(call.endpoint);
        return out;
    }

    // Gives the body of the first call to that endpoint. A later call to it stays hidden unless
    // the log is cleared in between, and nullopt means that there was none.
    std::optional<json::object> bodyOf(const QString &endpoint) const
    {
        for (const Call &call : calls) {
            if (call.endpoint == endpoint)
                return call.body;
        }
        return std::nullopt;
    }
};

} // namespace smart_entry_flow_test
} // namespace

using SmartEntryFlowTest = smart_entry_flow_test::Fixture;
using smart_entry_flow_test::appleAbout;
using smart_entry_flow_test::jsonArr;
using smart_entry_flow_test::Reading;

// ---- the record ---------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, UsedPhoneRecordCarriesNumbersAndDropsEmptyOptionalKeys)
{
    // The record is built directly, without a submit, so these checks depend on neither photos nor
    // requests.
    auto state = open();
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    // The thousands separator is dropped, and the price goes out as the number 1000.0, not as
    // text.
    state->setText(SmartEntryField::costPrice, u"1,000"_s);
    const json::object payload =
        state->buildSubmitPayload(ResolvedAuthContext{u"10001"_s, u"store_user_10001"_s, {}}, {}, u"11"_s);
    EXPECT_EQ(valueText(payload.at("name")), u"华为 Mate 60"_s);
    // The kind is asserted before the value is read, because as_double() throws on another kind.
    // An integer 1000 would fail here as well.
    ASSERT_TRUE(payload.at("cost_price").is_double());
    EXPECT_EQ(payload.at("cost_price").as_double(), 1000.0);
    // No quantity was entered; a used phone goes in as one piece, as a whole number.
    ASSERT_TRUE(payload.at("quantity").is_int64());
    EXPECT_EQ(payload.at("quantity").as_int64(), 1);
    EXPECT_EQ(payload.at("condition"), payload.at("condition_level"));
    // Optional values without content are left out of the record altogether, not sent as empty
    // strings or zeros.
    for (const char *absent : {"wholesale_price", "retail_price", "supplier_id", "supplier_name", "battery_health"})
        EXPECT_FALSE(payload.contains(absent)) << absent;
    // The context's user object is empty, so the record falls back to a general name for the
    // operator.
    EXPECT_EQ(valueText(payload.at("operator_name")), u"店主"_s);
    // The keys keep their order: store, category, then the name.
    EXPECT_EQ(payload.begin()->key(), "store_id");
    // JSON objects keep the order of insertion here, so the third key can be reached by stepping
    // on from the first.
    EXPECT_EQ(std::next(payload.begin(), 2)->key(), "name");

    state->setText(SmartEntryField::battery, u"95%"_s);
    const json::object withBattery =
        state->buildSubmitPayload(ResolvedAuthContext{u"10001"_s, u"store_user_10001"_s, {}}, {}, u"11"_s);
    // The percent sign is removed and the rest is sent as a whole number.
    ASSERT_TRUE(withBattery.at("battery_health").is_int64());
    EXPECT_EQ(withBattery.at("battery_health").as_int64(), 95);
}

// Accessories share the record of the phones: the barcode travels in the imei field, and the
// applicable model fills both the model and the description. With no name typed, the record gets a
// general one.
TEST_F(SmartEntryFlowTest, AccessoryRecordUsesBarcodeAndApplicableModel)
{
    auto state = open(u"accessory"_s);
    state->setText(SmartEntryField::applicableModel, u"iPhone 15"_s);
    state->setText(SmartEntryField::barcode, u"6901234567892"_s);
    // Above the ceiling: the record carries 99999, as checked below.
    state->setText(SmartEntryField::quantity, u"120000"_s);
    const json::object payload =
        state->buildSubmitPayload(ResolvedAuthContext{u"10001"_s, u"store_user_10001"_s, {}}, {}, u"30"_s);
    EXPECT_EQ(valueText(payload.at("imei")), u"6901234567892"_s);
    EXPECT_EQ(valueText(payload.at("model")), u"iPhone 15"_s);
    EXPECT_EQ(valueText(payload.at("description")), u"适用机型：iPhone 15"_s);
    EXPECT_EQ(valueText(payload.at("name")), u"配件商品"_s);
    // These phone fields stay in an accessory's record with empty text, unlike the optional keys
    // above, which are absent.
    for (const char *empty : {"brand", "color", "storage", "condition"})
        EXPECT_EQ(valueText(payload.at(empty)), QString()) << empty;
    EXPECT_EQ(payload.at("quantity").as_int64(), 99999);

    state->setText(SmartEntryField::quantity, u"0"_s);
    // A zero is not corrected by the form check; it is reported as a missing quantity.
    EXPECT_TRUE(state->submitMissingFields().contains(u"数量"_s));
}

TEST_F(SmartEntryFlowTest, PlainRulesOfTheRecord)
{
    // The typed 7 is ignored for a used phone. For an accessory, text that is no number gives 1.
    EXPECT_EQ(normalizeSmartEntryQuantityForTesting(u"used"_s, u"7"_s), 1);
    EXPECT_EQ(normalizeSmartEntryQuantityForTesting(u"accessory"_s, u"abc"_s), 1);
    EXPECT_EQ(normalizeSmartEntryOptionalSpecsForTesting(u" 99新 "_s, u" 88%"_s).batteryHealth, 88);
    // The battery value has to begin with its digits, apart from spaces: " 88%" gives 88, while a
    // word in front of the number gives no value.
    EXPECT_FALSE(normalizeSmartEntryOptionalSpecsForTesting({}, u"约 90%"_s).batteryHealth.has_value());
    const json::array specs = jsonArr(R"([{"id":"1","name":"颜色","fieldKey":"color"},{"id":"2","name":"型号","fieldKey":"model"},
                                          {"id":"3","displayName":"屏幕","name":"x"},{"id":"4","name":"颜色"}])");
    // Rows 1 and 4 share a label, so one entry remains, in the place of the first and with the
    // value of the last. Row 2 is left out because the model has a field of its own. Row 3 goes by
    // its display name instead of its name.
    const auto stored = collectSmartEntryStoredSpecsForTesting(
        specs, {{u"1"_s, u"黑"_s}, {u"2"_s, u"Mate 60"_s}, {u"3"_s, u"6.1"_s}, {u"4"_s, u"白"_s}});
    const QList<std::pair<QString, QString>> expected = {{u"颜色"_s, u"白"_s}, {u"屏幕"_s, u"6.1"_s}};
    EXPECT_EQ(stored, expected);
}

// ---- the stock-in -------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, NewModelIsCreatedUnderTheBrandThenStockedIn)
{
    // The brand exists without models, so the stock-in has to create the model first. The tree is
    // replaced before open(), which loads it.
    tree = jsonArr(R"([{"id":10,"name":"华为","for_new_phone":0,"children":[]}])");
    replies.insert(u"/api/add-category.php"_s, jsonObj(R"({"success":true,"data":{"id":77,"name":"Mate 70"}})"));
    auto state = open();
    addPhoto(*state);
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 70"_s);
    state->setText(SmartEntryField::costPrice, u"3200"_s);
    state->changePublishToShop(true);
    // The switch is asserted because the closing message about the shop depends on it being on.
    ASSERT_TRUE(state->publishToShop());
    // Set to false first, so that the check below proves that the stock-in turned it to true.
    runTask(AppStorage::setBool(u"needRefreshInventory"_s, false));

    EXPECT_TRUE(runTask(state->submit()));
    // The order matters: the new category's id is needed to load its attributes and to fill the
    // stock record. No listing request follows, as there is no product number to list.
    EXPECT_EQ(endpoints(), (QStringList{u"/api/add-category.php"_s, u"/api/get-specs.php"_s, u"/api/add-inventory.php"_s}));
    // The parent's id goes out as the text "10" although the tree holds a number. The comparison
    // covers the full body, so an extra key would fail it, but the order of the keys does not
    // count.
    const json::object category = *bodyOf(u"/api/add-category.php"_s);
    EXPECT_EQ(category, jsonObj(R"({"name":"Mate 70","description":"","store_id":"store_user_10001","entry_type":"used",
                                    "for_new_phone":0,"parent_id":"10"})"));
    // The id comes from the reply to the category request, which is how the new model and the
    // stock record are tied together.
    EXPECT_EQ(valueText(bodyOf(u"/api/add-inventory.php"_s)->at("category_id")), u"77"_s);
    EXPECT_EQ(state->categoryMatchStatus(), u"新型号"_s);
    // The reply had no product id: stocked in, but not listed.
    EXPECT_EQ(toasts.last(), u"商品已入库，但未能取得商品编号，未上架小店"_s);
    for (const char *flag : {"needRefreshInventory", "needRefreshHome", "needRefreshProducts", "needRefreshShop"})
        EXPECT_EQ(AppStorage::getBool(QString::fromLatin1(flag)), std::optional<bool>(true)) << flag;
}

TEST_F(SmartEntryFlowTest, PublishingFailuresBecomeWarningsOfASuccessfulStockIn)
{
    // The reply carries the product number that both publishing steps need. One of the two is then
    // made to fail.
    replies.insert(u"/api/add-inventory.php"_s, jsonObj(R"({"success":true,"data":{"id":501}})"));
    failing.insert(u"/api/update-product-list-status.php"_s);
    auto state = open();
    addPhoto(*state);
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    // Typing can start a match of its own. It finishes first, so that the awaited match below is
    // the last to write, and the settling after it covers the attribute load.
    settle();
    runTask(state->matchCategoryFromCurrentTextAsync());
    settle();
    ASSERT_EQ(state->selectedCategoryId(), u"11"_s);
    state->setText(SmartEntryField::costPrice, u"3000"_s);
    state->setText(SmartEntryField::peerPrice, u"3300"_s);
    state->changePublishToShop(true);
    state->changePublishToTonghangquan(true);

    // The stock-in counts as successful although the listing fails, because the goods are already
    // in. The failure shows up in the message instead of the result.
    EXPECT_TRUE(runTask(state->submit()));
    // The peer post went out with the new product's number, so a failing shop listing does not
    // hold it back.
    const json::object peer = *bodyOf(u"/api/publish-to-tonghangquan-complete.php"_s);
    EXPECT_EQ(valueText(peer.at("product_id")), u"501"_s);
    EXPECT_EQ(valueText(peer.at("user_id")), u"10001"_s);
    // The flag is sent as the number 1; a JSON true would not compare equal.
    EXPECT_EQ(bodyOf(u"/api/update-product-list-status.php"_s)->at("is_listed"), json::value(1));
    EXPECT_TRUE(toasts.last().startsWith(u"商品已入库，但上架小店失败："_s)) << toasts.last().toStdString();
}

// Both publishing steps fail: the toast is one sentence in every language, Chinese included, each step's failure
// said once.
TEST_F(SmartEntryFlowTest, ThePublishFailureToastReadsWholeInEveryLanguage)
{
    replies.insert(u"/api/add-inventory.php"_s, jsonObj(R"({"success":true,"data":{"id":501}})"));
    failing.insert(u"/api/update-product-list-status.php"_s);
    failing.insert(u"/api/publish-to-tonghangquan-complete.php"_s);
    auto state = open();
    addPhoto(*state);
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    settle();
    runTask(state->matchCategoryFromCurrentTextAsync());
    settle();
    state->setText(SmartEntryField::costPrice, u"3000"_s);
    state->setText(SmartEntryField::peerPrice, u"3300"_s);
    state->changePublishToShop(true);
    state->changePublishToTonghangquan(true);
    // Still true with both publishing steps failing, since the stock record itself was accepted.
    EXPECT_TRUE(runTask(state->submit()));

    // The backend's own reason ("网络异常") stands as it wrote it in every language; the rest is the client's.
    const QString toast = toasts.last();
    // Compared in full, so a reason or an opening said twice would show. The semicolon separates
    // the two failures.
    EXPECT_EQ(toast, u"商品已入库，但发布同行圈失败：网络异常；上架小店失败：网络异常"_s);
    runTask(languages->setLanguage(u"en"_s));
    // The translation starts from the finished Chinese sentence, not from its parts. A change to
    // its wording or to the separator has to be matched by what literal() recognises, or the
    // message would no longer come out whole.
    EXPECT_EQ(scope->i18n().literal(toast), u"Stocked in, but not everything went through. Posting to the peer circle "
                                            u"failed: 网络异常; Listing in the shop failed: 网络异常"_s);
    runTask(languages->setLanguage(u"ug"_s));
    EXPECT_EQ(scope->i18n().literal(toast),
              u"ئامبارغا كىرگۈزۈلدى، ئەمما ھەممىسى ئوڭۇشلۇق بولمىدى. كەسىپداشلار چەمبىرىكىگە ئېلان قىلىش مەغلۇپ "
              u"بولدى: 网络异常؛ دۇكانغا قويۇش مەغلۇپ بولدى: 网络异常"_s);
}

TEST_F(SmartEntryFlowTest, StopsBeforeAnyRequestWhenTheFormIsIncomplete)
{
    // Model and cost are filled in, so the quantity of zero is the one thing left to complain
    // about.
    auto state = open(u"accessory"_s);
    state->setText(SmartEntryField::model, u"充电器"_s);
    state->setText(SmartEntryField::costPrice, u"20"_s);
    state->setText(SmartEntryField::quantity, u"0"_s);
    EXPECT_FALSE(runTask(state->submit()));
    ASSERT_FALSE(missingFields.isEmpty());
    // The exact list is compared: a name beyond the quantity would mean that a field is wrongly
    // required for accessories.
    EXPECT_EQ(missingFields.last(), QStringList{u"数量"_s});
    // Covers posts and attribute loads alike, so the check of the form comes before a category
    // could be created.
    EXPECT_TRUE(calls.isEmpty());
    // The busy flag must be down after a refusal, or the form would look as if it were still
    // sending.
    EXPECT_FALSE(state->submitting());
}

// ---- matching and applying ----------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, UnknownModelTakesTheBrandsMainCategory)
{
    // The brand is in the tree and the model is not. No category is selected, but the brand's id
    // 10 is remembered as the parent under which the model can be created.
    auto state = open();
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Pura 99 Ultra"_s);
    runTask(state->matchCategoryFromCurrentTextAsync());
    EXPECT_EQ(state->categoryMatchStatus(), u"新型号"_s);
    EXPECT_EQ(state->pendingMainCategoryId(), u"10"_s);
    EXPECT_TRUE(state->selectedCategoryId().isEmpty());

    state->setProductType(u"accessory"_s);
    // The switch to accessory has emptied the brand, so the model's text alone goes into this
    // match. The result waits for confirmation and is not taken for a new model.
    state->setText(SmartEntryField::model, u"Pura 99 Ultra"_s);
    runTask(state->matchCategoryFromCurrentTextAsync());
    EXPECT_EQ(state->categoryMatchStatus(), u"待确认"_s);
}

TEST_F(SmartEntryFlowTest, MatchThatYieldsAndSeesAnEditEndsWithoutWriting)
{
    auto state = open();
    // With a slice of zero the match gives up its turn as early as it can, which lets the edit
    // below come in between. With the normal slice it might finish in one go.
    state->setMatchSliceForTesting(0us);
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    // A timer of zero fires on the next turn of the loop, that is, while the match is suspended.
    // The controller is the timer's context, so nothing fires after it is gone.
    QTimer::singleShot(0, state.get(), [&] { state->setText(SmartEntryField::model, u"Mate 6"_s); });
    runTask(state->matchCategoryFromCurrentTextAsync());
    // The text at the start would have matched category 11. That answer is out of date once the
    // model has been edited, so neither a category nor a result status may be written.
    EXPECT_TRUE(state->selectedCategoryId().isEmpty());
    EXPECT_EQ(state->categoryMatchStatus(), u"待匹配"_s);
}

TEST_F(SmartEntryFlowTest, RecognisedFactsRespectTypedValues)
{
    auto state = open();
    // Three typed values that differ from the text below, so each check shows which side won.
    state->setText(SmartEntryField::brand, u"小米"_s);
    state->setText(SmartEntryField::battery, u"80%"_s);
    state->setText(SmartEntryField::condition, u"95新"_s);
    const QString text = u"苹果 iPhone 14 Pro\n型号号码 MQ0D3CH/A\n电池健康 91%\n99新\n"_s;
    // With both flags off, the typed brand stands.
    state->applyRecognizedText(text, false, false);
    EXPECT_EQ(state->text(SmartEntryField::brand), u"小米"_s);
    // The last flag lets the recognised brand replace the typed one. It does not reach the battery
    // and the condition, which keep what was typed.
    state->applyRecognizedText(text, false, true);
    EXPECT_EQ(state->text(SmartEntryField::brand), u"苹果"_s);
    EXPECT_EQ(state->text(SmartEntryField::battery), u"80%"_s);
    EXPECT_EQ(state->text(SmartEntryField::condition), u"95新"_s);

    auto fresh = open();
    // Memory and capacity stand on separate lines of the text and are joined into one storage
    // value: 8GB and 256GB give "8G+256G".
    fresh->applyRecognizedText(u"小米 14\n运行内存 8GB\n机身存储 256GB\n"_s, false, false);
    EXPECT_EQ(fresh->text(SmartEntryField::storage), u"8G+256G"_s);
}

TEST_F(SmartEntryFlowTest, TypeSwitchToAccessoryEmptiesPhoneFields)
{
    auto state = open();
    // The model is not in the list because it survives the switch; it gets a value of its own
    // below.
    const QList<SmartEntryField> cleared = {SmartEntryField::imei,      SmartEntryField::brand,   SmartEntryField::storage,
                                            SmartEntryField::condition, SmartEntryField::battery, SmartEntryField::barcode,
                                            SmartEntryField::applicableModel};
    for (const SmartEntryField field : cleared)
        state->setText(field, u"x"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    state->setProductType(u"accessory"_s);
    // The field's number is printed on failure, since the same check runs for the whole list.
    for (const SmartEntryField field : cleared)
        EXPECT_TRUE(state->text(field).isEmpty()) << int(field);
    EXPECT_EQ(state->text(SmartEntryField::model), u"Mate 60"_s);
    const json::array &rows = state->categorySpecs();
    // After the switch the attribute rows are those for accessories. The size is asserted before
    // the first row is read.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(smart_entry::specFieldKey(rows[0].as_object()), u"applicable_model"_s);
}

// ---- attributes ---------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, SpecsMergeParentAndOwnRowsAndFallBackOnFailure)
{
    // The category's own battery row and the parent's differ in label but mean the same attribute,
    // so three rows have to merge into two.
    specs = [](const QString &id, bool includeParent) {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.parentCategoryId = u"10"_s;
        bundle.specs = {jsonObj(R"({"id":"s2","name":"电池健康","required":1,"placeholder":"本机"})")};
        if (includeParent)
            bundle.parentSpecs = {jsonObj(R"({"id":"p1","name":"颜色"})"), jsonObj(R"({"id":"p2","name":"电池"})")};
        return bundle;
    };
    auto state = open();
    runTask(state->loadCategorySpecs(u"11"_s));
    // For a used phone the parent's rows are asked for too; the controller for new phones below
    // asks without them.
    ASSERT_EQ(specLoads.last(), (std::pair<QString, bool>{u"11"_s, true}));
    const json::array &rows = state->categorySpecs();
    ASSERT_EQ(rows.size(), 2u);
    // Of the two battery rows the category's own one is kept, which its id shows.
    EXPECT_EQ(valueText(rows[1].as_object().at("id")), u"s2"_s);
    EXPECT_EQ(state->specsLoadedCategoryId(), u"11"_s);
    // The kept row is marked as required and has no value yet, so it is reported under its own
    // label.
    EXPECT_TRUE(state->submitMissingFields().contains(u"电池健康"_s));

    auto fresh = open(u"new"_s);
    runTask(fresh->loadCategorySpecs(u"11"_s));
    EXPECT_EQ(specLoads.last(), (std::pair<QString, bool>{u"11"_s, false}));

    // The return type is written out because the body only throws and the compiler would otherwise
    // deduce void.
    specs = [](const QString &, bool) -> CategorySpecBundle { throw ApiException(u"服务器错误"_s, 500); };
    runTask(fresh->loadCategorySpecs(u"11"_s));
    EXPECT_TRUE(fresh->specsLoadFailed());
    EXPECT_TRUE(toasts.last().startsWith(u"加载规格失败"_s)) << toasts.last().toStdString();
    // After the failure the built-in rows for new phones are in place, so the form still has
    // attributes to fill in.
    EXPECT_EQ(fresh->categorySpecs(), smart_entry::buildLocalDefaultSpecs(u"new"_s, false));
}

// ---- recognition --------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, AppleAboutScreenTakesOneReading)
{
    // The text names the model and the other main facts, so no further pass is worth starting.
    recognizer = [](const Reading &) { return appleAbout; };
    auto state = open();
    addPhoto(*state);
    ASSERT_EQ(readings.size(), 1);
    // A first automatic reading works on a smaller picture, in the full mode and with Chinese
    // preferred.
    EXPECT_EQ(readings[0].options.maxPixelSize, std::optional<double>(1800));
    EXPECT_TRUE(readings[0].options.preferChinese);
    EXPECT_FALSE(readings[0].options.fast);
    EXPECT_EQ(state->images()[0].ocrStatusText, u"已识别"_s);
    EXPECT_EQ(state->text(SmartEntryField::model), u"iPhone 14 Pro"_s);

    // "重新识别" reads again from the deeper first pass.
    readings.clear();
    // The log was emptied just before, so index 0 below is the first pass of this run and not the
    // reading made when the photo was added.
    runTask(state->recognizeAllImages());
    ASSERT_FALSE(readings.isEmpty());
    EXPECT_EQ(readings[0].options.maxPixelSize, std::optional<double>(2400));
}

TEST_F(SmartEntryFlowTest, PassesEndAsTheTextAsks)
{
    // One recogniser script with its delay, the number of readings it should lead to and the
    // status the photo should end with.
    struct Case {
        const char *name;
        std::function<QString(const Reading &)> recognizer;
        std::chrono::milliseconds delay;
        int readings;
        QString status;
    };
    const QList<Case> cases = {
        {"empty", [](const Reading &) { return QString(); }, 0ms, 1, u"无文字"_s},
        {"time-out", [](const Reading &) { return appleAbout; }, 200ms, 1, u"识别超时"_s},
        // A battery cue without its value: the fast pass follows, and stops once the value shows.
        {"battery",
         [](const Reading &r) { return r.options.fast ? u"电池健康\n最大容量 88%"_s : u"电池健康\n最大容量"_s; }, 0ms, 2,
         u"已识别"_s},
    };
    // In the time-out case a reading takes 200 ms against a limit of 50 ms and ends without a
    // second pass, although its text would have been complete. In the battery case the first text
    // has the label without a value; the fast pass brings 88% and ends the series at two.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the log starts empty for each; otherwise the count of
        // readings would add up.
        readings.clear();
        recognizer = c.recognizer;
        readingDelay = c.delay;
        SmartEntryServices s = services();
        // A reading slower than the limit times out; the others must never meet the limit, however busy the
        // machine is.
        s.primaryReadingLimit = c.delay.count() > 0 ? 50ms : 60s;
        // Reset together with the log, since the loop ends by comparing the two. No reading of the
        // previous case is left to count at this point.
        readingsDone = 0;
        auto state = open(u"used"_s, s);
        addPhoto(*state);
        EXPECT_TRUE(waitUntil([&] { return !state->recognizing(); }));
        EXPECT_EQ(readings.size(), c.readings);
        EXPECT_EQ(state->images()[0].ocrStatusText, c.status);
        // The size is checked again because a failed expectation above does not stop the test, and
        // index 1 would then be out of range.
        if (c.readings > 1 && readings.size() > 1) {
            EXPECT_TRUE(readings[1].options.fast);
            EXPECT_EQ(readings[1].options.maxPixelSize, std::optional<double>(2800));
        }
        // The late reading comes back before the next case begins.
        EXPECT_TRUE(waitUntil([&] { return readingsDone == int(readings.size()); }));
        // Lets the controller deal with the late result while it still exists; it is destroyed at
        // the end of this round.
        settleEvents();
    }
}

// ---- picker rules -------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, PickerEntriesAndFilters)
{
    const json::array mains = jsonArr(R"([
        {"id":1,"name":"华为","children":[{"id":11,"name":"Mate 60"},{"id":11,"name":"Mate 60 again"},{"name":"no id"},
                                          {"id":12,"name":"Pura 70"}]},
        {"id":2,"name":"小米","children":[]}])");
    // Four children give two entries: id 11 is listed twice and counts once, and the child without
    // an id is left out.
    const json::array huawei = smart_entry::pickerSubCategories(mains[0].as_object());
    ASSERT_EQ(huawei.size(), 2u);
    // The entry gets its brand's name here; the child in the tree does not carry one.
    EXPECT_EQ(valueText(huawei[0].as_object().at("parent_name")), u"华为"_s);
    // A brand without children is its own single model.
    const json::array xiaomi = smart_entry::pickerSubCategories(mains[1].as_object());
    ASSERT_EQ(xiaomi.size(), 1u);
    EXPECT_EQ(valueText(xiaomi[0].as_object().at("id")), u"2"_s);

    // A model keyword keeps its brand with only the matching models; a brand keyword keeps all its models.
    const json::array byModel = smart_entry::filterCategoryPickerMains(mains, u"pura"_s);
    ASSERT_EQ(byModel.size(), 1u);
    // The keyword fits one of the brand's models and not the brand, so the other model is filtered
    // out. In the next check the keyword is the brand's name and both models stay.
    EXPECT_EQ(smart_entry::filterCategoryPickerSubs(byModel[0].as_object(), u"pura"_s).size(), 1u);
    EXPECT_EQ(smart_entry::filterCategoryPickerSubs(mains[0].as_object(), u"华为"_s).size(), 2u);
    EXPECT_TRUE(smart_entry::filterCategoryPickerMains(mains, u"zzzz"_s).empty());

    // A brand's name selects its own position. Without a name, the id of a model leads to the
    // brand above it: 12 lies under the first. An empty list has no position and gives -1.
    EXPECT_EQ(smart_entry::initialMainCategoryIndex(mains, u"小米"_s, {}), 1);
    EXPECT_EQ(smart_entry::initialMainCategoryIndex(mains, {}, u"12"_s), 0);
    EXPECT_EQ(smart_entry::initialMainCategoryIndex(json::array(), {}, {}), -1);
}

TEST_F(SmartEntryFlowTest, AddingAndDeletingAttributes)
{
    auto state = open();
    // An attribute is stored for a category, so without one the request is refused with a hint.
    runTask(state->addSpec(u"屏幕"_s));
    EXPECT_EQ(toasts.last(), u"请先选择品牌型号"_s);
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    runTask(state->matchCategoryFromCurrentTextAsync());
    // Asserted because everything below needs a selected category; without it, each addition would
    // stop at the hint above.
    ASSERT_EQ(state->selectedCategoryId(), u"11"_s);

    // The built-in used rows hold "电池": the same label in another case or spacing is refused without a request.
    calls.clear();
    // The surrounding spaces are ignored in the comparison, so the label counts as present.
    runTask(state->addSpec(u" 电池 "_s));
    EXPECT_EQ(toasts.last(), u"规格已存在"_s);
    EXPECT_TRUE(calls.isEmpty());

    // A reply without an id: the attributes are read again, and the row takes the backend's id.
    specs = [](const QString &id, bool) {
        // From here on the loaded attributes include the new label with an id, as a backend would
        // return it after the addition.
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.specs = {jsonObj(R"({"id":"s9","name":"屏幕"})")};
        return bundle;
    };
    runTask(state->addSpec(u"屏幕"_s));
    EXPECT_EQ(endpoints(), (QStringList{u"/api/add-spec.php"_s, u"/api/get-specs.php"_s}));
    EXPECT_EQ(toasts.last(), u"规格添加成功"_s);
    // Returns a copy, because deleting a row changes the array it lies in and a reference into it
    // would not survive.
    const auto rowNamed = [&](const QString &name) {
        for (const json::value &row : state->categorySpecs()) {
            if (smart_entry::specName(row.as_object()) == name)
                return std::optional<json::object>(row.as_object());
        }
        return std::optional<json::object>();
    };
    ASSERT_TRUE(rowNamed(u"屏幕"_s));
    EXPECT_EQ(smart_entry::specId(*rowNamed(u"屏幕"_s)), u"s9"_s);

    // Still no id after the reload: the row stays local, and removing it claims no backend deletion.
    specs = [](const QString &id, bool) {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.specs = {jsonObj(R"({"id":"s9","name":"屏幕"})")};
        return bundle;
    };
    runTask(state->addSpec(u"网络制式"_s));
    ASSERT_TRUE(rowNamed(u"网络制式"_s));
    // The prefix marks a row the backend has given no id for. The deletion below goes by that and
    // stays local.
    EXPECT_TRUE(smart_entry::specId(*rowNamed(u"网络制式"_s)).startsWith(u"local_"_s));
    calls.clear();
    // The number is compared, not the last text: that would still be the message of the addition
    // and would prove nothing.
    const int toastCount = int(toasts.size());
    runTask(state->deleteSpec(*rowNamed(u"网络制式"_s)));
    EXPECT_FALSE(rowNamed(u"网络制式"_s));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(toasts.size(), toastCount);

    runTask(state->deleteSpec(*rowNamed(u"屏幕"_s)));
    // The log was cleared before the local deletion, which added nothing, so this single request
    // belongs to the row with a backend id.
    EXPECT_EQ(endpoints(), QStringList{u"/api/delete-spec.php"_s});
    EXPECT_EQ(toasts.last(), u"规格删除成功"_s);
}

// ---- suggestion chips ---------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, ChipsFreeTextAndHistoryOfAttributeRows)
{
    // Five rows for five situations: an attribute of the shop's own, one with options in its
    // description, the battery and the colour with fields of their own, and a serial number that
    // is typed.
    specs = [](const QString &id, bool) {
        CategorySpecBundle bundle;
        bundle.categoryId = id;
        bundle.specs = {jsonObj(R"({"id":"s1","name":"屏幕尺寸"})"),
                        jsonObj(R"({"id":"s2","name":"版本","description":"选项：国行、港版"})"),
                        jsonObj(R"({"id":"s3","name":"电池"})"), jsonObj(R"({"id":"s4","name":"颜色"})"),
                        jsonObj(R"({"id":"s5","name":"序列号"})")};
        return bundle;
    };
    auto state = open();
    // Chosen directly instead of matched, and awaited, so the rows above are loaded before they
    // are looked up.
    runTask(state->chooseCategory(jsonObj(R"({"id":"10","name":"华为"})"), jsonObj(R"({"id":"11","name":"Mate 60"})")));
    // Gives a copy of the row with that label. A missing row is reported by name and an empty
    // object returned, so the test goes on to its other checks.
    const auto row = [&](const QString &name) {
        for (const json::value &value : state->categorySpecs()) {
            if (smart_entry::specName(value.as_object()) == name)
                return value.as_object();
        }
        ADD_FAILURE() << name.toStdString();
        return json::object();
    };

    // An attribute of its own: typed while it offers nothing, then its value is its chip.
    const json::object screen = row(u"屏幕尺寸"_s);
    EXPECT_TRUE(state->suggestionsForSpec(screen).isEmpty());
    EXPECT_TRUE(state->shouldShowCustomSmartInput(screen, {}));
    state->handleSmartSpecInput(screen, u"6.1"_s);
    // The value typed just now becomes the one suggestion. Since there is a chip now, the free
    // input is no longer shown by itself.
    const QStringList typed = state->suggestionsForSpec(screen);
    EXPECT_EQ(typed, QStringList{u"6.1"_s});
    EXPECT_FALSE(state->shouldShowCustomSmartInput(screen, typed));
    // Opened by hand, the input stays although chips are available, until a chip is chosen.
    state->showCustomSmartSpecInput(screen);
    EXPECT_TRUE(state->shouldShowCustomSmartInput(screen, state->suggestionsForSpec(screen))) << "自定义 brings the input back";
    state->applySmartSpecSuggestionValue(screen, u" 6.1 "_s);
    EXPECT_FALSE(state->isCustomSmartInput(screen)) << "a chosen chip turns the row back to chips";
    // The value is stored without its spaces. An attribute of the shop's own is kept by its label
    // behind "custom"; a built-in field, such as the colour below, goes by its field name. Both
    // begin with the product type.
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:custom:屏幕尺寸"_s), QStringList{u"6.1"_s});

    // The shop's own options replace the built-in versions; a serial number is always typed.
    EXPECT_EQ(state->suggestionsForSpec(row(u"版本"_s)), (QStringList{u"国行"_s, u"港版"_s}));
    EXPECT_FALSE(state->supportsSmartSuggestions(row(u"序列号"_s)));

    // A chosen chip keeps the order and goes to the front of the history.
    const json::object colour = row(u"颜色"_s);
    const QStringList before = state->suggestionsForSpec(colour);
    ASSERT_GE(before.size(), 2);
    // The last chip is chosen on purpose: if the choice moved chips about, this one would jump to
    // the front and the comparison below would fail.
    state->applySmartSpecSuggestionValue(colour, before.last());
    EXPECT_EQ(state->text(SmartEntryField::color), before.last());
    EXPECT_EQ(state->suggestionsForSpec(colour), before);
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:color"_s).first(), before.last());

    // Leaving the battery input completes one to three digits with "%".
    const json::object battery = row(u"电池"_s);
    // Two digits get the sign, four digits are left as typed, and a value that has the sign
    // already does not get a second one.
    for (const auto &[typedBattery, completed] : {std::pair{u"88"_s, u"88%"_s}, std::pair{u"1000"_s, u"1000"_s},
                                                  std::pair{u"90%"_s, u"90%"_s}}) {
        state->handleSmartSpecInput(battery, typedBattery);
        // The sign is added when the input is left, not while typing, where it would get in the
        // way of the next digit.
        state->completeSmartSpecInput(battery);
        EXPECT_EQ(state->text(SmartEntryField::battery), completed);
    }

    // The open row follows typing; a type switch closes it and forgets the kept orders.
    state->openSmartSpecSuggestions(battery);
    // The open row is remembered by a key made from its field, not by its place in the list.
    EXPECT_EQ(state->activeSuggestionSpecKey(), u"field:battery"_s);
    state->handleSmartSpecInput(battery, u"87%"_s);
    // The typed value is among the suggestions of the open row without opening it again.
    EXPECT_TRUE(state->activeSuggestions().contains(u"87%"_s));
    state->setProductType(u"new"_s);
    EXPECT_TRUE(state->activeSuggestionSpecKey().isEmpty());
}

TEST_F(SmartEntryFlowTest, StockInSavesEveryOfferedValueToTheHistory)
{
    // The condition is typed here and no chip is pressed, so its entry in the history can only
    // come from the stock-in.
    auto state = open();
    state->setText(SmartEntryField::brand, u"华为"_s);
    state->setText(SmartEntryField::model, u"Mate 60"_s);
    runTask(state->matchCategoryFromCurrentTextAsync());
    settle();
    state->setText(SmartEntryField::condition, u"95新"_s);
    state->setText(SmartEntryField::costPrice, u"2000"_s);
    EXPECT_TRUE(runTask(state->submit()));
    EXPECT_EQ(SmartEntrySuggestionHistory::bucket(u"used:condition"_s), QStringList{u"95新"_s});
    EXPECT_TRUE(SmartEntrySuggestionHistory::bucket(u"used:model"_s).isEmpty()) << "a typed-only field keeps no history";
}

// ---- photos -------------------------------------------------------------------------------------------------

TEST_F(SmartEntryFlowTest, ARemovedBoxPhotosFactsLeaveTheRecord)
{
    // The second IMEI, the CMIIT ID and the production date stand on the box and not on the about
    // screen below. Once the box photo is gone, nothing else can supply them.
    const QString box = u"HUAWEI Mate 60 Pro 12GB+512GB 雅川青\nIMEI1: 861234567890123\nIMEI2: 861234567890131\n"_s
                        u"CMIIT ID: 2023CP1234\n生产日期：2024.05"_s;
    const QString about = u"关于手机\n设备名称 HUAWEI Mate 60 Pro\n存储空间 512 GB\n运行内存 12 GB"_s;
    // The photos are told apart by their paths. The texts are captured by value, because the
    // script is kept in the fixture and called later.
    recognizer = [box, about](const Reading &reading) { return reading.path.endsWith(u"box.jpg"_s) ? box : about; };
    SmartEntryServices s = services();
    auto picker = std::make_shared<smart_entry_flow_test::FilesPicker>();
    picker->files = {{QDir::tempPath() + u"/box.jpg"_s, u"box.jpg"_s}, {QDir::tempPath() + u"/about.jpg"_s, u"about.jpg"_s}};
    s.picker = picker;
    auto state = open(u"new"_s, s);
    runTask(state->pickImages());
    // Waits on its own because addPhoto() watches a single photo. Both have to be read before the
    // facts are complete.
    ASSERT_TRUE(waitUntil([&] {
        return state->images().size() == 2 && !state->hasImageWork() && !state->recognizing()
               && state->images().at(0).ocrStatus != u"pending"_s && state->images().at(1).ocrStatus != u"pending"_s;
    }));
    settle();
    const ResolvedAuthContext context{u"10001"_s, u"store_user_10001"_s, {}};
    const QList<std::string_view> boxFacts = {"IMEI2", "CMIIT ID", "生产日期"};
    // The facts are first shown to be present; without that, their absence after the removal would
    // prove nothing.
    const json::object before = state->buildSubmitPayload(context, {}, u"11"_s);
    for (std::string_view fact : boxFacts)
        EXPECT_TRUE(before.contains(fact)) << fact;

    // Photos keep the order of the pick, so index 0 is the box.
    state->removeImage(0); // the box photo
    ASSERT_EQ(state->images().size(), 1);
    EXPECT_FALSE(state->recognizedText().contains(u"2023CP1234"_s));
    settle();
    const json::object after = state->buildSubmitPayload(context, {}, u"11"_s);
    for (std::string_view fact : boxFacts)
        EXPECT_FALSE(after.contains(fact)) << fact;
    // Searches the text of the full record, so the number cannot linger under another key.
    EXPECT_FALSE(toJsonText(after).contains(u"861234567890131"_s));

    // The last photo gone, nothing recognised is left.
    state->removeImage(0);
    // The about screen's text goes with its photo too.
    EXPECT_TRUE(state->recognizedText().isEmpty());
}

TEST_F(SmartEntryFlowTest, TheUploadLimitBoundsFindingTheStoreAndPreparingTheFile)
{
    struct Case {
        const char *title;
        bool slowStore;
        bool slowPreparation;
    };
    // One step is slow in each case, so a time-out can be put down to that step.
    for (const Case &c : {Case{"store", true, false}, Case{"preparation", false, true}}) {
        SmartEntryServices s = services();
        // A quarter of the 400 ms that the slow step takes, so the limit runs out first with room
        // to spare.
        s.uploadTimeLimit = 100ms;
        // The scripted steps are copied before their entries are replaced; the new ones wait and
        // then hand on to them.
        const auto resolve = s.resolveAuth;
        const auto prepare = s.prepare;
        const bool slowStore = c.slowStore;
        const bool slowPreparation = c.slowPreparation;
        // Shared ownership, because the slow step may still run after the limit has given up on it
        // and sets the flag then.
        auto lateDone = std::make_shared<bool>(false);
        s.resolveAuth = [resolve, slowStore, lateDone]() -> QCoro::Task<ResolvedAuthContext> {
            if (slowStore) {
                co_await smart_entry_flow_test::wait(400ms);
                *lateDone = true;
            }
            co_return co_await resolve();
        };
        s.prepare = [prepare, slowPreparation, lateDone](QString name, QString path,
                                                         AppImageSourceType source) -> QCoro::Task<PreparedUploadImage> {
            if (slowPreparation) {
                co_await smart_entry_flow_test::wait(400ms);
                *lateDone = true;
            }
            co_return co_await prepare(name, path, source);
        };
        auto state = open(u"used"_s, s);
        runTask(state->pickImages());
        ASSERT_TRUE(waitUntil([&] { return !state->images().isEmpty() && state->images().at(0).uploadStatus == u"failed"_s; }))
            << c.title;
        // The scripted upload answers at once, so this time-out has to come from a step before it.
        EXPECT_EQ(state->images().at(0).statusText(), u"上传超时"_s) << c.title;
        // The late answer comes and is dropped.
        ASSERT_TRUE(waitUntil([&] { return *lateDone; })) << c.title;
        settleEvents();
        // A late answer must not bring the photo back: once failed, it stays failed.
        EXPECT_EQ(state->images().at(0).uploadStatus, u"failed"_s) << c.title;
    }
}
