#include "core/share/file_dialogs.h"

#include "core/widgets/dialog_finished.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace file_dialogs {

// A file dialog that answers "rejected" when it is destroyed while still open (its window closed under it),
// so that the caller awaiting it is never left suspended.
class ChooserDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;
    ~ChooserDialog() override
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

std::shared_ptr<FileDialogs> &replacement()
{
    static std::shared_ptr<FileDialogs> dialogs;
    return dialogs;
}

// The folder a chooser opens in: `path` when it is a folder, else the nearest folder above it. Qt takes a path
// that is no folder for a file in the folder above and types its last name into the file-name box (a home
// without a Pictures folder showed "Pictures" there).
QString existingFolder(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    QString folder = QDir::cleanPath(path);
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).path();
        if (above == folder)
            return {};
        folder = above;
    }
    return folder;
}

// Shows `dialog` and answers its selected files once it has finished (empty when rejected or destroyed).
QCoro::Task<QStringList> runChooser(ChooserDialog *dialog)
{
    // Not deleted on close: the chosen files are read after the dialog has finished, then it goes.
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

} // namespace file_dialogs

std::shared_ptr<FileDialogs> FileDialogs::shared()
{
    static const std::shared_ptr<FileDialogs> qtDialogs = std::make_shared<QtFileDialogs>();
    const std::shared_ptr<FileDialogs> &replaced = file_dialogs::replacement();
    return replaced ? replaced : qtDialogs;
}

void FileDialogs::setSharedForTesting(std::shared_ptr<FileDialogs> dialogs)
{
    file_dialogs::replacement() = std::move(dialogs);
}

QString FileDialogs::nameFilter(const QString &label, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        QString bare = extension.trimmed();
        while (bare.startsWith(QLatin1Char('.')))
            bare.remove(0, 1);
        if (bare.isEmpty())
            continue;
        // Both cases: some platforms match the patterns case-sensitively.
        for (const QString &form : {bare.toLower(), bare.toUpper()}) {
            const QString pattern = QStringLiteral("*.") + form;
            if (!patterns.contains(pattern))
                patterns << pattern;
        }
    }
    if (patterns.isEmpty())
        return {};
    const QString caption = label.trimmed().isEmpty() ? extensions.join(QLatin1Char('/')) : label.trimmed();
    return caption + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<QStringList> QtFileDialogs::chooseFilesToOpen(QWidget *parent, FileOpenOptions options)
{
    auto *dialog = new file_dialogs::ChooserDialog(parent, options.title,
                                                    file_dialogs::existingFolder(options.directory),
                                                    nameFilter(options.filterLabel, options.extensions));
    dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList files = co_await file_dialogs::runChooser(dialog);
    if (!options.multiple && files.size() > 1)
        files = files.mid(0, 1);
    co_return files;
}

QCoro::Task<std::optional<QString>> QtFileDialogs::chooseFileToSave(QWidget *parent, FileSaveOptions options)
{
    QStringList filters;
    for (const QString &extension : options.extensions) {
        const QString filter = nameFilter(extension.toUpper(), {extension});
        if (!filter.isEmpty())
            filters << filter;
    }
    auto *dialog =
        new file_dialogs::ChooserDialog(parent, options.title, file_dialogs::existingFolder(options.directory));
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    if (!options.suggestedName.trimmed().isEmpty())
        dialog->selectFile(options.suggestedName.trimmed());
    const QStringList files = co_await file_dialogs::runChooser(dialog);
    if (files.isEmpty() || files.first().trimmed().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}
