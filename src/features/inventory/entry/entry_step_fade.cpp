/*
 * Cross-fades two steps of a form by painting a snapshot of the old one while an opacity effect
 * brings in the new one. wrap compares the wanted step with the one recorded on the page and
 * builds a fade only if they differ; a single animation then drives setProgress, which moves both
 * halves.
 */
#include "features/inventory/entry/entry_step_fade.h"

#include "features/inventory/operation/inventory_operation_page.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

// A duration of zero or less finishes inside the constructor: no effect is installed and the
// animation never starts.
EntryStepFade::EntryStepFade(QWidget *child, QPixmap leaving, std::chrono::milliseconds duration, QWidget *parent)
    : QWidget(parent), m_child(child), m_leaving(std::move(leaving)), m_animation(new QVariantAnimation(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    m_animation->setDuration(int(duration.count()));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setProgress(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { setProgress(1.0); });
    if (duration.count() <= 0) {
        setProgress(1.0);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(child);
    // Opacity must be 0 before the first paint, or the new step would flash up in full.
    effect->setOpacity(0.0);
    child->setGraphicsEffect(effect);
    m_animation->start();
}

bool EntryStepFade::running() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void EntryStepFade::setProgress(double progress)
{
    m_progress = progress;
    if (progress >= 1.0) {
        // Done: the new step stands alone, with no effect left on it.
        m_child->setGraphicsEffect(nullptr);
        m_leaving = QPixmap();
    } else if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_child->graphicsEffect())) {
        effect->setOpacity(progress);
    }
    update();
}

void EntryStepFade::paintEvent(QPaintEvent *)
{
    if (m_leaving.isNull() || m_progress >= 1.0)
        return;
    QPainter painter(this);
    // At progress 0.25 the snapshot is painted at 0.75 while the child stands at 0.25.
    painter.setOpacity(1.0 - m_progress);
    painter.drawPixmap(rect().topLeft(), m_leaving);
}

QWidget *EntryStepFade::wrap(InventoryOperationPage &page, int step, QWidget *body, std::chrono::milliseconds duration)
{
    const QVariant shown = page.property("entryShownStep");
    page.setProperty("entryShownStep", step);
    const QString name = QStringLiteral("entry-step-%1").arg(step);
    // The first step a page shows has no predecessor, so it is not faded.
    if (!shown.isValid() || shown.toInt() == step) {
        body->setProperty("entryStepKey", name);
        return body;
    }
    // The leaving step, as it looks now (its widgets go with the old body).
    QPixmap leaving;
    // If no visible old step is found, the snapshot stays null and the new step fades in alone.
    for (QWidget *old : page.findChildren<QWidget *>()) {
        const QString key = old->property("entryStepKey").toString();
        if (!key.isEmpty() && key != name && old->isVisible()) {
            leaving = old->grab();
            break;
        }
    }
    auto *fade = new EntryStepFade(body, leaving, duration);
    fade->setObjectName(name);
    fade->setProperty("entryStepKey", name);
    return fade;
}
