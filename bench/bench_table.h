// The timed loop of the table benchmarks: one page of scrolling and one repaint of the visible rows per
// iteration, back to the top at the end.
#pragma once

#include "desktop/widgets/desktop_data_table.h"

#include <QPixmap>
#include <QScrollBar>
#include <QTableView>
#include <benchmark/benchmark.h>

inline void scrollTableByPages(benchmark::State &state, DesktopDataTable &table)
{
    QPixmap frame(table.view()->viewport()->size());
    QScrollBar *bar = table.view()->verticalScrollBar();
    const int page = table.view()->viewport()->height();
    for (auto _ : state) {
        int next = bar->value() + page;
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        table.view()->viewport()->render(&frame);
        benchmark::DoNotOptimize(frame);
    }
}
