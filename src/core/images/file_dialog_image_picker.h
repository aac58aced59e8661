// The desktop's image picker: the open chooser of FileDialogs::shared(), filtered to pictures.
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

    // The picture extensions the chooser offers.
    static QStringList extensions();

private:
    QCoro::Task<QStringList> choose(bool multiple);

    QPointer<QWidget> m_parent;
};
