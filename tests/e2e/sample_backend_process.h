// The sample backend of `make run` (the real `quindaroz_sample_backend` binary) on a free loopback port, for
// as long as the object lives.
#pragma once

#include "app/launch_hooks.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <gtest/gtest.h>

class SampleBackendProcess
{
public:
    SampleBackendProcess()
    {
        m_process.setProgram(QStringLiteral(QNZ_SAMPLE_BACKEND_BINARY));
        m_process.setArguments({QStringLiteral("0")});
        m_process.start();
        static const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
        QElapsedTimer waited;
        waited.start();
        while (m_baseUrl.isEmpty() && waited.elapsed() < 10'000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            m_output += QString::fromUtf8(m_process.readAllStandardOutput());
            const QRegularExpressionMatch match = listening.match(m_output);
            if (match.hasMatch())
                m_baseUrl = match.captured(1);
        }
    }

    ~SampleBackendProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate(); // it stops its server on SIGTERM
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(2000);
            }
        }
        // It keeps to this machine (QNZ_LOCAL_NETWORK_ONLY, inherited from the test process).
        const QString marker = QLatin1String(launch_hooks::outsideHostMarker);
        EXPECT_FALSE(output().contains(marker)) << "the sample backend asked for a host outside this machine:\n"
                                                << output().toStdString();
    }

    SampleBackendProcess(const SampleBackendProcess &) = delete;
    SampleBackendProcess &operator=(const SampleBackendProcess &) = delete;

    // "http://127.0.0.1:<port>"; empty when the backend did not start.
    QString baseUrl() const { return m_baseUrl; }
    // What it printed so far (for failure messages).
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAllStandardOutput());
        m_output += QString::fromUtf8(m_process.readAllStandardError());
        return m_output;
    }

private:
    QProcess m_process;
    QString m_baseUrl;
    QString m_output;
};
