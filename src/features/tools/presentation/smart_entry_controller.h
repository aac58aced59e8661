// The state of the smart stock-in page without its widgets: the form's texts, product type and publish switches,
// the category tree, the photos with their uploads, the supplier, and the generation counters that drop stale
// results. The page draws it and forwards the user's input; everything asynchronous lives here.
//
// Seams (SmartEntryServices): the acting user, the backend reads, picking, preparing and uploading images, the sell
// right, the upload time limit and the recognition delay. Recognition and category matching belong to a later
// stage and are hooks: with none set, a pick only uploads.
#pragma once

#include "core/auth/auth_context_resolver.h"
#include "core/images/upload_image_pipeline.h"
#include "core/lists/load_generation.h"
#include "core/network/api_client.h"
#include "core/network/image_upload_client.h"

#include <QList>
#include <QObject>
#include <QString>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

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
    std::shared_ptr<AppImagePicker> picker;
    std::function<QCoro::Task<PreparedUploadImage>(QString fileName, QString path, AppImageSourceType source)> prepare;
    std::function<QCoro::Task<AppImageUploadResult>(PreparedUploadImage image, boost::json::object fields,
                                                    AppImageUploadOptions options)>
        upload;
    std::function<bool()> canSell;
    std::chrono::milliseconds uploadTimeLimit{18'000};
    std::chrono::milliseconds recognitionDelay{80};

    // Hooks of the recognition stage; unset means nothing runs.
    std::function<void()> recognizePendingImages;
    std::function<void()> matchCategoryFromCurrentText;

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

    // Joins texts line by line, each distinct trimmed line once.
    static QString joinUniqueLines(const QStringList &texts);
    static QString normalizeUrl(const QString &text);

Q_SIGNALS:
    void changed();
    void fieldChanged(SmartEntryField field);
    void toastRequested(const QString &message);

private:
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
};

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
