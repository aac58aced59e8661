// The sample backend of `make run`: the test backend serving the fixture shop on 127.0.0.1.
//   quindaroz_sample_backend [port] [fixtures-dir]        (port 0: any free port; the line printed names it)
//
// Besides the fixture files it answers the session endpoints the way a real backend does: the two login
// endpoints check the phone and password of the sample accounts below, and the user record and the account
// status are given only for a token that one of those logins handed out. A staff member's user record is
// their own (sessions/staff/api/get-user-info.json), with the rights the boss granted.
#include "core/utils/json_value.h"
#include "support/test_backend.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) { stopRequested = 1; }

// The sample accounts. These passwords belong to this sample backend only.
struct SampleAccount {
    const char *loginPath;  // the endpoint that knows the account
    const char *phone;
    const char *password;
    const char *loginReply; // fixture of its successful login (carries its token)
    const char *userRecord; // fixture of /api/get-user-info.php for its session
};

constexpr SampleAccount kAccounts[] = {
    {"/api/auth/login.php", "13800000000", "demo123456", "api/auth/login.json", "api/get-user-info.json"},
    {"/api/staff-login-v2.php", "13900000000", "staff123456", "api/staff-login-v2.json",
     "sessions/staff/api/get-user-info.json"},
};

const std::string kRefused = R"({"success":false,"message":"账号或密码错误"})";
const std::string kSignedOut = R"({"success":false,"message":"登录已失效，请重新登录","error_code":"UNAUTHORIZED"})";
const std::string kActive = R"({"success":true,"message":"ok","data":{"status":"active"}})";

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("missing fixture " + path);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

std::string textMember(const json::value &record, std::string_view key)
{
    return firstNonEmptyText(record, {key}).toStdString();
}

class SampleShop
{
public:
    explicit SampleShop(std::string fixtures)
        : m_fixtures(std::move(fixtures))
    {
        for (const SampleAccount &account : kAccounts) {
            Session session{readFile(m_fixtures + "/" + account.loginReply),
                            readFile(m_fixtures + "/" + account.userRecord)};
            const std::optional<json::value> reply = parseJson(session.loginReply);
            const json::value *data = reply ? member(*reply, "data") : nullptr;
            const std::string token = data ? textMember(*data, "token") : std::string();
            if (token.empty())
                throw std::runtime_error(std::string("no token in ") + account.loginReply);
            m_sessions.emplace(token, std::move(session));
            m_tokens.emplace(account.phone, token);
        }
    }

    void install(TestBackend &backend)
    {
        for (const SampleAccount &account : kAccounts) {
            const std::string path = account.loginPath;
            backend.on("POST", path, [this, path](const TestBackend::Request &request) { return login(path, request); });
        }
        backend.on("GET", "/api/get-user-info.php", [this](const TestBackend::Request &request) {
            const Session *session = sessionOf(request);
            return session ? TestBackend::json(session->userRecord) : TestBackend::json(kSignedOut, 401);
        });
        backend.on("GET", "/api/check-user-status.php", [this](const TestBackend::Request &request) {
            return sessionOf(request) ? TestBackend::json(kActive) : TestBackend::json(kSignedOut, 401);
        });
    }

private:
    struct Session {
        std::string loginReply;
        std::string userRecord;
    };

    TestBackend::Response login(const std::string &path, const TestBackend::Request &request) const
    {
        const std::optional<json::value> body = parseJson(request.bodyBytes());
        const std::string phone = body ? textMember(*body, "phone") : std::string();
        const json::value *password = body ? member(*body, "password") : nullptr;
        for (const SampleAccount &account : kAccounts) {
            if (path == account.loginPath && phone == account.phone && password && password->is_string()
                && password->get_string() == account.password)
                return TestBackend::json(m_sessions.at(m_tokens.at(account.phone)).loginReply);
        }
        return TestBackend::json(kRefused);
    }

    const Session *sessionOf(const TestBackend::Request &request) const
    {
        static const std::string scheme = "Bearer ";
        const std::string header = request.header("Authorization");
        if (header.compare(0, scheme.size(), scheme) != 0)
            return nullptr;
        const auto found = m_sessions.find(header.substr(scheme.size()));
        return found == m_sessions.end() ? nullptr : &found->second;
    }

    std::string m_fixtures;
    std::map<std::string, Session> m_sessions; // by token
    std::map<std::string, std::string> m_tokens; // phone -> token
};

} // namespace

int main(int argc, char **argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    const std::string fixtures = argc > 2 ? argv[2] : std::string(QNZ_FIXTURES_DIR) + "/sample_shop";

    std::optional<SampleShop> shop; // outlives the backend that calls it
    TestBackend backend;
    backend.serveFixtures(fixtures);
    try {
        shop.emplace(fixtures);
        shop->install(backend);
        backend.start(port);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "sample backend: %s (port %d)\n", error.what(), port);
        return 1;
    }
    std::printf("sample backend listening on %s, fixtures %s\n", backend.baseUrl().toUtf8().constData(),
                fixtures.c_str());
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!stopRequested) {
        struct timespec pause{0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    backend.stop();
    return 0;
}
