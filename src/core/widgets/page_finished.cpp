/*
 * Lays a page over its host; `host->rect()` starts at (0, 0), so it covers the host only when the
 * page is its child.
 */
#include "core/widgets/page_finished.h"

void presentOverWindow(QWidget *page, QWidget *host)
{
    if (host)
        page->setGeometry(host->rect());
    else
        page->resize(400, 800);
    page->show();
    page->raise();
    page->setFocus();
}
