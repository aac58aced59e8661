/*
 * Lays out a wrapping red sentence beside a flat button, hidden from construction until setFailure
 * brings a sentence. The row loads nothing itself: a click only goes out as retryRequested, and
 * setFailure later sets the text, the button's state and the row's visibility together.
 */
#include "desktop/widgets/desktop_load_failure.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QHBoxLayout>
#include <QPushButton>

DesktopLoadFailureLine::DesktopLoadFailureLine(const QString &objectPrefix, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectPrefix + QStringLiteral("FailureLine"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_sentence = new Text(this);
    m_sentence->setObjectName(objectPrefix + QStringLiteral("Error"));
    m_sentence->setWordWrap(true);
    styleDesktopLabel(m_sentence, QColor(0xDC2626), 13, 600);
    row->addWidget(m_sentence, 1);
    m_retry = new QPushButton(this);
    m_retry->setObjectName(objectPrefix + QStringLiteral("Retry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; padding: 0 4px; }"
                                          "QPushButton:disabled { color: #9CA3AF; }"));
    row->addWidget(m_retry, 0, Qt::AlignTop);
    connect(m_retry, &QPushButton::clicked, this, &DesktopLoadFailureLine::retryRequested);
    new AppScopeBinding(this, [this] { m_retry->setText(AppScope::literal(this, QStringLiteral("重试"))); });
    // Set directly as well as in the binding's callback, so the button has its caption from the
    // start.
    m_retry->setText(AppScope::literal(this, QStringLiteral("重试")));
    hide();
}

// Visibility follows has_value, not the text: nullopt hides the whole row, button included, while
// an engaged empty string still shows it.
void DesktopLoadFailureLine::setFailure(const std::optional<QString> &sentence, bool loading)
{
    m_sentence->setText(sentence.value_or(QString()));
    m_retry->setEnabled(!loading);
    setVisible(sentence.has_value());
}
