// The binding to the Xianyu second-hand marketplace: whether the shop's account is bound, the authorisation's
// validity and the publishing counts, with binding (the authorisation link is copied for the user's browser,
// never opened here), renewed authorisation, unbinding and the way to the stock for publishing. The status is
// read again, quietly, whenever the application becomes active (the user returns from the browser).
#pragma once

#include <QString>
#include <QWidget>
#include <boost/json/fwd.hpp>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

class XianyuPage : public QWidget
{
    Q_OBJECT
public:
    explicit XianyuPage(QWidget *parent = nullptr);
    ~XianyuPage() override;

    // The loose readers of the status reply.
    static bool readBool(const boost::json::value *value);
    static int readInt(const boost::json::value *value);

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    bool isBound() const { return m_bound; }
    bool isTokenValid() const { return m_tokenValid; }
    QString nickname() const { return m_nickname; }
    int publishedCount() const { return m_published; }

    QCoro::Task<void> checkAuthStatus(bool showLoading);
    QCoro::Task<void> bind();
    QCoro::Task<void> unbind();

private:
    void rebuild();
    QWidget *buildUnbound();
    QWidget *buildBound();
    void toast(const QString &message);

    bool m_loading = true;
    bool m_busy = false;
    bool m_bound = false;
    bool m_tokenValid = false;
    QString m_nickname;
    QString m_userId;
    QString m_bindTime;
    int m_published = 0;
    int m_sold = 0;
    int m_pending = 0;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_current = nullptr;
};
