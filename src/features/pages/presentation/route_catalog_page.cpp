/*
 * Shows the route manifest as a list with two lines per row: the route, then its script name, line
 * count and API count. The constructor fills the list once, so the rows and the total in the title
 * are fixed from then on. Each item also carries its route as data, which the click handler
 * converts with AppRoutes::fromMiniRoute and pushes by name on the navigator.
 */
#include "core/routing/app_page_back.h"
#include "features/pages/presentation/route_catalog_page.h"

#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/routing/miniapp_route_manifest.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QIcon checkCircleIcon()
{
    QPixmap pixmap(20, 20);
    // A new QPixmap has undefined content, so it is cleared before drawing; otherwise the corners
    // around the disc could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x4C, 0xAF, 0x50));
    // The disc is inset by one pixel on each side of the 20 pixel square, which leaves room for
    // its smoothed edge.
    painter.drawEllipse(QRectF(1, 1, 18, 18));
    painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(5.5, 10.5), QPointF(8.5, 13.5), QPointF(14.5, 7)}));
    return QIcon(pixmap);
}

} // namespace

RouteCatalogPage::RouteCatalogPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("routeCatalogPage"));
    const auto &manifest = miniappRouteManifest();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *titleBar = new QLabel(QStringLiteral("Miniapp Route Catalog (%1)").arg(manifest.size()), this);
    titleBar->setObjectName(QStringLiteral("routePageTitle"));
    titleBar->setTextFormat(Qt::PlainText);
    titleBar->setContentsMargins(16, 12, 16, 12);
    titleBar->setStyleSheet(QStringLiteral("background: #FFF8DA; font-size: 17px; font-weight: 600;"));
    AppPageBack::markTitle(titleBar);
    layout->addWidget(titleBar);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("routeCatalogList"));
    m_list->setStyleSheet(QStringLiteral("QListWidget::item { border-bottom: 1px solid #E5E5E5; padding: 6px; }"));
    m_list->setLayoutDirection(Qt::LeftToRight); // route names read left to right in every language
    // Painted once and shared by all rows, as copies of a QIcon share their data.
    const QIcon check = checkCircleIcon();
    for (const MiniappRouteSpec &spec : manifest) {
        const QString subtitle = QStringLiteral("%1 · %2 lines · api %3").arg(spec.sourceJs).arg(spec.lineCount).arg(spec.apiCount);
        // Passing the list as parent appends the item right away and hands its ownership to the
        // list.
        auto *item = new QListWidgetItem(spec.route + QLatin1Char('\n') + subtitle, m_list);
        // The bare route is stored apart from the displayed text, so the click does not have to
        // cut it out of the two lines.
        item->setData(Qt::UserRole, spec.route);
        item->setIcon(check);
    }
    layout->addWidget(m_list, 1);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pushNamed(AppRoutes::fromMiniRoute(item->data(Qt::UserRole).toString()));
    });
}
