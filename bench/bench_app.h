// The one QApplication of the benchmark binary (offscreen), created by bench_main.cpp before any benchmark
// runs, so that benchmarks of widgets and of plain Qt code can share one run in any order.
#pragma once

#include <QApplication>

QApplication &benchApp();
