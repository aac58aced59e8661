// Five switches read from the environment at start-up, for the end-to-end tests and for running the client
// against a local backend. None does anything unless its variable is set.
//
//   QNZ_API_BASE_URL=http://127.0.0.1:18081   the backend address instead of the build's one; accepted only
//                                             for a loopback host, so a stray variable can never send the
//                                             stored session token to another machine.
//   QNZ_IMAGE_BASE_URL=http://127.0.0.1:18081/images
//                                             the image host instead of the build's CDN (the sample backend
//                                             serves the product pictures); the same loopback rule.
//   QNZ_CAPTURE_MAIN_WINDOW=<folder>          once the main window has shown its first module, writes
//                                             <folder>/main-window.png (with any dialog over it) and
//                                             <folder>/main-window.json (what the window shows) and quits:
//                                             status 0 when the desktop shell was showing, 3 when it never
//                                             showed within the time limit or the files could not be written.
//   QNZ_ANSWER_DIALOG=<title>                 with QNZ_CAPTURE_MAIN_WINDOW, instead of the capture above: waits
//                                             for a dialog titled <title> over the main window, lets it stand
//                                             a moment, presses its button as the user would, writes
//                                             <folder>/answered.json (the title, the press's wall-clock time in
//                                             ms, the route shown after) once the route has changed, stays up a
//                                             while so late work would show, then writes the capture and quits
//                                             (status 0; 3 when no such dialog or no new route came in time).
//   QNZ_LOCAL_NETWORK_ONLY=1                  every connection to a host outside this machine is refused at
//                                             once (core/network/local_network_only) and its address printed to
//                                             standard error on a line "QNZ_OUTSIDE_HOST <address>"; the tests
//                                             set it for every process they start and fail on such a line.
#pragma once

#include <QString>

#include <chrono>
#include <optional>

class AppNavigator;
class QWidget;

namespace launch_hooks {

inline constexpr auto backendVariable = "QNZ_API_BASE_URL";
inline constexpr auto imageHostVariable = "QNZ_IMAGE_BASE_URL";
inline constexpr auto captureVariable = "QNZ_CAPTURE_MAIN_WINDOW";
inline constexpr auto answerDialogVariable = "QNZ_ANSWER_DIALOG";
inline constexpr auto localNetworkOnlyVariable = "QNZ_LOCAL_NETWORK_ONLY";
inline constexpr auto outsideHostMarker = "QNZ_OUTSIDE_HOST";
inline constexpr int captureTimedOutExitCode = 3;

// The address to use instead of the build's, or nothing when `value` is empty or not an http(s) address of
// a loopback host (such a value is logged and ignored). Trailing slashes are dropped.
std::optional<QString> acceptedBackendOverride(const QString &value);

// Points the backend client at QNZ_API_BASE_URL when it is set and accepted.
void applyBackendOverride();

// The image host to use instead of the build's CDN, by the same rule as acceptedBackendOverride.
std::optional<QString> acceptedImageHostOverride(const QString &value);

// Points the image addresses at QNZ_IMAGE_BASE_URL when it is set and accepted.
void applyImageHostOverride();

// Keeps the process's connections on this machine when QNZ_LOCAL_NETWORK_ONLY is set (the variable above).
void applyLocalNetworkOnly();

// The capture folder named by QNZ_CAPTURE_MAIN_WINDOW (empty: no capture).
QString captureFolder();
// The dialog title named by QNZ_ANSWER_DIALOG (empty: none).
QString dialogToAnswer();

// Watches `window` until the desktop shell shows its current module (its post-frame start-up done), lets
// the start-up requests land for `settle`, writes the two files into `folder` and quits the application.
// Gives up after `limit`, writing what the window shows then.
void captureMainWindowThenQuit(QWidget *window, AppNavigator *navigator, const QString &folder,
                               std::chrono::milliseconds settle = std::chrono::milliseconds(400),
                               std::chrono::milliseconds limit = std::chrono::milliseconds(20'000));

// The QNZ_ANSWER_DIALOG run: see the variable above. `standing` is how long the dialog stands before the press,
// `linger` how long the client stays up once the route has changed.
void answerDialogThenQuit(QWidget *window, AppNavigator *navigator, const QString &title, const QString &folder,
                          std::chrono::milliseconds standing = std::chrono::milliseconds(1500),
                          std::chrono::milliseconds linger = std::chrono::milliseconds(4000),
                          std::chrono::milliseconds limit = std::chrono::milliseconds(40'000));

} // namespace launch_hooks
