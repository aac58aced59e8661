// The one entry point of the benchmark binary: it creates the application every benchmark shares, then runs
// what the other bench/*.cpp files register.
#include "bench_app.h"

#include "core/localization/app_i18n.h"
#include "core/theme/app_theme.h"
#include "core/widgets/plain_text_labels.h"

#include <QFontMetrics>

#include <benchmark/benchmark.h>

QApplication &benchApp()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

BenchAppLook::BenchAppLook()
    : m_font(QApplication::font())
    , m_palette(QApplication::palette())
    , m_styleSheet(benchApp().styleSheet())
    , m_direction(QApplication::layoutDirection())
{
    // No language controller: the client's first language, Chinese.
    const AppI18n chinese(nullptr);
    applyAppTheme(benchApp(), chinese);
    // Measuring a line opens the application font's files, which no measured run should pay for.
    QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("登录 Quindaroz"));
}

BenchAppLook::~BenchAppLook()
{
    benchApp().setStyleSheet(m_styleSheet);
    QApplication::setFont(m_font);
    QApplication::setPalette(m_palette);
    QApplication::setLayoutDirection(m_direction);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own arguments (-platform, ...) first; the rest are the benchmark library's.
    QApplication app(argc, argv);
    // Labels as the client draws them: plain text unless asked otherwise.
    PlainTextLabels::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
