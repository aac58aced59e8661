// One run of the real `quindaroz` binary against the sample backend binary, with a home of its own: its folders,
// its environment (offscreen, no session bus, so the token stays in the owner-only preferences file and no
// keychain is touched), a session signed in beforehand through the client's own login, the run itself with
// QNZ_CAPTURE_MAIN_WINDOW, and the captured window's report and picture.
#pragma once

#include "app/launch_hooks.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "e2e/sample_backend_process.h"
#include "features/auth/data/auth_service.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <string>

class CapturedAppRun
{
public:
    struct Outcome {
        bool finished = false;
        QProcess::ExitStatus exitStatus = QProcess::NormalExit;
        int exitCode = -1;
        std::string log;
    };

    CapturedAppRun()
    {
        if (!m_root.isValid())
            return;
        for (const char *folder : {"home", "data", "config", "cache", "runtime", "capture"}) {
            if (!QDir().mkpath(path(QLatin1String(folder))))
                return;
        }
        QFile::setPermissions(path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_foldersReady = true;
    }

    // Whether the folders and the backend are there; `problem()` says what is missing otherwise.
    bool ready() const { return m_foldersReady && !backendUrl().isEmpty(); }
    std::string problem()
    {
        return m_foldersReady ? m_backend.output().toStdString() : std::string("no temporary folders");
    }

    const SampleBackendProcess &backend() const { return m_backend; }
    // The backend the sign-in and the client talk to: the sample backend binary, or the one set here (a backend
    // of the test's own, scripted and recording).
    QString backendUrl() const { return m_backendUrl.isEmpty() ? m_backend.baseUrl() : m_backendUrl; }
    void useBackend(const QString &baseUrl) { m_backendUrl = baseUrl; }
    // A further variable for the client's environment (the launch hooks).
    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    QString path(const QString &relative) const { return QDir(m_root.path()).filePath(relative); }
    // Where the application keeps its preferences: the app-data folder of organisation and application
    // "Quindaroz" under XDG_DATA_HOME.
    QString appDataFolder() const { return path(QStringLiteral("data/Quindaroz/Quindaroz")); }

    static std::unique_ptr<SecretStore> noKeychain()
    {
        auto backing = std::make_shared<MemorySecretStore::Backing>();
        backing->available = false;
        return std::make_unique<MemorySecretStore>(backing);
    }

    // Opens the application's preferences store and signs in there through the client's own login; the store
    // stays open for further settings until `closeStore()`.
    AuthResult signIn(const QString &phone, const QString &password)
    {
        using namespace std::chrono_literals;
        runTask(AppStorage::initForTesting(appDataFolder(), noKeychain()));
        ApiClient client{ApiClientLimits{.request = 20s, .transfer = 20s, .retryStep = 2ms}};
        client.setBaseUrlForTesting(backendUrl());
        AuthService auth(&client);
        return runTask(auth.loginByPassword(phone, password));
    }
    static void closeStore() { AppStorage::resetForTesting(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        // No session bus, so no keychain answers: the application keeps the token in its owner-only file and
        // never touches the keychain of whoever runs the tests.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + path(QStringLiteral("runtime/no-bus")));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QNZ_API_BASE_URL"), backendUrl());
        // Product pictures come from the sample backend too, never from the real CDN.
        env.insert(QStringLiteral("QNZ_IMAGE_BASE_URL"), backendUrl() + QStringLiteral("/images"));
        env.insert(QStringLiteral("QNZ_CAPTURE_MAIN_WINDOW"), path(QStringLiteral("capture")));
        for (auto variable = m_variables.cbegin(); variable != m_variables.cend(); ++variable)
            env.insert(variable.key(), variable.value());
        return env;
    }

    // Runs the client until it has captured its window and quit (at most 90 s).
    Outcome run() const
    {
        QProcess app;
        app.setProgram(QStringLiteral(QNZ_APP_BINARY));
        app.setProcessEnvironment(environment());
        app.start();
        Outcome outcome;
        if (!app.waitForStarted(10'000)) {
            outcome.log = app.errorString().toStdString();
            return outcome;
        }
        outcome.finished = app.waitForFinished(90'000);
        if (!outcome.finished)
            app.kill();
        outcome.log = (app.readAllStandardOutput() + app.readAllStandardError()).toStdString();
        outcome.exitStatus = app.exitStatus();
        outcome.exitCode = app.exitCode();
        const QStringList outside = outsideHostsIn(outcome.log);
        EXPECT_TRUE(outside.isEmpty()) << "the client asked for hosts outside this machine: "
                                       << outside.join(QLatin1String(", ")).toStdString();
        return outcome;
    }

    // The addresses outside this machine that a process running under QNZ_LOCAL_NETWORK_ONLY printed as refused.
    static QStringList outsideHostsIn(const std::string &output)
    {
        QStringList addresses;
        const QString marker = QLatin1String(launch_hooks::outsideHostMarker) + QLatin1Char(' ');
        for (const QString &line : QString::fromStdString(output).split(QLatin1Char('\n'))) {
            if (line.startsWith(marker))
                addresses << line.mid(marker.size()).trimmed();
        }
        return addresses;
    }

    QString capturePath(const QString &file) const { return QDir(path(QStringLiteral("capture"))).filePath(file); }
    // The window's report (main-window.json), or null when there is none.
    json::value report() const
    {
        QFile file(capturePath(QStringLiteral("main-window.json")));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return parseJson(file.readAll()).value_or(nullptr);
    }
    // Whether the client left its window's picture; when it did, keeps it in the run's picture folder under
    // `name` (a picture that cannot be kept fails nothing).
    bool keepPicture(const QString &name) const
    {
        const QImage picture(capturePath(QStringLiteral("main-window.png")));
        if (picture.isNull())
            return false;
        test_shots::keep(picture, name);
        return true;
    }

    // The texts of the report's list `key`.
    static QStringList texts(const json::value &record, std::string_view key)
    {
        QStringList out;
        if (const json::value *list = member(record, key)) {
            for (const json::value &item : arrayOrEmpty(*list))
                out << valueText(item);
        }
        return out;
    }

private:
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/qnz-e2e-XXXXXX")};
    SampleBackendProcess m_backend;
    QString m_backendUrl;
    QMap<QString, QString> m_variables;
    bool m_foldersReady = false;
};
