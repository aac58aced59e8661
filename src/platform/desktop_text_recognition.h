// The desktop's on-device text recogniser answering "recognizeText" on the "qnz/local_text_recognition"
// channel. Recognition runs on a small worker pool off the UI thread; Tesseract itself lives in
// libqnz_text_recognition.so, loaded by the first recognition, and each worker thread keeps its engines.
#pragma once

#include <QDeadlineTimer>

#include <functional>

// Start-up calls this once; it registers (or replaces) the channel's handler.
void registerDesktopTextRecognition();

// Tests: called on the worker thread as a reading starts there, with the reading's time limit (a test of the
// limit holds the reading until it has passed, however fast the machine reads). Empty: nothing is called.
void setDesktopTextRecognitionHoldForTesting(std::function<void(const QDeadlineTimer &deadline)> hold);
