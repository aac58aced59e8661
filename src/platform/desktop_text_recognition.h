// The desktop's on-device text recogniser answering "recognizeText" on the "qnz/local_text_recognition"
// channel. Recognition runs on a small worker pool off the UI thread; Tesseract itself lives in
// libqnz_text_recognition.so, loaded by the first recognition, and each worker thread keeps its engines.
#pragma once

#include <QDeadlineTimer>

#include <functional>

// What the handler is registered with.
struct DesktopTextRecognitionSettings {
    // Called on the worker thread as each reading starts there, with the reading's time limit; empty: nothing is
    // called. A test of the limit passes one that holds the reading until the limit has passed, however fast the
    // machine reads.
    std::function<void(const QDeadlineTimer &deadline)> holdReading;
};

// Start-up calls this once; it registers (or replaces) the channel's handler. A reading already running keeps the
// settings it started with.
void registerDesktopTextRecognition(DesktopTextRecognitionSettings settings = {});
