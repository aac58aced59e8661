// The one QApplication of the benchmark binary (offscreen), created by bench_main.cpp before any benchmark
// runs, so that benchmarks of widgets and of plain Qt code can share one run in any order.
#pragma once

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QString>

QApplication &benchApp();

// The client's look as the app applies it at start-up in Chinese (its fonts loaded, the application font with the
// Chinese family first, its palette and style sheet), for as long as this lives; the plain look comes back after
// it. Benchmarks that paint the client's texts use it, so they shape and draw them in the fonts the app does;
// the other benchmarks keep the platform's look.
class BenchAppLook
{
public:
    BenchAppLook();
    ~BenchAppLook();
    BenchAppLook(const BenchAppLook &) = delete;
    BenchAppLook &operator=(const BenchAppLook &) = delete;

private:
    QFont m_font;
    QPalette m_palette;
    QString m_styleSheet;
    Qt::LayoutDirection m_direction;
};
