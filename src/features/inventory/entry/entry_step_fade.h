// The cross-fade between step 1 (the category step) and step 2 (the form) of a stock-in: the step that leaves is
// kept as a picture fading out over the new one, which fades in. The page builds its body anew on every change, so
// the fade runs only when the shown step changes; the duration is an argument so tests shorten it.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>

class InventoryOperationPage;
class QVariantAnimation;

class EntryStepFade : public QWidget
{
public:
    static constexpr std::chrono::milliseconds defaultDuration{180};

    EntryStepFade(QWidget *child, QPixmap leaving, std::chrono::milliseconds duration = defaultDuration,
                  QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // 0 at the start of the fade, 1 when the new step stands alone.
    double progress() const { return m_progress; }
    bool running() const;

    // The page's body for `step`: faded in from the step shown before when that was the other one, else as is.
    // The fade is named "entry-step-1" or "entry-step-2".
    static QWidget *wrap(InventoryOperationPage &page, int step, QWidget *body,
                         std::chrono::milliseconds duration = defaultDuration);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setProgress(double progress);

    QWidget *m_child;
    QPixmap m_leaving;
    QVariantAnimation *m_animation;
    double m_progress = 0;
};
