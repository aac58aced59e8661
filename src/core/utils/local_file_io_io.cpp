#include "core/utils/local_file_io_io.h"

#include <QDir>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

FileSystemException::FileSystemException(const QString &path, const QString &reason)
    : std::runtime_error(QStringLiteral("FileSystemException: %1: %2").arg(path, reason).toStdString())
    , m_path(path)
    , m_reason(reason)
{
}

namespace {

// Empty on success, else the reason. QSaveFile::commit() syncs the data to the disk before the rename.
QString writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Where the folder takes no new files but the file itself is writable, write in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace

QCoro::Task<void> writeBytesToPath(QString path, QByteArray bytes)
{
    if (path.isEmpty())
        throw FileSystemException(path, QStringLiteral("empty path"));
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<QString> writing = QtConcurrent::run(writeWhole, path, bytes);
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw FileSystemException(path, failure);
}

QCoro::Task<QString> temporaryDirectoryPath()
{
    co_return QDir::tempPath();
}
