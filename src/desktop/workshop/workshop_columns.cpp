/*
 * Turns loosely shaped server records into table content for the repair, trade-in and staff
 * modules. List extractors pull the records out of a reply, field readers try several key
 * spellings and return empty text when none is usable, and column builders join those readers with
 * widths, colours and chips. Placeholders are added only at the column level, so other callers can
 * still tell a missing value from a present one.
 */
#include "desktop/workshop/workshop_columns.h"

#include "core/network/response_parser.h"
#include "desktop/widgets/desktop_format.h"
#include "desktop/widgets/desktop_record_table_model.h"

#include <QSet>

namespace workshop {

namespace {
namespace workshop_columns {

// Used in the column lambdas and dayOf, not in the field readers: usableStaff and the status chip
// depend on empty text meaning that the value is missing.
QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("--") : text;
}

// Only an absent key gives the dashes here; a key that is present, even with a null value, is left
// to desktopSignedMoney.
QString moneyOf(const json::object &record, std::string_view key)
{
    const json::value *value = record.if_contains(key);
    return value ? desktopSignedMoney(*value) : QStringLiteral("--");
}

// Sixteen characters keep a stamp of the form "YYYY-MM-DD hh:mm:ss" down to the minute and cut the
// seconds. Shorter text stays whole, and a record with no usable stamp shows "--".
QString dayOf(const json::object &record)
{
    return orDash(
        firstNonEmptyText(record, {"created_at", "createdAt", "create_time"}, EmptyTexts::blankOrNull).left(16));
}

// Two signs are tried in turn. A role of "Boss" matches after lower-casing and settles it; a role
// such as "staff" does not rule the owner out, because the flag is still read below.
bool isOwner(const json::object &staff)
{
    const QString role = firstNonEmptyText(staff, {"role", "user_type"}, EmptyTexts::blankOrNull).toLower();
    if (role == QLatin1String("boss") || role == QLatin1String("owner"))
        return true;
    // Reached for a missing role as well as for an unrecognized one. Flag texts other than "1" and
    // "true", and a missing flag, mean not the owner.
    const QString flag = firstNonEmptyText(staff, {"is_boss", "isBoss"}, EmptyTexts::blankOrNull).toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

// The record parameter is unused, but the colour slot of a column takes a function of the record.
// QColor ignores the alpha bits of such a number, so six hex digits give an opaque colour.
QColor grey(const json::object &)
{
    return QColor(0x6B7280);
}

} // namespace workshop_columns
} // namespace

using workshop_columns::orDash;

// The keys are listed in order of preference: with both "repair_no" and "order_no" filled, the
// first is shown. The readers below follow the same pattern.
QString repairNoOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"repair_no", "repairNo", "order_no"}, EmptyTexts::blankOrNull);
}

QString repairCustomerOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"customer_name", "customerName"}, EmptyTexts::blankOrNull);
}

QString repairPhoneOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"customer_phone", "customerPhone"}, EmptyTexts::blankOrNull);
}

QString repairModelOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"device_model", "deviceModel", "product_name"}, EmptyTexts::blankOrNull);
}

QString repairFaultOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"fault_desc", "faultDesc", "fault_description", "problem"},
                             EmptyTexts::blankOrNull);
}

// Feeds the print route, so it returns empty text and not dashes when no id is found; dashes would
// be sent on as if they were an id.
QString repairIdOf(const json::object &repair)
{
    return firstNonEmptyText(repair, {"id", "repair_id", "repairId"}, EmptyTexts::blankOrNull);
}

// Folds the server's status words into four captions, ignoring case: "Picked_Up" becomes "已完成".
// The status chip compares against these captions, so a change of wording here has to be made
// there as well.
QString repairStatusText(const json::object &repair)
{
    const QString status = firstNonEmptyText(repair, {"status"}, EmptyTexts::blankOrNull);
    const QString key = status.toLower();
    if (key == QLatin1String("pending") || key == QLatin1String("repairing") || key == QLatin1String("processing"))
        return QStringLiteral("维修中");
    if (key == QLatin1String("waiting") || key == QLatin1String("ready"))
        return QStringLiteral("待取机");
    if (key == QLatin1String("completed") || key == QLatin1String("done") || key == QLatin1String("picked_up"))
        return QStringLiteral("已完成");
    if (key == QLatin1String("cancelled") || key == QLatin1String("canceled"))
        return QStringLiteral("已取消");
    // An unknown status is shown as the server wrote it, in its own case, instead of being hidden;
    // a missing one stays empty.
    return status;
}

// The id found here also decides which staff entries usableStaff treats as duplicates, so the
// order of the keys affects which rows remain.
QString staffIdOf(const json::object &staff)
{
    return firstNonEmptyText(staff, {"id", "staff_id", "user_id", "operator_id"}, EmptyTexts::blankOrNull);
}

QString staffNameOf(const json::object &staff)
{
    return firstNonEmptyText(staff, {"name", "staff_name", "nickname"}, EmptyTexts::blankOrNull);
}

// The reply comes in by value and is moved on, so a caller that moves its own reply in avoids a
// full copy and must read anything else it needs from it beforehand. The key list is static and
// built once.
json::array repairRowsOf(json::object reply)
{
    static const ResponseParser::Keys keys = {"repairs", "list", "items", "records", "data"};
    return ResponseParser::extractList(std::move(reply), keys);
}

json::array recycleRowsOf(json::object reply)
{
    static const ResponseParser::Keys keys = {"recycles", "list", "items", "records", "data"};
    return ResponseParser::extractList(std::move(reply), keys);
}

// Serves both staff requests. Its keys differ from the other two lists: "staff_list" is accepted
// and "records" is not.
json::array staffListOf(json::object reply)
{
    static const ResponseParser::Keys keys = {"staffs", "list", "items", "data", "staff_list"};
    return ResponseParser::extractList(std::move(reply), keys);
}

// Keeps the order of the list and the first usable entry for each id. From id 7 "A", id 7 "B", an
// entry with no id and id 9 "D", the result is "A" and "D".
json::array usableStaff(const json::array &list)
{
    json::array kept;
    QSet<QString> seen;
    for (const json::value &entry : list) {
        const json::object *staff = entry.if_object();
        // Entries that are not objects, such as null or a bare string, are skipped and do not fail
        // the whole list.
        if (!staff)
            continue;
        const QString id = staffIdOf(*staff);
        if (id.isEmpty() || staffNameOf(*staff).isEmpty() || seen.contains(id))
            continue;
        // Marked only once an entry is kept: a nameless entry with id 7 does not block a later one
        // with id 7 and a name.
        seen.insert(id);
        kept.push_back(*staff);
    }
    return kept;
}

// The flex values add up to 102 here and to 80 and 48 in the other two tables, so they are weights
// within one table, not percentages. The initializers must follow the order in which
// DesktopRecordColumn declares its members, as C++ requires; members left out keep their defaults.
QList<DesktopRecordColumn> repairColumns()
{
    using namespace workshop_columns;
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("维修单号"),
                                .text = [](const json::object &r) { return orDash(repairNoOf(r)); },
                                .shopText = true,
                                .flex = 14,
                                .whole = true,
                                .fontWeight = QFont::DemiBold};
    // The shopText mark is set on columns that pass a record's own wording or numbers through, and
    // left off money, time, status and action columns.
    list << DesktopRecordColumn{.title = QStringLiteral("客户"),
                                .text = [](const json::object &r) { return orDash(repairCustomerOf(r)); },
                                .shopText = true,
                                .flex = 10};
    list << DesktopRecordColumn{.title = QStringLiteral("电话"),
                                .text = [](const json::object &r) { return orDash(repairPhoneOf(r)); },
                                .shopText = true,
                                .flex = 11};
    list << DesktopRecordColumn{.title = QStringLiteral("机型"),
                                .text = [](const json::object &r) { return orDash(repairModelOf(r)); },
                                .shopText = true,
                                .flex = 13,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("故障"),
                                .text = [](const json::object &r) { return orDash(repairFaultOf(r)); },
                                .shopText = true,
                                .flex = 16,
                                .color = grey};
    list << DesktopRecordColumn{.title = QStringLiteral("预估费用"),
                                .text = [](const json::object &r) { return moneyOf(r, "estimated_cost"); },
                                .flex = 9,
                                .alignment = Qt::AlignRight,
                                .color = [](const json::object &) { return QColor(0xB45309); },
                                .fontWeight = QFont::DemiBold};
    // Drawn as a chip, so the column gives no text function.
    list << DesktopRecordColumn{.title = QStringLiteral("状态"),
                                .flex = 11,
                                .whole = true,
                                .alignment = Qt::AlignCenter,
                                .chips = [](const json::object &r) {
                                    const QString status = repairStatusText(r);
                                    // No chips at all for a record without a status, in place of a
                                    // chip with no caption.
                                    if (status.isEmpty())
                                        return QList<DesktopChipSpec>{};
                                    // Orders still in the shop get the amber pair of colours.
                                    // Finished, cancelled and unknown statuses all get the grey
                                    // pair.
                                    const bool open = status == QStringLiteral("维修中") || status == QStringLiteral("待取机");
                                    return QList<DesktopChipSpec>{DesktopChipSpec{
                                        QString(), status, open ? QColor(0xFFF7E0) : QColor(0xF3F4F6),
                                        open ? QColor(0xB45309) : QColor(0x4B5563)}};
                                }};
    list << DesktopRecordColumn{.title = QStringLiteral("登记时间"), .text = dayOf, .flex = 11, .whole = true, .color = grey};
    list << DesktopRecordColumn{.title = QStringLiteral("操作"),
                                .flex = 7,
                                .alignment = Qt::AlignRight,
                                .chips = [](const json::object &) {
                                    // The id "print" is what DesktopRepairWorkbench::rowAction
                                    // tests for; renaming it on one side only would make the
                                    // button do nothing. The chip is offered on every row,
                                    // whatever the status.
                                    return QList<DesktopChipSpec>{
                                        DesktopChipSpec::details(QStringLiteral("print"), QStringLiteral("打印"))};
                                }};
    return list;
}

// Apart from the time column, each field here is read under a single key, so a reply that spells
// it otherwise shows dashes.
QList<DesktopRecordColumn> recycleColumns()
{
    using namespace workshop_columns;
    QList<DesktopRecordColumn> list;
    list << DesktopRecordColumn{.title = QStringLiteral("回收物品"),
                                .text = [](const json::object &r) { return orDash(firstNonEmptyText(r, {"item_name"}, EmptyTexts::blankOrNull)); },
                                .shopText = true,
                                .flex = 18,
                                .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("姓名"),
                                .text = [](const json::object &r) { return orDash(firstNonEmptyText(r, {"real_name"}, EmptyTexts::blankOrNull)); },
                                .shopText = true,
                                .flex = 10};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) { return orDash(firstNonEmptyText(r, {"phone"}, EmptyTexts::blankOrNull)); },
                                .shopText = true,
                                .flex = 12};
    list << DesktopRecordColumn{.title = QStringLiteral("回收价格"),
                                .text = [](const json::object &r) { return moneyOf(r, "price"); },
                                .flex = 10,
                                .alignment = Qt::AlignRight,
                                .color = [](const json::object &) { return QColor(0xB45309); },
                                .fontWeight = QFont::DemiBold};
    list << DesktopRecordColumn{.title = QStringLiteral("备注"),
                                .text = [](const json::object &r) { return orDash(firstNonEmptyText(r, {"notes"}, EmptyTexts::blankOrNull)); },
                                .shopText = true,
                                .flex = 18,
                                .color = grey};
    list << DesktopRecordColumn{.title = QStringLiteral("登记时间"), .text = dayOf, .flex = 12, .whole = true, .color = grey};
    return list;
}

// Meant for rows that have passed usableStaff, which drops entries lacking an id or a name.
QList<DesktopRecordColumn> staffColumns()
{
    using namespace workshop_columns;
    QList<DesktopRecordColumn> list;
    // The readers are used directly, without orDash, because the filtered rows have both a name
    // and an id.
    list << DesktopRecordColumn{
        .title = QStringLiteral("姓名"), .text = staffNameOf, .shopText = true, .flex = 14, .fontWeight = QFont::Bold};
    list << DesktopRecordColumn{.title = QStringLiteral("编号"), .text = staffIdOf, .shopText = true, .flex = 10, .color = grey};
    list << DesktopRecordColumn{.title = QStringLiteral("手机号"),
                                .text = [](const json::object &r) {
                                    // Returns empty text on purpose: the fallback caption below
                                    // stands in for an empty cell, and dashes from orDash would
                                    // count as text and keep it from showing.
                                    return firstNonEmptyText(r, {"phone", "mobile"}, EmptyTexts::blankOrNull);
                                },
                                .shopText = true,
                                .fallback = QStringLiteral("未设置手机号"),
                                .flex = 14};
    list << DesktopRecordColumn{.title = QStringLiteral("角色"),
                                .flex = 10,
                                .alignment = Qt::AlignCenter,
                                .chips = [](const json::object &r) {
                                    // Each row gets a chip, unlike the repair status: whoever is
                                    // not recognized as the owner is labelled "店员", including
                                    // entries with no role at all.
                                    const bool owner = isOwner(r);
                                    return QList<DesktopChipSpec>{DesktopChipSpec{
                                        QString(), owner ? QStringLiteral("店主") : QStringLiteral("店员"),
                                        owner ? QColor(0xFFF7E0) : QColor(0xEFF6FF),
                                        owner ? QColor(0xB45309) : QColor(0x2563EB)}};
                                }};
    return list;
}

} // namespace workshop
