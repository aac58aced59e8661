// The one entry point of the benchmark binary: it creates the application every benchmark shares, then runs
// what the other bench/*.cpp files register.
#include "bench_app.h"

#include <benchmark/benchmark.h>

QApplication &benchApp()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own arguments (-platform, ...) first; the rest are the benchmark library's.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
