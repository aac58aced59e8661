/*
 * Shows the in-stock units of one new-phone model in a dialog and offers edit, print, promote,
 * sell and delete per unit, as the caller's rights allow. Records are normalised to one set of
 * keys and kept beside a search index with the same positions; the two are replaced together, and
 * the body is rebuilt from them after each change. Units the caller already holds appear at once,
 * while a fetch brings the current ones. A sale or deletion raises a changed flag, and an edit
 * closes the dialog. The entry coroutine waits for the close and returns the edit request or the
 * flag.
 */
#include "desktop/inventory/desktop_new_phone_units_dialog.h"

#include "core/localization/composed_sentence.h"
#include "core/auth/auth_context_resolver.h"
#include "core/utils/dashboard_refresh_helper.h"
#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/widgets/desktop_spinner.h"
#include "core/localization/record_delete_question.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace DesktopNewPhoneUnits {

// Works on a copy, so fields not named here pass through as they came. The brand and model
// arguments only fill gaps: text in the record itself comes first.
json::object normalizeUnit(const json::object &source, const QString &brand, const QString &model)
{
    json::object row = source;
    const QString id = ProductDialogKit::productId(row);
    if (!id.isEmpty()) {
        // The id goes under both keys, so a later reader may use either. A record without an id
        // keeps its keys as they are.
        row["id"] = toJsonString(id);
        row["product_id"] = toJsonString(id);
    }
    row["brand"] = toJsonString(firstNonEmptyText({ProductDialogKit::first(row, {"brand"}), brand}));
    row["model"] = toJsonString(firstNonEmptyText({ProductDialogKit::first(row, {"model"}), model}));
    row["product_type"] = "new";
    // A price can arrive under several names. The first one present is read as a number and
    // written back below, so a record with only cost_price 3200 leaves with cost and cost_price
    // both 3200.
    const double cost = ProductDialogKit::num(firstPresent(row, {"cost", "cost_price"}));
    const double retail = ProductDialogKit::num(firstPresent(row, {"retail", "retail_price", "price"}));
    const double transfer = ProductDialogKit::num(
        firstPresent(row, {"transfer", "transfer_price", "wholesale_price", "peer_price"}));
    row["cost"] = cost;
    row["cost_price"] = cost;
    row["retail"] = retail;
    row["retail_price"] = retail;
    row["transfer"] = transfer;
    row["transfer_price"] = transfer;
    row["wholesale_price"] = transfer;
    // The trim removes the blank that the join leaves when brand or model is missing: brand "A"
    // with no model gives "A". The generic label is used only when both are empty and the record
    // has no name.
    row["name"] = toJsonString(firstNonEmptyText({ProductDialogKit::first(row, {"name", "display_name"}),
                                                  QStringList{brand, model}.join(u' ').trimmed(), u"全新机"_s}));
    return row;
}

// Reads the children of a grouped row. The first of the three keys that is present and not null
// settles the choice: if it holds an empty list or something other than an array, the result is
// empty and the later keys are not tried.
json::array groupChildren(const json::object &group, const QString &brand, const QString &model)
{
    json::array units;
    const json::value *list = nullptr;
    for (std::string_view key : {"groupItems", "items", "children"}) {
        const json::value *value = member(group, key);
        if (value && !value->is_null()) {
            list = value;
            break;
        }
    }
    if (!list || !list->is_array())
        return units;
    for (const json::value &element : list->get_array()) {
        // Elements that are not objects, and empty objects, are dropped, so the result can be
        // shorter than the source list.
        if (element.is_object() && !element.get_object().empty())
            units.emplace_back(normalizeUnit(element.get_object(), brand, model));
    }
    return units;
}

// Stores one lower-case text and one cost per unit, at the position the unit has in the array.
// That shared position lets the indexes from visible() address the caller's array, so reset must
// run again whenever the array changes. Each element must be an object.
void UnitSearch::reset(const json::array &units)
{
    m_texts.clear();
    m_costs.clear();
    m_texts.reserve(units.size());
    for (const json::value &value : units) {
        const json::object &unit = value.as_object();
        using ProductDialogKit::first;
        // The fields are joined by blanks into one string, so a single substring test covers them
        // all.
        m_texts.push_back(QStringList{ProductDialogKit::title(unit), ProductDialogKit::specLine(unit),
                                      first(unit, {"imei", "barcode"}), first(unit, {"color", "storage"}),
                                      first(unit, {"remark", "notes"}), first(unit, {"supplier_name"})}
                              .join(u' ')
                              .toLower());
        // An explicit null counts as missing and falls through to cost_price.
        const json::value *cost = member(unit, "cost");
        if (!cost || cost->is_null())
            cost = member(unit, "cost_price");
        m_costs.push_back(ProductDialogKit::num(cost));
    }
}

// Returns positions in ascending order, so the rows keep the order of the list. The query is
// trimmed and lower-cased to match the stored texts: " IPH " searches for "iph", and a blank query
// selects each unit.
QList<int> UnitSearch::visible(const QString &query) const
{
    const QString q = query.trimmed().toLower();
    QList<int> indexes;
    indexes.reserve(int(m_texts.size()));
    for (int i = 0; i < int(m_texts.size()); ++i) {
        if (q.isEmpty() || m_texts[std::size_t(i)].contains(q))
            indexes.append(i);
    }
    return indexes;
}

// The indexes must come from visible() after the latest reset, since they are used without a range
// check. An empty list gives 0.
double UnitSearch::totalCost(const QList<int> &indexes) const
{
    double total = 0;
    for (int i : indexes)
        total += m_costs[std::size_t(i)];
    return total;
}

} // namespace DesktopNewPhoneUnits

namespace {
namespace desktop_new_phone_units_dialog {

using ProductDialogKit::first;

// Caps the dialog at 1100 by 760 and keeps a margin of 56 and 48 pixels in smaller windows: a
// window of 1000 by 900 gives 944 by 760. The second argument plays no part.
QSize dialogSize(const QSize &window, int)
{
    return QSize(std::min(1100, window.width() - 56), std::min(760, window.height() - 48));
}

// Columns share the row by their weights alone, whatever their content asks for, so rows and header line up.
QWidget *weighted(QWidget *column)
{
    // Ignored drops the width hint, leaving the stretch factors to decide, while Preferred still
    // lets the content set the height.
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return column;
}

// The case of the status does not matter, and a unit without a status counts as in stock.
bool isSold(const json::object &unit)
{
    return first(unit, {"status"}).toLower() == u"sold"_s;
}

// A row that edits its unit on a double click.
class UnitRow : public QFrame
{
public:
    using QFrame::QFrame;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (onDoubleClick)
            onDoubleClick();
        QFrame::mouseDoubleClickEvent(event);
    }
};

// The dialog deletes itself on close, so its coroutines hold a QPointer to it and test that after
// a wait before touching members. The flag and the edit result are therefore copied out while it
// is closing.
class UnitsDialog : public DesktopBarrierDialog
{
public:
    UnitsDialog(QWidget *parent, DesktopNewPhoneUnitsArgs args);

    QCoro::Task<void> load();
    bool changed() const { return m_changed; }
    const std::optional<json::object> &editResult() const { return m_editResult; }

private:
    // Replaces the list and its search index in one step. It does not redraw, so a call to
    // render() has to follow.
    void setUnits(json::array units);
    void render();
    QWidget *tableHeader(QWidget *parent) const;
    QWidget *unitRow(const json::object &unit, QWidget *parent);
    QPushButton *chip(const QString &label, const QString &fill, const QString &text, bool bold, QWidget *parent);
    QCoro::Task<void> sellUnit(json::object unit);
    void editUnit(const json::object &unit);
    QCoro::Task<void> deleteUnit(json::object unit);
    void toast(const QString &text) { AppToast::show(this, AppScope::literal(parentWidget(), text)); }
    QString lit(const QString &text) const { return AppScope::literal(parentWidget(), text); }

    DesktopNewPhoneUnitsArgs m_args;
    QString m_brand, m_model, m_categoryId;
    // The units in stock, before the search filter. Row indexes point into this array, so it must
    // stay in step with m_search.
    json::array m_units;
    DesktopNewPhoneUnits::UnitSearch m_search;
    // Starts true so that a dialog opened without units shows the spinner until its first fetch
    // ends.
    bool m_loading = true;
    // Shown only while there are no units; rows already listed take precedence over an error.
    QString m_error;
    // Once set it stays set, so a later failure or refresh cannot hide an earlier sale or deletion
    // from the caller.
    bool m_changed = false;
    // Filled only by editUnit; empty means the dialog was closed without asking for an edit.
    std::optional<json::object> m_editResult;
    QLineEdit *m_searchField = nullptr;
    QToolButton *m_refresh = nullptr;
    QScrollArea *m_body = nullptr;
};

// The title is read from args before it is moved into m_args: the base class is initialised ahead
// of the members. The body must use m_args from then on.
UnitsDialog::UnitsDialog(QWidget *parent, DesktopNewPhoneUnitsArgs args)
    : DesktopBarrierDialog(parent,
                           firstNonEmptyText({QStringList{first(args.item, {"brand", "brand_name"}),
                                                          first(args.item, {"model", "model_name", "name", "display_name"})}
                                                  .join(u' ')
                                                  .trimmed(),
                                              u"全新机明细"_s}),
                           QString(), &dialogSize)
    , m_args(std::move(args))
{
    setObjectName(u"desktopNewPhoneUnitsDialog"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    // Brand and model serve twice: they narrow the fetch, and they fill in units that lack their
    // own.
    m_brand = first(m_args.item, {"brand", "brand_name"});
    m_model = first(m_args.item, {"model", "model_name", "name", "display_name"});
    m_categoryId = first(m_args.item, {"category_id", "categoryId"});

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(14, 10, 14, 0);
    toolbar->addStretch(1);
    m_searchField = new QLineEdit(card());
    m_searchField->setObjectName(u"newPhoneUnitsSearch"_s);
    m_searchField->setFixedSize(260, 36);
    m_searchField->setPlaceholderText(lit(u"搜索颜色 / 容量 / IMEI"_s));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setStyleSheet(u"QLineEdit { background: white; border: 1px solid #E5E7EB; border-radius: 8px;"
                                 " padding: 0 10px; font-size: 13px; }"_s);
    // Typing filters the units in memory and redraws; it sends no request.
    connect(m_searchField, &QLineEdit::textChanged, this, [this] { render(); });
    toolbar->addWidget(m_searchField);
    m_refresh = new QToolButton(card());
    m_refresh->setObjectName(u"newPhoneUnitsRefresh"_s);
    m_refresh->setIcon(appIcon(u"sync"_s));
    m_refresh->setToolTip(lit(u"刷新"_s));
    connect(m_refresh, &QToolButton::clicked, this, [this] { startDetached(load(), u"new-phone units"_s); });
    toolbar->addSpacing(8);
    toolbar->addWidget(m_refresh);
    bodyLayout()->addLayout(toolbar);
    m_body = new QScrollArea(card());
    m_body->setObjectName(u"newPhoneUnitsBody"_s);
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    bodyLayout()->addWidget(m_body, 1);

    // Units passed in explicitly win, even as an empty list; otherwise the children of the grouped
    // row are used.
    json::array seed = m_args.units ? *m_args.units : DesktopNewPhoneUnits::groupChildren(m_args.item, m_brand, m_model);
    json::array inStock;
    for (json::value &unit : seed) {
        if (unit.is_object() && !isSold(unit.get_object()))
            inStock.push_back(std::move(unit));
    }
    // With nothing in stock among the given units, m_loading stays true and the first render shows
    // the spinner instead of the empty message.
    if (!inStock.empty()) {
        setUnits(std::move(inStock));
        m_loading = false;
    }
    render();
}

void UnitsDialog::setUnits(json::array units)
{
    m_units = std::move(units);
    m_search.reset(m_units);
}

// Serves the first fetch, the refresh and retry buttons and the reload after a sale. It resolves
// the login, fetches the model's rows, keeps the matching ones in stock and swaps them in.
// Whatever the outcome, it ends in render() unless the dialog has gone.
QCoro::Task<void> UnitsDialog::load()
{
    QPointer<UnitsDialog> self(this);
    AuthResolveOptions resolveOptions;
    resolveOptions.requireStoreId = true;
    auto resolving = AuthContextResolver::resolve(resolveOptions);
    const ResolvedAuthContext auth = co_await std::move(resolving);
    if (!self)
        co_return;
    if (auth.userId.isEmpty() || auth.storeId.isEmpty()) {
        m_loading = false;
        m_error = u"登录信息失效，请重新登录后再试"_s;
        render();
        co_return;
    }
    // The spinner is wanted only when there is nothing to show. With units listed, the old rows
    // stay in place until the answer arrives.
    m_loading = m_units.empty();
    m_error.clear();
    render();
    QString failure;
    json::array units;
    try {
        auto request = ProductDialogKit::fetchNewPhoneUnitRows(auth.storeId, m_categoryId, m_brand, m_model, this);
        const json::array rows = co_await std::move(request);
        if (!self)
            co_return;
        for (const json::value &value : rows) {
            if (!value.is_object())
                continue;
            // Normalising comes before the match: a row without brand or model takes the dialog's
            // own values and is then compared on those.
            json::object unit = DesktopNewPhoneUnits::normalizeUnit(value.get_object(), m_brand, m_model);
            // Sold units may come back where the query names no status: only units in stock are listed.
            if (ProductDialogKit::matchesBrandModel(unit, m_brand, m_model) && !isSold(unit))
                units.emplace_back(std::move(unit));
        }
    } catch (const std::exception &error) {
        failure = userFacingActionErrorMessage(error, u"加载全新机明细"_s);
    }
    // A failed request reaches this point without passing the check inside the try block, so the
    // dialog has to be tested again.
    if (!self)
        co_return;
    m_loading = false;
    // A successful answer replaces the list even when it is empty. After a failure the previous
    // units remain, and the message is kept only if there are none.
    if (failure.isEmpty())
        setUnits(std::move(units));
    else if (m_units.empty())
        m_error = failure;
    render();
}

QWidget *UnitsDialog::tableHeader(QWidget *parent) const
{
    auto *header = new QWidget(parent);
    header->setFixedHeight(40);
    header->setStyleSheet(u"background: #F8FAFC;"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    // These weights must equal the ones unitRow uses, or the titles drift away from their columns.
    // They add up to 104, so of 1040 pixels to share, spacing aside, the product column gets 340
    // and each price 100.
    const std::pair<const char16_t *, int> columns[] = {{u"商品", 34}, {u"规格 / IMEI", 18}, {u"进货价", 10},
                                                        {u"零售价", 10}, {u"调拨价", 10}, {u"操作", 22}};
    for (const auto &[title, flex] : columns) {
        auto *label = new Text(QString::fromUtf16(title), header);
        label->setStyleSheet(u"font-size: 12px; font-weight: 700; color: #6B7280;"_s);
        // The weight 22 singles out the actions column, whose title sits at the right like the
        // chips below it.
        if (flex == 22)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(weighted(label), flex);
    }
    return header;
}

QPushButton *UnitsDialog::chip(const QString &label, const QString &fill, const QString &text, bool bold, QWidget *parent)
{
    auto *button = new QPushButton(lit(label), parent);
    button->setFixedHeight(28);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; border-radius: 14px; padding: 0 10px;"
                          " font-size: 12px; font-weight: %3; }"_s
                              .arg(fill, text, bold ? u"800"_s : u"700"_s));
    return button;
}

// Builds one table row. The handlers capture their own copy of the unit, because the row and
// m_units can both be replaced while an action is still running.
QWidget *UnitsDialog::unitRow(const json::object &unit, QWidget *parent)
{
    auto *box = new UnitRow(parent);
    box->setObjectName(u"newPhoneUnitRow"_s);
    box->setProperty("productId", ProductDialogKit::productId(unit));
    box->setStyleSheet(u"#newPhoneUnitRow { background: white; }"_s);
    // A double click needs the same right as the edit chip; without it the handler stays unset and
    // the click does nothing more.
    if (m_args.canDelete)
        box->onDoubleClick = [this, unit] { editUnit(unit); };
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);

    auto *product = new QWidget(box);
    auto *productRow = new QHBoxLayout(product);
    productRow->setContentsMargins(0, 0, 0, 0);
    productRow->setSpacing(10);
    const QStringList images = ProductDialogKit::images(unit);
    if (!images.isEmpty()) {
        AppNetworkImageOptions options;
        options.borderRadius = 8;
        auto *thumb = new AppNetworkImage(images.front(), options, product);
        thumb->setFixedSize(42, 56);
        productRow->addWidget(thumb);
    }
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *title = new Text(ProductDialogKit::title(unit), product);
    title->setObjectName(u"newPhoneUnitTitle"_s);
    if (const QString name = ProductDialogKit::title(unit); name != u"商品"_s)
        title->setShopText(name);
    title->setStyleSheet(u"font-size: 13.5px; font-weight: 700; color: #111827;"_s);
    titles->addWidget(title);
    if (const QString remark = first(unit, {"remark", "notes"}); !remark.isEmpty()) {
        auto *note = new Text(remark, product);
        note->setStyleSheet(u"font-size: 11.5px; color: #6B7280;"_s);
        titles->addWidget(note);
    }
    productRow->addLayout(titles, 1);
    row->addWidget(weighted(product), 34);

    auto *spec = new QWidget(box);
    auto *specColumn = new QVBoxLayout(spec);
    specColumn->setContentsMargins(0, 0, 0, 0);
    specColumn->setSpacing(2);
    // Blank parts are dropped before the join, so no separator is left hanging: colour "黑色" and
    // storage "256GB" give "黑色 · 256GB", storage alone gives "256GB", and neither gives "--"
    // below.
    const QString specText = QStringList{first(unit, {"color", "colour"}), first(unit, {"storage", "rom"})}
                                 .filter(QRegularExpression(u"\\S"_s))
                                 .join(u" · "_s);
    auto *specLabel = new Text(spec);
    specLabel->setShopText(specText.isEmpty() ? u"--"_s : specText);
    specLabel->setStyleSheet(u"font-size: 12.5px; font-weight: 600; color: #111827;"_s);
    specColumn->addWidget(specLabel);
    if (const QString code = first(unit, {"imei", "barcode"}); !code.isEmpty()) {
        auto *codeRow = new QHBoxLayout;
        auto *codeLabel = new Text(spec);
        codeLabel->setShopText(code);
        codeLabel->setStyleSheet(u"font-size: 11.5px; color: #6B7280;"_s);
        codeRow->addWidget(codeLabel, 1);
        auto *copy = new QToolButton(spec);
        copy->setText(lit(u"复制"_s));
        copy->setAutoRaise(true);
        copy->setStyleSheet(u"color: #2563EB;"_s);
        connect(copy, &QToolButton::clicked, this, [this, code] {
            QGuiApplication::clipboard()->setText(code);
            toast(u"已复制"_s);
        });
        codeRow->addWidget(copy);
        specColumn->addLayout(codeRow);
    }
    row->addWidget(weighted(spec), 18);

    const auto price = [&](const QString &text, const QString &color, const QString &name) {
        auto *label = new Text(text, box);
        label->setObjectName(name);
        label->setStyleSheet(u"font-size: 13px; font-weight: 700; color: %1;"_s.arg(color));
        return label;
    };
    // Without the right to see costs the column stays but shows "--"; render() leaves the cost
    // total out of the caption under the same condition.
    row->addWidget(weighted(price(m_args.canViewCost ? ProductDialogKit::money(firstPresent(unit, {"cost", "cost_price"})) : u"--"_s,
                         u"#2563EB"_s, u"newPhoneUnitCost"_s)), 10);
    row->addWidget(weighted(price(ProductDialogKit::money(firstPresent(unit, {"retail", "retail_price"})), u"#D97706"_s,
                                  u"newPhoneUnitRetail"_s)), 10);
    row->addWidget(weighted(price(ProductDialogKit::money(firstPresent(unit, {"transfer", "transfer_price"})),
                                  u"#DC2626"_s,
                                  u"newPhoneUnitTransfer"_s)), 10);

    auto *actions = new QWidget(box);
    auto *actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    actionRow->setSpacing(6);
    actionRow->addStretch(1);
    // The name becomes part of the object name, so each kind of chip can be found by it. Chips
    // appear in the order of these calls.
    const auto add = [&](const QString &name, QPushButton *button, std::function<void()> run) {
        button->setObjectName(u"newPhoneUnitChip_"_s + name);
        connect(button, &QPushButton::clicked, this, std::move(run));
        actionRow->addWidget(button);
    };
    QPointer<UnitsDialog> self(this);
    if (m_args.canDelete) {
        add(u"delete"_s, chip(u"删除"_s, u"#FEE2E2"_s, u"#DC2626"_s, false, actions),
            [this, unit] { startDetached(deleteUnit(unit), u"new-phone unit delete"_s); });
        add(u"edit"_s, chip(u"编辑"_s, u"#DBEAFE"_s, u"#2563EB"_s, false, actions), [this, unit] { editUnit(unit); });
    }
    // The chip is shown whether or not a print handler was given; without one a click does
    // nothing.
    add(u"print"_s, chip(u"打印"_s, u"#F3F4F6"_s, u"#374151"_s, false, actions), [this, unit] {
        if (m_args.onPrint)
            startDetached(m_args.onPrint(unit), u"new-phone unit print"_s);
    });
    QPushButton *promote = chip(u"推广"_s, u"#DCFCE7"_s, u"#15803D"_s, false, actions);
    // The handler receives the chip and its rectangle, in the chip's own coordinates, as an
    // anchor. The chip lasts only until the next render.
    add(u"promote"_s, promote, [this, unit, promote] {
        if (m_args.onPromote)
            startDetached(m_args.onPromote(promote, promote->rect(), unit), u"new-phone unit promote"_s);
    });
    if (m_args.canSell) {
        add(u"sell"_s, chip(u"出库"_s, u"#FFEB3B"_s, u"#111827"_s, true, actions),
            [this, unit] { startDetached(sellUnit(unit), u"new-phone unit sale"_s); });
    }
    // The chips scroll sideways when their column is short of room, starting at its right edge.
    auto *actionScroll = new QScrollArea(box);
    actionScroll->setFrameShape(QFrame::NoFrame);
    actionScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    actionScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    actionScroll->setWidgetResizable(true);
    actionScroll->setStyleSheet(u"QScrollArea { background: transparent; }"
                                u" QScrollBar:horizontal { height: 4px; background: transparent; }"
                                u" QScrollBar::handle:horizontal { background: #D1D5DB; border-radius: 2px; min-width: 20px; }"
                                u" QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"_s);
    // A resizable scroll area would squeeze the chips to fit. Holding them at their full width
    // makes the area scroll instead.
    actions->setMinimumWidth(actions->sizeHint().width());
    actionScroll->setWidget(actions);
    actionScroll->viewport()->setAutoFillBackground(false);
    // This has to follow setWidget, which switches the background fill of its widget on; the row's
    // white would otherwise be covered.
    actions->setAutoFillBackground(false);
    actions->setObjectName(u"newPhoneUnitActions"_s);
    actions->setStyleSheet(u"#newPhoneUnitActions { background: transparent; }"_s);
    // The extra 4 pixels leave room for the scroll bar, which is 4 pixels high.
    actionScroll->setMinimumHeight(actions->sizeHint().height() + 4);
    // The scroll range is known only after the layout has run, hence the wait for the event loop.
    // With the scroll area as context, the call is dropped if the row is deleted first.
    QTimer::singleShot(0, actionScroll, [actionScroll] {
        actionScroll->horizontalScrollBar()->setValue(actionScroll->horizontalScrollBar()->maximum());
    });
    row->addWidget(weighted(actionScroll), 22);
    return box;
}

// Redraws the caption and the whole body from the current state and the search text. It runs on
// each keystroke and after each change of the units, and no widget of the body survives it.
void UnitsDialog::render()
{
    const QList<int> visible = m_search.visible(m_searchField->text());
    // The count and the cost follow the search, not the full stock: if two of five units match,
    // costing 3000 and 3200, the caption counts 2 and the total is 6200.
    if (auto *caption = findChild<Text *>(u"desktopDialogCaption"_s)) {
        QString text = lit(countSentence(u"sentence.inStockUnits"_s, u"在库 {count} 台"_s, qint64(visible.size())));
        if (m_args.canViewCost) {
            const json::value total(m_search.totalCost(visible));
            const QString cost = lit(composeSentence(u"sentence.costTotal"_s, u"成本合计 {amount}"_s,
                                                     {{.name = u"amount"_s, .text = ProductDialogKit::money(&total)}}));
            text += u" · "_s + cost;
        }
        caption->setText(text);
    }
    m_refresh->setEnabled(!m_loading);
    auto *content = new QWidget;
    content->setObjectName(u"newPhoneUnitsContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 12, 14, 14);
    // The order of the cases matters. Loading and errors count only while there are no units, so
    // the third case covers both an empty stock and a search without a match.
    if (m_loading && m_units.empty()) {
        column->addStretch(1);
        column->addWidget(new DesktopSpinner(28, 3, QColor(0xF59E0B), content), 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (!m_error.isEmpty() && m_units.empty()) {
        column->addStretch(1);
        auto *message = new Text(m_error, content);
        message->setObjectName(u"newPhoneUnitsError"_s);
        message->setStyleSheet(u"color: #6B7280;"_s);
        column->addWidget(message, 0, Qt::AlignCenter);
        column->addSpacing(12);
        auto *retry = new QPushButton(lit(u"重试"_s), content);
        retry->setObjectName(u"newPhoneUnitsRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { startDetached(load(), u"new-phone units"_s); });
        column->addWidget(retry, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else if (visible.isEmpty()) {
        column->addStretch(1);
        auto *empty = new Text(u"暂无匹配的全新机"_s, content);
        empty->setObjectName(u"newPhoneUnitsEmpty"_s);
        empty->setStyleSheet(u"font-size: 14px; color: #6B7280;"_s);
        column->addWidget(empty, 0, Qt::AlignCenter);
        column->addStretch(1);
    } else {
        auto *table = new QFrame(content);
        table->setObjectName(u"newPhoneUnitsTable"_s);
        table->setStyleSheet(u"#newPhoneUnitsTable { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"_s);
        auto *rows = new QVBoxLayout(table);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        rows->addWidget(tableHeader(table));
        for (int index : visible) {
            auto *divider = new QFrame(table);
            divider->setFixedHeight(1);
            divider->setStyleSheet(u"background: #F1F5F9;"_s);
            rows->addWidget(divider);
            rows->addWidget(unitRow(m_units[std::size_t(index)].as_object(), table));
        }
        column->addWidget(table);
        column->addStretch(1);
    }
    // The scroll area takes ownership of the new content and deletes the previous one, along with
    // its rows and chips.
    m_body->setWidget(content);
}

// The sale itself is left to the caller's handler. Its outcome is not examined: once it returns,
// the change is recorded and the list is fetched again, which drops the unit if it now counts as
// sold.
QCoro::Task<void> UnitsDialog::sellUnit(json::object unit)
{
    QPointer<UnitsDialog> self(this);
    if (m_args.onSell) {
        auto selling = m_args.onSell(unit);
        co_await std::move(selling);
    }
    if (!self)
        co_return;
    m_changed = true;
    co_await load();
}

void UnitsDialog::editUnit(const json::object &unit)
{
    if (isSaving())
        return; // a delete under way ends in the dialog, with its change reported
    // The edit happens outside the dialog, so the unit travels in the result. The changed flag
    // goes along because this object takes the place of the plain flag, and an earlier sale or
    // deletion would otherwise go unreported.
    json::object result;
    result["action"] = "edit";
    result["unit"] = unit;
    result["changed"] = m_changed;
    m_editResult = std::move(result);
    accept();
}

// Checks the right and the id, asks, posts the deletion and then removes the unit from the list in
// memory without another fetch. A failure leaves the list and the changed flag as they were.
QCoro::Task<void> UnitsDialog::deleteUnit(json::object unit)
{
    QPointer<UnitsDialog> self(this);
    if (isSaving())
        co_return;
    if (!m_args.canDelete) {
        toast(u"暂无删除权限"_s);
        co_return;
    }
    const QString id = ProductDialogKit::productId(unit);
    if (id.isEmpty()) {
        toast(u"无效商品，无法删除"_s);
        co_return;
    }
    AppConfirmDialogOptions options;
    options.title = u"确认删除商品"_s;
    // The question names the unit by its IMEI or barcode, since units of one model share their
    // title; the title stands in when there is no code.
    const QString code = ProductDialogKit::first(unit, {"imei", "barcode"});
    options.message = newPhoneUnitDeleteQuestion(code.isEmpty() ? ProductDialogKit::title(unit) : code);
    options.confirmText = u"删除"_s;
    options.confirmTextColor = QColor(0xDC, 0x26, 0x26);
    auto asking = showAppConfirmDialog(this, std::move(options));
    const bool confirmed = co_await std::move(asking);
    // The busy state is tested again because another deletion may have started while the question
    // was open.
    if (!confirmed || !self || isSaving())
        co_return;
    // Busy until the answer: the close button, Escape and a press outside wait, so a delete that went out is
    // always reported to the caller with the change.
    setSaving(true);
    QString failure;
    try {
        ApiPostOptions post;
        post.body["product_id"] = toJsonString(id);
        auto request = ApiClient::instance().post(u"/api/delete-product.php"_s, std::move(post));
        co_await std::move(request);
        // Reached only if the request did not throw, so a failed deletion does not mark the
        // dashboard or the inventory for a refresh.
        co_await DashboardRefreshHelper::markDirty();
        const auto needRefreshInventoryKey = QString(StorageKeys::needRefreshInventory);
        co_await AppStorage::setBool(needRefreshInventoryKey, true);
    } catch (const std::exception &error) {
        failure = userFacingActionErrorMessage(error, u"删除"_s);
    }
    if (!self)
        co_return;
    // Released after success and failure alike; otherwise the dialog would go on refusing to
    // close.
    setSaving(false);
    if (!failure.isEmpty()) {
        toast(failure);
        co_return;
    }
    toast(u"删除成功"_s);
    m_changed = true;
    // Units are moved over, not copied, which leaves m_units with hollow elements until setUnits
    // replaces it just below. Nothing may read the list in between.
    json::array kept;
    for (json::value &value : m_units) {
        if (ProductDialogKit::productId(value.as_object()) != id)
            kept.push_back(std::move(value));
    }
    setUnits(std::move(kept));
    render();
}

} // namespace desktop_new_phone_units_dialog
} // namespace

// Returns an object with action, unit and changed when an edit was asked for, and otherwise a
// plain boolean, so the caller has to check the type of the result first.
QCoro::Task<json::value> showDesktopNewPhoneWorkbench(QWidget *parent, DesktopNewPhoneUnitsArgs args)
{
    auto *dialog = new desktop_new_phone_units_dialog::UnitsDialog(parent, std::move(args));
    QPointer<desktop_new_phone_units_dialog::UnitsDialog> self(dialog);
    // Every way of closing (button, Escape, a click outside) reports the change, so the caller never keeps a
    // stale group after a deletion or a sale.
    bool changed = false;
    std::optional<json::object> edit;
    // The values are copied while the dialog still exists, since it deletes itself after closing.
    // Writing to the locals by reference works because the coroutine stays suspended, with its
    // frame alive, until the dialog has finished.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, &changed, &edit] {
        changed = dialog->changed();
        edit = dialog->editResult();
    });
    dialog->open();
    // The fetch runs beside the open dialog, so the units passed in or the spinner can be seen
    // while it is under way.
    startDetached(dialog->load(), u"new-phone units"_s);
    DialogFinished finished(dialog);
    co_await finished;
    if (edit)
        co_return json::value(std::move(*edit));
    co_return json::value(changed);
}
