// The back chip in the leading slot of a desktop tool page: an arrow with "返回" on a light surface.
#pragma once

#include <functional>

class QPushButton;
class QWidget;

// A press runs `onTap`; the caller places the chip (parent given or set by a layout).
QPushButton *desktopToolBackLeading(std::function<void()> onTap, QWidget *parent = nullptr);
