#include "core/images/file_dialog_image_picker.h"

#include "core/widgets/dialog_finished.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// A file dialog that answers "rejected" when it is destroyed while still open (its window closed under it),
// so that the caller awaiting it is never left suspended.
class ImageFileDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    ~ImageFileDialog() override
    {
        if (!m_finished)
            Q_EMIT finished(QDialog::Rejected);
    }
    void done(int result) override
    {
        m_finished = true;
        QFileDialog::done(result);
    }

private:
    bool m_finished = false;
};

} // namespace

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
    // Not deleted on close: the chosen files are read after the dialog has finished, then it goes.
    auto *dialog = new ImageFileDialog(m_parent, QString(),
                                       QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                       nameFilter());
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    if (!guard)
        co_return QStringList();
    const QStringList files = result == QDialog::Accepted ? guard->selectedFiles() : QStringList();
    guard->deleteLater();
    co_return files;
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
        if (limit > 0 && picked.size() >= limit)
            break;
        picked.append({file, QFileInfo(file).fileName()});
    }
    co_return picked;
}
