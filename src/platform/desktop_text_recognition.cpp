/*
 * Answers text recognition calls by running the recogniser, a library loaded on demand, on a small
 * thread pool of its own. A call is checked and its deadline started on the calling thread. The
 * reading then waits for a worker, and the awaiting coroutine turns the outcome into a reply or a
 * PlatformException. The deadline travels inside the request, so the queue, the hold hook and the
 * recogniser all draw on the same time budget.
 */
#include "platform/desktop_text_recognition.h"

#include "core/channels/method_channel.h"
#include "core/recognition/local_text_recognition.h"
#include "core/utils/on_demand_library.h"
#include "platform/text_recognition_engine.h"

#include <QCoroFuture>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcTextRecognition, "qnz.platform.text_recognition")

namespace {

// NaN and infinity count as missing, so the clamping and rounding in readRequest() work on finite
// numbers only.
std::optional<double> numberOf(const ChannelValue &value)
{
    if (value.isInt() || value.isDouble()) {
        const double number = value.toDouble();
        if (std::isfinite(number))
            return number;
    }
    return std::nullopt;
}

TextRecognitionRequest readRequest(const ChannelValue &arguments)
{
    TextRecognitionRequest request;
    request.path = arguments.value(QStringLiteral("path")).toString();
    request.fast = arguments.value(QStringLiteral("fast")).toBool();
    request.preferChinese = arguments.value(QStringLiteral("preferChinese")).toBool();
    // Zero stands for "not given" in these fields: the recogniser then picks its own size limit,
    // keeps lines of any height and does not turn the picture.
    request.maxPixelSize = numberOf(arguments.value(QStringLiteral("maxPixelSize"))).value_or(0);
    request.minTextHeight = numberOf(arguments.value(QStringLiteral("minTextHeight"))).value_or(0);
    request.rotationDegrees = numberOf(arguments.value(QStringLiteral("rotationDegrees"))).value_or(0);
    // The deadline counts from the request's arrival, so time spent queued behind other readings counts too.
    const double limit = numberOf(arguments.value(QStringLiteral("timeLimitMs"))).value_or(0);
    // Rounded up, so a limit of 0.4 ms becomes 1 ms and not 0, which would have expired at once.
    if (limit > 0)
        request.deadline = QDeadlineTimer(qint64(std::ceil(limit)));
    const ChannelValue crop = arguments.value(QStringLiteral("cropRect"));
    if (crop.isMap()) {
        // Crop sides are fractions of the picture. Values outside are pulled to the edge, so 1.3
        // becomes 1. A crop lying wholly outside, say from 1.2 to 1.5, collapses to 1 and 1 and is
        // then treated as empty.
        const auto side = [&crop](const char *key) {
            const std::optional<double> v = numberOf(crop.value(QLatin1String(key)));
            return v ? std::optional<double>(std::clamp(*v, 0.0, 1.0)) : std::nullopt;
        };
        const auto left = side("left");
        const auto top = side("top");
        const auto right = side("right");
        const auto bottom = side("bottom");
        // An incomplete or empty crop means the whole picture.
        if (left && top && right && bottom && *left < *right && *top < *bottom)
            request.crop = QRectF(QPointF(*left, *top), QPointF(*right, *bottom));
    }
    return request;
}

// The settings a handler was registered with, shared by its readings (a reading outlives a replaced handler).
using SharedSettings = std::shared_ptr<const DesktopTextRecognitionSettings>;

// Runs on a worker thread: the recogniser's library is loaded by the first call.
TextRecognitionOutcome recognize(const TextRecognitionRequest &request, const SharedSettings &settings)
{
    // Runs before the deadline check, so time spent in this hook counts against the limit.
    if (settings->holdReading)
        settings->holdReading(request.deadline);
    TextRecognitionOutcome outcome;
    // A reading that used up its time in the queue ends here, without loading the library or
    // decoding the picture.
    if (request.deadline.hasExpired()) {
        outcome.errorCode = QStringLiteral("TIMEOUT");
        outcome.errorMessage = QStringLiteral("The reading waited past its time limit.");
        return outcome;
    }
    QString error;
    // The cast is unchecked: the exported function must keep exactly the signature of
    // RecognizeFunction, or the call below is undefined.
    const auto engine = reinterpret_cast<text_recognition_engine::RecognizeFunction>(on_demand::resolve(
        QLatin1String(text_recognition_engine::libraryName), text_recognition_engine::recognizeSymbol, &error));
    if (!engine) {
        outcome.errorCode = QStringLiteral("RECOGNIZER_UNAVAILABLE");
        outcome.errorMessage = QStringLiteral("The text recogniser is not installed: ") + error;
        return outcome;
    }
    engine(request, outcome);
    // A result that arrives too late is replaced as a whole, so no text comes along with a
    // TIMEOUT. An error the recogniser reported itself is kept, since it says more than the
    // expired time.
    if (outcome.errorCode.isEmpty() && request.deadline.hasExpired()) {
        outcome = TextRecognitionOutcome();
        outcome.errorCode = QStringLiteral("TIMEOUT");
        outcome.errorMessage = QStringLiteral("The reading ran past its time limit.");
    }
    return outcome;
}

// Created on first use and never deleted, so no pool destructor waits for a running reading at
// program exit. A third reading queues until a worker is free, with its deadline already running.
QThreadPool &recognitionPool()
{
    // Two workers at most (each holds its own engines); they never expire, so the engines stay loaded.
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(2);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

ChannelValue replyOf(const TextRecognitionOutcome &outcome)
{
    ChannelValue::List lines;
    for (const RecognizedTextLine &line : outcome.lines) {
        ChannelValue entry;
        entry.insert(QStringLiteral("text"), line.text);
        entry.insert(QStringLiteral("left"), line.box.left());
        entry.insert(QStringLiteral("top"), line.box.top());
        entry.insert(QStringLiteral("right"), line.box.right());
        entry.insert(QStringLiteral("bottom"), line.box.bottom());
        lines.append(entry);
    }
    ChannelValue reply;
    reply.insert(QStringLiteral("text"), outcome.text);
    reply.insert(QStringLiteral("lines"), lines);
    return reply;
}

// The parameters are taken by value because the coroutine suspends while the worker reads, and
// references to the caller's objects could dangle by then.
QCoro::Task<ChannelValue> handleCall(SharedSettings settings, QString method, ChannelValue arguments)
{
    if (method != QLatin1String("recognizeText"))
        throw MissingPluginException(LocalTextRecognition::channelName, method);
    const TextRecognitionRequest request = readRequest(arguments);
    // Trimming serves only this check; the path itself goes to the recogniser as given, since a
    // file name may begin or end with a blank.
    if (request.path.trimmed().isEmpty())
        throw PlatformException(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("No image path was given."));
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<TextRecognitionOutcome> recognizing = QtConcurrent::run(&recognitionPool(), recognize, request, settings);
    const TextRecognitionOutcome outcome = co_await recognizing;
    if (!outcome.errorCode.isEmpty()) {
        qCInfo(lcTextRecognition) << "recognition failed:" << outcome.errorCode << outcome.errorMessage;
        throw PlatformException(outcome.errorCode, outcome.errorMessage);
    }
    co_return replyOf(outcome);
}

} // namespace

void registerDesktopTextRecognition(DesktopTextRecognitionSettings settings)
{
    // Settings are const once shared, so both workers can read them without a lock.
    auto shared = std::make_shared<const DesktopTextRecognitionSettings>(std::move(settings));
    MethodChannelRegistry::setHandler(LocalTextRecognition::channelName,
                                      [shared](QString method, ChannelValue arguments) {
                                          return handleCall(shared, std::move(method), std::move(arguments));
                                      });
}
