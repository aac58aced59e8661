// What the text recognition library (libqnz_text_recognition.so, loaded on first use) and the channel handler
// that calls it agree on. Only Qt value types cross the boundary: the library links Qt and Tesseract, nothing
// of the application.
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

struct TextRecognitionRequest {
    QString path;
    bool fast = false;
    bool preferChinese = false;
    double maxPixelSize = 0;
    double minTextHeight = 0;
    double rotationDegrees = 0;
    std::optional<QRectF> crop; // fractions of the picture (of the turned picture when it is turned)
    // Past it the reading is given up: a queued one does not start, a running one is cancelled.
    QDeadlineTimer deadline{QDeadlineTimer::Forever};
};

struct RecognizedTextLine {
    QString text;
    QRectF box; // fractions
};

struct TextRecognitionOutcome {
    QString errorCode; // empty on success; "TIMEOUT" when the deadline passed
    QString errorMessage;
    QString text;
    QList<RecognizedTextLine> lines;
};

namespace text_recognition_engine {

inline constexpr char libraryName[] = "qnz_text_recognition";
// extern "C" void qnz_recognize_text(const TextRecognitionRequest &, TextRecognitionOutcome &): runs on the
// calling (worker) thread; each thread keeps its own engines.
inline constexpr char recognizeSymbol[] = "qnz_recognize_text";
using RecognizeFunction = void (*)(const TextRecognitionRequest &, TextRecognitionOutcome &);

} // namespace text_recognition_engine
