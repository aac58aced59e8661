// A local copy of the avatar the user has just picked, so that the profile screens show it at once, before and
// while it is uploaded. One file per user in <app-support>/avatar_cache, named
// "avatar_<user>_<version><extension>"; keeping a new copy removes the user's older ones. No operation throws.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class AvatarCacheHelper
{
public:
    AvatarCacheHelper() = delete;

    // Copies an existing local image into the avatar folder and answers the new path; "" when the path or the
    // user key is blank, the source is missing, or anything fails.
    static QCoro::Task<QString> persistLocalAvatarPreview(QString sourcePath, QString userKey, QString version);
    // Deletes the avatar copy at the trimmed path when it exists; files outside the avatar folder are left
    // alone. Failures are ignored.
    static QCoro::Task<void> deleteCachedAvatar(QString path);

    static QString cacheDirectory();
    // File-name segments: lower-case letters and digits, other runs as one "_", at most 48 characters.
    static QString safeSegment(const QString &userKey);
    static QString safeVersionSegment(const QString &version, const QString &sourcePath);
};
