/*
 * Turns image sources, files and texts into what a desktop can take: clipboard content, an opened
 * folder, or a copy in the Pictures folder. A source first goes through resolveImage, which
 * downloads a web address into the temporary folder or checks a local path, so the later steps
 * handle plain local files in either case. shareFiles then passes the files to the desktop seam,
 * while saveImageToAlbum copies one under a free name. Operations that wait for a download take
 * the service's shared pointers into locals first. Failures reach the caller as exceptions through
 * the returned task.
 */
#include "core/share/share_media_service.h"

#include "core/share/share_image_source.h"

#include <QClipboard>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcShareMedia, "qnz.share.media")

const QString ShareMediaException::textEmpty = QStringLiteral("Share text is empty");
const QString ShareMediaException::imageNotFound = QStringLiteral("Image source not found");
const QString ShareMediaException::shareUnavailable = QStringLiteral("System share is unavailable");
const QString ShareMediaException::saveFailed = QStringLiteral("Save image failed");
const QString ShareMediaException::fileNotFound = QStringLiteral("Share file not found");

// The text is stored as UTF-8, and message() reads it back as UTF-8, so a source with Chinese
// characters in its path survives the round trip.
ShareMediaException::ShareMediaException(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace share_media_service {

// A name in `folder` that no file has yet: `base` + `suffix`, else `base`_1 + `suffix`, and so on.
QString freeFileName(const QDir &folder, const QString &base, const QString &suffix)
{
    // With "photo.png" and "photo_1.png" present the answer is "photo_2.png". The name is found
    // free, not reserved, so a caller can still lose it to another program before writing.
    QString candidate = folder.filePath(base + suffix);
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = folder.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(suffix));
    return candidate;
}

// A downloaded picture, written whole into the temporary folder; nullopt when the address gave no data.
QCoro::Task<std::optional<QString>> downloadToTemporary(std::shared_ptr<QNetworkAccessManager> http, QString address)
{
    const QByteArray bytes = co_await downloadImageBytes(http, address);
    if (bytes.isEmpty())
        co_return std::nullopt;
    // The millisecond stamp alone may repeat; when a file with that stamp is already there,
    // freeFileName appends "_1".
    const QString base = QStringLiteral("share_media_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString target = freeFileName(QDir(QDir::tempPath()), base, StubShareMediaService::downloadExtension(address));
    // QSaveFile writes beside the target and moves the data there in commit(), so a full disk or a
    // short write leaves no half picture under the target name.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error("share image download could not be written");
    co_return target;
}

// The parameters are taken by value because they must outlive the suspension: a reference could
// dangle once the caller has gone on.
QCoro::Task<std::optional<QString>> resolveImage(std::shared_ptr<QNetworkAccessManager> http, QString source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    if (!isWebImageSource(trimmed))
        co_return allowedLocalImageFile(trimmed);
    co_return co_await downloadToTemporary(http, trimmed);
}

// Each source in order, one after another; missing ones skipped, each file once.
QCoro::Task<QStringList> resolveImages(std::shared_ptr<QNetworkAccessManager> http, QStringList sources)
{
    QStringList files;
    for (const QString &source : sources) {
        // A download that fails throws out of the loop and ends the whole list; just a source that
        // resolves to nothing is skipped.
        const std::optional<QString> file = co_await resolveImage(http, source);
        // Compared by resolved absolute path, so a local file given once as a path and once as a
        // "file:" address is listed once.
        if (file && !files.contains(*file))
            files << *file;
    }
    co_return files;
}

// The desktop's share of files: on the clipboard, and their folder opened in the file manager.
void shareFiles(ShareDesktopServices &desktop, const QStringList &files, const QString &text)
{
    // `files` must not be empty, since first() is taken below. The clipboard is filled first, so
    // the share still holds when no file manager opens; with files from several folders, the first
    // one's folder is shown.
    desktop.copyFiles(files, text);
    if (!desktop.revealFolder(QFileInfo(files.first()).absolutePath()))
        qCInfo(lcShareMedia) << "the file manager did not open; the files are on the clipboard";
}

} // namespace share_media_service

// ---- the desktop seam ------------------------------------------------------------------------------------

void ShareDesktopServices::copyText(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void ShareDesktopServices::copyFiles(const QStringList &paths, const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Created after the clipboard check because nothing owns it until setMimeData() below hands it
    // to the clipboard.
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    if (paths.size() == 1) {
        // A file that is no picture loads as a null image and goes out as a file address alone.
        const QImage image(paths.first());
        if (!image.isNull())
            data->setImageData(image);
    }
    if (!text.isEmpty())
        data->setText(text);
    clipboard->setMimeData(data);
}

bool ShareDesktopServices::revealFolder(const QString &folder)
{
    // Built with fromLocalFile so that a "#" or "%" in the folder's name is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

QString ShareDesktopServices::picturesFolder() const
{
    // May be empty when the system names no such place; copyIntoFolderUnderFreeName then gives ""
    // and the save ends in saveFailed.
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

// ---- the service -----------------------------------------------------------------------------------------

namespace share_media_service {

// Handed out by reference so that the setter below can replace it; null means that no test has set
// one.
std::shared_ptr<ShareDesktopServices> &defaultDesktop()
{
    static std::shared_ptr<ShareDesktopServices> desktop;
    return desktop;
}

} // namespace share_media_service

void StubShareMediaService::setDefaultDesktopForTesting(std::shared_ptr<ShareDesktopServices> desktop)
{
    // Reaches services created from now on; an existing one keeps the pointer its constructor
    // took.
    share_media_service::defaultDesktop() = std::move(desktop);
}

// The order of choice is the argument, then the test's default, then a new system one. m_desktop
// is therefore set in every case, and the methods use it without a null check.
StubShareMediaService::StubShareMediaService(std::shared_ptr<ShareDesktopServices> desktop)
    : m_desktop(desktop                                     ? std::move(desktop)
                : share_media_service::defaultDesktop() ? share_media_service::defaultDesktop()
                                                        : std::make_shared<ShareDesktopServices>())
    , m_http(std::make_shared<QNetworkAccessManager>())
{
}

StubShareMediaService::~StubShareMediaService() = default;

QString StubShareMediaService::normalizeShareText(const QString &text)
{
    QString unified = text;
    // Pairs must go before single CRs, or "a\r\nb" would become "a\n\nb" with an extra blank line.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = unified.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        line.truncate(end);
    }
    // "  a  \r\n  b \r" becomes the lines "  a", "  b" and "", and then "a\n  b": the final trim
    // takes the first line's indent, but later lines keep theirs.
    return lines.join(QLatin1Char('\n')).trimmed();
}

std::optional<QString> StubShareMediaService::shareSubject(const QString &text)
{
    // For "\n  Hello \nworld" the blank first line is passed over and "Hello" is the answer.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.left(60);
    }
    return std::nullopt;
}

QString StubShareMediaService::downloadExtension(const QString &address)
{
    // The query goes first: image styles such as "?imageView2/2/w/300" carry slashes of their own.
    QString path = address;
    const qsizetype query = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (query >= 0)
        path.truncate(query);
    const QString last = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QStringLiteral(".jpg");
    // The extension becomes part of a file name: only letters and digits, so that no address can name
    // another folder or a device.
    const QString extension = last.mid(dot + 1);
    // "a.PNG" keeps its case as ".PNG" and "a.tar.gz" gives ".gz"; a name ending in a dot leaves
    // an empty extension, which fails the pattern and falls back to ".jpg".
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return plain.match(extension).hasMatch() ? QLatin1Char('.') + extension : QStringLiteral(".jpg");
}

QCoro::Task<void> StubShareMediaService::shareText(QString text)
{
    if (normalizeShareText(text).isEmpty())
        throw ShareMediaException(ShareMediaException::textEmpty);
    throw ShareMediaException(ShareMediaException::shareUnavailable);
    // Not reached, but a co_return is what makes this function a coroutine, so the exceptions
    // above arrive when the task is awaited and not at the call.
    co_return;
}

QCoro::Task<bool> StubShareMediaService::shareTextWithFallback(QString text)
{
    const QString normalized = normalizeShareText(text);
    // Thrown outside the try block, so an empty text reaches the caller and is not swallowed by
    // the fallback.
    if (normalized.isEmpty())
        throw ShareMediaException(ShareMediaException::textEmpty);
    const std::shared_ptr<ShareDesktopServices> desktop = m_desktop;
    try {
        co_await shareText(normalized);
        co_return true;
    } catch (...) {
    }
    // Reached when shareText threw, whatever the reason.
    desktop->copyText(normalized);
    co_return false;
}

QCoro::Task<void> StubShareMediaService::copyText(QString text)
{
    m_desktop->copyText(text);
    co_return;
}

QCoro::Task<void> StubShareMediaService::shareImages(QStringList sources, QString text)
{
    // The service may be destroyed while a download runs; these copies keep the desktop and the
    // download client alive until the coroutine ends.
    const std::shared_ptr<ShareDesktopServices> desktop = m_desktop;
    const std::shared_ptr<QNetworkAccessManager> http = m_http;
    const QStringList files = co_await share_media_service::resolveImages(http, sources);
    if (files.isEmpty())
        throw ShareMediaException(ShareMediaException::imageNotFound);
    share_media_service::shareFiles(*desktop, files, normalizeShareText(text));
}

QCoro::Task<void> StubShareMediaService::shareImage(QString source, QString text)
{
    QStringList sources{source};
    co_await shareImages(sources, text);
}

QCoro::Task<void> StubShareMediaService::shareFile(QString path, QString mimeType, QString subject)
{
    const QFileInfo file(path.trimmed());
    if (path.trimmed().isEmpty() || !file.isFile())
        throw ShareMediaException(ShareMediaException::fileNotFound);
    // The media type goes no further than this log line; the subject travels as the clipboard
    // text.
    qCInfo(lcShareMedia).noquote() << "sharing a file of type" << (mimeType.isEmpty() ? QStringLiteral("?") : mimeType);
    share_media_service::shareFiles(*m_desktop, {file.absoluteFilePath()}, subject.trimmed());
    co_return;
}

QCoro::Task<QString> StubShareMediaService::saveImageToAlbum(QString source)
{
    const std::shared_ptr<ShareDesktopServices> desktop = m_desktop;
    const std::shared_ptr<QNetworkAccessManager> http = m_http;
    const std::optional<QString> file = co_await share_media_service::resolveImage(http, source);
    if (!file)
        throw ShareMediaException(ShareMediaException::imageNotFound + QStringLiteral(": ") + source);
    // A downloaded picture keeps its temporary "share_media_<ms>" name in the album, as the copy
    // takes the local file's name.
    const QString saved = copyIntoFolderUnderFreeName(*file, desktop->picturesFolder());
    if (saved.isEmpty())
        throw ShareMediaException(ShareMediaException::saveFailed);
    co_return saved;
}

QString copyIntoFolderUnderFreeName(const QString &file, const QString &folder)
{
    const QFileInfo info(file);
    if (!info.isFile() || folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    // Only the local file's own name is used, never a part of an address.
    const QString base = info.completeBaseName().isEmpty() ? QStringLiteral("image") : info.completeBaseName();
    // "a.tar.gz" splits into "a.tar" and ".gz", so a taken name becomes "a.tar_1.gz"; a file
    // called ".png" has no base and becomes "image.png".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // QFile::copy never overwrites: a name taken meanwhile just moves on to the next one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The name is looked up anew in each round, because a failed copy may mean that the last
        // one has just been taken.
        const QString target = share_media_service::freeFileName(QDir(folder), base, suffix);
        if (QFile::copy(info.absoluteFilePath(), target))
            return target;
    }
    // Five failed copies end here too, so a full or read-only folder cannot keep the loop running.
    return {};
}
