// The bridge to a home-screen summary view (today's and the month's figures, the store and its name). The
// desktop has no such view, so both operations complete at once and do nothing; they announce what they were
// given through signals so that a platform integration (or a test) can listen. They touch neither the
// preferences store nor the platform.
#pragma once

#include <QObject>
#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

struct HomeWidgetSummary {
    bool canViewCost = false;
    QString language;
    boost::json::object month;
    boost::json::object store;
    QString storeName;
    boost::json::object today;
};

class DashboardHomeWidgetSync : public QObject
{
    Q_OBJECT
public:
    static DashboardHomeWidgetSync &instance();

    static QCoro::Task<void> sync(HomeWidgetSummary summary);
    static QCoro::Task<void> clear();

Q_SIGNALS:
    void summarySynced(const HomeWidgetSummary &summary);
    void summaryCleared();

private:
    DashboardHomeWidgetSync() = default;
};
