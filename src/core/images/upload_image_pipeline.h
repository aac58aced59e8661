// Picking images for a record and turning each picked file into an upload-ready file. Screens pick through
// an AppImagePicker (the desktop one is a file dialog), prepare every file with preparePath, then hand the
// result to AppImageUploadClient::upload, which deletes a temporary copy afterwards.
//
// Preparation is done by a native service behind the method channel "qnz/image_upload"; when it is missing or
// fails, the user's own file is uploaded unchanged and is never marked temporary.
#pragma once

#include "core/network/image_upload_client.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Where an image came from. On the preparation channel the words are "camera", "album" and "unknown".
enum class AppImageSourceType {
    camera,
    gallery,
    unknown,
};

// Reads a stored source word back: "camera"; "gallery" or "album" (any letter case, blanks around); else unknown.
AppImageSourceType parseAppImageSourceType(const QString &text);
QString appImageSourceTypeChannelWord(AppImageSourceType type);

// ---- the image picker ------------------------------------------------------------------------------------

enum class AppImagePickerSource {
    camera,
    gallery,
};

// The picker's handle of one picked file.
struct AppPickedFile {
    QString path;
    QString name;
};

struct AppImagePickerOptions {
    std::optional<double> maxWidth;
    std::optional<double> maxHeight;
    std::optional<int> imageQuality;
    bool requestFullMetadata = true;
};

// What picks images on this platform. Failures (no access to the chooser) propagate to the caller.
class AppImagePicker
{
public:
    virtual ~AppImagePicker() = default;
    // One image; nullopt when the user cancels.
    virtual QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource source,
                                                                AppImagePickerOptions options) = 0;
    // Several gallery images (limit 2 or more); empty when the user picks nothing.
    virtual QCoro::Task<QList<AppPickedFile>> pickMultiImage(int limit, AppImagePickerOptions options) = 0;
};

struct AppPickedImage {
    AppPickedFile file;
    AppImageSourceType sourceType = AppImageSourceType::gallery;
};

// ---- the pipeline ----------------------------------------------------------------------------------------

class AppImageUploadPipeline
{
public:
    AppImageUploadPipeline() = delete;

    static QCoro::Task<std::optional<AppPickedImage>> pickSingleImage(std::shared_ptr<AppImagePicker> picker,
                                                                      AppImagePickerSource source,
                                                                      bool requestFullMetadata = true,
                                                                      bool resizeForPicker = true);
    // A limit below 1 counts as 1; the picker is asked for at least 2 and the first `limit` files are kept.
    static QCoro::Task<QList<AppPickedImage>> pickMultiImages(std::shared_ptr<AppImagePicker> picker, int limit,
                                                              bool requestFullMetadata = true,
                                                              bool resizeForPicker = true);

    // Never fails. `filename` may be empty (the name then comes from `path`); a blank path gives an empty
    // prepared path without asking the preparation service.
    static QCoro::Task<PreparedUploadImage> preparePath(QString filename, QString path, AppImageSourceType sourceType,
                                                        std::optional<double> maxPixelSize = std::nullopt,
                                                        bool forceJpeg = false, int jpegQuality = 90);

    // The upload name: the trimmed preferred name, else the last segment of the path, else "image.jpg".
    static QString resolveFilename(const QString &path, const QString &preferred);

    static AppImagePickerOptions pickerOptions(bool requestFullMetadata, bool resizeForPicker);
};
