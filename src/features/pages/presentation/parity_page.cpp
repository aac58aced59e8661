/*
 * Builds a page from one manifest entry: a title bar, a headline, a description, a table of facts
 * and a button. The constructor creates the headline, description and button without text, and
 * retranslate() fills them in, once at the end of construction and again when the scope binding
 * calls back. The route, script name and counts are not translated, so they are set once and stay
 * as they are.
 */
#include "core/routing/app_page_back.h"
#include "features/pages/presentation/parity_page.h"

#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/routing/app_navigator.h"

#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// QLabel guesses the format by default and would render text that looks like HTML as rich text.
// Plain text shows routes, file names and translations literally.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ParityPage::ParityPage(MiniappRouteSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("parityPage"));
    // retranslate() uses the headline, description and button pointers without a null check, so
    // this callback must not run before the constructor has created all three.
    m_scopeBinding = new AppScopeBinding(this, [this] { retranslate(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titleBar = plainLabel(m_spec.route, this);
    titleBar->setObjectName(QStringLiteral("routePageTitle"));
    titleBar->setContentsMargins(16, 12, 16, 12);
    titleBar->setStyleSheet(QStringLiteral("background: #FFF8DA; font-size: 17px; font-weight: 600;"));
    AppPageBack::markTitle(titleBar);
    layout->addWidget(titleBar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 16, 20, 16);
    m_headline = plainLabel(QString(), this);
    m_headline->setObjectName(QStringLiteral("parityHeadline"));
    m_headline->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
    body->addWidget(m_headline);
    m_description = plainLabel(QString(), this);
    m_description->setObjectName(QStringLiteral("parityDescription"));
    m_description->setWordWrap(true);
    body->addWidget(m_description);

    auto *rows = new QFormLayout;
    const std::pair<QString, QString> facts[] = {
        {QStringLiteral("Miniapp route"), m_spec.route},
        {QStringLiteral("Source JS"), m_spec.sourceJs},
        {QStringLiteral("Line count"), QString::number(m_spec.lineCount)},
        {QStringLiteral("Method count"), QString::number(m_spec.methodCount)},
        {QStringLiteral("API count"), QString::number(m_spec.apiCount)},
    };
    for (const auto &[label, value] : facts) {
        auto *name = plainLabel(label, this);
        name->setFixedWidth(120);
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        auto *shown = plainLabel(value, this);
        // The value labels all share this object name, so a lookup by name has to collect every
        // match and tell them apart by order, which follows the facts array.
        shown->setObjectName(QStringLiteral("parityValue"));
        rows->addRow(name, shown);
    }
    body->addLayout(rows);

    m_toDashboard = new QPushButton(this);
    m_toDashboard->setObjectName(QStringLiteral("parityToDashboard"));
    // The navigator is looked up at the click, when the page sits in its final parent chain, and
    // without one the click does nothing.
    connect(m_toDashboard, &QPushButton::clicked, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/index/index"), nullptr);
    });
    body->addWidget(m_toDashboard, 0, Qt::AlignLeft);
    // The stretch takes the spare height, so the facts and the button stay at the top of a tall
    // window.
    body->addStretch(1);
    layout->addLayout(body, 1);
    retranslate();
}

void ParityPage::retranslate()
{
    m_headline->setText(AppScope::t(this, QStringLiteral("route.parity.title"), QStringLiteral("页面迁移占位")));
    m_description->setText(AppScope::t(this, QStringLiteral("route.parity.desc"),
                                       QStringLiteral("该页面已登记到迁移清单，等待 1:1 业务还原。")));
    m_toDashboard->setText(AppScope::t(this, QStringLiteral("route.parity.toDashboard"), QStringLiteral("返回首页")));
}
