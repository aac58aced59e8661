// The client's only road to a Bluetooth label printer: a thin client of the method channel "quindaroz/ble_print"
// (scan, connect, isConnected, disconnect, print) plus the rules that tell a printer's maker from its advertised
// name, drop names that are no printer and choose a model's raster resolution. Two makers are known: Jingchen
// (sold as Niimbot, "精臣") and Supvan ("硕方").
//
// The desktop registers no handler for the channel, so every call meets the missing-handler condition and fails
// with "当前平台未接入蓝牙打印能力"; the pages show that sentence. Every failure of scan, connect and print is a
// BlePrintException carrying one user-facing sentence.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

inline constexpr const char *blePrintChannelName = "quindaroz/ble_print";

struct BlePrinterDevice {
    QString id;         // trimmed, never empty
    QString name;       // as advertised, "蓝牙打印机" when none
    QString brand;      // "jingchen", "supvan" or "unknown"
    QString brandLabel; // as shown: the native label, else "硕方", "精臣" or "未知"
};

struct BlePrintJob {
    int labelWidthMm = 0;
    int labelHeightMm = 0;
    boost::json::object payload;                         // the calling page's keys
    QByteArray imageBytes;                               // the label's PNG at the printer's resolution
    std::optional<boost::json::object> structuredLayout; // the label layout document, or none
};

class BlePrintException : public std::runtime_error
{
public:
    explicit BlePrintException(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

class StubBlePrintService
{
public:
    QCoro::Task<QList<BlePrinterDevice>> scan();
    QCoro::Task<void> connect(BlePrinterDevice device);
    // A failing channel answers from the printer remembered for the process.
    QCoro::Task<bool> isConnected();
    // Never fails.
    QCoro::Task<void> disconnect();
    // Fails with "未连接蓝牙打印机" without calling the channel while no printer is connected.
    QCoro::Task<void> print(BlePrintJob job, int darkness = 4);

    static QString detectBrand(const QString &name, const QString &brand = {});
    static bool isSupvanName(const QString &name);
    static bool isJingchenName(const QString &name);
    static bool isNoiseBluetoothName(const QString &name);
    static bool matchesPrinterModelToken(const QString &upperName, const QString &token);
    static int rasterDpiFor(const std::optional<BlePrinterDevice> &device);
    static QString brandLabelFor(const QString &brand);

    // The process-wide record of the connected printer; the tests reset it.
    static std::optional<BlePrinterDevice> connectedDevice();
    static void resetForTesting();
};
