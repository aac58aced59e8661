// The desktop's image picker: a file dialog, opened without blocking (open() and an awaited finished signal).
// A desktop has no camera picker, so the camera source opens the same dialog. Size and quality options are
// not applied here: the preparation before upload scales and re-encodes.
#pragma once

#include "core/images/upload_image_pipeline.h"

#include <QPointer>
#include <QWidget>

class FileDialogImagePicker : public AppImagePicker
{
public:
    explicit FileDialogImagePicker(QWidget *parent = nullptr);

    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource source,
                                                        AppImagePickerOptions options) override;
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int limit, AppImagePickerOptions options) override;

    static QString nameFilter();

private:
    QCoro::Task<QStringList> choose(bool multiple);

    QPointer<QWidget> m_parent;
};
