// The stocktake tool over the current module ("stocktake"): its title and its empty state. Stocktake tasks
// are not offered yet, so the page shows "暂无盘点商品" with the line on how counting starts.
#pragma once

#include <QWidget>

#include <functional>

class DesktopStocktakeWorkbench : public QWidget
{
    Q_OBJECT
public:
    // "返回" calls `onClose`.
    explicit DesktopStocktakeWorkbench(std::function<void()> onClose, QWidget *parent = nullptr);
};
