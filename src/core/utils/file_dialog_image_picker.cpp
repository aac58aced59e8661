/*
 * Lets the user choose image files in a file dialog while the event loop keeps running. Both pick
 * methods await choose(), which yields the selected paths, and pair each path with its bare file
 * name. A cancelled dialog gives an empty list, which pickImage turns into nullopt. The requested
 * source and options have no effect here.
 */
#include "core/utils/file_dialog_image_picker.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

FileDialogImagePicker::FileDialogImagePicker(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogImagePicker::nameFilter()
{
    return QStringLiteral("图片 (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif *.JPG *.JPEG *.PNG *.HEIC)");
}

QCoro::Task<QStringList> FileDialogImagePicker::choose(bool multiple)
{
    auto *dialog = new QFileDialog(m_parent, QString(),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), nameFilter());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The dialog deletes itself on close and can also go with its parent, so it may be gone when
    // the wait ends; a null guard then counts as cancelled.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || result != QDialog::Accepted)
        co_return QStringList();
    co_return guard->selectedFiles();
}

QCoro::Task<std::optional<AppPickedFile>> FileDialogImagePicker::pickImage(AppImagePickerSource,
                                                                           AppImagePickerOptions)
{
    const QStringList files = co_await choose(false);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return AppPickedFile{files.first(), QFileInfo(files.first()).fileName()};
}

QCoro::Task<QList<AppPickedFile>> FileDialogImagePicker::pickMultiImage(int limit, AppImagePickerOptions)
{
    const QStringList files = co_await choose(true);
    QList<AppPickedFile> picked;
    for (const QString &file : files) {
        // A limit of 0 or less means no limit. The dialog does not enforce it: with limit 3 and
        // five chosen files, the first three are kept.
        if (limit > 0 && picked.size() >= limit)
            break;
        picked.append({file, QFileInfo(file).fileName()});
    }
    co_return picked;
}
