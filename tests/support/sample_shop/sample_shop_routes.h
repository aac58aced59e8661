// How the sample shop's endpoints are registered: each area of the shop has its own handler file in this folder,
// `<name>_handlers.cpp`, with one function `void install<Name>Handlers(SampleShopRoutes &)` that adds its
// endpoints. The build finds these files and writes the list that calls each once (installSampleShopAreas), so a
// new area adds its file and edits nothing else.
//
// Every handler runs under the shop's mutex, so handlers read and write the shop freely. Writes check the
// bearer token first: a write without the token of a signed-in sample account gets 401 and the signed-out reply.
#pragma once

#include <set>

#include "support/sample_shop/sample_shop.h"
#include "support/test_backend.h"

#include <functional>
#include <string>

// One request as a handler sees it.
struct SampleCall {
    const TestBackend::Request &request;
    const SampleAccount *account = nullptr; // the account of the request's bearer token; null when none
    json::object body;                      // the members of a JSON object body; empty otherwise
    std::string baseUrl;                    // this backend's own address ("http://127.0.0.1:<port>")

    // A parameter: the query value, else the body member as text; trimmed, "" when absent.
    std::string param(const std::string &key) const;
};

using SampleHandler = std::function<TestBackend::Response(SampleShop &shop, const SampleCall &call)>;

class SampleShopRoutes
{
public:
    SampleShopRoutes(SampleShop &shop, TestBackend &backend);

    // A read (GET); the token is optional and only tells who asks.
    void read(const std::string &path, SampleHandler handler);
    // A write (POST) of a signed-in account.
    void write(const std::string &path, SampleHandler handler);
    // An endpoint open to anyone (the sign-in endpoints).
    void open(const std::string &method, const std::string &path, SampleHandler handler);
    // A read of every path under `prefix` (pictures).
    void readUnder(const std::string &prefix, SampleHandler handler);

private:
    TestBackend::Handler wrap(SampleHandler handler, bool signedInOnly);
    // Each endpoint has one home: a second area serving it would silently replace the first one's answer, so a
    // second registration stops the sample shop (areas extend the file that already serves an endpoint).
    void claim(const std::string &method, const std::string &path);

    SampleShop &m_shop;
    TestBackend &m_backend;
    std::set<std::string> m_claimed;
};

// The replies every area shares.
namespace sample {

// {"success":true,"message":<message>,"data":<data>}
TestBackend::Response ok(json::value data, const std::string &message = "ok");
// {"success":false,"message":<message>}
TestBackend::Response failure(const std::string &message, int status = 200);
// The reply to a request without a valid session (401).
TestBackend::Response signedOut();
// The figures of a period ("today", "month", "all") as the home page reads them from /api/get-dashboard-stats.php;
// the assistant answers from the same figures. Defined with the dashboard's endpoints.
json::object periodFigures(SampleShop &shop, const SampleCall &call, const std::string &period);

} // namespace sample

// Every area's install function, in file name order (generated; see the table in tests/README.md, "The sample
// backend").
void installSampleShopAreas(SampleShopRoutes &routes);

// Adds every area's endpoints to `backend`. `shop` must outlive the backend's last request.
void installSampleShop(SampleShop &shop, TestBackend &backend);
