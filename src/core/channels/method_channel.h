// Named method channels: the road from the client's code to native services (text recognition, the label
// printer, location search, image preparation). A channel is a name; whoever serves it registers a handler in
// the process-wide registry. Calling a channel that nobody serves fails with MissingPluginException, exactly
// like a platform where nothing was registered, and callers fall back as they would there.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <utility>
#include <variant>
#include <vector>

// The standard codec's values: null, bool, int, double, text, bytes, list, and a text-keyed map that keeps
// the order in which keys were set.
class ChannelValue
{
public:
    using List = QList<ChannelValue>;
    using Map = std::vector<std::pair<QString, ChannelValue>>;

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    ChannelValue(bool value) : m_data(value) {}
    ChannelValue(int value) : m_data(qint64(value)) {}
    ChannelValue(qint64 value) : m_data(value) {}
    ChannelValue(double value) : m_data(value) {}
    ChannelValue(const QString &value) : m_data(value) {}
    ChannelValue(const char *value) : m_data(QString::fromUtf8(value)) {}
    ChannelValue(const QByteArray &value) : m_data(value) {}
    ChannelValue(const List &value) : m_data(value) {}
    ChannelValue(const Map &value) : m_data(value) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }
    bool isBool() const { return std::holds_alternative<bool>(m_data); }
    bool isInt() const { return std::holds_alternative<qint64>(m_data); }
    bool isDouble() const { return std::holds_alternative<double>(m_data); }
    bool isString() const { return std::holds_alternative<QString>(m_data); }
    bool isBytes() const { return std::holds_alternative<QByteArray>(m_data); }
    bool isList() const { return std::holds_alternative<List>(m_data); }
    bool isMap() const { return std::holds_alternative<Map>(m_data); }

    // Tolerant accessors: a value of another kind gives the fallback.
    bool toBool(bool fallback = false) const;
    qint64 toInt(qint64 fallback = 0) const;   // doubles are truncated
    double toDouble(double fallback = 0) const; // ints are widened
    QString toString() const;                   // texts only; other kinds give an empty text
    QByteArray toBytes() const;
    List toList() const;
    Map toMap() const;

    // Map access: the member under `key`, or null.
    ChannelValue value(const QString &key) const;
    bool contains(const QString &key) const;
    // Sets (or replaces in place) a member; turns a null value into a map first.
    void insert(const QString &key, const ChannelValue &value);

    // Conversion from and to JSON records. Bytes have no JSON form: toJson writes them as null.
    static ChannelValue fromJson(const boost::json::value &value);
    boost::json::value toJson() const;

    bool operator==(const ChannelValue &other) const { return m_data == other.m_data; }

private:
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray, List, Map> m_data;
};

// A call that no handler serves.
class MissingPluginException : public std::exception
{
public:
    MissingPluginException(const QString &channel, const QString &method);
    const char *what() const noexcept override { return m_what.constData(); }
    QString message() const { return QString::fromUtf8(m_what); }

private:
    QByteArray m_what;
};

// A failure reported by the native side, with its code (e.g. "NO_PERMISSION"), message and details.
class PlatformException : public std::exception
{
public:
    PlatformException(QString code, QString message = {}, ChannelValue details = {});
    const char *what() const noexcept override { return m_what.constData(); }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const ChannelValue &details() const { return m_details; }

private:
    QString m_code;
    QString m_message;
    ChannelValue m_details;
    QByteArray m_what;
};

using MethodCallHandler = std::function<QCoro::Task<ChannelValue>(QString method, ChannelValue arguments)>;

// The process-wide registry of channel handlers. Tests register fakes here and remove them after.
class MethodChannelRegistry
{
public:
    static void setHandler(const QString &channel, MethodCallHandler handler);
    static void removeHandler(const QString &channel);
    static bool hasHandler(const QString &channel);
    static MethodCallHandler handler(const QString &channel);

private:
    static QHash<QString, MethodCallHandler> &handlers();
};

// The caller's side of one channel.
class MethodChannel
{
public:
    explicit MethodChannel(QString name) : m_name(std::move(name)) {}
    const QString &name() const { return m_name; }

    // Throws MissingPluginException when nobody serves the channel, PlatformException as the handler does.
    QCoro::Task<ChannelValue> invokeMethod(QString method, ChannelValue arguments = {}) const;

private:
    QString m_name;
};
