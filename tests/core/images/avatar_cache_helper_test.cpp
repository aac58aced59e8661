/*
 * Exercises the helper that keeps a private copy of a user's avatar, by running its tasks to the
 * end against the real cache folder. Source pictures are written to a temporary folder; the copies
 * land in AvatarCacheHelper::cacheDirectory(), which the fixture removes before and after each
 * test because it is shared. File names follow avatar_user_version.extension, so the tests read
 * cleaning, pruning and fallback rules straight from the names they get back.
 */
#include "core/images/avatar_cache_helper.h"

#include "core/utils/stable_hash.h"
#include "support/async_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AvatarCacheTest : public ::testing::Test
{
protected:
    // Removing the folder beforehand also clears what an aborted run left behind;
    // BlankOrMissingInputsTouchNothing depends on starting without it.
    void SetUp() override { QDir(AvatarCacheHelper::cacheDirectory()).removeRecursively(); }
    void TearDown() override { QDir(AvatarCacheHelper::cacheDirectory()).removeRecursively(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. The QFile
    // closes on return, so the bytes are on disk before a caller passes the path on.
    QString source(const QString &name, const QByteArray &bytes = "avatar")
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // Callers end the prefix with an underscore: "avatar_user_7_" does not match the files of
    // "user 70".
    static QStringList userFiles(const QString &prefix)
    {
        return QDir(AvatarCacheHelper::cacheDirectory()).entryList({prefix + QLatin1Char('*')}, QDir::Files);
    }
    static QString persist(const QString &path, const QString &user, const QString &version)
    {
        return runTask(AvatarCacheHelper::persistLocalAvatarPreview(path, user, version));
    }

    QTemporaryDir dir;
};

TEST_F(AvatarCacheTest, KeepsOneCopyPerUser)
{
    // The user is trimmed, lower-cased and its inner space becomes an underscore, so " User 7 "
    // gives user_7; the extension is lower-cased too.
    const QString first = persist(source(QStringLiteral("a.PNG")), QStringLiteral(" User 7 "), QStringLiteral("1700000000001"));
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("avatar_user_7_1700000000001.png"));
    // "user 7" cleans to the same segment as before, so this replaces the first copy even though
    // version and extension both differ.
    const QString second = persist(source(QStringLiteral("b.jpeg"), "newer"), QStringLiteral("user 7"), QStringLiteral("1700000000002"));
    EXPECT_EQ(userFiles(QStringLiteral("avatar_user_7_")), QStringList{QStringLiteral("avatar_user_7_1700000000002.jpeg")});
    QFile kept(second);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("newer"));

    // Another user's copy is not touched; keeping the kept file itself copies nothing and still prunes.
    persist(source(QStringLiteral("c.jpg")), QStringLiteral("user 70"), QStringLiteral("1"));
    // Plants a second file for the same user, so the next call has something to prune while its
    // source is already the destination.
    QFile::copy(second, AvatarCacheHelper::cacheDirectory() + QStringLiteral("/avatar_user_7_old.jpg"));
    EXPECT_EQ(persist(second, QStringLiteral("user 7"), QStringLiteral("1700000000002")), second);
    EXPECT_EQ(userFiles(QStringLiteral("avatar_user_7_")).size(), 1);
    EXPECT_EQ(userFiles(QStringLiteral("avatar_user_70_")).size(), 1);
}

TEST_F(AvatarCacheTest, BlankOrMissingInputsTouchNothing)
{
    EXPECT_EQ(persist(QStringLiteral("  "), QStringLiteral("u"), QStringLiteral("1")), QString());
    EXPECT_EQ(persist(source(QStringLiteral("a.jpg")), QStringLiteral(" "), QStringLiteral("1")), QString());
    EXPECT_EQ(persist(dir.filePath(QStringLiteral("gone.jpg")), QStringLiteral("u"), QStringLiteral("1")), QString());
    // The folder itself must not be created: the inputs are checked before anything is written.
    // The source pictures do not count, as they live in `dir`.
    EXPECT_FALSE(QDir(AvatarCacheHelper::cacheDirectory()).exists());
}

TEST_F(AvatarCacheTest, SegmentsAndExtensions)
{
    // A version of 60 characters is replaced by its hash, whereas safeSegment cuts: 50 characters
    // become 48.
    const QString longVersion(60, QLatin1Char('v'));
    EXPECT_EQ(AvatarCacheHelper::safeVersionSegment(longVersion, {}), stableHash(longVersion));
    // A blank version falls back to the source's file name: the part after the last backslash,
    // without the query, with the space and the dot turned into underscores.
    EXPECT_EQ(AvatarCacheHelper::safeVersionSegment(QStringLiteral(" "), QStringLiteral("C:\\pics\\My Face.JPG?x=1")),
              QStringLiteral("my_face_jpg"));
    // A blank version with a source name too long to use: the hash is of the version as passed, not of the name.
    const QString longName = QStringLiteral("/tmp/") + QString(60, QLatin1Char('n')) + QStringLiteral(".png");
    EXPECT_EQ(AvatarCacheHelper::safeVersionSegment(QStringLiteral(" "), longName), stableHash(QStringLiteral(" ")));
    EXPECT_EQ(AvatarCacheHelper::safeVersionSegment(QString(), longName), stableHash(QString()));
    // A run of unusable characters collapses to one underscore, so "../../" leaves a single "_"
    // before "etc".
    EXPECT_EQ(AvatarCacheHelper::safeSegment(QStringLiteral("../../etc")), QStringLiteral("_etc"));
    EXPECT_EQ(AvatarCacheHelper::safeSegment(QStringLiteral("店员")), QStringLiteral("_"));
    EXPECT_EQ(AvatarCacheHelper::safeSegment(QString(50, QLatin1Char('a'))), QString(48, QLatin1Char('a')));

    // An extension of 13 letters is not taken over; like a missing one, it becomes .jpg.
    EXPECT_TRUE(persist(source(QStringLiteral("a.longextension")), QStringLiteral("u"), QStringLiteral("1"))
                    .endsWith(QLatin1String("/avatar_u_1.jpg")));
    EXPECT_TRUE(persist(source(QStringLiteral("noext")), QStringLiteral("u"), QStringLiteral("2"))
                    .endsWith(QLatin1String("/avatar_u_2.jpg")));
}

TEST_F(AvatarCacheTest, DeletesOnlyAvatarCopies)
{
    const QString kept = persist(source(QStringLiteral("a.jpg")), QStringLiteral("u"), QStringLiteral("1"));
    const QString outside = source(QStringLiteral("precious.jpg"));
    // Once trimmed, this path names an existing file, so what spares it is its place outside the
    // cache folder.
    runTask(AvatarCacheHelper::deleteCachedAvatar(QStringLiteral(" ") + outside + QStringLiteral(" ")));
    EXPECT_TRUE(QFile::exists(outside));
    runTask(AvatarCacheHelper::deleteCachedAvatar(QStringLiteral(" ") + kept));
    EXPECT_FALSE(QFile::exists(kept));
    runTask(AvatarCacheHelper::deleteCachedAvatar(QString()));
}

} // namespace
