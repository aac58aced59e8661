/*
 * Opens the shared file chooser for pictures and turns the chosen paths into picked files with
 * their names. Both pick methods go through choose, which sets the filter, the start folder and
 * whether several files may be chosen.
 */
#include "core/images/file_dialog_image_picker.h"

#include "core/scope/app_scope.h"
#include "core/share/file_dialogs.h"

#include <QFileInfo>
#include <QStandardPaths>

// The parent is held in a QPointer, so a window destroyed before a pick begins reads as null
// instead of leaving a dangling pointer.
FileDialogImagePicker::FileDialogImagePicker(QWidget *parent)
    : m_parent(parent)
{
}

QStringList FileDialogImagePicker::extensions()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
            QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("heif")};
}

QCoro::Task<QStringList> FileDialogImagePicker::choose(bool multiple)
{
    FileOpenOptions options;
    options.extensions = extensions();
    // The filter's caption is the client's word: in the language of the window the chooser opens over.
    options.filterLabel = AppScope::literal(m_parent, QStringLiteral("图片"));
    options.directory = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    options.multiple = multiple;
    // Held in the coroutine for as long as the chooser is open, so the object cannot go away
    // during the wait.
    const std::shared_ptr<FileDialogs> dialogs = FileDialogs::shared();
    co_return co_await dialogs->chooseFilesToOpen(m_parent, options);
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
        // The chooser is not told the limit, so extra files are dropped here: with a limit of 3
        // and 5 files chosen, the first 3 are kept. Zero or less means no limit.
        if (limit > 0 && picked.size() >= limit)
            break;
        picked.append({file, QFileInfo(file).fileName()});
    }
    co_return picked;
}
