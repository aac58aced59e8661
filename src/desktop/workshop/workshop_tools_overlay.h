// Pieces shared by the tool overlays of the main window (warranty query, trade-in price board, stocktake): the
// page frame with the "返回" chip and an empty state whose keyed texts follow the window's language.
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Lays a workspace frame over `host` (its only child): the back chip running `onClose`, the title and subtitle
// (Chinese, translated when shown) and `body` filling the rest.
void workshopToolFrame(QWidget *host, const QString &title, const QString &subtitle, std::function<void()> onClose,
                       QWidget *body);

// A centred icon, a title and a line below it, read by key from the dictionaries (the Chinese when a key is
// missing) and read again when the language changes. An empty `descKey` shows no second line.
QWidget *workshopToolEmptyState(const QString &icon, const QString &titleKey, const QString &titleZh,
                                const QString &descKey, const QString &descZh, QWidget *parent);
