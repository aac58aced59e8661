/*
 * Writes the bytes to the temporary folder, offers a save dialog, and shares the temporary file
 * when nothing was saved. A returned path means a complete write to that place.
 */
#include "desktop/inventory_io/inventory_io_files.h"

#include "core/share/file_dialogs.h"
#include "core/share/share_media_service.h"
#include "desktop/inventory_io/inventory_io_rules.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QWidget>

#include <stdexcept>

namespace {
namespace inventory_io_files {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure. The flush comes first, so an error that shows up only when
    // the buffer is emptied is noticed too.
    const bool written = file.write(bytes) == bytes.size();
    return file.flush() && written;
}

} // namespace inventory_io_files
} // namespace

QCoro::Task<std::optional<QString>> saveOrShareBytes(QWidget *context, SaveOrShareRequest request,
                                                     std::shared_ptr<ShareDesktopServices> desktop)
{
    QPointer<QWidget> guard(context);
    // The same cleaned name serves the temporary file, the dialog's suggestion and the share.
    const QString name = inventory_io::safeFileName(request.fileName, request.fallbackName);
    const QString temporaryPath = QDir(QDir::tempPath()).filePath(name);
    if (!inventory_io_files::writeFile(temporaryPath, request.bytes))
        throw std::runtime_error("写入临时文件失败");

    // Without a living widget there is no parent for a dialog, so the file is shared.
    if (!request.forceShare && guard) {
        FileSaveOptions options;
        options.title = QStringLiteral("保存文件");
        options.suggestedName = name;
        options.extensions = request.extensions;
        std::shared_ptr<FileDialogs> dialogs = FileDialogs::shared();
        const std::optional<QString> chosen = co_await dialogs->chooseFileToSave(guard, options);
        const QString path = chosen ? chosen->trimmed() : QString();
        if (!path.isEmpty()) {
            const QString target = inventory_io::withNameExtension(path, name);
            // A failed write falls through to the share road instead of throwing.
            if (inventory_io_files::writeFile(target, request.bytes))
                co_return target;
        }
    }
    StubShareMediaService share(desktop);
    co_await share.shareFile(temporaryPath, request.mime, name);
    co_return std::nullopt;
}

namespace inventory_io {

QStringList previewSaveExtensionsFor(const QString &fileName)
{
    const QString lower = fileName.toLower();
    for (const char *ext : {"xlsx", "png", "csv"}) {
        // The dot belongs to the match: "stock.XLSX" gives xlsx, "myxlsx" does not.
        if (lower.endsWith(QLatin1Char('.') + QLatin1String(ext)))
            return {QLatin1String(ext)};
    }
    return {QStringLiteral("xlsx"), QStringLiteral("png")};
}

} // namespace inventory_io
