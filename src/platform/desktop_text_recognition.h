// The desktop's on-device text recogniser: Tesseract 5 (chi_sim + eng) answering "recognizeText" on the
// "qnz/local_text_recognition" channel. Recognition runs on a small worker pool off the UI thread; each
// worker thread loads its engines once and keeps them for the life of the process.
#pragma once

// Start-up calls this once; it registers (or replaces) the channel's handler.
void registerDesktopTextRecognition();
