// On-device text recognition of a photo (through the "qnz/local_text_recognition" channel) and the pickers that
// turn recognised text into the one value a screen asked for: an IMEI, a serial number or the most telling
// line. Everything but recognizeText is a pure function of its arguments.
#pragma once

#include "core/channels/method_channel.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

// A line's box as fractions of the image (0..1, top of the image at 0), left < right and top < bottom.
struct LocalTextRecognitionRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const LocalTextRecognitionRect &) const = default;
};

class LocalTextRecognitionLine
{
public:
    explicit LocalTextRecognitionLine(QString text, std::optional<LocalTextRecognitionRect> rect = std::nullopt)
        : m_text(std::move(text)), m_rect(rect)
    {
    }

    const QString &text() const { return m_text; }
    const std::optional<LocalTextRecognitionRect> &rect() const { return m_rect; }
    // 0.5 without a box.
    double centerY() const;

private:
    QString m_text;
    std::optional<LocalTextRecognitionRect> m_rect;
};

class LocalTextRecognitionResult
{
public:
    LocalTextRecognitionResult() = default;
    LocalTextRecognitionResult(QString text, QList<LocalTextRecognitionLine> lines)
        : m_text(std::move(text)), m_lines(std::move(lines))
    {
    }

    const QString &text() const { return m_text; }
    const QList<LocalTextRecognitionLine> &lines() const { return m_lines; }
    // The lines in reading order (rows top to bottom, left to right within a row), one per line; the full
    // text when there are no lines.
    QString readingText() const;

private:
    QString m_text;
    QList<LocalTextRecognitionLine> m_lines;
};

// Screens compare kinds by index: keep the order.
enum class LocalTextRecognitionValueKind {
    any,                     // an IMEI, else the most telling line
    imeiDigitsOnly,          // an IMEI or nothing
    serialNumberOnly,        // a serial number or nothing
    imeiPreferredThenSerial, // an IMEI, else a serial number, else nothing
};
// "LocalTextRecognitionValueKind.any" and so on.
QString toString(LocalTextRecognitionValueKind kind);

struct LocalTextRecognitionOptions {
    bool fast = false;
    bool preferChinese = false;
    std::optional<double> maxPixelSize;  // sent only when above 0
    std::optional<double> minTextHeight; // sent only when above 0
    double rotationDegrees = 0;          // sent only when its magnitude is above 0.01
    std::optional<ChannelValue> cropRect; // a map of "left", "top", "right", "bottom" fractions, sent as given
    // Sent as "timeLimitMs" when above 0: the recogniser gives the reading up after this long.
    std::optional<std::chrono::milliseconds> timeLimit;
};

class LocalTextRecognition
{
public:
    LocalTextRecognition() = delete;

    static const QString channelName;

    // Recognises the image at `path`. Fails as the channel does: MissingPluginException where no recogniser
    // is registered, PlatformException for the recogniser's own errors. A reply of the wrong shape reads as
    // empty.
    static QCoro::Task<LocalTextRecognitionResult> recognizeText(QString path, LocalTextRecognitionOptions options = {});

    // The value of `kind` found in `result`, or the empty text. `preferredCenterY` (a fraction of the image
    // height) names the line the user aimed at; lines within 0.07 of it are looked at first.
    // `preferredBandHeight` is accepted for the callers' sake and does not change that band.
    static QString bestCandidate(const LocalTextRecognitionResult &result, LocalTextRecognitionValueKind kind,
                                 std::optional<double> preferredCenterY = std::nullopt,
                                 std::optional<double> preferredBandHeight = std::nullopt);

    // The serial number read in the box beside a serial-number label's box (the leftmost box beside it, the
    // earlier in the list at the same left; the first label in the list that has one), or the empty text: what
    // bestCandidate tries first for a serial number.
    static QString pairedSerialNumber(const LocalTextRecognitionResult &result);

    // Whether `text` is exactly 15 ASCII digits passing the Luhn check of the IMEI standard (no trimming).
    static bool isValidImei(const QString &text);

    // The best IMEI (15 digits, the primary one of dual-SIM phones first) of a scanned, pasted or typed text.
    static QString extractBestImei(const QString &text);

    // A typed serial number reduced to A-Z and 0-9 (full-width folded, upper-cased).
    static QString normalizeSerialIdentifierInput(const QString &text);
    // Whether a typed text is acceptable as a serial number (no model name, part number, MAC or pure number).
    static bool looksLikeManualSerialIdentifier(const QString &text);
};
