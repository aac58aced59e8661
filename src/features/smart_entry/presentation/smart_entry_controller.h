// The state of the smart stock-in page without its widgets: the form's texts, product type and publish switches,
// the category tree, the photos with their uploads, the supplier, and the generation counters that drop stale
// results. The page draws it and forwards the user's input; everything asynchronous lives here.
//
// Seams (SmartEntryServices): the acting user, the backend reads and writes, picking, preparing and uploading
// images, the rights, the text recogniser with its time limits, the upload time limit and the recognition delay.
// Without a recogniser a pick only uploads.
#pragma once

#include "core/auth/auth_context_resolver.h"
#include "core/images/upload_image_pipeline.h"
#include "core/lists/load_generation.h"
#include "core/network/api_client.h"
#include "core/network/category_spec_bundle.h"
#include "core/network/image_upload_client.h"
#include "features/smart_entry/data/smart_entry_suggestion_history.h"
#include "features/smart_entry/presentation/smart_entry_recognition.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The form's text fields, in the order the page lists them.
enum class SmartEntryField {
    brand,
    model,
    color,
    storage,
    condition,
    battery,
    imei,
    barcode,
    applicableModel,
    notes,
    costPrice,
    peerPrice,
    retailPrice,
    quantity,
};
inline constexpr int smartEntryFieldCount = 14;

// One photo; replaced as a whole on every change.
struct SmartImage {
    QString id;   // microseconds at adding, "_", position in its batch, "_", file name
    QString path; // local file
    QString name; // last segment of the path
    AppImageSourceType source = AppImageSourceType::gallery;
    QString url;  // uploaded address; empty until an upload succeeded
    QString ocrText;
    QString uploadStatus = QStringLiteral("uploading"); // "uploading", "done", "failed"
    QString uploadStatusText = QStringLiteral("上传中");
    QString ocrStatus = QStringLiteral("pending");
    QString ocrStatusText = QStringLiteral("待识别");

    QString statusText() const;
};

// The outcome of one upload.
struct SmartImageUpload {
    QString url;
    QString message;

    QString statusText() const;
};

struct SmartEntryServices {
    std::function<QCoro::Task<ResolvedAuthContext>()> resolveAuth;
    std::function<QCoro::Task<boost::json::object>(QString endpoint, ApiGetOptions options)> get;
    // Empty: the page's file chooser, opened over the page.
    std::shared_ptr<AppImagePicker> picker;
    std::function<QCoro::Task<PreparedUploadImage>(QString fileName, QString path, AppImageSourceType source)> prepare;
    std::function<QCoro::Task<AppImageUploadResult>(PreparedUploadImage image, boost::json::object fields,
                                                    AppImageUploadOptions options)>
        upload;
    std::function<bool()> canSell;
    std::chrono::milliseconds uploadTimeLimit{18'000};
    std::chrono::milliseconds recognitionDelay{80};

    std::function<QCoro::Task<boost::json::object>(QString endpoint, boost::json::object body)> post;
    // `owner`: the controller asking; once it is gone nothing more is asked for it.
    std::function<QCoro::Task<CategorySpecBundle>(QString categoryId, QString parentId, QString storeId,
                                                  bool includeParent, ApiReadOwner owner)>
        fetchSpecs;
    // Drops cached reads whose key holds the pattern.
    std::function<void(QString pattern)> clearCache;
    std::function<bool()> canAddInventory;
    // The on-device recogniser; unset, photos are only uploaded.
    SmartTextRecognizer recognize;
    std::chrono::milliseconds primaryReadingLimit{15'000};
    std::chrono::milliseconds retryReadingLimit{14'000};
    std::chrono::milliseconds focusReadingLimit{12'000};

    // The application's own services.
    static SmartEntryServices defaults();
};

class SmartEntryController : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxImages = 6;

    explicit SmartEntryController(SmartEntryServices services, QString initialProductType = {},
                                  QObject *parent = nullptr);
    ~SmartEntryController() override;

    // ---- form ----
    QString text(SmartEntryField field) const;
    // Typing: stores the text and re-checks the publish switches.
    void setText(SmartEntryField field, const QString &text);
    // The stepper: whole number (1 when it is none) plus delta, kept within 1..99999.
    void stepQuantity(int delta);
    const QString &productType() const { return m_productType; }
    void setProductType(const QString &type);
    bool isAccessory() const { return m_productType == QStringLiteral("accessory"); }

    bool publishToShop() const { return m_publishToShop; }
    bool publishToTonghangquan() const { return m_publishToTonghangquan; }
    void changePublishToShop(bool value);
    void changePublishToTonghangquan(bool value);
    bool hasUploadedImage() const;
    bool canPublishToShop() const;
    bool canPublishToTonghangquan() const;
    // A price text without "," read as a number; 0 when it is none.
    static double priceValue(const QString &text);

    const QString &supplierName() const { return m_supplierName; }
    const QString &supplierId() const { return m_supplierId; }
    // A chosen supplier's row ("id"/"supplier_id", "name"/"supplier_name").
    void applySupplier(const boost::json::object &supplier);

    // ---- category tree ----
    QCoro::Task<void> loadOptions(bool forceRefresh = false);
    bool loadingOptions() const { return m_loadingOptions; }
    const boost::json::array &categories() const { return m_categories; }
    const boost::json::array &flatCategories() const { return m_flatCategories; }
    const QString &categoryMatchStatus() const { return m_categoryMatchStatus; }
    const QString &selectedCategoryName() const { return m_selectedCategoryName; }
    const QString &selectedParentName() const { return m_selectedParentName; }

    // ---- photos ----
    const QList<SmartImage> &images() const { return m_images; }
    QCoro::Task<void> pickImages();
    QCoro::Task<void> retryUploadImage(int index);
    void removeImage(int index);
    void moveImageToTarget(const QString &movingId, const QString &targetId);
    void setDraggingImageId(const QString &id);
    const QString &draggingImageId() const { return m_draggingImageId; }
    int uploadingImageCount() const;
    bool hasFailedImageUpload() const;
    bool hasImageWork() const;
    QString imageWorkText() const;
    const QString &ocrText() const { return m_ocrText; }
    const QString &recognizedText() const { return m_recognizedText; }
    bool recognizing() const { return m_recognizing; }
    bool submitting() const { return m_submitting; }
    bool loadingSpecs() const { return m_loadingSpecs; }

    // Clears the form, the photos and the choices, and drops every result still in flight.
    void resetForm();

    // ---- attribute rows ----
    const boost::json::array &categorySpecs() const { return m_categorySpecs; }
    // The row's text (its form field for a bound row), trimmed; storage in its memory form.
    QString valueForSpec(const boost::json::object &row) const;
    QString specText(const boost::json::object &row) const;
    void setSpecText(const boost::json::object &row, const QString &text);
    bool specsLoadFailed() const { return m_specsLoadFailed; }
    const QString &specsLoadedCategoryId() const { return m_specsLoadedCategoryId; }
    // Loads the category's attributes (and its parent's unless the phone is new); never fails: a failure gives the
    // built-in rows and a toast.
    QCoro::Task<void> loadCategorySpecs(QString categoryId);
    void applyLocalDefaultSpecs(bool notify = true, std::optional<QHash<QString, QString>> previousValues = std::nullopt);
    QHash<QString, QString> currentSpecValuesByMergeKey() const;
    // Saves a new attribute of the chosen category on the backend and adds its row.
    QCoro::Task<void> addSpec(QString name);
    // Deletes the row's attribute (on the backend unless it is one of the built-in or unsaved rows).
    QCoro::Task<void> deleteSpec(boost::json::object row);
    bool specEditMode() const { return m_specEditMode; }
    void setSpecEditMode(bool on);
    // The form field an attribute row of this key edits, if any.
    static std::optional<SmartEntryField> boundFieldForKey(const QString &fieldKey);

    // ---- suggestion chips of the attribute rows ----
    // Built-in values, the attribute's own options, or an attribute of its own (served from the history).
    bool supportsSmartSuggestions(const boost::json::object &row) const;
    // The row's chips: the order it showed first since the rows were last replaced, with its current value added;
    // none when the row takes no suggestions.
    QStringList suggestionsForSpec(const boost::json::object &row);
    // Free text in edit mode, without chips, or after "自定义".
    bool shouldShowCustomSmartInput(const boost::json::object &row, const QStringList &suggestions) const;
    // The offered value a typed or recognised text stands for, else the text with its white space collapsed.
    QString resolveRecommendedSmartValue(const boost::json::object &row, const QString &text) const;
    // A chip chosen: the row takes the value, the history keeps it first, the row returns to its chips.
    void applySmartSpecSuggestionValue(const boost::json::object &row, const QString &value);
    // "自定义": the row shows its text input with the chips under it.
    void showCustomSmartSpecInput(const boost::json::object &row);
    bool isCustomSmartInput(const boost::json::object &row) const;
    // A press in the row's input opens its suggestions; typing there refreshes them.
    void openSmartSpecSuggestions(const boost::json::object &row);
    void handleSmartSpecInput(const boost::json::object &row, const QString &text);
    // Leaving the row's input: a battery of one to three digits gets its "%".
    void completeSmartSpecInput(const boost::json::object &row);
    void resetSmartSuggestionState();
    // A press on the page's blank space: an open suggestion row closes and the attribute edit mode ends; nothing
    // changes (no redraw) when neither is open.
    void handlePageBlankTap();
    const QString &activeSuggestionSpecKey() const { return m_activeSuggestionSpecKey; }
    const QStringList &activeSuggestions() const { return m_activeSuggestions; }
    // "<type>:<field key>", else "<type>:custom:<label>"; empty without either.
    QString smartSuggestionBucketKey(const boost::json::object &row) const;
    // Every row's value into the history; after a stock-in.
    void saveCurrentSmartSuggestionValues();

    // ---- category matching ----
    const QString &selectedCategoryId() const { return m_selectedCategoryId; }
    const QString &pendingMainCategoryId() const { return m_pendingMainCategoryId; }
    QString selectedCategoryTrail() const;
    // The trail, else brand > model, else "识别后自动匹配，点此选择".
    QString categoryDisplayValue() const;
    boost::json::array selectableCategoriesForCurrentType() const;
    boost::json::array selectableMainCategoriesForCurrentType() const;
    std::optional<boost::json::object> findMatchingMainCategory(const QStringList &brandCandidates) const;
    // Matches brand and model to a model category, else the brand's main category; yields to the event loop
    // every 8 ms and ends without a trace when the fields, the page or a newer match moved meanwhile.
    QCoro::Task<void> matchCategoryFromCurrentTextAsync();
    void applyCategory(const boost::json::object &category, const QString &status);
    // A choice made in the picker: a match in flight no longer writes, the model's attributes load.
    QCoro::Task<void> chooseCategory(boost::json::object main, boost::json::object sub);
    void applyMainCategoryMatch(const boost::json::object &main);
    static boost::json::object categoryLeaf(const boost::json::object &node, const boost::json::object &parent);
    static bool isAccessoryCategory(const boost::json::object &category);
    // The slice between two yields of a match; tests shorten or lengthen it.
    void setMatchSliceForTesting(std::chrono::microseconds slice) { m_matchSlice = slice; }
    // The longest time a match spent between two yields, for the benchmark.
    std::chrono::microseconds longestMatchSliceForTesting() const { return m_longestMatchSlice; }

    // ---- category maintenance (the picker) ----
    // Adds or renames a brand, or a model of `parent` (`isSubCategory`); the tree and the selection follow in place.
    // The saved record, or none after a toast (no login, a failed request, a reply without an id).
    QCoro::Task<std::optional<boost::json::object>> savePickerCategory(boost::json::object category, bool editing,
                                                                       bool isSubCategory, QString name,
                                                                       boost::json::object parent = {});
    // True once the backend deleted it; the tree loses it and a selection inside it is cleared.
    QCoro::Task<bool> deletePickerCategory(QString id, bool isSubCategory);
    void upsertMainCategoryLocally(const boost::json::object &saved);
    void upsertSubCategoryLocally(const boost::json::object &parent, const boost::json::object &saved);
    void deleteCategoryLocally(const QString &id, bool isSubCategory);
    // The record of an add or update reply: data.category, else data, else the reply itself.
    static boost::json::object categoryReplyRecord(const boost::json::object &reply);

    // ---- recognition ----
    QCoro::Task<void> recognizePendingImages();
    // Every photo again: the deep first pass, the previous text left out, typed values overwritten.
    QCoro::Task<void> recognizeAllImages();
    bool canRecognize() const { return bool(m_services.recognize); }
    void applyRecognizedText(const QString &text, bool matchCategory = true, bool overwriteReliableFields = false);
    const QString &imageWorkTextOverride() const { return m_imageWorkText; }

    // ---- submission ----
    // The stock-in; true once the backend took the record (the caller then leaves the page).
    QCoro::Task<bool> submit();
    QStringList submitMissingFields() const;
    boost::json::object buildSubmitPayload(const ResolvedAuthContext &context, const QStringList &photoUrls,
                                           const QString &categoryId) const;

    // Joins texts line by line, each distinct trimmed line once.
    static QString joinUniqueLines(const QStringList &texts);
    static QString normalizeUrl(const QString &text);

Q_SIGNALS:
    void changed();
    void fieldChanged(SmartEntryField field);
    void toastRequested(const QString &message);
    // A submit stopped before sending: these fields (their Chinese names, as the form labels them) are empty.
    void fieldsMissing(const QStringList &names);

private:
    // Attributes
    void retainDynamicSpecControllersFor(const boost::json::array &rows, const QHash<QString, QString> &previous);
    void seedDynamicSpecs(const smart_entry::ExtractedInfo &info, bool partialMemory);
    void resolveSmartSpecValuesAgainstRecommendations();
    void clearDynamicSpecTexts();
    // The attribute list was replaced: kept chip orders and free-text switches go.
    void forgetSuggestionOrders();
    SmartEntrySuggestionHistory::Source suggestionSource(const boost::json::object &row) const;
    void computeActiveSuggestions(const boost::json::object &row);
    void removeSpecLocally(const QString &id, bool announce);
    bool looksLikeAppleDevice() const;
    void setFieldText(SmartEntryField field, const QString &text);
    // Recognition
    QCoro::Task<void> recognizeImages(QList<SmartImage> images, bool deep, quint64 generation, bool force);
    void finishRecognitionBatch(quint64 generation);
    void setImageOcr(const QString &id, const QString &text, const QString &status, const QString &statusText);
    void scheduleDeferredCategoryMatch(quint64 generation);
    void setRecognizedControllerValues(const smart_entry::ExtractedInfo &info, bool hasIdentity, bool partialMemory,
                                       bool overwrite);
    void setRecognizedValue(SmartEntryField field, const QString &value, bool overwrite);
    void setRecognizedBrand(const QString &brand, bool overwrite);
    void setRecognizedModel(const QString &model, bool overwrite);
    // Submission
    QCoro::Task<void> submitValidated(bool *stockedIn);
    QCoro::Task<QString> ensureSubmitCategory(ResolvedAuthContext context);
    QCoro::Task<boost::json::object> ensureMainCategory(QString storeId, QString name);
    QCoro::Task<boost::json::object> ensureSubCategory(QString storeId, boost::json::object main, QString model,
                                                       QStringList rawCandidates);
    QCoro::Task<boost::json::object> requestAddCategory(QString name, QString storeId, QString parentId);
    QCoro::Task<boost::json::object> requestUpdateCategory(QString id, QString name, QString storeId);
    // Drops the cached category reads (both endpoints) after a write.
    static void clearCategoryReadCaches(const SmartEntryServices &services);
    std::optional<boost::json::object> findMainCategoryByName(const QString &name) const;
    std::optional<boost::json::object> findSubCategoryByAnyName(const boost::json::object &main, const QStringList &names,
                                                                const QString &brandName, const QString &model) const;
    QCoro::Task<QStringList> handlePostPublish(boost::json::object reply, boost::json::object payload, QString userId);

    QStringList addPickedImagePlaceholders(const QList<AppPickedImage> &picked, quint64 generation);
    void processPickedImages(const QList<AppPickedImage> &picked, const QStringList &ids, quint64 generation);
    QCoro::Task<void> uploadPickedImages(QList<AppPickedImage> picked, QStringList ids, quint64 generation);
    QCoro::Task<int> uploadPickedImage(AppPickedImage picked, QString id, quint64 generation);
    // One upload bounded by the time limit; never fails (a time-out gives "上传超时").
    QCoro::Task<SmartImageUpload> uploadWithLimit(QString fileName, QString path, AppImageSourceType source);
    void setImageUploadResult(const QString &id, const SmartImageUpload &upload);
    void syncPublishSwitches();
    void refreshRecognizedText();
    int indexOfImage(const QString &id) const;

    SmartEntryServices m_services;
    QString m_texts[smartEntryFieldCount];
    QString m_productType = QStringLiteral("used");
    bool m_loadingOptions = false;
    bool m_recognizing = false;
    bool m_submitting = false;
    bool m_loadingSpecs = false;
    bool m_publishToTonghangquan = false;
    bool m_publishToShop = false;
    bool m_applyingRecognizedValues = false;
    QString m_categoryMatchStatus = QStringLiteral("待匹配");
    QString m_ocrText;
    QString m_recognizedText;
    QString m_selectedCategoryId;
    QString m_selectedCategoryName;
    QString m_selectedParentName;
    QString m_pendingMainCategoryId;
    QString m_supplierId;
    QString m_supplierName;
    boost::json::array m_categories;
    boost::json::array m_flatCategories;
    QList<SmartImage> m_images;
    QString m_draggingImageId;
    AppImageUploadAbort *m_uploadAbort;
    LoadGeneration m_specLoadGeneration;
    LoadGeneration m_imageGeneration;
    LoadGeneration m_deferredMatchGeneration;
    LoadGeneration m_categoryMatchGeneration;
    boost::json::array m_categorySpecs;
    QHash<QString, QString> m_specTexts; // own rows' texts by controller key
    QString m_specsLoadedCategoryId;
    bool m_specsLoadFailed = false;
    bool m_recognitionRequested = false;
    bool m_specEditMode = false;
    QString m_imageWorkText;
    SmartEntrySuggestionOrders m_suggestionOrders;
    QString m_activeSuggestionSpecKey;
    QString m_activeSuggestionValue;
    QStringList m_activeSuggestions;
    std::chrono::microseconds m_matchSlice{8000};
    std::chrono::microseconds m_longestMatchSlice{0};
};

// Plain rules of the stock-in record.
// 1 for phones; an accessory's whole number (1 when it is none) kept within 1..99999.
int normalizeSmartEntryQuantityForTesting(const QString &productType, const QString &text);
struct SmartEntryOptionalSpecs {
    std::optional<int> batteryHealth; // the one to three digits the battery text starts with
    QString condition;
};
SmartEntryOptionalSpecs normalizeSmartEntryOptionalSpecsForTesting(const QString &condition, const QString &battery);
// Label -> value of the rows that travel under their own names (brand, model, name and barcode rows do not).
QList<std::pair<QString, QString>> collectSmartEntryStoredSpecsForTesting(const boost::json::array &specs,
                                                                          const QHash<QString, QString> &valuesById);

// The items with the moving item taken out and put at the target's former index; an unchanged copy when an id is
// empty, missing, or both are the same.
template<typename T>
QList<T> reorderSmartEntryItemsByIdForTesting(const QList<T> &items, const QString &movingId,
                                              const std::function<QString(const T &)> &idOf, const QString &targetId)
{
    QList<T> copy = items;
    if (movingId.isEmpty() || targetId.isEmpty() || movingId == targetId)
        return copy;
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype i = 0; i < copy.size(); ++i) {
        const QString id = idOf(copy.at(i));
        if (from < 0 && id == movingId)
            from = i;
        if (to < 0 && id == targetId)
            to = i;
    }
    if (from >= 0 && to >= 0)
        copy.move(from, to);
    return copy;
}
