/*
 * Decides whether a text that names a picture may be shown, and from where. Local paths are judged
 * by isAllowedLocalImagePath, which brings the file and each root to canonical form before it
 * compares them; resolveImageSource passes web addresses on and leaves other text to AppImageUrl.
 */
#include "core/images/local_image_path.h"

#include "core/images/app_image_url.h"
#include "core/images/network_image_file_cache.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace local_image_path {

constexpr Qt::CaseSensitivity pathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

bool isInside(const QString &canonicalFile, const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // The closing slash makes the match end at a folder border: with the root "/tmp/app", the file
    // "/tmp/app2/a.png" does not start with "/tmp/app/".
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return canonicalFile.startsWith(prefix, pathCase);
}

} // namespace local_image_path

QStringList allowedLocalImageRoots()
{
    QStringList roots;
    roots << QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
          << NetworkImageFileCache::cacheRootPath() << QDir::tempPath();
    // writableLocation gives an empty string when the platform offers no such folder.
    roots.removeAll(QString());
    return roots;
}

bool isAllowedLocalImagePath(const QString &path)
{
    return isAllowedLocalImagePath(path, allowedLocalImageRoots());
}

bool isAllowedLocalImagePath(const QString &path, const QStringList &roots)
{
    QString local = path.trimmed();
    if (local.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        local = QUrl(local).toLocalFile();
    if (local.isEmpty())
        return false;
    const QFileInfo info(local);
    if (!info.isAbsolute())
        return false;
    // The canonical path resolves "..", "." and every symbolic link; it is empty when the file is missing.
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return false;
    for (const QString &root : roots) {
        if (local_image_path::isInside(canonical, root))
            return true;
    }
    return false;
}

QString resolveImageSource(const QString &reference)
{
    const QString text = reference.trimmed();
    if (text.isEmpty())
        return {};
    if (text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://")))
        return text;
    const bool fileAddress = text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
    const QString localPath = fileAddress ? QUrl(text).toLocalFile() : text;
    // A "file:" address is settled here even when its file is missing, whereas an absolute path
    // that names no file, such as "/uploads/a.png", goes on to the media resolver.
    if (fileAddress || (QDir::isAbsolutePath(localPath) && QFileInfo::exists(localPath)))
        return isAllowedLocalImagePath(localPath) ? QFileInfo(localPath).absoluteFilePath() : QString();
    return AppImageUrl::resolveMediaUrl(text);
}
