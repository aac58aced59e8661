/*
 * Keeps what a page says about leaving it as dynamic properties on its widgets, so marking a
 * widget needs no subclass. The mark functions and setBusy write, the others read, and an unset
 * property reads as false. AppPageFrame asks hasBackControl once, when it is built, and isBusy and
 * backControl at a back request.
 */
#include "core/routing/app_page_back.h"

#include <QAbstractButton>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {
namespace app_page_back {

// Kept on the widgets themselves, so a control that goes away takes its mark with it.
constexpr const char *backControlProperty = "qnz_page_back_control";
constexpr const char *titleProperty = "qnz_page_title";
constexpr const char *busyProperty = "qnz_page_back_busy";

} // namespace app_page_back
} // namespace

void AppPageBack::markBackControl(QAbstractButton *control)
{
    if (control)
        control->setProperty(app_page_back::backControlProperty, true);
}

bool AppPageBack::hasBackControl(const QWidget *page)
{
    if (!page)
        return false;
    // Hidden buttons count too: the frame decides on its bar once, while a page may show its
    // control only later.
    const auto buttons = page->findChildren<QAbstractButton *>();
    return std::any_of(buttons.cbegin(), buttons.cend(), [](const QAbstractButton *button) {
        return button->property(app_page_back::backControlProperty).toBool();
    });
}

QAbstractButton *AppPageBack::backControl(const QWidget *page)
{
    if (!page)
        return nullptr;
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        // isVisibleTo looks at hiding between the button and the page, so the answer holds even
        // while the page itself is off screen.
        if (button->property(app_page_back::backControlProperty).toBool() && button->isVisibleTo(page))
            return button;
    }
    return nullptr;
}

void AppPageBack::markTitle(QWidget *title)
{
    if (title)
        title->setProperty(app_page_back::titleProperty, true);
}

QWidget *AppPageBack::titleWidget(const QWidget *page)
{
    if (!page)
        return nullptr;
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        if (widget->property(app_page_back::titleProperty).toBool())
            return widget;
    }
    return nullptr;
}

void AppPageBack::setBusy(QWidget *page, bool busy)
{
    if (page)
        page->setProperty(app_page_back::busyProperty, busy);
}

bool AppPageBack::isBusy(const QWidget *page)
{
    return page && page->property(app_page_back::busyProperty).toBool();
}
