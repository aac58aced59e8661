// The shop's own profile and its sharing: the peer share token, the mini-program QR code (a real QR picture of
// the shop's page, kept among this run's pictures so it loads from the image host), the store profile and its
// save (the saved profile is what the store record reads from then on), the city by network, the two geocoding
// endpoints, the poster templates and the server-rendered poster.
#include "support/sample_shop/peer_stores.h"
#include "support/sample_shop/sample_shop_routes.h"

#include "core/images/barcode_images.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <map>
#include <mutex>

namespace {
namespace shop_handlers {

// What this run changed, per shop.
struct ShopState {
    json::object savedStore;            // empty until the first save
    std::map<std::string, std::string> qrPictures; // page text -> picture name
    json::array templates;
    bool templatesMade = false;
};

ShopState &stateOf(const SampleShop &shop)
{
    // Two shops of one process may answer at once, each under its own lock only.
    static std::mutex mutex;
    static std::map<std::uint64_t, ShopState> states;
    std::lock_guard lock(mutex);
    return states[shop.serial()];
}

std::string pngOf(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string pictureUrl(const SampleCall &call, const std::string &name)
{
    return call.baseUrl + "/images/" + name;
}

TestBackend::Response shareToken(SampleShop &, const SampleCall &call)
{
    const std::string user = call.param("user_id");
    if (user.empty())
        return sample::failure("缺少用户ID");
    json::object data;
    json::object tokens;
    tokens["peer"] = "peer-" + user + "-sample-token";
    data["share_tokens"] = std::move(tokens);
    return sample::ok(std::move(data));
}

TestBackend::Response qrCode(SampleShop &shop, const SampleCall &call)
{
    const std::string user = call.param("user_id");
    if (user.empty())
        return sample::failure("用户ID无效");
    const std::string type = call.param("share_type") == "peer" ? "peer" : "customer";
    const std::string page = "https://www.quindaroz.com/mini/shop?userId=" + user + "&shareType=" + type
                             + (call.param("share_token").empty() ? "" : "&s=" + call.param("share_token"));
    ShopState &state = stateOf(shop);
    std::string &name = state.qrPictures[page];
    if (name.empty())
        name = shop.keepUpload(pngOf(BarcodeImages::qrCode(QString::fromStdString(page), 430)), "png");
    json::object data;
    data["qrcode_url"] = pictureUrl(call, name);
    data["cached"] = false;
    return sample::ok(std::move(data));
}

json::object currentStore(SampleShop &shop)
{
    const ShopState &state = stateOf(shop);
    if (state.savedStore.empty())
        return shop.store();
    json::object merged = shop.store();
    for (const auto &entry : state.savedStore)
        merged[entry.key()] = entry.value();
    return merged;
}

TestBackend::Response storeRecord(SampleShop &shop, const SampleCall &call)
{
    // A peer dealer's store (the desktop shop view of another dealer asks for it by user id).
    if (const json::object *peer = sample::peerStore(shop, call.param("user_id")))
        return sample::ok(*peer);
    return sample::ok(currentStore(shop));
}

TestBackend::Response saveStore(SampleShop &shop, const SampleCall &call)
{
    if (call.account && call.account->isStaff())
        return sample::failure("仅店主可修改门店资料", 403);
    if (sample::text(call.body, "name").empty())
        return sample::failure("门店名称不能为空");
    ShopState &state = stateOf(shop);
    for (const auto &entry : call.body)
        if (entry.key() != "user_id")
            state.savedStore[entry.key()] = entry.value();
    // The accounts' records name the store too: the chrome and the receipts read the name from there.
    shop.renameStore(sample::text(call.body, "name"));
    return sample::ok(currentStore(shop), "保存成功");
}

TestBackend::Response ipLocation(SampleShop &, const SampleCall &)
{
    json::object data;
    data["city"] = "西安";
    data["full_city_name"] = "西安市";
    data["province"] = "陕西省";
    return sample::ok(std::move(data));
}

TestBackend::Response geocode(SampleShop &, const SampleCall &call)
{
    if (call.param("latitude").empty() && call.param("lat").empty())
        return sample::failure("缺少坐标");
    json::object data;
    data["address"] = "陕西省西安市雁塔区小寨东路88号";
    data["city"] = "西安市";
    return sample::ok(std::move(data));
}

TestBackend::Response posterCache(SampleShop &, const SampleCall &)
{
    return sample::ok(json::object(), "缓存已清理");
}

json::array &templatesOf(SampleShop &shop)
{
    ShopState &state = stateOf(shop);
    if (!state.templatesMade) {
        state.templatesMade = true;
        const auto record = [](std::int64_t id, const char *name, int isPublic, const char *created) {
            json::object t;
            t["id"] = id;
            t["template_name"] = name;
            t["background_url"] = "";
            t["is_public"] = isPublic;
            t["created_at"] = created;
            return t;
        };
        state.templates.push_back(record(3, "春节促销海报", 1, "2025-01-20 10:00:00"));
        state.templates.push_back(record(7, "门店新品推荐", 0, "2025-03-02 15:30:00"));
    }
    return state.templates;
}

TestBackend::Response listTemplates(SampleShop &shop, const SampleCall &)
{
    json::object data;
    data["templates"] = templatesOf(shop);
    return sample::ok(std::move(data));
}

TestBackend::Response deleteTemplate(SampleShop &shop, const SampleCall &call)
{
    if (!call.account)
        return sample::signedOut();
    const std::string id = call.param("template_id");
    json::array &templates = templatesOf(shop);
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        const json::object &t = it->as_object();
        if (sample::text(t, "id") == id) {
            if (sample::text(t, "is_public") == "1")
                return sample::failure("公共模板不可删除");
            templates.erase(it);
            return sample::ok(json::object(), "删除成功");
        }
    }
    return sample::failure("模板不存在");
}

// A poster drawn by the "server": the template's name and the shop's name on a coloured ground.
TestBackend::Response renderPoster(SampleShop &shop, const SampleCall &call)
{
    const std::string templateId = call.param("template_id");
    QString title = QStringLiteral("系统默认模板");
    for (const json::value &value : templatesOf(shop))
        if (sample::text(value.as_object(), "id") == templateId)
            title = QString::fromStdString(sample::text(value.as_object(), "template_name"));
    QImage poster(750, 1200, QImage::Format_RGB32);
    poster.fill(QColor(0xFF, 0xDF, 0x18));
    QPainter painter(&poster);
    painter.setPen(QColor(0x20, 0x21, 0x24));
    QFont font = painter.font();
    font.setPixelSize(56);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, 200, 750, 120), Qt::AlignCenter,
                     QString::fromStdString(sample::text(currentStore(shop), "name")));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.drawText(QRect(0, 340, 750, 80), Qt::AlignCenter, title);
    painter.drawImage(QRect(235, 700, 280, 280), BarcodeImages::qrCode(QStringLiteral("https://www.quindaroz.com/mini"), 280));
    painter.end();
    const std::string name = shop.keepUpload(pngOf(poster), "png");
    json::object data;
    data["poster_url"] = pictureUrl(call, name);
    return sample::ok(std::move(data));
}

} // namespace shop_handlers
} // namespace

void installShopHandlers(SampleShopRoutes &routes)
{
    routes.write("/api/shop-share-token.php", shop_handlers::shareToken);
    routes.write("/api/generate-shop-wechat-qrcode.php", shop_handlers::qrCode);
    // The store record reads the saved profile once there is one (replacing the catalogue's read).
    routes.read("/api/get-store-simple.php", shop_handlers::storeRecord);
    routes.write("/api/save-store-simple.php", shop_handlers::saveStore);
    routes.read("/api/ip-location.php", shop_handlers::ipLocation);
    routes.open("POST", "/api/geocode.php", shop_handlers::geocode);
    routes.read("/api/geocoder-proxy.php", shop_handlers::geocode);
    routes.write("/api/manage-combined-poster-cache.php", shop_handlers::posterCache);
    routes.read("/api/poster-template-manager.php", shop_handlers::listTemplates);
    routes.open("DELETE", "/api/poster-template-manager.php", shop_handlers::deleteTemplate);
    // The template page POSTs for a preview; the desktop shop view GETs the same poster.
    routes.write("/api/generate-shop-poster-fixed.php", shop_handlers::renderPoster);
    routes.read("/api/generate-shop-poster-fixed.php", shop_handlers::renderPoster);
}
