/*
 * Turns the product detail's share, download, QR, phone, shop and back controls into navigation,
 * platform calls and toasts. A share runs from the option sheet, which starts the peer token
 * request early, through the choice of type and token to a mini-program path and the WeChat call.
 * Links and the share payload take their ids from the same helpers, so they name the same product
 * and owner. Coroutines that use the page after a wait hold it in a QPointer, because it can be
 * closed meanwhile.
 */
#include "features/inventory/detail/product_detail_sharing.h"

#include "core/images/app_image_url.h"
#include "core/product/product_display.h"
#include "core/routing/app_navigator.h"
#include "core/share/wechat_share_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/phone_utils.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/shop/data/shop_share_paths.h"
#include "features/shop/data/shop_share_token_service.h"

#include <QFile>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace inventory_operation;

namespace {
namespace product_detail_sharing {

// Every value put into a route is encoded, so that no value (an owner id read from a route argument, a token)
// can add arguments of its own. Query values use the form encoding (a blank becomes "+"), path components the
// component encoding.
QString queryValue(const QString &text)
{
    return ShopShare::formEncode(text);
}

QString component(const QString &text)
{
    return ShopShare::componentEncode(text);
}

// Can be empty: the prefetch, the share and the two navigation methods each test for that before
// they use the id.
QString ownerIdOf(const InventoryOperationPage &page)
{
    return InventoryIdentity::resolveProductOwnerUserId(page.route(), page.state(), page.state().productDetail, true);
}

// The loaded detail wins over the page's own field: id, then product_id, then the text of
// productId. Texts that count as blank or null are passed over, so a detail with a blank id and
// product_id 42 gives 42. The result is empty when all three are blank.
QString productIdOf(const InventoryOperationPage &page)
{
    return firstNonEmptyText({firstNonEmptyText(page.state().productDetail, {"id", "product_id"},
                                                EmptyTexts::blankOrNull),
                              page.state().productId->text()},
                             EmptyTexts::blankOrNull);
}

// Accepts null, so a coroutine can pass its QPointer after a wait without a test of its own.
void toast(InventoryOperationPage *page, const QString &text)
{
    if (page)
        AppToast::show(page, page->literal(text));
}

// The dimmed layer of the share sheet: a press on the dim closes it.
class ShareSheetLayer : public QWidget
{
public:
    // Covers the parent's area as it is at construction. The parent owns the layer, so a sheet
    // that is still open goes away with the page.
    explicit ShareSheetLayer(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("productShareSheet"));
        setGeometry(parent->rect());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 128));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // For a press on the sheet childAt finds the panel or something inside it, so only a press
        // on the bare dim closes the layer. The base handler is not called, which leaves the event
        // accepted and keeps the press from travelling on to the page below.
        if (!childAt(event->position().toPoint()))
            deleteLater();
    }
};

// Builds one row of the sheet without any action: the caller connects clicked and adds the row to
// a layout.
QPushButton *shareOption(QWidget *parent, const QString &objectName, const QString &title,
                         const QString &subtitle, bool divider)
{
    auto *row = new QPushButton(parent);
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setCursor(Qt::PointingHandCursor);
    // QPushButton takes its size hint from its own text and icon, not from a layout placed inside
    // it, so the height is set by hand. The 44 px icon with 10 px margins above and below needs
    // 64.
    row->setMinimumHeight(68);
    row->setStyleSheet(divider ? QStringLiteral("QPushButton { border: none; border-bottom: 1px solid #F0F0F0; text-align: left; }")
                               : QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 10, 16, 10);
    auto *icon = new QLabel(row);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: #FFF3E0; border-radius: 22px;"));
    // The icon follows from the object name: productSharePeer contains "Peer" and gets the store
    // icon, productShareCustomer gets the customers icon. Renaming a row can therefore change its
    // picture.
    icon->setPixmap(appIcon(objectName.contains(QLatin1String("Peer")) ? QStringLiteral("store") : QStringLiteral("customers"),
                            QColor(0xFA, 0x8C, 0x16))
                        .pixmap(22, 22));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    auto *titleText = new Text(title, row);
    titleText->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"));
    auto *subtitleText = new Text(subtitle, row);
    subtitleText->setStyleSheet(QStringLiteral("font-size: 12px; color: #888888;"));
    texts->addWidget(titleText);
    texts->addWidget(subtitleText);
    layout->addLayout(texts, 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(appIcon(QStringLiteral("arrow_forward"), QColor(0xBB, 0xBB, 0xBB)).pixmap(16, 16));
    layout->addWidget(chevron);
    return row;
}

} // namespace product_detail_sharing
} // namespace

// Has no leading slash, unlike the in-app routes built below. The ids and the type are trimmed
// before they are encoded, the token is not. Owner u1, product 42 and type customer without a
// token end in "?targetUserId=u1&targetProductId=42&shareType=customer".
QString ProductDetailSharing::buildProductMiniProgramPath(const QString &ownerId, const QString &productId,
                                                          const QString &token, const QString &shareType)
{
    using product_detail_sharing::queryValue;
    QString path = QStringLiteral("pkg-entry/product-detail/product-detail?targetUserId=") + queryValue(ownerId.trimmed())
                   + QStringLiteral("&targetProductId=") + queryValue(productId.trimmed())
                   + QStringLiteral("&shareType=") + queryValue(shareType.trimmed());
    if (!token.isEmpty())
        path += QStringLiteral("&share_token=") + queryValue(token);
    return path;
}

// Uses the values as given, without trimming, and leaves out an empty type or token rather than
// sending a blank argument. The name is always written, so callers put in a fallback first.
QString ProductDetailSharing::buildShopPagePath(const QString &ownerId, const QString &storeName, const QString &shareType,
                                                const QString &token)
{
    using product_detail_sharing::component;
    using product_detail_sharing::queryValue;
    QString path = QStringLiteral("/pkg-tools/shop-display/shop-display?userId=") + component(ownerId)
                   + QStringLiteral("&shopName=") + component(storeName);
    if (!shareType.isEmpty())
        path += QStringLiteral("&shareType=") + queryValue(shareType);
    if (!token.isEmpty())
        path += QStringLiteral("&share_token=") + queryValue(token);
    return path;
}

json::object ProductDetailSharing::buildProductSharePayload(const InventoryOperationPage &page)
{
    const InventoryOperationState &s = page.state();
    const json::object &detail = s.productDetail;
    json::object payload;
    payload["id"] = toJsonString(product_detail_sharing::productIdOf(page));
    payload["ownerUserId"] = toJsonString(product_detail_sharing::ownerIdOf(page));
    payload["shareType"] = toJsonString(page.route().value("shareType").value_or(QString()).trimmed());
    payload["name"] = toJsonString(getProductDetailDisplayName(detail));
    // Tries the detail's retail_price, then its sale_price, then the page's sale and retail
    // fields, and ends at 0. The chosen text is written under both keys below, so a reader of
    // either one sees the same price.
    QString retail =
        firstNonEmptyText({firstNonEmptyText(detail, {"retail_price", "sale_price"}, EmptyTexts::blankOrNull),
                           s.salePrice->text(), s.retailPrice->text()},
                          EmptyTexts::blankOrNull);
    if (retail.isEmpty())
        retail = QStringLiteral("0");
    payload["retail"] = toJsonString(retail);
    payload["retail_price"] = toJsonString(retail);
    json::array images;
    for (const QString &url : detailImages(detail, s.failedImageUrls)) {
        const QString resolved = AppImageUrl::resolveMediaUrl(url);
        // A URL that resolves to nothing is dropped, so the array holds no empty entries.
        if (!resolved.isEmpty())
            images.push_back(json::value(toJsonString(resolved)));
    }
    payload["images"] = std::move(images);
    json::array specs;
    for (const DetailSpecRow &row : detailSpecs(detail)) {
        json::object spec;
        spec["name"] = toJsonString(row.first);
        spec["value"] = toJsonString(row.second);
        specs.push_back(std::move(spec));
    }
    payload["specs"] = std::move(specs);
    // Both names end in a fixed text, so neither is sent empty. The store tries the name in
    // storeInfo and then storeName; the owner tries ownerName and then the detail's operator_name.
    payload["storeName"] = toJsonString(
        firstNonEmptyText({firstNonEmptyText(s.storeInfo, {"name"}, EmptyTexts::blankOrNull), s.storeName,
                           QStringLiteral("Quindaroz")},
                          EmptyTexts::blankOrNull));
    payload["ownerName"] = toJsonString(
        firstNonEmptyText({s.ownerName, firstNonEmptyText(detail, {"operator_name"}, EmptyTexts::blankOrNull),
                           QStringLiteral("店长")},
                          EmptyTexts::blankOrNull));
    return payload;
}

// The id and the type are taken by value because a coroutine can outlive its caller's arguments
// while it waits. The page is read only before the wait, so closing it during the request does no
// harm here.
QCoro::Task<QString> ProductDetailSharing::resolveProductShareToken(InventoryOperationPage *page, QString ownerId,
                                                                    QString shareType)
{
    if (!page)
        co_return QString();
    if (shareType == QLatin1String("peer") && !page->isViewingOtherProductForShare()) {
        const ShopShareTokenService service;
        const QString token = co_await service.resolve(ownerId);
        co_return token;
    }
    co_return page->route().shareTokenForRouteType(shareType);
}

void ProductDetailSharing::prefetchProductPeerShareToken(InventoryOperationPage &page)
{
    const QString ownerId = product_detail_sharing::ownerIdOf(page);
    // A product of another owner is shared as customer only, which needs no peer token.
    if (ownerId.isEmpty() || page.isViewingOtherProductForShare())
        return;
    // The owner id is a parameter of the lambda and not a capture: the lambda object is gone once
    // this statement ends, while parameters live in the coroutine frame until the request
    // finishes.
    startDetached(
        [](QString owner) -> QCoro::Task<void> {
            const ShopShareTokenService service;
            (void)co_await service.resolve(owner);
        }(ownerId),
        QStringLiteral("peer share token prefetch"));
}

// The returned layer belongs to the page and deletes itself on the close button, on a press on the
// dim or after a choice, so a caller must not rely on the pointer later.
QWidget *ProductDetailSharing::showProductShareOptions(InventoryOperationPage &page)
{
    using namespace product_detail_sharing;
    // Runs before the sheet is built, so the token request is under way while the user is still
    // choosing.
    prefetchProductPeerShareToken(page);
    auto *layer = new ShareSheetLayer(&page);
    auto *outer = new QVBoxLayout(layer);
    outer->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free height and pushes the panel to the bottom edge.
    outer->addStretch(1);
    auto *panel = new QWidget(layer);
    panel->setObjectName(QStringLiteral("productShareSheetPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QStringLiteral("#productShareSheetPanel { background: white; border-top-left-radius: 16px; "
                                        "border-top-right-radius: 16px; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 8, 0, 12);
    column->setSpacing(0);
    auto *handle = new QWidget(panel);
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(QStringLiteral("background: #DDDDDD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 10, 8, 10);
    auto *title = new Text(QStringLiteral("选择分享方式"), panel);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600; color: #222222;"));
    header->addWidget(title, 1);
    auto *close = new QPushButton(panel);
    close->setObjectName(QStringLiteral("productShareSheetClose"));
    close->setFlat(true);
    close->setIcon(appIcon(QStringLiteral("close"), QColor(0x99, 0x99, 0x99)));
    QObject::connect(close, &QPushButton::clicked, layer, &QObject::deleteLater);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QWidget(panel);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #F0F0F0;"));
    column->addWidget(divider);

    QPointer<InventoryOperationPage> self(&page);
    // Shared by both options. The layer can be captured as a plain pointer because the connections
    // have it as their context and end with it; the page needs the QPointer. deleteLater keeps the
    // layer alive until control is back in the event loop, so the clicked row still exists while
    // the share starts. The inner lambda takes page and type as parameters, to have them in the
    // coroutine frame.
    const auto startShare = [self, layer](const QString &type) {
        layer->deleteLater();
        if (self)
            startDetached(
                [](QPointer<InventoryOperationPage> p, QString t) -> QCoro::Task<void> {
                    (void)co_await openProductMiniProgram(p.data(), t);
                }(self, type),
                QStringLiteral("product mini-program share"));
    };
    QPushButton *customer = shareOption(panel, QStringLiteral("productShareCustomer"), QStringLiteral("顾客分享"),
                                        QStringLiteral("顾客查看时只显示零售价"), true);
    QObject::connect(customer, &QPushButton::clicked, layer, [startShare] { startShare(QStringLiteral("customer")); });
    column->addWidget(customer);
    // openProductMiniProgram applies the same rule again, so a peer request for another owner's
    // product still becomes a customer share.
    if (!page.isViewingOtherProductForShare()) {
        QPushButton *peer = shareOption(panel, QStringLiteral("productSharePeer"), QStringLiteral("同行分享"),
                                        QStringLiteral("同行查看时显示零售价和同行价"), false);
        QObject::connect(peer, &QPushButton::clicked, layer, [startShare] { startShare(QStringLiteral("peer")); });
        column->addWidget(peer);
    }
    outer->addWidget(panel);
    layer->show();
    layer->raise();
    return layer;
}

// Stops with a message and an empty path when an id or a needed peer token is missing. Once built,
// the path stays in the result even if the share fails; a path with an empty message means that
// the share call reported success.
QCoro::Task<ProductMiniProgramShareResult> ProductDetailSharing::openProductMiniProgram(InventoryOperationPage *page,
                                                                                       QString requestedType)
{
    using namespace product_detail_sharing;
    QPointer<InventoryOperationPage> self(page);
    ProductMiniProgramShareResult result;
    if (!self)
        co_return result;
    const QString ownerId = ownerIdOf(*self);
    const QString productId = productIdOf(*self);
    if (ownerId.isEmpty() || productId.isEmpty()) {
        result.message = QStringLiteral("商品信息不完整");
        toast(self, result.message);
        co_return result;
    }
    // Any requested type other than peer counts as customer, so an unknown text never leads to a
    // peer link.
    const QString shareType = self->isViewingOtherProductForShare() || requestedType != QLatin1String("peer")
                                  ? QStringLiteral("customer")
                                  : QStringLiteral("peer");
    const QString token = co_await resolveProductShareToken(self.data(), ownerId, shareType);
    // The page may have been closed while the token was fetched; the result then stays empty and
    // no toast appears.
    if (!self)
        co_return result;
    // A customer link may go out without a token, a peer link may not.
    if (shareType == QLatin1String("peer") && token.isEmpty()) {
        result.message = QStringLiteral("同行分享凭证获取失败，请重试");
        toast(self, result.message);
        co_return result;
    }
    result.path = buildProductMiniProgramPath(ownerId, productId, token, shareType);
    // Copied, because the state can change or vanish while the picture loads and the card is sent.
    // After the next line the page is used only through toast, which accepts null.
    const json::object detail = self->state().productDetail;
    const QStringList images = detailImages(detail, self->state().failedImageUrls);
    bool shared = false;
    // An exception from loading the picture or from the share call ends as an ordinary failed
    // share with its toast.
    try {
        std::optional<QByteArray> thumbnail;
        if (!images.isEmpty()) {
            const QString first = images.first();
            thumbnail = co_await WechatShareService::resolveImageBytes(first);
        }
        // A product without a picture, or with one that came back empty, gets the bundled cover.
        // If that cannot be opened either, the card is sent without a thumbnail.
        if (!thumbnail || thumbnail->isEmpty()) {
            QFile cover(QStringLiteral(":/assets/images/fengmian.jpg"));
            thumbnail = cover.open(QIODevice::ReadOnly) ? std::optional<QByteArray>(cover.readAll()) : std::nullopt;
        }
        QString title = getProductDetailDisplayName(detail).trimmed();
        if (title.isEmpty())
            title = QStringLiteral("商品详情");
        const QString description = shareType == QLatin1String("peer") ? QStringLiteral("同行查看时显示零售价和同行价")
                                                                        : QStringLiteral("顾客查看时只显示零售价");
        shared = co_await WechatShareService::shareMiniProgramToSession(description, result.path, thumbnail, title);
    } catch (...) {
        shared = false;
    }
    if (!shared) {
        result.message = QStringLiteral("微信分享失败");
        toast(self, result.message);
    }
    co_return result;
}

QCoro::Task<void> ProductDetailSharing::openProductDownloadPage(InventoryOperationPage *page)
{
    QPointer<InventoryOperationPage> self(page);
    if (!self)
        co_return;
    // Built before the first wait, while the page is known to exist. The payload travels twice:
    // stored before the push, so it is in place when the new page opens, and as encoded JSON in
    // the route.
    const json::object payload = buildProductSharePayload(*self);
    co_await AppStorage::setJson(QStringLiteral("shareProductData"), payload);
    if (!self)
        co_return;
    AppNavigator *navigator = self->navigator();
    if (!navigator)
        co_return;
    const QString route = QStringLiteral("/pkg-tools/product-share/product-share?productData=")
                          + product_detail_sharing::component(toJsonText(payload));
    (void)co_await navigator->push(route);
}

QCoro::Task<void> ProductDetailSharing::showProductWechatQr(InventoryOperationPage *page)
{
    QPointer<InventoryOperationPage> self(page);
    if (!self)
        co_return;
    // The QR picture may be under any of three keys of storeInfo; the first one with text wins.
    const QString picture = AppImageUrl::resolveMediaUrl(
        firstNonEmptyText(self->state().storeInfo, {"serviceQrCode", "service_qr_code", "qr_code"},
                          EmptyTexts::blankOrNull));
    if (picture.isEmpty()) {
        product_detail_sharing::toast(self, QStringLiteral("该店铺暂未设置微信二维码"));
        co_return;
    }
    const QStringList pictures{picture};
    co_await showAppImagePreview(self.data(), pictures, 0);
}

QCoro::Task<QString> ProductDetailSharing::callProductStorePhone(InventoryOperationPage *page)
{
    QPointer<InventoryOperationPage> self(page);
    if (!self)
        co_return QString();
    const InventoryOperationState &s = self->state();
    // The store's numbers come before the product's, and phone before mobile in each. The result
    // is a copy, so the wait below does not depend on the page's state.
    const QString phone = firstNonEmptyText({firstNonEmptyText(s.storeInfo, {"phone"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(s.storeInfo, {"mobile"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(s.productDetail, {"phone"}, EmptyTexts::blankOrNull),
                                             firstNonEmptyText(s.productDetail, {"mobile"}, EmptyTexts::blankOrNull)},
                                            EmptyTexts::blankOrNull);
    if (phone.isEmpty()) {
        const QString message = QStringLiteral("该店铺暂未设置联系电话");
        product_detail_sharing::toast(self, message);
        co_return message;
    }
    const QString failure = co_await dialPhoneNumberOrCopy(phone);
    // The page can be gone when the dialler returns; the failure text is still handed to the
    // caller.
    if (!failure.isEmpty() && self)
        AppToast::show(self, failure);
    co_return failure;
}

// With returnToShop=1 and a page to go back to, this pops instead of opening the shop a second
// time. Otherwise it goes to the index page when no owner is known, and to a shop when one is.
QString ProductDetailSharing::openProductShopHome(InventoryOperationPage &page)
{
    const InventoryOperationRoute &route = page.route();
    if (route.value("returnToShop").value_or(QString()).trimmed() == QLatin1String("1") && page.canPop()) {
        page.pop();
        return {};
    }
    const InventoryOperationState &s = page.state();
    const QString ownerId = product_detail_sharing::ownerIdOf(page);
    const QString currentId = InventoryIdentity::resolveUserId();
    const QString storeName = firstNonEmptyText({firstNonEmptyText(s.storeInfo, {"name"}, EmptyTexts::blankOrNull),
                                                 s.storeName},
                                                EmptyTexts::blankOrNull);
    const QString type = route.value("shareType").value_or(QString()).trimmed();
    // Only the two known types pass. Any other value becomes empty, and buildShopPagePath then
    // writes no shareType.
    const QString shareType = type == QLatin1String("peer") || type == QLatin1String("customer") ? type : QString();
    const QString token = route.shareTokenForRouteType(shareType);
    AppNavigator *navigator = page.navigator();
    QString target;
    if (ownerId.isEmpty()) {
        target = QStringLiteral("/pages/index/index");
        if (navigator)
            navigator->pushNamedAndRemoveUntil(target, nullptr);
        return target;
    }
    // The viewer's own shop without a name leads to the store page; with a name it opens like any
    // other shop. Another owner's nameless shop gets the fallback name in its link.
    if (ownerId == currentId && storeName.isEmpty())
        target = QStringLiteral("/pkg-tools/store/store");
    else
        target = buildShopPagePath(ownerId, storeName.isEmpty() ? QStringLiteral("小店") : storeName, shareType, token);
    if (navigator)
        navigator->pushNamed(target);
    return target;
}

// A detail that is the first page has nothing to pop. The owner's shop then takes its place, or
// the index page when no owner is known.
QString ProductDetailSharing::handleProductDetailBackTap(InventoryOperationPage &page)
{
    if (page.canPop()) {
        page.pop();
        return {};
    }
    const InventoryOperationState &s = page.state();
    const QString ownerId = product_detail_sharing::ownerIdOf(page);
    AppNavigator *navigator = page.navigator();
    if (ownerId.isEmpty()) {
        const QString home = QStringLiteral("/pages/index/index");
        if (navigator)
            navigator->pushNamedAndRemoveUntil(home, nullptr);
        return home;
    }
    const QString storeName = firstNonEmptyText({firstNonEmptyText(s.storeInfo, {"name"}, EmptyTexts::blankOrNull),
                                                 s.storeName, QStringLiteral("小店")},
                                                EmptyTexts::blankOrNull);
    const QString shareType = page.route().normalizedShareType();
    const QString target =
        buildShopPagePath(ownerId, storeName, shareType, page.route().shareTokenForRouteType(shareType));
    // Replaces the detail, where openProductShopHome puts the shop on top of it, so going back
    // from the shop does not land here again.
    if (navigator)
        navigator->pushReplacementNamed(target);
    return target;
}
