// The page a read is for, held by the read's own coroutine: `ApiGetOptions::owner` for each try, and whether
// the page is gone, so that a coroutine that outlives it asks nothing more for it. A read given no owner is
// never abandoned.
#pragma once

#include <QObject>
#include <QPointer>

struct ApiReadOwner {
    QPointer<QObject> object;
    bool given = false;

    static ApiReadOwner of(QObject *owner) { return ApiReadOwner{QPointer<QObject>(owner), owner != nullptr}; }
    QObject *get() const { return object.data(); }
    bool gone() const { return given && object.isNull(); }
};
