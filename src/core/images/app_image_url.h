// Image addresses: whatever the backend keeps for an image (a full address, an address without scheme, a
// backend path, a bare object key of the image CDN, a path behind the bridge marker, or junk such as "null")
// becomes one HTTPS address, and addresses on the image CDN (Qiniu) get one resize style of its imageView2
// interface appended.
//
// The set of CDN hosts is the image host of the build plus every CDN domain the upload service has reported;
// it lives in the preferences store and is read again whenever the store has changed, so a newly remembered
// domain counts at once. Nothing here throws.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The CDN styles, each a fixed imageView2 query part.
enum class AppQiniuImageVariant {
    thumb,
    inventoryCard,
    shopCard,
    medium,
    large,
    uploadThumb,
};

class AppImageUrl
{
public:
    AppImageUrl() = delete;

    // The address to load for display: the styled address (exactly one style, `variant`'s) for CDN addresses,
    // the HTTPS-normalised address for every other one.
    static QString displayUrl(const QString &url, AppQiniuImageVariant variant = AppQiniuImageVariant::thumb);
    // The HTTPS-normalised address without any CDN style: the full-size image behind a styled address.
    static QString previewUrl(const QString &url);
    static bool isQiniuUrl(const QString &url);
    // Trimmed, with a leading "http://" rewritten to "https://" (nothing else changes).
    static QString normalizeHttps(const QString &url);
    // A stored media reference as a display address without style; "" for empty or junk references.
    static QString resolveMediaUrl(const QString &raw);
    // Records a CDN domain reported by the upload service. Never fails; the stored list only grows.
    static QCoro::Task<void> rememberQiniuCdnDomain(QString domain);

    // The style text of a variant ("imageView2/1/w/320/h/320/q/80" for thumb).
    static QString styleOf(AppQiniuImageVariant variant);

    // The build's addresses the rules join references to: the image host ("https://<cdn domain>/") and the
    // backend base address (no trailing "/").
    static QString imageHostAddress();
    // For tests and local runs (set once at start-up): the image host to use instead of the build's CDN, such as
    // the sample backend's "http://127.0.0.1:18080/images"; addresses under it keep their "http://". An empty
    // address restores the build's host. Callers check that the address is one of this machine's.
    static void setImageHostForTesting(const QString &address);
    // For tests and local runs, beside the API client's own address: the backend address stored references such
    // as "/uploads/a.png" join to instead of the build's; under a plain-HTTP one they keep their "http://". An
    // empty address restores the build's. Callers check that the address is one of this machine's.
    static void setBackendAddressForTesting(const QString &address);
    static QString backendBaseAddress();
    // The path segment that marks a bridged reference; what follows it is the reference proper.
    static QString bridgeMarker();

    // The host of an address, lower-cased, without port; "" when there is none.
    static QString hostOf(const QString &url);

private:
    static QString stripQiniuImageStyle(const QString &url);
    static bool isWechatHost(const QString &host);
    static QStringList qiniuHosts();
};
