// Tracing one device of the shop by its IMEI, barcode or last four digits (route "/pkg-tools/imei-trace/
// imei-trace", keyword from the query's imei, keyword or code). The page shows the device's stock record and the
// chain of records that touched it (stock-in, stock changes, sale, repair, trade-in); when the keyword fits
// several devices it lists them, and a pick searches again by the device's product id. Searches are numbered:
// a reply that arrives after a newer search started is dropped.
#pragma once

#include <QString>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>

#include "core/lists/load_generation.h"

class QLineEdit;
class QPushButton;
class QLabel;
class QVBoxLayout;

// The rules that turn an /api/imei-trace.php reply into what the page shows, free of widgets. Every value is
// read as its trimmed text.
namespace ImeiTrace {
QString compact(const boost::json::value *value);
// 2 decimals with trailing zeros (and a bare point) removed; a text that is no number stays as it is.
QString money(const QString &value);
// "MM-DD HH:MM" of the first date-time in the text; the text itself when there is none.
QString shortTime(const QString &value);
// "sold", "in_stock", "repairing", "reserved", "returned", "recycle", "deleted", "default" or "unknown".
QString statusTone(const QString &status, const QString &statusLabel);
// The product with status_tone, status_label, display_specs and is_sold added; nullopt for no map.
std::optional<boost::json::object> normalizeProduct(const boost::json::value *value);
boost::json::array dedupeSpecs(const boost::json::object &product);
// Entries with at_short added; stock-in and stock-change summaries lose the parts the product card already
// shows (type, colour, storage, list price) and any cost part without the cost right.
boost::json::array simplifyTimeline(const boost::json::value *entries, const boost::json::object &product, bool canViewCost);
boost::json::array normalizeCandidates(const boost::json::value *value);
// The link of a timeline entry's ref: its label and route, or nullopt. Ids are percent-encoded.
std::optional<std::pair<QString, QString>> refLink(const boost::json::object &entry);
// The sale detail of a sold product, else its add-sale screen; "" without a product id. Ids are percent-encoded.
QString productRoute(const boost::json::object &product);
} // namespace ImeiTrace

class ImeiTracePage : public QWidget
{
    Q_OBJECT
public:
    explicit ImeiTracePage(QString initialKeyword, QWidget *parent = nullptr);
    ~ImeiTracePage() override;

    bool isLoading() const { return m_loading; }
    bool hasSearched() const { return m_searched; }
    const QString &error() const { return m_error; }
    const std::optional<boost::json::object> &product() const { return m_product; }
    const boost::json::array &timeline() const { return m_timeline; }
    const boost::json::array &candidates() const { return m_candidates; }
    QString keywordText() const;

    // Runs a search; `keyword` empty takes the search field's text.
    QCoro::Task<void> search(QString keyword, QString productId = {});
    void backToSearch();
    // Pushes `route` on the page's navigator; "无法打开页面" when that fails.
    QCoro::Task<void> openRoute(QString route);

Q_SIGNALS:
    void stateChanged();
    void routeRequested(const QString &route);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> scanImei();
    void rebuild();
    QWidget *buildSearchCard();
    QWidget *buildGuide();
    QWidget *buildCandidates();
    QWidget *buildProductCard(const boost::json::object &product);
    QWidget *buildTimelineCard(const QString &title, const QString &tip);
    QString lit(const QString &chinese) const;

    QString m_initialKeyword;
    QString m_keyword;
    bool m_loading = false;
    bool m_searched = false;
    QString m_error;
    bool m_canViewCost = false;
    std::optional<boost::json::object> m_product;
    boost::json::array m_timeline;
    boost::json::array m_candidates;
    LoadGeneration m_generation;
    bool m_started = false;

    QLabel *m_title = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLineEdit *m_field = nullptr;
};
