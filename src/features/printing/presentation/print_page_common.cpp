/*
 * Runs one label print under a time limit, captures a preview widget as PNG, shows the two printer
 * dialogs and builds the widgets the print pages are made of. Printing, capture and printer choice
 * are coroutines that suspend instead of blocking, so what they share with detached work or click
 * handlers sits in shared or guarded pointers. A capture first turns a pixel target into a ratio,
 * then retries until the preview yields bytes. The widgets hold only display state: a page pushes
 * values in through setters, and clicks come back as signals with no further action taken here.
 */
#include "features/printing/presentation/print_page_common.h"

#include "core/images/widget_capture.h"
#include "core/localization/left_to_right_runs.h"
#include "core/localization/translation_catalog.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_tip_line.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/timeout_exception.h"
#include "core/utils/user_facing_error.h"

#include <QEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcPrintCapture, "qnz.print.capture")

namespace {
namespace print_page_common {

// The style sheet sets colour, size and weight in one string, so a caller that wants to change
// only a part must append to it rather than replace it.
QLabel *label(const QString &text, int px, int weight, const QString &color, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(color)
                         .arg(px)
                         .arg(weight));
    return l;
}

// The largest ratio not above `ratio` whose rounded-up image width stays at `targetPx`: the capture rounds the
// image size up, and 400 / 280 * 280 is a hair above 400 in doubles.
double ratioForExactWidth(double width, double ratio, int targetPx)
{
    double r = ratio;
    // Each step lowers the ratio by about 1e-12, enough to bring 280 * (400 / 280) back under 400
    // so that it rounds up to 400 and not 401. The cap of eight steps ends the loop where such
    // steps cannot reach the target: a width of 100 with a target of 50 arrives here with the
    // ratio already clamped to 1.0 and stays about 100 pixels wide.
    for (int i = 0; i < 8 && std::ceil(width * r) > targetPx; ++i)
        r = std::nextafter(r, 0.0) - 1e-12;
    return r;
}

// The meeting point of the detached print and the caller waiting for it. The fields are plain,
// without lock or atomic, so both coroutines have to run on the same thread.
struct PrintRun {
    bool done = false;
    std::exception_ptr failure;
};

// The parameters are taken by value so that the coroutine frame owns them: the job and the shared
// run must outlive a caller that has already given up waiting.
QCoro::Task<void> runPrint(BlePrintJob job, int darkness, std::shared_ptr<PrintRun> run)
{
    try {
        // The service lives in the coroutine frame and so lasts until the print has ended, also
        // after a time-out.
        StubBlePrintService service;
        co_await service.print(std::move(job), darkness);
    } catch (...) {
        // The exception is stored instead of leaving the detached coroutine, because the waiting
        // caller is the one that has to receive it.
        run->failure = std::current_exception();
    }
    // Set last, after any failure is stored: a waiter that sees done may read failure at once.
    run->done = true;
}

} // namespace print_page_common
} // namespace

QCoro::Task<void> printLabelWithTimeLimit(BlePrintJob job, int darkness, std::chrono::milliseconds limit)
{
    auto run = std::make_shared<print_page_common::PrintRun>();
    // The print runs detached so that throwing on a time-out does not destroy the coroutine that
    // is still printing; the shared run keeps its result slot alive for it.
    startDetached(print_page_common::runPrint(std::move(job), darkness, run), QStringLiteral("label print"));
    QElapsedTimer clock;
    clock.start();
    const std::chrono::milliseconds poll{15};
    // Done is tested before the clock, so a print that ended during the last sleep counts as ended
    // even if the limit has passed meanwhile. The time-out is noticed only between sleeps: with a
    // limit of 100 ms it is raised at the first check at or after 100 ms, usually up to one 15 ms
    // poll late.
    while (!run->done) {
        if (clock.elapsed() >= limit.count())
            throw TimeoutException(QStringLiteral("label print timed out"));
        co_await QCoro::sleepFor(poll);
    }
    // The caller gets the original exception of the print, which lets printErrorText tell its type
    // later.
    if (run->failure)
        std::rethrow_exception(run->failure);
}

QString printText(const QObject *context, const QString &key)
{
    if (const AppScope *scope = AppScope::maybeOf(context))
        return scope->i18n().t(key);
    // Without a scope the built-in catalog answers, and a key it does not hold is returned as it
    // is, so a missing entry shows up as the key.
    return TranslationCatalog::builtIn()->lookup(QStringLiteral("zh"), key).value_or(key);
}

QString printErrorText(const QObject *context, std::exception_ptr error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must hold an
    // exception, since rethrowing a null one is undefined. Anything but a time-out falls through
    // the empty handler to the general message below.
    try {
        std::rethrow_exception(error);
    } catch (const TimeoutException &) {
        return printText(context, QStringLiteral("print.common.timeout"));
    } catch (...) {
    }
    return AppScope::literal(context, userFacingErrorMessage(error, QStringLiteral("操作失败，请重试")));
}

boost::json::object storedPrintRecord(const QString &key)
{
    // A read that throws gives the same empty object as a missing key, so callers cannot tell the
    // two apart.
    try {
        return AppStorage::getJson(key).value_or(boost::json::object{});
    } catch (...) {
        return {};
    }
}

int estimatePrinterDots(int mm, int dpi)
{
    if (mm < 1 || dpi < 1)
        return 0;
    // The division by 25.4 is done in doubles, so no millimetres are lost: 50 mm at 203 dpi is
    // 399.6 and gives 400 dots, 30 mm is 239.8 and gives 240.
    return int(std::round(mm / 25.4 * dpi));
}

double resolveCapturePixelRatio(QSizeF previewSize, double fallbackRatio, std::optional<int> targetWidthPx,
                                std::optional<int> targetHeightPx)
{
    // An empty preview would mean dividing by zero, so the fallback goes back as given, without
    // the clamp.
    if (previewSize.width() <= 0 || previewSize.height() <= 0)
        return fallbackRatio;
    double ratio = fallbackRatio;
    // A target of zero or less counts as not given, so a width of 0 still lets the height decide.
    // A preview 280 wide with a target of 400 gives about 1.43.
    if (targetWidthPx && *targetWidthPx > 0)
        ratio = *targetWidthPx / previewSize.width();
    else if (targetHeightPx && *targetHeightPx > 0)
        ratio = *targetHeightPx / previewSize.height();
    // Checked before the clamp because NaN compares false with both bounds and would pass through
    // it unchanged.
    if (!std::isfinite(ratio) || ratio <= 0)
        return fallbackRatio;
    // The clamp can override the target: 1200 pixels from a preview 100 wide asks for 12, gets 6
    // and yields 600 pixels. It also applies to a usable fallback, so 8 becomes 6 here.
    return std::clamp(ratio, 1.0, 6.0);
}

QCoro::Task<std::optional<QByteArray>> capturePrintPreviewBytes(QWidget *preview, double pixelRatio,
                                                                std::optional<int> targetWidthPx,
                                                                std::optional<int> targetHeightPx,
                                                                PrintCaptureWaits waits)
{
    // The preview may be deleted during any of the waits below; the guarded pointer then turns
    // null and the remaining tries end without touching it.
    QPointer<QWidget> target(preview);
    QString lastFailure;
    for (int attempt = 1; attempt <= 6; ++attempt) {
        const std::chrono::milliseconds wait = attempt <= 3 ? waits.early : waits.late;
        // The wait comes before the first try too, which gives the event loop time to lay out and
        // show the preview.
        co_await QCoro::sleepFor(wait);
        // A preview that is gone, hidden or without size uses up a try but skips the pause after a
        // failure. With the default waits, six such tries take about 3 * 16 + 3 * 36 = 156 ms.
        if (!target || !target->isVisible() || target->width() <= 0 || target->height() <= 0)
            continue;
        // Size and ratio are worked out anew on each try, as the layout may have changed during
        // the wait.
        const QSizeF size(target->size());
        double ratio = resolveCapturePixelRatio(size, pixelRatio, targetWidthPx, targetHeightPx);
        // Only a width target gets this correction; with a height target alone the ratio is used
        // as resolved.
        if (targetWidthPx && *targetWidthPx > 0)
            ratio = print_page_common::ratioForExactWidth(size.width(), ratio, *targetWidthPx);
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await captureWidgetPngBytes(target, std::numeric_limits<qint64>::max() / 4,
                                                   std::chrono::milliseconds(5000), ratio);
        } catch (const std::exception &error) {
            lastFailure = QString::fromUtf8(error.what());
        }
        if (bytes && !bytes->isEmpty())
            co_return bytes;
        // The text is not cleared between tries, so once a try has thrown, a later one that ends
        // with empty bytes pauses as well.
        if (!lastFailure.isEmpty()) {
            const std::chrono::milliseconds pause = attempt <= 3 ? waits.afterFailureEarly : waits.afterFailureLate;
            co_await QCoro::sleepFor(pause);
        }
    }
    // Only a capture that threw leaves a text to log; a preview that never became visible ends in
    // nullopt without a warning.
    if (!lastFailure.isEmpty())
        qCWarning(lcPrintCapture) << "capturePrintPreviewBytes failed:" << lastFailure;
    co_return std::nullopt;
}

QPointer<QDialog> showPrinterScanningDialog(QWidget *parent, const QString &message, const QString &title)
{
    auto *dialog = new AppDialogFrame(parent, title, message, false);
    dialog->setObjectName(QStringLiteral("printerScanningDialog"));
    auto *busy = new QProgressBar(dialog->card());
    // A range of 0 to 0 puts QProgressBar in its busy mode, a moving bar without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedHeight(6);
    busy->setStyleSheet(QStringLiteral("QProgressBar { background: #FFF4C2; border: none; border-radius: 3px; }"
                                       "QProgressBar::chunk { background: #FFC300; border-radius: 3px; }"));
    // Index 0 puts the bar above everything else in the card. Were the card's layout no vertical
    // box, the bar would stay a child of the card with no place in its layout.
    if (auto *column = qobject_cast<QVBoxLayout *>(dialog->card()->layout()))
        column->insertWidget(0, busy);
    // open() shows the dialog and returns without waiting for it to end, unlike exec(). The
    // returned pointer turns null when the dialog is destroyed, so callers have to test it before
    // closing.
    dialog->open();
    return dialog;
}

QCoro::Task<std::optional<BlePrinterDevice>> showPrinterSelectionDialog(QWidget *parent, QString emptyTip,
                                                                        QString emptyTitle,
                                                                        QList<BlePrinterDevice> printers,
                                                                        QString actionHint, QString title)
{
    const bool empty = printers.isEmpty();
    QPointer<AppDialogFrame> dialog =
        new AppDialogFrame(parent, title, empty ? emptyTitle + QLatin1Char('\n') + emptyTip : QString(), true);
    dialog->setObjectName(QStringLiteral("printerSelectionDialog"));
    // Shared between the tile handlers and this coroutine. It stays empty unless a tile is
    // clicked, which is how closing the dialog comes out as nullopt.
    auto chosen = std::make_shared<std::optional<BlePrinterDevice>>();
    if (auto *column = qobject_cast<QVBoxLayout *>(dialog->card()->layout())) {
        // Rows are inserted from index 2 upwards, which keeps them in the order of the list and
        // below what the card's column holds at 0 and 1.
        int at = 2;
        for (const BlePrinterDevice &printer : printers) {
            const QString second = printer.brandLabel.isEmpty()
                                       ? actionHint
                                       : printer.brandLabel + QStringLiteral(" · ") + actionHint;
            auto *tile = new QPushButton(printer.name + QLatin1Char('\n') + second, dialog->card());
            tile->setObjectName(QStringLiteral("printerTile"));
            tile->setStyleSheet(QStringLiteral("QPushButton { background: #F5F6F8; border: none; border-radius: 12px;"
                                               " padding: 10px 14px; text-align: left; font-size: 13px; }"));
            // The printer is captured as a copy, because the loop's reference is gone by the time
            // of a click. The choice has to be stored before accept(), which ends the dialog this
            // coroutine waits for.
            QObject::connect(tile, &QPushButton::clicked, dialog, [dialog, chosen, printer] {
                *chosen = printer;
                if (dialog)
                    dialog->accept();
            });
            auto *box = new QHBoxLayout;
            box->setContentsMargins(20, 0, 20, 10);
            box->addWidget(tile);
            column->insertLayout(at++, box);
        }
    }
    auto *close = dialog->addAction(QStringLiteral("printerDialogClose"), AppScope::literal(parent, QStringLiteral("关闭")),
                                    QColor(0xE5, 0x39, 0x35), -1);
    // Rejecting leaves the choice untouched, so the caller receives nothing.
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] {
        if (dialog)
            dialog->reject();
    });
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The result is read from the shared slot and not from the dialog, so it does not matter
    // whether the dialog still exists here.
    co_return *chosen;
}

// ---- page elements -----------------------------------------------------------------------------------------

QFrame *printPageCard(QWidget *child, int padding, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("printPageCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object so that background and border stay on the card; a bare QFrame
    // rule would reach labels inside it too, as QLabel is a QFrame. The object name set above has
    // to match it.
    card->setStyleSheet(
        QStringLiteral("#printPageCard { background: white; border: 1px solid #EEF0F3; border-radius: 20px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(padding, padding, padding, padding);
    // Adding the child to the layout makes the card its parent, so the card deletes it.
    layout->addWidget(child);
    return card;
}

// Status, button text and dot colour stay empty until the first setState call.
PrintPageConnectionBar::PrintPageConnectionBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("printConnectionBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#printConnectionBar { background: white; border: 1px solid #EEF0F3; border-radius: 16px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    m_symbol = print_page_common::label({}, 14, 400, QStringLiteral("#333333"), this);
    // A square of 14 px with the corner radius of 7 px set in setState makes a round dot.
    m_symbol->setFixedSize(14, 14);
    m_status = print_page_common::label({}, 14, 600, QStringLiteral("#333333"), this);
    m_status->setObjectName(QStringLiteral("printConnectionStatus"));
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("printConnectionAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: #FFD54F; color: #333333; border: none;"
                                           " border-radius: 14px; padding: 6px 16px; font-weight: 700; }"));
    row->addWidget(m_symbol);
    // The stretch gives the spare width to the status text, which keeps the button at the far end
    // of the row.
    row->addWidget(m_status, 1);
    row->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, &PrintPageConnectionBar::actionPressed);
}

void PrintPageConnectionBar::setState(bool connected, bool connecting, const QString &statusText,
                                      const QString &actionLabel)
{
    // The state shows as a coloured dot: green connected, amber connecting, red not connected.
    const QString color = connected ? QStringLiteral("#22C55E")
                                    : (connecting ? QStringLiteral("#F5B400") : QStringLiteral("#EF4444"));
    // Connected wins when both flags are true. The state is also kept as a property, so that
    // state() need not read it back from a colour.
    m_symbol->setProperty("state", connected ? QStringLiteral("connected")
                                             : (connecting ? QStringLiteral("connecting") : QStringLiteral("off")));
    m_symbol->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(color));
    m_status->setText(statusText);
    m_action->setText(actionLabel);
}

QString PrintPageConnectionBar::statusText() const
{
    return m_status->text();
}

QString PrintPageConnectionBar::state() const
{
    // Before the first setState the property does not exist and the result is an empty string.
    return m_symbol->property("state").toString();
}

PrintPageSectionHeader::PrintPageSectionHeader(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *titleLabel = new Text(title, this);
    titleLabel->setStyleSheet(QStringLiteral("color: #4F46E5; font-size: 17px; font-weight: 800;"));
    m_badge = print_page_common::label({}, 12, 600, QStringLiteral("#15803D"), this);
    m_badge->setObjectName(QStringLiteral("printSectionBadge"));
    // Appended, not replaced: the colour and font of the helper stay, and the later background
    // overrides its transparent one.
    m_badge->setStyleSheet(m_badge->styleSheet()
                           + QStringLiteral("background: #DCFCE7; border-radius: 10px; padding: 3px 10px;"));
    row->addWidget(titleLabel, 1);
    row->addWidget(m_badge);
}

void PrintPageSectionHeader::setBadge(const QString &badge)
{
    m_badge->setText(badge);
}

PrintPagePreviewShell::PrintPagePreviewShell(int minHeight, QWidget *parent)
    : QWidget(parent)
    , m_minHeight(minHeight)
{
    setMinimumHeight(minHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setAlignment(Qt::AlignCenter);
}

void PrintPagePreviewShell::setChild(QWidget *child)
{
    // Without this test, passing the current child again would schedule it for deletion and then
    // put it back in the layout.
    if (m_child == child)
        return;
    // Deletion waits for the event loop, so the old child may still be running one of its own
    // handlers during this call. The shell holds a plain pointer, so nobody else should delete the
    // child. Passing null just empties the shell.
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

void PrintPagePreviewShell::reserveChildHeight(int height)
{
    const QMargins margins = layout()->contentsMargins();
    // With a minimum of 160 and margins of 14, a child 200 high needs 228, while one 100 high
    // needs 128 and leaves 160. A later, smaller height lowers the reserve again, but not below
    // the constructor's minimum.
    const int needed = std::max(m_minHeight, height + margins.top() + margins.bottom());
    if (needed != minimumHeight())
        setMinimumHeight(needed);
}

void PrintPagePreviewShell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width of 1.2 on each side, so that the stroke, centred on the path, is not cut
    // off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    QPainterPath path;
    path.addRoundedRect(box, 16, 16);
    // Filled before the outline is drawn, as the fill would otherwise cover the inner half of the
    // stroke.
    painter.fillPath(path, QColor(0xF6, 0xF7, 0xF9));
    QPen pen(QColor(0xD1, 0xD5, 0xDB), 1.2);
    // Qt counts dash lengths in pen widths, hence the division: 6 px becomes 5 units and 4 px
    // about 3.33. A new pen width has to change here too.
    pen.setDashPattern({6 / 1.2, 4 / 1.2}); // dashes of 6 px every 10 px
    painter.setPen(pen);
    painter.drawPath(path);
}

PrintPageSizeSelector::PrintPageSizeSelector(QWidget *parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(10);
}

void PrintPageSizeSelector::setSizes(const QList<PrintLabelSize> &sizes, int selectedIndex)
{
    // Chips are rebuilt only when their number changes. Otherwise they are reused, and their click
    // handlers stay right because they carry an index and not a size.
    if (m_chips.size() != sizes.size()) {
        qDeleteAll(m_chips);
        m_chips.clear();
        for (int i = 0; i < sizes.size(); ++i) {
            auto *chip = new QPushButton(this);
            chip->setObjectName(QStringLiteral("printSizeChip"));
            chip->setCursor(Qt::PointingHandCursor);
            connect(chip, &QPushButton::clicked, this, [this, i] { Q_EMIT selected(i); });
            m_row->addWidget(chip);
            m_chips.append(chip);
        }
    }
    // Stored before showNames, which reads the names from this copy, also later when only the
    // direction changes.
    m_sizes = sizes;
    showNames();
    for (int i = 0; i < sizes.size(); ++i) {
        // Selection goes by index, so two equal sizes never light up together, and an index
        // outside the list, such as -1, marks no chip.
        const bool on = i == selectedIndex;
        m_chips[i]->setProperty("selectedChip", on);
        // Border and padding add up alike in both styles: 2 + 8 and 1 + 9 make 10 px above and
        // below, 2 + 14 and 1 + 15 make 16 px at the sides. Change them together.
        m_chips[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: #ECFDF5; border: 2px solid #FFC300; border-radius: 12px;"
                                " padding: 8px 14px; font-weight: 700; color: #111827; }")
               : QStringLiteral("QPushButton { background: white; border: 1px solid #E5E7EB; border-radius: 12px;"
                                " padding: 9px 15px; color: #374151; }"));
        // The thinner border's pixel goes to the padding: a chip keeps its size and its text its place when chosen.
    }
}

void PrintPageSizeSelector::showNames()
{
    for (qsizetype i = 0; i < m_chips.size() && i < m_sizes.size(); ++i)
        m_chips[i]->setText(leftToRightRuns(m_sizes[i].name, layoutDirection()));
}

void PrintPageSizeSelector::changeEvent(QEvent *event)
{
    // The shown names depend on the direction, and a direction change does not pass through
    // setSizes, so they are set again here.
    if (event->type() == QEvent::LayoutDirectionChange)
        showNames();
    QWidget::changeEvent(event);
}

PrintPageOptionChip::PrintPageOptionChip(const QString &label, QWidget *parent)
    : QPushButton(parent)
    , m_label(label)
{
    setObjectName(QStringLiteral("printOptionChip"));
    setCursor(Qt::PointingHandCursor);
    // The label is not handed to the base constructor; this call is what first puts the text and a
    // style on the chip.
    setSelectedState(false);
}

void PrintPageOptionChip::setLabel(const QString &label)
{
    // Kept as a member because setSelectedState writes the text again from it; the style, and with
    // it the selection, is left alone.
    m_label = label;
    setText(m_label);
}

void PrintPageOptionChip::setSelectedState(bool selected)
{
    m_selected = selected;
    // Selected and unselected chips differ by fill, border and weight (the fonts lack check-mark glyphs).
    setText(m_label);
    setStyleSheet(selected ? QStringLiteral("QPushButton { background: #FFFBEB; border: 2px solid #FFC300;"
                                            " border-radius: 12px; font-weight: 700; color: #111827; }")
                           : QStringLiteral("QPushButton { background: #F9FAFB; border: 1px solid #E5E7EB;"
                                            " border-radius: 12px; color: #6B7280; }"));
}

PrintPageProgressCard::PrintPageProgressCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("printProgressCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#printProgressCard { background: white; border: 1px solid #EEF0F3; border-radius: 20px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    m_line = print_page_common::label({}, 14, 700, QStringLiteral("#333333"), this);
    m_line->setObjectName(QStringLiteral("printProgressLine"));
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: #F1F5F9; border: none; border-radius: 5px; }"
                                        "QProgressBar::chunk { background: #FFC300; border-radius: 5px; }"));
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("printProgressCancel"));
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #EF4444; color: white; border: none;"
                                           " border-radius: 10px; padding: 8px; font-weight: 700; }"));
    column->addWidget(m_line);
    column->addWidget(m_bar);
    column->addWidget(m_cancel);
    // The card stops nothing itself; the listener has to cancel the print and update the card.
    connect(m_cancel, &QPushButton::clicked, this, &PrintPageProgressCard::cancelPressed);
}

void PrintPageProgressCard::setProgress(int progress, const QString &label, const QString &cancelLabel)
{
    // The text shows the number as given while the bar is clamped, so 130 reads 130% beside a full
    // bar.
    m_line->setText(label + QLatin1Char(' ') + QString::number(progress) + QLatin1Char('%'));
    // QProgressBar ignores values outside its range, so without the clamp a step from 90 to 130
    // would leave the bar at 90.
    m_bar->setValue(std::clamp(progress, 0, 100));
    m_cancel->setText(cancelLabel);
}

QString PrintPageProgressCard::line() const
{
    return m_line->text();
}

PrintPageTipCard::PrintPageTipCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("printTipCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#printTipCard { background: #FFF8E7; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    m_title = print_page_common::label({}, 14, 700, QStringLiteral("#92400E"), this);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
}

void PrintPageTipCard::setTexts(const QString &title, const QStringList &lines)
{
    m_title->setText(title);
    // Lines are reused and only the difference in number is removed or added, both at the end.
    // Going from five lines to three deletes the last two and gives the first three new texts.
    while (m_lines.size() > lines.size())
        delete m_lines.takeLast();
    while (m_lines.size() < lines.size()) {
        auto *row = new AppTipLine(QString(), QStringLiteral("#78350F"), this);
        // Appending to the layout keeps the rows in the order of m_lines, below the title added in
        // the constructor.
        layout()->addWidget(row);
        m_lines.append(row);
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        m_lines[i]->setText(lines[i]);
}

PrintPageFooter::PrintPageFooter(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("printFooter"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#printFooter { background: white; border-top: 1px solid #EEF0F3; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("printFooterButton"));
    m_button->setMinimumHeight(44);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &PrintPageFooter::pressed);
}

void PrintPageFooter::setState(const QString &label, bool enabled, bool printing)
{
    m_button->setText(label);
    // Printing is only recorded as a property; look and clicks follow enabled alone. A page that
    // wants no second press during a print has to pass enabled as false, since a disabled button
    // emits no click and so no pressed signal.
    m_button->setProperty("printing", printing);
    m_button->setEnabled(enabled);
    m_button->setStyleSheet(enabled ? QStringLiteral("QPushButton { background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                                                     " stop:0 #FFD54F, stop:1 #FFC300); color: #222222; border: none;"
                                                     " border-radius: 22px; font-size: 16px; font-weight: 800; }")
                                    : QStringLiteral("QPushButton { background: #C8CCD2; color: white; border: none;"
                                                     " border-radius: 22px; font-size: 16px; font-weight: 800; }"));
}
