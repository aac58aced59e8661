// Short messages that float over the window and vanish by themselves. One toast at a time: a new one replaces
// the visible one at once. A toast never takes input and never translates: screens pass texts in the user's
// language themselves.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

// A snack bar handed over by a screen; only its content and its display time are used.
struct AppSnackBar {
    QWidget *content = nullptr;          // taken over (and deleted) by the toast
    std::optional<int> durationMs;       // unset: the 4 s a snack bar carries by default
};

class AppToast
{
public:
    // Cleans `message` up; an empty result shows nothing and leaves the visible toast in place.
    static void show(QWidget *context, const QString &message, std::optional<int> durationMs = std::nullopt);
    static void showSnackBar(QWidget *context, AppSnackBar snackBar);
    // Removes the visible toast at once.
    static void dismiss();

    // What is on screen now, for the screens' own tests and diagnostics.
    struct Visible {
        QString text;
        bool successLook = false;
        int durationMs = 0;
        QWidget *box = nullptr;
    };
    static std::optional<Visible> visible();

    // Trimmed; "null" and blanks give the empty text; raw failure texts become one user-facing sentence.
    static QString sanitizeMessage(const QString &text);
    static bool resolveSuccessLook(const QString &text, bool forcePlainText = true);
    static int resolveDurationMs(bool successLook, std::optional<int> durationMs, const QString &text);
    // The snack bar content's own text (a text element's untranslated text), or nullopt for other content.
    static std::optional<QString> extractPlainText(const QWidget *content);

    // Tests, whose machine may be busy: a toast stays at least `shortest` on screen (a newer toast or dismiss()
    // still removes it). Zero (the default) keeps each toast's own time. The time a toast reports is its own.
    // Answers the shortest time set before.
    static std::chrono::milliseconds setShortestDisplayForTesting(std::chrono::milliseconds shortest);

private:
    static void showOverlay(QWidget *context, const QString &text, QWidget *customContent, int durationMs,
                            bool successLook);
};
