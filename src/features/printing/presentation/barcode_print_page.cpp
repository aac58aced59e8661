/*
 * Runs the product label page: it gathers a product, a store name and a printer, shows the label
 * as it will be printed, and hands the print to a session object. bootstrap loads the data in
 * sequence, and refresh then pushes the page state into the widgets. Changes of size, option or
 * width end in refreshPreview, whose inputs make the preview lay itself out and report a layout
 * document. That document is kept in m_labelLayout, and startPrint refuses a job whose size it
 * does not match. Size and options are read from storage at construction and written back after
 * each change.
 */
#include "features/printing/presentation/barcode_print_page.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/printing/presentation/barcode_print_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
namespace barcode_print_page {

// hydrateFromCache reads and persistCache writes under these two names, so renaming one loses the
// choices already saved on a device.
const QString labelSizeKey = QStringLiteral("labelSize");
const QString printOptionsKey = QStringLiteral("printOptions");

// The texts are translation keys, not wording, so the setup can be built before the page has a
// language. It runs in the constructor's initializer list and therefore takes what it needs from
// the options, not from the page.
LabelPrintSetup sessionSetup(const BarcodePrintPageOptions &options)
{
    LabelPrintSetup setup;
    LabelPrintTexts &texts = setup.texts;
    texts.scanTip = QStringLiteral("barcodePrintPage.printerDialog.emptyTip");
    texts.emptyTitle = QStringLiteral("barcodePrintPage.printerDialog.empty");
    texts.tapToConnect = QStringLiteral("barcodePrintPage.printerDialog.tapToConnect");
    texts.chooseTitle = QStringLiteral("barcodePrintPage.printerDialog.title");
    texts.stateConnecting = QStringLiteral("barcodePrintPage.connection.connecting");
    texts.stateOff = QStringLiteral("barcodePrintPage.connection.notConnected");
    texts.connect = QStringLiteral("barcodePrintPage.connection.connect");
    texts.disconnect = QStringLiteral("barcodePrintPage.connection.disconnect");
    texts.connecting = QStringLiteral("barcodePrintPage.toast.connecting");
    texts.connected = QStringLiteral("barcodePrintPage.toast.connectSuccess");
    texts.connectFailed = QStringLiteral("barcodePrintPage.toast.connectFailed");
    texts.connectTimeout = QStringLiteral("barcodePrintPage.toast.connectTimeout");
    texts.disconnected = QStringLiteral("barcodePrintPage.toast.disconnected");
    texts.needPrinter = QStringLiteral("barcodePrintPage.toast.needConnectPrinter");
    texts.printing = QStringLiteral("barcodePrintPage.progress.printing");
    texts.cancel = QStringLiteral("barcodePrintPage.progress.cancelPrint");
    texts.footerPrinting = QStringLiteral("barcodePrintPage.actions.printing");
    texts.footerStart = QStringLiteral("barcodePrintPage.actions.start");
    texts.printDone = QStringLiteral("barcodePrintPage.toast.printDone");
    texts.printFailed = QStringLiteral("barcodePrintPage.toast.printFailed");
    texts.cancelled = QStringLiteral("barcodePrintPage.toast.printCancelled");
    // These three switches are fixed for this page, while the time limit, settle and capture
    // values below come from whoever creates it.
    setup.supvanFirst = true;
    setup.rememberBrand = true;
    setup.darkerOnSupvan = true;
    setup.printTimeLimit = options.printTimeLimit;
    setup.previewSettle = options.previewSettle;
    setup.captureWaits = options.captureWaits;
    return setup;
}

} // namespace barcode_print_page
} // namespace

// The order of the calls matters: saved choices are read before the first refresh shows them, and
// buildScreen must create the title, chips and cards before retranslate and refresh use them.
ToolBarcodePrintPage::ToolBarcodePrintPage(QMap<QString, QString> query, BarcodePrintPageOptions options,
                                           QWidget *parent)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_session(new LabelPrintSession(this, barcode_print_page::sessionSetup(options)))
{
    setObjectName(QStringLiteral("toolBarcodePrintPage"));
    hydrateFromCache();
    buildScreen();
    retranslate();
    refresh();
    // The page is built before the navigator places it under the scope: its fixed texts follow once it is there.
    new AppScopeBinding(this, [this] {
        retranslate();
        refresh();
    });
    // Connected after buildScreen, because refresh dereferences widgets that do not exist earlier.
    connect(m_session, &LabelPrintSession::changed, this, &ToolBarcodePrintPage::refresh);
    connect(m_session, &LabelPrintSession::printFinished, this, &ToolBarcodePrintPage::printFinished);
    QPointer<ToolBarcodePrintPage> self(this);
    // Loading waits for the event loop, so the constructor has returned and its caller can connect
    // to loaded() before any of it runs.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("barcode print start-up"));
    });
}

QString ToolBarcodePrintPage::t(const QString &key) const
{
    return printText(this, key);
}

// Reads a flag stored as a bool, a number or a word. A missing value gives the fallback, any
// number whose text is not "0" is true, and " TRUE " is true after trimming and lowering. A word
// such as "yes" matches neither pair and gives the fallback too.
bool ToolBarcodePrintPage::toBool(const json::value *value, bool fallback)
{
    if (!value)
        return fallback;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return valueText(*value) != QLatin1String("0");
    const QString word = valueText(*value).trimmed().toLower();
    if (word == QLatin1String("1") || word == QLatin1String("true"))
        return true;
    if (word == QLatin1String("0") || word == QLatin1String("false"))
        return false;
    return fallback;
}

void ToolBarcodePrintPage::hydrateFromCache()
{
    const json::object size = storedPrintRecord(barcode_print_page::labelSizeKey);
    bool ok = false;
    const int index = valueText(size.if_contains("index")).trimmed().toInt(&ok);
    // An index outside the current list is ignored and m_sizeIndex keeps its initial value, so a
    // record saved with index 6 cannot select a row from a list of four.
    if (ok && index >= 0 && index < barcodeLabelSizes().size())
        m_sizeIndex = index;
    const json::object options = storedPrintRecord(barcode_print_page::printOptionsKey);
    m_showSpec = toBool(options.if_contains("showProductSpec"), true);
    // showProductCode is consulted when showRemark is absent. A record holding just
    // showProductCode = false turns the remark off; with neither key it is on.
    m_showRemark = toBool(options.if_contains("showRemark"), toBool(options.if_contains("showProductCode"), true));
    m_showBarcode = toBool(options.if_contains("showBarcode"), true);
    // Price is the one option that starts switched off, matching the default in
    // BarcodeLabelInputs.
    m_showPrice = toBool(options.if_contains("showPrice"), false);
    m_showStoreName = toBool(options.if_contains("showStoreName"), true);
}

// The keys are the ones buildScreen gives its chips and toggleOption accepts. A new option has to
// be added in all three places, since an unknown key reads as off here and is ignored there.
bool ToolBarcodePrintPage::option(const QString &key) const
{
    if (key == QLatin1String("spec"))
        return m_showSpec;
    if (key == QLatin1String("remark"))
        return m_showRemark;
    if (key == QLatin1String("barcode"))
        return m_showBarcode;
    if (key == QLatin1String("price"))
        return m_showPrice;
    if (key == QLatin1String("store"))
        return m_showStoreName;
    return false;
}

// ---- product and store ------------------------------------------------------------------------------------------

QCoro::Task<std::optional<json::object>> ToolBarcodePrintPage::fetchProduct(QString id, QString storeId)
{
    // The id and store id are by-value parameters, which the coroutine frame keeps, so they stay
    // valid across the wait whatever the caller does with its own strings.
    ApiGetOptions options;
    options.owner = this;
    options.query["product_id"] = toJsonString(id);
    // An unknown store leaves store_id out of the request instead of sending an empty one.
    if (!storeId.isEmpty())
        options.query["store_id"] = toJsonString(storeId);
    options.cacheTtl = std::chrono::seconds(20);
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"),
                                                                  options);
    co_return ResponseParser::extractSingleMap(reply);
}

QCoro::Task<json::object> ToolBarcodePrintPage::resolveInitialProduct()
{
    using namespace BarcodePrintTexts;
    // The product's spec line keeps the Chinese labels its segments are read by (the label shows them in the
    // language of the moment, translateSpecLabels): built in Uyghur its labels were no labels, and a segment was
    // lost.
    const Translate translate = [](const QString &, const QString &chinese) { return chinese; };
    QPointer<ToolBarcodePrintPage> self(this);
    // A record handed over in the query wins over an id, and the first non-empty of the three
    // names is used. If it decodes to an empty map, the id path below is tried.
    const QString raw = BarcodePrintTexts::firstNonEmpty({m_query.value(QStringLiteral("product")), m_query.value(QStringLiteral("productData")),
                                       m_query.value(QStringLiteral("preview"))});
    const json::object handed = decodeMap(raw);
    if (!handed.empty()) {
        const json::object enriched = co_await enrichProductIfNeeded(handed);
        co_return normalizeProduct(enriched, translate);
    }
    const QString id = BarcodePrintTexts::firstNonEmpty({m_query.value(QStringLiteral("id")), m_query.value(QStringLiteral("product_id")),
                                      m_query.value(QStringLiteral("productId"))});
    // With neither a record nor an id the page still has something to show, a sample product under
    // the id "demo".
    if (id.isEmpty())
        co_return sampleProduct(QStringLiteral("demo"));
    // resolveProductStoreId takes a JSON record, so the query is copied into one, with each value
    // as a string.
    json::object queryRecord;
    for (auto it = m_query.cbegin(); it != m_query.cend(); ++it)
        queryRecord[toJsonString(it.key())] = toJsonString(it.value());
    QString storeId = resolveProductStoreId(queryRecord);
    if (storeId.isEmpty())
        storeId = AppStorage::resolveStoreIdByUserId(AppStorage::userId());
    // The exception is kept so that a failed request, which shows a toast, stays distinct from a
    // reply without a product, which falls to the sample silently.
    std::exception_ptr failure;
    std::optional<json::object> record;
    try {
        record = co_await fetchProduct(id, storeId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The page may have been destroyed during the request, and both the toast and t() use it.
        // The sample is returned either way, and bootstrap makes its own check before touching
        // members.
        if (self)
            AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.getProductFailed")) + QStringLiteral(": ")
                                     + printErrorText(this, failure));
        co_return sampleProduct(id);
    }
    if (!record || record->empty())
        co_return sampleProduct(id);
    co_return normalizeProduct(*record, translate);
}

// Completes a handed-over record from the server. Without an id, with an empty reply or on an
// error, the record comes back as it was handed over and no message is shown.
QCoro::Task<json::object> ToolBarcodePrintPage::enrichProductIfNeeded(json::object product)
{
    using namespace BarcodePrintTexts;
    const QString id = firstField(product, {"id", "product_id", "productId"});
    if (id.isEmpty())
        co_return product;
    QString storeId = resolveProductStoreId(product);
    if (storeId.isEmpty())
        storeId = AppStorage::resolveStoreIdByUserId(AppStorage::userId());
    try {
        const std::optional<json::object> fetched = co_await fetchProduct(id, storeId);
        if (!fetched || fetched->empty())
            co_return product;
        // Fetched fields replace handed ones, and handed fields the server lacks survive. Handing
        // over {id 7, name "A", price 10} and fetching {name "B", price 12} gives id 7, name "B",
        // price 12, and then list_display_name "A" from the step below.
        json::object merged = product;
        for (const auto &entry : *fetched)
            merged[entry.key()] = entry.value();
        // The name is taken from the untouched product, not from merged, where the server's fields
        // may already have replaced it. It keeps the wording the user saw before opening the page.
        const QString handedName =
            firstField(product, {"list_display_name", "listDisplayName", "inventory_display_name", "inventoryDisplayName",
                                 "displayName", "display_name", "name", "title"});
        if (!handedName.isEmpty())
            merged["list_display_name"] = toJsonString(handedName);
        co_return merged;
    } catch (...) {
        co_return product;
    }
}

QCoro::Task<QString> ToolBarcodePrintPage::resolveStoreName(json::object product)
{
    using namespace BarcodePrintTexts;
    // Empty when the shop named no store: the preview then shows the client's stand-in in the language of the
    // moment, and the print body and its log carry no made-up name.
    const QString fallback;
    // The signed-in user comes first, then the product's own user_id, then its boss_user_id. If
    // all three are empty no request is made.
    const QString userId =
        BarcodePrintTexts::firstNonEmpty({AppStorage::userId(), fieldText(product, "user_id"), fieldText(product, "boss_user_id")});
    if (userId.isEmpty())
        co_return fallback;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["user_id"] = toJsonString(userId);
        options.cacheTtl = std::chrono::seconds(300);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"),
                                                                      options);
        // A reply without a single record is read as the data map itself, so both shapes yield a
        // name.
        const json::object store = ResponseParser::extractSingleMap(reply).value_or(
            ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
        const QString name = firstField(store, {"name", "shop_name", "store_name"});
        co_return name.isEmpty() ? fallback : name;
    } catch (...) {
        co_return fallback;
    }
}

// Results stay in locals until all three waits are over, so no refresh in between can show a new
// product with an old store name. Each wait may outlive the page, hence the self check before the
// next member is used.
QCoro::Task<void> ToolBarcodePrintPage::bootstrap()
{
    QPointer<ToolBarcodePrintPage> self(this);
    m_loading = true;
    const json::object product = co_await resolveInitialProduct();
    if (!self)
        co_return;
    const QString store = co_await resolveStoreName(product);
    if (!self)
        co_return;
    const std::optional<BlePrinterDevice> device = co_await m_session->restorePrinter();
    if (!self)
        co_return;
    m_product = product;
    m_storeName = store;
    m_session->adoptPrinter(device);
    // Must be cleared before refresh, which hides the preview and skips its layout while loading.
    // loaded() goes out last, when the page already shows the product.
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

// ---- size and options ------------------------------------------------------------------------------------------

void ToolBarcodePrintPage::selectSize(int index)
{
    // A rejected index changes nothing and saves nothing, which keeps m_sizeIndex valid for the
    // value(m_sizeIndex) lookups elsewhere.
    if (index < 0 || index >= barcodeLabelSizes().size())
        return;
    m_sizeIndex = index;
    refresh();
    // The save runs detached after the refresh, so the new size is on screen without waiting for
    // storage.
    startDetached(persistCache(), QStringLiteral("label size"));
}

// Flips one flag, then redraws and saves. An unknown key returns before both.
void ToolBarcodePrintPage::toggleOption(const QString &key)
{
    if (key == QLatin1String("spec"))
        m_showSpec = !m_showSpec;
    else if (key == QLatin1String("remark"))
        m_showRemark = !m_showRemark;
    else if (key == QLatin1String("barcode"))
        m_showBarcode = !m_showBarcode;
    else if (key == QLatin1String("price"))
        m_showPrice = !m_showPrice;
    else if (key == QLatin1String("store"))
        m_showStoreName = !m_showStoreName;
    else
        return;
    refresh();
    startDetached(persistCache(), QStringLiteral("label options"));
}

// Both records are filled before the first wait, so a change made during the writes does not mix
// into them; that change starts a save of its own.
QCoro::Task<void> ToolBarcodePrintPage::persistCache()
{
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    json::object labelSize;
    // hydrateFromCache restores the size from the index alone, so reordering barcodeLabelSizes()
    // changes which size a saved record selects. Width and height are written beside it but not
    // read back there.
    labelSize["index"] = m_sizeIndex;
    labelSize["width"] = size.widthMm;
    labelSize["height"] = size.heightMm;
    json::object options;
    options["showProductSpec"] = m_showSpec;
    options["showRemark"] = m_showRemark;
    // The remark flag is written under both names, so the fallback in hydrateFromCache finds the
    // same answer under either.
    options["showProductCode"] = m_showRemark;
    options["showBarcode"] = m_showBarcode;
    options["showPrice"] = m_showPrice;
    options["showStoreName"] = m_showStoreName;
    co_await AppStorage::setJson(barcode_print_page::labelSizeKey, labelSize);
    co_await AppStorage::setJson(barcode_print_page::printOptionsKey, options);
}

// ---- printing --------------------------------------------------------------------------------------------------

json::object ToolBarcodePrintPage::payload(const json::object &layout) const
{
    using namespace BarcodePrintTexts;
    // Here the key is translated, so the spec goes out in the language now shown, unlike in
    // resolveInitialProduct, where the Chinese labels are kept.
    const Translate translate = [this](const QString &key, const QString &) { return t(key); };
    json::object body;
    body["type"] = "label";
    json::object product = m_product;
    // The sample marker is removed from a copy. m_product must keep it, because refreshPreview
    // asks isSampleProduct whether to show the example spec.
    product.erase(sampleProductKey);
    body["product"] = std::move(product);
    // This is the product's own name, without the translated fallback that refreshPreview puts in
    // the title.
    body["productName"] = toJsonString(productName(m_product));
    body["spec"] = toJsonString(formatSpec(m_product, translate));
    body["remark"] = toJsonString(productRemark(m_product));
    body["productCode"] = toJsonString(productCode(m_product));
    body["imei"] = toJsonString(productImei(m_product));
    body["price"] = toJsonString(productPrice(m_product));
    body["storeName"] = toJsonString(m_storeName);
    body["showSpec"] = m_showSpec;
    body["showProductSpec"] = m_showSpec;
    body["showRemark"] = m_showRemark;
    body["showProductCode"] = m_showRemark;
    body["showBarcode"] = m_showBarcode;
    body["showPrice"] = m_showPrice;
    body["showStoreName"] = m_showStoreName;
    // The key is present either way, with null when no printer is set.
    if (device())
        body["printerName"] = toJsonString(device()->name);
    else
        body["printerName"] = nullptr;
    body["labelLayout"] = layout;
    return body;
}

QCoro::Task<void> ToolBarcodePrintPage::recordPrintLog()
{
    using namespace BarcodePrintTexts;
    // The loaded product's id is preferred over the one in the query. With no id at all there is
    // nothing to attach a log entry to, so none is sent.
    const QString productId = BarcodePrintTexts::firstNonEmpty({fieldText(m_product, "id"), fieldText(m_product, "product_id"),
                                             m_query.value(QStringLiteral("id")), m_query.value(QStringLiteral("product_id"))});
    if (productId.isEmpty())
        co_return;
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    ApiPostOptions options;
    options.body["product_id"] = toJsonString(productId);
    options.body["print_type"] = "label";
    options.body["quantity"] = 1;
    options.body["darkness"] = 4;
    options.body["label_width"] = size.widthMm;
    options.body["label_height"] = size.heightMm;
    json::object content;
    content["showProductSpec"] = m_showSpec;
    content["showRemark"] = m_showRemark;
    content["showProductCode"] = m_showRemark;
    content["showBarcode"] = m_showBarcode;
    content["showPrice"] = m_showPrice;
    content["showStoreName"] = m_showStoreName;
    content["storeName"] = toJsonString(m_storeName);
    content["product"] = m_product;
    options.body["print_content"] = content;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/record-print-log.php"), options);
    } catch (...) {
        // The log is a record for the shop; a failed write never stops a print.
    }
}

// Fills a request with callbacks and returns the session's task. The callbacks read the page when
// they are called, not when the button is pressed, and capture this, so they rely on the page
// being alive.
QCoro::Task<void> ToolBarcodePrintPage::startPrint()
{
    LabelPrintRequest request;
    request.preview = m_preview;
    // An empty string means there is no objection. With the barcode switched on and a product
    // without a code, the returned text is the reason for refusing; switching the barcode off
    // lifts it.
    request.refusal = [this] {
        return m_showBarcode && BarcodePrintTexts::productCode(m_product).isEmpty()
                   ? t(QStringLiteral("barcodePrintPage.toast.barcodeNeedCode"))
                   : QString();
    };
    request.size = [this] { return barcodeLabelSizes().value(m_sizeIndex); };
    request.beforeProgress = [this] { return recordPrintLog(); };
    request.prepare = [this](const PrintLabelSize &size) -> LabelJobWriter {
        // The layout document the preview last reported, as it stands now: it must be of the size printed.
        const std::optional<json::object> layout = m_labelLayout;
        // A missing or non-numeric field reads as -1, which no real label size equals, so an
        // incomplete document fails the check below.
        const auto number = [](const json::object &document, std::string_view key) {
            const json::value *value = document.if_contains(key);
            return value && value->is_number() ? value->to_number<double>() : -1.0;
        };
        // Picture and document must describe the same label. If 50×30 is to be printed while the
        // last layout says 40×30, 40 differs from 50 and the job stops here.
        if (!layout || number(*layout, "widthMm") != size.widthMm || number(*layout, "heightMm") != size.heightMm)
            throw std::runtime_error("标签排版尚未准备好，请重新打开预览后打印");
        // The writer owns a copy of the checked layout, so a later layoutChanged cannot swap the
        // document under a job. The other payload fields are read from the page when the writer
        // runs.
        return [this, layout = *layout](BlePrintJob &job, const BlePrinterDevice &) {
            job.payload = payload(layout);
            job.structuredLayout = layout;
        };
    };
    return m_session->print(std::move(request));
}

// ---- screen ----------------------------------------------------------------------------------------------------

void ToolBarcodePrintPage::retranslate()
{
    m_title->setText(t(QStringLiteral("barcodePrintPage.title")));
    // Each chip carries its translation key as a property, set in buildScreen, so it can be
    // relabelled without a second table.
    for (const auto &[key, chip] : std::as_const(m_chips))
        chip->setLabel(t(chip->property("labelKey").toString()));
    m_tipCard->setTexts(t(QStringLiteral("barcodePrintPage.tips.brandOnlyShort")),
                        {t(QStringLiteral("barcodePrintPage.tips.brandOnly"))});
}

void ToolBarcodePrintPage::buildScreen()
{
    // A QWidget subclass does not paint a style sheet background without this attribute. The
    // selector below uses the object name set in the constructor, so child widgets do not take the
    // grey.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#toolBarcodePrintPage { background: #F7F8FA; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("barcodePrintTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; padding: 12px; background: white;"));
    outer->addWidget(m_title);

    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width, which is how a window resize reaches the shell
    // width that refreshPreview measures.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    m_connectionBar = new PrintPageConnectionBar(content);
    connect(m_connectionBar, &PrintPageConnectionBar::actionPressed, m_session, &LabelPrintSession::connectionAction);
    column->addWidget(m_connectionBar);

    auto *previewColumn = new QWidget(content);
    auto *previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(12);
    m_header = new PrintPageSectionHeader(t(QStringLiteral("barcodePrintPage.preview.title")), previewColumn);
    previewLayout->addWidget(m_header);
    m_shell = new PrintPagePreviewShell(160, previewColumn);
    m_preview = new BarcodeLabelPreview;
    // Connected before the first setInputs, since each layout is reported once: a missed document
    // would not be repeated while the inputs stay equal, and startPrint would find none.
    connect(m_preview, &BarcodeLabelPreview::layoutChanged, this,
            [this](const json::object &document) { m_labelLayout = document; });
    m_shell->setChild(m_preview);
    previewLayout->addWidget(m_shell);
    m_sizes = new PrintPageSizeSelector(previewColumn);
    connect(m_sizes, &PrintPageSizeSelector::selected, this, &ToolBarcodePrintPage::selectSize);
    previewLayout->addWidget(m_sizes);
    auto *divider = new QFrame(previewColumn);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEF0F3;"));
    previewLayout->addWidget(divider);
    auto *chipRow = new QHBoxLayout;
    chipRow->setSpacing(10);
    const QList<std::pair<QString, QString>> chips{{QStringLiteral("spec"), QStringLiteral("barcodePrintPage.options.spec")},
                                                   {QStringLiteral("remark"), QStringLiteral("barcodePrintPage.options.remark")},
                                                   {QStringLiteral("barcode"), QStringLiteral("barcodePrintPage.options.barcode")},
                                                   {QStringLiteral("price"), QStringLiteral("barcodePrintPage.options.price")},
                                                   {QStringLiteral("store"), QStringLiteral("barcodePrintPage.options.storeName")}};
    for (const auto &[key, labelKey] : chips) {
        auto *chip = new PrintPageOptionChip(t(labelKey), previewColumn);
        chip->setProperty("labelKey", labelKey);
        chip->setMinimumHeight(48);
        // The click handler holds its own copy of the key, because the chips list is local and
        // gone once buildScreen returns.
        const QString optionKey = key;
        connect(chip, &QPushButton::clicked, this, [this, optionKey] { toggleOption(optionKey); });
        chipRow->addWidget(chip);
        m_chips.append({key, chip});
    }
    previewLayout->addLayout(chipRow);
    column->addWidget(printPageCard(previewColumn, 14, content));

    m_progressCard = new PrintPageProgressCard(content);
    connect(m_progressCard, &PrintPageProgressCard::cancelPressed, m_session, &LabelPrintSession::cancel);
    column->addWidget(m_progressCard);
    m_tipCard = new PrintPageTipCard(content);
    column->addWidget(m_tipCard);
    column->addStretch(1);
    scroll->setWidget(content);
    // The scroll area takes the spare height, while title and footer sit outside it, so the print
    // button stays visible however long the content grows.
    outer->addWidget(scroll, 1);

    m_footer = new PrintPageFooter(this);
    connect(m_footer, &PrintPageFooter::pressed, this,
            [this] { startDetached(startPrint(), QStringLiteral("label print")); });
    outer->addWidget(m_footer);
}

// Collects the page state into one value and gives it to the preview, which compares it with the
// last one. It can therefore be called freely, as refresh and resizeEvent do.
void ToolBarcodePrintPage::refreshPreview()
{
    using namespace BarcodePrintTexts;
    const AppScope *scope = AppScope::maybeOf(this);
    BarcodeLabelInputs inputs;
    const QString name = productName(m_product);
    inputs.title = name.isEmpty() ? t(QStringLiteral("barcodePrintPage.preview.productNameFallback")) : name;
    // Set beside each fallback text so the preview can tell the shop's own wording from the
    // client's; the two must change together.
    inputs.titleIsShops = !name.isEmpty();
    inputs.spec = productSpec(m_product);
    // The example spec is for the sample product alone. A real product without a spec keeps an
    // empty one, so no invented detail gets onto its label.
    if (inputs.spec.isEmpty() && isSampleProduct(m_product)) {
        inputs.spec = t(QStringLiteral("barcodePrintPage.preview.specExample"));
        inputs.specIsShops = false;
    }
    inputs.remark = productRemark(m_product);
    inputs.code = productCode(m_product);
    inputs.imei = productImei(m_product);
    inputs.price = productPrice(m_product);
    inputs.storeName = m_storeName.isEmpty() ? t(QStringLiteral("barcodePrintPage.preview.storeNameFallback")) : m_storeName;
    inputs.storeNameIsShops = !m_storeName.isEmpty();
    inputs.showSpec = m_showSpec;
    inputs.showRemark = m_showRemark;
    inputs.showBarcode = m_showBarcode;
    inputs.showPrice = m_showPrice;
    inputs.showStoreName = m_showStoreName;
    inputs.labelSize = barcodeLabelSizes().value(m_sizeIndex);
    // Subtracts 56 from the shell's width with a floor of 200: a shell 400 wide gives 344, one 240
    // wide gives 200 instead of 184.
    inputs.availableWidth = std::max(200, m_shell->width() - 28 - 28);
    inputs.rtl = scope && scope->i18n().isRtl();
    // Before the page is under a scope the prefixes are the defaults of BarcodeLabelInputs, not a
    // lookup.
    inputs.remarkPrefix = scope ? t(QStringLiteral("barcodePrintPage.preview.remarkPrefix")) : QStringLiteral("备注：");
    inputs.imeiPrefix = scope ? t(QStringLiteral("newPhoneDetailPage.saleDrawer.imeiLabel")) : QStringLiteral("IMEI：");
    m_preview->setLayoutDirection(inputs.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The size chips below the preview stay under the pointer while it changes from one size to the next.
    double tallest = 0;
    // The height is measured for each size at the same available width, not just for the chosen
    // one. Note that the function takes height before width.
    for (const PrintLabelSize &option : barcodeLabelSizes())
        tallest = std::max(tallest, resolveBarcodePrintPreviewSize(option.heightMm, option.widthMm, inputs.availableWidth).height());
    // Rounded up, so a tallest preview of 206.4 reserves 207 and its last fraction of a pixel
    // still fits.
    m_shell->reserveChildHeight(int(std::ceil(tallest)));
    // Comes last, because a changed input is laid out at once and its document reaches
    // m_labelLayout through layoutChanged.
    m_preview->setInputs(inputs);
}

// Writes the whole page state into the widgets and changes none of the choices, so any change can
// simply call it: a new scope, a session signal, a size, an option or the end of loading.
void ToolBarcodePrintPage::refresh()
{
    const AppScope *scope = AppScope::maybeOf(this);
    setLayoutDirection(scope && scope->i18n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    m_session->showConnection(m_connectionBar);
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    m_header->setBadge(QStringLiteral("%1×%2mm").arg(size.widthMm).arg(size.heightMm));
    m_sizes->setSizes(barcodeLabelSizes(), m_sizeIndex);
    for (const auto &[key, chip] : m_chips)
        chip->setSelectedState(option(key));
    // Until bootstrap has stored a product the preview stays hidden and is given no inputs from
    // here, so it lays out no label for an empty record.
    m_preview->setVisible(!m_loading);
    if (!m_loading)
        refreshPreview();
    m_session->showProgress(m_progressCard);
    m_session->showFooter(m_footer);
}

// Narrowing the shell from 250 to 230 gives an available width of 200 both times because of the
// floor in refreshPreview, so the inputs are equal and no new layout follows.
void ToolBarcodePrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The preview follows the room it has; unchanged inputs cost nothing.
    if (!m_loading)
        refreshPreview();
}
