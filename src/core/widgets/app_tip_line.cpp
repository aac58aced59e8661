/*
 * Lays out a bullet label and a wrapping text element in one row and styles both once, in the
 * constructor; later text changes reach only the text element.
 */
#include "core/widgets/app_tip_line.h"

#include "core/widgets/i18n_text.h"

#include <QHBoxLayout>
#include <QLabel>

AppTipLine::AppTipLine(const QString &text, const QString &color, QWidget *parent)
    : QWidget(parent)
    , m_bullet(new QLabel(QStringLiteral("•"), this))
    , m_label(new Text(text, this))
{
    setObjectName(QStringLiteral("appTipLine"));
    // The row's own direction is the layout's, so a mirrored window puts the bullet first on the right.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_bullet->setObjectName(QStringLiteral("appTipBullet"));
    m_bullet->setAlignment(Qt::AlignTop);
    m_bullet->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color));
    m_label->setObjectName(QStringLiteral("appTipText"));
    m_label->setWordWrap(true);
    m_label->setParagraphFollowsLayout(true);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(color));
    // Stretch 0 against 1 gives the spare width to the text, so its wrapped lines stay clear of
    // the bullet, which top alignment keeps beside the first line.
    row->addWidget(m_bullet, 0, Qt::AlignTop);
    row->addWidget(m_label, 1);
}

void AppTipLine::setText(const QString &text)
{
    m_label->setText(text);
}
