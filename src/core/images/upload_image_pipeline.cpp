#include "core/images/upload_image_pipeline.h"

#include "core/channels/method_channel.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcUploadPipeline, "qnz.utils.upload_pipeline")

namespace {
namespace upload_image_pipeline {
const QString kChannel = QStringLiteral("qnz/image_upload");
const QString kPrepareMethod = QStringLiteral("prepareImageForUpload");
const QString kDefaultName = QStringLiteral("image.jpg");
} // namespace upload_image_pipeline
} // namespace

AppImageSourceType parseAppImageSourceType(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("camera"))
        return AppImageSourceType::camera;
    if (word == QLatin1String("gallery") || word == QLatin1String("album"))
        return AppImageSourceType::gallery;
    return AppImageSourceType::unknown;
}

QString appImageSourceTypeChannelWord(AppImageSourceType type)
{
    switch (type) {
    case AppImageSourceType::camera:
        return QStringLiteral("camera");
    case AppImageSourceType::gallery:
        return QStringLiteral("album");
    case AppImageSourceType::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

AppImagePickerOptions AppImageUploadPipeline::pickerOptions(bool requestFullMetadata, bool resizeForPicker)
{
    AppImagePickerOptions options;
    options.requestFullMetadata = requestFullMetadata;
    if (resizeForPicker) {
        options.maxWidth = 2560;
        options.maxHeight = 2560;
        options.imageQuality = 92;
    }
    return options;
}

QCoro::Task<std::optional<AppPickedImage>> AppImageUploadPipeline::pickSingleImage(
    std::shared_ptr<AppImagePicker> picker, AppImagePickerSource source, bool requestFullMetadata, bool resizeForPicker)
{
    const auto singleOptions = pickerOptions(requestFullMetadata, resizeForPicker);
    const std::optional<AppPickedFile> file
        = co_await picker->pickImage(source, singleOptions);
    if (!file)
        co_return std::nullopt;
    co_return AppPickedImage{*file, source == AppImagePickerSource::camera ? AppImageSourceType::camera
                                                                           : AppImageSourceType::gallery};
}

QCoro::Task<QList<AppPickedImage>> AppImageUploadPipeline::pickMultiImages(std::shared_ptr<AppImagePicker> picker,
                                                                          int limit, bool requestFullMetadata,
                                                                          bool resizeForPicker)
{
    const int wanted = std::max(limit, 1);
    const auto multipleOptions = pickerOptions(requestFullMetadata, resizeForPicker);
    const QList<AppPickedFile> files
        = co_await picker->pickMultiImage(std::max(wanted, 2), multipleOptions);
    QList<AppPickedImage> images;
    for (const AppPickedFile &file : files) {
        if (images.size() >= wanted)
            break;
        images.append({file, AppImageSourceType::gallery});
    }
    co_return images;
}

QString AppImageUploadPipeline::resolveFilename(const QString &path, const QString &preferred)
{
    const QString name = preferred.trimmed();
    if (!name.isEmpty())
        return name;
    QString normalized = path;
    normalized.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (normalized.isEmpty())
        return upload_image_pipeline::kDefaultName;
    const QString last = normalized.section(QLatin1Char('/'), -1).trimmed();
    return last.isEmpty() ? upload_image_pipeline::kDefaultName : last;
}

QCoro::Task<PreparedUploadImage> AppImageUploadPipeline::preparePath(QString filename, QString path,
                                                                   AppImageSourceType sourceType,
                                                                   std::optional<double> maxPixelSize, bool forceJpeg,
                                                                   int jpegQuality)
{
    const QString givenPath = path.trimmed();
    const QString name = resolveFilename(givenPath, filename);
    if (givenPath.isEmpty())
        co_return PreparedUploadImage{QString(), name, false, QString()};

    ChannelValue arguments{ChannelValue::Map{}};
    arguments.insert(QStringLiteral("path"), givenPath);
    arguments.insert(QStringLiteral("filename"), name);
    arguments.insert(QStringLiteral("sourceType"), appImageSourceTypeChannelWord(sourceType));
    if (maxPixelSize && *maxPixelSize > 0)
        arguments.insert(QStringLiteral("maxPixelSize"), *maxPixelSize);
    arguments.insert(QStringLiteral("forceJpeg"), forceJpeg);
    arguments.insert(QStringLiteral("jpegQuality"), std::clamp(jpegQuality, 1, 100));

    try {
        MethodChannel channel(upload_image_pipeline::kChannel);
        const ChannelValue reply = co_await channel.invokeMethod(upload_image_pipeline::kPrepareMethod, arguments);
        if (!reply.isNull() && !reply.isMap())
            throw std::runtime_error("unexpected reply of the preparation service");
        QString newPath = reply.value(QStringLiteral("path")).toString().trimmed();
        if (newPath.isEmpty())
            newPath = givenPath;
        const QString replyName = reply.value(QStringLiteral("filename")).toString().trimmed();
        const ChannelValue temporary = reply.value(QStringLiteral("temporary"));
        // The user's own file is never marked temporary, whatever the service says.
        const bool isTemporary = temporary.isBool() && temporary.toBool() && newPath != givenPath;
        co_return PreparedUploadImage{newPath, replyName.isEmpty() ? name : replyName, isTemporary, givenPath};
    } catch (const std::exception &error) {
        qCInfo(lcUploadPipeline) << "image preparation unavailable, uploading the original:" << error.what();
    }
    co_return PreparedUploadImage{givenPath, name, false, givenPath};
}
