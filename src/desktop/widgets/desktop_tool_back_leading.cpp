/*
 * Builds the back chip and ties its click to the given callback.
 */
#include "desktop/widgets/desktop_tool_back_leading.h"

#include "core/widgets/app_icon.h"
#include "desktop/widgets/desktop_buttons.h"

QPushButton *desktopToolBackLeading(std::function<void()> onTap, QWidget *parent)
{
    auto *chip = new DesktopGhostButton(QStringLiteral("返回"), appIcon(QStringLiteral("arrow_back"), QColor(0x1F2937)),
                                        parent);
    chip->setObjectName(QStringLiteral("desktopToolBack"));
    chip->setCursor(Qt::PointingHandCursor);
    // An empty std::function throws when called, so it is not connected; with the chip as context,
    // the connection ends with it.
    if (onTap)
        QObject::connect(chip, &QPushButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}
