/*
 * Turns stored image references into addresses to load and decides which of them get a resize
 * style. resolveMediaUrl joins a reference to the image host or the backend; displayUrl normalises
 * an address, compares its host with the known CDN hosts and swaps an old style for the wanted
 * one. The shared state is the pair of override addresses plus a list of hosts per thread, rebuilt
 * when the store's generation or the image host has changed. The overrides are read while
 * addresses are built, so they have to be set before that starts.
 */
#include "core/images/app_image_url.h"

#include "build_config.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_generation.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/ecma_regex.h"

#include <QLoggingCategory>
#include <QUrl>

#include <array>
#include <exception>

Q_LOGGING_CATEGORY(lcImageUrl, "qnz.image.url")

namespace {

// Every text of styleOf must begin with this, or stripQiniuImageStyle would leave it in place and
// a second style would be added behind it.
const QLatin1StringView kStylePrefix{"imageView2/"};
const QLatin1StringView kHttp{"http://"};
const QLatin1StringView kHttps{"https://"};

// WeChat's own image hosting, avatar and web domains: their images are never restyled, even if one of them
// ends up in the remembered CDN list.
constexpr std::array<QLatin1StringView, 6> kWechatDomains{
    QLatin1StringView("qpic.cn"),    QLatin1StringView("mmbiz.qpic.cn"), QLatin1StringView("wx.qpic.cn"),
    QLatin1StringView("qlogo.cn"),   QLatin1StringView("weixin.qq.com"), QLatin1StringView("wechat.com"),
};

// Prepares a reference for joining to an address that brings its own slash: "//a/b.jpg" gives
// "a/b.jpg". A text of slashes alone gives an empty one.
QString withoutLeadingSlashes(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char('/'))
        ++start;
    return text.mid(start);
}

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// resolveMediaUrl does not take a reference with white space in it for an object key. The
// expression is built once and kept for later calls.
bool containsBlank(const QString &text)
{
    static const QRegularExpression blank = ecmaRegex(QStringLiteral("\\s"));
    return text.contains(blank);
}

// The image host of a test or local run ("http://127.0.0.1:18080/images/"); empty: the build's CDN.
QString &imageHostOverride()
{
    // Created on first use and handed out by reference, so the setter and the readers share one
    // string. There is no lock: it must be written before other threads read it.
    static QString address;
    return address;
}

// The backend address of a test or local run ("http://127.0.0.1:18080"); empty: the build's.
QString &backendOverride()
{
    static QString address;
    return address;
}

// Under a local address (image host or backend of a test or local run) that speaks plain HTTP.
bool isUnderLocalHttpAddress(const QString &text)
{
    // The two end differently: the image host is stored with a closing slash, the backend without
    // one. The match below therefore has to accept both forms.
    for (const QString &local : {imageHostOverride(), backendOverride()}) {
        if (local.isEmpty() || !local.startsWith(kHttp))
            continue;
        // "http://127.0.0.1:18080" covers "http://127.0.0.1:18080/uploads/a.png", not "http://127.0.0.1:180801/".
        if (text.startsWith(local) && (local.endsWith(QLatin1Char('/')) || text.size() == local.size()
                                       || text.at(local.size()) == QLatin1Char('/')))
            return true;
    }
    return false;
}

// A host that comes twice keeps its first place. Empty ones are dropped, so the "" that hostOf
// gives for unusable text can be passed straight in.
void addHost(QStringList &hosts, const QString &host)
{
    if (!host.isEmpty() && !hosts.contains(host))
        hosts.append(host);
}

// The image host of the build (or the one a test set) and the CDN domains the store remembers.
QStringList readQiniuHosts()
{
    QStringList hosts;
    // Added before the store is touched, so the image host counts even when reading the store
    // fails.
    addHost(hosts, AppImageUrl::hostOf(AppImageUrl::imageHostAddress()));
    try {
        const QString single = AppStorage::getString(QString(StorageKeys::qiniuCdnDomain)).value_or(QString());
        addHost(hosts, AppImageUrl::hostOf(single));
        const QString joined = AppStorage::getString(QString(StorageKeys::qiniuCdnDomains)).value_or(QString());
        // Splits at runs of white space, commas and semicolons, ASCII or full-width.
        // rememberQiniuCdnDomain itself writes plain commas.
        static const QRegularExpression separators = ecmaRegex(QStringLiteral("[\\s,，;；]+"));
        for (const QString &piece : joined.split(separators, Qt::SkipEmptyParts))
            addHost(hosts, AppImageUrl::hostOf(piece));
    } catch (const std::exception &error) {
        // A store that cannot be read leaves the hosts gathered so far.
        qCDebug(lcImageUrl) << "CDN hosts not readable:" << error.what();
    }
    return hosts;
}

} // namespace

QString AppImageUrl::styleOf(AppQiniuImageVariant variant)
{
    switch (variant) {
    case AppQiniuImageVariant::thumb:
        return QStringLiteral("imageView2/1/w/320/h/320/q/80");
    case AppQiniuImageVariant::inventoryCard:
        return QStringLiteral("imageView2/1/w/300/h/400/q/80");
    case AppQiniuImageVariant::shopCard:
        return QStringLiteral("imageView2/1/w/360/h/480/q/80");
    case AppQiniuImageVariant::medium:
        return QStringLiteral("imageView2/1/w/900/h/900/q/85");
    case AppQiniuImageVariant::large:
        return QStringLiteral("imageView2/2/w/1200/q/88");
    case AppQiniuImageVariant::uploadThumb:
        return QStringLiteral("imageView2/1/w/1200/h/1200/q/85");
    }
    // Reached only by a value outside the enumeration; it gets the style of thumb.
    return QStringLiteral("imageView2/1/w/320/h/320/q/80");
}

void AppImageUrl::setImageHostForTesting(const QString &address)
{
    QString host = address.trimmed();
    // Object keys are joined without a slash of their own, so the address must end in one. A blank
    // address stays empty, which switches the override off.
    if (!host.isEmpty() && !host.endsWith(QLatin1Char('/')))
        host.append(QLatin1Char('/'));
    imageHostOverride() = host;
}

QString AppImageUrl::imageHostAddress()
{
    if (!imageHostOverride().isEmpty())
        return imageHostOverride();
    // The build setting may be a bare host or a full address; the rules want "https://host/".
    QString host = QString::fromUtf8(BuildConfig::cdnDomain).trimmed();
    if (!host.startsWith(kHttps) && !host.startsWith(kHttp))
        host.prepend(kHttps);
    host = normalizeHttps(host);
    if (!host.endsWith(QLatin1Char('/')))
        host.append(QLatin1Char('/'));
    return host;
}

void AppImageUrl::setBackendAddressForTesting(const QString &address)
{
    backendOverride() = withoutTrailingSlashes(address.trimmed());
}

QString AppImageUrl::backendBaseAddress()
{
    if (!backendOverride().isEmpty())
        return backendOverride();
    // The scheme of the build setting is kept as it is; resolveMediaUrl upgrades plain HTTP after
    // the join.
    return withoutTrailingSlashes(QString::fromUtf8(BuildConfig::apiBaseUrl).trimmed());
}

QString AppImageUrl::bridgeMarker()
{
    return QStringLiteral("/__qnz_bridge__/");
}

QString AppImageUrl::hostOf(const QString &url)
{
    QString text = url.trimmed();
    if (text.isEmpty())
        return {};
    // Without a scheme QUrl would read a bare domain as a path and report no host.
    if (!text.startsWith(kHttp) && !text.startsWith(kHttps))
        text.prepend(kHttps);
    const QUrl parsed(text);
    if (!parsed.isValid())
        return {};
    return parsed.host().trimmed().toLower();
}

bool AppImageUrl::isWechatHost(const QString &host)
{
    for (const QLatin1StringView domain : kWechatDomains) {
        if (host == domain)
            return true;
        // The character before the match must be a dot. For "a.qpic.cn" (9 characters, domain 7)
        // that is index 1, a dot, so it matches; "notqpic.cn" has a "t" at index 2 and does not.
        if (host.endsWith(domain) && host.size() > domain.size()
            && host.at(host.size() - domain.size() - 1) == QLatin1Char('.'))
            return true;
    }
    return false;
}

QStringList AppImageUrl::qiniuHosts()
{
    // Derived once per state of the store (and of the image host a test or local run sets), not on every
    // address: a list of pictures asks for each of its rows. Each thread keeps its own copy.
    struct Derived {
        // Needed because the starting values, 0 and an empty image host, could equal the real
        // ones; the empty list would then pass for a derived one.
        bool valid = false;
        quint64 generation = 0;
        QString imageHost;
        QStringList hosts;
    };
    thread_local Derived derived;
    // Taken before the store is read: if the store changes during the rebuild, the older number is
    // kept and the next call derives the list again.
    const quint64 generation = appStorageGeneration();
    if (!derived.valid || derived.generation != generation || derived.imageHost != imageHostOverride()) {
        derived.hosts = readQiniuHosts();
        derived.generation = generation;
        derived.imageHost = imageHostOverride();
        derived.valid = true;
    }
    return derived.hosts;
}

bool AppImageUrl::isQiniuUrl(const QString &url)
{
    const QString host = hostOf(url);
    if (host.isEmpty() || isWechatHost(host))
        return false;
    // The whole host is compared, so a subdomain of a CDN domain counts only when it is listed
    // itself.
    return qiniuHosts().contains(host);
}

QString AppImageUrl::normalizeHttps(const QString &url)
{
    QString text = url.trimmed();
    // A local image host or backend speaks plain HTTP; its addresses stay as they are.
    if (isUnderLocalHttpAddress(text))
        return text;
    if (text.startsWith(kHttp))
        text.replace(0, kHttp.size(), kHttps);
    return text;
}

QString AppImageUrl::stripQiniuImageStyle(const QString &url)
{
    const QString text = url.trimmed();
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    // A query without a style is returned untouched, empty parts included; the loop below would
    // drop those.
    if (text.isEmpty() || !text.contains(kStylePrefix) || question < 0)
        return text;
    const QString base = text.left(question);
    QStringList kept;
    // "a.jpg?v=2&imageView2/1/w/300/h/400/q/80" becomes "a.jpg?v=2". With the style as the only
    // part, the "?" goes as well. The other parts keep their order.
    for (const QString &part : text.mid(question + 1).split(QLatin1Char('&'))) {
        if (!part.isEmpty() && !part.startsWith(kStylePrefix))
            kept.append(part);
    }
    if (kept.isEmpty())
        return base;
    return base + QLatin1Char('?') + kept.join(QLatin1Char('&'));
}

QString AppImageUrl::previewUrl(const QString &url)
{
    return stripQiniuImageStyle(normalizeHttps(url));
}

QString AppImageUrl::displayUrl(const QString &url, AppQiniuImageVariant variant)
{
    const QString normalized = normalizeHttps(url);
    if (normalized.isEmpty() || !isQiniuUrl(normalized))
        return normalized;
    // An earlier style has to go first, or the result would carry two. After that "a.jpg?v=2" is
    // joined with "&" and a plain "a.jpg" with "?".
    const QString stripped = previewUrl(normalized);
    const QLatin1Char joiner = stripped.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return stripped + joiner + styleOf(variant);
}

QString AppImageUrl::resolveMediaUrl(const QString &raw)
{
    QString text = raw.trimmed();
    if (text.isEmpty())
        return {};
    const QString lower = text.toLower();
    // The last test matches anywhere, so "uploads/undefined.jpg" is dropped too; the other tests
    // need the whole text to match.
    if (lower == QLatin1String("null") || lower == QLatin1String("undefined") || lower == QLatin1String("[]")
        || lower == QLatin1String("http://tmp/") || lower == QLatin1String("http://tmp")
        || lower.contains(QLatin1String("undefined")))
        return {};

    const QString marker = bridgeMarker();
    const qsizetype markerAt = text.indexOf(marker);
    // What stands before the marker is thrown away. "x/__qnz_bridge__//uploads/a.png" leaves
    // "uploads/a.png", which belongs to the backend; any other rest is a key on the image host.
    // With nothing behind the marker the text stays whole and goes through the branches below.
    if (markerAt >= 0) {
        const QString rest = withoutLeadingSlashes(text.mid(markerAt + marker.size()));
        if (rest.startsWith(QLatin1String("uploads/")))
            text = backendBaseAddress() + QLatin1Char('/') + rest;
        else if (!rest.isEmpty())
            text = imageHostAddress() + rest;
    }

    // Must come before the test for a single slash, which would also match here and join a foreign
    // host to the backend address.
    if (text.startsWith(QLatin1String("//"))) {
        text.prepend(QLatin1String("https:"));
    } else if (text.startsWith(kHttp)) {
        text = normalizeHttps(text);
    } else if (text.startsWith(QLatin1Char('/'))) {
        text.prepend(backendBaseAddress());
    } else if (text.startsWith(kHttps)) {
        // already a full address
    } else if (text.contains(QLatin1Char('/')) && !containsBlank(text)) {
        // an object key of the CDN, such as "2024/05/abc.jpg"
        text = imageHostAddress() + withoutLeadingSlashes(text);
    } else {
        // Left over are names without a slash and texts with white space in them; both are taken
        // relative to the backend.
        text = backendBaseAddress() + QLatin1Char('/') + withoutLeadingSlashes(text);
    }
    // Normalises once more, which also covers a plain-HTTP backend address joined just above, and
    // removes any style the reference was stored with.
    return previewUrl(text);
}

// The domain is taken by value because the coroutine can be suspended while the caller's string
// goes away.
QCoro::Task<void> AppImageUrl::rememberQiniuCdnDomain(QString domain)
{
    try {
        const QString host = hostOf(domain);
        if (host.isEmpty())
            co_return;
        const auto qiniuCdnDomainKey = QString(StorageKeys::qiniuCdnDomain);
        co_await AppStorage::setString(qiniuCdnDomainKey, host);
        // Asked for after the first write, so the list is derived from the changed store. addHost
        // then makes sure the new host is in it: "a.com" known and "b.com" reported give
        // "a.com,b.com". The image host is written along with the others.
        QStringList hosts = qiniuHosts();
        addHost(hosts, host);
        const auto qiniuCdnDomainsKey = QString(StorageKeys::qiniuCdnDomains);
        const auto value = hosts.join(QLatin1Char(','));
        co_await AppStorage::setString(qiniuCdnDomainsKey, value);
    } catch (const std::exception &error) {
        qCDebug(lcImageUrl) << "CDN domain not remembered:" << error.what();
    } catch (...) {
        qCDebug(lcImageUrl) << "CDN domain not remembered";
    }
}
