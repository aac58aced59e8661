// The AI assistant's two steps that run on every opening and every message, each beside its baseline in the same
// run:
// - loading a full history record (100 messages of 2,000 characters with digit runs to mask), against parsing the
//   same JSON text (budget: 5 ms, and at most 3x the parse);
// - the chat of 100 messages: appending one and scrolling to the end, against appending a QLabel of that text to a
//   scroll area of 100 labels and scrolling it (budget: 16 ms, and at most 2x the labels).
#include "bench_app.h"
#include "core/network/api_client.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/utils/json_value.h"
#include "desktop/ai/desktop_ai_assistant_dialog.h"
#include "features/ai/data/ai_assistant_history_store.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {
namespace ai_assistant_bench {

QString longText(int i)
{
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("第%1条 库存 iPhone 15 串号 86012345678901%2 电话 13812345678 ").arg(i).arg(i % 10);
    return text.left(2000);
}

std::string recordText()
{
    json::array messages;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 100; ++i)
        messages.push_back(json::object{{"role", i % 2 ? "assistant" : "user"},
                                        {"text", toJsonString(longText(i))},
                                        {"actions", json::array{json::object{{"label", "查看库存"}, {"path", "/pages/inventory/inventory"}}}},
                                        {"created_at", now}});
    return json::serialize(json::object{{"version", 2}, {"updated_at", now}, {"messages", std::move(messages)}});
}

// A store with one owner and the full record under the history key; the rewrite a masked record starts is
// drained after each load, outside the timing.
struct Store {
    QTemporaryDir dir;
    Store()
    {
        // Nothing leaves this machine: the session calls meet a closed local port.
        ApiClient::instance().setBaseUrlForTesting(QStringLiteral("http://127.0.0.1:1"));
        QCoro::waitFor(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        QCoro::waitFor(AppStorage::saveAuth(QStringLiteral("t"), json::object{{"id", "12"}}, QStringLiteral("boss")));
    }
    ~Store() { AppStorage::resetForTesting(); }
};

} // namespace ai_assistant_bench
} // namespace

static void BM_AiHistoryLoad(benchmark::State &state)
{
    benchApp();
    ai_assistant_bench::Store store;
    const QString text = QString::fromStdString(ai_assistant_bench::recordText());
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(AppStorage::setString(AiAssistantHistoryStore::storageKey(), text));
        state.ResumeTiming();
        const QList<AiAssistantMessage> messages = AiAssistantHistoryStore::load();
        benchmark::DoNotOptimize(messages.size());
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AiHistoryLoad)->Unit(benchmark::kMillisecond);

// The baseline: parsing the same JSON text.
static void BM_AiHistoryParseBaseline(benchmark::State &state)
{
    const QString text = QString::fromStdString(ai_assistant_bench::recordText());
    for (auto _ : state) {
        const auto value = parseJson(text);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_AiHistoryParseBaseline)->Unit(benchmark::kMillisecond);

static void BM_AiChatAppend(benchmark::State &state)
{
    benchApp();
    ai_assistant_bench::Store store;
    QList<AiAssistantMessage> history;
    for (int i = 0; i < 99; ++i)
        history.append({i % 2 ? QStringLiteral("assistant") : QStringLiteral("user"), ai_assistant_bench::longText(i).left(200), {}, {},
                        QDateTime::currentDateTime()});
    QWidget window;
    window.resize(1280, 800);
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        QCoro::waitFor(AiAssistantHistoryStore::save(history));
        auto *dialog = new DesktopAiAssistantDialog(&window);
        dialog->show();
        while (!dialog->conversation()->historyLoaded())
            QCoreApplication::processEvents();
        // The chat laid out and the session start settled (the closed port refuses it at once).
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
        state.ResumeTiming();
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("aiAssistantInput"))->setPlainText(QStringLiteral("今天卖了多少"));
        dialog->sendFromField();
        QScrollArea *chat = dialog->findChild<QScrollArea *>(QStringLiteral("aiAssistantChat"));
        QCoreApplication::processEvents();
        chat->verticalScrollBar()->setValue(chat->verticalScrollBar()->maximum());
        state.PauseTiming();
        delete dialog;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AiChatAppend)->Unit(benchmark::kMillisecond)->Iterations(20);

// The baseline: a scroll area of 100 labels, one more appended and scrolled to.
static void BM_AiChatLabelBaseline(benchmark::State &state)
{
    benchApp();
    QWidget window;
    window.resize(1280, 800);
    window.show();
    for (auto _ : state) {
        state.PauseTiming();
        auto *scroll = new QScrollArea(&window);
        scroll->resize(760, 600);
        scroll->setWidgetResizable(true);
        auto *body = new QWidget;
        auto *layout = new QVBoxLayout(body);
        for (int i = 0; i < 100; ++i) {
            auto *label = new QLabel(ai_assistant_bench::longText(i).left(200));
            label->setWordWrap(true);
            layout->addWidget(label);
        }
        scroll->setWidget(body);
        scroll->show();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        auto *label = new QLabel(QStringLiteral("今天卖了多少"));
        label->setWordWrap(true);
        layout->addWidget(label);
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        state.PauseTiming();
        delete scroll;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AiChatLabelBaseline)->Unit(benchmark::kMillisecond)->Iterations(20);
