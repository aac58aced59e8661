// The failure of a wait that has a time limit (a keychain call bounded to 2 s, a migration bounded to 2 s, ...).
// The user-facing error rules turn it into the time-out sentence.
#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

class TimeoutException : public std::exception
{
public:
    explicit TimeoutException(const QString &what = QStringLiteral("timed out"))
        : m_what(what.toUtf8())
    {
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QByteArray m_what;
};
