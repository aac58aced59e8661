/*
 * Looks a device up by IMEI, barcode, last digits or product id with one backend request and shows
 * the cleaned-up reply as cards. The ImeiTrace functions are the rules: they turn the reply's JSON
 * into records ready for display and into routes, and touch no widgets. The page holds the result
 * as state and rebuild() draws the whole column from it, so an operation changes the members first
 * and calls rebuild() afterwards. The keyword field, the scanner and a pressed candidate all lead
 * to search(), which fills product, timeline and candidates. A generation counter lets the reply
 * of an overtaken search fall away.
 */
#include "features/imei/presentation/imei_trace_page.h"

#include "core/widgets/i18n_text.h"
#include "core/routing/app_page_back.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/recognition/local_text_recognition.h"
#include "core/routing/app_navigator.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/money_text.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_toast.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <array>

namespace {
namespace imei_trace_page {

// A missing key, a null and a blank text all come back as an empty string, so callers need no more
// than isEmpty().
QString text(const json::object &record, std::string_view key)
{
    return ImeiTrace::compact(member(record, key));
}

// Ids are put into the query part of a route, where a character such as "&" would end the value
// early: "A&1" becomes "A%261". The encoded bytes are plain ASCII, so reading them as Latin-1
// loses nothing.
QString encoded(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Used for comparing price texts, where "标价 ¥1999" and "标价¥1999" mean the same.
QString withoutSpaces(QString value)
{
    value.remove(QRegularExpression(QStringLiteral("\\s+")));
    return value;
}

QLabel *label(const QString &value, const QString &style)
{
    auto *out = new QLabel(value);
    out->setStyleSheet(style);
    return out;
}

// A text that wraps. Its least width is set so that the page's minimum height is not taken from the text wrapped
// into a sliver (which would spread the cards out).
QLabel *wrapped(const QString &value, const QString &style)
{
    QLabel *out = label(value, style);
    out->setWordWrap(true);
    out->setMinimumWidth(200);
    return out;
}

QFrame *card(const QString &name)
{
    auto *out = new QFrame;
    out->setObjectName(name);
    // The rule is bound to the object name, so the border and the white ground stay on the card. A
    // rule without a selector would also reach the labels and frames inside it.
    out->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 14px; border: 1px solid #EEF0F3; }").arg(name));
    return out;
}

// Returns the text colour first and the background second, for a tone made by
// ImeiTrace::statusTone(). "default" shares the green of "in_stock", while "deleted" and "unknown"
// have no branch of their own and end in the grey pair.
std::pair<QString, QString> toneColours(const QString &tone)
{
    if (tone == QLatin1String("sold"))
        return {QStringLiteral("#B91C1C"), QStringLiteral("#FEE2E2")};
    if (tone == QLatin1String("in_stock") || tone == QLatin1String("default"))
        return {QStringLiteral("#15803D"), QStringLiteral("#DCFCE7")};
    if (tone == QLatin1String("reserved"))
        return {QStringLiteral("#C2410C"), QStringLiteral("#FFEDD5")};
    if (tone == QLatin1String("repairing"))
        return {QStringLiteral("#1D4ED8"), QStringLiteral("#DBEAFE")};
    if (tone == QLatin1String("returned") || tone == QLatin1String("recycle"))
        return {QStringLiteral("#4338CA"), QStringLiteral("#E0E7FF")};
    return {QStringLiteral("#6B7280"), QStringLiteral("#F3F4F6")};
}

// The record's status as sent, "未知" without one: the Chinese for the page to translate.
QString statusLabelOf(const json::object &record)
{
    const QString label = text(record, "status_label");
    return label.isEmpty() ? QStringLiteral("未知") : label;
}

// `chipLabel` as it shows (translated).
QLabel *statusChip(const QString &chipLabel, const QString &tone)
{
    const auto [fg, bg] = toneColours(tone);
    auto *chip = new QLabel(chipLabel);
    chip->setObjectName(QStringLiteral("imeiTraceChip"));
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 6px; font-size: 11px;"
                                       " font-weight: 700;").arg(fg, bg));
    // Keeps the chip at the width of its text; the title beside it takes the rest of the row.
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

// Chosen by the entry's type, not by a status tone. Types without a branch, such as
// "inventory_log", get the amber at the end.
QString dotColour(const QString &type)
{
    if (type == QLatin1String("sale"))
        return QStringLiteral("#EF4444");
    if (type == QLatin1String("inbound"))
        return QStringLiteral("#22C55E");
    if (type == QLatin1String("repair"))
        return QStringLiteral("#3B82F6");
    if (type == QLatin1String("recycle"))
        return QStringLiteral("#6366F1");
    return QStringLiteral("#F59E0B");
}

// A widget that runs an action when pressed.
class Pressable : public QFrame
{
public:
    explicit Pressable(std::function<void()> action)
        : m_action(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The action runs on release and needs the pointer to be still inside, so a press can be
        // called off by dragging out of the widget.
        if (m_action && rect().contains(event->position().toPoint()))
            m_action();
    }

private:
    std::function<void()> m_action;
};

} // namespace imei_trace_page
} // namespace

// ---- rules ------------------------------------------------------------------------------------------------------

QString ImeiTrace::compact(const json::value *value)
{
    if (!value || value->is_null())
        return {};
    return valueText(*value).trimmed();
}

// Gives an amount without needless zeros: "1999.00" becomes "1999" and "12.50" becomes "12.5".
// Empty text stays empty, and text that is not a number comes back trimmed but otherwise
// unchanged. simplifyTimeline() compares with this form, so a change here also changes which
// summary parts it drops.
QString ImeiTrace::money(const QString &value)
{
    const QString t = value.trimmed();
    if (t.isEmpty())
        return t;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        return t;
    // Two decimals are written before the zeros are cut, because the decimal point protects the
    // whole part. "100" turns into "100.00" and then "100"; cut directly, it would shrink to "1".
    QString out = QString::number(number, 'f', 2);
    static const QRegularExpression trailing(QStringLiteral("\\.?0+$"));
    const QRegularExpressionMatch match = trailing.match(out);
    if (match.hasMatch())
        out.truncate(match.capturedStart());
    return out.isEmpty() ? QStringLiteral("0") : out;
}

// Keeps month, day, hours and minutes, drops year and seconds, and puts a space where the input
// has a "T". The pattern is not anchored, so the time may stand inside a longer text. Without a
// match the trimmed input is returned as it is.
QString ImeiTrace::shortTime(const QString &value)
{
    const QString t = value.trimmed();
    static const QRegularExpression pattern(QStringLiteral("(\\d{4}-)?(\\d{2}-\\d{2})[ T](\\d{2}:\\d{2})"));
    const QRegularExpressionMatch match = pattern.match(t);
    return match.hasMatch() ? match.captured(2) + u' ' + match.captured(3) : t;
}

// Reduces the status code and its Chinese label to one tone word, which picks the chip's colours
// and helps decide whether a device counts as sold. Either of the two is enough for a match.
// Nothing in both gives "unknown", whereas a status that fits no branch gives "default".
QString ImeiTrace::statusTone(const QString &status, const QString &statusLabel)
{
    const QString s = status.trimmed().toLower();
    const QString l = statusLabel.trimmed();
    if (s.isEmpty() && l.isEmpty())
        return QStringLiteral("unknown");
    const auto sHas = [&s](std::initializer_list<const char *> words) {
        for (const char *word : words)
            if (s.contains(QLatin1String(word)))
                return true;
        return false;
    };
    const auto lHas = [&l](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (l.contains(QString::fromUtf16(word)))
                return true;
        return false;
    };
    // The branches run in order of priority and the first match wins across both texts: status
    // "in_stock" with the label "已售" is "sold". Moving a branch changes the result for records
    // whose two texts disagree.
    if (sHas({"sold"}) || lHas({u"已售", u"售出"}))
        return QStringLiteral("sold");
    // Plain "stock" must match as a whole. As a part it would also take in codes like
    // "out_of_stock", which now end as "default".
    if (sHas({"in_stock"}) || s == QLatin1String("stock") || lHas({u"在库"}))
        return QStringLiteral("in_stock");
    if (sHas({"repair"}) || lHas({u"维修"}))
        return QStringLiteral("repairing");
    // Word stems are used here and below, so "reserved" and "reservation" both fit "reserv".
    if (sHas({"reserv", "lock"}) || lHas({u"预留", u"锁定"}))
        return QStringLiteral("reserved");
    if (sHas({"return"}) || lHas({u"退货"}))
        return QStringLiteral("returned");
    if (sHas({"recycl"}) || lHas({u"回收"}))
        return QStringLiteral("recycle");
    if (sHas({"delete"}) || lHas({u"删除"}))
        return QStringLiteral("deleted");
    return QStringLiteral("default");
}

// Leaves out the specification rows that repeat the colour or storage, which the product card
// shows as tags. With colour "黑色", the row "颜色: 黑色" goes, while "颜色: 白色" stays because it says
// something else, and "表带: 黑色" stays because its key names no colour.
json::array ImeiTrace::dedupeSpecs(const json::object &product)
{
    using imei_trace_page::text;
    const QString c = text(product, "color");
    const QString s = text(product, "storage");
    static const QStringList plainKeys = {QStringLiteral("颜色"), QStringLiteral("色彩"), QStringLiteral("color"),
                                          QStringLiteral("内存"), QStringLiteral("容量"), QStringLiteral("storage"),
                                          QStringLiteral("规格")};
    static const QRegularExpression colourKey(QStringLiteral("色|color"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression storageKey(QStringLiteral("(内存|容量|storage)"), QRegularExpression::CaseInsensitiveOption);
    json::array out;
    const json::array *specs = memberArray(product, "specs");
    if (!specs)
        return out;
    for (const json::value &element : *specs) {
        if (!element.is_object())
            continue;
        const QString k = text(element.get_object(), "key");
        const QString v = text(element.get_object(), "value");
        // A row without a key or without a value has nothing to show and is skipped.
        if (k.isEmpty() || v.isEmpty())
            continue;
        // For the fixed key names the value may equal either the colour or the storage. That
        // covers "规格: 256G", whose key neither of the two patterns below would recognise.
        const bool sameAsShown = (!c.isEmpty() && v == c) || (!s.isEmpty() && v == s);
        if (plainKeys.contains(k) && sameAsShown)
            continue;
        // The patterns catch longer or differently cased keys such as "机身颜色" or "Color". Here
        // colour keys are held against the colour and storage keys against the storage.
        if (!c.isEmpty() && v == c && colourKey.match(k).hasMatch())
            continue;
        if (!s.isEmpty() && v == s && storageKey.match(k).hasMatch())
            continue;
        // The new row carries just the key and the value; other members of the source row are not
        // passed on.
        json::object row;
        row["key"] = toJsonString(k);
        row["value"] = toJsonString(v);
        out.push_back(std::move(row));
    }
    return out;
}

// Works on a copy of the record and adds the fields the page relies on: "status_tone",
// "display_specs", "is_sold" and a "status_label" that is not empty. A value that is not an object
// gives nullopt, which the page treats as no product found.
std::optional<json::object> ImeiTrace::normalizeProduct(const json::value *value)
{
    using imei_trace_page::text;
    if (!value || !value->is_object())
        return std::nullopt;
    json::object product = value->get_object();
    const QString status = text(product, "status");
    // The tone is taken before the missing label is filled in. The other way round, a record with
    // neither status nor label would be judged by "未知状态" and come out as "default" instead of
    // "unknown".
    const QString tone = statusTone(status, text(product, "status_label"));
    product["status_tone"] = toJsonString(tone);
    if (text(product, "status_label").isEmpty())
        product["status_label"] = toJsonString(status.isEmpty() ? QStringLiteral("未知状态") : status);
    product["display_specs"] = dedupeSpecs(product);
    product["is_sold"] = tone == QLatin1String("sold") || status.toLower() == QLatin1String("sold")
                         || text(product, "status_label").contains(QStringLiteral("已售"));
    return product;
}

// Prepares the entries for the timeline card: a short time for each, and for stock entries a
// summary without what the product card already says. With an empty product the comparisons with
// its fields are switched off, and of the drop rules just the one for costs can still apply.
json::array ImeiTrace::simplifyTimeline(const json::value *entries, const json::object &product, bool canViewCost)
{
    using imei_trace_page::text;
    using imei_trace_page::withoutSpaces;
    // Both prices go through money() because the summary is compared with the trimmed form: a
    // record with "1999.00" is looked for as "1999".
    const QString r = money(text(product, "retail_price"));
    const QString k = money(text(product, "cost_price"));
    const QString c = text(product, "color");
    const QString s = text(product, "storage");
    const QString t = text(product, "product_type_label");
    json::array out;
    if (!entries || !entries->is_array())
        return out;
    for (const json::value &element : entries->get_array()) {
        // An element that is not an object becomes an empty entry instead of being dropped. The
        // result therefore holds objects throughout, which search() and buildTimelineCard() count
        // on when they call get_object().
        json::object entry = element.is_object() ? element.get_object() : json::object{};
        entry["at_short"] = toJsonString(shortTime(text(entry, "at")));
        QString u = text(entry, "summary");
        if (u.isEmpty()) {
            out.push_back(std::move(entry));
            continue;
        }
        const QString type = text(entry, "type");
        // Summaries of other types are passed on as they came.
        if (type == QLatin1String("inbound") || type == QLatin1String("inventory_log")) {
            QStringList kept;
            // The parts are separated by a middle dot. For a black 256G phone priced 1999, "黑色
            // 256G · 标价 ¥1999 · 屏幕有划痕" is cut down to "屏幕有划痕": the first part equals colour plus
            // storage, the second equals the price once its space is gone.
            for (QString part : u.split(QChar(0x00B7))) {
                part = part.trimmed();
                if (part.isEmpty())
                    continue;
                const QString bare = withoutSpaces(part);
                // The isEmpty() tests keep a missing product field from taking part in the
                // comparison. A part that mentions the cost goes entirely when the user may not
                // see costs; with that right it goes just when it repeats the cost on the card.
                const bool drop = (!t.isEmpty() && part == t) || (!c.isEmpty() && !s.isEmpty() && part == c + u' ' + s)
                                  || (!c.isEmpty() && part == c) || (!s.isEmpty() && part == s)
                                  || (!r.isEmpty() && bare == QStringLiteral("标价¥") + r) // joined-text: ok (a comparison)
                                  || (!canViewCost && part.contains(QStringLiteral("成本")))
                                  || (canViewCost && !k.isEmpty() && bare == QStringLiteral("成本¥") + k); // joined-text: ok (as above)
                if (!drop)
                    kept << part;
            }
            // When nothing was kept the summary is empty, and the timeline card then leaves the
            // line out.
            u = kept.join(QStringLiteral(" · "));
        }
        entry["summary"] = toJsonString(u);
        out.push_back(std::move(entry));
    }
    return out;
}

// Gives candidates the same tone and a label that is not empty, as for a product. Elements that
// are not objects are dropped, so buildCandidates() can call get_object() without a test.
json::array ImeiTrace::normalizeCandidates(const json::value *value)
{
    using imei_trace_page::text;
    json::array out;
    if (!value || !value->is_array())
        return out;
    for (const json::value &element : value->get_array()) {
        if (!element.is_object())
            continue;
        json::object candidate = element.get_object();
        const QString status = text(candidate, "status");
        const QString statusLabel = text(candidate, "status_label");
        // Here too the tone comes from the values as sent, before the label gets its substitute.
        candidate["status_tone"] = toJsonString(statusTone(status, statusLabel));
        candidate["status_label"] = toJsonString(!statusLabel.isEmpty() ? statusLabel
                                                 : !status.isEmpty()    ? status
                                                                        : QStringLiteral("未知"));
        out.push_back(std::move(candidate));
    }
    return out;
}

// Returns a button caption and the route behind it for a timeline entry that points to a sale, a
// repair or a recycling record. The caption is Chinese for the page to translate. Without an id or
// with another table there is no link and so no button.
std::optional<std::pair<QString, QString>> ImeiTrace::refLink(const json::object &entry)
{
    using imei_trace_page::text;
    const json::object *ref = memberObject(entry, "ref");
    if (!ref)
        return std::nullopt;
    const QString id = text(*ref, "id");
    const QString table = text(*ref, "table");
    if (id.isEmpty())
        return std::nullopt;
    const QString encodedId = imei_trace_page::encoded(id);
    if (table == QLatin1String("sale_records"))
        return std::pair{QStringLiteral("销售详情"), QStringLiteral("/pkg-tools/sale-detail/sale-detail?saleRecordId=") + encodedId};
    if (table == QLatin1String("repairs"))
        return std::pair{QStringLiteral("维修单"), QStringLiteral("/pkg-repair/repair-detail/repair-detail?id=") + encodedId};
    if (table == QLatin1String("recycles"))
        return std::pair{QStringLiteral("回收详情"), QStringLiteral("/pkg-recycle/recycle-detail/recycle-detail?id=") + encodedId};
    return std::nullopt;
}

// Chooses where a press on the product leads: an unsold device opens the form for adding a sale, a
// sold one its sale details. Without a product id the route is empty, and openRoute() then does
// nothing.
QString ImeiTrace::productRoute(const json::object &product)
{
    using imei_trace_page::encoded;
    using imei_trace_page::text;
    const QString p = text(product, "product_id");
    if (p.isEmpty())
        return {};
    // The raw status fields are looked at besides "is_sold" and the tone, so a record that has not
    // been through normalizeProduct() is judged as well.
    const json::value *isSold = member(product, "is_sold");
    const bool sold = (isSold && isSold->is_bool() && isSold->get_bool()) || text(product, "status_tone") == QLatin1String("sold")
                      || text(product, "status").toLower() == QLatin1String("sold")
                      || text(product, "status_label").contains(QStringLiteral("已售"));
    if (!sold)
        return QStringLiteral("/pages/add-sale/add-sale?productId=") + encoded(p);
    // search() fills this id from the timeline. When it found no sale, the details are asked for
    // by product id instead.
    const QString saleId = text(product, "latest_sale_id");
    return saleId.isEmpty() ? QStringLiteral("/pkg-tools/sale-detail/sale-detail?productId=") + encoded(p)
                            : QStringLiteral("/pkg-tools/sale-detail/sale-detail?saleRecordId=") + encoded(saleId);
}

// ---- the page ---------------------------------------------------------------------------------------------------

ImeiTracePage::ImeiTracePage(QString initialKeyword, QWidget *parent)
    : QWidget(parent)
    , m_initialKeyword(initialKeyword.trimmed())
    , m_keyword(m_initialKeyword)
{
    setObjectName(QStringLiteral("imeiTracePage"));
    // A plain QWidget subclass paints a style sheet background only with this attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#imeiTracePage { background: #F6F7F9; }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The title stays outside the rebuilt column: above another screen it is the navigator's bar title.
    m_title = imei_trace_page::label(QString(), QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
    m_title->setObjectName(QStringLiteral("imeiTraceTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setContentsMargins(0, 10, 0, 0);
    AppPageBack::markTitle(m_title);
    outer->addWidget(m_title);
    auto *scroll = new QScrollArea;
    // The body takes the width of the view, so wrapped texts break there instead of running out
    // sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("imeiTraceBody"));
    body->setStyleSheet(QStringLiteral("#imeiTraceBody { background: #F6F7F9; }"));
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(14, 10, 14, 24);
    m_column->setSpacing(12);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // rebuild() writes to both m_title and m_column, so it can't run before the two exist.
    rebuild();
    // Texts follow the language of the window's scope, which the page reaches once it is placed.
    new AppScopeBinding(this, [this] { rebuild(); });
}

ImeiTracePage::~ImeiTracePage() = default;

QString ImeiTracePage::lit(const QString &chinese) const
{
    return AppScope::literal(this, chinese);
}

QString ImeiTracePage::keywordText() const
{
    return m_keyword;
}

void ImeiTracePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The starting search belongs to the first show. Being shown again later, for instance after
    // returning from another screen, keeps the present result.
    if (!m_started) {
        m_started = true;
        if (!m_initialKeyword.isEmpty()) {
            // Queued so that the show event is finished before search() replaces the column's
            // widgets.
            QMetaObject::invokeMethod(this, [this] { startDetached(search(m_initialKeyword), QStringLiteral("imei trace")); },
                                      Qt::QueuedConnection);
        }
    }
}

// Runs one lookup from start to finish: it clears the old result, shows the busy card, asks the
// backend, stores the converted reply and rebuilds. An empty keyword stands for the text in the
// field, and a product id narrows the lookup to one device. Whatever follows the wait has to make
// sure first that the page still exists and that this search is still the latest.
QCoro::Task<void> ImeiTracePage::search(QString keyword, QString productId)
{
    // Pressing the candidate with id "57" after typing "1234" arrives here as an empty keyword
    // plus the id, and both "1234" and "57" are sent.
    const QString query = (keyword.isEmpty() ? m_keyword : keyword).trimmed();
    productId = productId.trimmed();
    if (query.isEmpty() && productId.isEmpty()) {
        AppToast::show(this, lit(QStringLiteral("请输入 IMEI")));
        co_return;
    }
    QPointer<ImeiTracePage> self(this);
    // Taking the next number makes a search still under way outdated. The field stays usable while
    // loading, so Enter can start a second search before the first has answered.
    const quint64 generation = m_generation.next();
    m_loading = true;
    m_searched = true;
    m_error.clear();
    // The old result goes before the request, so the previous device is not on screen under a new
    // keyword, nor left there if the request fails.
    m_product.reset();
    m_timeline.clear();
    m_candidates.clear();
    rebuild();
    // The error is held in a local until the check below, so that an overtaken search can't write
    // its failure into the page of the newer one.
    QString failure;
    bool ambiguous = false;
    try {
        ApiPostOptions options;
        options.body["imei"] = toJsonString(query);
        options.body["keyword"] = toJsonString(query);
        options.body["product_id"] = toJsonString(productId);
        const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/imei-trace.php"),
                                                                       std::move(options));
        // A newer search owns the page now: this reply is stale.
        if (!self || !m_generation.isCurrent(generation))
            co_return;
        const json::object data = ResponseParser::asMap(ResponseParser::unwrapDataMap(reply));
        const json::value *costRight = member(data, "can_view_cost");
        // Costs are shown for a real boolean true. A missing flag or one of another type counts as
        // no permission.
        const bool canViewCost = costRight && costRight->is_bool() && costRight->get_bool();
        std::optional<json::object> product = ImeiTrace::normalizeProduct(member(data, "product"));
        // Without a product an empty object stands in, and entries such as repairs can still be
        // listed.
        json::array timeline = ImeiTrace::simplifyTimeline(member(data, "timeline"), product.value_or(json::object{}), canViewCost);
        if (product) {
            QString saleId;
            // Takes the id of the first sale in the order of the reply and stops there. It is
            // stored in the product, because productRoute() sees that record and not the timeline.
            // With no sale the field is an empty string.
            for (const json::value &entry : timeline) {
                const json::object &record = entry.get_object();
                const json::object *ref = memberObject(record, "ref");
                if (imei_trace_page::text(record, "type") == QLatin1String("sale") && ref
                    && !imei_trace_page::text(*ref, "id").isEmpty()) {
                    saleId = imei_trace_page::text(*ref, "id");
                    break;
                }
            }
            (*product)["latest_sale_id"] = toJsonString(saleId);
        }
        m_canViewCost = canViewCost;
        m_product = std::move(product);
        m_timeline = std::move(timeline);
        m_candidates = ImeiTrace::normalizeCandidates(member(data, "candidates"));
        // A search by product id alone leaves the keyword as it was.
        if (!query.isEmpty())
            m_keyword = query;
        const json::value *ambiguousFlag = member(data, "ambiguous");
        // The flag counts when there is at least one candidate, since the hint asks the user to
        // choose one.
        ambiguous = ambiguousFlag && ambiguousFlag->is_bool() && ambiguousFlag->get_bool() && !m_candidates.empty();
    } catch (...) {
        failure = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("查询"));
    }
    // Checked again because an exception skips the test inside the try block: the page may have
    // closed, or another search begun, while the request was failing.
    if (!self || !m_generation.isCurrent(generation))
        co_return;
    m_loading = false;
    m_error = failure;
    rebuild();
    if (ambiguous)
        AppToast::show(this, lit(QStringLiteral("请选择一台机器")));
}

// Returns to the empty search view but leaves m_keyword alone, so the field still holds the last
// text.
void ImeiTracePage::backToSearch()
{
    // A reply still on its way is dropped by this. The dropped search no longer resets m_loading,
    // which is why that happens on the next line; otherwise the buttons would stay disabled.
    m_generation.invalidate();
    m_loading = false;
    m_error.clear();
    m_searched = false;
    m_product.reset();
    m_timeline.clear();
    m_candidates.clear();
    rebuild();
}

QCoro::Task<void> ImeiTracePage::scanImei()
{
    QPointer<ImeiTracePage> self(this);
    const auto scanPurpose = lit(QStringLiteral("拍照识别 IMEI"));
    // The tip goes in Chinese: the scan page shows it in the language of the moment.
    const std::optional<QString> scanned = co_await openAppScanPage(
        this, scanPurpose, QStringLiteral("请对准机身条码或“关于手机”里的 IMEI 一行"),
        AppScanProfile::standard, LocalTextRecognitionValueKind::imeiDigitsOnly);
    // Leaving the scanner and scanning a blank text both end as an empty string and change
    // nothing.
    QString text = scanned.value_or(QString()).trimmed();
    if (!self || text.isEmpty())
        co_return;
    // An IMEI found in the scanned text is used by itself. When none is found, the text is
    // searched as it is, which lets other barcodes through.
    if (const QString imei = LocalTextRecognition::extractBestImei(text); !imei.isEmpty())
        text = imei;
    // search() stores the keyword after a successful reply; setting it here keeps the scanned text
    // in the field while loading and after a failure.
    m_keyword = text;
    co_await search(text);
}

// Opens a route made by refLink() or productRoute(), and tells the user when that fails.
QCoro::Task<void> ImeiTracePage::openRoute(QString route)
{
    if (route.isEmpty())
        co_return;
    // Sent before the navigation, so listeners hear of the request even when no navigator is
    // found.
    Q_EMIT routeRequested(route);
    QPointer<ImeiTracePage> self(this);
    AppNavigator *navigator = AppNavigator::of(this);
    bool failed = navigator == nullptr;
    if (navigator) {
        try {
            co_await navigator->push(route);
        } catch (...) {
            // Just noted here and reported below, so that a missing navigator and a failed push
            // share one message. By then the page may be gone, hence the test of self.
            failed = true;
        }
    }
    if (self && failed)
        AppToast::show(this, lit(QStringLiteral("无法打开页面")));
}

// Throws the column's content away and builds it anew from the members. Cards are chosen by state:
// banner and guide before a search, the busy card while loading, then candidates, product, loose
// records or the notice that nothing matched. It has to be called after a change of those members
// and may run from the click of a widget it removes.
void ImeiTracePage::rebuild()
{
    using namespace imei_trace_page;
    while (QLayoutItem *item = m_column->takeAt(0)) {
        // Such a widget is still handling its event, so deletion is left to the event loop.
        // takeAt() hands the layout item over to the caller, which is why the item is deleted
        // here.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // The old field is about to go; the pointer stays null until buildSearchCard() makes the next
    // one.
    m_field = nullptr;
    // m_searched keeps the page out of the idle view while loading and after an empty or failed
    // search, when product and candidates are both missing.
    const bool idle = !m_searched && !m_product && m_candidates.empty();
    m_title->setText(lit(QStringLiteral("IMEI 追踪")));
    if (idle) {
        auto *banner = new QFrame;
        banner->setObjectName(QStringLiteral("imeiTraceBanner"));
        banner->setFixedHeight(96);
        banner->setStyleSheet(QStringLiteral("#imeiTraceBanner { border-radius: 16px; background: qlineargradient(x1:0, y1:0,"
                                             " x2:1, y2:1, stop:0 #1E3A8A, stop:1 #3B82F6); }"));
        auto *bannerLayout = new QHBoxLayout(banner);
        auto *icon = new QLabel;
        icon->setPixmap(appIcon(QStringLiteral("barcode"), Qt::white).pixmap(48, 48));
        bannerLayout->addStretch();
        bannerLayout->addWidget(icon);
        bannerLayout->addStretch();
        m_column->addWidget(banner);
    } else {
        auto *back = new QPushButton(QStringLiteral("‹ ") + lit(QStringLiteral("返回查询"))); // joined-text: ok (an arrow, then a caption)
        back->setObjectName(QStringLiteral("imeiTraceBack"));
        back->setFlat(true);
        back->setStyleSheet(QStringLiteral("QPushButton { text-align: left; color: #2563EB; font-weight: 700; border: none; }"));
        connect(back, &QPushButton::clicked, this, &ImeiTracePage::backToSearch);
        // While a result shows, going back returns to the search first.
        AppPageBack::markBackControl(back);
        m_column->addWidget(back, 0, Qt::AlignLeft);
    }
    m_column->addWidget(buildSearchCard());
    if (!m_error.isEmpty()) {
        auto *errorCard = card(QStringLiteral("imeiTraceError"));
        auto *layout = new QVBoxLayout(errorCard);
        layout->addWidget(wrapped(m_error, QStringLiteral("color: #DC2626; border: none;")));
        m_column->addWidget(errorCard);
    }
    if (m_loading) {
        auto *busy = card(QStringLiteral("imeiTraceBusy"));
        auto *layout = new QHBoxLayout(busy);
        auto *spinner = new QLabel;
        spinner->setPixmap(appIcon(QStringLiteral("sync"), QColor(0x6B, 0x72, 0x80)).pixmap(18, 18));
        layout->addWidget(spinner);
        layout->addWidget(label(lit(QStringLiteral("查询中...")), QStringLiteral("color: #374151; border: none;")), 1);
        m_column->addWidget(busy);
    }
    if (!m_loading && idle && m_error.isEmpty())
        m_column->addWidget(buildGuide());
    // Candidates and a product are tested separately, so a reply with both shows both.
    if (!m_loading && !m_candidates.empty())
        m_column->addWidget(buildCandidates());
    if (!m_loading && m_product) {
        m_column->addWidget(buildProductCard(*m_product));
        if (!m_timeline.empty())
            m_column->addWidget(buildTimelineCard(lit(QStringLiteral("流转轨迹")), {}));
    }
    // Repairs or recycling can be on record for a device that was not found in stock. The same
    // card is used, with a tip that says so.
    if (!m_loading && !m_product && !m_timeline.empty())
        m_column->addWidget(buildTimelineCard(lit(QStringLiteral("相关业务记录")),
                                              lit(QStringLiteral("未找到库存档案，但找到维修/回收等相关记录。"))));
    // An error rules this notice out, because a failed request says nothing about whether a record
    // exists.
    if (m_searched && !m_loading && !m_product && m_candidates.empty() && m_timeline.empty() && m_error.isEmpty()) {
        auto *none = card(QStringLiteral("imeiTraceNone"));
        auto *layout = new QVBoxLayout(none);
        auto *text = label(lit(QStringLiteral("没有找到匹配记录")), QStringLiteral("color: #9CA3AF; border: none; padding: 16px;"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        m_column->addWidget(none);
    }
    // Takes up the free height, so the cards stay at the top in their own size.
    m_column->addStretch();
    // Sent last, when the new widgets are in place for whoever reacts to it.
    Q_EMIT stateChanged();
}

QWidget *ImeiTracePage::buildSearchCard()
{
    using namespace imei_trace_page;
    auto *searchCard = card(QStringLiteral("imeiTraceSearch"));
    auto *row = new QHBoxLayout(searchCard);
    row->setContentsMargins(12, 12, 12, 12);
    // Filled from m_keyword, which carries the typed text over from one rebuild to the next.
    m_field = new QLineEdit(m_keyword);
    m_field->setObjectName(QStringLiteral("imeiTraceField"));
    m_field->setPlaceholderText(lit(QStringLiteral("IMEI / 条码 / 后四位")));
    m_field->setMinimumHeight(38);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 10px; padding: 0 10px; }"));
    // Just stores the text. A rebuild here would replace the field under the user's cursor with
    // each key.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) { m_keyword = text; });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { startDetached(search({}), QStringLiteral("imei trace")); });
    row->addWidget(m_field, 1);
    const auto actionButton = [](const QString &name, const QString &icon, const QString &text, const QString &colour) {
        auto *button = new QPushButton(appIcon(icon, Qt::white), text);
        button->setObjectName(name);
        button->setMinimumSize(60, 38);
        // "%1" stands twice and one arg() call fills both places: a disabled button keeps its
        // colour and just the text turns paler.
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 10px;"
                                             " padding: 0 12px; font-weight: 700; } QPushButton:disabled { background: %1;"
                                             " color: rgba(255,255,255,0.55); }").arg(colour));
        return button;
    };
    auto *scan = actionButton(QStringLiteral("imeiTraceScan"), QStringLiteral("camera"), lit(QStringLiteral("拍照")),
                              QStringLiteral("#0EA5E9"));
    // This button and the search button are made anew by rebuild(), which search() calls when
    // loading starts and ends, so their state follows m_loading without further updates.
    scan->setEnabled(!m_loading);
    connect(scan, &QPushButton::clicked, this, [this] { startDetached(scanImei(), QStringLiteral("imei trace scan")); });
    row->addWidget(scan);
    auto *go = actionButton(QStringLiteral("imeiTraceSearchButton"), QStringLiteral("barcode"),
                            lit(m_loading ? QStringLiteral("查询中") : QStringLiteral("查询")), QStringLiteral("#2563EB"));
    go->setEnabled(!m_loading);
    connect(go, &QPushButton::clicked, this, [this] { startDetached(search({}), QStringLiteral("imei trace")); });
    row->addWidget(go);
    return searchCard;
}

// Shown before the first search. Its texts are translated while it is built, so the rebuild after
// a change of language brings them in the new one.
QWidget *ImeiTracePage::buildGuide()
{
    using namespace imei_trace_page;
    // Guide and footer share one widget because rebuild() deletes the widgets it finds in the
    // column; a bare footer layout added there would leave its labels behind.
    auto *wrap = new QWidget;
    auto *outer = new QVBoxLayout(wrap);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *guide = card(QStringLiteral("imeiTraceGuide"));
    auto *layout = new QVBoxLayout(guide);
    layout->setContentsMargins(14, 14, 14, 14);
    auto *head = new QHBoxLayout;
    auto *book = new QLabel;
    book->setPixmap(appIcon(QStringLiteral("document"), QColor(0x25, 0x63, 0xEB)).pixmap(18, 18));
    head->addWidget(book);
    head->addWidget(label(lit(QStringLiteral("使用说明")), QStringLiteral("font-weight: 700; font-size: 15px; border: none;")), 1);
    layout->addLayout(head);
    const std::initializer_list<std::array<const char16_t *, 3>> steps = {
        {u"01", u"输入 IMEI 号码", u"请输入设备的 IMEI 号码、条码或后四位进行查询。"},
        {u"02", u"点击查询", u"点击“查询”按钮，系统将自动检索设备信息。"},
        {u"03", u"查看结果", u"查看设备的详细信息，包括型号、状态、位置等。"},
        {u"04", u"保护隐私", u"我们承诺保护您的隐私，所有查询结果仅供参考。"},
    };
    for (const auto &step : steps) {
        auto *row = new QHBoxLayout;
        auto *badge = label(QString::fromUtf16(step[0]), QStringLiteral("background: #DBEAFE; color: #1D4ED8; border-radius: 14px;"
                                                                        " font-weight: 700; border: none;"));
        badge->setFixedSize(28, 28);
        badge->setAlignment(Qt::AlignCenter);
        row->addWidget(badge, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->addWidget(label(lit(QString::fromUtf16(step[1])), QStringLiteral("font-weight: 700; border: none;")));
        texts->addWidget(wrapped(lit(QString::fromUtf16(step[2])), QStringLiteral("font-size: 12px; color: #6B7280; border: none;")));
        row->addLayout(texts, 1);
        layout->addLayout(row);
    }
    outer->addWidget(guide);
    auto *footer = new QHBoxLayout;
    auto *shield = new QLabel;
    shield->setPixmap(appIcon(QStringLiteral("security"), QColor(0x9C, 0xA3, 0xAF)).pixmap(14, 14));
    footer->addStretch();
    footer->addWidget(shield);
    footer->addWidget(new QLabel(lit(QStringLiteral("本服务仅用于合法合规的设备信息查询"))));
    footer->addStretch();
    outer->addLayout(footer);
    return wrap;
}

// One row for each device that fits the keyword. Pressing a row searches again with that device's
// product id.
QWidget *ImeiTracePage::buildCandidates()
{
    using namespace imei_trace_page;
    auto *list = card(QStringLiteral("imeiTraceCandidates"));
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(label(lit(QStringLiteral("请选择机器")), QStringLiteral("font-weight: 700; font-size: 15px; border: none;")));
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        const json::object &candidate = m_candidates[i].get_object();
        // The id is copied into the action, since search() empties m_candidates while the pressed
        // row still exists.
        const QString productId = text(candidate, "product_id");
        auto *row = new Pressable([this, productId] { startDetached(search({}, productId), QStringLiteral("imei trace pick")); });
        row->setObjectName(QStringLiteral("imeiTraceCandidate"));
        // A line separates the rows, so the last one has none: three candidates get two lines.
        if (i + 1 < m_candidates.size())
            row->setStyleSheet(QStringLiteral("#imeiTraceCandidate { border-bottom: 1px solid #F1F2F4; }"));
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        auto *top = new QHBoxLayout;
        top->addWidget(statusChip(lit(statusLabelOf(candidate)), text(candidate, "status_tone")));
        QString title = text(candidate, "title");
        // Just the substitute is translated; a title from the record is shown as stored.
        auto *name = label(title.isEmpty() ? lit(QStringLiteral("未命名机器")) : title, QStringLiteral("font-weight: 700; border: none;"));
        name->setWordWrap(false);
        top->addWidget(name, 1);
        rowLayout->addLayout(top);
        QStringList facts;
        // Missing facts are skipped before joining, so no separator stands alone: without a colour
        // the line reads IMEI, dot, storage.
        for (const char *key : {"imei", "color", "storage"})
            if (const QString fact = text(candidate, key); !fact.isEmpty())
                facts << fact;
        rowLayout->addWidget(label(facts.join(QStringLiteral(" · ")), QStringLiteral("color: #6B7280; font-size: 12px; border: none;")));
        layout->addWidget(row);
    }
    return list;
}

// Shows the record prepared by normalizeProduct(): photo, status, title and tags on top, then
// prices, then a table of the facts that are present. Fields that are empty take no space.
QWidget *ImeiTracePage::buildProductCard(const json::object &product)
{
    using namespace imei_trace_page;
    auto *productCard = card(QStringLiteral("imeiTraceProduct"));
    auto *layout = new QVBoxLayout(productCard);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    // The action keeps its own copy, because the reference points into m_product, which a new
    // search resets.
    const json::object productCopy = product;
    auto *top = new Pressable([this, productCopy] { startDetached(openRoute(ImeiTrace::productRoute(productCopy)), QStringLiteral("imei trace product")); });
    top->setObjectName(QStringLiteral("imeiTraceProductRow"));
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    const QString photo = text(product, "photo");
    QWidget *photoBox = nullptr;
    if (photo.isEmpty()) {
        auto *none = label(lit(QStringLiteral("无图")), QStringLiteral("background: #F3F4F6; color: #9CA3AF; border-radius: 10px; border: none;"));
        none->setAlignment(Qt::AlignCenter);
        photoBox = none;
    } else {
        AppNetworkImageOptions options;
        options.fit = AppImageFit::cover;
        options.borderRadius = 10;
        options.cacheWidth = 216;
        options.cacheHeight = 216;
        auto *image = new AppNetworkImage(photo, options);
        photoBox = image;
    }
    // Collects the addresses for the preview without blanks. A main photo that the list does not
    // contain is put in front: "c" with the list "a", "b" gives "c", "a", "b".
    QStringList photos;
    if (const json::array *list = memberArray(product, "photos"))
        for (const json::value &value : *list)
            if (const QString address = ImeiTrace::compact(&value); !address.isEmpty())
                photos << address;
    if (!photo.isEmpty() && !photos.contains(photo))
        photos.prepend(photo);
    // The list is captured by value, so the preview doesn't depend on the record. Without an
    // address it is not opened.
    auto *photoPress = new Pressable([this, photos] {
        if (!photos.isEmpty())
            startDetached(showAppImagePreview(this, photos, 0), QStringLiteral("imei trace preview"));
    });
    photoPress->setFixedSize(72, 72);
    auto *photoLayout = new QVBoxLayout(photoPress);
    photoLayout->setContentsMargins(0, 0, 0, 0);
    photoLayout->addWidget(photoBox);
    topLayout->addWidget(photoPress, 0, Qt::AlignTop);
    auto *facts = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(statusChip(lit(statusLabelOf(product)), text(product, "status_tone")));
    const QString title = text(product, "title");
    auto *name = wrapped(title.isEmpty() ? lit(QStringLiteral("未命名商品")) : title, QStringLiteral("font-weight: 700; font-size: 15px; border: none;"));
    name->setObjectName(QStringLiteral("imeiTraceProductTitle"));
    markShopText(name, !title.isEmpty()); // the product's name as the record holds it
    titleRow->addWidget(name, 1);
    facts->addLayout(titleRow);
    const QString imei = text(product, "imei");
    // The sentence is translated as a whole with a placeholder, which leaves the position of the
    // number to each language. A missing IMEI is filled in as "无".
    facts->addWidget(label(AppScope::t(this, QStringLiteral("sentence.imeiValue"), QStringLiteral("IMEI {imei}"),
                                       {{QStringLiteral("imei"), imei.isEmpty() ? lit(QStringLiteral("无")) : imei}}),
                           QStringLiteral("color: #4B5563; font-size: 12px; border: none;")));
    QStringList tags;
    if (const QString type = text(product, "product_type_label"); !type.isEmpty())
        tags << type;
    if (const QString level = text(product, "condition_level"); !level.isEmpty())
        tags << AppScope::t(this, QStringLiteral("sentence.conditionValue"), QStringLiteral("成色 {level}"),
                            {{QStringLiteral("level"), level}});
    for (const char *key : {"color", "storage"})
        if (const QString tag = text(product, key); !tag.isEmpty())
            tags << tag;
    if (!tags.isEmpty()) {
        auto *tagRow = new QHBoxLayout;
        for (const QString &tag : tags)
            tagRow->addWidget(label(tag, QStringLiteral("background: #F3F4F6; color: #374151; border-radius: 6px; padding: 2px 6px;"
                                                        " font-size: 11px; border: none;")));
        tagRow->addStretch();
        facts->addLayout(tagRow);
    }
    topLayout->addLayout(facts, 1);
    layout->addWidget(top);

    const QString retail = text(product, "retail_price");
    const QString cost = text(product, "cost_price");
    const json::value *showWholesale = member(product, "show_wholesale");
    // The row exists when there is a sale price or a cost the user may see. A wholesale price is
    // not enough to open it.
    if (!retail.isEmpty() || (m_canViewCost && !cost.isEmpty())) {
        auto *prices = new QHBoxLayout;
        const auto cell = [&](const QString &name, const QString &value, bool red) {
            auto *column = new QVBoxLayout;
            column->addWidget(label(lit(name), QStringLiteral("color: #9CA3AF; font-size: 11px; border: none;")));
            column->addWidget(label(yuanText(ImeiTrace::money(value)),
                                    QStringLiteral("font-size: 18px; font-weight: 800; color: %1; border: none;")
                                        .arg(red ? QStringLiteral("#DC2626") : QStringLiteral("#111827"))));
            prices->addLayout(column, 1);
        };
        if (!retail.isEmpty())
            cell(QStringLiteral("售价"), retail, true);
        if (m_canViewCost && !cost.isEmpty())
            cell(QStringLiteral("成本"), cost, false);
        // The wholesale price needs the right to see costs as well as the record's own flag, which
        // must be a real boolean true.
        if (m_canViewCost && showWholesale && showWholesale->is_bool() && showWholesale->get_bool())
            cell(QStringLiteral("批发"), text(product, "wholesale_price"), false);
        layout->addLayout(prices);
    }

    auto *rows = new QGridLayout;
    rows->setColumnMinimumWidth(0, 72);
    rows->setColumnStretch(1, 1);
    int line = 0;
    // Adds a name and a value as the next line of the table. The counter moves with each call, so
    // facts that are skipped leave no empty lines. Names must arrive translated; the keys of
    // specifications are passed as stored.
    const auto kv = [&](const QString &name, const QString &value) {
        rows->addWidget(label(name, QStringLiteral("color: #9CA3AF; border: none;")), line, 0, Qt::AlignTop);
        rows->addWidget(wrapped(value, QStringLiteral("font-weight: 700; color: #111827; border: none;")), line, 1);
        ++line;
    };
    if (const QString path = text(product, "category_path"); !path.isEmpty())
        kv(lit(QStringLiteral("分类")), path);
    // The percent sign is added when missing: "86" and "86%" both show as "86%".
    if (const QString battery = text(product, "battery_health"); !battery.isEmpty())
        kv(lit(QStringLiteral("电池")), battery.endsWith(u'%') ? battery : battery + u'%');
    // A quantity of 0 is worth showing, so the line is left out just for a missing or null value.
    if (const json::value *quantity = member(product, "quantity"); quantity && !quantity->is_null())
        kv(lit(QStringLiteral("库存数量")), ImeiTrace::compact(quantity));
    if (const QString supplier = text(product, "supplier_name"); !supplier.isEmpty())
        kv(lit(QStringLiteral("供应商")), supplier);
    // The reduced list from dedupeSpecs(), whose elements are objects by construction, hence
    // get_object() without a test.
    if (const json::array *specs = memberArray(product, "display_specs"))
        for (const json::value &spec : *specs)
            kv(text(spec.get_object(), "key"), text(spec.get_object(), "value"));
    if (const QString notes = text(product, "notes"); !notes.isEmpty())
        kv(lit(QStringLiteral("备注")), notes);
    layout->addLayout(rows);
    return productCard;
}

// Draws m_timeline in the order of the reply, with a coloured dot at the left of each entry. It
// serves the history of a found product and, with a tip, records without one.
QWidget *ImeiTracePage::buildTimelineCard(const QString &title, const QString &tip)
{
    using namespace imei_trace_page;
    auto *timelineCard = card(QStringLiteral("imeiTraceTimeline"));
    auto *layout = new QVBoxLayout(timelineCard);
    layout->setContentsMargins(14, 14, 14, 14);
    auto *head = new QHBoxLayout;
    head->addWidget(label(title, QStringLiteral("font-weight: 700; font-size: 15px; border: none;")), 1);
    auto *count = label(AppScope::counted(this, m_timeline.size(), QStringLiteral(" 条记录")),
                        QStringLiteral("color: #9CA3AF; font-size: 12px; border: none;"));
    count->setWordWrap(false);
    head->addWidget(count);
    layout->addLayout(head);
    if (!tip.isEmpty())
        layout->addWidget(wrapped(tip, QStringLiteral("color: #D97706; font-size: 12px; border: none;")));
    for (std::size_t i = 0; i < m_timeline.size(); ++i) {
        const json::object &entry = m_timeline[i].get_object();
        // The last entry differs in two ways: no line runs down from its dot, and it has no space
        // below.
        const bool last = i + 1 == m_timeline.size();
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        auto *marker = new QVBoxLayout;
        marker->setSpacing(0);
        auto *dot = new QFrame;
        dot->setFixedSize(10, 10);
        dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px; border: none;").arg(dotColour(text(entry, "type"))));
        marker->addWidget(dot, 0, Qt::AlignHCenter);
        if (!last) {
            auto *line = new QFrame;
            line->setFixedWidth(2);
            line->setStyleSheet(QStringLiteral("background: #E5E7EB; border: none;"));
            // The stretch makes the line fill the row's height below the dot. Together with the
            // bottom margin of the content it reaches down to the next entry's dot.
            marker->addWidget(line, 1, Qt::AlignHCenter);
        } else {
            // No spacer here: an expanding one would make the card take a share of the page's free height.
            marker->setAlignment(dot, Qt::AlignHCenter | Qt::AlignTop);
        }
        row->addLayout(marker);
        auto *contentBox = new QWidget;
        // The content may not grow beyond the height it asks for, so spare height does not pull
        // the entries apart.
        contentBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto *content = new QVBoxLayout(contentBox);
        content->setContentsMargins(0, 0, 0, last ? 0 : 16);
        auto *head = new QHBoxLayout;
        const QString entryTitle = text(entry, "title");
        auto *titleLabel = label(entryTitle.isEmpty() ? lit(QStringLiteral("业务记录")) : entryTitle,
                                 QStringLiteral("font-weight: 700; border: none;"));
        head->addWidget(titleLabel, 1);
        // The short time was added by simplifyTimeline(); the full text is used if it is empty.
        const QString at = text(entry, "at_short").isEmpty() ? text(entry, "at") : text(entry, "at_short");
        auto *time = label(at, QStringLiteral("color: #9CA3AF; font-size: 12px; border: none;"));
        time->setWordWrap(false);
        head->addWidget(time);
        content->addLayout(head);
        if (const QString operatorName = text(entry, "operator_name"); !operatorName.isEmpty()) {
            auto *operatorLabel = label(operatorName, QStringLiteral("color: #6B7280; font-size: 12px; border: none;"));
            content->addWidget(operatorLabel);
        }
        if (const QString summary = text(entry, "summary"); !summary.isEmpty()) {
            auto *summaryLabel = wrapped(summary, QStringLiteral("color: #374151; font-size: 13px; border: none;"));
            summaryLabel->setObjectName(QStringLiteral("imeiTraceSummary"));
            content->addWidget(summaryLabel);
        }
        if (const auto link = ImeiTrace::refLink(entry)) {
            auto *button = new QPushButton(lit(link->first));
            button->setObjectName(QStringLiteral("imeiTraceLink"));
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(QStringLiteral("QPushButton { color: #2563EB; font-weight: 700; border: none; text-align: left; }"));
            // link ends with this if block, so the route is copied for the click that comes later.
            const QString route = link->second;
            connect(button, &QPushButton::clicked, this, [this, route] { startDetached(openRoute(route), QStringLiteral("imei trace link")); });
            content->addWidget(button, 0, Qt::AlignLeft);
        }
        row->addWidget(contentBox, 1);
        layout->addLayout(row);
    }
    return timelineCard;
}
