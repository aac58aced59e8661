/*
 * Runs an httplib server whose catch-all handlers turn each request into a `Request`, record it,
 * and choose a reply: the newest matching exact route, then the newest matching prefix route, then
 * a fixture file, then a 404. The test's thread scripts routes and reads the record while
 * httplib's worker threads answer, so both sides meet in `Impl` under one mutex. That mutex is
 * released while a handler, a delay or the observer runs. `start()` binds before it launches the
 * listening thread, and `stop()` ends and joins that thread.
 */
#include "support/test_backend.h"

#include <QDateTime>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

// `mutex` guards the fields declared after it; `server` and `thread` are used outside it, by the
// constructor, `start()` and `stop()`.
struct TestBackend::Impl {
    httplib::Server server;
    std::thread thread;
    mutable std::mutex mutex;
    std::vector<Request> requests;
    std::map<std::string, int> answeredPaths; // path -> replies handed to the connection
    struct Route {
        std::string method;
        std::string path;
        Handler handler;
        bool prefix = false;
    };
    std::vector<Route> routes;
    std::string fixturesDir;
    ReplyObserver replyObserver;
    int answered = 0; // replies written, for answeredCount
};

namespace {

std::string lower(std::string text)
{
    // The `unsigned char` parameter matters: `std::tolower` is undefined for the negative values a
    // plain `char` can hold in non-ASCII text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::string TestBackend::Request::queryValue(const std::string &key) const
{
    // When a key was sent more than once this gives one of its values; read `query` itself to see
    // them all.
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
}

bool TestBackend::Request::hasQuery(const std::string &key) const
{
    // Tells a parameter sent empty (`?q=`) from one not sent, which `queryValue` returns alike.
    return query.find(key) != query.end();
}

std::string TestBackend::Request::header(const std::string &name) const
{
    const std::string wanted = lower(name);
    // The map compares names case-sensitively, so a lookup by key would miss "content-type" when
    // "Content-Type" was sent; hence the scan of all entries.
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
    // httplib refuses a body above 64 MiB itself, so such a request reaches no route and is not
    // recorded.
    d->server.set_payload_max_length(64 * 1024 * 1024);

    // `body` is the request body as the test sees it: the raw body, or for a multipart request the parts in the
    // order they were sent, each written as "Content-Disposition: form-data; name=...[; filename=...]" and its
    // content, so a test can check names, file names and order.
    auto dispatchWithBody = [this](const httplib::Request &raw, httplib::Response &out, std::string body,
                                   std::vector<Part> parts) {
        Request request;
        request.method = raw.method;
        request.path = raw.path;
        for (const auto &[k, v] : raw.params)
            request.query.emplace(k, v);
        for (const auto &[k, v] : raw.headers)
            request.headers.emplace(k, v);
        request.body = std::move(body);
        request.parts = std::move(parts);
        request.receivedAtMs = QDateTime::currentMSecsSinceEpoch();

        // Handler and folder are copied out under the lock and used after it is released. A
        // handler may therefore call back into this backend, for instance `on()` or
        // `requestCount()`, without deadlocking on the non-recursive mutex, and a slow one does
        // not block other requests.
        Handler handler;
        std::string fixturesDir;
        {
            std::lock_guard lock(d->mutex);
            // Recorded before the handler runs, so a handler that reads `requestCount()` finds its
            // own request counted, and `idle()` stays false during the delay.
            d->requests.push_back(request);
            const auto methodMatches = [&raw](const Impl::Route &route) {
                return route.method == "*" || route.method == raw.method;
            };
            // Walked from the back so that the route added last wins, which lets a test override
            // an earlier one without clearing it.
            for (auto it = d->routes.rbegin(); it != d->routes.rend(); ++it) {
                if (!it->prefix && it->path == raw.path && methodMatches(*it)) {
                    handler = it->handler;
                    break;
                }
            }
            // Reached with an empty `handler` only when no exact route matched. Among prefixes the
            // newest wins, not the longest: with "/api/user" set first and "/api/" after it, a
            // request for "/api/user/1" goes to "/api/".
            for (auto it = d->routes.rbegin(); !handler && it != d->routes.rend(); ++it) {
                if (it->prefix && raw.path.compare(0, it->path.size(), it->path) == 0 && methodMatches(*it))
                    handler = it->handler;
            }
            fixturesDir = d->fixturesDir;
        }

        Response response;
        if (handler) {
            response = handler(request);
        } else if (!fixturesDir.empty()) {
            // "/shop/list.php" becomes "shop/list" and is read from <dir>/shop/list.json. A name
            // that is just ".php" keeps its ending, since the size must exceed 4.
            std::string name = raw.path;
            if (!name.empty() && name.front() == '/')
                name.erase(0, 1);
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".php") == 0)
                name.resize(name.size() - 4);
            // A path containing ".." gets the same 404 as a missing file, even where such a file
            // exists.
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

        // Both waits hold up only this request's worker thread, and they add up: a `delayMs` of
        // 200 with QNZ_SLOW_REPLIES_MS at 300 holds the reply for 500 ms. An unset variable reads
        // as 0.
        if (response.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
        if (const int extra = qEnvironmentVariableIntValue("QNZ_SLOW_REPLIES_MS"); extra > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(extra));
        {
            std::lock_guard lock(d->mutex);
            ++d->answeredPaths[raw.path];
        }
        out.status = response.status;
        for (const auto &[k, v] : response.headers)
            out.set_header(k, v);
        if (response.chunked) {
            // httplib calls the provider after this handler has returned, so the lambda owns a
            // copy of the body. A body of 40000 bytes goes out as 16384, 16384 and 7232 bytes,
            // then the call at offset 40000 ends it; an empty body ends at the first call.
            out.set_chunked_content_provider(response.contentType,
                                             [body = response.body](std::size_t offset, httplib::DataSink &sink) {
                                                 if (offset < body.size())
                                                     sink.write(body.data() + offset, std::min<std::size_t>(16384, body.size() - offset));
                                                 else
                                                     sink.done();
                                                 return true;
                                             });
        } else {
            out.set_content(response.body, response.contentType);
        }
        ReplyObserver observer;
        {
            std::lock_guard lock(d->mutex);
            observer = d->replyObserver;
        }
        if (observer)
            observer(request, response);
        // Counted after the observer has returned, so a test that waits for `answeredCount()` also
        // finds the observer's work done; `answeredPaths` went up before it.
        std::lock_guard lock(d->mutex);
        ++d->answered;
    };
    // Holds `dispatchWithBody` by copy, because the server keeps these handlers long after the
    // constructor's locals are gone.
    auto dispatch = [dispatchWithBody](const httplib::Request &raw, httplib::Response &out) {
        dispatchWithBody(raw, out, raw.body, {});
    };
    // With a content reader httplib leaves `raw.body` unfilled and hands the data over piece by
    // piece, which is what preserves the order of multipart parts.
    auto dispatchReading = [dispatchWithBody](const httplib::Request &raw, httplib::Response &out,
                                              const httplib::ContentReader &reader) {
        std::string body;
        if (raw.is_multipart_form_data()) {
            std::vector<httplib::MultipartFormData> parts;
            reader(
                [&](const httplib::MultipartFormData &part) {
                    parts.push_back(part);
                    return true;
                },
                [&](const char *data, size_t length) {
                    // A part's header callback comes before its data, so `back()` is the part
                    // being read; large content arrives in several calls, hence the append.
                    parts.back().content.append(data, length);
                    return true;
                });
            std::vector<Part> recorded;
            for (const auto &part : parts) {
                body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
                if (!part.filename.empty())
                    body += "; filename=\"" + part.filename + "\"";
                body += "\r\n\r\n" + part.content + "\r\n";
                recorded.push_back({part.name, part.filename, part.content_type, part.content});
            }
            dispatchWithBody(raw, out, std::move(body), std::move(recorded));
            return;
        } else {
            reader([&](const char *data, size_t length) {
                body.append(data, length);
                return true;
            });
        }
        dispatchWithBody(raw, out, std::move(body), {});
    };
    d->server.Get(".*", dispatch);
    d->server.Post(".*", dispatchReading);
    d->server.Put(".*", dispatchReading);
    d->server.Delete(".*", dispatch);
    d->server.Patch(".*", dispatchReading);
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
    // Either way of binding leaves -1 here on failure, such as a fixed port already in use.
    if (m_port <= 0)
        throw std::runtime_error("test backend could not listen on 127.0.0.1");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // httplib's `stop()` does nothing to a server that is not yet running, so a `stop()` right
    // after a quick `start()` would otherwise wait forever in `join()`.
    while (!d->server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestBackend::stop()
{
    // Makes `stop()` harmless before `start()` and on a second call, such as the destructor's
    // after a test stopped the server itself.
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

void TestBackend::onPrefix(const std::string &method, const std::string &prefix, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes.push_back({method, prefix, std::move(handler), true});
}

void TestBackend::onSequence(const std::string &method, const std::string &path, std::vector<Response> responses)
{
    // The handler is copied out of its route for each request, so the position must live in shared
    // state or every copy would start at the first reply. It has its own mutex because handlers
    // run outside the backend's. Three responses are served as 0, 1, 2, 2, and so on.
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
    // An empty `dir` turns fixtures off again.
    std::lock_guard lock(d->mutex);
    d->fixturesDir = dir;
}

void TestBackend::observeReplies(ReplyObserver observer)
{
    std::lock_guard lock(d->mutex);
    d->replyObserver = std::move(observer);
}

int TestBackend::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->requests.size());
}

int TestBackend::answeredCount() const
{
    std::lock_guard lock(d->mutex);
    return d->answered;
}

std::vector<TestBackend::Request> TestBackend::requests() const
{
    std::lock_guard lock(d->mutex);
    // A copy, so the test can walk it while further requests come in.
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
    // `requestsTo` takes the lock, so it must not be held here.
    return int(requestsTo(path).size());
}

bool TestBackend::idle() const
{
    std::lock_guard lock(d->mutex);
    std::size_t answered = 0;
    for (const auto &[path, count] : d->answeredPaths)
        answered += std::size_t(count);
    // Replies can outnumber requests: one under way during `clearRequests()` is still counted when
    // it finishes. With nothing received, 0 >= 0 counts as idle.
    return answered >= d->requests.size();
}

int TestBackend::answeredTo(const std::string &path) const
{
    std::lock_guard lock(d->mutex);
    const auto found = d->answeredPaths.find(path);
    return found == d->answeredPaths.end() ? 0 : found->second;
}

void TestBackend::clearRequests()
{
    std::lock_guard lock(d->mutex);
    // With 3 requests of which 2 are answered, the count becomes -1, and the third reply brings it
    // to 0, level with the emptied record.
    d->answered -= int(d->requests.size()); // a request still being answered counts against the new record
    d->requests.clear();
    d->answeredPaths.clear();
}

TestBackend::Response TestBackend::json(const std::string &body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}
