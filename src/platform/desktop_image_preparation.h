// The desktop's image-preparation service behind the channel "qnz/image_upload", method
// "prepareImageForUpload". It turns a picked file into what the backend takes best: upright (the EXIF
// orientation applied), no longer than `maxPixelSize` on its longest side, and a JPEG, PNG or GIF (a JPEG when
// `forceJpeg`). A file that already is all of that is answered unchanged; anything else is decoded and
// re-encoded as a JPEG copy in the temporary directory, answered with `temporary` true so that the upload
// deletes it afterwards. Decoding runs on a worker thread: camera pictures are large.
//
// Arguments (a map): path, filename, sourceType, maxPixelSize (optional), forceJpeg, jpegQuality (1..100).
// Reply (a map): path, filename, temporary. A file that cannot be read fails with PlatformException
// "PREPARE_FAILED"; the caller then uploads the original.
#pragma once

#include <QString>

#include <optional>

struct ImagePreparationRequest {
    QString path;
    QString filename;
    std::optional<double> maxPixelSize;
    bool forceJpeg = false;
    int jpegQuality = 90;
    QString outputFolder; // where copies are written; the system's temporary directory when empty
};

struct ImagePreparationResult {
    QString path;
    QString filename;
    bool temporary = false;
    QString error; // non-empty when the file could not be prepared
};

// The whole preparation of one file; thread-safe, blocking (call it from a worker thread).
ImagePreparationResult prepareImageFile(const ImagePreparationRequest &request);

// Registers the handler of "qnz/image_upload" in the method-channel registry (called at start-up).
void registerDesktopImagePreparation();
