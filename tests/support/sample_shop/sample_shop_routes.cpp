/*
 * Binds each endpoint to a handler wrapped in the shared request steps, and builds the replies the
 * areas send. Installing creates a short-lived routes object, lets the areas register through it
 * and then drops it, while the wrapped handlers stay with the backend. On a request the wrapper
 * locks the shop, resolves the bearer token, refuses a signed-out write, parses the body and only
 * then calls the handler.
 */
#include "support/sample_shop/sample_shop_routes.h"

#include <mutex>
#include <stdexcept>

namespace {

const std::string kSignedOut =
    R"({"success":false,"message":"登录已失效，请重新登录","error_code":"UNAUTHORIZED"})";

const SampleAccount *accountOf(const SampleShop &shop, const TestBackend::Request &request)
{
    static const std::string scheme = "Bearer ";
    const std::string header = request.header("Authorization");
    // The match is case-sensitive. A missing or shorter header compares unequal, so substr below
    // runs only when the whole scheme is there.
    if (header.compare(0, scheme.size(), scheme) != 0)
        return nullptr;
    return shop.accountOfToken(header.substr(scheme.size()));
}

} // namespace

std::string SampleCall::param(const std::string &key) const
{
    // A query key wins by being present, even with an empty value; the body is then not consulted.
    if (request.hasQuery(key))
        return QString::fromStdString(request.queryValue(key)).trimmed().toStdString();
    return sample::text(body, key);
}

SampleShopRoutes::SampleShopRoutes(SampleShop &shop, TestBackend &backend)
    : m_shop(shop)
    , m_backend(backend)
{
}

TestBackend::Handler SampleShopRoutes::wrap(SampleHandler handler, bool signedInOnly)
{
    // The routes object itself is gone once installing ends; the handler keeps the shop and the backend.
    return [&shop = m_shop, &backend = m_backend, handler = std::move(handler),
            signedInOnly](const TestBackend::Request &request) {
        // Taken before the token lookup and held until the handler returns, so the account pointer
        // and the shop's rows stay under one lock for the whole call.
        std::lock_guard lock(shop.mutex());
        SampleCall call{request, accountOf(shop, request), {}, backend.baseUrl().toStdString()};
        if (signedInOnly && !call.account)
            return sample::signedOut();
        // A body that is no JSON object, such as a multipart upload or "[1]", is no error here:
        // the handler sees an empty body and reads its parts from the request.
        if (const std::optional<json::value> body = parseJson(std::string_view(request.body)); body && body->is_object())
            call.body = body->as_object();
        return handler(shop, call);
    };
}

void SampleShopRoutes::claim(const std::string &method, const std::string &path)
{
    // The method is part of the key, so GET and POST may share a path, as the poster endpoint
    // does.
    if (!m_claimed.insert(method + " " + path).second)
        throw std::logic_error("the sample shop serves " + method + " " + path + " twice");
}

void SampleShopRoutes::read(const std::string &path, SampleHandler handler)
{
    claim("GET", path);
    m_backend.on("GET", path, wrap(std::move(handler), false));
}

void SampleShopRoutes::write(const std::string &path, SampleHandler handler)
{
    claim("POST", path);
    m_backend.on("POST", path, wrap(std::move(handler), true));
}

void SampleShopRoutes::open(const std::string &method, const std::string &path, SampleHandler handler)
{
    claim(method, path);
    m_backend.on(method, path, wrap(std::move(handler), false));
}

void SampleShopRoutes::readUnder(const std::string &prefix, SampleHandler handler)
{
    m_backend.onPrefix("GET", prefix, wrap(std::move(handler), false));
}

namespace sample {

TestBackend::Response ok(json::value data, const std::string &message)
{
    json::object reply;
    reply["success"] = true;
    reply["message"] = message;
    reply["data"] = std::move(data);
    return TestBackend::json(json::serialize(reply));
}

TestBackend::Response failure(const std::string &message, int status)
{
    json::object reply;
    reply["success"] = false;
    reply["message"] = message;
    return TestBackend::json(json::serialize(reply), status);
}

TestBackend::Response signedOut()
{
    // Sent as fixed text because it carries an error_code, which failure() has no member for.
    return TestBackend::json(kSignedOut, 401);
}

} // namespace sample

void installSampleShop(SampleShop &shop, TestBackend &backend)
{
    // One routes object serves all areas, so a path claimed by one area is known when the next
    // registers.
    SampleShopRoutes routes(shop, backend);
    installSampleShopAreas(routes);
}
