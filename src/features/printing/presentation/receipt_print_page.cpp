/*
 * Loads one sale, shows its facts beside a scaled preview of the receipt or invoice form, and
 * prints the chosen form or saves it as a picture. Loading starts from a local hand-off, a sale
 * record id or a product id, and the routes that find data meet in applyProductPayload, which
 * fills m_source and m_receipt. The state lives in members, and refresh repaints the whole screen
 * from them after a change. Loading, printing and saving are coroutines that can outlive the page,
 * so they hold a QPointer to it and test it after a wait before touching members.
 */
#include "features/printing/presentation/receipt_print_page.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/product/product_display.h"
#include "core/scope/app_scope.h"
#include "core/share/share_media_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/system_image_print_io.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/printing/presentation/receipt_previews.h"

#include <QDateTime>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
namespace receipt_print_page {

// The form choice is stored twice: a JSON record under sizeKey and the bare style word under
// styleKey. selectSize writes both, and storedSizeIndex reads the style word when the record has
// neither a key nor a name.
const QString sizeKey = QStringLiteral("receiptLabelSize");
const QString styleKey = QStringLiteral("receiptTemplateStyle");

// Page arguments may arrive under several spellings. The keys are tried in the order given and the
// first usable value wins; an absent key reads as an empty string and is passed over, so the
// result is empty when none is set.
QString argument(const QVariantMap &arguments, std::initializer_list<const char *> keys)
{
    QStringList values;
    for (const char *key : keys)
        values << arguments.value(QString::fromLatin1(key)).toString();
    return receiptFirstNonEmpty(values);
}

// The style sheet selects by object name, so the white background and border stay on the frame
// itself and don't cascade to the labels inside it.
QFrame *panel(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("receiptPanel"));
    frame->setAttribute(Qt::WA_StyledBackground);
    frame->setStyleSheet(
        QStringLiteral("#receiptPanel { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    return frame;
}

// The transparent background lets the colour of the tile or panel underneath show through, such as
// the highlight of the selected size tile.
Text *text(const QString &value, int px, int weight, const QString &color, QWidget *parent)
{
    auto *label = new Text(value, parent);
    label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                             .arg(color)
                             .arg(px)
                             .arg(weight));
    return label;
}

double screenRatio(double low, double high)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return std::clamp(screen ? screen->devicePixelRatio() : 1.0, low, high);
}

} // namespace receipt_print_page
} // namespace

// The order matters: the stored size is read first because refresh highlights the selected tile
// and picks the preview by it, and buildScreen must create the widgets that refresh fills.
ToolReceiptPrintPage::ToolReceiptPrintPage(QVariantMap arguments, ReceiptPrintPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("toolReceiptPrintPage"));
    m_selectedSizeIndex = storedSizeIndex();
    buildScreen();
    refresh();
    QPointer<ToolReceiptPrintPage> self(this);
    // Start-up waits for the event loop, so the constructor has returned and the creator can
    // connect to loaded before any loading begins. The timer is bound to the page and dies with
    // it.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("receipt page start-up"));
    });
}

ToolReceiptPrintPage::~ToolReceiptPrintPage() = default;

// The scope is looked up on show, when the page sits in its final widget tree. Show events repeat,
// so an unchanged scope returns early; a second connection would run the language switch twice for
// one change.
void ToolReceiptPrintPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const AppScope *scope = AppScope::maybeOf(this);
    if (!scope || scope == m_boundScope)
        return;
    if (m_boundScope)
        disconnect(m_boundScope, nullptr, this, nullptr);
    m_boundScope = scope;
    // A live switch reads the receipt again in the new language: its captions and the client's words in it.
    connect(scope, &AppScope::changed, this, [this] {
        // The receipt already contains translated words, so repainting alone would leave the old
        // language in it. It is rebuilt from the kept source without a new request; before
        // anything has loaded there is no source and only the screen is refreshed.
        if (m_source)
            m_receipt = buildReceiptData(m_source->product, m_source->extra, m_source->storeName, m_source->saleRecordId,
                                         translator());
        refresh();
    });
}

// The order is part of the contract: index 0 is the receipt and index 1 the invoice. buildScreen
// picks the tile captions by index, and storedSizeIndex falls back to 0.
const QList<ReceiptSizeOption> &ToolReceiptPrintPage::sizeOptions()
{
    static const QList<ReceiptSizeOption> options{
        {QStringLiteral("receipt_50x80"), 50, 80, QStringLiteral("receipt")},
        {QStringLiteral("invoice_240x140"), 240, 140, QStringLiteral("invoice")},
    };
    return options;
}

// Finds the remembered form by key, then by name, then by the style word. The aliases are mapped
// to one key first: a record with only the name "240*140" becomes "invoice_240x140" and gives
// index 1. An unknown name, nothing stored or an exception gives 0, the receipt, so a bad
// preference can't keep the page from opening.
int ToolReceiptPrintPage::storedSizeIndex()
{
    try {
        const json::object stored = AppStorage::getJson(receipt_print_page::sizeKey).value_or(json::object{});
        QString name = receiptFirstNonEmpty({valueText(stored.if_contains("key")), valueText(stored.if_contains("name")),
                                             AppStorage::getString(receipt_print_page::styleKey).value_or(QString())});
        static const QStringList receiptNames{"50x70",   "50*70",   "50x80",        "50*80",
                                              "standard", "receipt", "receipt_50x80"};
        static const QStringList invoiceNames{"invoice", "240x140", "240*140", "invoice_240x140"};
        if (receiptNames.contains(name))
            name = QStringLiteral("receipt_50x80");
        else if (invoiceNames.contains(name))
            name = QStringLiteral("invoice_240x140");
        for (int i = 0; i < sizeOptions().size(); ++i)
            if (sizeOptions()[i].key == name)
                return i;
    } catch (...) {
    }
    return 0;
}

// value() returns a default option for an index out of range; its style is empty, so such an index
// counts as the receipt form.
bool ToolReceiptPrintPage::isInvoice() const
{
    return sizeOptions().value(m_selectedSizeIndex).style == QLatin1String("invoice");
}

QWidget *ToolReceiptPrintPage::previewWidget() const
{
    return isInvoice() ? static_cast<QWidget *>(m_invoice) : static_cast<QWidget *>(m_thermal);
}

QString ToolReceiptPrintPage::t(const QString &key) const
{
    return printText(this, key);
}

// The returned function may be called after the page has gone, so it holds a guarded pointer
// instead of this; printText then receives a null widget.
ReceiptTranslate ToolReceiptPrintPage::translator() const
{
    QPointer<const ToolReceiptPrintPage> self(this);
    return [self](const QString &key) { return printText(self.data(), key); };
}

// Timeouts are recognised by the word inside the user-facing sentence, in either capitalisation,
// and replaced by one translated text. Other sentences go through the scope's literal translation.
QString ToolReceiptPrintPage::cleanError(std::exception_ptr error) const
{
    const QString sentence = userFacingErrorMessage(error);
    if (sentence.contains(QLatin1String("timeout")) || sentence.contains(QLatin1String("Timeout")))
        return t(QStringLiteral("print.common.timeout"));
    return AppScope::literal(this, sentence);
}

// ---- loading --------------------------------------------------------------------------------------------------

void ToolReceiptPrintPage::finishLoading()
{
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

// Chooses the source of the receipt: a fresh hand-off first, then the sale record id, then the
// product id. With none of them the page stops loading and reports invalid parameters.
QCoro::Task<void> ToolReceiptPrintPage::bootstrap()
{
    QPointer<ToolReceiptPrintPage> self(this);
    m_saleRecordId = receipt_print_page::argument(m_arguments, {"saleRecordId", "sale_record_id"});
    m_productId = receipt_print_page::argument(m_arguments, {"productId", "product_id", "id"});

    // Consuming removes a matching hand-off, so opening the same sale again goes to the server.
    if (const std::optional<json::object> handoff =
            consumeReceiptHandoff(m_saleRecordId, m_productId, QDateTime::currentMSecsSinceEpoch())) {
        const json::object product =
            handoff->contains("product") && handoff->at("product").is_object() ? handoff->at("product").get_object()
                                                                                : json::object{};
        // The hand-off's own sale id goes before the product's, and the page argument comes last.
        const QString sid = receiptFirstNonEmpty({valueText(handoff->if_contains("sale_record_id")),
                                                  valueText(product.if_contains("sale_record_id")), m_saleRecordId});
        const QString op = receiptFirstNonEmpty(
            {valueText(product.if_contains("sale_operator_name")), valueText(handoff->if_contains("sale_operator_name")),
             valueText(product.if_contains("salesperson_name")), valueText(product.if_contains("sold_operator_name"))});
        // A receipt names the staff member. When the hand-off knows the sale but carries no
        // operator under any of these names, its data is set aside and the sale record is fetched
        // instead. With sale id 15 and an operator, the hand-off's product is used without
        // fetching the record.
        if (!sid.isEmpty() && op.isEmpty()) {
            m_saleRecordId = sid;
            co_await loadBySaleRecordId(sid);
            co_return;
        }
        // An empty product can't make a receipt, so control falls through to loading by id.
        if (!product.empty()) {
            co_await applyProductPayload(product, *handoff);
            co_return;
        }
    }
    if (!self)
        co_return;
    if (!m_saleRecordId.isEmpty()) {
        co_await loadBySaleRecordId(m_saleRecordId);
    } else if (!m_productId.isEmpty()) {
        co_await loadByProductId(m_productId);
    } else {
        finishLoading();
        AppToast::show(this, t(QStringLiteral("common.invalidParams")));
    }
}

// Fetches the sale record, then the product it names. The request needs the store id, so without a
// stored one the page ends loading and asks for a login. Loading must be finished on the failure
// paths too, or the spinner would stay.
QCoro::Task<void> ToolReceiptPrintPage::loadBySaleRecordId(QString id)
{
    QPointer<ToolReceiptPrintPage> self(this);
    const QString store = AppStorage::storeId();
    if (store.isEmpty()) {
        finishLoading();
        AppToast::show(this, t(QStringLiteral("common.pleaseLogin")));
        co_return;
    }
    std::exception_ptr failure;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["sale_record_id"] = toJsonString(id);
        options.query["store_id"] = toJsonString(store);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-sale-record.php"),
                                                                      options);
        // The reply is read as a single record first; if that finds nothing, the unwrapped data
        // map is taken as the record.
        json::object record = ResponseParser::extractSingleMap(reply).value_or(
            ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
        if (record.empty())
            throw std::runtime_error(t(QStringLiteral("common.loadFailed")).toStdString());
        if (!self)
            co_return;
        // The record's own product id wins over the one the page was opened with. Without either,
        // the sale record stands in for the product and is also passed as the sale.
        const QString pid = receiptFirstNonEmpty({valueText(record.if_contains("product_id")), m_productId});
        if (!pid.isEmpty()) {
            co_await loadProductThenMerge(pid, record);
        } else {
            json::object extra;
            extra["saleRecord"] = record;
            co_await applyProductPayload(record, extra);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        finishLoading();
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("加载")));
    }
}

// Builds a receipt from the product alone. The extra object is empty, so applyProductPayload finds
// no sale record and works with an empty sale.
QCoro::Task<void> ToolReceiptPrintPage::loadByProductId(QString id)
{
    QPointer<ToolReceiptPrintPage> self(this);
    std::exception_ptr failure;
    try {
        const json::object product = co_await fetchProduct(id);
        if (!self)
            co_return;
        co_await applyProductPayload(product, json::object{});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) {
        finishLoading();
        AppToast::show(this, userFacingActionErrorMessage(failure, QStringLiteral("加载")));
    }
}

// Fetches one product, sending the same id under both parameter names and the store id only when
// one is known. An empty product is thrown as an error, so the result is never empty:
// loadByProductId shows the failure, while loadProductThenMerge turns to the sale record.
QCoro::Task<json::object> ToolReceiptPrintPage::fetchProduct(QString id)
{
    ApiGetOptions options;
    options.owner = this;
    options.query["id"] = toJsonString(id);
    options.query["product_id"] = toJsonString(id);
    const QString store = AppStorage::storeId();
    if (!store.isEmpty())
        options.query["store_id"] = toJsonString(store);
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"),
                                                                  options);
    json::object product =
        ResponseParser::extractSingleMap(reply).value_or(ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
    if (product.empty())
        throw std::runtime_error("加载失败");
    co_return product;
}

QCoro::Task<void> ToolReceiptPrintPage::loadProductThenMerge(QString productId, json::object saleRecord)
{
    QPointer<ToolReceiptPrintPage> self(this);
    json::object extra;
    extra["saleRecord"] = saleRecord;
    // C++ doesn't allow co_await inside a catch handler, so the handler only swallows the error
    // and the fallback runs after it. The flag is set once the payload has been applied
    // completely, which keeps the fallback from building the receipt a second time.
    bool built = false;
    try {
        const json::object product = co_await fetchProduct(productId);
        if (!self)
            co_return;
        co_await applyProductPayload(product, extra);
        built = true;
    } catch (...) {
        // The sale record alone still makes a receipt.
    }
    if (!built && self)
        co_await applyProductPayload(saleRecord, extra);
}

// Asks for the store name by user id: the signed-in user first, then the ids in the product. A
// missing id, a failed request or a reply without a name gives an empty string, never an
// exception, because a receipt can be shown without the name.
QCoro::Task<QString> ToolReceiptPrintPage::resolveStoreNameFromApi(json::object product)
{
    // None known: empty, and each preview paints the stand-in in the language of the moment.
    const QString fallback;
    const QString uid = receiptFirstNonEmpty(
        {AppStorage::userId(), valueText(product.if_contains("user_id")), valueText(product.if_contains("boss_user_id"))});
    if (uid.isEmpty())
        co_return fallback;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["user_id"] = toJsonString(uid);
        // The reply may be reused for 300 seconds, so printing several receipts in a row doesn't
        // need a request for each one.
        options.cacheTtl = std::chrono::seconds(300);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"),
                                                                      options);
        const json::object store = ResponseParser::extractSingleMap(reply).value_or(
            ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
        const QString name = firstNonEmptyText(store, {"name", "shop_name", "store_name"});
        co_return name.isEmpty() ? fallback : name;
    } catch (...) {
        co_return fallback;
    }
}

// The common end of the loading routes that have data. It finds the sale under either spelling of
// the key, settles the store name, builds the receipt and ends loading.
QCoro::Task<void> ToolReceiptPrintPage::applyProductPayload(json::object product, json::object extra)
{
    QPointer<ToolReceiptPrintPage> self(this);
    json::object sale;
    if (const json::value *record = extra.if_contains("saleRecord"); record && record->is_object())
        sale = record->get_object();
    else if (const json::value *other = extra.if_contains("sale_record"); other && other->is_object())
        sale = other->get_object();
    QString storeName = receiptStoreNameSync(product, sale);
    // The server is asked only when neither the product nor the sale carries a store name, so most
    // of the method can run without waiting.
    if (storeName.isEmpty())
        storeName = co_await resolveStoreNameFromApi(product);
    if (!self)
        co_return;
    // The inputs are kept together with the sale id as it stands before the update below. A
    // language switch then calls buildReceiptData with the same arguments as here.
    m_source = ReceiptSource{.product = product, .extra = extra, .storeName = storeName, .saleRecordId = m_saleRecordId};
    m_receipt = buildReceiptData(product, extra, storeName, m_saleRecordId, translator());
    // The ids found in the data replace the ones the page was opened with; if the data has none,
    // the old value stays.
    m_productId = receiptFirstNonEmpty(
        {valueText(product.if_contains("id")), valueText(product.if_contains("product_id")), m_productId});
    m_saleRecordId = receiptFirstNonEmpty(
        {valueText(product.if_contains("sale_record_id")), valueText(sale.if_contains("id")), m_saleRecordId});
    finishLoading();
}

// ---- size, printing, saving -------------------------------------------------------------------------------------

void ToolReceiptPrintPage::selectSize(int index)
{
    if (m_printing || m_saving || index < 0 || index >= sizeOptions().size() || index == m_selectedSizeIndex)
        return;
    m_selectedSizeIndex = index;
    refresh();
    const ReceiptSizeOption &option = sizeOptions()[index];
    json::object record;
    record["key"] = toJsonString(option.key);
    record["name"] = toJsonString(QStringLiteral("%1*%2").arg(option.widthMm).arg(option.heightMm));
    record["width"] = option.widthMm;
    record["height"] = option.heightMm;
    // Both writes run detached, so the tile and preview change at once without waiting for
    // storage.
    startDetached(AppStorage::setJson(receipt_print_page::sizeKey, record), QStringLiteral("receipt size"));
    startDetached(AppStorage::setString(receipt_print_page::styleKey, option.style), QStringLiteral("receipt style"));
}

// Shows a step and then pauses for progressStep, which gives the event loop time to paint it. The
// page may be destroyed during the pause, so callers test their pointer before using it again.
QCoro::Task<void> ToolReceiptPrintPage::setProgress(int value)
{
    QPointer<ToolReceiptPrintPage> self(this);
    if (!self)
        co_return;
    m_printProgress = value;
    refresh();
    co_await QCoro::sleepFor(m_options.progressStep);
}

// The two forms are made in different ways. The invoice is captured from its preview widget; the
// thermal receipt is drawn straight from the receipt data, so its picture doesn't depend on the
// size of the preview.
QCoro::Task<std::optional<QByteArray>> ToolReceiptPrintPage::makePicture(bool forSaving)
{
    if (isInvoice()) {
        QPointer<QWidget> preview(m_invoice);
        // A saved invoice has no target size and follows the screen ratio, at least 2.5. A printed
        // one is given a target in printer dots worked out from 240 by 140 mm, the paper size in
        // sizeOptions; the two must be changed together.
        if (forSaving) {
            const auto savingRatio = receipt_print_page::screenRatio(2.5, 4.0);
            co_return co_await capturePrintPreviewBytes(preview, savingRatio, {}, {}, m_options.captureWaits);
        }
        const auto pixelRatio = receipt_print_page::screenRatio(2.0, 4.0);
        const auto targetWidthPx = estimatePrinterDots(240);
        const auto targetHeightPx = estimatePrinterDots(140);
        co_return co_await capturePrintPreviewBytes(preview, pixelRatio,
                                                    targetWidthPx, targetHeightPx,
                                                    m_options.captureWaits);
    }
    const AppScope *scope = AppScope::maybeOf(this);
    co_return renderThermalReceiptPng(thermalReceiptLayout(m_receipt, translator()),
                                      scope ? scope->i18n().fontFamily() : QString(), layoutDirection());
}

// Runs one print: progress 18 and 42, the picture, 78, the printer, then 100 on success or 0 on
// failure. It doesn't start while another print, a load or a save is running, nor without a
// product name.
QCoro::Task<void> ToolReceiptPrintPage::startPrint()
{
    if (m_printing || m_loading || m_saving)
        co_return;
    if (m_receipt.productName.isEmpty()) {
        AppToast::show(this, t(QStringLiteral("common.requiredInfoMissing")));
        co_return;
    }
    QPointer<ToolReceiptPrintPage> self(this);
    // The number marks which print owns the progress. If job 1 is cancelled the counter goes to 2,
    // and the next print becomes job 3; when job 1 ends it sees 1 against 3 and leaves the flag
    // and bar of job 3 alone.
    const int job = ++m_printJob;
    m_printing = true;
    std::exception_ptr failure;
    try {
        co_await setProgress(18);
        if (self && job == m_printJob)
            co_await setProgress(42);
        if (!self)
            co_return;
        const std::optional<QByteArray> picture = co_await makePicture(false);
        if (!picture || picture->isEmpty())
            throw std::runtime_error(t(QStringLiteral("receiptPrintPage.toast.saveFailed")).toStdString());
        if (self && job == m_printJob)
            co_await setProgress(78);
        // A cancel doesn't stop the coroutine: it skips the remaining progress steps but still
        // comes here.
        co_await printPngBytes(*picture);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A print that a newer one has overtaken (after a cancel) reports its outcome but leaves the state alone.
    const bool current = job == m_printJob;
    if (!failure) {
        if (current) {
            m_printing = false;
            m_printProgress = 100;
            refresh();
        }
        AppToast::show(this, t(QStringLiteral("common.printDone")));
    } else {
        if (current) {
            m_printing = false;
            m_printProgress = 0;
            refresh();
        }
        const QString message = cleanError(failure);
        // These two messages tell the user that a preview or a picture was opened instead, so they
        // are shown as they are, without the "print failed" prefix.
        if (message.contains(QStringLiteral("已打开预览")) || message.contains(QStringLiteral("已打开图片")))
            AppToast::show(this, message);
        else
            AppToast::show(this, t(QStringLiteral("common.printFailed")) + QStringLiteral(": ") + message);
    }
    Q_EMIT printFinished();
}

// Gives the buttons back at once by clearing the printing flag, and a progress of 0 hides the
// card.
void ToolReceiptPrintPage::cancelPrint()
{
    if (!m_printing)
        return;
    ++m_printJob; // the running print no longer owns the progress
    m_printing = false;
    m_printProgress = 0;
    refresh();
    AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.printCancelled")));
}

// Makes the picture, writes it to a temporary file and hands that file to the share service, which
// makes the lasting copy. Success and failure meet at the end, where the saving flag is cleared,
// so the buttons come back either way.
QCoro::Task<void> ToolReceiptPrintPage::saveReceiptImage()
{
    if (m_saving || m_loading)
        co_return;
    QPointer<ToolReceiptPrintPage> self(this);
    m_saving = true;
    refresh();
    std::exception_ptr failure;
    try {
        const std::optional<QByteArray> picture = co_await makePicture(true);
        if (!self)
            co_return;
        if (!picture || picture->isEmpty())
            throw std::runtime_error(t(QStringLiteral("receiptPrintPage.toast.saveFailed")).toStdString());
        // The millisecond time in the name keeps one save from overwriting the file of an earlier
        // one.
        const QString path = QDir::temp().filePath(
            QStringLiteral("qnz_receipt_%1.png").arg(QDateTime::currentMSecsSinceEpoch()));
        QFile file(path);
        // A short write counts as a failure, and flush brings out errors that buffering would
        // hide. The file is closed before the service gets its path, so the complete picture is
        // there to read.
        if (!file.open(QIODevice::WriteOnly) || file.write(*picture) != picture->size() || !file.flush())
            throw std::runtime_error(t(QStringLiteral("receiptPrintPage.toast.saveFailed")).toStdString());
        file.close();
        StubShareMediaService share(m_options.shareDesktop);
        const QString saved = co_await share.saveImageToAlbum(path);
        if (!self)
            co_return;
        // "Saved" only when the copy is really there.
        if (saved.isEmpty() || !QFileInfo::exists(saved))
            throw std::runtime_error(t(QStringLiteral("receiptPrintPage.toast.saveFailed")).toStdString());
        AppToast::show(this, t(QStringLiteral("receiptPrintPage.toast.saved")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        AppToast::show(this, cleanError(failure));
    m_saving = false;
    refresh();
    Q_EMIT saveFinished();
}

// ---- screen -----------------------------------------------------------------------------------------------------

void ToolReceiptPrintPage::buildScreen()
{
    m_stack = new QStackedLayout(this);
    auto *spinner = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(spinner);
    auto *busy = new QProgressBar(spinner);
    // An equal minimum and maximum of 0 turns the bar into a busy indicator without a percentage.
    busy->setRange(0, 0);
    busy->setFixedSize(120, 6);
    busy->setTextVisible(false);
    spinnerLayout->addWidget(busy, 0, Qt::AlignCenter);
    m_stack->addWidget(spinner);

    auto *content = new QWidget(this);
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(10, 10, 10, 10);
    columns->setSpacing(8);
    m_stack->addWidget(content);

    // Left column: facts, form choice, notice, progress; the two actions fixed below.
    auto *left = new QWidget(content);
    left->setFixedWidth(236);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(left);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);

    m_salesPanel = receipt_print_page::panel(list);
    m_salesRows = new QVBoxLayout(m_salesPanel);
    m_salesRows->setContentsMargins(10, 10, 10, 10);
    m_salesRows->setSpacing(4);
    listColumn->addWidget(m_salesPanel);

    auto *sizePanel = receipt_print_page::panel(list);
    auto *sizeColumn = new QVBoxLayout(sizePanel);
    sizeColumn->setContentsMargins(10, 10, 10, 10);
    sizeColumn->setSpacing(6);
    sizeColumn->addWidget(receipt_print_page::text(t(QStringLiteral("receiptPrintPage.size.title")), 14, 700,
                                                   QStringLiteral("#111827"), sizePanel));
    for (int i = 0; i < sizeOptions().size(); ++i) {
        const ReceiptSizeOption &option = sizeOptions()[i];
        const QString name = t(i == 0 ? QStringLiteral("receiptPrintPage.size.receiptName")
                                      : QStringLiteral("receiptPrintPage.size.invoiceName"));
        const QString desc = t(i == 0 ? QStringLiteral("receiptPrintPage.size.receiptDesc")
                                      : QStringLiteral("receiptPrintPage.size.invoiceDesc"));
        auto *tile = new QPushButton(sizePanel);
        auto *tileColumn = new QVBoxLayout(tile);
        tileColumn->setContentsMargins(8, 6, 8, 6);
        tileColumn->setSpacing(2);
        auto *tileName = receipt_print_page::text(name, 12, 700, QStringLiteral("#111827"), tile);
        auto *tileDesc = receipt_print_page::text(
            QStringLiteral("%1×%2mm · ").arg(option.widthMm).arg(option.heightMm) + desc, 11, 400,
            QStringLiteral("#6B7280"), tile);
        tileDesc->setWordWrap(true);
        for (QWidget *part : {static_cast<QWidget *>(tileName), static_cast<QWidget *>(tileDesc)}) {
            // The labels lie on top of the button and would otherwise take the mouse; letting
            // events through makes the whole tile clickable.
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            tileColumn->addWidget(part);
        }
        // A push button works out its size from its own text, which is empty here, and not from
        // the labels laid out inside it, so the height has to be given.
        tile->setMinimumHeight(64);
        tile->setObjectName(QStringLiteral("receiptSizeTile"));
        tile->setProperty("sizeName", name);
        tile->setCursor(Qt::PointingHandCursor);
        // The index is captured by value, so each tile keeps its own number after the loop has
        // moved on.
        connect(tile, &QPushButton::clicked, this, [this, i] { selectSize(i); });
        sizeColumn->addWidget(tile);
        m_sizeTiles.append(tile);
    }
    listColumn->addWidget(sizePanel);

    auto *notice = receipt_print_page::panel(list);
    auto *noticeColumn = new QVBoxLayout(notice);
    noticeColumn->setContentsMargins(10, 10, 10, 10);
    auto *noticeText = receipt_print_page::text(QStringLiteral("电脑/网页将调用系统打印机；蓝牙热敏直打仅手机 App。"), 12,
                                                400, QStringLiteral("#6B7280"), notice);
    noticeText->setWordWrap(true);
    // A minimum width of 1 lets the text shrink and wrap inside the 236 pixel column. The scroll
    // area has no horizontal bar, so a wider label would be cut off.
    noticeText->setMinimumWidth(1);
    noticeColumn->addWidget(noticeText);
    listColumn->addWidget(notice);

    m_progressCard = new PrintPageProgressCard(list);
    connect(m_progressCard, &PrintPageProgressCard::cancelPressed, this, &ToolReceiptPrintPage::cancelPrint);
    listColumn->addWidget(m_progressCard);
    listColumn->addStretch(1);
    scroll->setWidget(list);
    leftColumn->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    m_saveButton = new QPushButton(left);
    m_saveButton->setObjectName(QStringLiteral("receiptSaveButton"));
    m_printButton = new QPushButton(left);
    m_printButton->setObjectName(QStringLiteral("receiptPrintButton"));
    for (QPushButton *button : {m_saveButton, m_printButton})
        button->setMinimumHeight(36);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { startDetached(saveReceiptImage(), QStringLiteral("receipt save")); });
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { startDetached(startPrint(), QStringLiteral("receipt print")); });
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_printButton);
    leftColumn->addLayout(buttons);
    columns->addWidget(left);

    // Right column: the preview panel.
    auto *right = receipt_print_page::panel(content);
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(10, 10, 10, 10);
    auto *head = new QHBoxLayout;
    head->addWidget(receipt_print_page::text(QStringLiteral("票面预览"), 14, 700, QStringLiteral("#111827"), right), 1);
    m_tipPill = new QLabel(right);
    m_tipPill->setObjectName(QStringLiteral("receiptPreviewTip"));
    m_tipPill->setStyleSheet(QStringLiteral("background: #FEF3C7; color: #92400E; border-radius: 10px; padding: 3px 10px;"
                                            " font-size: 12px;"));
    // The invoice form's tip is longer than the room beside the title in English and Uyghur: it wraps there.
    m_tipPill->setWordWrap(true);
    head->addWidget(m_tipPill);
    rightColumn->addLayout(head);
    m_previewArea = new QWidget(right);
    m_previewArea->setObjectName(QStringLiteral("receiptPreviewArea"));
    m_previewArea->setAttribute(Qt::WA_StyledBackground);
    m_previewArea->setStyleSheet(QStringLiteral("#receiptPreviewArea { background: #F3F4F6; border-radius: 8px; }"));
    // The layout can resize the area without the page itself changing size, for example when the
    // tip above it wraps, so the area's own resize events are watched.
    m_previewArea->installEventFilter(this);
    // The card and the two previews have no layout; placePreview sets their geometry, and both
    // previews fill the card with one of them visible.
    m_previewCard = new QWidget(m_previewArea);
    m_thermal = new ThermalTicketPreview(m_previewCard);
    m_invoice = new InvoiceTicketPreview(m_previewCard);
    rightColumn->addWidget(m_previewArea, 1);
    columns->addWidget(right, 1);
}

// Repaints everything from the members and can be called at any time after buildScreen. The layout
// direction is set first because the thermal layout further down reads it.
void ToolReceiptPrintPage::refresh()
{
    const AppScope *pageScope = AppScope::maybeOf(this);
    setLayoutDirection(pageScope && pageScope->i18n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    const bool busy = m_loading || m_saving || m_printing;

    // Sales facts.
    while (QLayoutItem *item = m_salesRows->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    m_salesRows->addWidget(
        receipt_print_page::text(QStringLiteral("销售信息"), 14, 700, QStringLiteral("#111827"), m_salesPanel));
    // A blank fact shows as "-". The amount has its currency sign added beforehand, so it is never
    // blank: a default receipt reads "¥0.00".
    const auto dash = [](const QString &value) { return value.trimmed().isEmpty() ? QStringLiteral("-") : value; };
    const QList<std::pair<QString, QString>> facts{
        {QStringLiteral("商品"), m_receipt.productName},
        {QStringLiteral("规格"), m_receipt.specText},
        {QStringLiteral("IMEI/SN"), m_receipt.imei},
        {QStringLiteral("金额"), QStringLiteral("¥") + m_receipt.amount},
        {QStringLiteral("客户"), m_receipt.customerName},
        {QStringLiteral("单号"), m_receipt.orderNo},
        {QStringLiteral("时间"), m_receipt.saleTime},
    };
    for (const auto &[label, value] : facts) {
        auto *row = new QHBoxLayout;
        auto *key = receipt_print_page::text(label, 12, 400, QStringLiteral("#6B7280"), m_salesPanel);
        key->setFixedWidth(64);
        auto *shown = new Text(m_salesPanel);
        shown->setMinimumWidth(1);
        shown->setObjectName(QStringLiteral("receiptFact"));
        // The sale's goods, customer and time as recorded; the client's stand-in for goods without a name reads
        // in the user's language.
        if (value == unknownProductName())
            shown->setText(value);
        else
            shown->setShopText(dash(value));
        shown->setWordWrap(true);
        shown->setStyleSheet(QStringLiteral("color: #111827; font-size: 12px;"));
        row->addWidget(key, 0, Qt::AlignTop);
        row->addWidget(shown, 1);
        m_salesRows->addLayout(row);
    }

    for (int i = 0; i < m_sizeTiles.size(); ++i) {
        const bool on = i == m_selectedSizeIndex;
        m_sizeTiles[i]->setProperty("selectedTile", on);
        m_sizeTiles[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: #FFFBEB; border: 2px solid #FFC300; border-radius: 8px;"
                                " padding: 6px 8px; text-align: left; font-size: 12px; font-weight: 700; }")
               : QStringLiteral("QPushButton { background: white; border: 1px solid #E5E7EB; border-radius: 8px;"
                                " padding: 6px 8px; text-align: left; font-size: 12px; }"));
    }

    // The card stays after a successful print, since the progress is left at 100. A failure or a
    // cancel sets 0 and hides it.
    m_progressCard->setVisible(m_printing || m_printProgress > 0);
    m_progressCard->setProgress(m_printProgress, t(QStringLiteral("receiptPrintPage.progress.printing")),
                                t(QStringLiteral("receiptPrintPage.progress.cancel")));
    m_saveButton->setText(t(m_saving ? QStringLiteral("receiptPrintPage.actions.saving")
                                     : QStringLiteral("receiptPrintPage.actions.saveImage")));
    m_printButton->setText(t(m_printing ? QStringLiteral("receiptPrintPage.actions.printing")
                                        : QStringLiteral("receiptPrintPage.actions.startPrint")));
    m_saveButton->setEnabled(!busy);
    m_printButton->setEnabled(!busy);
    m_saveButton->setStyleSheet(QStringLiteral("QPushButton { background: white; border: 1px solid #D1D5DB;"
                                               " border-radius: 8px; font-weight: 600; }"));
    m_printButton->setStyleSheet(busy ? QStringLiteral("QPushButton { background: #D1D5DB; color: white; border: none;"
                                                       " border-radius: 8px; font-weight: 700; }")
                                      : QStringLiteral("QPushButton { background: #FFC300; color: #222222; border: none;"
                                                       " border-radius: 8px; font-weight: 700; }"));
    m_tipPill->setText(t(isInvoice() ? QStringLiteral("receiptPrintPage.preview.invoiceTip")
                                     : QStringLiteral("receiptPrintPage.preview.standardTip")));

    const AppScope *scope = AppScope::maybeOf(this);
    // Both previews get the new data whichever is shown, so the hidden one is current when the
    // form is switched.
    m_thermal->setLayout(thermalReceiptLayout(m_receipt, translator()), layoutDirection(),
                         scope ? scope->i18n().fontFamily() : QString());
    m_invoice->setData(m_receipt, translator());
    // The sale's own texts; the captions, the stand-ins and the way of payment are the receipt's words.
    const QStringList shopTexts = receiptShopTexts(m_receipt, translator());
    // The marks come after the previews have their data and are worked out from the same receipt,
    // so they match the texts being painted.
    markPaintedShopTexts(m_thermal, shopTexts);
    markPaintedShopTexts(m_invoice, shopTexts);
    m_thermal->setVisible(!isInvoice());
    m_invoice->setVisible(isInvoice());
    // The two forms have different logical sizes, so a change of form needs a new placement even
    // when the window keeps its size.
    placePreview();
}

// Fits the selected form into the area with 12 pixels free on each side, keeping its proportions.
// The smaller of the two ratios decides: a 100 by 200 form in a room of 300 by 300 gives min(3,
// 1.5) = 1.5 and is shown at 150 by 300. An area with no room left keeps the old placement.
void ToolReceiptPrintPage::placePreview()
{
    if (!m_previewArea)
        return;
    const QSize logical = isInvoice() ? InvoiceTicketPreview::logicalSize : ThermalTicketPreview::logicalSize;
    const QSizeF room = QSizeF(m_previewArea->size()) - QSizeF(24, 24);
    if (room.width() <= 0 || room.height() <= 0)
        return;
    const double scale = std::min(room.width() / logical.width(), room.height() / logical.height());
    // The conversion cuts off fractions, so the card is never larger than the room.
    const QSize shown(int(logical.width() * scale), int(logical.height() * scale));
    m_previewCard->setGeometry((m_previewArea->width() - shown.width()) / 2,
                               (m_previewArea->height() - shown.height()) / 2, shown.width(), shown.height());
    m_thermal->setGeometry(0, 0, shown.width(), shown.height());
    m_invoice->setGeometry(0, 0, shown.width(), shown.height());
}

void ToolReceiptPrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePreview();
}

// The resize is only observed: the event goes on to the base class and is not swallowed, so the
// area still handles it.
bool ToolReceiptPrintPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_previewArea && event->type() == QEvent::Resize)
        placePreview();
    return QWidget::eventFilter(watched, event);
}
