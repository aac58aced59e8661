/*
 * Stores loosely typed channel values, converts them to and from JSON, and routes named calls to
 * registered handlers. The accessors test which alternative the variant holds and return a
 * fallback on a mismatch, so reading an unexpected kind does not throw. A call starts in
 * `invokeMethod`, which looks its channel up in one process-wide table and awaits the handler
 * found there. A handler must therefore be registered before the call is made, not merely before
 * its result is awaited.
 */
#include "core/channels/method_channel.h"

#include "core/utils/json_value.h"

bool ChannelValue::toBool(bool fallback) const
{
    if (const bool *b = std::get_if<bool>(&m_data))
        return *b;
    return fallback;
}

qint64 ChannelValue::toInt(qint64 fallback) const
{
    if (const qint64 *i = std::get_if<qint64>(&m_data))
        return *i;
    if (const double *d = std::get_if<double>(&m_data))
        return qint64(*d);
    return fallback;
}

double ChannelValue::toDouble(double fallback) const
{
    if (const double *d = std::get_if<double>(&m_data))
        return *d;
    if (const qint64 *i = std::get_if<qint64>(&m_data))
        return double(*i);
    return fallback;
}

QString ChannelValue::toString() const
{
    if (const QString *s = std::get_if<QString>(&m_data))
        return *s;
    return {};
}

QByteArray ChannelValue::toBytes() const
{
    if (const QByteArray *b = std::get_if<QByteArray>(&m_data))
        return *b;
    return {};
}

ChannelValue::List ChannelValue::toList() const
{
    if (const List *l = std::get_if<List>(&m_data))
        return *l;
    return {};
}

ChannelValue::Map ChannelValue::toMap() const
{
    if (const Map *m = std::get_if<Map>(&m_data))
        return *m;
    return {};
}

// Scans the pairs from the front, so lookup cost grows with the size of the map. A missing key and
// a key stored with null both give null; use `contains` to tell them apart.
ChannelValue ChannelValue::value(const QString &key) const
{
    if (const Map *m = std::get_if<Map>(&m_data)) {
        for (const auto &[k, v] : *m) {
            if (k == key)
                return v;
        }
    }
    return {};
}

bool ChannelValue::contains(const QString &key) const
{
    if (const Map *m = std::get_if<Map>(&m_data)) {
        for (const auto &entry : *m) {
            if (entry.first == key)
                return true;
        }
    }
    return false;
}

// Replacing keeps the key's position: setting a=1, b=2, a=3 leaves a=3, b=2. The scan also keeps
// keys unique, which a `Map` passed to the constructor does not guarantee.
void ChannelValue::insert(const QString &key, const ChannelValue &value)
{
    if (isNull())
        m_data = Map{};
    Map *m = std::get_if<Map>(&m_data);
    // A value that is neither null nor a map stays unchanged, and the caller gets no signal.
    if (!m)
        return;
    for (auto &entry : *m) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m->emplace_back(key, value);
}

ChannelValue ChannelValue::fromJson(const boost::json::value &value)
{
    switch (value.kind()) {
    case boost::json::kind::null:
        return {};
    case boost::json::kind::bool_:
        return value.get_bool();
    case boost::json::kind::int64:
        // The cast picks the `qint64` constructor; where `std::int64_t` is `long`, the bool, int,
        // qint64 and double constructors would otherwise be equally good matches.
        return qint64(value.get_int64());
    case boost::json::kind::uint64:
        return qint64(value.get_uint64());
    case boost::json::kind::double_:
        return value.get_double();
    case boost::json::kind::string:
        return toQString(value.get_string());
    case boost::json::kind::array: {
        List list;
        for (const auto &item : value.get_array())
            list.append(fromJson(item));
        return list;
    }
    case boost::json::kind::object: {
        Map map;
        for (const auto &entry : value.get_object())
            map.emplace_back(toQString(entry.key()), fromJson(entry.value()));
        return map;
    }
    }
    return {};
}

// Recurses through lists and maps. Should a map hold the same key twice, the later value wins,
// whereas `value` returns the first.
boost::json::value ChannelValue::toJson() const
{
    struct Visitor {
        boost::json::value operator()(std::monostate) const { return nullptr; }
        boost::json::value operator()(bool b) const { return b; }
        boost::json::value operator()(qint64 i) const { return std::int64_t(i); }
        boost::json::value operator()(double d) const { return d; }
        boost::json::value operator()(const QString &s) const { return toJsonString(s); }
        boost::json::value operator()(const QByteArray &) const { return nullptr; }
        boost::json::value operator()(const List &l) const
        {
            boost::json::array array;
            for (const auto &item : l)
                array.push_back(item.toJson());
            return array;
        }
        boost::json::value operator()(const Map &m) const
        {
            boost::json::object object;
            for (const auto &[k, v] : m)
                object[toJsonString(k)] = v.toJson();
            return object;
        }
    };
    return std::visit(Visitor{}, m_data);
}

MissingPluginException::MissingPluginException(const QString &channel, const QString &method)
    : m_what(QStringLiteral("No implementation found for method %1 on channel %2").arg(method, channel).toUtf8())
{
}

// `m_what` is built from the members because the parameters have already been moved from. This
// relies on `m_code` and `m_message` being declared before it.
PlatformException::PlatformException(QString code, QString message, ChannelValue details)
    : m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_what(QStringLiteral("PlatformException(%1, %2)").arg(m_code, m_message).toUtf8())
{
}

// The function-local static is created on first use, so registration also works during static
// initialisation. The table itself has no lock, so callers must not change it from several threads
// at once.
QHash<QString, MethodCallHandler> &MethodChannelRegistry::handlers()
{
    static QHash<QString, MethodCallHandler> registry;
    return registry;
}

// Replaces a handler already registered under the name. An empty handler makes `hasHandler` answer
// true, yet calls still fail as if nobody served the channel.
void MethodChannelRegistry::setHandler(const QString &channel, MethodCallHandler handler)
{
    handlers().insert(channel, std::move(handler));
}

void MethodChannelRegistry::removeHandler(const QString &channel)
{
    handlers().remove(channel);
}

bool MethodChannelRegistry::hasHandler(const QString &channel)
{
    return handlers().contains(channel);
}

// Gives an empty function for an unknown channel, which `invokeMethod` tests for.
MethodCallHandler MethodChannelRegistry::handler(const QString &channel)
{
    return handlers().value(channel);
}

QCoro::Task<ChannelValue> MethodChannel::invokeMethod(QString method, ChannelValue arguments) const
{
    // Copy the handler: it may be replaced or removed while the call is under way.
    const MethodCallHandler handler = MethodChannelRegistry::handler(m_name);
    // Inside a coroutine this exception is kept in the task and reaches the caller at its
    // `co_await`, not at the call itself.
    if (!handler)
        throw MissingPluginException(m_name, method);
    QCoro::Task<ChannelValue> call = handler(method, arguments);
    co_return co_await std::move(call);
}
