/*
 * Shows one of several small shop tools, chosen once from the route path: notes, phone specs,
 * barcode product lookup, poster link or a placeholder. The members hold the state, and rebuild
 * makes a fresh body widget from them after a change, carrying typed text over. The network
 * actions are coroutines with a common course: mark the page busy, await the request, check that
 * the page still exists, store the result, then clear the busy mark and set the status. Notes need
 * no backend; they are read from and written to local storage.
 */
#include "features/tools/presentation/tools_hub_page.h"

#include "core/routing/app_page_back.h"
#include "core/localization/language_controller.h"
#include "core/network/api_client.h"
#include "core/routing/app_routes.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/pull_to_refresh.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <boost/json.hpp>

namespace {
namespace tools_hub_page {

// Both hydrateNotes and saveNotes use this key, so a new name would leave the notes already stored
// behind.
const QString notesKey = QStringLiteral("cache_note_list_v1");

QLabel *plain(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // QLabel guesses the format by default; plain text makes tags in a note or a backend value
    // appear as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

QString text(const json::object &map, std::string_view key)
{
    return valueText(member(map, key));
}

QString firstText(const json::object &map, std::initializer_list<std::string_view> keys, const QString &fallback)
{
    // Skips keys that are absent, null or empty, in the order given. The text is not trimmed, so a
    // single blank counts as found.
    for (std::string_view key : keys) {
        const json::value *value = member(map, key);
        if (value && !value->is_null()) {
            const QString t = valueText(*value);
            if (!t.isEmpty())
                return t;
        }
    }
    return fallback;
}

QString joined(const json::object &map, std::initializer_list<std::string_view> keys)
{
    // Empty parts are left out, so no separator stands alone: empty specs with imei "123" give
    // just "123".
    QStringList parts;
    for (std::string_view key : keys) {
        const QString t = text(map, key);
        if (!t.isEmpty())
            parts.append(t);
    }
    return parts.join(QStringLiteral(" · "));
}

QPushButton *button(const QString &label, bool primary, QWidget *parent)
{
    auto *b = new QPushButton(label, parent);
    b->setMinimumHeight(38);
    // Both looks spell out the disabled state, since the page disables its buttons while a request
    // runs.
    b->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #FFDF18; border: none; border-radius: 8px; font-weight: 700; padding: 0 14px; }"
                                              "QPushButton:disabled { background: #FDEFA0; color: #6B7280; }")
                             : QStringLiteral("QPushButton { background: white; border: 1px solid #D1D5DB; border-radius: 8px; padding: 0 14px; }"
                                              "QPushButton:disabled { color: #9CA3AF; }"));
    return b;
}

QLineEdit *field(const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setStyleSheet(QStringLiteral("border: 1px solid #D1D5DB; border-radius: 8px; padding: 6px; background: white;"));
    return edit;
}

} // namespace tools_hub_page
} // namespace

QString ToolsHubPage::titleFor(const QString &routePath)
{
    // The table is searched by substring and its first hit wins. The titles are the Chinese source
    // texts; callers pass them through AppScope::literal to show them.
    const std::pair<const char *, const char16_t *> titles[] = {
        {"barcode-print", u"条码打印"}, {"new-phone-specs", u"新机规格"}, {"note-list", u"门店便签"},
        {"poster-template", u"海报模板"}, {"product-share", u"商品分享"}};
    for (const auto &[needle, title] : titles)
        if (routePath.contains(QLatin1String(needle)))
            return QString::fromUtf16(title);
    return QStringLiteral("工具中心");
}

ToolsHubPage::Tool ToolsHubPage::toolFor(const QString &routePath)
{
    // Uses the same path fragments as titleFor, so a new tool needs an entry in both. Poster
    // template and product share differ in title but use the same body.
    if (routePath.contains(QLatin1String("note-list")))
        return Tool::notes;
    if (routePath.contains(QLatin1String("new-phone-specs")))
        return Tool::specs;
    if (routePath.contains(QLatin1String("barcode-print")))
        return Tool::barcode;
    if (routePath.contains(QLatin1String("poster-template")) || routePath.contains(QLatin1String("product-share")))
        return Tool::poster;
    return Tool::placeholder;
}

json::object ToolsHubPage::decodePayloadMap(const QString &text)
{
    // Tries the percent-decoded text first, then the text as given, so both encoded and plain JSON
    // are accepted. Arrays, scalars and unreadable text give an empty object.
    if (const auto decoded = AppRoutes::decodeComponent(text)) {
        if (const auto value = parseJson(*decoded); value && value->is_object())
            return value->get_object();
    }
    if (const auto value = parseJson(text); value && value->is_object())
        return value->get_object();
    return {};
}

// m_tool is computed from the member m_routePath, because the parameter has already been moved
// from. Members initialise in the order they are declared, so m_routePath must be declared before
// m_tool.
ToolsHubPage::ToolsHubPage(QString routePath, QVariantMap arguments, QWidget *parent)
    : QWidget(parent)
    , m_routePath(std::move(routePath))
    , m_arguments(std::move(arguments))
    , m_tool(toolFor(m_routePath))
{
    using namespace tools_hub_page;
    setObjectName(QStringLiteral("toolsHubPage"));
    setStyleSheet(QStringLiteral("#toolsHubPage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = plain(AppScope::literal(this, titleFor(m_routePath)), QStringLiteral("font-size: 17px; font-weight: 700; background: white; padding: 12px 16px;"), this);
    m_title->setObjectName(QStringLiteral("toolsHubTitle"));
    column->addWidget(m_title);
    AppPageBack::markTitle(m_title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    m_bodyLayout = new QVBoxLayout(holder);
    m_bodyLayout->setContentsMargins(16, 12, 16, 16);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    // The notes must be in memory before the first rebuild below, or the page would open without
    // rows.
    if (m_tool == Tool::notes)
        hydrateNotes();
    QString id;
    // A blank value does not stop the search, so "product_id" is still used when "id" is present
    // but empty.
    for (const char *key : {"id", "product_id"})
        if (id.isEmpty() && m_arguments.contains(QString::fromLatin1(key)))
            id = m_arguments.value(QString::fromLatin1(key)).toString().trimmed();
    QString payload;
    for (const char *key : {"product", "productData"})
        if (payload.isEmpty() && m_arguments.contains(QString::fromLatin1(key)))
            payload = m_arguments.value(QString::fromLatin1(key)).toString().trimmed();
    // The id inside the product payload overrides the plain argument: id=5 with a product {"id":9}
    // puts 9 in the field.
    if (!payload.isEmpty()) {
        m_product = decodePayloadMap(payload);
        const QString productId = firstText(m_product, {"id", "product_id"}, {}).trimmed();
        if (!productId.isEmpty())
            id = productId;
    }
    // The id can be filled in only after this call, since barcodeBody creates the field. For the
    // other tools m_productId stays null and the id is not shown.
    rebuild();
    if (m_productId && !id.isEmpty())
        m_productId->setText(id);
    if (m_tool == Tool::specs) {
        startDetached(loadSpecs(), QStringLiteral("tools hub specs"));
        // The keyboard's reload, as elsewhere on the desktop.
        auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
        // Limits F5 to when the focus is in this page or one of its children, so other parts of
        // the window do not trigger the reload.
        reload->setContext(Qt::WidgetWithChildrenShortcut);
        connect(reload, &QShortcut::activated, this, [this] { startDetached(loadSpecs(), QStringLiteral("tools hub specs")); });
    }
    // Texts are read through the window's scope, which a page reaches only once it is placed.
    new AppScopeBinding(this, [this] { retranslate(); });
}


void ToolsHubPage::retranslate()
{
    m_title->setText(AppScope::literal(this, titleFor(m_routePath)));
    // Body texts are translated while the widgets are made, so a language change needs a new body;
    // rebuild keeps what was typed.
    rebuild();
}

void ToolsHubPage::setBusy(bool busy)
{
    // The buttons read m_busy when they are built, so the flag has no visible effect until the
    // rebuild.
    m_busy = busy;
    rebuild();
}

void ToolsHubPage::setStatus(const QString &status)
{
    // Also the last step of the network actions: they clear m_busy directly and let this one
    // rebuild show both changes.
    m_status = status;
    rebuild();
}

void ToolsHubPage::rebuild()
{
    // Typed text lives only in the line edits, so it is read out before they are replaced. Fields
    // the current tool does not have yield empty strings.
    const QString typedId = m_productId ? m_productId->text() : QString();
    const QString note = m_noteInput ? m_noteInput->text() : QString();
    QStringList spec;
    for (QLineEdit *edit : {m_brand, m_model, m_specName, m_specValue})
        spec.append(edit ? edit->text() : QString());
    if (m_body) {
        // Deleted later because rebuild is often reached from a click on a button inside this very
        // body, and deleting the sender during its own signal would crash. Hiding it now keeps the
        // old body from showing beside the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // Cleared before the new body is built, since each body function sets just its own fields; the
    // others must not keep pointing into the body about to be deleted.
    m_noteInput = m_brand = m_model = m_specName = m_specValue = m_productId = nullptr;
    switch (m_tool) {
    case Tool::notes: m_body = noteBody(); break;
    case Tool::specs: m_body = specBody(); break;
    case Tool::barcode: m_body = barcodeBody(); break;
    case Tool::poster: m_body = posterBody(); break;
    case Tool::placeholder: m_body = placeholderBody(); break;
    }
    if (m_productId)
        m_productId->setText(typedId);
    if (m_noteInput)
        m_noteInput->setText(note);
    // The index advances even for a missing field, so each text returns to the field it came from.
    // This list must keep the same order as the one that filled `spec`.
    int i = 0;
    for (QLineEdit *edit : {m_brand, m_model, m_specName, m_specValue}) {
        if (edit)
            edit->setText(spec.at(i));
        ++i;
    }
    // The new body goes in front, as the old one may still be in the layout until its delayed
    // deletion.
    m_bodyLayout->insertWidget(0, m_body);
    Q_EMIT changed();
}

// ---- poster ------------------------------------------------------------------------------------------------

QWidget *ToolsHubPage::posterBody()
{
    using namespace tools_hub_page;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(plain(AppScope::t(this, QStringLiteral("sentence.routeValue"), QStringLiteral("路由: {path}"),
                                        {{QStringLiteral("path"), m_routePath}}),
                            QStringLiteral("color: #6B7280;"), body));
    // The product card appears only when the page was opened with a payload that decoded to a
    // non-empty object.
    if (!m_product.empty()) {
        auto *card = new QFrame(body);
        card->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
        auto *inner = new QVBoxLayout(card);
        inner->addWidget(plain(firstText(m_product, {"name", "model"}, AppScope::literal(this, QStringLiteral("商品分享"))),
                               QStringLiteral("font-weight: 700; font-size: 15px;"), card));
        inner->addWidget(plain(joined(m_product, {"specs", "imei"}), QStringLiteral("color: #6B7280;"), card));
        auto *view = button(AppScope::literal(this, QStringLiteral("查看商品数据")), false, card);
        // Puts the product's JSON text into the status label, replacing an earlier link or message
        // there.
        connect(view, &QPushButton::clicked, this, [this] { setStatus(toJsonText(m_product)); });
        inner->addWidget(view, 0, Qt::AlignLeft);
        layout->addWidget(card);
    }
    // Label and enabled state both come from m_busy, so a second click cannot start another
    // request while one runs.
    auto *generate = button(AppScope::literal(this, m_busy ? QStringLiteral("生成中...") : QStringLiteral("生成海报链接")), true, body);
    generate->setObjectName(QStringLiteral("toolsHubGenerate"));
    generate->setEnabled(!m_busy);
    connect(generate, &QPushButton::clicked, this, [this] { startDetached(generatePoster(), QStringLiteral("tools hub poster")); });
    layout->addWidget(generate);
    auto *status = plain(m_status.isEmpty() ? AppScope::literal(this, QStringLiteral("点击按钮生成海报")) : m_status, QStringLiteral("color: #374151;"), body);
    status->setObjectName(QStringLiteral("toolsHubStatus"));
    // Lets the user select and copy the returned link from the label.
    status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(status);
    layout->addStretch();
    return body;
}

QCoro::Task<void> ToolsHubPage::generatePoster()
{
    // Checked before the page turns busy, so this early exit has no busy mark to clear.
    const QString userId = AppStorage::userId();
    if (userId.isEmpty()) {
        setStatus(AppScope::literal(this, QStringLiteral("未登录，无法生成海报")));
        co_return;
    }
    // The page can be closed while the request runs. This pointer turns null then, and it must be
    // checked after the await before any member is touched.
    QPointer<ToolsHubPage> self(this);
    setBusy(true);
    QString status;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["user_id"] = toJsonString(userId);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/generate-shop-poster-fixed.php"), options);
        const json::value *data = member(reply, "data");
        // The conditional yields a temporary object, a copy of "data" or an empty one, and binding
        // it to the reference keeps it alive to the end of the block.
        const json::object &map = data && data->is_object() ? data->get_object() : json::object();
        // The link is taken from "url", then "poster_url", then the reply's "message", so without
        // a link the server's own explanation is shown.
        QString link = tools_hub_page::firstText(map, {"url", "poster_url"}, {});
        if (link.isEmpty())
            link = tools_hub_page::text(reply, "message");
        status = link.isEmpty() ? QStringLiteral("未返回海报地址") : link;
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("生成"));
    }
    // Up to here the result was held in locals, which stay valid even if the page is gone.
    if (!self)
        co_return;
    m_busy = false;
    setStatus(status);
}

// ---- barcode -----------------------------------------------------------------------------------------------

QWidget *ToolsHubPage::barcodeBody()
{
    using namespace tools_hub_page;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->addWidget(plain(AppScope::literal(this, QStringLiteral("商品ID")), QStringLiteral("color: #4B5563;"), body));
    // Created empty on purpose; rebuild puts the typed id back after this function returns.
    m_productId = field({}, body);
    m_productId->setObjectName(QStringLiteral("toolsHubProductId"));
    layout->addWidget(m_productId);
    auto *row = new QHBoxLayout;
    auto *query = button(AppScope::literal(this, m_busy ? QStringLiteral("查询中...") : QStringLiteral("查询商品")), true, body);
    query->setObjectName(QStringLiteral("toolsHubQuery"));
    query->setEnabled(!m_busy);
    connect(query, &QPushButton::clicked, this, [this] { startDetached(loadProductForPrint(), QStringLiteral("tools hub product")); });
    auto *record = button(AppScope::literal(this, QStringLiteral("记录打印")), false, body);
    record->setObjectName(QStringLiteral("toolsHubRecord"));
    // Recording needs a loaded product, so the button stays disabled until a lookup or the opening
    // payload has supplied one.
    record->setEnabled(!m_busy && !m_product.empty());
    connect(record, &QPushButton::clicked, this, [this] { startDetached(recordPrint(), QStringLiteral("tools hub print log")); });
    row->addWidget(query, 1);
    row->addWidget(record, 1);
    layout->addLayout(row);
    if (!m_product.empty()) {
        auto *card = new QFrame(body);
        card->setStyleSheet(QStringLiteral("background: white; border-radius: 10px;"));
        auto *inner = new QHBoxLayout(card);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(firstText(m_product, {"name", "model"}, QStringLiteral("-")), QStringLiteral("font-weight: 700;"), card));
        texts->addWidget(plain(joined(m_product, {"imei", "brand"}), QStringLiteral("color: #6B7280;"), card));
        inner->addLayout(texts, 1);
        // Prefers "retail_price" over "price"; without either the card shows "¥-".
        inner->addWidget(plain(QStringLiteral("¥") + firstText(m_product, {"retail_price", "price"}, QStringLiteral("-")),
                               QStringLiteral("color: #DC2626; font-weight: 700;"), card));
        layout->addWidget(card);
    }
    auto *status = plain(m_status, QStringLiteral("color: #374151;"), body);
    status->setObjectName(QStringLiteral("toolsHubStatus"));
    layout->addWidget(status);
    layout->addStretch();
    return body;
}

QCoro::Task<void> ToolsHubPage::loadProductForPrint()
{
    // The id is copied before setBusy, whose rebuild replaces the field. A blank id ends quietly
    // without a request.
    const QString id = m_productId ? m_productId->text().trimmed() : QString();
    if (id.isEmpty())
        co_return;
    QPointer<ToolsHubPage> self(this);
    // Needs no rebuild of its own, because setBusy on the next line redraws the page without the
    // old message.
    m_status.clear();
    setBusy(true);
    QString status;
    std::optional<json::object> product;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["product_id"] = toJsonString(id);
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"),
                                                                      options);
        const json::value *data = member(reply, "data");
        // Replies come in two shapes: the product under "data", or the product as the reply
        // itself.
        product = data && data->is_object() ? data->get_object() : reply;
        status = product->empty() ? QStringLiteral("未查到商品") : QStringLiteral("商品已载入");
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("查询"));
    }
    if (!self)
        co_return;
    // A failed request leaves `product` unset, so the product shown before remains. An empty
    // result does replace it, which removes the card and disables recording again.
    if (product)
        m_product = *product;
    m_busy = false;
    setStatus(AppScope::literal(this, status));
}

QCoro::Task<void> ToolsHubPage::recordPrint()
{
    // The loaded product's "id" goes before the typed one, so editing the field after a lookup
    // does not change which product is logged. The field serves only when the product has no id.
    const json::value *productId = member(m_product, "id");
    const QString id = productId && !productId->is_null() ? valueText(*productId)
                                                           : (m_productId ? m_productId->text().trimmed() : QString());
    if (id.isEmpty())
        co_return;
    QPointer<ToolsHubPage> self(this);
    setBusy(true);
    QString status;
    try {
        ApiPostOptions options;
        options.body = {{"product_id", toJsonString(id)}, {"content", "barcode_print"}, {"print_type", "label"}};
        co_await ApiClient::instance().post(QStringLiteral("/api/record-print-log.php"), options);
        // Checked inside the try as well, because the success text is translated through `this`.
        // The failure text needs no page, so the check after the block is enough for it.
        if (!self)
            co_return;
        status = AppScope::literal(this, QStringLiteral("打印记录已保存"));
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("记录"));
    }
    if (!self)
        co_return;
    m_busy = false;
    setStatus(status);
}

// ---- specs -------------------------------------------------------------------------------------------------

QWidget *ToolsHubPage::specBody()
{
    using namespace tools_hub_page;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    // The fields start empty on each build, and rebuild refills them by position after this
    // function returns.
    m_brand = field(AppScope::literal(this, QStringLiteral("品牌")), body);
    m_model = field(AppScope::literal(this, QStringLiteral("机型")), body);
    m_specName = field(AppScope::literal(this, QStringLiteral("规格名")), body);
    m_specValue = field(AppScope::literal(this, QStringLiteral("规格值")), body);
    for (QLineEdit *edit : {m_brand, m_model, m_specName, m_specValue})
        layout->addWidget(edit);
    auto *add = button(AppScope::literal(this, m_busy ? QStringLiteral("提交中...") : QStringLiteral("新增规格")), true, body);
    add->setObjectName(QStringLiteral("toolsHubAddSpec"));
    add->setEnabled(!m_busy);
    connect(add, &QPushButton::clicked, this, [this] { startDetached(addSpec(), QStringLiteral("tools hub add spec")); });
    layout->addWidget(add);
    // Without a message no label is made, so the list follows the button directly.
    if (!m_status.isEmpty()) {
        auto *status = plain(m_status, QStringLiteral("color: #B91C1C;"), body);
        status->setObjectName(QStringLiteral("toolsHubStatus"));
        layout->addWidget(status);
    }
    // The rows scroll on their own under the form; pulled down from their top they reload.
    auto *list = new QScrollArea(body);
    list->setObjectName(QStringLiteral("toolsHubSpecList"));
    list->setWidgetResizable(true);
    list->setFrameShape(QFrame::NoFrame);
    // The list sits inside the page's own scroll area; a minimum height keeps some rows visible
    // when the window is low.
    list->setMinimumHeight(160);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the rows take the list's width
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("toolsHubSpecRows"));
    rows->setStyleSheet(QStringLiteral("#toolsHubSpecRows { background: white; }"));
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);
    for (const json::object &row : std::as_const(m_specs)) {
        auto *line = new QFrame(rows);
        line->setObjectName(QStringLiteral("toolsHubSpecRow"));
        line->setStyleSheet(QStringLiteral("#toolsHubSpecRow { background: white; border-bottom: 1px solid #EEF0F3; }"));
        auto *inner = new QHBoxLayout(line);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(text(row, "brand") + QLatin1Char(' ') + text(row, "model"), QStringLiteral("font-weight: 700;"), line));
        texts->addWidget(plain(text(row, "spec_name") + QStringLiteral(": ") + text(row, "spec_value"), QStringLiteral("color: #6B7280;"), line));
        inner->addLayout(texts, 1);
        // The id is copied into the click handler, so the handler does not depend on m_specs,
        // which a reload replaces. A row without an id cannot be named to the backend, so its
        // delete button is disabled.
        const QString id = text(row, "id");
        auto *remove = new QPushButton(appIcon(QStringLiteral("deletion"), QColor(0x9C, 0xA3, 0xAF)), QString(), line);
        remove->setFlat(true);
        remove->setEnabled(!m_busy && !id.isEmpty());
        connect(remove, &QPushButton::clicked, this, [this, id] { startDetached(deleteSpec(id), QStringLiteral("tools hub delete spec")); });
        inner->addWidget(remove);
        rowsLayout->addWidget(line);
    }
    rowsLayout->addStretch();
    list->setWidget(rows);
    // Each rebuild makes a new pull control, so the running state is kept in m_pullRefreshing and
    // handed over here; otherwise the indicator would vanish as soon as loading starts.
    auto *pull = new PullToRefresh(list);
    pull->setRefreshing(m_pullRefreshing);
    connect(pull, &PullToRefresh::refreshRequested, this, [this] { startDetached(refreshSpecsByPull(), QStringLiteral("tools hub specs pull")); });
    layout->addWidget(list, 1);
    auto *refresh = button(AppScope::literal(this, QStringLiteral("刷新")), false, body);
    connect(refresh, &QPushButton::clicked, this, [this] { startDetached(loadSpecs(), QStringLiteral("tools hub specs")); });
    layout->addWidget(refresh, 0, Qt::AlignLeft);
    return body;
}

QCoro::Task<void> ToolsHubPage::refreshSpecsByPull()
{
    QPointer<ToolsHubPage> self(this);
    // Set before loadSpecs, whose first rebuild must already show the pull as running.
    m_pullRefreshing = true;
    co_await loadSpecs();
    if (!self)
        co_return;
    // The last rebuild inside loadSpecs still saw the flag set, so one more is needed to end the
    // indicator. This also covers the case where loadSpecs returns at once because nobody is
    // logged in.
    m_pullRefreshing = false;
    rebuild();
}

QCoro::Task<void> ToolsHubPage::loadSpecs()
{
    const QString userId = AppStorage::userId();
    // Without a user there is no store to ask for, so the page stays as it is, without a message.
    if (userId.isEmpty())
        co_return;
    QPointer<ToolsHubPage> self(this);
    setBusy(true);
    // Keeps failure apart from an empty answer: unset means the request failed and the old rows
    // stay, while an empty list clears them.
    std::optional<QList<json::object>> rows;
    QString status;
    try {
        ApiGetOptions options;
        options.owner = this;
        options.query["store_id"] = toJsonString(AppStorage::resolveStoreIdByUserId(userId));
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-specs.php"), options);
        // Accepts the rows directly as {"data":[...]} or one level down, as in
        // {"data":{"items":[...]}}. In the second shape the first key that holds an array wins.
        const json::array *list = memberArray(reply, "data");
        if (const json::object *data = memberObject(reply, "data"))
            for (const char *key : {"list", "items", "specs", "data"})
                if (!list)
                    list = memberArray(*data, key);
        // Reached only after a successful request, so a reply without any recognised array counts
        // as no rows.
        rows.emplace();
        // An element that is not an object becomes an empty row instead of being dropped, so the
        // row count matches the reply.
        if (list)
            for (const json::value &element : *list)
                rows->append(element.is_object() ? element.get_object() : json::object());
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("加载规格"));
    }
    if (!self)
        co_return;
    if (rows)
        m_specs = *rows;
    m_busy = false;
    // On success the status is empty, which removes an earlier error label from the page.
    setStatus(status);
}

// Sends the four typed texts as one spec of the current store, then reloads the list. It reads the
// fields without a null check, so it may run only while the specs body is shown.
QCoro::Task<void> ToolsHubPage::addSpec()
{
    const QString userId = AppStorage::userId();
    if (userId.isEmpty())
        co_return;
    QPointer<ToolsHubPage> self(this);
    // The body is filled before setBusy, while the fields the user typed into are still the
    // current ones.
    ApiPostOptions options;
    options.body = {{"store_id", toJsonString(AppStorage::resolveStoreIdByUserId(userId))},
                    {"brand", toJsonString(m_brand->text().trimmed())},
                    {"model", toJsonString(m_model->text().trimmed())},
                    {"spec_name", toJsonString(m_specName->text().trimmed())},
                    {"spec_value", toJsonString(m_specValue->text().trimmed())}};
    setBusy(true);
    bool added = false;
    QString status;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/api/add-spec.php"), options);
        added = true;
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("新增规格"));
    }
    if (!self)
        co_return;
    // Inputs are cleared only after success, so a failed attempt can be repeated without retyping.
    // Clearing comes before loadSpecs because its rebuilds carry over whatever the fields hold.
    if (added) {
        for (QLineEdit *edit : {m_brand, m_model, m_specName, m_specValue})
            edit->clear();
        // m_busy is still set here; loadSpecs clears it when its own request ends, so the buttons
        // stay disabled across both requests.
        co_await loadSpecs();
        co_return;
    }
    m_busy = false;
    setStatus(status);
}

// The id is taken by value so the coroutine has its own copy. The button whose click handler holds
// the original is scheduled for deletion by setBusy, and a reference into it would dangle after
// the await.
QCoro::Task<void> ToolsHubPage::deleteSpec(QString id)
{
    QPointer<ToolsHubPage> self(this);
    setBusy(true);
    bool deleted = false;
    QString status;
    try {
        ApiPostOptions options;
        options.body = {{"id", toJsonString(id)}};
        co_await ApiClient::instance().post(QStringLiteral("/api/delete-spec.php"), options);
        deleted = true;
    } catch (...) {
        status = userFacingActionErrorMessage(std::current_exception(), QStringLiteral("删除"));
    }
    if (!self)
        co_return;
    if (deleted) {
        // The list is read again from the server instead of removing the row locally, and that
        // call also ends the busy state.
        co_await loadSpecs();
        co_return;
    }
    m_busy = false;
    setStatus(status);
}

// ---- quick notes -------------------------------------------------------------------------------------------

void ToolsHubPage::hydrateNotes()
{
    // Starts from an empty list, so a repeated call cannot double the notes. A missing record
    // leaves it empty.
    m_notes.clear();
    const auto stored = AppStorage::getJson(tools_hub_page::notesKey);
    if (!stored)
        return;
    // Entries that are not objects are left out here, and the next save then writes the list
    // without them.
    if (const json::array *notes = memberArray(*stored, "notes"))
        for (const json::value &note : *notes)
            if (note.is_object())
                m_notes.push_back(note);
}

void ToolsHubPage::saveNotes()
{
    // Writes the complete list each time, in the shape hydrateNotes expects. "ts" is the save time
    // in milliseconds; the page does not read it back.
    json::object record{{"notes", m_notes}, {"ts", QDateTime::currentMSecsSinceEpoch()}};
    startDetached(AppStorage::setJson(tools_hub_page::notesKey, record), QStringLiteral("tools hub notes"));
}

void ToolsHubPage::addNote(const QString &input)
{
    const QString note = input.trimmed();
    // A blank note is ignored, and the field keeps its content.
    if (note.isEmpty())
        return;
    const QString time = minuteText(QDateTime::currentDateTime());
    // New notes go to the front, so the list runs from newest to oldest. The time is stored as
    // finished text and is not reformatted when shown.
    m_notes.insert(m_notes.begin(), json::object{{"text", toJsonString(note)}, {"time", toJsonString(time)}});
    // Must happen before the rebuild, which carries typed text into the new field; otherwise the
    // note just added would appear there again.
    if (m_noteInput)
        m_noteInput->clear();
    saveNotes();
    rebuild();
}

void ToolsHubPage::deleteNote(int index)
{
    // The negative test comes first because the cast to an unsigned type would turn -1 into a huge
    // number. With three notes, 0 to 2 are accepted.
    if (index < 0 || std::size_t(index) >= m_notes.size())
        return;
    // Later notes move up by one, so the indices held by the existing rows are outdated until the
    // rebuild below makes new ones.
    m_notes.erase(m_notes.begin() + index);
    saveNotes();
    rebuild();
}

QWidget *ToolsHubPage::noteBody()
{
    using namespace tools_hub_page;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    auto *row = new QHBoxLayout;
    m_noteInput = field(AppScope::literal(this, QStringLiteral("输入便签内容")), body);
    m_noteInput->setObjectName(QStringLiteral("toolsHubNoteInput"));
    auto *add = button(AppScope::literal(this, QStringLiteral("添加")), true, body);
    add->setObjectName(QStringLiteral("toolsHubNoteAdd"));
    // The button and the Enter key share one path. The member is read when the signal fires, not
    // when the handler is connected.
    connect(add, &QPushButton::clicked, this, [this] { addNote(m_noteInput->text()); });
    connect(m_noteInput, &QLineEdit::returnPressed, this, [this] { addNote(m_noteInput->text()); });
    row->addWidget(m_noteInput, 1);
    row->addWidget(add);
    layout->addLayout(row);
    for (std::size_t i = 0; i < m_notes.size(); ++i) {
        const json::object &note = objectOrEmpty(m_notes[i]);
        auto *line = new QFrame(body);
        line->setObjectName(QStringLiteral("toolsHubNoteRow"));
        line->setStyleSheet(QStringLiteral("#toolsHubNoteRow { background: white; border-bottom: 1px solid #EEF0F3; }"));
        auto *inner = new QHBoxLayout(line);
        auto *texts = new QVBoxLayout;
        texts->addWidget(plain(text(note, "text"), QStringLiteral("font-size: 14px; color: #202124;"), line));
        texts->addWidget(plain(text(note, "time"), QStringLiteral("font-size: 12px; color: #9CA3AF;"), line));
        inner->addLayout(texts, 1);
        auto *remove = new QPushButton(appIcon(QStringLiteral("deletion"), QColor(0x9C, 0xA3, 0xAF)), QString(), line);
        remove->setFlat(true);
        // Each row keeps its position in m_notes. This holds because adding and deleting both end
        // in a rebuild: after row 0 is deleted, the former row 1 is made anew with index 0.
        const int index = int(i);
        connect(remove, &QPushButton::clicked, this, [this, index] { deleteNote(index); });
        inner->addWidget(remove);
        layout->addWidget(line);
    }
    layout->addStretch();
    return body;
}

QWidget *ToolsHubPage::placeholderBody()
{
    using namespace tools_hub_page;
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    // Shown for paths that toolFor does not recognise; there is nothing to operate here, only the
    // route and a text.
    layout->addWidget(plain(AppScope::literal(this, QStringLiteral("工具流程已接入")), QStringLiteral("font-size: 16px; font-weight: 700;"), body));
    layout->addWidget(plain(AppScope::t(this, QStringLiteral("sentence.routeValue"), QStringLiteral("路由: {path}"),
                                        {{QStringLiteral("path"), m_routePath}}),
                            QStringLiteral("color: #6B7280;"), body));
    // A status message takes the place of the standing text when one is set.
    layout->addWidget(plain(m_status.isEmpty() ? AppScope::literal(this, QStringLiteral("当前页面已走原生通用工具容器，可继续从库存页发起完整操作流程。")) : m_status,
                            QStringLiteral("color: #374151;"), body));
    layout->addStretch();
    return body;
}
