/*
 * Checks how picture addresses are built and changed. Raw values from records are resolved to full
 * addresses, display addresses on a CDN host get an image style in the query, and previews lose it
 * again. Which hosts count as CDN depends on the build's image host and on the domains in
 * AppStorage, so many tests change the store and ask again. The last tests replace the image host
 * or the backend with a local one and put the build's address back.
 */
#include "core/images/app_image_url.h"

#include "core/storage/app_storage_keys.h"
#include "core/storage/storage_fixture.h"

namespace {

class AppImageUrlTest : public StorageTest
{
protected:
    // Expected values are built from the code's own host and styles, so the tests hold for a build
    // with another image host.
    static QString cdnHost() { return AppImageUrl::hostOf(AppImageUrl::imageHostAddress()); }
    static QString thumb() { return AppImageUrl::styleOf(AppQiniuImageVariant::thumb); }
    static QString large() { return AppImageUrl::styleOf(AppQiniuImageVariant::large); }
    // A missing key and an empty value look the same here. Tests that need to tell them apart ask
    // has_value() themselves.
    static QString stored(QLatin1StringView key) { return AppStorage::getString(QString(key)).value_or(QString()); }
};

} // namespace

TEST_F(AppImageUrlTest, ImageHostIsAnHttpsAddressEndingInSlash)
{
    const QString host = AppImageUrl::imageHostAddress();
    EXPECT_TRUE(host.startsWith(QLatin1String("https://"))) << host.toStdString();
    EXPECT_TRUE(host.endsWith(QLatin1Char('/')));
    EXPECT_FALSE(cdnHost().isEmpty());
    EXPECT_EQ(AppImageUrl::bridgeMarker().size(), 16);
}

TEST_F(AppImageUrlTest, DisplayUrlStylesOnlyCdnAddresses)
{
    // Example: a CDN address with the query "<thumb style>&v=2", asked for as large, first loses
    // the thumb style, keeps v=2 and then gets the large style, giving "?v=2&<large style>".
    // Blanks are trimmed and http becomes https before that.
    const QString cdn = cdnHost();
    struct Case {
        QString url;
        AppQiniuImageVariant variant;
        QString expected;
    };
    const Case cases[] = {
        {QString(), AppQiniuImageVariant::thumb, QString()},
        {QStringLiteral("   "), AppQiniuImageVariant::thumb, QString()},
        {QStringLiteral(" http://") + cdn + QStringLiteral("/a/b.jpg "), AppQiniuImageVariant::thumb,
         QStringLiteral("https://") + cdn + QStringLiteral("/a/b.jpg?") + thumb()},
        // The old style goes, the kept parameter stays, the new style comes last.
        {QStringLiteral("https://") + cdn + QStringLiteral("/a.jpg?") + thumb() + QStringLiteral("&v=2"),
         AppQiniuImageVariant::large, QStringLiteral("https://") + cdn + QStringLiteral("/a.jpg?v=2&") + large()},
        // Upper-case host and a port are still the CDN host.
        {QStringLiteral("https://") + cdn.toUpper() + QStringLiteral(":8443/x.png"), AppQiniuImageVariant::medium,
         QStringLiteral("https://") + cdn.toUpper() + QStringLiteral(":8443/x.png?")
             + AppImageUrl::styleOf(AppQiniuImageVariant::medium)},
        // Outside the CDN: only normalised, the query untouched.
        {QStringLiteral("http://other.example.com/a.jpg?imageView2/1/w/10&x=1"), AppQiniuImageVariant::thumb,
         QStringLiteral("https://other.example.com/a.jpg?imageView2/1/w/10&x=1")},
    };
    // Compared as std::string so that a failure prints readable text.
    for (const Case &c : cases)
        EXPECT_EQ(AppImageUrl::displayUrl(c.url, c.variant).toStdString(), c.expected.toStdString());
}

// The other tests take the style from styleOf on the expected side as well, so a changed style
// text would pass there. Here the texts themselves are fixed.
TEST_F(AppImageUrlTest, StyleTable)
{
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::thumb), QStringLiteral("imageView2/1/w/320/h/320/q/80"));
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::inventoryCard),
              QStringLiteral("imageView2/1/w/300/h/400/q/80"));
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::shopCard), QStringLiteral("imageView2/1/w/360/h/480/q/80"));
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::medium), QStringLiteral("imageView2/1/w/900/h/900/q/85"));
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::large), QStringLiteral("imageView2/2/w/1200/q/88"));
    EXPECT_EQ(AppImageUrl::styleOf(AppQiniuImageVariant::uploadThumb),
              QStringLiteral("imageView2/1/w/1200/h/1200/q/85"));
}

// A style is removed wherever it stands in the query, together with the separators it leaves over:
// "v=1&&<style>" becomes "v=1". Without a style the query stays as it was, even with its "&&", and
// a path segment named imageView2 is not a style.
TEST_F(AppImageUrlTest, PreviewUrlStripsEveryStyle)
{
    struct Case {
        QString url;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("https://h/a.jpg?imageView2/1/w/320/h/320/q/80"), QStringLiteral("https://h/a.jpg")},
        {QStringLiteral("https://h/a.jpg?v=1&&imageView2/2/w/1200/q/88"), QStringLiteral("https://h/a.jpg?v=1")},
        {QStringLiteral("https://h/a.jpg?imageView2/2/w/1&v=1&imageView2/1/w/2"),
         QStringLiteral("https://h/a.jpg?v=1")},
        {QStringLiteral("  http://h/a.jpg?x=1&&y=2  "), QStringLiteral("https://h/a.jpg?x=1&&y=2")},
        {QStringLiteral("https://h/imageView2/a.jpg"), QStringLiteral("https://h/imageView2/a.jpg")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppImageUrl::previewUrl(c.url).toStdString(), c.expected.toStdString());
}

TEST_F(AppImageUrlTest, NormalizeHttpsRewritesOnlyLowerCaseHttp)
{
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral(" http://a/b ")), QStringLiteral("https://a/b"));
    // The scheme is compared case by case, so an upper-case one passes through unchanged.
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("HTTP://a/b")), QStringLiteral("HTTP://a/b"));
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("https://a/b")), QStringLiteral("https://a/b"));
}

TEST_F(AppImageUrlTest, ResolveMediaUrl)
{
    const QString host = AppImageUrl::imageHostAddress();
    // The result is always HTTPS-normalised, the backend base address too.
    const QString base = AppImageUrl::normalizeHttps(AppImageUrl::backendBaseAddress());
    const QString marker = AppImageUrl::bridgeMarker();
    struct Case {
        QString raw;
        QString expected;
    };
    // In the two marker rows the text up to and including the marker is dropped and the rest is
    // resolved afresh: "2024/k.png" lands on the image host. The rest "//uploads/p.png" is a
    // backend path with one slash, not an address without a scheme like "//cdn.example.com/a.jpg".
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("  NuLL "), QString()},
        {QStringLiteral("undefined"), QString()},
        {QStringLiteral("https://x/undefined.jpg"), QString()},
        {QStringLiteral("[]"), QString()},
        {QStringLiteral("http://tmp"), QString()},
        {QStringLiteral("HTTP://TMP/"), QString()},
        {QStringLiteral("http://tmp/a.jpg"), QStringLiteral("https://tmp/a.jpg")},
        {QStringLiteral("//cdn.example.com/a.jpg"), QStringLiteral("https://cdn.example.com/a.jpg")},
        {QStringLiteral("/uploads/a.jpg"), base + QStringLiteral("/uploads/a.jpg")},
        {QStringLiteral("2024/05/a.jpg"), host + QStringLiteral("2024/05/a.jpg")},
        {QStringLiteral("a.jpg"), base + QStringLiteral("/a.jpg")},
        {QStringLiteral("my photo/a.jpg"), base + QStringLiteral("/my photo/a.jpg")},
        {QStringLiteral("https://x/a.jpg?imageView2/1/w/320/h/320/q/80"), QStringLiteral("https://x/a.jpg")},
        {QStringLiteral("wxfile://tmp") + marker + QStringLiteral("//uploads/p.png"),
         base + QStringLiteral("/uploads/p.png")},
        {QStringLiteral("https://web.example.com") + marker + QStringLiteral("2024/k.png"),
         host + QStringLiteral("2024/k.png")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AppImageUrl::resolveMediaUrl(c.raw).toStdString(), c.expected.toStdString()) << c.raw.toStdString();
}

TEST_F(AppImageUrlTest, RememberedDomainsJoinTheCdnHostSet)
{
    const QString address = QStringLiteral("https://cdn2.example.com/a.jpg");
    // Asked before the domain is remembered, so the later yes is known to come from the store.
    EXPECT_FALSE(AppImageUrl::isQiniuUrl(address));

    // The address is cut down to its host in lower case before it is stored, so comparing hosts
    // does not depend on how it was written.
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("https://CDN2.example.com/")));
    EXPECT_EQ(stored(StorageKeys::qiniuCdnDomain), QStringLiteral("cdn2.example.com"));
    // The list starts with the build's own host and gets the new one appended, so remembering a
    // domain does not push out the known one.
    EXPECT_EQ(stored(StorageKeys::qiniuCdnDomains), cdnHost() + QStringLiteral(",cdn2.example.com"));
    EXPECT_TRUE(AppImageUrl::isQiniuUrl(address));
    EXPECT_EQ(AppImageUrl::displayUrl(address), address + QLatin1Char('?') + thumb());
}

TEST_F(AppImageUrlTest, EmptyOrUnparsableDomainStoresNothing)
{
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("   ")));
    // An unclosed bracket leaves no host to read.
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("https://[bad")));
    // The keys must be absent, not merely empty: a bad domain leaves no trace in the store.
    EXPECT_FALSE(AppStorage::getString(QString(StorageKeys::qiniuCdnDomain)).has_value());
    EXPECT_FALSE(AppStorage::getString(QString(StorageKeys::qiniuCdnDomains)).has_value());
}

TEST_F(AppImageUrlTest, StoredListSplitsAtCommasSemicolonsAndBlanks)
{
    // The first separator is the full-width comma, the second a semicolon followed by a blank;
    // both must split.
    runTask(AppStorage::setString(QString(StorageKeys::qiniuCdnDomains),
                                  QStringLiteral("a.example.com，b.example.com; c.example.com")));
    for (const char *host : {"a.example.com", "b.example.com", "c.example.com"})
        EXPECT_TRUE(AppImageUrl::isQiniuUrl(QStringLiteral("https://%1/x.jpg").arg(QLatin1String(host)))) << host;
    // A host that is not in the list, so a test that accepts anything would fail.
    EXPECT_FALSE(AppImageUrl::isQiniuUrl(QStringLiteral("https://d.example.com/x.jpg")));
}

TEST_F(AppImageUrlTest, CdnHostsFollowEveryChangeOfTheStore)
{
    // The hosts are derived once and kept: each change of the stored domains must still count at once.
    const QString address = QStringLiteral("https://cdn3.example.com/a.jpg");
    // The address is already https and free of blanks, so the display address can differ from it
    // only by an added style, which means the host counted as CDN.
    const auto styled = [&] { return AppImageUrl::displayUrl(address) != address; };
    // This first call also derives the host set. Without it the changes below would not show
    // whether a kept set is renewed.
    EXPECT_FALSE(styled());

    runTask(AppStorage::setString(QString(StorageKeys::qiniuCdnDomain), QStringLiteral("cdn3.example.com")));
    EXPECT_TRUE(styled());
    // Replacing the single domain must drop the old host as well as add the new one.
    runTask(AppStorage::setString(QString(StorageKeys::qiniuCdnDomain), QStringLiteral("cdn4.example.com")));
    EXPECT_FALSE(styled());
    // The list key counts by itself: the single domain is still cdn4 here.
    runTask(AppStorage::setString(QString(StorageKeys::qiniuCdnDomains), QStringLiteral("x.example.com,cdn3.example.com")));
    EXPECT_TRUE(styled());
    runTask(AppStorage::remove(QString(StorageKeys::qiniuCdnDomains)));
    EXPECT_FALSE(styled());

    // A raw value put into the store, and a store opened again on a file that holds the domain.
    AppStorage::setRawValueForTesting(QString(StorageKeys::qiniuCdnDomain), QStringLiteral("cdn3.example.com"));
    EXPECT_TRUE(styled());
    runTask(AppStorage::setString(QString(StorageKeys::qiniuCdnDomain), QString()));
    EXPECT_FALSE(styled());
    reopenWithFile(QByteArrayLiteral("[General]\nqiniu_cdn_domain=cdn3.example.com\n"));
    EXPECT_TRUE(styled());
    // With the store closed its domains no longer count, though the file held one a moment ago.
    AppStorage::resetForTesting();
    EXPECT_FALSE(styled());
}

TEST_F(AppImageUrlTest, WechatHostsAreNeverStyled)
{
    // The domain is remembered on purpose: the WeChat rule must win over the stored domains.
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("img.mmbiz.qpic.cn")));
    const QString address = QStringLiteral("https://img.mmbiz.qpic.cn/a.jpg");
    EXPECT_FALSE(AppImageUrl::isQiniuUrl(address));
    EXPECT_EQ(AppImageUrl::displayUrl(address), address);
    // A look-alike that merely ends with the same letters is not WeChat's.
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("notqpic.cn")));
    // The match needs a dot before the domain. "notqpic.cn" ends in "qpic.cn" as text but is
    // another domain.
    EXPECT_TRUE(AppImageUrl::isQiniuUrl(QStringLiteral("https://notqpic.cn/a.jpg")));
}

// Uses plain TEST, so no fixture opens a store. Addresses can be asked for before the store is
// open, and then the build's host alone has to serve.
TEST(AppImageUrlWithoutStore, CdnTestStillKnowsTheBuildsHost)
{
    // Closes a store that an earlier test may have left open.
    AppStorage::resetForTesting();
    const QString host = AppImageUrl::hostOf(AppImageUrl::imageHostAddress());
    EXPECT_TRUE(AppImageUrl::isQiniuUrl(QStringLiteral("https://") + host + QStringLiteral("/a.jpg")));
    EXPECT_FALSE(AppImageUrl::isQiniuUrl(QStringLiteral("https://else.example.com/a.jpg")));
    runTask(AppImageUrl::rememberQiniuCdnDomain(QStringLiteral("x.example.com"))); // swallowed failure
}

TEST_F(AppImageUrlTest, LocalImageHostServesCdnKeysOverPlainHttp)
{
    // The replaced host is process-wide, so a destructor puts the build's host back on each way
    // out of the test, an exception included.
    struct Restore {
        ~Restore() { AppImageUrl::setImageHostForTesting(QString()); }
    } restore;
    const QString buildHost = AppImageUrl::imageHostAddress();
    const QString local = QStringLiteral("http://127.0.0.1:18080/images/");
    // Given with blanks around it and no slash at the end; the address read back is trimmed and
    // ends in one slash, so keys can be appended directly.
    AppImageUrl::setImageHostForTesting(QStringLiteral(" http://127.0.0.1:18080/images "));

    EXPECT_EQ(AppImageUrl::imageHostAddress(), local);
    // A relative key goes to the image host, and the result must not be turned into https like
    // other addresses.
    const QString picture = AppImageUrl::resolveMediaUrl(QStringLiteral("products/p01.png"));
    EXPECT_EQ(picture, local + QStringLiteral("products/p01.png"));
    // Styled like CDN pictures (the local host ignores the style), and the style comes off again for a preview.
    const QString shown = AppImageUrl::displayUrl(picture);
    EXPECT_EQ(shown, picture + QLatin1Char('?') + thumb());
    EXPECT_EQ(AppImageUrl::previewUrl(shown), picture);
    // A full address under the local host (an upload's answer) stays as it is.
    EXPECT_EQ(AppImageUrl::resolveMediaUrl(QStringLiteral("http://127.0.0.1:18080/images/uploads/u1.png")),
              QStringLiteral("http://127.0.0.1:18080/images/uploads/u1.png"));
    // Only addresses under the local host keep plain HTTP.
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("http://127.0.0.1:18080/api/x.png")),
              QStringLiteral("https://127.0.0.1:18080/api/x.png"));
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("http://example.com/a.png")),
              QStringLiteral("https://example.com/a.png"));

    // Taken off by hand before the destructor does it, so the return to the build's host can be
    // checked inside the test.
    AppImageUrl::setImageHostForTesting(QString());
    EXPECT_EQ(AppImageUrl::imageHostAddress(), buildHost);
    EXPECT_TRUE(AppImageUrl::resolveMediaUrl(QStringLiteral("products/p01.png")).startsWith(buildHost));
}

// A local backend's stored files ("/uploads/…" of debts, notes, peer products) load from that backend over plain
// HTTP, as its API does; another port or host of the machine is not that backend.
TEST_F(AppImageUrlTest, LocalBackendServesItsStoredFilesOverPlainHttp)
{
    // Restores the backend address on leaving, for the same reason as with the image host.
    struct Restore {
        ~Restore() { AppImageUrl::setBackendAddressForTesting(QString()); }
    } restore;
    const QString buildBackend = AppImageUrl::backendBaseAddress();
    // The slash at the end is dropped here, unlike the image host, which keeps one: stored paths
    // such as "/uploads/debt/d1.png" bring their own.
    AppImageUrl::setBackendAddressForTesting(QStringLiteral("http://127.0.0.1:18099/"));

    EXPECT_EQ(AppImageUrl::backendBaseAddress(), QStringLiteral("http://127.0.0.1:18099"));
    EXPECT_EQ(AppImageUrl::resolveMediaUrl(QStringLiteral("/uploads/debt/d1.png")),
              QStringLiteral("http://127.0.0.1:18099/uploads/debt/d1.png"));
    EXPECT_EQ(AppImageUrl::resolveMediaUrl(QStringLiteral("http://127.0.0.1:18099/uploads/n1.png")),
              QStringLiteral("http://127.0.0.1:18099/uploads/n1.png"));
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("http://127.0.0.1:180990/uploads/n1.png")),
              QStringLiteral("https://127.0.0.1:180990/uploads/n1.png"));
    EXPECT_EQ(AppImageUrl::normalizeHttps(QStringLiteral("http://example.com/uploads/n1.png")),
              QStringLiteral("https://example.com/uploads/n1.png"));

    // The build's address must come back, not the local one with its slash removed.
    AppImageUrl::setBackendAddressForTesting(QString());
    EXPECT_EQ(AppImageUrl::backendBaseAddress(), buildBackend);
}
