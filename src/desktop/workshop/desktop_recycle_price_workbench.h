// The trade-in price board over the current module ("recycle_price"): its title and its empty state. The
// shop's price quotes are not offered yet, so the board always says "暂无报价".
#pragma once

#include <QWidget>

#include <functional>

class DesktopRecyclePriceWorkbench : public QWidget
{
    Q_OBJECT
public:
    // "返回" calls `onClose`.
    explicit DesktopRecyclePriceWorkbench(std::function<void()> onClose, QWidget *parent = nullptr);
};
