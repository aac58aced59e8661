// What the shop view hands to the system: the web map search of an address, telephone links (copied with a
// toast when nothing takes them), and the poster type menu of the own shop.
#pragma once

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

namespace peer_links {

// https://<map search host>/search?keyword=<address as one URI component>
QUrl mapSearchUrl(const QString &address);
// Opens the address in its application; false when none takes it.
bool open(const QUrl &url);
// Tests replace the system's opener (null: the system's again).
void setOpenerForTesting(std::function<bool(const QUrl &)> opener);
// Copies `text` to the clipboard and shows `toast` (Chinese).
void copyWithToast(QWidget *context, const QString &text, const QString &toast);
// "顾客价海报" ("customer") or "同行价海报" ("peer"); none when closed.
QCoro::Task<std::optional<QString>> choosePosterType(QWidget *parent);

} // namespace peer_links
