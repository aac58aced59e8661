/*
 * Runs the Bluetooth print service first with no native side and then against a fake printer that
 * records the calls it gets. Brand and resolution are pure functions of a printer's name and
 * brand, and a scan depends on the brand to decide which entries stay. Printing needs a connection
 * first. The connected device is read through a static function, so it is not tied to one service
 * object. The channel values the fake receives show what a print job turns into on its way out.
 */
#include "features/printing/data/print_ble_service.h"

#include "features/printing/fake_ble_printer.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace {
namespace print_ble_service_test {

// Gives the sentence a task fails with, or an empty string when it completes, so one comparison
// checks both that it failed and why. Exceptions of another type pass through and fail the test.
QString failureOf(QCoro::Task<void> task)
{
    try {
        runTask(std::move(task));
    } catch (const BlePrintException &error) {
        return error.message();
    }
    return {};
}

ChannelValue device(const char *id, const char *name, const char *brand = nullptr)
{
    ChannelValue::Map map{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
    // Without a brand the key is left out altogether, so the service has to work the brand out
    // from the name.
    if (brand)
        map.push_back({QStringLiteral("brand"), brand});
    return ChannelValue(map);
}

} // namespace print_ble_service_test
} // namespace

TEST(BlePrintService, WithoutANativeSideEveryCallEndsInOneSentence)
{
    StubBlePrintService::resetForTesting();
    StubBlePrintService service;
    try {
        runTask(service.scan());
        // This records a failure without throwing, so a scan that wrongly succeeds is reported
        // instead of slipping past the catch.
        ADD_FAILURE() << "scan should fail";
    } catch (const BlePrintException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("当前平台未接入蓝牙打印能力"));
    }
    EXPECT_EQ(print_ble_service_test::failureOf(service.connect({"1", "B21", "jingchen", "精臣"})),
              QStringLiteral("当前平台未接入蓝牙打印能力"));
    EXPECT_FALSE(runTask(service.isConnected()));
    // The connection is checked before the platform is asked to print, so the sentence is about
    // the missing connection, not the missing platform.
    EXPECT_EQ(print_ble_service_test::failureOf(service.print(BlePrintJob{})), QStringLiteral("未连接蓝牙打印机"));
    runTask(service.disconnect()); // completes quietly
}

TEST(BlePrintService, TellsPrintersByTheirNames)
{
    struct Case {
        const char *name;
        const char *brand;
    };
    // A leading T does not settle the brand: "T2-01" is jingchen while "T80" and "T0123ABC" are
    // supvan. Names that are only a hardware address or a UUID stay unknown.
    const Case cases[] = {{"NIIMBOT B21", "jingchen"}, {"精臣打印机", "jingchen"}, {"T2-01", "jingchen"},
                          {"T80-1234", "supvan"},      {"G15 Pro", "supvan"},    {"T0123ABC", "supvan"},
                          {"08T5", "supvan"},          {"T80", "supvan"},        {"AA:BB:CC:DD:EE:FF", "unknown"},
                          {"Galaxy Watch", "unknown"}, {"", "unknown"},          {"12345678-1234-1234-1234-123456789abc", "unknown"}};
    for (const Case &c : cases)
        EXPECT_EQ(StubBlePrintService::detectBrand(QString::fromUtf8(c.name)), QString::fromLatin1(c.brand)) << c.name;
    // A brand given by the caller wins over a name that says nothing, and is trimmed and
    // lower-cased first.
    EXPECT_EQ(StubBlePrintService::detectBrand(QStringLiteral("whatever"), QStringLiteral(" SUPVAN ")), QStringLiteral("supvan"));

    const auto dpi = [](const char *name, const char *brand) {
        return StubBlePrintService::rasterDpiFor(BlePrinterDevice{"1", QString::fromUtf8(name), QString::fromLatin1(brand), {}});
    };
    EXPECT_EQ(dpi("M2", "jingchen"), 300);
    EXPECT_EQ(dpi("NIIMBOT M2-H", "jingchen"), 300);
    EXPECT_EQ(dpi("B1 Pro", "jingchen"), 300);
    EXPECT_EQ(dpi("B21", "jingchen"), 203);
    // The same model name gives 300 only together with the jingchen brand; other brands, and no
    // device at all, fall back to 203.
    EXPECT_EQ(dpi("M2", "supvan"), 203);
    EXPECT_EQ(StubBlePrintService::rasterDpiFor(std::nullopt), 203);
}

TEST(BlePrintService, ReadsTheScanAndKeepsOnlyLabelPrinters)
{
    FakeBlePrinter fake;
    ChannelValue::Map aliasOnly{{QStringLiteral("deviceId"), " d2 "}, {QStringLiteral("deviceName"), "B21-X"}};
    ChannelValue::Map labelled{{QStringLiteral("id"), "d3"}, {QStringLiteral("name"), "T50"},
                               {QStringLiteral("brandLabel"), "Supvan T50"}};
    // Three of the six entries survive, in their order: d2 through the alias keys with its id
    // trimmed, d3, and d5. The watch has no known brand, the string is not a map, and the NIIMBOT
    // entry has a blank id.
    fake.state->scanAnswer = ChannelValue::List{
        print_ble_service_test::device("d1", "Galaxy Watch"), ChannelValue("not a map"), ChannelValue(aliasOnly),
        ChannelValue(labelled), print_ble_service_test::device(" ", "NIIMBOT B21"),
        print_ble_service_test::device("d5", "AA:BB:CC:DD:EE:FF", "supvan")};
    StubBlePrintService service;
    const QList<BlePrinterDevice> found = runTask(service.scan());
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].id, QStringLiteral("d2"));
    EXPECT_EQ(found[0].brand, QStringLiteral("jingchen"));
    EXPECT_EQ(found[0].brandLabel, QStringLiteral("精臣"));
    EXPECT_EQ(found[1].brandLabel, QStringLiteral("Supvan T50"));
    EXPECT_EQ(found[2].brand, QStringLiteral("supvan")); // named by the native side

    fake.state->scanAnswer = ChannelValue();
    EXPECT_TRUE(runTask(service.scan()).isEmpty());
}

TEST(BlePrintService, SendsTheJobWithItsLayoutInAPayloadCopy)
{
    FakeBlePrinter fake;
    StubBlePrintService service;
    runTask(service.connect({"p1", "T50", "supvan", "硕方"}));
    ASSERT_TRUE(StubBlePrintService::connectedDevice().has_value());

    BlePrintJob job;
    job.labelWidthMm = 50;
    job.labelHeightMm = 30;
    job.payload["type"] = "label";
    job.imageBytes = QByteArray("png");
    boost::json::object layout;
    layout["version"] = 1;
    job.structuredLayout = layout;
    runTask(service.print(job, 6));
    // The layout goes into a copy of the payload, so the same job can be printed again below
    // without carrying the old layout along.
    EXPECT_FALSE(job.payload.contains("_structuredLayout"));

    const QList<FakeBlePrinter::Call> prints = fake.callsTo(QStringLiteral("print"));
    ASSERT_EQ(prints.size(), 1);
    const ChannelValue &sent = prints[0].arguments;
    EXPECT_EQ(sent.value(QStringLiteral("labelWidthMm")).toInt(), 50);
    EXPECT_EQ(sent.value(QStringLiteral("payload")).value(QStringLiteral("_structuredLayout")).value(QStringLiteral("version")).toInt(), 1);
    EXPECT_EQ(sent.value(QStringLiteral("imageBytes")).toBytes(), QByteArray("png"));
    EXPECT_EQ(sent.value(QStringLiteral("quantity")).toInt(), 1);
    EXPECT_EQ(sent.value(QStringLiteral("darkness")).toInt(), 6);

    // Without a layout the key is still sent, as null, and the payload goes unchanged.
    job.structuredLayout.reset();
    runTask(service.print(job));
    const ChannelValue second = fake.callsTo(QStringLiteral("print")).value(1).arguments;
    EXPECT_TRUE(second.contains(QStringLiteral("structuredLayout")));
    EXPECT_TRUE(second.value(QStringLiteral("structuredLayout")).isNull());
    EXPECT_FALSE(second.value(QStringLiteral("payload")).contains(QStringLiteral("_structuredLayout")));
    EXPECT_EQ(second.value(QStringLiteral("darkness")).toInt(), 4);

    // A printer that says it is no longer connected gets no print.
    fake.state->connected = false;
    // The printer is asked again before each print; its "no" stops the job, so the count stays at
    // 2, and also clears the remembered device.
    EXPECT_EQ(print_ble_service_test::failureOf(service.print(job)), QStringLiteral("未连接蓝牙打印机"));
    EXPECT_EQ(fake.callsTo(QStringLiteral("print")).size(), 2);
    EXPECT_FALSE(StubBlePrintService::connectedDevice().has_value());
}
