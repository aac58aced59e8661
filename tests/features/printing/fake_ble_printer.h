// A scripted label-printer service behind the "quindaroz/ble_print" channel for the print tests: it records every
// call with its arguments, answers scan with the given printers and can hold a print open until released.
#pragma once

#include "core/channels/method_channel.h"
#include "features/printing/data/print_ble_service.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>

struct FakeBlePrinter {
    struct Call {
        QString method;
        ChannelValue arguments;
    };
    struct State {
        QList<Call> calls;
        ChannelValue scanAnswer = ChannelValue::List{};
        bool connected = false;
        bool holdPrints = false; // prints wait until released, in the order they came
        int released = 0;         // how many prints may finish
        int printsSeen = 0;
        QString printError;       // a native error message for print
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    FakeBlePrinter()
    {
        auto shared = state;
        MethodChannelRegistry::setHandler(QString::fromLatin1(blePrintChannelName),
                                          [shared](QString method, ChannelValue arguments) {
                                              return answer(shared, std::move(method), std::move(arguments));
                                          });
    }
    ~FakeBlePrinter()
    {
        MethodChannelRegistry::removeHandler(QString::fromLatin1(blePrintChannelName));
        StubBlePrintService::resetForTesting();
    }

    QList<Call> callsTo(const QString &method) const
    {
        QList<Call> found;
        for (const Call &call : state->calls)
            if (call.method == method)
                found << call;
        return found;
    }

    static QCoro::Task<ChannelValue> answer(std::shared_ptr<State> s, QString method, ChannelValue arguments)
    {
        s->calls.append({method, arguments});
        if (method == QLatin1String("scan"))
            co_return s->scanAnswer;
        if (method == QLatin1String("connect")) {
            s->connected = true;
            co_return ChannelValue();
        }
        if (method == QLatin1String("isConnected"))
            co_return ChannelValue(s->connected);
        if (method == QLatin1String("disconnect")) {
            s->connected = false;
            co_return ChannelValue();
        }
        if (method == QLatin1String("print")) {
            const int ticket = ++s->printsSeen;
            const std::chrono::milliseconds step{5};
            while (s->holdPrints && s->released < ticket)
                co_await QCoro::sleepFor(step);
            if (!s->printError.isEmpty())
                throw PlatformException(QStringLiteral("PRINT"), s->printError);
        }
        co_return ChannelValue();
    }
};
