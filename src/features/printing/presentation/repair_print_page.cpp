/*
 * Loads one repair order, paints it as a label at screen scale and hands that preview widget to a
 * print session. The constructor builds the widgets once and queues bootstrap(), which resolves
 * the order and the remembered printer before it fills m_repair. After that, order, size,
 * language, session and width changes all end in refresh(), which rereads the state and pushes it
 * into the widgets, so a handler changes state first and refreshes afterwards. The page can be
 * destroyed while a load is suspended, so the loading coroutines hold a QPointer and test it
 * before they touch members again.
 */
#include "features/printing/presentation/repair_print_page.h"

#include "core/images/barcode_images.h"
#include "core/widgets/i18n_text.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/widgets/app_toast.h"
#include "features/printing/presentation/print_texts.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
namespace repair_print_page {

const QString sizeKey = QStringLiteral("repairLabelSize");

// Fills the session's texts with translation keys, not translated words. Several roles share one
// row: the connecting state and the connecting button read the same key, and the missing-printer
// text is the disconnected one, so rewording a row changes each place that uses it.
LabelPrintSetup sessionSetup(const RepairPrintPageOptions &options)
{
    LabelPrintSetup setup;
    LabelPrintTexts &texts = setup.texts;
    texts.scanTip = QStringLiteral("repairPrintPage.printerDialog.emptyTip");
    texts.emptyTitle = QStringLiteral("repairPrintPage.printerDialog.emptyTitle");
    texts.tapToConnect = QStringLiteral("repairPrintPage.printerDialog.tapToConnect");
    texts.chooseTitle = QStringLiteral("repairPrintPage.printerDialog.title");
    texts.stateConnecting = QStringLiteral("repairPrintPage.connection.connecting");
    texts.stateOff = QStringLiteral("repairPrintPage.connection.disconnected");
    texts.connect = QStringLiteral("repairPrintPage.connection.connect");
    texts.disconnect = QStringLiteral("repairPrintPage.connection.disconnect");
    texts.connecting = QStringLiteral("repairPrintPage.connection.connecting");
    texts.connected = QStringLiteral("common.operationSuccess");
    texts.disconnected = QStringLiteral("common.canceled");
    texts.needPrinter = QStringLiteral("repairPrintPage.connection.disconnected");
    texts.printing = QStringLiteral("repairPrintPage.progress.printing");
    texts.cancel = QStringLiteral("repairPrintPage.progress.cancel");
    texts.footerPrinting = QStringLiteral("repairPrintPage.actions.printing");
    texts.footerStart = QStringLiteral("repairPrintPage.actions.startPrint");
    texts.printDone = QStringLiteral("common.printDone");
    texts.printFailed = QStringLiteral("common.printFailed");
    texts.cancelled = QStringLiteral("common.canceled");
    setup.progressAfterSuccess = 100;
    setup.printTimeLimit = options.printTimeLimit;
    setup.previewSettle = options.previewSettle;
    setup.captureWaits = options.captureWaits;
    return setup;
}

} // namespace repair_print_page
} // namespace

// ---- the label ---------------------------------------------------------------------------------------------------

RepairLabelPreview::RepairLabelPreview(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("repairLabelPreview"));
    // The label draws the record's own texts (customer, fault, goods, store) among its captions.
    markShopText(this);
}

// Both millimetre values have to match exactly. The 50x30 label has no branch and takes the last
// line, as does a size added to sizes() without a branch here.
std::pair<double, double> RepairLabelPreview::baseWidthAndScale(const PrintLabelSize &size)
{
    if (size.widthMm == 40 && size.heightMm == 30)
        return {244, 0.92};
    if (size.widthMm == 60 && size.heightMm == 40)
        return {314, 1.14};
    return {280, 1.0};
}

// The width is the smaller of the base width and the room, and the height follows the paper's
// proportions. For 60x40 with 300 available: min(314, 300) = 300 wide and 300 * 40 / 60 = 200
// high. The max() keeps a size of 0 mm from dividing by zero.
QSize RepairLabelPreview::shownSize(const PrintLabelSize &size, double availableWidth)
{
    const double width = std::min(baseWidthAndScale(size).first, availableWidth);
    const double height = width * size.heightMm / std::max(1, size.widthMm);
    return {int(std::round(width)), int(std::round(height))};
}

void RepairLabelPreview::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    // The widget is fixed to the label's proportions here, so paintEvent() can lay everything out
    // from rect() alone. The update() that follows is still needed when only the texts changed and
    // the size stayed the same.
    setFixedSize(shownSize(inputs.size, inputs.availableWidth));
    update();
}

void RepairLabelPreview::paintEvent(QPaintEvent *)
{
    // The scale depends on the paper size only, not on the width really given. On a narrow page
    // the fonts and margins therefore stay as they are, and the texts have less room before they
    // are elided.
    const double s = baseWidthAndScale(m_inputs.size).second;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Half a pixel in on each side puts the centre of the one-pixel pen inside the widget, so the
    // border is neither cut at the edge nor smeared over two pixel rows.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, 10, 10);
    painter.fillPath(path, Qt::white);
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    painter.drawPath(path);

    const QRectF inner = QRectF(rect()).adjusted(14 * s, 12 * s, -14 * s, -10 * s);
    // Takes pixels and converts them to points by the widget's own DPI: 13.8 px at 96 DPI becomes
    // 10.35 pt. The floor of 0.1 is there because Qt rejects a point size of zero or less.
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
    // Prefix and model are elided as one string from the right, so a long model loses its end and
    // the prefix stays readable.
    const QString head = QFontMetricsF(headFont).elidedText(m_inputs.prefix + m_inputs.deviceModel, Qt::ElideRight,
                                                            inner.width());
    // A line that mixes scripts takes its height from every font it falls back to (the shop's Chinese model after
    // a Uyghur caption sits lower than the caption's font alone says), so the line's own layout gives its height.
    const auto lineHeight = [&painter, &inner](const QFontMetricsF &metrics, int flags, const QString &text) {
        // An empty text has a bounding box of zero height; taking the larger value keeps the
        // line's place so that what follows does not move up.
        return std::max(metrics.height(),
                        painter.boundingRect(QRectF(inner.left(), 0, inner.width(), 4 * metrics.height()), flags, text)
                            .height());
    };
    const int headFlags = int(Qt::AlignHCenter | Qt::AlignTop);
    const double headH = lineHeight(QFontMetricsF(headFont), headFlags, head);
    painter.drawText(QRectF(inner.left(), y, inner.width(), headH), headFlags, head);
    // From here y is the running top of the next block: each block adds its measured height plus a
    // gap. The gaps grow with the scale, while the rule below the heading stays one pixel thick.
    y += headH + 6 * s;
    painter.fillRect(QRectF(inner.left(), y, inner.width(), 1), Qt::black);
    y += 1 + 7 * s;

    QFont bodyFont = font(11 * s, 400);
    painter.setFont(bodyFont);
    const QFontMetricsF body(bodyFont);
    // Trimming drops the joining space when the name or the phone is missing; otherwise a lone
    // phone would start one space in.
    const QString customer = body.elidedText(
        (m_inputs.customerName + QLatin1Char(' ') + m_inputs.customerPhone).trimmed(), Qt::ElideRight, inner.width());
    const int customerFlags = int(side | Qt::AlignTop);
    const double customerH = lineHeight(body, customerFlags, customer);
    painter.drawText(QRectF(inner.left(), y, inner.width(), customerH), customerFlags, customer);
    y += customerH + 6 * s;
    // Room for two lines of the fault: 2 * 11 * 1.22, about 26.8 px at scale 1.0, or 28.2 px from
    // right to left. The text wraps inside this box and the painter clips what goes past it, since
    // Qt::TextDontClip is not set.
    const double lineH = 11 * s * (m_inputs.rtl ? 1.28 : 1.22);
    painter.drawText(QRectF(inner.left(), y, inner.width(), lineH * 2),
                     int(side | Qt::AlignTop | Qt::TextWordWrap), m_inputs.faultDesc);

    // This block is placed upward from the bottom edge, independent of y. On a 280 by 168 label at
    // scale 1.0 the inner bottom is 158, so the bars start at 158 - 6 - 44 = 108 less the height
    // of the number line. Without a number, neither bars nor digits are drawn.
    if (!m_inputs.repairNo.isEmpty()) {
        QFont numberFont = font(10 * s, 600);
        numberFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
        const double numberH = QFontMetricsF(numberFont).height();
        const double barH = 44 * s;
        const double barTop = inner.bottom() - numberH - 6 * s - barH;
        const QRectF bars(inner.left(), barTop, inner.width(), barH);
        // Runs are counted in modules, and the module width stretches the code over the whole
        // inner width. With 252 px and 126 modules a module is 2 px, so a run starting at 4 with
        // length 2 is drawn 8 px from the left and 4 px wide. A number that gives no runs is
        // written as large text in the same box.
        if (const auto runs = BarcodeImages::code128Runs(m_inputs.repairNo)) {
            const double module = bars.width() / runs->modules;
            // Module widths are rarely whole pixels. Without antialiasing the bar edges land on
            // full pixels and stay pure black or white, where smoothing would leave grey columns
            // between bars and gaps.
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
        // Keeps the number's characters in left-to-right order on a right-to-left label. The
        // direction is not restored because this is the last text painted.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(QRectF(inner.left(), inner.bottom() - numberH, inner.width(), numberH),
                         int(Qt::AlignHCenter | Qt::AlignTop), m_inputs.repairNo);
    }
}

// ---- the page ----------------------------------------------------------------------------------------------------

RepairPrintPage::RepairPrintPage(QMap<QString, QString> query, RepairPrintPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_session(new LabelPrintSession(this, repair_print_page::sessionSetup(options)))
{
    setObjectName(QStringLiteral("repairPrintPage"));
    // A missing or unreadable index leaves ok false, which toInt()'s result of 0 alone could not
    // tell from a stored 0. An index outside sizes() is ignored as well, and the page then starts
    // with the first size.
    bool ok = false;
    const int stored = valueText(storedPrintRecord(repair_print_page::sizeKey).if_contains("index"))
                           .trimmed()
                           .toInt(&ok);
    if (ok && stored >= 0 && stored < sizes().size())
        m_sizeIndex = stored;
    // The order matters: retranslate() and refresh() use the widgets without null checks, so
    // buildScreen() has to create them first. It connects to m_session in turn, which the
    // initialiser list has already made.
    buildScreen();
    retranslate();
    refresh();
    // The page is built before the navigator places it under the scope: its fixed texts follow once it is there.
    new AppScopeBinding(this, [this] {
        retranslate();
        refresh();
    });
    connect(m_session, &LabelPrintSession::changed, this, &RepairPrintPage::refresh);
    connect(m_session, &LabelPrintSession::printFinished, this, &RepairPrintPage::printFinished);
    QPointer<RepairPrintPage> self(this);
    // Loading begins once control is back in the event loop, so whoever creates the page can
    // connect to loaded() first. As the timer's context object, the page takes the pending call
    // with it when it is destroyed early.
    QTimer::singleShot(0, this, [self] {
        if (self)
            startDetached(self->bootstrap(), QStringLiteral("repair print start-up"));
    });
}

const QList<PrintLabelSize> &RepairPrintPage::sizes()
{
    // The position in this list is what m_sizeIndex holds and what selectSize() stores, so a
    // reordering would give a remembered index another size; add new sizes at the end.
    static const QList<PrintLabelSize> list{{QStringLiteral("50×30"), 50, 30},
                                            {QStringLiteral("40×30"), 40, 30},
                                            {QStringLiteral("60×40"), 60, 40}};
    return list;
}

json::object RepairPrintPage::normalizeRepair(const json::object &source)
{
    using PrintTexts::firstField;
    // Starts from a full copy, so fields not named here survive, then writes the five snake_case
    // keys from the first alias that fits. {"order_no": "R7"} gains repair_no "R7" and keeps
    // order_no. The five keys exist afterwards even when no alias was present.
    json::object repair = source;
    repair["repair_no"] = toJsonString(firstField(source, {"repair_no", "repairNo", "order_no"}));
    repair["customer_name"] = toJsonString(firstField(source, {"customer_name", "customerName"}));
    repair["customer_phone"] = toJsonString(firstField(source, {"customer_phone", "customerPhone"}));
    repair["device_model"] = toJsonString(firstField(source, {"device_model", "deviceModel", "product_name"}));
    repair["fault_desc"] = toJsonString(firstField(source, {"fault_desc", "faultDesc", "fault_description", "problem"}));
    return repair;
}

json::object RepairPrintPage::sampleRepair()
{
    json::object repair;
    repair["repair_no"] = "R20260318001";
    repair["customer_name"] = "";
    repair["customer_phone"] = "";
    repair["device_model"] = "";
    repair["fault_desc"] = "";
    return repair;
}

QString RepairPrintPage::t(const QString &key) const
{
    return printText(this, key);
}

QString RepairPrintPage::field(std::initializer_list<std::string_view> keys, const QString &fallbackKey) const
{
    // The fallback is translated at each read and not written into m_repair, so it follows a
    // language change and callers can still ask for the bare value by leaving the key out.
    const QString value = PrintTexts::firstField(m_repair, keys);
    return value.isEmpty() && !fallbackKey.isEmpty() ? t(fallbackKey) : value;
}

QString RepairPrintPage::message() const
{
    // A load failure takes precedence over a message key. Both are turned into words only here, so
    // the note changes language with the next refresh().
    if (m_loadFailure)
        return t(QStringLiteral("common.loadFailed")) + QStringLiteral(": ") + printErrorText(this, m_loadFailure);
    return m_messageKey.isEmpty() ? QString() : t(m_messageKey);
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
    // Tries the order handed over as JSON, then the id, then the sample. Whatever the request
    // throws becomes a note on the page, not an exception for the caller. Only the note is set
    // here; bootstrap() assigns the returned order to m_repair.
    QPointer<RepairPrintPage> self(this);
    const json::object handed =
        PrintTexts::decodeMap(PrintTexts::firstNonEmpty({m_query.value(QStringLiteral("repair"))}));
    // A handed-over order needs no request. An absent or empty one falls through to the id.
    if (!handed.empty())
        co_return normalizeRepair(handed);
    const QString id = PrintTexts::firstNonEmpty({m_query.value(QStringLiteral("id"))});
    if (id.isEmpty()) {
        m_messageKey = QStringLiteral("repairPrintPage.error.missingId");
        co_return sampleRepair();
    }
    std::exception_ptr failure;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["id"] = toJsonString(id);
        const QString store = AppStorage::resolveStoreIdByUserId(AppStorage::userId());
        if (!store.isEmpty())
            options.query["store_id"] = toJsonString(store);
        options.cacheTtl = std::chrono::seconds(20);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-repair-detail.php"),
                                                                      options);
        const std::optional<json::object> record = ResponseParser::extractSingleMap(reply);
        // The page may have gone during the request, so this test must precede the writes to
        // m_messageKey. The returned sample is then unused, because bootstrap() makes the same
        // test and stops.
        if (!self)
            co_return sampleRepair();
        // A reply without a record is not an exception: it gets its own message key and no toast,
        // unlike the failure below.
        if (!record || record->empty()) {
            m_messageKey = QStringLiteral("repairPrintPage.error.notFound");
            co_return sampleRepair();
        }
        co_return normalizeRepair(*record);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        // Stored before the toast, because message() reads m_loadFailure to word it. The exception
        // itself is kept so that the note can be worded again in another language.
        m_loadFailure = failure;
        AppToast::show(this, message());
    }
    co_return sampleRepair();
}

QCoro::Task<void> RepairPrintPage::bootstrap()
{
    QPointer<RepairPrintPage> self(this);
    // Clears what an earlier run left, so that a stale note cannot stand beside a newly loaded
    // order.
    m_loading = true;
    m_messageKey.clear();
    m_loadFailure = nullptr;
    // Order and printer wait in locals until both awaits are over; the page then takes them in one
    // step and does not show one without the other.
    const json::object repair = co_await resolveRepair();
    if (!self)
        co_return;
    const std::optional<BlePrinterDevice> device = co_await m_session->restorePrinter();
    if (!self)
        co_return;
    m_repair = repair;
    m_session->adoptPrinter(device);
    // Has to be cleared before refresh(), which keeps the preview hidden while it is set.
    // Listeners of loaded() run last and find the finished page.
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

void RepairPrintPage::selectSize(int index)
{
    // An index outside the list changes nothing and stores nothing.
    if (index < 0 || index >= sizes().size())
        return;
    m_sizeIndex = index;
    refresh();
    json::object record;
    record["index"] = index;
    record["width"] = sizes()[index].widthMm;
    record["height"] = sizes()[index].heightMm;
    // Saving runs detached, so the preview changes at once without waiting for storage. The
    // constructor reads back only the index; width and height are stored beside it.
    startDetached(AppStorage::setJson(repair_print_page::sizeKey, record), QStringLiteral("repair label size"));
}

QCoro::Task<void> RepairPrintPage::startPrint()
{
    // Not a coroutine itself: it fills the request and returns the session's task. The lambdas
    // read the page when they are called, so the order and size are those of that moment, not of
    // the button press.
    LabelPrintRequest request;
    request.preview = m_preview;
    // Gives a text only when the order has no number; an empty result means there is nothing to
    // object to.
    request.refusal = [this] {
        return repairNo().isEmpty() ? t(QStringLiteral("common.requiredInfoMissing")) : QString();
    };
    request.size = [this] { return sizes().value(m_sizeIndex); };
    // The size is ignored because nothing has to be prepared per size; the returned writer only
    // adds the order to the job.
    request.prepare = [this](const PrintLabelSize &) -> LabelJobWriter {
        return [this](BlePrintJob &job, const BlePrinterDevice &device) {
            job.payload["type"] = "repair";
            job.payload["repair"] = m_repair;
            job.payload["repairNo"] = toJsonString(repairNo());
            job.payload["customerName"] = toJsonString(
                field({"customer_name", "customerName"}, QStringLiteral("repairPrintPage.preview.customerNameFallback")));
            job.payload["customerPhone"] = toJsonString(field({"customer_phone", "customerPhone"}));
            job.payload["deviceModel"] = toJsonString(field({"device_model", "deviceModel", "product_name"},
                                                            QStringLiteral("repairPrintPage.preview.deviceModelFallback")));
            job.payload["faultDesc"] = toJsonString(field({"fault_desc", "faultDesc", "fault_description", "problem"},
                                                          QStringLiteral("repairPrintPage.preview.faultFallback")));
            job.payload["printerName"] = toJsonString(device.name);
        };
    };
    return m_session->print(std::move(request));
}

void RepairPrintPage::retranslate()
{
    // refresh() leaves these texts alone, so a language change has to run both methods, as the
    // scope binding does.
    m_title->setText(t(QStringLiteral("repairPrintPage.title")));
    m_tipCard->setTexts(t(QStringLiteral("repairPrintPage.brand.tip")), {});
    m_inlineTip->setText(t(QStringLiteral("repairPrintPage.brand.inlineTip")));
}

void RepairPrintPage::buildScreen()
{
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#repairPrintPage { background: #F7F8FA; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("repairPrintTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; padding: 12px; background: white;"));
    outer->addWidget(m_title);

    // Only the cards scroll. Title, inline tip and footer belong to the outer column, so the print
    // button stays in view on a low window.
    auto *scroll = new QScrollArea(this);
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
    connect(m_progressCard, &PrintPageProgressCard::cancelPressed, m_session, &LabelPrintSession::cancel);
    column->addWidget(m_progressCard);
    m_messageCard = new QLabel(content);
    m_messageCard->setObjectName(QStringLiteral("repairPrintMessage"));
    m_messageCard->setWordWrap(true);
    m_messageCard->setStyleSheet(QStringLiteral("background: white; border-radius: 16px; padding: 12px 14px;"
                                                " color: #B45309; font-size: 13px;"));
    column->addWidget(m_messageCard);
    m_tipCard = new PrintPageTipCard(content);
    column->addWidget(m_tipCard);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    m_inlineTip = new QLabel(this);
    m_inlineTip->setAlignment(Qt::AlignCenter);
    m_inlineTip->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px; padding: 4px;"));
    outer->addWidget(m_inlineTip);
    m_footer = new PrintPageFooter(this);
    // A slot cannot await, so the print task is handed off to run by itself.
    connect(m_footer, &PrintPageFooter::pressed, this,
            [this] { startDetached(startPrint(), QStringLiteral("repair label print")); });
    outer->addWidget(m_footer);
}

void RepairPrintPage::refresh()
{
    // Sends the full state on each call and keeps no record of what changed, so it may run at any
    // time, even during loading with an empty m_repair.
    m_session->showConnection(m_connectionBar);
    const PrintLabelSize size = sizes().value(m_sizeIndex);
    m_header->setBadge(QStringLiteral("%1×%2mm").arg(size.widthMm).arg(size.heightMm));
    m_sizes->setSizes(sizes(), m_sizeIndex);
    // The scope is null until the page is placed under it; the layout runs left to right until
    // then.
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
    // A shell 300 wide leaves 272 for the label; one of 150 still gives the minimum of 200.
    inputs.availableWidth = std::max(200, m_shell->width() - 28);
    inputs.rtl = scope && scope->i18n().isRtl();
    // Reserves the height of the tallest size, so that choosing another does not shift the
    // selector below. With 314 or more available the heights are 168, 183 and 209, and 209 is
    // reserved.
    int tallest = 0;
    for (const PrintLabelSize &option : sizes())
        tallest = std::max(tallest, RepairLabelPreview::shownSize(option, inputs.availableWidth).height());
    m_shell->reserveChildHeight(tallest);
    m_preview->setInputs(inputs);
    // The order's own texts; the stand-ins for a missing one and the prefix are the label's words.
    markPaintedShopTexts(m_preview, {inputs.repairNo, field({"customer_name", "customerName"}), inputs.customerPhone,
                                     field({"device_model", "deviceModel", "product_name"}),
                                     field({"fault_desc", "faultDesc", "fault_description", "problem"})});
    m_preview->setVisible(!m_loading);
    m_session->showProgress(m_progressCard);
    const QString note = message();
    m_messageCard->setText(note);
    m_messageCard->setVisible(!note.isEmpty());
    m_session->showFooter(m_footer);
}

void RepairPrintPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label's width comes from the shell's width, so a resize has to compute the preview
    // again.
    refresh();
}
