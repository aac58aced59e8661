// SmartEntryController: the stock-in. Checks, the category the product goes into (created when none was chosen),
// the record posted to add-inventory, the publishing that follows and the refresh flags.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/localization/composed_sentence.h"
#include "core/network/response_parser.h"
#include "core/product/entry_category_type.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_submission {

// A stop of the submission with a sentence for the user.
class Stop : public std::exception
{
public:
    // The UTF-8 bytes are held in the exception itself, so the pointer returned by what() stays
    // valid as long as the exception lives.
    explicit Stop(QString message) : m_message(std::move(message)), m_bytes(m_message.toUtf8()) {}
    const char *what() const noexcept override { return m_bytes.constData(); }
    const QString &message() const { return m_message; }

private:
    // Has to stay declared before m_bytes: members are initialised in declaration order, and
    // m_bytes is built from m_message.
    QString m_message;
    QByteArray m_bytes;
};

// A price text without "," read as a decimal; nothing when it is none.
std::optional<double> priceOf(const QString &text)
{
    QString t = text;
    t.remove(u',');
    t = ecmaTrim(t);
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// The null stands for "not given": buildSubmitPayload drops null entries at its end, so the key is
// not sent at all.
json::value optionalText(const QString &text)
{
    return text.isEmpty() ? json::value(nullptr) : json::value(toJsonString(text));
}

// Keeps a price of 0 apart from no price: 0 is sent as a number, a missing price becomes null and
// is dropped from the payload.
json::value optionalNumber(const std::optional<double> &value)
{
    return value ? json::value(*value) : json::value(nullptr);
}

// Replies may carry the new id under different keys; the first non-empty one in this order counts.
// An empty result makes the callers stop the submission.
QString createdCategoryId(const json::object &reply)
{
    return firstNonEmptyText(reply, {"id", "category_id", "categoryId", "insert_id", "insertId"});
}

// Waits for a detached write and reports its failure as text (empty when it went through).
QCoro::Task<QString> publishOne(std::function<QCoro::Task<json::object>(QString, json::object)> post, QString endpoint,
                                json::object body, QString step)
{
    // The arguments are taken by value because the task is started first and awaited later, when
    // the caller's own objects may be gone.
    std::exception_ptr error;
    try {
        co_await post(endpoint, body);
    } catch (...) {
        error = std::current_exception();
    }
    // A failure comes back as a sentence instead of an exception, so one failed publication
    // neither hides the other nor undoes the stock-in.
    co_return error ? stepFailureSentence(step, userFacingActionErrorMessage(error, u"发布"_s)) : QString();
}

} // namespace smart_entry_submission
} // namespace

// A new or used product is a single piece, so its text is ignored and 1 is returned. For other
// types "0" and "abc" give 1, "12" gives 12 and "120000" is cut to 99999.
int normalizeSmartEntryQuantityForTesting(const QString &productType, const QString &text)
{
    if (productType == u"new"_s || productType == u"used"_s)
        return 1;
    bool ok = false;
    const qint64 value = ecmaTrim(text).toLongLong(&ok);
    return ok ? int(std::clamp<qint64>(value, 1, 99999)) : 1;
}

// Battery health is read from digits at the start of the text: "87%" gives 87, while a text that
// begins with letters gives no value. No value is different from 0 and leaves battery_health out
// of the payload.
SmartEntryOptionalSpecs normalizeSmartEntryOptionalSpecsForTesting(const QString &condition, const QString &battery)
{
    static const QRegularExpression digits = ecmaRegex(uR"(^\s*(\d{1,3}))"_s);
    SmartEntryOptionalSpecs specs;
    const QRegularExpressionMatch m = digits.match(battery);
    if (m.hasMatch())
        specs.batteryHealth = m.captured(1).toInt();
    specs.condition = ecmaTrim(condition);
    return specs;
}

// Pairs the name of each spec with the value entered for its id, in the order of the specs. Rows
// without a name or value are passed over.
QList<std::pair<QString, QString>> collectSmartEntryStoredSpecsForTesting(const json::array &specs,
                                                                          const QHash<QString, QString> &valuesById)
{
    QList<std::pair<QString, QString>> stored;
    for (const json::value &value : specs) {
        if (!value.is_object())
            continue;
        const json::object &row = value.as_object();
        const QString id = valueText(row.if_contains("id"));
        const json::value *display = row.if_contains("displayName");
        const QString name = ecmaTrim(display && !display->is_null() ? valueText(*display) : valueText(row.if_contains("name")));
        const QString current = ecmaTrim(valuesById.value(id));
        const QString fieldKey = ecmaTrim(valueText(row.if_contains("fieldKey")));
        if (name.isEmpty() || current.isEmpty())
            continue;
        // These keys are left out of the named specs: brand, model and barcode have fields of
        // their own in the payload, and the product name is put together separately.
        if (fieldKey == u"brand"_s || fieldKey == u"model"_s || fieldKey == u"product_name"_s || fieldKey == u"barcode"_s)
            continue;
        // Two specs with the same name become one entry: the later value wins but keeps the place
        // of the first.
        const auto same = std::find_if(stored.begin(), stored.end(), [&name](const auto &entry) { return entry.first == name; });
        if (same != stored.end())
            same->second = current;
        else
            stored.append({name, current});
    }
    return stored;
}

// Returns the names of the fields that still block the stock-in, in the order of the checks and
// each name once. submitValidated calls it twice, before and after the category's specs are
// settled.
QStringList SmartEntryController::submitMissingFields() const
{
    QStringList missing;
    const auto add = [&missing](const QString &name) {
        if (!missing.contains(name))
            missing.append(name);
    };
    // This sentence is what categoryDisplayValue returns when no category is known. It serves as a
    // marker here and in buildSubmitPayload, so its wording has to change in all places together.
    if (categoryDisplayValue() == u"识别后自动匹配，点此选择"_s)
        add(isAccessory() ? u"配件型号"_s : u"品牌型号"_s);
    if (!isAccessory() && ecmaTrim(text(SmartEntryField::model)).isEmpty())
        add(u"型号"_s);
    // An unreadable or empty price counts as 0, so it is reported the same way as a zero or
    // negative one.
    if (smart_entry_submission::priceOf(text(SmartEntryField::costPrice)).value_or(0) <= 0)
        add(u"进货价"_s);
    // The peer price is needed only when the product is also published to peers; otherwise it may
    // stay empty.
    if (m_publishToTonghangquan && smart_entry_submission::priceOf(text(SmartEntryField::peerPrice)).value_or(0) <= 0)
        add(u"同行价"_s);
    // Only accessories are checked for a quantity. "0", "2.5" and an empty text are reported here,
    // although the normalising function would turn each of them into 1.
    if (isAccessory()) {
        bool ok = false;
        const qint64 quantity = ecmaTrim(text(SmartEntryField::quantity)).toLongLong(&ok);
        if (!ok || quantity < 1)
            add(u"数量"_s);
    }
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.as_object();
        if (!smart_entry::specRequired(row))
            continue;
        const QString key = smart_entry::specFieldKey(row);
        // The model has its own check above, and brand, description and notes do not block a
        // stock-in even when the category marks them as required.
        if (key == u"model"_s || key == u"brand"_s || key == u"description"_s || key == u"notes"_s)
            continue;
        if (valueForSpec(row).isEmpty())
            add(smart_entry::specName(row));
    }
    return missing;
}

// Starts from the form fields, lets the specs of the category override them, then shapes the
// result for an accessory or a phone. It changes no state, and its result is also the base of the
// body posted to the peer circle.
json::object SmartEntryController::buildSubmitPayload(const ResolvedAuthContext &context, const QStringList &photoUrls,
                                                      const QString &categoryId) const
{
    using smart_entry_submission::optionalNumber;
    using smart_entry_submission::optionalText;
    const json::object &info = context.userInfo;
    // A staff id goes before the plain user id, and the id of the session is the last resort.
    QString operatorId = firstNonEmptyText(QStringList{valueText(info.if_contains("staff_id")),
                                                       valueText(info.if_contains("id")), context.userId});
    // The prefix is 11 characters long, so "store_user_42" becomes "42". The number has to follow
    // the prefix if that ever changes.
    if (operatorId.startsWith(u"store_user_"_s))
        operatorId = operatorId.mid(11);
    QString operatorName = firstNonEmptyText(info, {"nickname", "name", "username"});
    if (operatorName.isEmpty())
        operatorName = u"店主"_s;

    const auto trimmed = [this](SmartEntryField field) { return ecmaTrim(text(field)); };
    QString model = trimmed(SmartEntryField::model);
    QString color = trimmed(SmartEntryField::color);
    QString storage = trimmed(SmartEntryField::storage);
    QString applicableModel = trimmed(SmartEntryField::applicableModel);
    QString barcode = trimmed(SmartEntryField::barcode);
    QString condition = trimmed(SmartEntryField::condition);
    QString battery = trimmed(SmartEntryField::battery);
    QString notes = trimmed(SmartEntryField::notes);
    QString description;
    json::object extra;
    // Maps a spec key to the local value it replaces. The pointers refer to the locals above, so a
    // filled spec of the category wins over the form field of the same meaning, while an empty one
    // leaves the field's text in place.
    const QHash<QString, QString *> replaced = {
        {u"model"_s, &model},         {u"color"_s, &color},     {u"storage"_s, &storage},
        {u"applicable_model"_s, &applicableModel}, {u"barcode"_s, &barcode}, {u"condition"_s, &condition},
        {u"battery"_s, &battery},     {u"description"_s, &description}, {u"notes"_s, &notes},
    };
    QHash<QString, QString> valuesById;
    for (const json::value &value : m_categorySpecs) {
        const json::object &row = value.as_object();
        const QString current = valueForSpec(row);
        // Empty values are stored too; collectSmartEntryStoredSpecsForTesting skips them when it
        // reads this table.
        valuesById.insert(valueText(row.if_contains("id")), current);
        if (current.isEmpty())
            continue;
        // A key without a target goes into the extra entries under the spec's name. The brand is
        // excepted, since it is worked out further below.
        const QString key = smart_entry::specFieldKey(row);
        if (QString *target = replaced.value(key))
            *target = current;
        else if (key != u"brand"_s)
            extra[smart_entry::specName(row).toStdString()] = toJsonString(current);
    }
    // Specs such as colour or storage are thus sent twice: in their fixed payload field and under
    // the name the category gives them.
    for (const auto &[name, current] : collectSmartEntryStoredSpecsForTesting(m_categorySpecs, valuesById))
        extra[name.toStdString()] = toJsonString(current);

    QString brand;
    QString name;
    json::value batteryHealth = nullptr;
    QString imei = trimmed(SmartEntryField::imei);
    if (isAccessory()) {
        const QString display = categoryDisplayValue();
        // The marker text for "no category yet" must not end up as a product name, so it is
        // treated as empty.
        const QString categoryText = display == u"识别后自动匹配，点此选择"_s ? QString() : display;
        QStringList lines;
        if (!applicableModel.isEmpty())
            lines.append(u"适用机型："_s + applicableModel); // joined-text: ok (the description sent to the backend)
        if (!color.isEmpty())
            lines.append(u"颜色："_s + color); // joined-text: ok (as above)
        if (!description.isEmpty())
            lines.append(description);
        // The description becomes one line per fact: applicable model, colour, then the
        // description from the specs. Colour is cleared below because it is already part of this
        // text.
        description = lines.join(u'\n');
        // The name has to be taken before the next line, which replaces the accessory's own model
        // with the phone model it fits.
        name = !model.isEmpty() ? model : (!categoryText.isEmpty() ? categoryText : u"配件商品"_s);
        model = applicableModel;
        color.clear();
        storage.clear();
        condition.clear();
        // An accessory has no IMEI of its own in this form, so its barcode is sent in that field
        // as well.
        if (!barcode.isEmpty()) {
            imei = barcode;
            extra["barcode"] = toJsonString(barcode);
        }
    } else {
        // When the brand field is empty, the name of the chosen parent category stands in for it.
        brand = smart_entry::normalizeBrandDisplay(firstNonEmptyText(QStringList{text(SmartEntryField::brand), m_selectedParentName}));
        name = smart_entry::joinUniqueParts({brand, model}, u" "_s, u"手机商品"_s);
        const bool isNew = m_productType == u"new"_s;
        // For a new product both texts are passed as empty, so a condition or battery value left
        // in the form from another product type is not sent.
        const SmartEntryOptionalSpecs optional =
            normalizeSmartEntryOptionalSpecsForTesting(isNew ? QString() : condition, isNew ? QString() : battery);
        condition = optional.condition;
        if (optional.batteryHealth)
            batteryHealth = *optional.batteryHealth;
        if (isNew) {
            // The box facts of a new phone have no form field. They are extracted again from the
            // text kept by the last recognition, so without one there is nothing to add.
            const smart_entry::ExtractedInfo facts = smart_entry::extractInfo(m_recognizedText);
            const QList<std::pair<const char *, QString>> box = {
                {"IMEI2", facts.imei2},          {"MEID", facts.meid},
                {"序列号", facts.serialNumber},  {"生产日期", facts.productionDate},
                {"型号代码", facts.partNumber},  {"入网型号", facts.regulatoryModel},
                {"CMIIT ID", facts.cmiitId},     {"物料代码", facts.materialCode},
                {"执行标准", facts.standard},
            };
            for (const auto &[label, fact] : box) {
                const QString value = ecmaTrim(fact);
                // A spec the user filled under the same label keeps its value; the recognised fact
                // only fills the gap.
                if (!value.isEmpty() && !extra.contains(label))
                    extra[label] = toJsonString(value);
            }
        }
    }

    json::array photos;
    json::array images;
    // Both arrays carry the same addresses in the same order. The first photo is marked as the
    // main one, so the order of the list decides the cover.
    for (int i = 0; i < photoUrls.size(); ++i) {
        json::object photo;
        photo["url"] = toJsonString(photoUrls.at(i));
        photo["isMain"] = i == 0;
        photos.emplace_back(std::move(photo));
        images.emplace_back(toJsonString(photoUrls.at(i)));
    }

    // Several values go out under two keys, such as notes and remark or barcode and bar_code.
    // Change such a pair together, or the two will disagree.
    json::object payload;
    payload["store_id"] = toJsonString(context.storeId);
    payload["category_id"] = toJsonString(categoryId);
    payload["supplier_id"] = optionalText(m_supplierId);
    payload["supplier_name"] = optionalText(m_supplierName);
    payload["name"] = toJsonString(name);
    payload["brand"] = toJsonString(brand);
    payload["model"] = toJsonString(model);
    payload["color"] = toJsonString(color);
    payload["storage"] = toJsonString(storage);
    payload["condition"] = toJsonString(condition);
    payload["condition_level"] = toJsonString(condition);
    payload["product_type"] = toJsonString(m_productType);
    payload["imei"] = toJsonString(imei);
    payload["barcode"] = toJsonString(barcode);
    payload["bar_code"] = toJsonString(barcode);
    payload["battery_health"] = batteryHealth;
    payload["description"] = toJsonString(description);
    payload["notes"] = toJsonString(notes);
    payload["remark"] = toJsonString(notes);
    payload["cost_price"] = smart_entry_submission::priceOf(text(SmartEntryField::costPrice)).value_or(0.0);
    payload["wholesale_price"] = optionalNumber(smart_entry_submission::priceOf(text(SmartEntryField::peerPrice)));
    payload["retail_price"] = optionalNumber(smart_entry_submission::priceOf(text(SmartEntryField::retailPrice)));
    payload["quantity"] = normalizeSmartEntryQuantityForTesting(m_productType, text(SmartEntryField::quantity));
    payload["operator"] = toJsonString(operatorId);
    payload["operator_id"] = toJsonString(operatorId);
    payload["operator_name"] = toJsonString(operatorName);
    payload["publish_to_tonghangquan"] = m_publishToTonghangquan;
    payload["publish_to_shop"] = m_publishToShop;
    payload["photos"] = std::move(photos);
    payload["images"] = std::move(images);
    // Written after the fixed fields, so an extra entry whose name equals a payload key replaces
    // that value.
    for (const auto &entry : extra)
        payload[entry.key()] = entry.value();
    // Drops the null entries: an unset supplier, a missing price or an unknown battery health is
    // left out, while empty texts are kept.
    json::object sent;
    for (const auto &entry : payload) {
        if (!entry.value().is_null())
            sent.emplace(entry.key(), entry.value());
    }
    return sent;
}

// Returns true only when the product was stocked in. The flag m_submitting is set before the first
// await, so a second call during the submission returns false at once.
QCoro::Task<bool> SmartEntryController::submit()
{
    if (m_submitting || m_loadingSpecs)
        co_return false;
    QPointer<SmartEntryController> self(this);
    m_submitting = true;
    Q_EMIT changed();
    bool stockedIn = false;
    // submitValidated writes through a pointer into this coroutine's frame, which is valid because
    // the call is awaited to its end here.
    co_await submitValidated(&stockedIn);
    if (!self)
        co_return false;
    m_submitting = false;
    Q_EMIT changed();
    co_return stockedIn;
}

// The checks run from cheap to costly: permission, login, missing fields and uploads come before
// anything is created on the server. Each one that fails tells the user and returns with stockedIn
// still false.
QCoro::Task<void> SmartEntryController::submitValidated(bool *stockedIn)
{
    QPointer<SmartEntryController> self(this);
    // Without a permission callback the check is passed over.
    if (m_services.canAddInventory && !m_services.canAddInventory()) {
        Q_EMIT toastRequested(u"没有入库权限，请联系店主授权"_s);
        co_return;
    }
    // A copy held by this coroutine keeps the callbacks alive during the awaits, even when the
    // controller is destroyed meanwhile.
    const SmartEntryServices services = m_services;
    const ResolvedAuthContext context = co_await services.resolveAuth();
    if (!self)
        co_return;
    if (context.userId.isEmpty() || context.storeId.isEmpty()) {
        Q_EMIT toastRequested(u"登录信息失效，请重新登录后再试"_s);
        co_return;
    }
    // Comes before ensureSubmitCategory, which may create categories, so an incomplete form leaves
    // no new category behind.
    const QStringList missing = submitMissingFields();
    if (!missing.isEmpty()) {
        Q_EMIT fieldsMissing(missing);
        co_return;
    }
    if (hasFailedImageUpload()) {
        Q_EMIT toastRequested(u"有图片上传失败，请删除或重试后再入库"_s);
        co_return;
    }
    if (uploadingImageCount() > 0) {
        Q_EMIT toastRequested(countSentence(u"sentence.imagesStillUploading"_s,
                                            u"还有 {count} 张图片正在上传，请稍等上传完成后再提交"_s, uploadingImageCount()));
        co_return;
    }
    m_submitting = true;
    Q_EMIT changed();
    std::exception_ptr error;
    QString stopMessage;
    try {
        const QString categoryId = co_await ensureSubmitCategory(context);
        if (!self)
            co_return;
        // The user can pick another category while the specs load. The stock-in goes on only when
        // the selected category, the loaded specs and the id to be sent are the same; otherwise
        // required specs could be missed.
        if (m_loadingSpecs || m_specsLoadFailed || m_specsLoadedCategoryId != categoryId || m_selectedCategoryId != categoryId)
            throw smart_entry_submission::Stop(u"规格尚未加载成功，请重试后入库"_s);
        // Needed a second time: the category just found or created may have brought required specs
        // that the first check could not know.
        const QStringList stillMissing = submitMissingFields();
        if (!stillMissing.isEmpty()) {
            Q_EMIT fieldsMissing(stillMissing);
            co_return;
        }
        QStringList urls;
        for (const SmartImage &image : std::as_const(m_images)) {
            // Photos without an uploaded address are left out, and the number sent is capped at
            // maxImages.
            if (!image.url.isEmpty() && urls.size() < maxImages)
                urls.append(image.url);
        }
        const json::object payload = buildSubmitPayload(context, urls, categoryId);
        const json::object reply = co_await services.post(u"/api/add-inventory.php"_s, payload);
        if (!self)
            co_return;
        // The product is already in stock at this point, so publishing problems come back as
        // warnings and are added to the success message.
        const QStringList warnings = co_await handlePostPublish(reply, payload, context.userId);
        if (!self)
            co_return;
        // The values of the form join the shop's suggestion history.
        saveCurrentSmartSuggestionValues();
        // Marks the pages whose data has changed. The shop and the peer circle are marked only
        // when their switch is on.
        QList<QLatin1StringView> flags = {StorageKeys::needRefreshInventory, StorageKeys::needRefreshHome,
                                          StorageKeys::needRefreshProducts};
        if (m_publishToShop)
            flags.append(StorageKeys::needRefreshShop);
        if (m_publishToTonghangquan)
            flags.append(StorageKeys::needRefreshTonghangquan);
        for (const QLatin1StringView flag : flags) {
            QCoro::Task<void> write = AppStorage::setBool(QString(flag), true);
            co_await std::move(write);
        }
        if (!self)
            co_return;
        *stockedIn = true;
        Q_EMIT toastRequested(warnings.isEmpty() ? u"入库成功"_s : stockedInButSentence(warnings));
        co_return;
    } catch (const smart_entry_submission::Stop &stop) {
        // Only locals are written in the two handlers. The exception may arrive after the
        // controller is gone, so the message is sent after the pointer test below.
        stopMessage = stop.message();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    Q_EMIT toastRequested(error ? userFacingActionErrorMessage(error, u"入库"_s)
                                : userFacingActionErrorMessage(stopMessage, u"入库"_s));
}

// Publishes the new product where the switches ask for it and returns one sentence for each
// failure. An empty list means that nothing went wrong.
QCoro::Task<QStringList> SmartEntryController::handlePostPublish(json::object reply, json::object payload, QString userId)
{
    const QString id = ResponseParser::extractCreatedInventoryId(reply);
    QStringList warnings;
    // Both publications need the product's id. Without one the stock-in still stands, so the user
    // gets a warning for each switch that is on.
    if (id.isEmpty()) {
        if (m_publishToShop)
            warnings.append(u"未能取得商品编号，未上架小店"_s);
        if (m_publishToTonghangquan)
            warnings.append(u"未能取得商品编号，未发布同行圈"_s);
        co_return warnings;
    }
    // Both go out before either is awaited.
    std::optional<QCoro::Task<QString>> peer;
    // Each task exists only when its switch is on. A QCoro task starts running when it is created,
    // so creating both first lets the two requests overlap.
    std::optional<QCoro::Task<QString>> shop;
    if (m_publishToTonghangquan) {
        // The peer circle gets the whole stock-in payload plus the user and product ids; the shop
        // call further down needs only the ids and the listing flag.
        json::object body = payload;
        body["user_id"] = toJsonString(userId);
        body["product_id"] = toJsonString(id);
        peer.emplace(smart_entry_submission::publishOne(m_services.post, u"/api/publish-to-tonghangquan-complete.php"_s,
                                                        std::move(body), u"发布同行圈"_s));
    }
    if (m_publishToShop) {
        json::object body;
        body["id"] = toJsonString(id);
        body["product_id"] = toJsonString(id);
        body["is_listed"] = 1;
        body["store_id"] = payload.contains("store_id") ? payload.at("store_id") : json::value("");
        shop.emplace(smart_entry_submission::publishOne(m_services.post, u"/api/update-product-list-status.php"_s,
                                                        std::move(body), u"上架小店"_s));
    }
    // The warnings keep the order peer circle, shop, whichever request ends first. From here on
    // only locals are used, so no test of the controller is needed after the awaits.
    if (peer) {
        const QString failure = co_await std::move(*peer);
        if (!failure.isEmpty())
            warnings.append(failure);
    }
    if (shop) {
        const QString failure = co_await std::move(*shop);
        if (!failure.isEmpty())
            warnings.append(failure);
    }
    co_return warnings;
}

// ---- the category of a stock-in -------------------------------------------------------------------------------

QCoro::Task<QString> SmartEntryController::ensureSubmitCategory(ResolvedAuthContext context)
{
    // Returns the id of the category to stock into. A chosen category is checked against the
    // product type; without one, a main category and a model category are found or created.
    // Problems the user can solve are thrown as Stop.
    QPointer<SmartEntryController> self(this);
    if (!m_selectedCategoryId.isEmpty()) {
        // Copied because the selection can change while the specs load; the caller then compares
        // this id with the selection.
        const QString id = m_selectedCategoryId;
        const std::optional<json::object> category = smart_entry::findCategoryById(m_flatCategories, id);
        std::optional<json::object> parent;
        if (category)
            parent = smart_entry::findCategoryById(m_flatCategories, valueText(category->if_contains("parent_id")));
        // The parent may be missing from the flat list, so the main categories are searched as
        // well. The type test below takes it into account.
        if (!parent && category) {
            const QString parentId = valueText(category->if_contains("parent_id"));
            for (const json::value &main : m_categories) {
                if (firstNonEmptyText(main.as_object(), {"id"}) == parentId)
                    parent = main.as_object();
            }
        }
        // A category that is no longer in the list is refused in the same way as one of another
        // product type.
        if (!category || !EntryCategoryType::matches(*category, m_productType, parent ? &*parent : nullptr))
            throw smart_entry_submission::Stop(u"机型分类与当前类型不一致，请重新选择型号"_s);
        // Specs already loaded for this category are kept. A load that fails here is caught by the
        // caller's check of the loading state.
        if (m_specsLoadedCategoryId != id || m_specsLoadFailed)
            co_await loadCategorySpecs(id);
        co_return id;
    }
    const QString model = ecmaTrim(text(SmartEntryField::model));
    if (model.isEmpty())
        throw smart_entry_submission::Stop(u"请先识别或填写品牌型号"_s);
    // With no brand in the form, it is derived from the model text.
    const QString brand = smart_entry::normalizeBrandDisplay(
        firstNonEmptyText(QStringList{text(SmartEntryField::brand), smart_entry::extractBrand(model)}));
    // The name for a main category that has to be created: one shared name for accessories,
    // otherwise the brand, or "其他" when no brand is known.
    const QString mainName = isAccessory() ? u"手机配件"_s : firstNonEmptyText(QStringList{brand, u"其他"_s});
    std::optional<json::object> matchedMain;
    if (!isAccessory())
        matchedMain = findMatchingMainCategory(smart_entry::buildBrandCandidates(brand, model));
    std::optional<json::object> main;
    // A main category remembered as pending goes before one matched by brand.
    const QString knownId = firstNonEmptyText(
        QStringList{m_pendingMainCategoryId, matchedMain ? firstNonEmptyText(*matchedMain, {"id"}) : QString()});
    if (!knownId.isEmpty()) {
        for (const json::value &entry : m_categories) {
            if (firstNonEmptyText(entry.as_object(), {"id"}) == knownId)
                main = entry.as_object();
        }
    }
    // Reached when the remembered id is no longer in the list; the category matched by brand is
    // then used before a new one is created.
    if (!main)
        main = matchedMain;
    if (!main) {
        QCoro::Task<json::object> creating = ensureMainCategory(context.storeId, mainName);
        main = co_await std::move(creating);
        if (!self)
            co_return {};
    }
    const QString mainLabel = firstNonEmptyText(*main, {"name"});
    // The form takes over the main category's name as its brand, so the stored product agrees with
    // its category. The local model keeps the text as entered and is used for the search below.
    if (!isAccessory() && !mainLabel.isEmpty()) {
        setText(SmartEntryField::brand, smart_entry::normalizeBrandDisplay(mainLabel));
        setText(SmartEntryField::model, smart_entry::stripBrandFromModelText(model, mainLabel));
    }
    const QStringList raw =
        smart_entry::buildRawModelNameCandidates(firstNonEmptyText(QStringList{mainLabel, mainName}), model);
    QCoro::Task<json::object> creatingSub = ensureSubCategory(context.storeId, *main, model, raw);
    const json::object sub = co_await std::move(creatingSub);
    if (!self)
        co_return {};
    // Selecting the category and loading its specs both come before the return, because the caller
    // compares the returned id with the selected and the loaded one.
    applyCategory(sub, u"新型号"_s);
    Q_EMIT changed();
    const QString subId = firstNonEmptyText(sub, {"id"});
    co_await loadCategorySpecs(subId);
    co_return subId;
}

// Names are compared in normalised form, and the category must be of the same kind: an accessory
// category does not match a phone even under the same name. An empty name finds nothing.
std::optional<json::object> SmartEntryController::findMainCategoryByName(const QString &name) const
{
    const QString key = smart_entry::normalizeCategoryName(name);
    if (key.isEmpty())
        return std::nullopt;
    for (const json::value &entry : m_categories) {
        const json::object &main = entry.as_object();
        if (smart_entry::normalizeCategoryName(firstNonEmptyText(main, {"name"})) == key &&
            isAccessoryCategory(main) == isAccessory())
            return main;
    }
    return std::nullopt;
}

// Posts one new category; an empty parent id makes it a main category. The product type goes along
// in the body.
QCoro::Task<json::object> SmartEntryController::requestAddCategory(QString name, QString storeId, QString parentId)
{
    json::object body;
    body["name"] = toJsonString(name);
    body["description"] = "";
    body["store_id"] = toJsonString(storeId);
    body["entry_type"] = toJsonString(m_productType);
    body["for_new_phone"] = m_productType == u"new"_s ? 1 : 0;
    if (isAccessory())
        body["is_accessory"] = 1;
    if (!parentId.isEmpty())
        body["parent_id"] = toJsonString(parentId);
    // The local copy is used for the post and for clearing the caches afterwards. The clearing is
    // needed because cached category lists do not contain the new entry.
    const SmartEntryServices services = m_services;
    const json::object reply = co_await services.post(u"/api/add-category.php"_s, body);
    clearCategoryReadCaches(services);
    co_return categoryReplyRecord(reply);
}

// Looks for a category of that name first, so that a repeated submission does not create it twice.
// A new one is added to the local lists as well.
QCoro::Task<json::object> SmartEntryController::ensureMainCategory(QString storeId, QString name)
{
    if (const std::optional<json::object> found = findMainCategoryByName(name))
        co_return *found;
    QPointer<SmartEntryController> self(this);
    QCoro::Task<json::object> adding = requestAddCategory(name, storeId, QString());
    const json::object reply = co_await std::move(adding);
    const QString id = smart_entry_submission::createdCategoryId(reply);
    // Without an id the category could not be used as a parent or sent with the product, so the
    // submission stops here.
    if (id.isEmpty())
        throw smart_entry_submission::Stop(composeSentence(u"sentence.categoryIdMissing"_s, u"创建分类“{name}”后未返回分类ID"_s,
                                                           {{.name = u"name"_s, .text = name}}));
    // The empty object is not used: the caller tests its own pointer right after the await.
    if (!self)
        co_return {};
    // The reply is the base and the fields the local lists rely on are set over it. The name the
    // server returned goes before the requested one, and the empty parent marks a main category.
    json::object record = reply;
    record["id"] = toJsonString(id);
    record["name"] = toJsonString(firstNonEmptyText(QStringList{valueText(reply.if_contains("name")), name}));
    record["parent_id"] = "";
    record["parent_name"] = "";
    record["for_new_phone"] = m_productType == u"new"_s ? 1 : 0;
    record["is_accessory"] = isAccessory() ? 1 : 0;
    record["children"] = json::array();
    // An entry with the same id is left out before the new record is added, so the list holds it
    // once.
    json::array categories;
    for (const json::value &entry : m_categories) {
        if (firstNonEmptyText(entry.as_object(), {"id"}) != id)
            categories.push_back(entry);
    }
    categories.push_back(record);
    m_categories = std::move(categories);
    // The flat list is derived from the tree and has to be rebuilt after each change to it, or
    // findCategoryById would miss the new category.
    m_flatCategories = smart_entry::flattenCategories(m_categories);
    co_return record;
}

// Among the children of a main category whose name equals one of the given names, picks the one
// with the highest match rank. The order of the names decides between equal ranks.
std::optional<json::object> SmartEntryController::findSubCategoryByAnyName(const json::object &main,
                                                                           const QStringList &names,
                                                                           const QString &brandName,
                                                                           const QString &model) const
{
    QStringList keys;
    for (const QString &name : names) {
        const QString key = smart_entry::normalizeCategoryName(name);
        if (!key.isEmpty())
            keys.append(key);
    }
    if (keys.isEmpty())
        return std::nullopt;
    const QString preferredBrand = firstNonEmptyText(QStringList{brandName, firstNonEmptyText(main, {"name"})});
    const QString preferredModel = firstNonEmptyText(QStringList{model, names.value(0)});
    std::optional<json::object> best;
    // Starts below 0 so that a child with rank 0 can still be chosen.
    int bestScore = -1;
    qsizetype bestPosition = 0;
    for (const json::value &childValue : smart_entry::categoryChildren(main)) {
        // A child of another product type is skipped even when its name fits.
        if (!childValue.is_object() || !EntryCategoryType::matches(childValue.as_object(), m_productType, &main))
            continue;
        const json::object &child = childValue.as_object();
        const QString name = firstNonEmptyText(child, {"name"});
        const qsizetype position = keys.indexOf(smart_entry::normalizeCategoryName(name));
        if (position < 0)
            continue;
        const int score = smart_entry::getCategoryModelMatchRank(name, preferredBrand, preferredModel);
        // With two children of rank 2 whose names stand at positions 3 and 1, the one at position
        // 1 wins. When rank and position are both equal, the child met first stays.
        if (score > bestScore || (score == bestScore && position < bestPosition)) {
            best = child;
            bestScore = score;
            bestPosition = position;
        }
    }
    return best;
}

// The counterpart of ensureMainCategory for the model level: it reuses a fitting child or creates
// one, then returns it as a leaf together with its parent. The arguments are copies, so they
// survive the await.
QCoro::Task<json::object> SmartEntryController::ensureSubCategory(QString storeId, json::object main, QString model,
                                                                  QStringList rawCandidates)
{
    QPointer<SmartEntryController> self(this);
    // The model as entered stands first, which gives it the best position when
    // findSubCategoryByAnyName has to break a tie.
    const QStringList names = QStringList{model} + rawCandidates;
    const std::optional<json::object> existing = findSubCategoryByAnyName(main, names,
                                                                          firstNonEmptyText(main, {"name"}), model);
    if (existing)
        co_return categoryLeaf(*existing, main);
    const QString parentId = firstNonEmptyText(main, {"id"});
    QCoro::Task<json::object> adding = requestAddCategory(model, storeId, parentId);
    const json::object reply = co_await std::move(adding);
    const QString id = smart_entry_submission::createdCategoryId(reply);
    if (id.isEmpty())
        throw smart_entry_submission::Stop(composeSentence(u"sentence.categoryIdMissing"_s, u"创建分类“{name}”后未返回分类ID"_s,
                                                           {{.name = u"name"_s, .text = model}}));
    if (!self)
        co_return {};
    json::object record = reply;
    record["id"] = toJsonString(id);
    record["name"] = toJsonString(firstNonEmptyText(QStringList{valueText(reply.if_contains("name")), model}));
    record["parent_id"] = toJsonString(parentId);
    record["parent_name"] = toJsonString(firstNonEmptyText(main, {"name"}));
    record["for_new_phone"] = m_productType == u"new"_s ? 1 : 0;
    record["is_accessory"] = isAccessory() ? 1 : 0;
    record["children"] = json::array();
    bool placed = false;
    // The tree may have been replaced while the request ran, so the parent is looked up again by
    // id and changed in place, instead of writing back the older copy in main.
    for (json::value &entry : m_categories) {
        json::object &brandRecord = entry.as_object();
        if (firstNonEmptyText(brandRecord, {"id"}) != parentId)
            continue;
        json::array children;
        for (const json::value &child : smart_entry::categoryChildren(brandRecord)) {
            // Leaves out a child that already has the new id, so the record appended below is not
            // listed twice.
            if (!child.is_object() || firstNonEmptyText(child.as_object(), {"id"}) != id)
                children.push_back(child);
        }
        children.push_back(record);
        brandRecord["children"] = std::move(children);
        placed = true;
        break;
    }
    // The parent is not in the current list. The copy passed in is added with the new child alone,
    // so that the new category can still be found.
    if (!placed) {
        json::object copy = main;
        copy["children"] = json::array{record};
        m_categories.push_back(std::move(copy));
    }
    // Rebuilt last, after either way of placing the record, because later lookups by id go through
    // this flat list.
    m_flatCategories = smart_entry::flattenCategories(m_categories);
    co_return categoryLeaf(record, main);
}
