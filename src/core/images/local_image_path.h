// Which local files a path from outside (a route argument, a stored record, a share source) may name when it
// is read as an image: only files inside the application's cache folders and the temporary folder. Paths are
// compared in canonical form, so neither ".." nor a symbolic link leads out of those folders.
#pragma once

#include <QString>
#include <QStringList>

// The folders whose files may be read: the cache location, the image disk cache and the temporary folder.
QStringList allowedLocalImageRoots();

// True only for an existing regular file whose canonical path lies inside one of `roots` (by default
// allowedLocalImageRoots()). Relative paths, missing files and folders are refused; "file://" addresses are
// read as their local path.
bool isAllowedLocalImagePath(const QString &path);
bool isAllowedLocalImagePath(const QString &path, const QStringList &roots);

// Where a picture named by a record, a route argument or another screen is shown from: a web address
// ("http://" or "https://") as it stands; a "file:" address, or an absolute path naming a file that exists, only
// where isAllowedLocalImagePath allows it (as its absolute path), else nothing; any other text as the media
// address it stands for (AppImageUrl::resolveMediaUrl: "/uploads/..." on the backend, object keys on the image
// host). Empty when it names nothing that may be shown. It looks at the path; it opens nothing.
QString resolveImageSource(const QString &reference);
