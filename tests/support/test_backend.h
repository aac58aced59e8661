// A real HTTP server on 127.0.0.1 (ephemeral port) for tests: routes are scripted per test, every request is
// recorded so that a test can assert what the client sent. It also serves as the sample backend of `make run`.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TestBackend
{
public:
    // One part of a multipart request, as sent.
    struct Part {
        std::string name;
        std::string filename;
        std::string contentType;
        std::string content;
    };

    struct Request {
        std::string method;
        std::string path;
        std::multimap<std::string, std::string> query;   // decoded query parameters
        std::multimap<std::string, std::string> headers; // names as sent
        std::string body;
        std::vector<Part> parts; // the parts of a multipart request, in the order sent
        qint64 receivedAtMs = 0; // wall clock (ms since the epoch) when the request was read

        std::string queryValue(const std::string &key) const; // empty when absent
        bool hasQuery(const std::string &key) const;
        std::string header(const std::string &name) const;    // case-insensitive; empty when absent
        QByteArray bodyBytes() const { return QByteArray(body.data(), qsizetype(body.size())); }
    };

    struct Response {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        std::vector<std::pair<std::string, std::string>> headers;
        int delayMs = 0; // the reply is held back this long (server side)
        bool chunked = false; // sent in chunks of 16 KiB without announcing its length
    };

    using Handler = std::function<Response(const Request &)>;

    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend &) = delete;
    TestBackend &operator=(const TestBackend &) = delete;

    // Listens on 127.0.0.1:port (0 = any free port) and serves in a background thread.
    void start(int port = 0);
    void stop();
    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    // Scripted routes: the most recently set route of a method and path wins. Method "*" matches any method.
    void on(const std::string &method, const std::string &path, Response response);
    void on(const std::string &method, const std::string &path, Handler handler);
    // Every path that starts with `prefix` (a scripted exact path of the same method still wins).
    void onPrefix(const std::string &method, const std::string &prefix, Handler handler);
    // Successive replies; the last one repeats.
    void onSequence(const std::string &method, const std::string &path, std::vector<Response> responses);
    void clearRoutes();

    // Answers unscripted paths from <dir>/<path without leading slash and ".php">.json, when such a file exists.
    void serveFixtures(const std::string &dir);

    // Called on the server's thread with every reply as it goes out, after its handler ran; set it before the
    // first request.
    using ReplyObserver = std::function<void(const Request &, const Response &)>;
    void observeReplies(ReplyObserver observer);
    // Requests read so far, and how many of them have had their reply written.
    int requestCount() const;
    int answeredCount() const;

    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string &path) const;
    int countTo(const std::string &path) const;
    // Replies to `path` handed to their connection (after their delay): a test that checks what a late reply
    // did not do waits for this rather than for a time.
    int answeredTo(const std::string &path) const;
    // Every request received so far has been answered.
    bool idle() const;
    void clearRequests();

    static Response json(const std::string &body, int status = 200);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_port = 0;
};
