// The page a read is for, held by the read's own coroutine: `ApiGetOptions::owner` for each try, and whether
// the page is gone, so that a coroutine that outlives it asks nothing more for it. A read given no owner is
// never abandoned.
#pragma once

#include <QObject>
#include <QPointer>

// Taken from a living object (or from none): once held, it tells a page gone from no page given, however long
// the read that holds it waits.
struct ApiReadOwner {
    QPointer<QObject> object;
    bool given = false;

    ApiReadOwner() = default;
    ApiReadOwner(QObject *owner) : object(owner), given(owner != nullptr) {} // NOLINT: a page converts as it stands

    static ApiReadOwner of(QObject *owner) { return ApiReadOwner(owner); }
    QObject *get() const { return object.data(); }
    bool gone() const { return given && object.isNull(); }
};
