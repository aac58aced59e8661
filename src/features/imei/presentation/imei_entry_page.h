// Taking one phone into stock from its IMEI or Apple serial ("IMEI入库", route "/pkg-tools/imei-entry/imei-entry",
// "?autoScan=1" opens the scanner at start). The identifier is looked up on the backend; the recognised brand,
// model, colour and storage are matched to the shop's category tree (filtered for used or new phones), the
// category's attributes are loaded and a stock-in form is filled that the user checks, completes with prices and up
// to six photos, and submits. Missing brand and model categories are created on submission.
//
// The page keeps all its state as data (texts included) and rebuilds its widgets from it, so a change of language
// keeps what was typed. Everything asynchronous checks afterwards that the page still exists.
#pragma once

#include "core/images/upload_image_pipeline.h"
#include "core/network/image_upload_client.h"
#include "core/product/smart_brand_category.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class ImeiEntryPhotoGrid;

// The page's waits; tests shorten them.
struct ImeiEntryTimings {
    int progressStepMs = 180;   // one step of the lookup progress bar
    int progressFinishMs = 220; // "获取成功" stays this long
    int autoScanDelayMs = 120;  // from the loaded tree to the scanner of "?autoScan=1"
    int suggestionHideMs = 180; // a tap outside a field closes its value chips after this
};

struct ImeiEntryServices {
    // Opens the camera scan page with the purpose label; nullopt when the user leaves it.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *page, QString purpose)> scan;
    // Empty: the page's file chooser, opened over the page.
    std::shared_ptr<AppImagePicker> picker;
    // Prepares and uploads one picked picture.
    std::function<QCoro::Task<AppImageUploadResult>(AppPickedImage picked)> upload;

    static ImeiEntryServices defaults();
};

// The page's value rules, free of widgets.
namespace ImeiEntry {
inline constexpr int maxImages = 6;

// 8 to 14 letters and digits once everything else is dropped (upper-cased), not digits only, at least one letter.
bool looksLikeAppleSerial(const QString &identifier);
QString lookupBrandCode(const QString &identifier); // "apple_model" or "common_model"

// ---- the category tree ----
bool isAccessoryCategory(const boost::json::object &category);
bool isNewPhoneCategory(const boost::json::object &category);
bool matchesCategoryType(const boost::json::object &child, const boost::json::object &main); // fits a used phone
// Mains with their children (nested ones first, then the flat rows naming them as parent) under both "children"
// and "subCategories"; a third level is left out.
boost::json::array normalizeCategoryTree(const boost::json::array &list);
// The two-level tree filtered for "new" or (any other value) "used"; accessories never.
boost::json::array processCategoriesForProductType(const boost::json::array &list, const QString &entryType);
QList<boost::json::object> childrenOf(const boost::json::object &main);

// ---- attribute rows ----
QString textOf(const boost::json::value *value);
QString norm(const QString &text);
QStringList specOptions(const boost::json::object &row);
QString specFieldKey(const boost::json::object &row);
// The option a recognised value stands for (see the entry page's rules); the value itself when none fits.
QString bestOptionMatch(const boost::json::object &row, const QString &value, const QString &brand, const QString &model);
boost::json::object decorateCategorySpec(const boost::json::object &row, const QString &categoryId,
                                         const QString &sourceCategoryId);
boost::json::array mapCategorySpecs(const std::vector<boost::json::object> &rows, const QString &categoryId,
                                    const QString &sourceCategoryId);
int specDisplayOrder(const boost::json::object &row);
bool shouldDisplayCategorySpec(const boost::json::object &row);
QList<boost::json::object> displayCategorySpecs(const boost::json::array &specs);

// What a submission sends for the attribute rows with a value, besides the colour and storage fields.
struct SpecPass {
    QString color;
    QString storage;
    QString condition;
    std::optional<QString> battery;
    boost::json::object customSpecs;
};
SpecPass specPass(const boost::json::array &specs, const QHash<QString, QString> &values, const QString &color,
                  const QString &storage, const QString &remark);

// ---- value suggestions ----
QStringList defaultSuggestionsForField(const QString &fieldKey, bool appleDevice);
bool supportsSuggestions(const boost::json::object &row);
QString suggestionFieldKey(const boost::json::object &row);    // field key, "custom" for a named shop row, else ""
QString suggestionBucketKey(const QString &entryType, const boost::json::object &row);
// Catalogue values, the compatible history of the bucket, then (unknown model, no catalogue values) the generic
// list; storage labels of other phones than Apple rewritten "8G+256G"; at most 12.
QStringList loadSuggestions(const QString &bucketKey, const QString &fieldKey, const QString &brand,
                            const QString &model);
} // namespace ImeiEntry

class ImeiEntryPage : public QWidget
{
    Q_OBJECT
public:
    explicit ImeiEntryPage(QVariantMap query, QWidget *parent = nullptr, ImeiEntryServices services = ImeiEntryServices::defaults(),
                           ImeiEntryTimings timings = {});
    ~ImeiEntryPage() override;

    // ---- state, as tests and the screen read it ----
    bool isBootstrapped() const { return m_bootstrapped; }
    bool lookingUp() const { return m_lookingUp; }
    bool hasRecognized() const { return m_hasRecognized; }
    bool submitting() const { return m_submitting; }
    bool loadingSpecs() const { return m_loadingSpecs; }
    bool showsRecognizeProgress() const { return m_showRecognizeProgress; }
    double recognizeProgress() const { return m_recognizeProgress; }
    const QString &lookupError() const { return m_lookupError; }
    const QString &entryType() const { return m_entryType; }
    const QString &recognizedBrand() const { return m_recognizedBrand; }
    const QString &recognizedModel() const { return m_recognizedModel; }
    const QString &categoryDisplayText() const { return m_categoryDisplayText; }
    const QString &categoryHint() const { return m_categoryHint; }
    const QString &categoryMode() const { return m_categoryMode; }
    const boost::json::array &categories() const { return m_categories; }
    const boost::json::array &categorySpecs() const { return m_categorySpecs; }
    const QHash<QString, QString> &specValues() const { return m_specValues; }
    const QStringList &imageUrls() const { return m_imageUrls; }
    const QStringList &visibleSuggestions() const { return m_visibleSuggestions; }
    const QString &suggestionSpecId() const { return m_suggestionSpecId; }
    QString fieldText(const QString &name) const; // "identifier", "imei", "color", "storage", "cost", ...
    void setFieldText(const QString &name, const QString &text);

    // ---- operations ----
    QCoro::Task<void> lookup();
    QCoro::Task<void> scanOrPhoto(bool photo);
    QCoro::Task<void> changeEntryType(QString type);
    QCoro::Task<void> showCategoryPicker();
    QCoro::Task<void> applyManualCategory(boost::json::object main, boost::json::object sub);
    QCoro::Task<void> submit();
    void resetRecognize();
    QCoro::Task<void> pickImages();
    void removeImage(int index);
    void moveImageToTarget(const QString &dragged, const QString &target);
    void openSpecSuggestions(const QString &specId);
    void onSpecValueChanged(const QString &specId, const QString &value);
    void applySpecSuggestion(const QString &specId, const QString &value);
    void scheduleSuggestionsHide();
    void clearSuggestions();

Q_SIGNALS:
    void changed();
    void stockedIn(); // the stock-in succeeded; the page then closes with the result true

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The system back action (Escape, the Back key, the mouse's back button) does what the back arrow does.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Back from the form to the lookup, else closes the page.
    void goBack();
    QCoro::Task<void> bootstrap();
    QCoro::Task<void> loadCategories();
    QCoro::Task<void> applyCategoryMatch(QString brand, QString color, QString imei, QString model, QString storage);
    QCoro::Task<void> loadCategorySpecs(std::optional<boost::json::object> main = std::nullopt,
                                        std::optional<boost::json::object> sub = std::nullopt, QString color = {},
                                        QString storage = {});
    QCoro::Task<boost::json::array> requestSpecs(QString categoryId, QString parentCategoryId);
    QCoro::Task<boost::json::object> ensureSubmitCategory(QString storeId);
    QCoro::Task<boost::json::object> createCategory(QString name, QString parentId, QString storeId);
    void syncSpecValuesFromPrefill(const QString &color, const QString &storage);
    void focusNextAfterSpec(const QString &specId);
    QStringList suggestionsFor(const boost::json::object &spec, const QString &query) const;
    const boost::json::object *specById(const QString &id) const;
    bool isAppleDevice() const;
    void startRecognizeProgress();
    void finishRecognizeProgress();
    void stopRecognizeProgress();
    void closePage(bool stocked);
    void toast(const QString &text);
    QString lit(const QString &chinese) const;

    // ---- widgets ----
    void rebuild();
    void refresh();
    QWidget *buildLookupSection();
    QWidget *buildFormSection();
    QWidget *buildSpecBlock(const boost::json::object &spec);
    QWidget *buildPriceCard();
    QLineEdit *boundLineEdit(const QString &name, const QString &hint);
    void refreshSpecRows();

    QVariantMap m_query;
    ImeiEntryServices m_services;
    ImeiEntryTimings m_timings;

    QHash<QString, QString> m_texts; // the fixed fields' texts by name
    bool m_bootstrapped = false;
    bool m_lookingUp = false;
    bool m_hasRecognized = false;
    bool m_submitting = false;
    bool m_loadingSpecs = false;
    bool m_autoScanTriggered = false;
    bool m_showRecognizeProgress = false;
    double m_recognizeProgress = 0;
    QString m_recognizeProgressText = QStringLiteral("正在获取品牌型号信息...");
    QTimer *m_recognizeProgressTimer = nullptr;
    int m_specLoadGeneration = 0;
    int m_progressGeneration = 0;
    QString m_entryType = QStringLiteral("used");
    QString m_recognizedBrand;
    QString m_recognizedModel;
    QString m_lookupError;
    QString m_categoryDisplayText = QStringLiteral("识别后自动匹配，点此选择");
    QString m_categoryHint = QStringLiteral("待选择");
    QString m_categoryMode = QStringLiteral("pending");
    bool m_categoryExisting = false;
    boost::json::array m_categories;
    SmartCategoryCatalogue m_catalogue; // m_categories prepared for matching a scanned phone
    std::optional<boost::json::object> m_mainCategory;
    std::optional<boost::json::object> m_subCategory;
    boost::json::array m_categorySpecs;
    QHash<QString, QString> m_specValues;
    QStringList m_imageUrls;
    QTimer *m_suggestionHideTimer = nullptr;
    QString m_suggestionSpecId;
    QString m_suggestionQuery;
    QStringList m_visibleSuggestions;

    // ---- widgets of the current build ----
    QScrollArea *m_scroll = nullptr;
    QWidget *m_lookupSection = nullptr;
    QWidget *m_formSection = nullptr;
    QWidget *m_dock = nullptr;
    QWidget *m_mask = nullptr;
    QLabel *m_maskText = nullptr;
    QProgressBar *m_maskBar = nullptr;
    QLabel *m_errorBox = nullptr;
    QPushButton *m_photoButton = nullptr;
    QPushButton *m_lookupButton = nullptr;
    QPushButton *m_usedTab = nullptr;
    QPushButton *m_newTab = nullptr;
    QLabel *m_categoryText = nullptr;
    QLabel *m_categoryBadge = nullptr;
    QWidget *m_specsLoadingRow = nullptr;
    QWidget *m_plainRows = nullptr;
    QLabel *m_storageHintHolder = nullptr;
    QVBoxLayout *m_specRows = nullptr;
    ImeiEntryPhotoGrid *m_grid = nullptr;
    QLabel *m_photoCount = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_submitButton = nullptr;
    QHash<QString, QLineEdit *> m_fieldEdits;
    QHash<QString, QLineEdit *> m_specEdits;
};
