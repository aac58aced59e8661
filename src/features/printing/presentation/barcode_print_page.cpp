#include "features/printing/presentation/barcode_print_page.h"

#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "features/printing/presentation/barcode_print_texts.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace {
namespace barcode_print_page {

const QString labelSizeKey = QStringLiteral("labelSize");
const QString printOptionsKey = QStringLiteral("printOptions");
const QString printerStateKey = QStringLiteral("blePrinterState");

json::object storedMap(const QString &key)
{
    try {
        return AppStorage::getJson(key).value_or(json::object{});
    } catch (...) {
        return {};
    }
}

} // namespace barcode_print_page
} // namespace

ToolBarcodePrintPage::ToolBarcodePrintPage(QMap<QString, QString> query, BarcodePrintPageOptions options,
                                           QWidget *parent)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_options(options)
{
    setObjectName(QStringLiteral("toolBarcodePrintPage"));
    hydrateFromCache();
    buildScreen();
    refresh();
    QPointer<ToolBarcodePrintPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("barcode print start-up"));
    });
}

QString ToolBarcodePrintPage::t(const QString &key) const
{
    return printText(this, key);
}

QString ToolBarcodePrintPage::cleanError(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return t(QStringLiteral("print.common.timeout"));
    } catch (...) {
    }
    return AppScope::literal(this, userFacingErrorMessage(error, QStringLiteral("操作失败，请重试")));
}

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
    const json::object size = barcode_print_page::storedMap(barcode_print_page::labelSizeKey);
    bool ok = false;
    const int index = valueText(size.if_contains("index")).trimmed().toInt(&ok);
    if (ok && index >= 0 && index < barcodeLabelSizes().size())
        m_sizeIndex = index;
    const json::object options = barcode_print_page::storedMap(barcode_print_page::printOptionsKey);
    m_showSpec = toBool(options.if_contains("showProductSpec"), true);
    m_showRemark = toBool(options.if_contains("showRemark"), toBool(options.if_contains("showProductCode"), true));
    m_showBarcode = toBool(options.if_contains("showBarcode"), true);
    m_showPrice = toBool(options.if_contains("showPrice"), false);
    m_showStoreName = toBool(options.if_contains("showStoreName"), true);
}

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
    ApiGetOptions options;
    options.query["product_id"] = toJsonString(id);
    if (!storeId.isEmpty())
        options.query["store_id"] = toJsonString(storeId);
    options.cacheTtl = std::chrono::seconds(20);
    const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"), options);
    co_return ResponseParser::extractSingleMap(reply);
}

QCoro::Task<json::object> ToolBarcodePrintPage::resolveInitialProduct()
{
    using namespace BarcodePrintTexts;
    const Translate translate = [this](const QString &key, const QString &) { return t(key); };
    QPointer<ToolBarcodePrintPage> self(this);
    const QString raw = BarcodePrintTexts::firstNonEmpty({m_query.value(QStringLiteral("product")), m_query.value(QStringLiteral("productData")),
                                       m_query.value(QStringLiteral("preview"))});
    const json::object handed = decodeMap(raw);
    if (!handed.empty()) {
        const json::object enriched = co_await enrichProductIfNeeded(handed);
        co_return normalizeProduct(enriched, translate);
    }
    const QString id = BarcodePrintTexts::firstNonEmpty({m_query.value(QStringLiteral("id")), m_query.value(QStringLiteral("product_id")),
                                      m_query.value(QStringLiteral("productId"))});
    if (id.isEmpty())
        co_return sampleProduct(QStringLiteral("demo"), translate);
    json::object queryRecord;
    for (auto it = m_query.cbegin(); it != m_query.cend(); ++it)
        queryRecord[toJsonString(it.key())] = toJsonString(it.value());
    QString storeId = resolveProductStoreId(queryRecord);
    if (storeId.isEmpty())
        storeId = AppStorage::resolveStoreIdByUserId(AppStorage::userId());
    std::exception_ptr failure;
    std::optional<json::object> record;
    try {
        record = co_await fetchProduct(id, storeId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self)
            AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.getProductFailed")) + QStringLiteral(": ")
                                     + cleanError(failure));
        co_return sampleProduct(id, translate);
    }
    if (!record || record->empty())
        co_return sampleProduct(id, translate);
    co_return normalizeProduct(*record, translate);
}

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
        json::object merged = product;
        for (const auto &entry : *fetched)
            merged[entry.key()] = entry.value();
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
    const QString fallback = t(QStringLiteral("barcodePrintPage.preview.storeNameFallback"));
    const QString userId =
        BarcodePrintTexts::firstNonEmpty({AppStorage::userId(), fieldText(product, "user_id"), fieldText(product, "boss_user_id")});
    if (userId.isEmpty())
        co_return fallback;
    try {
        ApiGetOptions options;
        options.query["user_id"] = toJsonString(userId);
        options.cacheTtl = std::chrono::seconds(300);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-store-simple.php"), options);
        const json::object store = ResponseParser::extractSingleMap(reply).value_or(
            ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
        const QString name = firstField(store, {"name", "shop_name", "store_name"});
        co_return name.isEmpty() ? fallback : name;
    } catch (...) {
        co_return fallback;
    }
}

QCoro::Task<std::optional<BlePrinterDevice>> ToolBarcodePrintPage::restorePrinterState()
{
    using namespace BarcodePrintTexts;
    const bool connected = co_await m_printService.isConnected();
    if (!connected)
        co_return std::nullopt;
    const json::object stored = barcode_print_page::storedMap(barcode_print_page::printerStateKey);
    const QString id = firstField(stored, {"id", "deviceId"});
    if (id.isEmpty())
        co_return std::nullopt;
    BlePrinterDevice device;
    device.id = id;
    device.name = BarcodePrintTexts::firstNonEmpty({fieldText(stored, "name"), fieldText(stored, "deviceName"),
                                 t(QStringLiteral("print.common.bluetoothPrinter"))});
    device.brand = StubBlePrintService::detectBrand(device.name, fieldText(stored, "brand"));
    device.brandLabel = StubBlePrintService::brandLabelFor(device.brand);
    co_return device;
}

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
    const std::optional<BlePrinterDevice> device = co_await restorePrinterState();
    if (!self)
        co_return;
    m_product = product;
    m_storeName = store;
    m_device = device;
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

// ---- printer connection ------------------------------------------------------------------------------------------

QList<BlePrinterDevice> ToolBarcodePrintPage::sortedPrinters(QList<BlePrinterDevice> printers)
{
    std::stable_sort(printers.begin(), printers.end(), [](const BlePrinterDevice &a, const BlePrinterDevice &b) {
        const bool aSupvan = a.brand == QLatin1String("supvan");
        const bool bSupvan = b.brand == QLatin1String("supvan");
        if (aSupvan != bSupvan)
            return aSupvan;
        return a.name < b.name;
    });
    return printers;
}

QCoro::Task<void> ToolBarcodePrintPage::scanPrinter()
{
    if (m_connecting || m_printing)
        co_return;
    QPointer<ToolBarcodePrintPage> self(this);
    m_connecting = true;
    refresh();
    QPointer<QDialog> scanning = showPrinterScanningDialog(this, t(QStringLiteral("barcodePrintPage.printerDialog.emptyTip")),
                                                           t(QStringLiteral("barcodePrintPage.toast.searching")));
    std::exception_ptr failure;
    QList<BlePrinterDevice> found;
    try {
        found = co_await m_printService.scan();
    } catch (...) {
        failure = std::current_exception();
    }
    if (scanning)
        scanning->close();
    if (!self)
        co_return;
    m_connecting = false;
    refresh();
    if (failure) {
        AppToast::show(this, cleanError(failure));
        co_return;
    }
    const std::optional<BlePrinterDevice> picked = co_await showPrinterSelectionDialog(
        this, t(QStringLiteral("barcodePrintPage.printerDialog.emptyTip")), t(QStringLiteral("barcodePrintPage.printerDialog.empty")),
        sortedPrinters(found), t(QStringLiteral("barcodePrintPage.printerDialog.tapToConnect")),
        t(QStringLiteral("barcodePrintPage.printerDialog.title")));
    if (picked && self)
        co_await connectPrinter(*picked);
}

QCoro::Task<void> ToolBarcodePrintPage::connectPrinter(BlePrinterDevice device)
{
    QPointer<ToolBarcodePrintPage> self(this);
    const bool connected = co_await m_printService.isConnected();
    if (!self)
        co_return;
    if (connected && m_device && m_device->id == device.id) {
        m_device = device;
        refresh();
        co_return;
    }
    m_connecting = true;
    refresh();
    AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.connecting")));
    std::exception_ptr failure;
    try {
        co_await m_printService.connect(device);
        json::object record;
        record["id"] = toJsonString(device.id);
        record["name"] = toJsonString(device.name);
        record["brand"] = toJsonString(device.brand);
        record["brandLabel"] = toJsonString(device.brandLabel);
        co_await AppStorage::setJson(barcode_print_page::printerStateKey, record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_device = device;
        AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.connectSuccess")));
    } else {
        const QString text = cleanError(failure);
        const bool timeout = text.contains(QStringLiteral("超时")) || text.toLower().contains(QLatin1String("timeout"));
        AppToast::show(this, t(timeout ? QStringLiteral("barcodePrintPage.toast.connectTimeout")
                                       : QStringLiteral("barcodePrintPage.toast.connectFailed")));
    }
    m_connecting = false;
    refresh();
}

QCoro::Task<void> ToolBarcodePrintPage::disconnectPrinter()
{
    QPointer<ToolBarcodePrintPage> self(this);
    co_await m_printService.disconnect();
    co_await AppStorage::remove(barcode_print_page::printerStateKey);
    if (!self)
        co_return;
    m_device.reset();
    refresh();
    AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.disconnected")));
}

QString ToolBarcodePrintPage::connectionText() const
{
    if (m_device)
        return m_device->name;
    return t(m_connecting ? QStringLiteral("barcodePrintPage.connection.connecting")
                          : QStringLiteral("barcodePrintPage.connection.notConnected"));
}

// ---- size and options ------------------------------------------------------------------------------------------

void ToolBarcodePrintPage::selectSize(int index)
{
    if (index < 0 || index >= barcodeLabelSizes().size())
        return;
    m_sizeIndex = index;
    refresh();
    startDetached(persistCache(), QStringLiteral("label size"));
}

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

QCoro::Task<void> ToolBarcodePrintPage::persistCache()
{
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    json::object labelSize;
    labelSize["index"] = m_sizeIndex;
    labelSize["width"] = size.widthMm;
    labelSize["height"] = size.heightMm;
    json::object options;
    options["showProductSpec"] = m_showSpec;
    options["showRemark"] = m_showRemark;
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
    const Translate translate = [this](const QString &key, const QString &) { return t(key); };
    json::object body;
    body["type"] = "label";
    body["product"] = m_product;
    body["productName"] = toJsonString(productName(m_product, translate));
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
    if (m_device)
        body["printerName"] = toJsonString(m_device->name);
    else
        body["printerName"] = nullptr;
    body["labelLayout"] = layout;
    return body;
}

QCoro::Task<void> ToolBarcodePrintPage::recordPrintLog()
{
    using namespace BarcodePrintTexts;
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

QCoro::Task<void> ToolBarcodePrintPage::startPrint()
{
    if (m_printing)
        co_return;
    QPointer<ToolBarcodePrintPage> self(this);
    const bool connected = co_await m_printService.isConnected();
    if (!self)
        co_return;
    if (!connected || !m_device) {
        AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.needConnectPrinter")));
        co_return;
    }
    if (m_showBarcode && BarcodePrintTexts::productCode(m_product).isEmpty()) {
        AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.barcodeNeedCode")));
        co_return;
    }
    const int job = ++m_printJob;
    const BlePrinterDevice device = *m_device;
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    m_printing = true;
    m_progress = 12;
    refresh();
    co_await recordPrintLog();
    if (!self)
        co_return;
    const auto setProgress = [&](int value) {
        if (job == m_printJob) {
            m_progress = value;
            refresh();
        }
    };
    setProgress(32);
    setProgress(68);

    std::exception_ptr failure;
    try {
        co_await QCoro::sleepFor(m_options.previewSettle);
        if (!self)
            co_return;
        const std::optional<json::object> layout = m_labelLayout;
        const auto number = [](const json::object &document, std::string_view key) {
            const json::value *value = document.if_contains(key);
            return value && value->is_number() ? value->to_number<double>() : -1.0;
        };
        if (!layout || number(*layout, "widthMm") != size.widthMm || number(*layout, "heightMm") != size.heightMm)
            throw std::runtime_error("标签排版尚未准备好，请重新打开预览后打印");
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double ratio = std::clamp(screen ? screen->devicePixelRatio() : 1.0, 2.0, 4.0);
        const int dpi = StubBlePrintService::rasterDpiFor(device);
        QPointer<QWidget> preview(m_preview);
        const std::optional<QByteArray> picture =
            co_await capturePrintPreviewBytes(preview, ratio, estimatePrinterDots(size.widthMm, dpi),
                                              estimatePrinterDots(size.heightMm, dpi), m_options.captureWaits);
        if (!picture || picture->isEmpty())
            throw std::runtime_error("未生成打印预览");
        if (!self)
            co_return;
        BlePrintJob printJob;
        printJob.labelWidthMm = size.widthMm;
        printJob.labelHeightMm = size.heightMm;
        printJob.payload = payload(*layout);
        printJob.imageBytes = *picture;
        printJob.structuredLayout = *layout;
        const int darkness = device.brand == QLatin1String("supvan") ? 6 : 4;
        co_await printLabelWithTimeLimit(std::move(printJob), darkness, m_options.printTimeLimit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A print overtaken by a newer one (after a cancel) still reports, but leaves the newer one's progress.
    if (job == m_printJob) {
        m_printing = false;
        m_progress = 0;
        refresh();
    }
    if (!failure)
        AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.printDone")));
    else
        AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.printFailed")) + QStringLiteral(": ")
                                 + cleanError(failure));
    Q_EMIT printFinished();
}

void ToolBarcodePrintPage::cancelPrint()
{
    if (!m_printing)
        return;
    ++m_printJob;
    m_printing = false;
    m_progress = 0;
    refresh();
    AppToast::show(this, t(QStringLiteral("barcodePrintPage.toast.printCancelled")));
}

// ---- screen ----------------------------------------------------------------------------------------------------

void ToolBarcodePrintPage::buildScreen()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#toolBarcodePrintPage { background: #F7F8FA; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new QLabel(t(QStringLiteral("barcodePrintPage.title")), this);
    title->setObjectName(QStringLiteral("barcodePrintTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; padding: 12px; background: white;"));
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);

    m_connectionBar = new PrintPageConnectionBar(content);
    connect(m_connectionBar, &PrintPageConnectionBar::actionPressed, this, [this] {
        if (m_device)
            startDetached(disconnectPrinter(), QStringLiteral("printer disconnect"));
        else
            startDetached(scanPrinter(), QStringLiteral("printer scan"));
    });
    column->addWidget(m_connectionBar);

    auto *previewColumn = new QWidget(content);
    auto *previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(12);
    m_header = new PrintPageSectionHeader(t(QStringLiteral("barcodePrintPage.preview.title")), previewColumn);
    previewLayout->addWidget(m_header);
    m_shell = new PrintPagePreviewShell(160, previewColumn);
    m_preview = new BarcodeLabelPreview;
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
        chip->setMinimumHeight(48);
        const QString optionKey = key;
        connect(chip, &QPushButton::clicked, this, [this, optionKey] { toggleOption(optionKey); });
        chipRow->addWidget(chip);
        m_chips.append({key, chip});
    }
    previewLayout->addLayout(chipRow);
    column->addWidget(printPageCard(previewColumn, 14, content));

    m_progressCard = new PrintPageProgressCard(content);
    connect(m_progressCard, &PrintPageProgressCard::cancelPressed, this, &ToolBarcodePrintPage::cancelPrint);
    column->addWidget(m_progressCard);
    column->addWidget(printPageTipCard(t(QStringLiteral("barcodePrintPage.tips.brandOnlyShort")),
                                       {t(QStringLiteral("barcodePrintPage.tips.brandOnly"))}, content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_footer = new PrintPageFooter(this);
    connect(m_footer, &PrintPageFooter::pressed, this,
            [this] { startDetached(startPrint(), QStringLiteral("label print")); });
    outer->addWidget(m_footer);
}

void ToolBarcodePrintPage::refreshPreview()
{
    using namespace BarcodePrintTexts;
    const Translate translate = [this](const QString &key, const QString &) { return t(key); };
    const AppScope *scope = AppScope::maybeOf(this);
    BarcodeLabelInputs inputs;
    inputs.title = productName(m_product, translate);
    inputs.spec = productSpec(m_product);
    inputs.remark = productRemark(m_product);
    inputs.code = productCode(m_product);
    inputs.imei = productImei(m_product);
    inputs.price = productPrice(m_product);
    inputs.storeName = m_storeName.isEmpty() ? t(QStringLiteral("barcodePrintPage.preview.storeNameFallback")) : m_storeName;
    inputs.showSpec = m_showSpec;
    inputs.showRemark = m_showRemark;
    inputs.showBarcode = m_showBarcode;
    inputs.showPrice = m_showPrice;
    inputs.showStoreName = m_showStoreName;
    inputs.labelSize = barcodeLabelSizes().value(m_sizeIndex);
    inputs.availableWidth = std::max(200, m_shell->width() - 28 - 28);
    inputs.rtl = scope && scope->i18n().isRtl();
    inputs.remarkPrefix = scope ? t(QStringLiteral("barcodePrintPage.preview.remarkPrefix")) : QStringLiteral("备注：");
    inputs.imeiPrefix = scope ? t(QStringLiteral("newPhoneDetailPage.saleDrawer.imeiLabel")) : QStringLiteral("IMEI：");
    m_preview->setLayoutDirection(inputs.rtl ? Qt::RightToLeft : Qt::LeftToRight);
    m_preview->setInputs(inputs);
}

void ToolBarcodePrintPage::refresh()
{
    const AppScope *scope = AppScope::maybeOf(this);
    setLayoutDirection(scope && scope->i18n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    m_connectionBar->setState(m_device.has_value(), m_connecting, connectionText(),
                              t(m_device ? QStringLiteral("barcodePrintPage.connection.disconnect")
                                         : QStringLiteral("barcodePrintPage.connection.connect")));
    const PrintLabelSize size = barcodeLabelSizes().value(m_sizeIndex);
    m_header->setBadge(QStringLiteral("%1×%2mm").arg(size.widthMm).arg(size.heightMm));
    m_sizes->setSizes(barcodeLabelSizes(), m_sizeIndex);
    for (const auto &[key, chip] : m_chips)
        chip->setSelectedState(option(key));
    m_preview->setVisible(!m_loading);
    if (!m_loading)
        refreshPreview();
    m_progressCard->setVisible(m_printing || m_progress > 0);
    m_progressCard->setProgress(m_progress, t(QStringLiteral("barcodePrintPage.progress.printing")),
                                t(QStringLiteral("barcodePrintPage.progress.cancelPrint")));
    m_footer->setState(t(m_printing ? QStringLiteral("barcodePrintPage.actions.printing")
                                    : QStringLiteral("barcodePrintPage.actions.start")),
                       m_device.has_value() && !m_printing, m_printing);
}

void ToolBarcodePrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The preview follows the room it has; unchanged inputs cost nothing.
    if (!m_loading)
        refreshPreview();
}
