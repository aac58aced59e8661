/*
 * Copies a picked avatar into the app's own folder, under a name made of user, version and
 * extension, and deletes such copies again. persistLocalAvatarPreview checks its input, creates
 * the folder, replaces the target and prunes last. The file name and the prefix that pruning looks
 * for both rest on safeSegment and must change together. Nothing is awaited, so the file work runs
 * on the calling thread.
 */
#include "core/images/avatar_cache_helper.h"

#include "core/utils/stable_hash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcAvatarCache, "qnz.utils.avatar_cache")

namespace {

constexpr int kMaxSegment = 48;
const QString kCurrent = QStringLiteral("current");

// A run of other characters, non-ASCII letters included, becomes one underscore: "Foo-Bar 12"
// gives "foo_bar_12". Only blank text comes out empty.
QString cleaned(const QString &text)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    return text.trimmed().toLower().replace(outside, QStringLiteral("_"));
}

// The extension of a path: "." and at most seven letters or digits, lower-cased; ".jpg" otherwise.
QString extensionOf(const QString &path)
{
    const QString text = path.section(QLatin1Char('?'), 0, 0).trimmed();
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == text.size() - 1)
        return QStringLiteral(".jpg");
    // "me.PNG?v=3" gives ".png". When the last dot belongs to a folder name, the slash behind it
    // fails the pattern and ".jpg" is used.
    const QString extension = text.mid(dot).toLower();
    static const QRegularExpression valid(QStringLiteral("^\\.[a-z0-9]{1,7}$"));
    return valid.match(extension).hasMatch() ? extension : QStringLiteral(".jpg");
}

QString fallbackCacheKey(const QString &sourcePath)
{
    QString text = sourcePath.section(QLatin1Char('?'), 0, 0).trimmed();
    if (text.isEmpty())
        return kCurrent;
    // Makes Windows paths split like others: "C:\pics\me.png" gives "me.png". A path that ends in
    // a slash has no last part and gives "current".
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString last = text.section(QLatin1Char('/'), -1).trimmed();
    return last.isEmpty() ? kCurrent : last;
}

QString absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

void pruneStaleFiles(const QString &userKey, const QString &keptPath)
{
    // The closing underscore keeps the prefix of user "u1" from matching the files of "u12".
    const QString prefix = QStringLiteral("avatar_") + AvatarCacheHelper::safeSegment(userKey) + QLatin1Char('_');
    const QString kept = absolute(keptPath);
    const QDir folder(AvatarCacheHelper::cacheDirectory());
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().startsWith(prefix) && entry.absoluteFilePath() != kept)
            QFile::remove(entry.absoluteFilePath());
    }
}

} // namespace

QString AvatarCacheHelper::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/avatar_cache");
}

QString AvatarCacheHelper::safeSegment(const QString &userKey)
{
    const QString segment = cleaned(userKey);
    if (segment.isEmpty())
        return kCurrent;
    // Cutting keeps the file name short; safeVersionSegment hashes a long text instead.
    return segment.left(kMaxSegment);
}

QString AvatarCacheHelper::safeVersionSegment(const QString &version, const QString &sourcePath)
{
    const QString text = version.trimmed().isEmpty() ? fallbackCacheKey(sourcePath) : version;
    const QString segment = cleaned(text);
    if (segment.isEmpty())
        return kCurrent;
    // A long segment is named by the version exactly as the caller passed it (a blank one included), so one
    // version always gives one file name whatever source file it came with.
    if (segment.size() > kMaxSegment)
        return stableHash(version);
    return segment;
}

QCoro::Task<QString> AvatarCacheHelper::persistLocalAvatarPreview(QString sourcePath, QString userKey, QString version)
{
    const QString source = sourcePath.trimmed();
    const QString user = userKey.trimmed();
    if (source.isEmpty() || user.isEmpty() || !QFileInfo(source).isFile())
        co_return QString();

    const QString folder = cacheDirectory();
    if (!QDir().mkpath(folder)) {
        qCWarning(lcAvatarCache) << "avatar folder not created";
        co_return QString();
    }
    const QString target = folder + QStringLiteral("/avatar_") + safeSegment(user) + QLatin1Char('_')
                           + safeVersionSegment(version, source) + extensionOf(source);
    // The source may already be the target, when an earlier copy is passed in again; removing the
    // target would then destroy the picture. Otherwise the target has to go first, because
    // QFile::copy does not overwrite.
    if (absolute(source) != absolute(target)) {
        if (QFile::exists(target) && !QFile::remove(target))
            co_return QString();
        if (!QFile::copy(source, target)) {
            qCWarning(lcAvatarCache) << "avatar copy failed";
            co_return QString();
        }
    }
    // Only after the copy has succeeded: a failure above leaves the older copies alone, and the
    // source may itself be one of them.
    pruneStaleFiles(user, target);
    co_return target;
}

QCoro::Task<void> AvatarCacheHelper::deleteCachedAvatar(QString path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // Only copies this helper made: a path read back from a user record must not delete anything else.
    const QFileInfo file(trimmed);
    // Only files directly in the folder match, not those in a subfolder. A path where nothing
    // exists is passed over without a log line.
    if (file.isFile() && file.absoluteDir() == QDir(cacheDirectory()))
        QFile::remove(file.absoluteFilePath());
    else if (file.exists())
        qCInfo(lcAvatarCache) << "not an avatar copy, left alone";
}
