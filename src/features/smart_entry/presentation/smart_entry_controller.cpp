/*
 * Runs the smart stock-in form: it keeps the typed fields, the category tree, the photos and the
 * two publish switches, and reports changes by signals. Picked photos become placeholders at once,
 * then upload while recognition starts on its own after a delay; upload results are written back
 * by photo id. The slow work runs in coroutines that can outlast the form they began for, so after
 * waiting they check a QPointer and, for photos, a generation number that resetForm moves on.
 * Network, permission, upload and recognition calls go through the SmartEntryServices functions
 * given to the constructor. Code that takes away a photo's address or changes the peer price also
 * runs syncPublishSwitches, which turns off a switch whose conditions no longer hold.
 */
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/staff_permission.h"
#include "core/network/response_parser.h"
#include "core/storage/app_storage.h"
#include "core/utils/async_concurrency.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_reader_support.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QTimer>
#include <qcoro/qcorosignal.h>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcSmartEntry, "qnz.smart_entry")

namespace {
namespace smart_entry_controller {

// Storage keys of the two publish choices. They are written when a change of the switch is
// accepted and read back by loadOptions; a switch turned off by syncPublishSwitches or resetForm
// leaves the stored choice as it was.
const QString publishShopKey = u"smartEntryPublishToShop"_s;
const QString publishPeerKey = u"smartEntryPublishToTonghangquan"_s;

// The page's timing line: "[smart-entry-app] <stage> <ms>ms[ <details>]", debug output only.
void traceTiming(const QString &stage, const QElapsedTimer &started, const QString &details = {})
{
    QString line = u"[smart-entry-app] "_s + stage + u' ' + QString::number(started.elapsed()) + u"ms"_s;
    if (!details.isEmpty())
        line += u' ' + details;
    qCDebug(lcSmartEntry).noquote() << line;
}

// The upload of one picked photo, run only while its page still exists.
QCoro::Task<int> uploadOne(QPointer<SmartEntryController> self, std::function<QCoro::Task<int>()> start)
{
    // The check comes before `start`, which calls through the same pointer: a queued photo may get
    // its turn after the controller is gone. The 0 is just a filler for the int that the
    // concurrency helper expects.
    if (!self)
        co_return 0;
    co_return co_await start();
}

// The result of `start()` if it comes before `deadline`, else a TimeoutException; a result that comes later is
// dropped (handed to `late`, which cleans up after it).
template <typename T>
QCoro::Task<T> beforeDeadline(std::function<QCoro::Task<T>()> start, QDeadlineTimer deadline,
                              std::function<void(const T &)> late = {})
{
    auto promise = std::make_shared<QPromise<T>>();
    // Shared with the detached step, which can still be running when this frame has already thrown
    // and its locals are gone.
    auto abandoned = std::make_shared<bool>(false);
    QFuture<T> future = promise->future();
    promise->start();
    QFutureWatcher<T> watcher;
    // A deadline that has already passed has 0 ms remaining; the wait then gets 1 ms, so a step
    // that completes at once can still deliver its result.
    const std::chrono::milliseconds remaining(std::max<qint64>(1, deadline.remainingTime()));
    // The wait for `finished` is set up before setFuture below, so the signal of a step that ends
    // immediately cannot be missed.
    QCoro::Task<std::optional<std::tuple<>>> finished =
        qCoro(static_cast<QFutureWatcherBase *>(&watcher), &QFutureWatcherBase::finished, remaining);
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine frame, while captures would die with the temporary lambda at the first
    // suspension.
    startDetached(
        [](std::shared_ptr<QPromise<T>> promise, std::shared_ptr<bool> abandoned, std::function<QCoro::Task<T>()> start,
           std::function<void(const T &)> late) -> QCoro::Task<void> {
            try {
                QCoro::Task<T> running = start();
                T value = co_await std::move(running);
                // True only after the waiting side has given up. The value is still put in the
                // promise afterwards, where nobody reads it, so `late` is the one chance to
                // release what it holds.
                if (*abandoned && late)
                    late(value);
                promise->addResult(std::move(value));
            } catch (...) {
                // Carries a failure of the step over to the waiting side, where future.result()
                // throws it again. After a timeout it stays unread in the promise.
                promise->setException(std::current_exception());
            }
            promise->finish();
        }(promise, abandoned, std::move(start), std::move(late)),
        u"smart entry upload step"_s);
    watcher.setFuture(future);
    const std::optional<std::tuple<>> done = co_await std::move(finished);
    // Both conditions count: the wait can run out at the moment the step completes, and a finished
    // future is then used instead of being reported as a timeout.
    if (!done && !future.isFinished()) {
        *abandoned = true;
        throw TimeoutException(u"上传超时"_s);
    }
    co_return future.result();
}

} // namespace smart_entry_controller
} // namespace

// Picks the one line shown for a photo by urgency: a failed upload without an address, then a
// running upload, then what recognition reports, then any other upload text. A photo whose upload
// failed therefore shows that failure even if its text was read.
QString SmartImage::statusText() const
{
    if (uploadStatus == u"failed"_s && url.isEmpty() && !uploadStatusText.isEmpty())
        return uploadStatusText;
    if (uploadStatus == u"uploading"_s && !uploadStatusText.isEmpty())
        return uploadStatusText;
    // While recognition is still pending its text is passed over, so the upload text stays visible
    // until recognition has something to report.
    if (!ocrStatusText.isEmpty() && ocrStatus != u"pending"_s)
        return ocrStatusText;
    return uploadStatusText;
}

// Meant for an upload without an address: a successful one has an empty message too and would also
// give the failure text. setImageUploadResult asks for it just in the failed branch.
QString SmartImageUpload::statusText() const
{
    const QString t = ecmaTrim(message);
    return t.isEmpty() ? u"上传失败"_s : t;
}

SmartEntryServices SmartEntryServices::defaults()
{
    SmartEntryServices services;
    services.resolveAuth = [] {
        AuthResolveOptions options;
        // Both the category request and the photo upload send store_id, so the login is resolved
        // with a store required. The callers still test the returned id for being empty.
        options.requireStoreId = true;
        return AuthContextResolver::resolve(options);
    };
    services.get = [](QString endpoint, ApiGetOptions options) {
        return ApiClient::instance().get(std::move(endpoint), std::move(options));
    };
    // No picker: the page opens its file chooser over itself (SmartEntryPage), where its scope carries the language.
    services.prepare = [](QString fileName, QString path, AppImageSourceType source) {
        return AppImageUploadPipeline::preparePath(std::move(fileName), std::move(path), source);
    };
    services.upload = [](PreparedUploadImage image, json::object fields, AppImageUploadOptions options) {
        return AppImageUploadClient::upload(std::move(image), std::move(fields), std::move(options));
    };
    services.canSell = [] { return checkSellPermission(); };
    services.canAddInventory = [] { return checkAddInventoryPermission(); };
    services.post = [](QString endpoint, json::object body) {
        ApiPostOptions options;
        options.body = std::move(body);
        return ApiClient::instance().post(std::move(endpoint), std::move(options));
    };
    services.fetchSpecs = [](QString categoryId, QString parentId, QString storeId, bool includeParent,
                             ApiReadOwner owner) {
        return CategorySpecBundleLoader::fetch(std::move(categoryId), std::move(parentId), std::move(storeId), includeParent,
                                               std::move(owner));
    };
    services.clearCache = [](QString pattern) { ApiClient::instance().clearCache(pattern); };
    services.recognize = [](QString path, LocalTextRecognitionOptions options) {
        return LocalTextRecognition::recognizeText(std::move(path), std::move(options));
    };
    return services;
}

SmartEntryController::SmartEntryController(SmartEntryServices services, QString initialProductType, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_uploadAbort(new AppImageUploadAbort(this))
{
    // Case and outer blanks are ignored, so " Used " gives "used". An unknown type leaves the
    // member's initial value in place.
    const QString type = ecmaTrim(initialProductType).toLower();
    if (type == u"new"_s || type == u"used"_s || type == u"accessory"_s)
        m_productType = type;
    m_texts[int(SmartEntryField::quantity)] = u"1"_s;
    applyLocalDefaultSpecs(false);
}

SmartEntryController::~SmartEntryController()
{
    // Uploads still under way end at once and find their generation gone.
    m_imageGeneration.invalidate();
    // Comes after the invalidation, so an upload that wakes up during the abort already finds its
    // generation out of date.
    m_uploadAbort->abort();
}

// ---- form ---------------------------------------------------------------------------------------------------

QString SmartEntryController::text(SmartEntryField field) const
{
    return m_texts[int(field)];
}

// Setting the same text again does nothing, which also ends the echo when a listener of
// fieldChanged writes the value back.
void SmartEntryController::setText(SmartEntryField field, const QString &text)
{
    if (m_texts[int(field)] == text)
        return;
    m_texts[int(field)] = text;
    Q_EMIT fieldChanged(field);
    // While recognized values are being written, the field's own signal still goes out, but the
    // switch check and `changed` are skipped; otherwise a batch would repeat both for every field.
    if (m_applyingRecognizedValues)
        return;
    // Clearing the peer price, for instance, turns the peer switch off right away.
    syncPublishSwitches();
    Q_EMIT changed();
}

void SmartEntryController::stepQuantity(int delta)
{
    bool ok = false;
    // Text that is not a whole number counts as 1 before the step: an empty field goes to 2 with
    // +1, and with -1 to 0, which is clamped back to 1. At 99999 a further +1 changes nothing.
    int value = ecmaTrim(text(SmartEntryField::quantity)).toInt(&ok);
    if (!ok)
        value = 1;
    setText(SmartEntryField::quantity, QString::number(std::clamp(value + delta, 1, 99999)));
}

// Switches the form to another product type and drops what belonged to the old one: the category,
// the attribute texts and the fields that depend on the type. Photos, supplier and prices stay. It
// does nothing during a submit, for the current type or for an unknown type.
void SmartEntryController::setProductType(const QString &type)
{
    if (m_submitting || type == m_productType || (type != u"used"_s && type != u"new"_s && type != u"accessory"_s))
        return;
    m_productType = type;
    m_selectedCategoryId.clear();
    m_selectedCategoryName.clear();
    m_selectedParentName.clear();
    m_pendingMainCategoryId.clear();
    m_categoryMatchStatus = u"待匹配"_s;
    resetSmartSuggestionState();
    // Moves the generation on before the attribute texts are cleared, so a load that compares its
    // number with the current one can tell that it belongs to the old type.
    m_specLoadGeneration.invalidate();
    clearDynamicSpecTexts();
    for (const SmartEntryField field : {SmartEntryField::condition, SmartEntryField::battery, SmartEntryField::barcode,
                                        SmartEntryField::applicableModel})
        setFieldText(field, {});
    // An accessory is entered without IMEI, brand and storage, and without the facts read from the
    // photos. m_ocrText is kept, so a later refreshRecognizedText builds m_recognizedText again
    // from the photos.
    if (type == u"accessory"_s) {
        for (const SmartEntryField field : {SmartEntryField::imei, SmartEntryField::brand, SmartEntryField::storage})
            setFieldText(field, {});
        m_recognizedText.clear();
    }
    m_specsLoadedCategoryId.clear();
    m_specsLoadFailed = false;
    // New and used goods start again at one piece: going from accessory with 20 to used gives 1.
    // Going to accessory keeps the number typed.
    if (type != u"accessory"_s)
        setFieldText(SmartEntryField::quantity, u"1"_s);
    syncPublishSwitches();
    applyLocalDefaultSpecs(false);
    Q_EMIT changed();
    // Runs last, when the old category is gone and the new type is set, so that the match works
    // from the new state.
    startDetached(matchCategoryFromCurrentTextAsync(), u"smart entry category match"_s);
}

// Reads a price as typed: "1,299.5" gives 1299.5, while empty text, words and "inf" give 0. Zero
// thus also stands for no usable price, and callers test for more than 0.
double SmartEntryController::priceValue(const QString &text)
{
    QString t = text;
    t.remove(u',');
    bool ok = false;
    const double value = ecmaTrim(t).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// A photo counts once it has an address; one that is merely picked, still uploading or failed does
// not.
bool SmartEntryController::hasUploadedImage() const
{
    return std::any_of(m_images.begin(), m_images.end(), [](const SmartImage &image) { return !image.url.isEmpty(); });
}

bool SmartEntryController::canPublishToShop() const
{
    // A missing canSell function counts as permission granted, so services without one leave the
    // photo as the sole condition.
    return hasUploadedImage() && (!m_services.canSell || m_services.canSell());
}

bool SmartEntryController::canPublishToTonghangquan() const
{
    // Unlike the shop switch, this one asks for a peer price above 0 and checks no selling
    // permission.
    return hasUploadedImage() && priceValue(text(SmartEntryField::peerPrice)) > 0;
}

// Turns switches off but never on. If the peer price is erased and typed again, the peer switch
// stays off until the user sets it.
void SmartEntryController::syncPublishSwitches()
{
    if (!canPublishToShop())
        m_publishToShop = false;
    if (!canPublishToTonghangquan())
        m_publishToTonghangquan = false;
}

void SmartEntryController::changePublishToShop(bool value)
{
    // `changed` is sent even though the switch stays off, because the control on the page may
    // already have moved and has to go back. A missing photo is explained by a toast; a missing
    // permission is not. The refused choice is not stored.
    if (value && !canPublishToShop()) {
        m_publishToShop = false;
        Q_EMIT changed();
        if (!hasUploadedImage())
            Q_EMIT toastRequested(u"请先上传商品图片"_s);
        return;
    }
    m_publishToShop = value;
    Q_EMIT changed();
    startDetached(AppStorage::setBool(smart_entry_controller::publishShopKey, value), u"smart entry switch"_s);
}

void SmartEntryController::changePublishToTonghangquan(bool value)
{
    // The photo is checked before the price, so a form lacking both shows one message, about the
    // photo.
    if (value && !hasUploadedImage()) {
        m_publishToTonghangquan = false;
        Q_EMIT changed();
        Q_EMIT toastRequested(u"请先上传商品图片"_s);
        return;
    }
    if (value && priceValue(text(SmartEntryField::peerPrice)) <= 0) {
        m_publishToTonghangquan = false;
        Q_EMIT changed();
        Q_EMIT toastRequested(u"请先填写同行价"_s);
        return;
    }
    m_publishToTonghangquan = value;
    Q_EMIT changed();
    startDetached(AppStorage::setBool(smart_entry_controller::publishPeerKey, value), u"smart entry switch"_s);
}

void SmartEntryController::applySupplier(const json::object &supplier)
{
    // Accepts either spelling of a supplier record, `id` and `name` or `supplier_id` and
    // `supplier_name`, with the short one looked at first.
    m_supplierId = smart_entry::detail::firstFilled({memberText(supplier, "id"), memberText(supplier, "supplier_id")});
    m_supplierName =
        smart_entry::detail::firstFilled({memberText(supplier, "name"), memberText(supplier, "supplier_name")});
    Q_EMIT changed();
}

// ---- category tree ------------------------------------------------------------------------------------------

QCoro::Task<void> SmartEntryController::loadOptions(bool forceRefresh)
{
    // The controller may be destroyed during any co_await below; the pointer is tested after each
    // one before a member is touched. The services are copied for the same reason, so the
    // functions called outlive it.
    QPointer<SmartEntryController> self(this);
    const SmartEntryServices services = m_services;
    m_loadingOptions = true;
    Q_EMIT changed();
    std::exception_ptr error;
    QString missingLogin;
    try {
        const ResolvedAuthContext context = co_await services.resolveAuth();
        if (!self)
            co_return;
        // A login without user or store is no exception; it is noted here and reported by the
        // shared failure path at the end.
        if (context.userId.isEmpty() || context.storeId.isEmpty()) {
            missingLogin = u"登录信息失效，请重新登录后再试"_s;
        } else {
            ApiGetOptions options;
            options.owner = self.data();
            options.query["store_id"] = toJsonString(context.storeId);
            // A normal load may use an answer up to 120,000 ms (two minutes) old and share a
            // request already running. A forced one turns off both, or it could get the old list
            // again.
            options.cacheTtl = forceRefresh ? std::chrono::milliseconds(0) : std::chrono::milliseconds(120'000);
            options.dedupe = !forceRefresh;
            const json::object payload = co_await services.get(u"/api/get-categories.php"_s, options);
            if (!self)
                co_return;
            const json::array list = ResponseParser::extractList(payload, {"categories", "list", "items", "data"});
            json::array raw;
            for (const json::value &entry : list) {
                json::object record = ResponseParser::asMap(entry);
                // Entries that give no record are left out, so the tree is built from non-empty
                // objects.
                if (!record.empty())
                    raw.emplace_back(std::move(record));
            }
            m_categories = smart_entry::normalizeCategoryTree(raw);
            m_flatCategories = smart_entry::flattenCategories(m_categories);
            m_publishToShop = AppStorage::getBool(smart_entry_controller::publishShopKey).value_or(false);
            m_publishToTonghangquan = AppStorage::getBool(smart_entry_controller::publishPeerKey).value_or(false);
            // Stored choices are held against the present form at once: with no uploaded photo
            // both switches end up off here, even when storage says on.
            syncPublishSwitches();
            m_loadingOptions = false;
            Q_EMIT changed();
            // Text may have been entered or recognized before the categories arrived, so matching
            // is tried again now that there is a tree to match against.
            startDetached(matchCategoryFromCurrentTextAsync(), u"smart entry category match"_s);
            co_return;
        }
    } catch (...) {
        // Kept for after the try block, where the controller's existence is checked before
        // anything is emitted and both kinds of failure share one toast.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_loadingOptions = false;
    Q_EMIT changed();
    const QString action = u"加载智能入库选项"_s;
    Q_EMIT toastRequested(error ? userFacingActionErrorMessage(error, action) : userFacingActionErrorMessage(missingLogin, action));
}

// ---- photos -------------------------------------------------------------------------------------------------

int SmartEntryController::indexOfImage(const QString &id) const
{
    // Photos are looked up by id because positions shift when one is removed or moved during an
    // upload. -1 means the photo is gone, and callers then leave the list alone.
    for (int i = 0; i < m_images.size(); ++i) {
        if (m_images.at(i).id == id)
            return i;
    }
    return -1;
}

// Lets the user pick as many photos as still fit, adds them to the list and starts their
// processing. A full list gives a toast, a cancelled pick ends quietly, and a failure of the
// picker is shown as a toast.
QCoro::Task<void> SmartEntryController::pickImages()
{
    QPointer<SmartEntryController> self(this);
    const int remaining = maxImages - int(m_images.size());
    if (remaining <= 0) {
        Q_EMIT toastRequested(u"最多上传 6 张图片"_s);
        co_return;
    }
    QElapsedTimer started;
    started.start();
    // Taken before the picker opens. If the form is reset while it is open, the number is stale on
    // return and addPickedImagePlaceholders adds nothing.
    const quint64 generation = m_imageGeneration.current();
    const std::shared_ptr<AppImagePicker> picker = m_services.picker;
    std::exception_ptr error;
    try {
        QList<AppPickedImage> picked;
        // With one place left the single picker is used, so the user cannot choose more than fits.
        if (remaining == 1) {
            const std::optional<AppPickedImage> one =
                co_await AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery, false, false);
            if (one)
                picked.append(*one);
        } else {
            picked = co_await AppImageUploadPipeline::pickMultiImages(picker, remaining, false, false);
        }
        if (!self)
            co_return;
        smart_entry_controller::traceTiming(u"pickImages"_s, started,
                                            u"source=gallery count="_s + QString::number(picked.size()));
        if (picked.isEmpty())
            co_return;
        // Guards the limit if the picker hands back more than asked for: with 2 places left and 3
        // photos returned, the first 2 are kept.
        picked = picked.mid(0, remaining);
        const QStringList ids = addPickedImagePlaceholders(picked, generation);
        if (ids.isEmpty() || !m_imageGeneration.isCurrent(generation))
            co_return;
        processPickedImages(picked, ids, generation);
    } catch (...) {
        error = std::current_exception();
    }
    if (error && self)
        Q_EMIT toastRequested(userFacingActionErrorMessage(error, u"获取图片"_s));
}

// Adds one entry per picked photo before any upload starts, so the page can show them immediately.
// The ids come back in the order of `picked`; the upload pairs the two lists by position.
QStringList SmartEntryController::addPickedImagePlaceholders(const QList<AppPickedImage> &picked, quint64 generation)
{
    if (!m_imageGeneration.isCurrent(generation) || picked.isEmpty())
        return {};
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000;
    QStringList ids;
    for (int i = 0; i < picked.size(); ++i) {
        const AppPickedImage &file = picked.at(i);
        SmartImage image;
        image.path = file.file.path;
        // The last path segment, whichever separator the platform wrote.
        image.name = QString(file.file.path).replace(u'\\', u'/').split(u'/').last();
        // Time, position and file name together form the id, as in "1700000000000000_0_a.jpg". The
        // position keeps two photos of one pick apart when their names are equal.
        image.id = QString::number(now) + u'_' + QString::number(i) + u'_' + image.name;
        image.source = file.sourceType;
        m_images.append(image);
        ids.append(image.id);
    }
    Q_EMIT changed();
    return ids;
}

void SmartEntryController::processPickedImages(const QList<AppPickedImage> &picked, const QStringList &ids,
                                               quint64 generation)
{
    startDetached(uploadPickedImages(picked, ids, generation), u"smart entry uploads"_s);
    // Recognition does not wait for the uploads. With `this` as its context the timer is dropped
    // if the controller is destroyed, and the generation check stops it after a reset.
    QTimer::singleShot(m_services.recognitionDelay, this, [this, generation] {
        if (m_imageGeneration.isCurrent(generation))
            startDetached(recognizePendingImages(), u"smart entry recognition"_s);
    });
}

QCoro::Task<void> SmartEntryController::uploadPickedImages(QList<AppPickedImage> picked, QStringList ids,
                                                           quint64 generation)
{
    QPointer<SmartEntryController> self(this);
    QList<int> positions;
    // The shorter list sets the count, so both at() calls below stay in range.
    for (int i = 0; i < std::min(picked.size(), ids.size()); ++i)
        positions.append(i);
    // The call on `self` is wrapped in `start` and not made here: uploadOne tests the pointer
    // first, at the moment this photo's turn comes.
    std::function<QCoro::Task<int>(const int &, int)> task = [self, picked, ids, generation](const int &i, int) {
        std::function<QCoro::Task<int>()> start = [self, picked, ids, generation, i] {
            return self->uploadPickedImage(picked.at(i), ids.at(i), generation);
        };
        return smart_entry_controller::uploadOne(self, std::move(start));
    };
    co_await runWithConcurrency<int, int>(positions, std::move(task));
}

QCoro::Task<int> SmartEntryController::uploadPickedImage(AppPickedImage picked, QString id, quint64 generation)
{
    QPointer<SmartEntryController> self(this);
    QElapsedTimer started;
    started.start();
    // uploadWithLimit turns failures into a message, so one bad photo does not stop the others in
    // the same run.
    const SmartImageUpload upload = co_await uploadWithLimit(picked.file.name, picked.file.path, picked.sourceType);
    smart_entry_controller::traceTiming(u"uploadImage"_s, started);
    // After a reset the photo list is a new one, and the result is dropped.
    if (!self || !m_imageGeneration.isCurrent(generation))
        co_return 0;
    setImageUploadResult(id, upload);
    co_return 0;
}

QCoro::Task<SmartImageUpload> SmartEntryController::uploadWithLimit(QString fileName, QString path,
                                                                    AppImageSourceType source)
{
    // Never fails: every failure becomes the photo's status text.
    const SmartEntryServices services = m_services;
    // Bound to the abort object of this moment. resetForm triggers it and puts a new one in its
    // place, so uploads of the old form stop while later ones are unaffected.
    const QPointer<AppImageUploadAbort> abort = m_uploadAbort;
    SmartImageUpload outcome;
    std::exception_ptr error;
    bool timedOut = false;
    // The limit bounds the whole step: finding the store, preparing the file and the request.
    const QDeadlineTimer deadline(services.uploadTimeLimit);
    try {
        // Every task is a named value before it is awaited: a temporary inside a co_await expression is not safe.
        std::function<QCoro::Task<ResolvedAuthContext>()> resolve = [services] { return services.resolveAuth(); };
        // All steps draw on the same deadline. With a limit of 30 s, for example, 5 s for the
        // login and 10 s for preparing leave 15 s for the request.
        auto resolving = smart_entry_controller::beforeDeadline<ResolvedAuthContext>(std::move(resolve), deadline);
        const ResolvedAuthContext context = co_await std::move(resolving);
        if (context.storeId.isEmpty())
            co_return SmartImageUpload{{}, u"门店信息缺失"_s};
        std::function<QCoro::Task<PreparedUploadImage>()> prepare = [services, fileName, path, source] {
            return services.prepare(fileName, path, source);
        };
        // A photo prepared after the timeout would reach no upload, so its leftovers are cleaned
        // up here.
        std::function<void(const PreparedUploadImage &)> late = [](const PreparedUploadImage &image) {
            startDetached(image.cleanup(), u"smart entry late preparation"_s);
        };
        auto preparing = smart_entry_controller::beforeDeadline<PreparedUploadImage>(std::move(prepare), deadline,
                                                                                     std::move(late));
        const PreparedUploadImage prepared = co_await std::move(preparing);
        json::object fields;
        fields["store_id"] = toJsonString(context.storeId);
        fields["type"] = "product";
        AppImageUploadOptions options;
        // One attempt with whatever time is left, at least 1 ms. The request is not wrapped in
        // beforeDeadline; the limit and the abort object passed in the options are what end it.
        options.maxAttempts = 1;
        options.timeLimit = std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
        options.abort = abort;
        const AppImageUploadResult result = co_await services.upload(prepared, fields, options);
        if (result.isSuccess()) {
            const json::object &data = result.data();
            // The address is looked for in the data's `url`, then its `wechat_permanent_url`, then
            // the payload's own `url`. A success without one is treated as a failure, because the
            // address is what marks a photo as uploaded.
            const QString address = normalizeUrl(smart_entry::detail::firstFilled(
                {valueText(data.if_contains("url")), valueText(data.if_contains("wechat_permanent_url")),
                 valueText(result.payload().if_contains("url"))}));
            if (address.isEmpty())
                outcome.message = u"未获取到图片地址，请重试"_s;
            else
                outcome.url = address;
        } else {
            outcome.message = sanitizeUserFacingMessage(result.message(), u"上传失败，请稍后重试"_s);
        }
    } catch (const TimeoutException &) {
        // Caught ahead of the general handler so that running out of time gets its own wording.
        timedOut = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (timedOut)
        outcome = SmartImageUpload{{}, u"上传超时"_s};
    else if (error)
        outcome = SmartImageUpload{{}, userFacingActionErrorMessage(error, u"上传"_s)};
    co_return outcome;
}

QString SmartEntryController::normalizeUrl(const QString &text)
{
    const QString t = ecmaTrim(text);
    if (t.startsWith(u"http://"_s))
        return u"https://"_s + t.mid(7);
    return t;
}

// Writes an upload's outcome into its photo. A photo removed in the meantime is not found and its
// result is ignored. Success clears the status text; failure clears the address and keeps the
// reason for display.
void SmartEntryController::setImageUploadResult(const QString &id, const SmartImageUpload &upload)
{
    const int index = indexOfImage(id);
    if (index < 0)
        return;
    SmartImage image = m_images.at(index);
    if (!upload.url.isEmpty()) {
        image.url = upload.url;
        image.uploadStatus = u"done"_s;
        image.uploadStatusText.clear();
    } else {
        image.url.clear();
        image.uploadStatus = u"failed"_s;
        image.uploadStatusText = upload.statusText();
    }
    m_images[index] = image;
    syncPublishSwitches();
    Q_EMIT changed();
}

// Uploads one photo again. A photo that already has an address, or has no file path, is left as it
// is.
QCoro::Task<void> SmartEntryController::retryUploadImage(int index)
{
    if (index < 0 || index >= m_images.size())
        co_return;
    SmartImage image = m_images.at(index);
    if (image.path.isEmpty() || !image.url.isEmpty())
        co_return;
    QPointer<SmartEntryController> self(this);
    const quint64 generation = m_imageGeneration.current();
    image.uploadStatus = u"uploading"_s;
    image.uploadStatusText = u"上传中"_s;
    m_images[index] = image;
    Q_EMIT changed();
    // `image` is a copy held across the wait. The index may point to another photo afterwards, so
    // the result goes back by id.
    const SmartImageUpload upload = co_await uploadWithLimit(image.name, image.path, image.source);
    if (!self || !m_imageGeneration.isCurrent(generation))
        co_return;
    setImageUploadResult(image.id, upload);
    if (!upload.url.isEmpty())
        startDetached(recognizePendingImages(), u"smart entry recognition"_s);
}

QString SmartEntryController::joinUniqueLines(const QStringList &texts)
{
    return smart_entry::joinUniqueLines(texts);
}

// Rebuilds both texts from the photos in list order, so it has to run after the list has been
// changed, as removeImage and moveImageToTarget do.
void SmartEntryController::refreshRecognizedText()
{
    QStringList texts;
    for (const SmartImage &image : m_images)
        texts.append(image.ocrText);
    m_ocrText = joinUniqueLines(texts);
    // The facts the record carries beyond the form (a box's IMEI2, serial, CMIIT ID...) are read from this text:
    // a removed photo's facts leave with it.
    m_recognizedText = smart_entry::compactSmartAboutText(m_ocrText);
}

// Removes a photo and the text read from it. If no text is left, nothing is applied and the form
// fields keep their values. Removing the last uploaded photo also turns both publish switches off.
void SmartEntryController::removeImage(int index)
{
    if (index < 0 || index >= m_images.size())
        return;
    m_images.removeAt(index);
    refreshRecognizedText();
    // What the remaining photos say is applied again.
    if (!m_ocrText.isEmpty())
        applyRecognizedText(m_ocrText);
    syncPublishSwitches();
    Q_EMIT changed();
}

void SmartEntryController::moveImageToTarget(const QString &movingId, const QString &targetId)
{
    const int from = indexOfImage(movingId);
    const int to = indexOfImage(targetId);
    if (from < 0 || to < 0 || from == to)
        return;
    m_images = reorderSmartEntryItemsByIdForTesting<SmartImage>(
        m_images, movingId, [](const SmartImage &image) { return image.id; }, targetId);
    // The joined text follows the photo order, so it is rebuilt, but it is not applied to the form
    // again. The addresses are unchanged, so the switches need no check.
    refreshRecognizedText();
    Q_EMIT changed();
}

void SmartEntryController::setDraggingImageId(const QString &id)
{
    if (m_draggingImageId == id)
        return;
    m_draggingImageId = id;
    Q_EMIT changed();
}

int SmartEntryController::uploadingImageCount() const
{
    return int(std::count_if(m_images.begin(), m_images.end(),
                             [](const SmartImage &image) { return image.uploadStatus == u"uploading"_s; }));
}

bool SmartEntryController::hasFailedImageUpload() const
{
    return std::any_of(m_images.begin(), m_images.end(),
                       [](const SmartImage &image) { return image.uploadStatus == u"failed"_s && image.url.isEmpty(); });
}

// True while a photo uploads or its text is being read. A photo whose upload is done and whose
// recognition is still pending does not count by itself.
bool SmartEntryController::hasImageWork() const
{
    if (m_recognizing)
        return true;
    return std::any_of(m_images.begin(), m_images.end(), [](const SmartImage &image) {
        return image.uploadStatus == u"uploading"_s || image.ocrStatus == u"running"_s;
    });
}

QString SmartEntryController::imageWorkText() const
{
    // Uploads come first: one gives the plain text, three give the sentence with the count 3.
    // After them comes the specific work text, then a general one if work is still going on.
    const int uploading = uploadingImageCount();
    if (uploading == 1)
        return u"上传中"_s;
    if (uploading > 1)
        return countSentence(u"sentence.uploadingImages"_s, u"上传中 {count} 张"_s, uploading);
    if (!m_imageWorkText.isEmpty())
        return m_imageWorkText;
    return hasImageWork() ? u"处理中"_s : QString();
}

// Empties the whole form except the product type, and cuts off work still running for it.
void SmartEntryController::resetForm()
{
    for (int i = 0; i < smartEntryFieldCount; ++i) {
        const QString empty = i == int(SmartEntryField::quantity) ? u"1"_s : QString();
        // Written directly and not through setText, which would check the switches and send
        // `changed` for each field; here `changed` goes out once, at the end.
        if (m_texts[i] != empty) {
            m_texts[i] = empty;
            Q_EMIT fieldChanged(SmartEntryField(i));
        }
    }
    // Moved on before the abort below, so uploads that end because of it find themselves outdated
    // and do not touch the new form.
    m_imageGeneration.invalidate();
    m_categoryMatchGeneration.invalidate();
    m_recognizing = false;
    m_recognitionRequested = false;
    m_imageWorkText.clear();
    m_specEditMode = false;
    clearDynamicSpecTexts();
    forgetSuggestionOrders();
    resetSmartSuggestionState();
    // Off in memory only; the stored choices remain and are read again by the next loadOptions.
    m_publishToShop = false;
    m_publishToTonghangquan = false;
    m_uploadAbort->abort();
    // Deleted later and not at once, since the abort has just been signalled and its receivers may
    // still be at work. Uploads hold it by QPointer, which turns null once it is gone.
    m_uploadAbort->deleteLater();
    m_uploadAbort = new AppImageUploadAbort(this);
    m_images.clear();
    m_draggingImageId.clear();
    m_specLoadGeneration.invalidate();
    m_categoryMatchGeneration.invalidate();
    m_ocrText.clear();
    m_recognizedText.clear();
    m_selectedCategoryId.clear();
    m_selectedCategoryName.clear();
    m_selectedParentName.clear();
    m_pendingMainCategoryId.clear();
    // The supplier is dropped here, whereas a change of product type keeps it.
    m_supplierId.clear();
    m_supplierName.clear();
    m_categoryMatchStatus = u"待匹配"_s;
    m_specsLoadedCategoryId.clear();
    m_specsLoadFailed = false;
    syncPublishSwitches();
    // The form is then the one a fresh open of this product type shows: its default attribute rows, empty.
    applyLocalDefaultSpecs(false, QHash<QString, QString>());
    Q_EMIT changed();
}
