/*
 * Turns environment variables into start-up behaviour. The address overrides and the local-network
 * rule are applied once, when their function is called. The two capture runs work differently: a
 * timer on the main window looks at the widgets on screen at every tick, so the shell does not
 * have to report anything to this code. Both runs end in captureAndQuit, which writes the picture
 * and the JSON description and sets the exit status. They need a running event loop, both for the
 * ticks and for the exit.
 */
#include "app/launch_hooks.h"

#include "core/network/api_client.h"
#include "core/network/local_network_only.h"
#include "core/routing/app_navigator.h"
#include "core/images/app_image_url.h"
#include "core/utils/json_value.h"
#include "desktop/shell/desktop_root_shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <memory>

Q_LOGGING_CATEGORY(lcLaunchHooks, "qnz.launch")

namespace launch_hooks {

namespace {

// Tick of both capture runs; a state that comes and goes between two ticks is not noticed.
constexpr int kPollMs = 50;

// Apart from the name localhost, only a literal address can pass: QHostAddress parses text and
// asks no DNS server, so another name that merely resolves to this machine is turned down. The
// whole IPv4 loopback range and the IPv6 loopback address are accepted.
bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The shell on screen (a route being replaced may still hold a hidden one).
DesktopRootShell *shownShell(QWidget *window)
{
    if (!window)
        return nullptr;
    for (DesktopRootShell *shell : window->findChildren<DesktopRootShell *>()) {
        if (shell->isVisible())
            return shell;
    }
    return nullptr;
}

// All conditions must hold in the same tick. A page that never sets qnzBusy counts as idle,
// because an unset property reads as an invalid QVariant, whose toBool() is false. A null window
// or a missing shell gives false.
bool shellIsSettled(QWidget *window)
{
    DesktopRootShell *shell = shownShell(window);
    QWidget *page = shell ? shell->currentPage() : nullptr;
    // A page may hold the capture back while its first data comes in (property "qnzBusy").
    return shell && shell->startupDone() && page && page->isVisible() && !page->property("qnzBusy").toBool();
}

json::array textsOf(const QList<QString> &texts)
{
    json::array result;
    for (const QString &text : texts)
        result.push_back(toJsonString(text));
    return result;
}

// The visible texts (labels and buttons) of `root` and its children.
QList<QString> visibleTexts(QWidget *root, QWidget *window)
{
    QList<QString> texts;
    // findChildren leaves out root itself, so a text that root carries is not listed, only those
    // of the widgets inside it.
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            // A label of runs holds markup: the report gives what it reads.
            const bool rich = label->textFormat() == Qt::RichText
                              || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
            // Trimmed after the markup is removed, so a label whose markup holds only blanks ends
            // up empty and is dropped below.
            text = (rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text()).trimmed();
        }
        else if (auto *button = qobject_cast<QAbstractButton *>(widget))
            text = button->text().trimmed();
        // isVisibleTo asks whether the widget would show if `window` did, so a label inside a
        // hidden container is left out whatever the state of the window itself.
        if (!text.isEmpty() && widget->isVisibleTo(window))
            texts << text;
    }
    return texts;
}

// Dialogs and other windows of the application shown over the main window.
QList<QWidget *> windowsOver(QWidget *window)
{
    QList<QWidget *> over;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // Tooltips are top-level widgets too and would otherwise be listed and painted like
        // dialogs.
        if (top == window || !top->isVisible() || top->windowType() == Qt::ToolTip)
            continue;
        // Climbs the whole parent chain, so a dialog opened from another dialog is found as well.
        // A top-level window with no parent link to the main window is left out.
        for (QWidget *up = top->parentWidget(); up; up = up->parentWidget()) {
            if (up == window) {
                over << top;
                break;
            }
        }
    }
    return over;
}

// The main window as the user sees it: with the dialogs shown over it.
QPixmap picture(QWidget *window)
{
    // grab() renders the window's own widget tree only. Dialogs are separate top-level windows, so
    // they are painted on afterwards at their offset: one at (500, 300) on the screen over a
    // window at (100, 50) lands at (400, 250). Parts beyond the window's edge are cut off.
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    for (QWidget *top : windowsOver(window))
        painter.drawPixmap(top->geometry().topLeft() - window->geometry().topLeft(), top->grab());
    return shot;
}

// What the window shows, in the order a reader would check it.
json::object describe(QWidget *window, AppNavigator *navigator, bool settled)
{
    json::object out;
    out["settled"] = settled;
    const AppRoute *route = navigator ? navigator->currentRoute() : nullptr;
    out["route"] = toJsonString(route ? route->name() : QString());
    out["window"] = json::object{{"width", window->width()}, {"height", window->height()}};

    json::array over;
    for (QWidget *top : windowsOver(window))
        over.push_back(textsOf(visibleTexts(top, top)));
    out["windowsOver"] = std::move(over);

    DesktopRootShell *shell = shownShell(window);
    // Without a shown shell the report ends just below, so a reader must expect module, title,
    // rail, topBar and pageTexts to be absent, not empty.
    out["shell"] = shell != nullptr;
    if (!shell)
        return out;
    QWidget *page = shell->currentPage();
    out["module"] = toJsonString(shell->moduleId());
    out["title"] = toJsonString(shell->activeContentTitle());
    out["pageVisible"] = page && page->isVisible();

    // Both lists are filled in the same pass, so an id and its label have the same position in
    // railIds and rail.
    QList<QString> railIds;
    QList<QString> railLabels;
    for (DesktopRailEntry *entry : shell->rail()->entries()) {
        if (!entry->isVisibleTo(window))
            continue;
        railIds << entry->moduleId();
        railLabels << entry->shownLabel();
    }
    out["railIds"] = textsOf(railIds);
    out["rail"] = textsOf(railLabels);

    const DesktopTopBarState &bar = shell->topBar()->state();
    out["topBar"] = json::object{{"title", toJsonString(bar.title)},
                                 {"userName", toJsonString(bar.userName)},
                                 {"secondLine", toJsonString(bar.secondLine)},
                                 {"storeName", toJsonString(bar.storeName)}};

    out["pageTexts"] = textsOf(page ? visibleTexts(page, window) : QList<QString>());
    return out;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that commit() moves into place. Someone waiting for the
    // file therefore never reads half of it, and after a short write the temporary is discarded
    // and an earlier file stays as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

void captureAndQuit(QWidget *window, AppNavigator *navigator, const QString &folder, bool settled)
{
    bool written = QDir().mkpath(folder);
    const QDir dir(folder);
    // Each step runs only if the one before succeeded, so without the folder neither file is
    // tried, and without the picture no description is written.
    written = written && picture(window).save(dir.filePath(QStringLiteral("main-window.png")), "PNG");
    written = written && writeFile(dir.filePath(QStringLiteral("main-window.json")),
                                   toJsonBytes(json::value(describe(window, navigator, settled))));
    if (!written)
        qCWarning(lcLaunchHooks) << "could not write the main-window capture to" << folder;
    // A failed write ends with the same status as a time-out; the warning above tells the two
    // apart. exit() returns to its caller, and the application ends once control is back in the
    // event loop.
    QCoreApplication::exit(settled && written ? 0 : captureTimedOutExitCode);
}

// An http(s) address of this machine without user info, query or fragment, trailing slashes dropped; anything
// else is logged under the name of its variable and ignored.
std::optional<QString> acceptedLoopbackAddress(const QString &value, const char *variable)
{
    QString address = value.trimmed();
    if (address.isEmpty())
        return std::nullopt;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // StrictMode refuses malformed text instead of repairing it, which matters because the trimmed
    // text is returned and not the parsed URL. The host test below uses the parsed host, so a
    // loopback name placed in the user-info or path part does not help an address through.
    const QUrl url(address, QUrl::StrictMode);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    if (!url.isValid() || !web || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || !isLoopbackHost(url.host())) {
        qCWarning(lcLaunchHooks) << variable << "ignored: only an http(s) address on this machine is accepted";
        return std::nullopt;
    }
    return address;
}

} // namespace

std::optional<QString> acceptedBackendOverride(const QString &value)
{
    return acceptedLoopbackAddress(value, backendVariable);
}

std::optional<QString> acceptedImageHostOverride(const QString &value)
{
    return acceptedLoopbackAddress(value, imageHostVariable);
}

void applyImageHostOverride()
{
    // An unset variable reads as an empty string and gives no value without a warning; a non-empty
    // value that is refused leaves a log line.
    const std::optional<QString> address = acceptedImageHostOverride(qEnvironmentVariable(imageHostVariable));
    if (!address)
        return;
    AppImageUrl::setImageHostForTesting(*address);
    qCInfo(lcLaunchHooks).noquote() << "image host from" << imageHostVariable << ":" << *address;
}

void applyBackendOverride()
{
    const std::optional<QString> address = acceptedBackendOverride(qEnvironmentVariable(backendVariable));
    if (!address)
        return;
    ApiClient::instance().setBaseUrlForTesting(*address);
    // Stored references such as "/uploads/a.png" are the backend's files: they load from the same address.
    AppImageUrl::setBackendAddressForTesting(*address);
    qCInfo(lcLaunchHooks).noquote() << "backend address from" << backendVariable << ":" << *address;
}

void applyLocalNetworkOnly()
{
    // Any non-empty value switches the rule on, even 0.
    if (qEnvironmentVariableIsEmpty(localNetworkOnlyVariable))
        return;
    local_network_only::install([](const QString &address) {
        // One write of the whole line, so that lines of two threads never mix.
        const QByteArray line = QByteArray(outsideHostMarker) + ' ' + address.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        // Flushed at once, so the line has left the process's buffer even if the process is ended
        // abruptly afterwards.
        std::fflush(stderr);
    });
}

QString captureFolder()
{
    return qEnvironmentVariable(captureVariable).trimmed();
}

QString dialogToAnswer()
{
    return qEnvironmentVariable(answerDialogVariable).trimmed();
}

// Works in two phases told apart by pressedAt: below zero it looks for the dialog, afterwards it
// waits for a route other than routeBefore. One clock covers both, so `limit` bounds the whole
// wait. With the defaults, a dialog first seen at 10 s is pressed at about 11.5 s, and the new
// route has until 40 s to appear; `linger` comes on top.
void answerDialogThenQuit(QWidget *window, AppNavigator *navigator, const QString &title, const QString &folder,
                          std::chrono::milliseconds standing, std::chrono::milliseconds linger,
                          std::chrono::milliseconds limit)
{
    if (!window || title.isEmpty() || folder.isEmpty())
        return;
    // The window owns the timer, so the polling ends with the window.
    auto *poll = new QTimer(window);
    poll->setInterval(kPollMs);
    // The values that change between ticks sit behind shared pointers, because the lambda outlives
    // this function and its captured copies are const.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    auto seenAt = std::make_shared<qint64>(-1);      // when the dialog was first seen (elapsed ms)
    auto pressedAt = std::make_shared<qint64>(-1);   // wall clock of the press
    auto routeBefore = std::make_shared<QString>();
    QPointer<QWidget> guardWindow(window);
    QPointer<AppNavigator> guardNavigator(navigator);
    const auto currentRoute = [guardNavigator] {
        const AppRoute *route = guardNavigator ? guardNavigator->currentRoute() : nullptr;
        return route ? route->name() : QString();
    };
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        if (!guardWindow)
            return;
        if (*pressedAt < 0) {
            QAbstractButton *button = nullptr;
            for (QWidget *top : windowsOver(guardWindow)) {
                // The title must equal a whole trimmed label or button text inside the dialog; the
                // title in the window's frame is not looked at.
                if (visibleTexts(top, top).contains(title))
                    button = top->findChild<QAbstractButton *>(QStringLiteral("appDialogButton"));
            }
            // Stored once, so that `standing` is counted from the first sighting and does not
            // start again at every tick.
            if (button && *seenAt < 0)
                *seenAt = elapsed->elapsed();
            if (button && elapsed->elapsed() - *seenAt >= standing.count()) {
                *routeBefore = currentRoute();
                *pressedAt = QDateTime::currentMSecsSinceEpoch();
                // The route and the time are stored before the click because click() runs the
                // button's slots at once, and the route may already be a new one when it returns.
                // With pressedAt set, a tick that arrives during the click cannot press again.
                button->click();
            } else if (elapsed->elapsed() >= limit.count()) {
                poll->stop();
                captureAndQuit(guardWindow, guardNavigator, folder, false);
            }
            return;
        }
        const QString route = currentRoute();
        // When the limit passes on an unchanged route, answered.json is still written, with the
        // old route, and `moved` below turns the run into status 3.
        if (route == *routeBefore && elapsed->elapsed() < limit.count())
            return;
        poll->stop();
        json::object report;
        report["title"] = toJsonString(title);
        report["answeredAtMs"] = *pressedAt;
        report["route"] = toJsonString(route);
        const bool written = QDir().mkpath(folder)
                             && writeFile(QDir(folder).filePath(QStringLiteral("answered.json")),
                                          toJsonBytes(json::value(std::move(report))));
        // Judged before the pause: a route that changes back while the client lingers shows in the
        // capture but does not alter the exit status.
        const bool moved = route != *routeBefore;
        QTimer::singleShot(linger, guardWindow, [=] {
            if (guardWindow)
                captureAndQuit(guardWindow, guardNavigator, folder, moved && written);
        });
    });
    poll->start();
}

void captureMainWindowThenQuit(QWidget *window, AppNavigator *navigator, const QString &folder,
                               std::chrono::milliseconds settle, std::chrono::milliseconds limit)
{
    if (!window || folder.isEmpty())
        return;
    auto *poll = new QTimer(window);
    poll->setInterval(kPollMs);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QPointer<QWidget> guardWindow(window);
    QPointer<AppNavigator> guardNavigator(navigator);
    QObject::connect(poll, &QTimer::timeout, window, [=] {
        const bool settled = shellIsSettled(guardWindow);
        if (!settled && elapsed->elapsed() < limit.count())
            return;
        // Stopped for the length of the pause, otherwise further ticks would each queue a capture
        // of their own.
        poll->stop();
        if (!settled) {
            captureAndQuit(guardWindow, guardNavigator, folder, false);
            return;
        }
        // Lets the start-up requests (user record, rights, status check) land before the picture is taken; a
        // page that became busy again meanwhile is waited for once more (within the limit).
        QTimer::singleShot(settle, guardWindow, [=] {
            if (!guardWindow)
                return;
            // The clock is not restarted when polling resumes, so a page that keeps turning busy
            // cannot extend the run much past `limit`. With the defaults, a page settled at 19.9 s
            // is looked at again at 20.3 s and still counts as a success if it is settled then.
            const bool still = shellIsSettled(guardWindow);
            if (!still && elapsed->elapsed() < limit.count()) {
                poll->start();
                return;
            }
            captureAndQuit(guardWindow, guardNavigator, folder, still);
        });
    });
    poll->start();
}

} // namespace launch_hooks
