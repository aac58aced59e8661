#include "support/test_backend.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

struct TestBackend::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<Request> requests;
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
    };
    std::vector<Route> routes;
    std::string fixturesDir;
};

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::string TestBackend::Request::queryValue(const std::string &key) const
{
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

bool TestBackend::Request::hasQuery(const std::string &key) const
{
    return query.find(key) != query.end();
}

std::string TestBackend::Request::header(const std::string &name) const
{
    const std::string wanted = lower(name);
    for (const auto &[key, value] : headers) {
        if (lower(key) == wanted)
            return value;
    }
    return {};
}

TestBackend::TestBackend() : d(std::make_unique<Impl>())
{
    // One request per connection: a kept-alive connection would hold stop() for the server's keep-alive time.
    d->server.set_keep_alive_max_count(1);
    d->server.set_keep_alive_timeout(1);
    d->server.set_payload_max_length(64 * 1024 * 1024);

    auto dispatch = [this](const httplib::Request &raw, httplib::Response &out) {
        Request request;
        request.method = raw.method;
        request.path = raw.path;
        for (const auto &[k, v] : raw.params)
            request.query.emplace(k, v);
        for (const auto &[k, v] : raw.headers)
            request.headers.emplace(k, v);
        request.body = raw.body;
        if (!raw.files.empty()) {
            // Multipart: keep the text parts as a readable body, file parts by name and size.
            std::ostringstream summary;
            for (const auto &[name, file] : raw.files) {
                if (file.filename.empty())
                    summary << name << '=' << file.content << '\n';
                else
                    summary << name << "@" << file.filename << ':' << file.content.size() << '\n';
            }
            request.body = summary.str();
        }

        Handler handler;
        std::string fixturesDir;
        {
            std::lock_guard lock(d->mutex);
            d->requests.push_back(request);
            for (auto it = d->routes.rbegin(); it != d->routes.rend(); ++it) {
                if (it->path == raw.path && (it->method == "*" || it->method == raw.method)) {
                    handler = it->handler;
                    break;
                }
            }
            fixturesDir = d->fixturesDir;
        }

        Response response;
        if (handler) {
            response = handler(request);
        } else if (!fixturesDir.empty()) {
            std::string name = raw.path;
            if (!name.empty() && name.front() == '/')
                name.erase(0, 1);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0)
                name.resize(name.size() - 4);
            const bool safe = name.find("..") == std::string::npos;
            std::ifstream file(fixturesDir + "/" + name + ".json", std::ios::binary);
            if (safe && file) {
                std::ostringstream content;
                content << file.rdbuf();
                response = json(content.str());
            } else {
                response = json(R"({"success":false,"message":"未找到接口"})", 404);
            }
        } else {
            response = json(R"({"success":false,"message":"未找到接口"})", 404);
        }

        if (response.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
        out.status = response.status;
        for (const auto &[k, v] : response.headers)
            out.set_header(k, v);
        out.set_content(response.body, response.contentType);
    };
    d->server.Get(".*", dispatch);
    d->server.Post(".*", dispatch);
    d->server.Put(".*", dispatch);
    d->server.Delete(".*", dispatch);
    d->server.Patch(".*", dispatch);
}

TestBackend::~TestBackend()
{
    stop();
}

void TestBackend::start(int port)
{
    if (port == 0)
        m_port = d->server.bind_to_any_port("127.0.0.1");
    else
        m_port = d->server.bind_to_port("127.0.0.1", port) ? port : -1;
    if (m_port <= 0)
        throw std::runtime_error("test backend could not listen on 127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestBackend::stop()
{
    if (d->thread.joinable()) {
        d->server.stop();
        d->thread.join();
    }
}

QString TestBackend::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TestBackend::on(const std::string &method, const std::string &path, Response response)
{
    on(method, path, Handler([response](const Request &) { return response; }));
}

void TestBackend::on(const std::string &method, const std::string &path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes.push_back({method, path, std::move(handler)});
}

void TestBackend::onSequence(const std::string &method, const std::string &path, std::vector<Response> responses)
{
    auto shared = std::make_shared<std::vector<Response>>(std::move(responses));
    auto next = std::make_shared<std::size_t>(0);
    auto mutex = std::make_shared<std::mutex>();
    on(method, path, Handler([shared, next, mutex](const Request &) {
           std::lock_guard lock(*mutex);
           const std::size_t index = std::min(*next, shared->size() - 1);
           ++*next;
           return (*shared)[index];
       }));
}

void TestBackend::clearRoutes()
{
    std::lock_guard lock(d->mutex);
    d->routes.clear();
}

void TestBackend::serveFixtures(const std::string &dir)
{
    std::lock_guard lock(d->mutex);
    d->fixturesDir = dir;
}

std::vector<TestBackend::Request> TestBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

std::vector<TestBackend::Request> TestBackend::requestsTo(const std::string &path) const
{
    std::lock_guard lock(d->mutex);
    std::vector<Request> matching;
    for (const auto &request : d->requests) {
        if (request.path == path)
            matching.push_back(request);
    }
    return matching;
}

int TestBackend::countTo(const std::string &path) const
{
    return int(requestsTo(path).size());
}

void TestBackend::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
}

TestBackend::Response TestBackend::json(const std::string &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}
