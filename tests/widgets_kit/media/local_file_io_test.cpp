/*
 * Runs the file-writing tasks to completion through runTask against a fresh temporary directory,
 * then reads the disk back separately, so results are checked by what was stored and failures by
 * the exception that comes out.
 */
#include "core/utils/local_file_io_io.h"
#include "support/async_test.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    // The marker keeps a failed open distinct from an empty file, which would also read as no
    // bytes.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(LocalFileIo, WritesNewFilesAndReplacesExistingOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    QByteArray big(100'000, 'x');
    runTask(writeBytesToPath(path, big));
    EXPECT_EQ(contents(path), big);

    // A shorter buffer leaves nothing of the longer one behind.
    runTask(writeBytesToPath(path, QByteArrayLiteral("商品,数量\n")));
    EXPECT_EQ(contents(path), QByteArrayLiteral("商品,数量\n"));
    runTask(writeBytesToPath(path, QByteArray()));
    // A missing file also reports size 0, so the listing below is what proves the empty write kept
    // the file, with no other listed beside it.
    EXPECT_EQ(QFile(path).size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("export.csv")});
}

TEST(LocalFileIo, FileSystemFailuresReachTheCaller)
{
    QTemporaryDir dir;
    const QString intoMissingFolder = dir.filePath(QStringLiteral("no/such/folder/a.bin"));
    EXPECT_THROW(runTask(writeBytesToPath(intoMissingFolder, QByteArrayLiteral("a"))), FileSystemException);
    // Here the target exists but is a directory.
    EXPECT_THROW(runTask(writeBytesToPath(dir.path(), QByteArrayLiteral("a"))), FileSystemException);
    // EXPECT_THROW does not hand over the exception, so the call is repeated to inspect it.
    try {
        runTask(writeBytesToPath(intoMissingFolder, QByteArrayLiteral("a")));
    } catch (const FileSystemException &error) {
        EXPECT_EQ(error.path(), intoMissingFolder);
        EXPECT_FALSE(error.reason().isEmpty());
    }
}

TEST(LocalFileIo, TemporaryDirectoryIsTheSystemOne)
{
    const QString path = runTask(temporaryDirectoryPath());
    EXPECT_EQ(path, QDir::tempPath());
    EXPECT_TRUE(QDir(path).exists());
}
