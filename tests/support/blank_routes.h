// A navigator's route generator for screen tests: every route is a blank page, and the names asked for are
// recorded in order when `opened` is given.
#pragma once

#include "core/routing/app_navigator.h"

#include <QStringList>
#include <QWidget>

inline AppRouteGenerator blankRoutes(QStringList *opened = nullptr)
{
    return [opened](const AppRouteSettings &settings) {
        if (opened)
            *opened << settings.name;
        AppRouteSpec spec;
        spec.settings = settings;
        spec.build = [](AppRoute *) -> QWidget * { return new QWidget; };
        return spec;
    };
}
