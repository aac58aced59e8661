#include "features/printing/presentation/repair_print_page.h"

#include "core/images/barcode_images.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
namespace repair_print_page {

const QString sizeKey = QStringLiteral("repairLabelSize");
const QString printerStateKey = QStringLiteral("blePrinterState");

QString firstNonEmpty(const QStringList &values)
{
    for (const QString &value : values) {
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty() && trimmed != QLatin1String("null"))
            return trimmed;
    }
    return {};
}

QString firstOf(const json::object &record, std::initializer_list<std::string_view> keys)
{
    QStringList values;
    for (std::string_view key : keys)
        values << valueText(record.if_contains(key));
    return repair_print_page::firstNonEmpty(values);
}

json::object storedMap(const QString &key)
{
    try {
        return AppStorage::getJson(key).value_or(json::object{});
    } catch (...) {
        return {};
    }
}

} // namespace repair_print_page
} // namespace

// ---- the label ---------------------------------------------------------------------------------------------------

RepairLabelPreview::RepairLabelPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("repairLabelPreview"));
}

std::pair<double, double> RepairLabelPreview::baseWidthAndScale(const PrintLabelSize &size)
{
    if (size.widthMm == 40 && size.heightMm == 30)
        return {244, 0.92};
    if (size.widthMm == 60 && size.heightMm == 40)
        return {314, 1.14};
    return {280, 1.0};
}

void RepairLabelPreview::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    const auto [base, scale] = baseWidthAndScale(inputs.size);
    const double width = std::min(base, inputs.availableWidth);
    const double height = width * inputs.size.heightMm / std::max(1, inputs.size.widthMm);
    setFixedSize(int(std::round(width)), int(std::round(height)));
    update();
}

void RepairLabelPreview::paintEvent(QPaintEvent *)
{
    const double s = baseWidthAndScale(m_inputs.size).second;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 10, 10);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    painter.drawPath(path);

    const QRectF inner = QRectF(rect()).adjusted(14 * s, 12 * s, -14 * s, -10 * s);
    const auto font = [this](double px, int weight) {
        QFont f;
        f.setPointSizeF(std::max(0.1, px * 72.0 / logicalDpiY()));
        f.setWeight(QFont::Weight(weight));
        return f;
    };
    const Qt::Alignment side = m_inputs.rtl ? Qt::AlignRight : Qt::AlignLeft;
    double y = inner.top();
    painter.setPen(Qt::black);

    QFont headFont = font(13.8 * s, 800);
    painter.setFont(headFont);
    const QString head = QFontMetricsF(headFont).elidedText(m_inputs.prefix + m_inputs.deviceModel, Qt::ElideRight,
                                                            inner.width());
    const double headH = QFontMetricsF(headFont).height();
    painter.drawText(QRectF(inner.left(), y, inner.width(), headH), int(Qt::AlignHCenter | Qt::AlignTop), head);
    y += headH + 6 * s;
    painter.fillRect(QRectF(inner.left(), y, inner.width(), 1), Qt::black);
    y += 1 + 7 * s;

    QFont bodyFont = font(11 * s, 400);
    painter.setFont(bodyFont);
    const QFontMetricsF body(bodyFont);
    const QString customer = (m_inputs.customerName + QLatin1Char(' ') + m_inputs.customerPhone).trimmed();
    painter.drawText(QRectF(inner.left(), y, inner.width(), body.height()), int(side | Qt::AlignTop),
                     body.elidedText(customer, Qt::ElideRight, inner.width()));
    y += body.height() + 6 * s;
    const double lineH = 11 * s * (m_inputs.rtl ? 1.28 : 1.22);
    painter.drawText(QRectF(inner.left(), y, inner.width(), lineH * 2),
                     int(side | Qt::AlignTop | Qt::TextWordWrap), m_inputs.faultDesc);

    if (!m_inputs.repairNo.isEmpty()) {
        QFont numberFont = font(10 * s, 600);
        numberFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        const double numberH = QFontMetricsF(numberFont).height();
        const double barH = 44 * s;
        const double barTop = inner.bottom() - numberH - 6 * s - barH;
        const QRectF bars(inner.left(), barTop, inner.width(), barH);
        if (const auto runs = BarcodeImages::code128Runs(m_inputs.repairNo)) {
            const double module = bars.width() / runs->modules;
            painter.setRenderHint(QPainter::Antialiasing, false);
            for (const auto &[start, length] : runs->bars)
                painter.fillRect(QRectF(bars.left() + start * module, bars.top(), length * module, bars.height()),
                                 Qt::black);
            painter.setRenderHint(QPainter::Antialiasing, true);
        } else {
            painter.setFont(font(10.2 * s, 700));
            painter.drawText(bars, int(Qt::AlignCenter), m_inputs.repairNo);
        }
        painter.setFont(numberFont);
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRectF(inner.left(), inner.bottom() - numberH, inner.width(), numberH),
                         int(Qt::AlignHCenter | Qt::AlignTop), m_inputs.repairNo);
    }
}

// ---- the page ----------------------------------------------------------------------------------------------------

RepairPrintPage::RepairPrintPage(QMap<QString, QString> query, RepairPrintPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_options(options)
{
    setObjectName(QStringLiteral("repairPrintPage"));
    bool ok = false;
    const int stored = valueText(repair_print_page::storedMap(repair_print_page::sizeKey).if_contains("index"))
                           .trimmed()
                           .toInt(&ok);
    if (ok && stored >= 0 && stored < sizes().size())
        m_sizeIndex = stored;
    buildScreen();
    refresh();
    QPointer<RepairPrintPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("repair print start-up"));
    });
}

const QList<PrintLabelSize> &RepairPrintPage::sizes()
{
    static const QList<PrintLabelSize> list{{QStringLiteral("50×30"), 50, 30},
                                            {QStringLiteral("40×30"), 40, 30},
                                            {QStringLiteral("60×40"), 60, 40}};
    return list;
}

json::object RepairPrintPage::normalizeRepair(const json::object &source)
{
    using repair_print_page::firstOf;
    json::object repair = source;
    repair["repair_no"] = toJsonString(firstOf(source, {"repair_no", "repairNo", "order_no"}));
    repair["customer_name"] = toJsonString(firstOf(source, {"customer_name", "customerName"}));
    repair["customer_phone"] = toJsonString(firstOf(source, {"customer_phone", "customerPhone"}));
    repair["device_model"] = toJsonString(firstOf(source, {"device_model", "deviceModel", "product_name"}));
    repair["fault_desc"] = toJsonString(firstOf(source, {"fault_desc", "faultDesc", "fault_description", "problem"}));
    return repair;
}

json::object RepairPrintPage::sampleRepair()
{
    json::object repair;
    repair["repair_no"] = "R20260318001";
    repair["customer_name"] = toJsonString(printText(nullptr, QStringLiteral("repairPrintPage.preview.customerNameFallback")));
    repair["customer_phone"] = "";
    repair["device_model"] = toJsonString(printText(nullptr, QStringLiteral("repairPrintPage.preview.deviceModelFallback")));
    repair["fault_desc"] = toJsonString(printText(nullptr, QStringLiteral("repairPrintPage.preview.faultFallback")));
    return repair;
}

json::object RepairPrintPage::decodeMap(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList candidates;
    const QString decoded = QUrl::fromPercentEncoding(trimmed.toUtf8());
    if (decoded != trimmed && !decoded.contains(QChar::ReplacementCharacter))
        candidates << decoded;
    candidates << trimmed;
    for (const QString &candidate : candidates) {
        const std::optional<json::value> parsed = parseJson(candidate);
        if (parsed && parsed->is_object())
            return parsed->get_object();
    }
    return {};
}

QString RepairPrintPage::t(const QString &key) const
{
    return printText(this, key);
}

QString RepairPrintPage::cleanError(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return t(QStringLiteral("print.common.timeout"));
    } catch (...) {
    }
    return AppScope::literal(this, userFacingErrorMessage(error, QStringLiteral("操作失败，请重试")));
}

QString RepairPrintPage::field(std::initializer_list<std::string_view> keys, const QString &fallbackKey) const
{
    const QString value = repair_print_page::firstOf(m_repair, keys);
    return value.isEmpty() && !fallbackKey.isEmpty() ? t(fallbackKey) : value;
}

QString RepairPrintPage::repairNo() const
{
    return field({"repair_no", "repairNo", "order_no"});
}

QWidget *RepairPrintPage::preview() const
{
    return m_preview;
}

QCoro::Task<json::object> RepairPrintPage::resolveRepair()
{
    QPointer<RepairPrintPage> self(this);
    const json::object handed = decodeMap(repair_print_page::firstNonEmpty({m_query.value(QStringLiteral("repair"))}));
    if (!handed.empty())
        co_return normalizeRepair(handed);
    const QString id = repair_print_page::firstNonEmpty({m_query.value(QStringLiteral("id"))});
    if (id.isEmpty()) {
        m_message = t(QStringLiteral("repairPrintPage.error.missingId"));
        co_return sampleRepair();
    }
    std::exception_ptr failure;
    try {
        ApiGetOptions options;
        options.query["id"] = toJsonString(id);
        const QString store = AppStorage::resolveStoreIdByUserId(AppStorage::userId());
        if (!store.isEmpty())
            options.query["store_id"] = toJsonString(store);
        options.cacheTtl = std::chrono::seconds(20);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-repair-detail.php"), options);
        const std::optional<json::object> record = ResponseParser::extractSingleMap(reply);
        if (!self)
            co_return sampleRepair();
        if (!record || record->empty()) {
            m_message = t(QStringLiteral("repairPrintPage.error.notFound"));
            co_return sampleRepair();
        }
        co_return normalizeRepair(*record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_message = t(QStringLiteral("common.loadFailed")) + QStringLiteral(": ") + cleanError(failure);
        AppToast::show(this, m_message);
    }
    co_return sampleRepair();
}

QCoro::Task<std::optional<BlePrinterDevice>> RepairPrintPage::restorePrinterState()
{
    const bool connected = co_await m_printService.isConnected();
    if (!connected)
        co_return std::nullopt;
    const json::object stored = repair_print_page::storedMap(repair_print_page::printerStateKey);
    const QString id = repair_print_page::firstOf(stored, {"id", "deviceId"});
    if (id.isEmpty())
        co_return std::nullopt;
    BlePrinterDevice device;
    device.id = id;
    device.name = repair_print_page::firstNonEmpty({valueText(stored.if_contains("name")),
                                                    valueText(stored.if_contains("deviceName")),
                                                    t(QStringLiteral("print.common.bluetoothPrinter"))});
    device.brand = QStringLiteral("jingchen");
    device.brandLabel = QStringLiteral("精臣");
    co_return device;
}

QCoro::Task<void> RepairPrintPage::bootstrap()
{
    QPointer<RepairPrintPage> self(this);
    m_loading = true;
    m_message.clear();
    const json::object repair = co_await resolveRepair();
    if (!self)
        co_return;
    const std::optional<BlePrinterDevice> device = co_await restorePrinterState();
    if (!self)
        co_return;
    m_repair = repair;
    m_device = device;
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

QCoro::Task<void> RepairPrintPage::scanPrinter()
{
    if (m_connecting || m_printing)
        co_return;
    QPointer<RepairPrintPage> self(this);
    m_connecting = true;
    refresh();
    QPointer<QDialog> scanning = showPrinterScanningDialog(this, t(QStringLiteral("repairPrintPage.printerDialog.emptyTip")),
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
        this, t(QStringLiteral("repairPrintPage.printerDialog.emptyTip")),
        t(QStringLiteral("repairPrintPage.printerDialog.emptyTitle")), found,
        t(QStringLiteral("repairPrintPage.printerDialog.tapToConnect")), t(QStringLiteral("repairPrintPage.printerDialog.title")));
    if (picked && self)
        co_await connectPrinter(*picked);
}

QCoro::Task<void> RepairPrintPage::connectPrinter(BlePrinterDevice device)
{
    QPointer<RepairPrintPage> self(this);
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
    AppToast::show(this, t(QStringLiteral("repairPrintPage.connection.connecting")));
    std::exception_ptr failure;
    try {
        co_await m_printService.connect(device);
        json::object record;
        record["id"] = toJsonString(device.id);
        record["name"] = toJsonString(device.name);
        co_await AppStorage::setJson(repair_print_page::printerStateKey, record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_device = device;
        AppToast::show(this, t(QStringLiteral("common.operationSuccess")));
    } else {
        AppToast::show(this, cleanError(failure));
    }
    m_connecting = false;
    refresh();
}

QCoro::Task<void> RepairPrintPage::disconnectPrinter()
{
    QPointer<RepairPrintPage> self(this);
    co_await m_printService.disconnect();
    co_await AppStorage::remove(repair_print_page::printerStateKey);
    if (!self)
        co_return;
    m_device.reset();
    refresh();
    AppToast::show(this, t(QStringLiteral("common.canceled")));
}

void RepairPrintPage::selectSize(int index)
{
    if (index < 0 || index >= sizes().size())
        return;
    m_sizeIndex = index;
    refresh();
    json::object record;
    record["index"] = index;
    record["width"] = sizes()[index].widthMm;
    record["height"] = sizes()[index].heightMm;
    startDetached(AppStorage::setJson(repair_print_page::sizeKey, record), QStringLiteral("repair label size"));
}

QCoro::Task<void> RepairPrintPage::startPrint()
{
    if (m_printing)
        co_return;
    QPointer<RepairPrintPage> self(this);
    const bool connected = co_await m_printService.isConnected();
    if (!self)
        co_return;
    if (!connected || !m_device) {
        AppToast::show(this, t(QStringLiteral("repairPrintPage.connection.disconnected")));
        co_return;
    }
    if (repairNo().isEmpty()) {
        AppToast::show(this, t(QStringLiteral("common.requiredInfoMissing")));
        co_return;
    }
    const int job = ++m_printJob;
    const BlePrinterDevice device = *m_device;
    const PrintLabelSize size = sizes().value(m_sizeIndex);
    m_printing = true;
    for (int step : {12, 32, 68}) {
        m_progress = step;
        refresh();
    }
    std::exception_ptr failure;
    try {
        co_await QCoro::sleepFor(m_options.previewSettle);
        if (!self)
            co_return;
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
        printJob.payload["type"] = "repair";
        printJob.payload["repair"] = m_repair;
        printJob.payload["repairNo"] = toJsonString(repairNo());
        printJob.payload["customerName"] =
            toJsonString(field({"customer_name", "customerName"}, QStringLiteral("repairPrintPage.preview.customerNameFallback")));
        printJob.payload["customerPhone"] = toJsonString(field({"customer_phone", "customerPhone"}));
        printJob.payload["deviceModel"] = toJsonString(field({"device_model", "deviceModel", "product_name"},
                                                             QStringLiteral("repairPrintPage.preview.deviceModelFallback")));
        printJob.payload["faultDesc"] = toJsonString(field({"fault_desc", "faultDesc", "fault_description", "problem"},
                                                           QStringLiteral("repairPrintPage.preview.faultFallback")));
        printJob.payload["printerName"] = toJsonString(device.name);
        printJob.imageBytes = *picture;
        co_await printLabelWithTimeLimit(std::move(printJob), 4, m_options.printTimeLimit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    const bool current = job == m_printJob;
    if (!failure) {
        if (current) {
            m_printing = false;
            m_progress = 100;
            refresh();
        }
        AppToast::show(this, t(QStringLiteral("common.printDone")));
    } else {
        if (current) {
            m_printing = false;
            m_progress = 0;
            refresh();
        }
        AppToast::show(this, t(QStringLiteral("common.printFailed")) + QStringLiteral(": ") + cleanError(failure));
    }
    Q_EMIT printFinished();
}

void RepairPrintPage::cancelPrint()
{
    if (!m_printing)
        return;
    ++m_printJob;
    m_printing = false;
    m_progress = 0;
    refresh();
    AppToast::show(this, t(QStringLiteral("common.canceled")));
}

void RepairPrintPage::buildScreen()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#repairPrintPage { background: #F7F8FA; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new QLabel(t(QStringLiteral("repairPrintPage.title")), this);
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
    m_header = new PrintPageSectionHeader(QStringLiteral("打印预览"), previewColumn);
    previewLayout->addWidget(m_header);
    m_shell = new PrintPagePreviewShell(160, previewColumn);
    m_preview = new RepairLabelPreview;
    m_shell->setChild(m_preview);
    previewLayout->addWidget(m_shell);
    m_sizes = new PrintPageSizeSelector(previewColumn);
    connect(m_sizes, &PrintPageSizeSelector::selected, this, &RepairPrintPage::selectSize);
    previewLayout->addWidget(m_sizes);
    column->addWidget(printPageCard(previewColumn, 14, content));

    m_progressCard = new PrintPageProgressCard(content);
    connect(m_progressCard, &PrintPageProgressCard::cancelPressed, this, &RepairPrintPage::cancelPrint);
    column->addWidget(m_progressCard);
    m_messageCard = new QLabel(content);
    m_messageCard->setObjectName(QStringLiteral("repairPrintMessage"));
    m_messageCard->setWordWrap(true);
    m_messageCard->setStyleSheet(QStringLiteral("background: white; border-radius: 16px; padding: 12px 14px;"
                                                " color: #B45309; font-size: 13px;"));
    column->addWidget(m_messageCard);
    column->addWidget(printPageTipCard(t(QStringLiteral("repairPrintPage.brand.tip")), {}, content));
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto *inline_ = new QLabel(t(QStringLiteral("repairPrintPage.brand.inlineTip")), this);
    inline_->setAlignment(Qt::AlignCenter);
    inline_->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px; padding: 4px;"));
    outer->addWidget(inline_);
    m_footer = new PrintPageFooter(this);
    connect(m_footer, &PrintPageFooter::pressed, this,
            [this] { startDetached(startPrint(), QStringLiteral("repair label print")); });
    outer->addWidget(m_footer);
}

void RepairPrintPage::refresh()
{
    const QString status = m_device ? m_device->name
                                    : t(m_connecting ? QStringLiteral("repairPrintPage.connection.connecting")
                                                     : QStringLiteral("repairPrintPage.connection.disconnected"));
    m_connectionBar->setState(m_device.has_value(), m_connecting, status,
                              t(m_device ? QStringLiteral("repairPrintPage.connection.disconnect")
                                         : QStringLiteral("repairPrintPage.connection.connect")));
    const PrintLabelSize size = sizes().value(m_sizeIndex);
    m_header->setBadge(QStringLiteral("%1×%2mm").arg(size.widthMm).arg(size.heightMm));
    m_sizes->setSizes(sizes(), m_sizeIndex);
    const AppScope *scope = AppScope::maybeOf(this);
    setLayoutDirection(scope && scope->i18n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    RepairLabelPreview::Inputs inputs;
    inputs.prefix = t(QStringLiteral("repairPrintPage.preview.repairPrefix"));
    inputs.repairNo = repairNo();
    inputs.customerName = field({"customer_name", "customerName"}, QStringLiteral("repairPrintPage.preview.customerNameFallback"));
    inputs.customerPhone = field({"customer_phone", "customerPhone"});
    inputs.deviceModel = field({"device_model", "deviceModel", "product_name"},
                               QStringLiteral("repairPrintPage.preview.deviceModelFallback"));
    inputs.faultDesc = field({"fault_desc", "faultDesc", "fault_description", "problem"},
                             QStringLiteral("repairPrintPage.preview.faultFallback"));
    inputs.size = size;
    inputs.availableWidth = std::max(200, m_shell->width() - 28);
    inputs.rtl = scope && scope->i18n().isRtl();
    m_preview->setInputs(inputs);
    m_preview->setVisible(!m_loading);
    m_progressCard->setVisible(m_printing || m_progress > 0);
    m_progressCard->setProgress(m_progress, t(QStringLiteral("repairPrintPage.progress.printing")),
                                t(QStringLiteral("repairPrintPage.progress.cancel")));
    m_messageCard->setText(m_message);
    m_messageCard->setVisible(!m_message.isEmpty());
    m_footer->setState(t(m_printing ? QStringLiteral("repairPrintPage.actions.printing")
                                    : QStringLiteral("repairPrintPage.actions.startPrint")),
                       m_device.has_value() && !m_printing, m_printing);
}

void RepairPrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    refresh();
}
