// Sharing on the desktop, with nothing sent to any third party: the system share sheet of a phone becomes the
// clipboard plus the file manager. Sharing images or a file puts the files (and any text) on the clipboard and
// opens their folder in the file manager; saving to the album copies the picture into the user's Pictures
// folder under a name of its own, never overwriting, and answers where it went. A desktop has no share sheet
// for texts: shareText fails with "System share is unavailable", and shareTextWithFallback copies the text and
// answers false, which is what its callers take as "copied instead".
//
// Image sources are web addresses (downloaded first into the temporary folder as "share_media_<ms>.<ext>")
// or local files inside the application's cache and temporary folders (isAllowedLocalImagePath); any other
// path counts as not found, so a record's address can never make the service copy an arbitrary file.
//
// The service shows nothing; it fails with ShareMediaException (or lets download and write failures pass),
// and the calling screen makes one sentence of it. Each screen creates its own instance; the service keeps no
// state but its download client and its desktop seam, and a running operation does not need the service
// object after it started.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// The failures the service raises itself; message() is one of the texts below, for logs and the error rules.
class ShareMediaException : public std::runtime_error
{
public:
    explicit ShareMediaException(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }

    static const QString textEmpty;        // "Share text is empty"
    static const QString imageNotFound;    // "Image source not found"
    static const QString shareUnavailable; // "System share is unavailable"
    static const QString saveFailed;       // "Save image failed"
    static const QString fileNotFound;     // "Share file not found"
};

// What the service asks of the desktop. The application's uses the system clipboard, the file manager
// (QDesktopServices::openUrl of the folder) and the Pictures location; tests replace it.
class ShareDesktopServices
{
public:
    virtual ~ShareDesktopServices() = default;
    virtual void copyText(const QString &text);
    // The files as file addresses, a single image also as image data, and `text` when not empty.
    virtual void copyFiles(const QStringList &paths, const QString &text);
    // Opens `folder` in the file manager; false when nothing could open it.
    virtual bool revealFolder(const QString &folder);
    virtual QString picturesFolder() const;
};

// Copies the existing local `file` into `folder` (made when missing) under the file's own name, or that name
// with "_1", "_2", ... before its extension when taken; never overwrites. The copy's path, or "" when the
// file is missing or the copy cannot be made.
QString copyIntoFolderUnderFreeName(const QString &file, const QString &folder);

class StubShareMediaService
{
public:
    // `desktop` null: the process's (the system's unless a test replaced it). Downloads use a client of the
    // service's own and end after 20 s.
    explicit StubShareMediaService(std::shared_ptr<ShareDesktopServices> desktop = {});

    // The desktop seam of services created without one (screens' tests record instead of using the clipboard
    // and the file manager); null restores the system's.
    static void setDefaultDesktopForTesting(std::shared_ptr<ShareDesktopServices> desktop);
    ~StubShareMediaService();

    // Fails with textEmpty, or with shareUnavailable (always, on the desktop).
    QCoro::Task<void> shareText(QString text);
    // True when a share sheet took the text; false when it was copied to the clipboard instead (always, on the
    // desktop). Fails with textEmpty before trying either.
    QCoro::Task<bool> shareTextWithFallback(QString text);
    // Puts the text, unchanged, on the clipboard.
    QCoro::Task<void> copyText(QString text);
    // Fails with imageNotFound when no source gives a file; download failures pass on.
    QCoro::Task<void> shareImages(QStringList sources, QString text = {});
    QCoro::Task<void> shareImage(QString source, QString text = {});
    // One existing local file (an export, a receipt picture) with its media type and subject; fails with
    // fileNotFound when there is no such file.
    QCoro::Task<void> shareFile(QString path, QString mimeType = {}, QString subject = {});
    // The path of the copy in the Pictures folder. Fails with "Image source not found: " + source, or with
    // saveFailed when the copy cannot be made.
    QCoro::Task<QString> saveImageToAlbum(QString source);

    // Line ends made LF, trailing blanks of every line dropped, the whole trimmed.
    static QString normalizeShareText(const QString &text);
    // The first non-empty trimmed line, cut to 60 characters; nullopt when there is none.
    static std::optional<QString> shareSubject(const QString &text);
    // ".png" for "https://h/a/b.png?imageView2/2/w/300" (the query and fragment cut off first); ".jpg" when
    // the last path part has no usable extension.
    static QString downloadExtension(const QString &address);

private:
    std::shared_ptr<ShareDesktopServices> m_desktop;
    std::shared_ptr<QNetworkAccessManager> m_http;
};
