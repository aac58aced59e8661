// Writing a byte buffer to a file and finding the system's temporary directory, for the pages that put a file
// there before saving or sharing it (inventory import and export, receipt printing).
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <stdexcept>

// A file-system failure of writeBytesToPath: the path and Qt's own error text, for logs (what() reads
// "FileSystemException: ..."); screens show their own sentence.
class FileSystemException : public std::runtime_error
{
public:
    FileSystemException(const QString &path, const QString &reason);
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Writes the whole buffer to `path` (created, or replaced) and flushes it to the disk; completes once that is
// done. The buffer goes to a temporary file beside `path` that replaces it only when complete, so a failure
// leaves the previous file as it was (in a folder that takes no new files, the file is written in place). The
// write runs on a worker thread. Throws FileSystemException.
QCoro::Task<void> writeBytesToPath(QString path, QByteArray bytes);

// The system's temporary directory.
QCoro::Task<QString> temporaryDirectoryPath();
