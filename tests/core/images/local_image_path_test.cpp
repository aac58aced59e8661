// Which local files a path from outside may name: inside the allowed folders only, after resolving ".." and
// symbolic links.
#include "core/images/local_image_path.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A failed ASSERT leaves just this helper and the calling test goes on; a file missing for that
// reason then shows up as a failed case that expected true.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

TEST(LocalImagePath, OnlyFilesInsideTheAllowedFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir base(dir.path());
    ASSERT_TRUE(base.mkpath(QStringLiteral("cache/sub")));
    ASSERT_TRUE(base.mkpath(QStringLiteral("outside")));
    // Its path begins with the same characters as the allowed folder, which a plain text prefix
    // check would accept.
    ASSERT_TRUE(base.mkpath(QStringLiteral("cache-sibling")));
    touch(base.filePath(QStringLiteral("cache/a.png")));
    touch(base.filePath(QStringLiteral("cache/sub/b.jpg")));
    touch(base.filePath(QStringLiteral("outside/secret.png")));
    touch(base.filePath(QStringLiteral("cache-sibling/c.png")));
    // False where links cannot be made, for example for lack of rights; the link checks below are
    // then skipped.
    const bool linked = QFile::link(base.filePath(QStringLiteral("outside/secret.png")),
                                    base.filePath(QStringLiteral("cache/link.png")))
                        && QFile::link(base.filePath(QStringLiteral("outside")),
                                       base.filePath(QStringLiteral("cache/outdir")));
    // "outside" lies in the same temporary folder but is not a root, so existing there is not
    // enough.
    const QStringList roots{base.filePath(QStringLiteral("cache"))};

    const struct {
        QString path;
        bool allowed;
    } cases[] = {
        {base.filePath(QStringLiteral("cache/a.png")), true},
        {base.filePath(QStringLiteral("cache/sub/b.jpg")), true},
        {base.filePath(QStringLiteral("cache/sub/../a.png")), true},
        {QStringLiteral("  ") + base.filePath(QStringLiteral("cache/a.png")) + QStringLiteral(" "), true},
        {QStringLiteral("file://") + base.filePath(QStringLiteral("cache/a.png")), true},
        {base.filePath(QStringLiteral("cache/../outside/secret.png")), false},
        {base.filePath(QStringLiteral("cache-sibling/c.png")), false}, // a name that merely starts alike
        {base.filePath(QStringLiteral("outside/secret.png")), false},
        {base.filePath(QStringLiteral("cache/missing.png")), false},
        {base.filePath(QStringLiteral("cache/sub")), false}, // a folder
        {base.filePath(QStringLiteral("cache")), false},
        {QStringLiteral("cache/a.png"), false}, // relative
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isAllowedLocalImagePath(c.path, roots), c.allowed) << c.path.toStdString();

    if (linked) {
        // Here the last part is itself a link. In the next check the link is a folder in the
        // middle of the path and the file at its end is an ordinary one.
        EXPECT_FALSE(isAllowedLocalImagePath(base.filePath(QStringLiteral("cache/link.png")), roots));
        EXPECT_FALSE(isAllowedLocalImagePath(base.filePath(QStringLiteral("cache/outdir/secret.png")), roots));
    }
    // The default folders take the temporary folder's files.
    EXPECT_TRUE(isAllowedLocalImagePath(base.filePath(QStringLiteral("cache/a.png"))));
}
