// Category maintenance of smart stock-in over a fake network: the add, update and delete requests, the page's tree
// and selection following in place, and the failures that leave everything as it was.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/network/api_exception.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"
#include "support/async_test.h"
#include "support/widget_fixture.h"

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_category_maintenance_test {

// Runs SmartEntryController on fake services held in memory and follows each category edit from
// the request body to the resulting tree. The fixture's open builds the controller and loads the
// tree once through the fake get; saving and deleting then go through the fake post, which records
// the call before it answers or throws. The fakes read the fixture's store id, replies and failing
// endpoints at call time, so a test can change them after open. The fixture's own tree is not
// altered by a post, so whatever changes in the controller's tree was done locally.
struct Call {
    QString endpoint;
    json::object body;
};

class Fixture : public WidgetFixture
{
protected:
    // 华为 (10) with Mate 60 (11) and P60 (12); 小米 (20) without models.
    json::array tree = json::parse(R"([{"id":10,"name":"华为","for_new_phone":0,"children":[{"id":11,"name":"Mate 60"},
        {"id":12,"name":"P60"}]},{"id":20,"name":"小米","for_new_phone":0,"children":[]}])")
                           .as_array();
    QList<Call> calls;
    // Replies are looked up by endpoint and stay until replaced. An endpoint without an entry
    // answers with a bare success, which is all the delete tests need.
    QHash<QString, json::object> replies;
    QSet<QString> failing;
    QStringList cleared;
    QStringList toasts;
    // Handed out afresh at each login lookup; clearing it plays a login without a store.
    QString storeId = u"store_user_10001"_s;

    // The fakes capture the fixture, so the controller must not outlive it. Tests keep it in a
    // local variable, which is gone before the fixture is destroyed.
    std::unique_ptr<SmartEntryController> open(const QString &type = u"used"_s)
    {
        SmartEntryServices s;
        s.resolveAuth = [this]() -> QCoro::Task<ResolvedAuthContext> {
            co_return ResolvedAuthContext{u"10001"_s, storeId, {}};
        };
        s.get = [this](QString, ApiGetOptions) -> QCoro::Task<json::object> {
            json::object reply;
            reply["data"] = tree;
            co_return reply;
        };
        s.post = [this](QString endpoint, json::object body) -> QCoro::Task<json::object> {
            // Recorded before the failure check, so a request that is refused still shows up in
            // calls, and an empty list proves that nothing was sent.
            calls.append({endpoint, body});
            if (failing.contains(endpoint))
                throw ApiException(u"名称已存在"_s, 400);
            co_return replies.value(endpoint, jsonObj(R"({"success":true})"));
        };
        // The bundle carries only the requested id, so a category can be chosen without any spec
        // data.
        s.fetchSpecs = [](QString id, QString, QString, bool, ApiReadOwner) -> QCoro::Task<CategorySpecBundle> {
            CategorySpecBundle bundle;
            bundle.categoryId = id;
            co_return bundle;
        };
        s.clearCache = [this](QString pattern) { cleared.append(pattern); };
        s.canAddInventory = [] { return true; };
        s.canSell = [] { return true; };
        auto state = std::make_unique<SmartEntryController>(std::move(s), type);
        // The controller is also the context of the connection, so the lambda is dropped together
        // with it.
        QObject::connect(state.get(), &SmartEntryController::toastRequested, state.get(),
                         [this](const QString &message) { toasts.append(message); });
        // The tree is loaded before the controller is handed out; the tests look up brands in it
        // straight away.
        runTask(state->loadOptions());
        return state;
    }

    // A Boost.JSON object iterates in insertion order, so these lists pin the order of the fields
    // as well as their presence. The length is passed because the key is a view.
    static QStringList keysOf(const json::object &body)
    {
        QStringList keys;
        for (const auto &entry : body)
            keys.append(QString::fromUtf8(entry.key().data(), qsizetype(entry.key().size())));
        return keys;
    }

    static QStringList namesOf(const json::array &records)
    {
        QStringList names;
        for (const json::value &record : records)
            names.append(valueText(record.as_object().if_contains("name")));
        return names;
    }

    // Ids are compared as text, so the number 10 in the tree matches "10". The result is a copy:
    // it does not follow later edits and has to be fetched again. An unknown id gives an empty
    // object, on which at() throws.
    static json::object brand(const SmartEntryController &state, const QString &id)
    {
        for (const json::value &record : state.categories())
            if (valueText(record.as_object().if_contains("id")) == id)
                return record.as_object();
        return {};
    }

    static json::object record(std::string_view text) { return json::parse(text).as_object(); }
};

} // namespace smart_entry_category_maintenance_test
} // namespace

using SmartEntryCategoryMaintenanceTest = smart_entry_category_maintenance_test::Fixture;

TEST_F(SmartEntryCategoryMaintenanceTest, ReplyRecordIsDataCategoryElseDataElseTheReply)
{
    const auto recordOf = [](std::string_view reply) {
        return json::serialize(SmartEntryController::categoryReplyRecord(json::parse(reply).as_object()));
    };
    EXPECT_EQ(recordOf(R"({"success":true,"data":{"category":{"id":5,"name":"A"}}})"), R"({"id":5,"name":"A"})");
    EXPECT_EQ(recordOf(R"({"success":true,"data":{"id":6}})"), R"({"id":6})");
    // Falling back to the whole reply keeps category_id within reach for replies that have no data
    // part.
    EXPECT_EQ(recordOf(R"({"success":true,"category_id":7})"), R"({"success":true,"category_id":7})");
}

TEST_F(SmartEntryCategoryMaintenanceTest, AddingABrandThenAModelFollowsInTheTreeWithoutAReload)
{
    auto state = open();
    replies[u"/api/add-category.php"_s] = record(R"({"success":true,"data":{"category":{"id":77,"name":"荣耀"}}})");
    // The arguments are the category being edited (empty when adding), whether this is an edit,
    // whether it is a model, the new name and, for a model, its brand.
    const auto brandSaved = runTask(state->savePickerCategory({}, false, false, u" 荣耀 "_s));
    ASSERT_TRUE(brandSaved);
    ASSERT_EQ(calls.size(), 1);
    // A new brand has no id and no parent, so neither field is sent.
    EXPECT_EQ(keysOf(calls[0].body),
              (QStringList{u"name"_s, u"description"_s, u"store_id"_s, u"entry_type"_s, u"for_new_phone"_s}));
    EXPECT_EQ(valueText(calls[0].body.at("name")), u"荣耀"_s);
    EXPECT_EQ(valueText(calls[0].body.at("entry_type")), u"used"_s);
    // Both cached category lists are dropped, since either one could otherwise bring back the list
    // from before the change.
    EXPECT_EQ(cleared, (QStringList{u"/api/get-categories.php"_s, u"/api/get-available-categories.php"_s}));
    // Appended last with no models; the picker shows it (as its own only model).
    EXPECT_EQ(namesOf(state->categories()), (QStringList{u"华为"_s, u"小米"_s, u"荣耀"_s}));
    EXPECT_TRUE(smart_entry::categoryChildren(brand(*state, u"77"_s)).empty());
    EXPECT_EQ(namesOf(state->selectableMainCategoriesForCurrentType()).last(), u"荣耀"_s);
    EXPECT_EQ(toasts.last(), u"添加成功"_s);

    // A model: the reply names it by category_id only; parent_id goes last.
    replies[u"/api/add-category.php"_s] = record(R"({"success":true,"category_id":78})");
    const auto modelSaved = runTask(state->savePickerCategory({}, false, true, u"Magic 6"_s, brand(*state, u"77"_s)));
    ASSERT_TRUE(modelSaved);
    EXPECT_EQ(keysOf(calls[1].body).last(), u"parent_id"_s);
    EXPECT_EQ(valueText(calls[1].body.at("parent_id")), u"77"_s);
    // Fetched again because the brand passed to the save was a copy from before the model existed.
    // The parent's name comes from that brand, as the reply holds nothing but the id.
    const json::array children = smart_entry::categoryChildren(brand(*state, u"77"_s));
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(valueText(children[0].as_object().at("id")), u"78"_s);
    EXPECT_EQ(valueText(children[0].as_object().at("parent_name")), u"荣耀"_s);
    // The flat list has to follow along with the tree, or lookups by id would miss the new model.
    EXPECT_TRUE(smart_entry::findCategoryById(state->flatCategories(), u"78"_s).has_value());

    // The same id again updates that model in place.
    replies[u"/api/add-category.php"_s] = record(R"({"success":true,"data":{"id":78,"name":"Magic 6 Pro"}})");
    // The edit flag is still false here. The match is made on id 78 alone, which is why one model
    // remains and not two.
    ASSERT_TRUE(runTask(state->savePickerCategory({}, false, true, u"Magic 6 Pro"_s, brand(*state, u"77"_s))));
    EXPECT_EQ(namesOf(smart_entry::categoryChildren(brand(*state, u"77"_s))), QStringList{u"Magic 6 Pro"_s});
}

TEST_F(SmartEntryCategoryMaintenanceTest, AModelOfABrandTheTreeLacksBringsACopyOfThatBrand)
{
    auto state = open(u"accessory"_s);
    // The reply gives only an id, so the name that appears in the tree is the one typed in.
    replies[u"/api/add-category.php"_s] = record(R"({"data":{"id":91}})");
    // The loaded tree holds brands 10 and 20 only. Without a copy of brand 90 the new model would
    // have no parent to sit under.
    const json::object outside = record(R"({"id":90,"name":"手机配件","is_accessory":1,"children":[]})");
    ASSERT_TRUE(runTask(state->savePickerCategory({}, false, true, u"数据线"_s, outside)));
    const json::object body = calls.last().body;
    EXPECT_EQ(valueText(body.at("entry_type")), u"accessory"_s);
    EXPECT_EQ(valueText(body.at("is_accessory")), u"1"_s);
    EXPECT_EQ(namesOf(smart_entry::categoryChildren(brand(*state, u"90"_s))), QStringList{u"数据线"_s});
}

TEST_F(SmartEntryCategoryMaintenanceTest, RenamesCarryIntoTheSelectionAndOnlyAnUnchangedBrandField)
{
    auto state = open();
    // Chooses Mate 60 (11) under 华为 (10). The leaf is built from the model and its brand together,
    // which is how the selection comes to know its parent.
    runTask(state->chooseCategory(brand(*state, u"10"_s), SmartEntryController::categoryLeaf(
                                                             smart_entry::categoryChildren(brand(*state, u"10"_s))[0].as_object(),
                                                             brand(*state, u"10"_s))));
    ASSERT_EQ(state->selectedCategoryId(), u"11"_s);

    // Renaming another model leaves the selection alone; the update body has no parent or entry type.
    replies[u"/api/update-category.php"_s] = record(R"({"success":true})");
    ASSERT_TRUE(runTask(state->savePickerCategory(record(R"({"id":"12","name":"P60"})"), true, true, u"P60 Pro"_s,
                                                  brand(*state, u"10"_s))));
    EXPECT_EQ(keysOf(calls.last().body),
              (QStringList{u"id"_s, u"name"_s, u"description"_s, u"store_id"_s, u"for_new_phone"_s}));
    EXPECT_EQ(valueText(calls.last().body.at("id")), u"12"_s) << "a reply without an id keeps the edited one";
    // The edit was on model 12 while 11 is selected, so the selection keeps its name.
    EXPECT_EQ(state->selectedCategoryName(), u"Mate 60"_s);
    EXPECT_EQ(toasts.last(), u"保存成功"_s);

    // The selected model: its name reaches the selection and the model field.
    ASSERT_TRUE(runTask(state->savePickerCategory(record(R"({"id":"11","name":"Mate 60"})"), true, true, u"Mate 60E"_s,
                                                  brand(*state, u"10"_s))));
    EXPECT_EQ(state->selectedCategoryName(), u"Mate 60E"_s);
    EXPECT_EQ(state->text(SmartEntryField::model), u"Mate 60E"_s);

    // The selected brand: the brand field follows only while it still shows the old name.
    state->setText(SmartEntryField::brand, u"Huawei"_s);
    ASSERT_TRUE(runTask(state->savePickerCategory(brand(*state, u"10"_s), true, false, u"华为手机"_s)));
    EXPECT_EQ(state->selectedParentName(), u"华为手机"_s);
    // The field holds the display form of a brand, so the expected text goes through the same
    // normalization instead of being the raw name.
    EXPECT_EQ(state->text(SmartEntryField::brand), smart_entry::normalizeBrandDisplay(u"华为手机"_s))
        << "\"Huawei\" is the old brand by its name key";
    EXPECT_EQ(valueText(brand(*state, u"10"_s).at("name")), u"华为手机"_s);
    // The update reply is a bare success without children, so the two models can only come from
    // the record already in the tree.
    EXPECT_EQ(smart_entry::categoryChildren(brand(*state, u"10"_s)).size(), 2u) << "a rename keeps the models";
    // This text does not match the brand's old name, so it counts as the user's own and has to
    // survive the rename.
    state->setText(SmartEntryField::brand, u"别的"_s);
    ASSERT_TRUE(runTask(state->savePickerCategory(brand(*state, u"10"_s), true, false, u"华为"_s)));
    EXPECT_EQ(state->text(SmartEntryField::brand), u"别的"_s);
}

TEST_F(SmartEntryCategoryMaintenanceTest, FailuresChangeNothing)
{
    auto state = open();
    // A full copy of the tree, compared once at the end, so a change made by any of the failures
    // below would show.
    const json::array before = state->categories();

    // Clearing the store after open takes effect because the login is looked up again for each
    // save or delete.
    storeId.clear();
    EXPECT_FALSE(runTask(state->savePickerCategory({}, false, false, u"荣耀"_s)));
    EXPECT_FALSE(runTask(state->deletePickerCategory(u"10"_s, false)));
    EXPECT_TRUE(calls.isEmpty()) << "nothing is sent without a store";
    EXPECT_EQ(toasts.last(), u"登录信息失效，请重新登录后再试"_s);
    // Restored so that each failure below has its own cause and not the missing store.
    storeId = u"store_user_10001"_s;

    EXPECT_FALSE(runTask(state->savePickerCategory({}, false, false, u"   "_s)));
    EXPECT_TRUE(calls.isEmpty()) << "a blank name sends nothing";

    failing.insert(u"/api/add-category.php"_s);
    EXPECT_FALSE(runTask(state->savePickerCategory({}, false, false, u"荣耀"_s)));
    // The toast joins the action's own prefix with the message of the exception thrown by the fake
    // post.
    EXPECT_EQ(toasts.last(), u"添加失败：名称已存在"_s);
    // The endpoint has to answer again, or the next save would fail on the exception and never get
    // to the reply without an id.
    failing.clear();

    // The backend may have created it, but without an id the tree cannot hold it.
    replies[u"/api/add-category.php"_s] = record(R"({"success":true,"data":{}})");
    EXPECT_FALSE(runTask(state->savePickerCategory({}, false, false, u"荣耀"_s)));
    EXPECT_EQ(toasts.last(), u"添加失败：接口未返回分类ID"_s);

    failing.insert(u"/api/delete-category.php"_s);
    EXPECT_FALSE(runTask(state->deletePickerCategory(u"10"_s, false)));
    EXPECT_TRUE(toasts.last().startsWith(u"删除失败"_s)) << toasts.last().toStdString();
    EXPECT_EQ(state->categories(), before);
}

TEST_F(SmartEntryCategoryMaintenanceTest, DeletingTheSelectionsBrandClearsTheChoiceButKeepsTheFields)
{
    auto state = open();
    const json::object huawei = brand(*state, u"10"_s);
    // Index 1 is P60 (12), so the selection sits on a model whose brand is deleted later on.
    runTask(state->chooseCategory(huawei, SmartEntryController::categoryLeaf(
                                              smart_entry::categoryChildren(huawei)[1].as_object(), huawei)));
    ASSERT_EQ(state->selectedCategoryId(), u"12"_s);

    // Another brand's deletion leaves the choice alone.
    ASSERT_TRUE(runTask(state->deletePickerCategory(u"20"_s, false)));
    // Only the id and the store are sent. Whether the row is a brand or a model matters to the
    // local tree and is not part of the request.
    EXPECT_EQ(keysOf(calls.last().body), (QStringList{u"id"_s, u"store_id"_s}));
    EXPECT_EQ(state->selectedCategoryId(), u"12"_s);
    EXPECT_EQ(toasts.last(), u"删除成功"_s);

    // Deleting model 12 (its own row) or brand 10 (its parent) clears it.
    ASSERT_TRUE(runTask(state->deletePickerCategory(u"10"_s, false)));
    // Brand 20 went in the step before and brand 10 goes now, so nothing is left. The flat list
    // must be empty too, which shows that models 11 and 12 left with their brand.
    EXPECT_TRUE(state->categories().empty());
    EXPECT_TRUE(state->flatCategories().empty());
    EXPECT_TRUE(state->selectedCategoryId().isEmpty());
    EXPECT_TRUE(state->selectedParentName().isEmpty());
    EXPECT_TRUE(state->categorySpecs().empty());
    // With the choice gone the match status returns to waiting, but the brand and model texts
    // below stay, so the entry does not lose what it already shows.
    EXPECT_EQ(state->categoryMatchStatus(), u"待匹配"_s);
    EXPECT_EQ(state->text(SmartEntryField::brand), u"华为"_s);
    EXPECT_EQ(state->text(SmartEntryField::model), u"P60"_s);
    EXPECT_TRUE(state->selectableMainCategoriesForCurrentType().empty());
}

TEST_F(SmartEntryCategoryMaintenanceTest, DeletingAModelRemovesOnlyThatChild)
{
    auto state = open();
    // This works on the tree alone and sends no request. The id is trimmed first, so " 11 "
    // removes Mate 60 and leaves P60 in place.
    state->deleteCategoryLocally(u" 11 "_s, true);
    EXPECT_EQ(namesOf(smart_entry::categoryChildren(brand(*state, u"10"_s))), QStringList{u"P60"_s});
    state->deleteCategoryLocally(QString(), true);
    // An empty id matches nothing, so both brands remain.
    EXPECT_EQ(state->categories().size(), 2u);
}
