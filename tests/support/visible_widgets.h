// Waited-for lookups over every widget of the application, top-level windows (dialogs) included, for the tests
// that drive screens opening dialogs of their own.
#pragma once

#include "core/widgets/app_toast.h"
#include "support/async_test.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// The first visible widget named `name`, waited for with waitUntil; null when it is not of type T or none shows.
template<typename T>
T *waitForVisibleWidget(const QString &name)
{
    T *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : QApplication::allWidgets())
            if (widget->objectName() == name && widget->isVisible())
                return (found = qobject_cast<T *>(widget)) != nullptr;
        return false;
    });
    return found;
}

// The first visible top-level window of type T (a dialog), waited for with waitUntil; null when none shows.
template<typename T>
T *waitForVisibleTopLevel()
{
    T *found = nullptr;
    waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *candidate = qobject_cast<T *>(widget); candidate && candidate->isVisible())
                return (found = candidate) != nullptr;
        return false;
    });
    return found;
}

// The text of the toast shown within `timeoutMs` ("" when none), and the toast dismissed.
inline QString takeToastText(int timeoutMs)
{
    QString text;
    waitUntil(
        [&] {
            const auto visible = AppToast::visible();
            text = visible ? visible->text : QString();
            return !text.isEmpty();
        },
        timeoutMs);
    AppToast::dismiss();
    return text;
}
