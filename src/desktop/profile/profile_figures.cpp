/*
 * Turns the stats object into display cards, then into the sentences for cards that failed or hold
 * an earlier copy. read() handles one part at a time, so a missing or failed part leaves its
 * neighbours' values intact. errors() and notice() work from the finished cards alone, and nothing
 * is kept between calls.
 */
#include "desktop/profile/profile_figures.h"

#include "core/network/api_reply.h"
#include "core/network/response_parser.h"
#include "core/utils/user_facing_error.h"
#include "core/utils/json_value.h"
#include "desktop/widgets/desktop_format.h"
#include "features/profile/data/profile_service.h"

namespace json = boost::json;

namespace {
namespace profile_figures {

const QString unknown = QStringLiteral("--");

// The first member named in `keys` of the reply's data map, else of the reply itself.
QString field(const json::object &reply, std::initializer_list<std::string_view> keys)
{
    const json::value data = ResponseParser::unwrapDataMap(reply);
    const QString inData = firstNonEmptyText(data, keys, EmptyTexts::blankOrNull);
    return inData.isEmpty() ? firstNonEmptyText(reply, keys, EmptyTexts::blankOrNull) : inData;
}

// A count: the reply's total when it names one, else the length of its list.
QString count(const json::object &reply, std::initializer_list<std::string_view> totals, const ResponseParser::Keys &lists)
{
    // A total of "0" is non-empty text and is kept. Either way the result is non-empty, so the
    // customers and staff cards never show "--" once their part has loaded.
    const QString total = field(reply, totals);
    if (!total.isEmpty())
        return total;
    // The list may stand at the top, under data, or be the data itself.
    return QString::number(ResponseParser::extractList(reply, lists).size());
}

ProfileFigure figure(const json::object &stats, const char *part, const char *label)
{
    ProfileFigure card{QString::fromLatin1(part), QString::fromUtf8(label), unknown, QString()};
    const json::object *reply = memberObject(stats, part);
    if (!reply)
        return card;
    // This check comes before the value is read because a failure marker is an object too, and
    // count() would turn it into a number.
    if (ProfileService::isLoadFailure(*reply)) {
        card.error = firstNonEmptyText(*reply, {"__load_error"}, EmptyTexts::blank);
        return card;
    }
    const std::string_view which(part);
    QString value;
    if (which == "dashboard") {
        const QString amount = field(*reply, {"amount", "sales_amount", "total_amount", "totalAmount", "month_amount"});
        // A missing amount stays empty instead of being formatted as money, so the card ends up
        // with "--".
        value = amount.isEmpty() ? QString() : desktopSignedMoney(json::string(amount.toStdString()));
    } else if (which == "customers") {
        value = count(*reply, {"total", "total_count", "count"}, {"customers", "list", "records", "items"});
    } else if (which == "staff") {
        value = count(*reply, {"total", "total_count", "count"}, {"staffs", "staff", "list", "records", "items"});
    } else {
        // Stock has no list to fall back on: without one of these members the card shows "--".
        value = field(*reply, {"total_count", "in_stock_count", "inventory_count", "totalCount", "count"});
    }
    card.value = value.isEmpty() ? unknown : value;
    // Failed parts have returned by now, so a card carries an error or a copy reason, not both.
    card.copyReason = ApiReply::earlierCopyReason(*reply);
    return card;
}

} // namespace profile_figures
} // namespace

QList<ProfileFigure> ProfileFigures::read(const json::object &stats)
{
    using profile_figures::figure;
    return {figure(stats, "dashboard", "本月销售"), figure(stats, "customers", "客户"), figure(stats, "staff", "店员"),
            figure(stats, "inventory_status", "库存")};
}

QStringList ProfileFigures::errors(const QList<ProfileFigure> &figures)
{
    QStringList sentences;
    // If staff and stock fail with the same sentence, it is listed once, at the place of the staff
    // card.
    for (const ProfileFigure &card : figures)
        if (!card.error.isEmpty() && !sentences.contains(card.error))
            sentences << card.error;
    return sentences;
}

std::optional<QString> ProfileFigures::notice(const QList<ProfileFigure> &figures)
{
    const QStringList failures = errors(figures);
    if (!failures.isEmpty())
        return failures.first();
    for (const ProfileFigure &card : figures)
        if (card.copyReason)
            return earlierCopySentence(*card.copyReason);
    return std::nullopt;
}
