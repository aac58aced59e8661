/*
 * Sends calls through a MethodChannel to whatever handler the MethodChannelRegistry holds under
 * the same name. The handler's reply, or the exception it throws, comes back through the awaited
 * task. ChannelValue carries arguments and replies as an ordered map, and the last test fixes that
 * order.
 */
#include "core/channels/method_channel.h"

#include "support/async_test.h"

#include <gtest/gtest.h>

TEST(MethodChannel, UnservedChannelRaisesMissingPlugin)
{
    MethodChannel channel(QStringLiteral("qnz/nobody_serves_this"));
    EXPECT_THROW(runTask(channel.invokeMethod(QStringLiteral("anything"))), MissingPluginException);
}

TEST(MethodChannel, HandlerGetsMethodAndArgumentsAndItsFailuresReachTheCaller)
{
    const QString name = QStringLiteral("qnz/test_echo");
    // The handler is a coroutine, so its throw is kept in the task and raised again where the
    // caller awaits it.
    MethodChannelRegistry::setHandler(name, [](QString method, ChannelValue args) -> QCoro::Task<ChannelValue> {
        if (method == QLatin1String("fail"))
            throw PlatformException(QStringLiteral("NO_PERMISSION"), QStringLiteral("denied"));
        ChannelValue reply;
        reply.insert(QStringLiteral("method"), method);
        reply.insert(QStringLiteral("path"), args.value(QStringLiteral("path")));
        co_return reply;
    });
    MethodChannel channel(name);
    ChannelValue args;
    args.insert(QStringLiteral("path"), QStringLiteral("/tmp/a.png"));
    const ChannelValue reply = runTask(channel.invokeMethod(QStringLiteral("recognizeText"), args));
    EXPECT_EQ(reply.value(QStringLiteral("method")).toString(), QStringLiteral("recognizeText"));
    EXPECT_EQ(reply.value(QStringLiteral("path")).toString(), QStringLiteral("/tmp/a.png"));
    try {
        runTask(channel.invokeMethod(QStringLiteral("fail")));
        // Without this a call that returned normally would pass the test unnoticed.
        FAIL() << "expected a PlatformException";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), QStringLiteral("NO_PERMISSION"));
    }
    // The registry is shared by name beyond this test, so the handler must not stay behind.
    MethodChannelRegistry::removeHandler(name);
    EXPECT_FALSE(MethodChannelRegistry::hasHandler(name));
}

TEST(MethodChannel, MapsKeepInsertionOrderThroughJson)
{
    ChannelValue map;
    map.insert(QStringLiteral("z"), 1);
    map.insert(QStringLiteral("a"), QStringLiteral("x"));
    // The second insert changes the value but not the position: z stays ahead of a.
    map.insert(QStringLiteral("z"), 2); // replaced in place
    EXPECT_EQ(boost::json::serialize(map.toJson()), R"({"z":2,"a":"x"})");
    // The way back from JSON must keep the order and values too.
    EXPECT_EQ(ChannelValue::fromJson(map.toJson()), map);
}
