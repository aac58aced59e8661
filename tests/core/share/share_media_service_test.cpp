// Sharing on the desktop: clipboard and file manager instead of a share sheet, the album as the Pictures
// folder, image sources downloaded or taken from the allowed local folders only; WeChat never available.
#include "core/share/share_media_service.h"
#include "core/share/wechat_share_service.h"

#include "core/network/http_client_error.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The real clipboard (in-process under the offscreen platform), no file manager, a Pictures folder of its own.
class RecordingDesktop : public ShareDesktopServices
{
public:
    // Only notes the folder and reports success, so a test can check which folders would have been
    // shown without opening a window.
    bool revealFolder(const QString &folder) override
    {
        revealed << folder;
        return true;
    }
    // Read at each call, so a test can change the folder after the service has been built.
    QString picturesFolder() const override { return pictures; }

    QStringList revealed;
    QString pictures;
};

// A small but valid PNG. Repeated calls give the same bytes, so tests compare a saved or
// downloaded image with a fresh call.
QByteArray pngBytes()
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives every test its own folder, backend, desktop and service. The clipboard belongs to the
// process and carries over, so a test has to put something there before it reads it. The desktop
// is declared before the service because the service is constructed from it.
class ShareMediaServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set; the folder does not exist yet, so a successful album save also
        // shows that the service creates it.
        desktop->pictures = dir.filePath(QStringLiteral("Pictures"));
        backend.start();
        TestBackend::Response png;
        png.body = pngBytes().toStdString();
        png.contentType = "image/png";
        backend.on("GET", "/img/poster.png", png);
        // An answer without a body and a 404 are served separately because they end differently:
        // the first counts as no image, the second throws HttpClientError.
        TestBackend::Response empty;
        empty.contentType = "image/jpeg";
        backend.on("GET", "/img/empty", empty);
        backend.on("GET", "/img/missing.png", TestBackend::json("{}", 404));
    }

    // Writes a file into the test's folder and returns its full path; the same name again
    // overwrites it. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString localFile(const QString &name, const QByteArray &bytes = pngBytes())
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString url(const char *path) const { return backend.baseUrl() + QLatin1String(path); }
    // Turns a ShareMediaException into its message, so that the reason can be compared and not
    // just the type. Other exceptions pass through and fail the test, and the fixed text at the
    // end shows a call that did not throw.
    template<typename Call>
    QString failureOf(Call call)
    {
        try {
            call();
        } catch (const ShareMediaException &error) {
            return error.message();
        }
        return QStringLiteral("(no failure)");
    }

    QTemporaryDir dir; // under the temporary folder, so its files are allowed sources
    TestBackend backend;
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    StubShareMediaService service{desktop};
};

} // namespace

TEST(ShareMediaRules, TextSubjectAndDownloadExtension)
{
    // Both \r\n and a lone \r become \n, and blanks before a break and around the whole text go.
    // Text of nothing but blanks and breaks ends up empty.
    EXPECT_EQ(StubShareMediaService::normalizeShareText(QStringLiteral("  one\r\ntwo  \t\rthree \n")),
              QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(StubShareMediaService::normalizeShareText(QStringLiteral(" \n\r\n  \t")), QString());
    // The subject is the first line that is not blank, cut to 60 characters, so 61 give 60. Blank
    // text gives no subject at all, which differs from an empty one.
    EXPECT_EQ(StubShareMediaService::shareSubject(QStringLiteral("\n \nthird line\nfourth")), QStringLiteral("third line"));
    EXPECT_EQ(StubShareMediaService::shareSubject(QString(61, QLatin1Char('x'))), QString(60, QLatin1Char('x')));
    EXPECT_FALSE(StubShareMediaService::shareSubject(QStringLiteral(" \n ")).has_value());

    // The extension comes from the last path segment, before any query or fragment. The dot in the
    // folder "a.b" therefore does not count, and a name without a usable extension gets .jpg.
    const struct {
        const char *address;
        const char *extension;
    } cases[] = {
        {"https://cdn.example.com/a/b/photo", ".jpg"},
        {"https://cdn.example.com/a/poster.png?imageView2/2/w/300", ".png"},
        {"https://cdn.example.com/a.b/noext", ".jpg"},
        {"https://cdn.example.com/x/evil.\\..\\..\\name", ".jpg"}, // never a path of its own
        {"https://cdn.example.com/x/y.webp", ".webp"},
        {"https://cdn.example.com/x/y.png?x=1#f", ".png"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StubShareMediaService::downloadExtension(QString::fromLatin1(c.address)), QLatin1String(c.extension))
            << c.address;
}

TEST_F(ShareMediaServiceTest, TextsGoToTheClipboardForNoShareSheetExists)
{
    EXPECT_EQ(failureOf([&] { runTask(service.shareTextWithFallback(QStringLiteral(" \r\n "))); }),
              ShareMediaException::textEmpty);
    // Plain sharing has no fallback and fails even for good text; only shareTextWithFallback turns
    // to the clipboard.
    EXPECT_EQ(failureOf([&] { runTask(service.shareText(QStringLiteral("hello"))); }),
              ShareMediaException::shareUnavailable);

    // False tells the caller that the text was copied and not shared. The copy is the normalised
    // text, with the blanks at the line ends gone.
    EXPECT_FALSE(runTask(service.shareTextWithFallback(QStringLiteral("店铺 A  \r\n零售价：¥100\r来自Quindaroz小店 "))));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("店铺 A\n零售价：¥100\n来自Quindaroz小店"));
    // Copying, unlike sharing, leaves the text as it is, outer blanks included.
    runTask(service.copyText(QStringLiteral(" as is ")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral(" as is "));
    EXPECT_TRUE(desktop->revealed.isEmpty());
}

TEST_F(ShareMediaServiceTest, SharedImagesAreOnTheClipboardAndTheirFolderIsShown)
{
    const QString local = localFile(QStringLiteral("capture.png"));
    // Of these six sources two remain: the empty download, the blank entry and the missing file
    // are skipped, and the second mention of the local file is dropped. Unusable sources do not
    // fail the call as long as one image is left.
    runTask(service.shareImages({url("/img/empty"), local, QStringLiteral("  "), dir.filePath(QStringLiteral("gone.png")),
                                 local, url("/img/poster.png")},
                                QStringLiteral(" 小店海报 ")));
    // The clipboard owns this object and replaces it with the next copy, so everything read from
    // it has to come before the next share.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QList<QUrl> urls = data->urls();
    ASSERT_EQ(urls.size(), 2) << "each file once, the empty download and the missing file skipped";
    EXPECT_EQ(urls.at(0).toLocalFile(), QFileInfo(local).absoluteFilePath());
    const QFileInfo downloaded(urls.at(1).toLocalFile());
    // A download is stored in the temporary folder under a generated name, keeping only the
    // extension from its address.
    EXPECT_TRUE(downloaded.fileName().startsWith(QLatin1String("share_media_"))) << downloaded.fileName().toStdString();
    EXPECT_EQ(downloaded.suffix(), QStringLiteral("png"));
    EXPECT_EQ(downloaded.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_EQ(data->text(), QStringLiteral("小店海报"));
    // Only the folder of the first file is shown, although the two files lie in different folders.
    EXPECT_EQ(desktop->revealed, QStringList{QFileInfo(local).absolutePath()});
    // The clipboard holds just the path, so the service leaves the downloaded file in place and
    // the test removes it.
    QFile::remove(downloaded.absoluteFilePath());

    // One image also goes as image data, so that it can be pasted into a chat window.
    runTask(service.shareImage(local));
    EXPECT_FALSE(qvariant_cast<QImage>(QGuiApplication::clipboard()->mimeData()->imageData()).isNull());

    // With no usable source left, the call fails instead of putting an empty list on the
    // clipboard.
    EXPECT_EQ(failureOf([&] { runTask(service.shareImages({url("/img/empty"), dir.filePath(QStringLiteral("gone.png"))})); }),
              ShareMediaException::imageNotFound);
    // A failed request is not treated as a missing image: the HTTP error reaches the caller
    // unchanged.
    EXPECT_THROW(runTask(service.shareImage(url("/img/missing.png"))), HttpClientError);
    // A local path outside the application's cache and temporary folders is no source (whether it exists or not).
    EXPECT_EQ(failureOf([&] { runTask(service.shareImage(QStringLiteral("/etc/hostname"))); }),
              ShareMediaException::imageNotFound);
}

TEST_F(ShareMediaServiceTest, AlbumSaveCopiesUnderAFreeNameAndSaysWhere)
{
    const QString local = localFile(QStringLiteral("receipt.png"));
    const QString first = runTask(service.saveImageToAlbum(local));
    // Saving the same file again does not overwrite the first copy; a number goes before the
    // extension, giving receipt_1.png.
    const QString second = runTask(service.saveImageToAlbum(local));
    EXPECT_EQ(first, QDir(desktop->pictures).filePath(QStringLiteral("receipt.png")));
    EXPECT_EQ(second, QDir(desktop->pictures).filePath(QStringLiteral("receipt_1.png")));
    QFile saved(first);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), pngBytes());
    // The source is copied, not moved.
    EXPECT_TRUE(QFileInfo::exists(local));

    const QString fromWeb = runTask(service.saveImageToAlbum(url("/img/poster.png")));
    EXPECT_EQ(QFileInfo(fromWeb).absolutePath(), QFileInfo(desktop->pictures).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(fromWeb).fileName().startsWith(QLatin1String("share_media_")));

    const QString missing = dir.filePath(QStringLiteral("gone.png"));
    // The album save adds the path to the message, whereas the share calls above give the bare
    // text.
    EXPECT_EQ(failureOf([&] { runTask(service.saveImageToAlbum(missing)); }),
              ShareMediaException::imageNotFound + QStringLiteral(": ") + missing);
    // An empty path stands for a desktop without a pictures folder. This comes last because no
    // later save in the test could succeed.
    desktop->pictures.clear();
    EXPECT_EQ(failureOf([&] { runTask(service.saveImageToAlbum(local)); }), ShareMediaException::saveFailed);
    EXPECT_TRUE(desktop->revealed.isEmpty()) << "the album save shows no folder";
}

TEST_F(ShareMediaServiceTest, SharedFileIsOnTheClipboardWithItsSubject)
{
    // Two bytes are enough, since the file goes to the clipboard as a path and its content is not
    // checked against the type.
    const QString sheet = localFile(QStringLiteral("库存导出.xlsx"), "PK");
    runTask(service.shareFile(sheet, QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
                              QStringLiteral("库存导出.xlsx")));
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first().toLocalFile(), QFileInfo(sheet).absoluteFilePath());
    EXPECT_EQ(data->text(), QStringLiteral("库存导出.xlsx"));
    EXPECT_EQ(desktop->revealed.size(), 1);
    // Type and subject may be left out. A missing file has its own message, different from the one
    // for a missing image.
    EXPECT_EQ(failureOf([&] { runTask(service.shareFile(dir.filePath(QStringLiteral("none.xlsx")))); }),
              ShareMediaException::fileNotFound);
}

TEST_F(ShareMediaServiceTest, WechatIsNeverAvailableButImageBytesResolve)
{
    EXPECT_FALSE(WechatShareService::isAvailable());
    // An unavailable share answers false and does not throw, even for a blank image address, so
    // callers need no error handling for this case.
    EXPECT_FALSE(runTask(WechatShareService::shareImageToSession(url("/img/poster.png"), QStringLiteral("d"), QStringLiteral("t"))));
    EXPECT_FALSE(runTask(WechatShareService::shareImageToTimeline(QStringLiteral("  "), QStringLiteral("d"), QStringLiteral("t"))));
    EXPECT_FALSE(runTask(WechatShareService::shareMiniProgramToSession(
        QStringLiteral("d"), QStringLiteral("pkg-entry/product-detail/product-detail?targetUserId=7"), pngBytes(),
        QStringLiteral("t"))));
    // Has to be checked before the lines below, which do send requests.
    EXPECT_EQ(backend.requests().size(), 0u) << "nothing is downloaded for a share that cannot happen";

    EXPECT_EQ(runTask(WechatShareService::resolveImageBytes(url("/img/poster.png"))).value_or(QByteArray()), pngBytes());
    // An empty download gives no value, so a caller need not test for empty bytes as well.
    EXPECT_FALSE(runTask(WechatShareService::resolveImageBytes(url("/img/empty"))).has_value());
    const QString local = localFile(QStringLiteral("thumb.png"));
    EXPECT_EQ(runTask(WechatShareService::resolveImageBytes(local)).value_or(QByteArray()), pngBytes());
    // The scheme test is case-sensitive: a capitalised address is a local path, and there is no such file.
    EXPECT_FALSE(runTask(WechatShareService::resolveImageBytes(url("/img/poster.png").replace(0, 4, QStringLiteral("HTTP")))).has_value());
}
