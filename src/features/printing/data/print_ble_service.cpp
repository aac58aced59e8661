/*
 * Talks to the native printer code over one method channel and works out a printer's maker and
 * raster resolution from its advertised name. A successful connect fills one record shared by the
 * whole process; disconnect empties it, and so does a connection check answered with anything but
 * true. Printing begins with that check, so it can clear the record too. Scan, connect and print
 * keep a caught exception and turn it into the user's sentence once the handler has ended. Names
 * are tested in a fixed order, noise, then Supvan, then Jingchen, and the first match settles the
 * maker.
 */
#include "features/printing/data/print_ble_service.h"

#include "core/channels/method_channel.h"

#include <QRegularExpression>

#include <exception>

namespace {
namespace print_ble_service {

// Hands out a reference, so callers set or clear the record through it. The static is created on
// first use and is shared by every service instance.
std::optional<BlePrinterDevice> &connectedRecord()
{
    static std::optional<BlePrinterDevice> record;
    return record;
}

// Looked for anywhere in the upper-cased name, so entries must be upper case. Noise beats a model
// token: "VIVO T8" is dropped although T8 is a Jingchen model.
const QStringList noiseWords{"MIBRO", "WATCH", "IPHONE", "IPAD", "AIRPODS", "GALAXY", "HUAWEI", "XIAOMI", "REDMI",
                             "OPPO", "VIVO", "HEADSET", "EARBUDS"};
// A token also matches as a prefix, so "B1" accepts "B1 PRO". "T8" would accept the Supvan name
// "T80" the same way, which is why isJingchenName rules out Supvan names first.
const QStringList jingchenModelTokens{"B203", "B21", "B1S", "B3S", "B32", "B1", "B3", "D110",
                                      "D101", "D480", "D11", "K3",  "K2",  "M2", "T8", "T2"};
const QStringList supvanTokens{"T50", "T80", "T10", "T16", "MP50", "MP30", "G10", "G11", "G15",
                               "G18", "G19", "G21", "G25", "G28", "LP6245", "LP5125", "SUPVAN", QStringLiteral("硕方")};

// Six hex pairs joined by colons, the whole name and nothing else: "AA:BB:CC:DD:EE:FF" matches,
// the same text with a model after it does not.
const QRegularExpression &macAddressRegex()
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]{2}(:[0-9A-F]{2}){5}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression &uuidLikeRegex()
{
    static const QRegularExpression re(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Anchored at the start only. The first form needs one more letter or digit after the two digits:
// "T0117A" matches, "T011" does not.
const QRegularExpression &supvanModelRegex()
{
    static const QRegularExpression re(QStringLiteral("^(T0\\d{2}[A-Z0-9]+|08T\\d*|T50|T80|MP50)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The native side's failure as one sentence: its own message, else the operation's default.
[[noreturn]] void rethrowAsPrintFailure(std::exception_ptr error, const QString &fallback)
{
    // Throws the stored exception again so that the handlers below can sort it by type. A blank
    // platform message counts as none: "  " from a scan becomes "扫描失败".
    try {
        std::rethrow_exception(error);
    } catch (const MissingPluginException &) {
        throw BlePrintException(QStringLiteral("当前平台未接入蓝牙打印能力"));
    } catch (const PlatformException &platform) {
        const QString message = platform.message().trimmed();
        throw BlePrintException(message.isEmpty() ? fallback : message);
    }
}

// Numbers and booleans become text, so an id sent as the integer 12 is kept as "12". Null, lists
// and maps give an empty string, which scan treats as a missing id or brand.
QString textOf(const ChannelValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isInt())
        return QString::number(value.toInt());
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// The second key is read only when the first is null. An empty string under the first key counts
// as present and is returned.
ChannelValue firstPresent(const ChannelValue &map, const char *first, const char *second)
{
    const ChannelValue a = map.value(QString::fromLatin1(first));
    return a.isNull() ? map.value(QString::fromLatin1(second)) : a;
}

} // namespace print_ble_service
} // namespace

QCoro::Task<QList<BlePrinterDevice>> StubBlePrintService::scan()
{
    const MethodChannel channel(QString::fromLatin1(blePrintChannelName));
    ChannelValue answer;
    std::exception_ptr failure;
    try {
        answer = co_await channel.invokeMethod(QStringLiteral("scan"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        print_ble_service::rethrowAsPrintFailure(failure, QStringLiteral("扫描失败"));

    QList<BlePrinterDevice> devices;
    // Entries that are no map, have no id or belong to neither known maker are skipped without
    // failing the scan. Repeated ids are not merged.
    for (const ChannelValue &element : answer.toList()) {
        if (!element.isMap())
            continue;
        BlePrinterDevice device;
        device.id = print_ble_service::textOf(print_ble_service::firstPresent(element, "id", "deviceId")).trimmed();
        const ChannelValue name = print_ble_service::firstPresent(element, "name", "deviceName");
        // Only a null name gets the placeholder; an empty one stays empty. The placeholder matches
        // no maker, so a nameless device stays in the list only if the native side names its
        // brand.
        device.name = name.isNull() ? QStringLiteral("蓝牙打印机") : print_ble_service::textOf(name);
        if (device.id.isEmpty())
            continue;
        device.brand = detectBrand(device.name, print_ble_service::textOf(element.value(QStringLiteral("brand"))));
        if (device.brand != QLatin1String("supvan") && device.brand != QLatin1String("jingchen"))
            continue;
        device.brandLabel = print_ble_service::textOf(element.value(QStringLiteral("brandLabel"))).trimmed();
        if (device.brandLabel.isEmpty())
            device.brandLabel = brandLabelFor(device.brand);
        devices.append(device);
    }
    co_return devices;
}

// The device is taken by value: the coroutine keeps its own copy across the suspension and can
// still store it after the caller's object is gone.
QCoro::Task<void> StubBlePrintService::connect(BlePrinterDevice device)
{
    const MethodChannel channel(QString::fromLatin1(blePrintChannelName));
    ChannelValue::Map arguments{{QStringLiteral("id"), device.id},
                                {QStringLiteral("name"), device.name},
                                {QStringLiteral("brand"), device.brand}};
    std::exception_ptr failure;
    try {
        const auto connectArguments = ChannelValue(arguments);
        co_await channel.invokeMethod(QStringLiteral("connect"), connectArguments);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        print_ble_service::rethrowAsPrintFailure(failure, QStringLiteral("蓝牙连接失败"));
    // Reached only when the channel call succeeded. A failed connect leaves the earlier record as
    // it was.
    print_ble_service::connectedRecord() = device;
}

QCoro::Task<bool> StubBlePrintService::isConnected()
{
    const MethodChannel channel(QString::fromLatin1(blePrintChannelName));
    ChannelValue answer;
    try {
        answer = co_await channel.invokeMethod(QStringLiteral("isConnected"));
    } catch (...) {
        // A failing channel says nothing about the link, so the record answers and is left
        // unchanged.
        co_return print_ble_service::connectedRecord().has_value();
    }
    // Any answer that is not a boolean true counts as not connected and drops the remembered
    // printer, so connectedDevice() does not go on reporting it.
    const bool connected = answer.isBool() && answer.toBool();
    if (!connected)
        print_ble_service::connectedRecord().reset();
    co_return connected;
}

QCoro::Task<void> StubBlePrintService::disconnect()
{
    const MethodChannel channel(QString::fromLatin1(blePrintChannelName));
    try {
        co_await channel.invokeMethod(QStringLiteral("disconnect"));
    } catch (...) {
        // Disconnecting never fails: the record is cleared whatever the native side says.
    }
    print_ble_service::connectedRecord().reset();
}

QCoro::Task<void> StubBlePrintService::print(BlePrintJob job, int darkness)
{
    // If this check fails in the channel, the record decides, so a remembered printer still lets
    // the job go on to the print call.
    const bool connected = co_await isConnected();
    if (!connected)
        throw BlePrintException(QStringLiteral("未连接蓝牙打印机"));

    // The sent payload is a copy: the caller's map stays as it was.
    boost::json::object payload = job.payload;
    // The layout travels twice, inside the payload under this key and as an argument of its own. A
    // "_structuredLayout" already in the caller's payload is replaced in the copy.
    if (job.structuredLayout)
        payload["_structuredLayout"] = *job.structuredLayout;
    ChannelValue::Map arguments{
        {QStringLiteral("labelWidthMm"), job.labelWidthMm},
        {QStringLiteral("labelHeightMm"), job.labelHeightMm},
        {QStringLiteral("payload"), ChannelValue::fromJson(payload)},
        {QStringLiteral("imageBytes"), job.imageBytes},
        {QStringLiteral("structuredLayout"),
         job.structuredLayout ? ChannelValue::fromJson(*job.structuredLayout) : ChannelValue()},
        {QStringLiteral("quantity"), 1},
        {QStringLiteral("darkness"), darkness},
    };
    const MethodChannel channel(QString::fromLatin1(blePrintChannelName));
    std::exception_ptr failure;
    try {
        const auto printArguments = ChannelValue(arguments);
        co_await channel.invokeMethod(QStringLiteral("print"), printArguments);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        print_ble_service::rethrowAsPrintFailure(failure, QStringLiteral("打印失败"));
}

// A brand from the native side wins if it names a known maker, whatever its case or outer spaces:
// " Supvan " gives "supvan". Any other brand text is ignored and the name decides.
QString StubBlePrintService::detectBrand(const QString &name, const QString &brand)
{
    const QString given = brand.trimmed().toLower();
    if (given == QLatin1String("supvan") || given == QLatin1String("jingchen"))
        return given;
    if (isSupvanName(name))
        return QStringLiteral("supvan");
    if (isJingchenName(name))
        return QStringLiteral("jingchen");
    return QStringLiteral("unknown");
}

bool StubBlePrintService::isNoiseBluetoothName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return true;
    if (print_ble_service::macAddressRegex().match(trimmed).hasMatch()
        || print_ble_service::uuidLikeRegex().match(trimmed).hasMatch())
        return true;
    const QString upper = trimmed.toUpper();
    for (const QString &word : print_ble_service::noiseWords)
        if (upper.contains(word))
            return true;
    return false;
}

// Accepts the token as a prefix or as a separate word: "B21-C" and "LABEL B21" match B21, "XB21"
// does not. The name must already be upper case, because the prefix test is case-sensitive.
bool StubBlePrintService::matchesPrinterModelToken(const QString &upperName, const QString &token)
{
    const QString upperToken = token.toUpper();
    if (upperToken.isEmpty())
        return false;
    if (upperName == upperToken || upperName.startsWith(upperToken))
        return true;
    // The boundaries are spelled out because \b counts an underscore as part of a word; here
    // "LABEL_B21" matches B21. The token is escaped so that it is taken literally.
    const QRegularExpression word(QStringLiteral("(^|[^A-Z0-9])") + QRegularExpression::escape(upperToken)
                                      + QStringLiteral("([^A-Z0-9]|$)"),
                                  QRegularExpression::CaseInsensitiveOption);
    return word.match(upperName).hasMatch();
}

bool StubBlePrintService::isSupvanName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isNoiseBluetoothName(trimmed))
        return false;
    const QString upper = trimmed.toUpper();
    for (const QString &token : print_ble_service::supvanTokens)
        if (upper.startsWith(token) || matchesPrinterModelToken(upper, token))
            return true;
    return print_ble_service::supvanModelRegex().match(trimmed).hasMatch();
}

// Rejects Supvan names before looking at its own tokens, so the answer is the same whether it is
// called directly or through detectBrand.
bool StubBlePrintService::isJingchenName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isNoiseBluetoothName(trimmed) || isSupvanName(trimmed))
        return false;
    const QString upper = trimmed.toUpper();
    if (upper.contains(QLatin1String("NIIMBOT")) || upper.contains(QStringLiteral("精臣")))
        return true;
    for (const QString &token : print_ble_service::jingchenModelTokens)
        if (matchesPrinterModelToken(upper, token))
            return true;
    return false;
}

// Gives 203 for no device, for Supvan and for an unknown brand; only a Jingchen M2 or B1 Pro gets
// 300.
int StubBlePrintService::rasterDpiFor(const std::optional<BlePrinterDevice> &device)
{
    if (!device || device->brand != QLatin1String("jingchen"))
        return 203;
    const QString upper = device->name.trimmed().toUpper();
    // Keeps Latin letters and digits only, so that "B1 Pro", "B1-Pro" and "B1_PRO" all become
    // "B1PRO" for the test below.
    QString compact;
    for (const QChar c : upper)
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            compact.append(c);
    if (matchesPrinterModelToken(upper, QStringLiteral("M2")) || compact.contains(QLatin1String("B1PRO")))
        return 300;
    return 203;
}

QString StubBlePrintService::brandLabelFor(const QString &brand)
{
    if (brand == QLatin1String("supvan"))
        return QStringLiteral("硕方");
    if (brand == QLatin1String("jingchen"))
        return QStringLiteral("精臣");
    return QStringLiteral("未知");
}

// Returns a copy, so changing the result does not touch the shared record.
std::optional<BlePrinterDevice> StubBlePrintService::connectedDevice()
{
    return print_ble_service::connectedRecord();
}

void StubBlePrintService::resetForTesting()
{
    print_ble_service::connectedRecord().reset();
}
