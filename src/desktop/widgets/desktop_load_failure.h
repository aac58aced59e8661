// The line a desktop list shows when its load failed: the failure sentence in red and, after it, the "重试"
// button that loads again. A list that failed with nothing loaded shows this line alone: no "no records" text
// and no counts or sums (DesktopLoadFailure::unknownFigure) it never loaded.
#pragma once

#include <QWidget>

#include <optional>

class QPushButton;
class Text;

class DesktopLoadFailureLine : public QWidget
{
    Q_OBJECT
public:
    // `objectPrefix` names the parts: <prefix>Error (the sentence) and <prefix>Retry (the button).
    DesktopLoadFailureLine(const QString &objectPrefix, QWidget *parent = nullptr);

    // Shown only with a sentence; the button is pressable unless a load runs.
    void setFailure(const std::optional<QString> &sentence, bool loading);
    Text *sentence() const { return m_sentence; }
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    Text *m_sentence = nullptr;
    QPushButton *m_retry = nullptr;
};

namespace DesktopLoadFailure {
// What a count or a sum shows that no load brought: the empty mark, never 0.
inline QString unknownFigure() { return QStringLiteral("--"); }
} // namespace DesktopLoadFailure
