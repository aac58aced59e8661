// The four figure cards of the desktop profile page, read from ProfileService::fetchMiniStats: the month's
// sales, the customers, the staff and the stock in hand. A part that could not be loaded shows "--" and
// carries its sentence.
#pragma once

#include <QList>
#include <QString>
#include <boost/json/object.hpp>

#include <optional>

struct ProfileFigure {
    QString part;  // "dashboard", "customers", "staff", "inventory_status"
    QString label; // the card's Chinese label
    QString value; // "--" when unknown
    QString error; // the failure marker's sentence, else empty
    // Set when the value is the client's earlier copy because the read failed: that failure's sentence.
    std::optional<QString> copyReason;
    bool operator==(const ProfileFigure &) const = default;
};

namespace ProfileFigures {
// Cards in the order dashboard, customers, staff, inventory_status.
QList<ProfileFigure> read(const boost::json::object &stats);
// The failure sentences of the cards, each once, in card order.
QStringList errors(const QList<ProfileFigure> &figures);
// The one line the cards show under them: the first card's failure; else, when a card is an earlier copy, the
// sentence that says so; none when every card is this load's.
std::optional<QString> notice(const QList<ProfileFigure> &figures);
} // namespace ProfileFigures
