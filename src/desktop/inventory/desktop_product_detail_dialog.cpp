/*
 * Shows one product's record in a dialog, starting from the row the caller holds and completing it
 * from the server. showDesktopProductDetailDialog opens the dialog with a spinner, starts a
 * detached load and waits until the dialog finishes. The load asks two endpoints in turn, lays the
 * replies over the row with mergeProductDetail and puts the content in the spinner's place. The
 * record lives in m_detail: the load rewrites it and the footer buttons read it when clicked. The
 * dialog deletes itself on close, so the load must check after each wait that it still exists.
 */
#include "desktop/inventory/desktop_product_detail_dialog.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/widgets/i18n_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/dialog_finished.h"
#include "desktop/inventory/desktop_product_dialog_kit.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
namespace desktop_product_detail_dialog {

using ProductDialogKit::first;

// Bounded by the window as well as by the design: a 1200 x 800 window gives 900 x 680 (0.86 of 800
// is 688, held to 680), an 800 px wide one gives 744, which keeps 56 px free at the sides. The
// second argument is ignored.
QSize dialogSize(const QSize &window, int)
{
    const int width = std::min(window.width() >= 1100 ? 900 : 820, window.width() - 56);
    const int height = std::min(std::clamp(int(window.height() * 0.86), 520, 680), window.height() - 40);
    return QSize(width, height);
}

// The detail node of a reply: its product, data, detail or item map, else the reply itself.
json::object detailNode(const json::object &reply)
{
    // The first key with a non-null value decides. {"product": null, "data": {...}} yields the
    // data map, while a "product" that holds a text or a list yields an empty object, which the
    // merge then skips, even if "data" follows.
    for (std::string_view key : {"product", "data", "detail", "item"}) {
        const auto it = reply.find(key);
        if (it != reply.end() && !it->value().is_null())
            return it->value().is_object() ? it->value().get_object() : json::object();
    }
    return reply;
}

class DetailDialog : public DesktopBarrierDialog
{
public:
    // m_detail is copied from m_args.item, not from the moved-from args, so m_args must stay
    // declared before m_detail.
    DetailDialog(QWidget *parent, DesktopProductDetailArgs args)
        : DesktopBarrierDialog(parent, QStringLiteral("商品详细"), QString(), &dialogSize)
        , m_args(std::move(args))
        , m_detail(m_args.item)
    {
        setObjectName(QStringLiteral("desktopProductDetailDialog"));
        setAttribute(Qt::WA_DeleteOnClose);
        m_body = new QScrollArea(card());
        m_body->setWidgetResizable(true);
        m_body->setFrameShape(QFrame::NoFrame);
        bodyLayout()->addWidget(m_body, 1);
        auto *footer = new QHBoxLayout;
        footer->setContentsMargins(16, 8, 16, 12);
        footer->addStretch(1);
        // Builds one footer button; the order of the calls below is the order on screen. The
        // connection has the dialog as its context and ends with it.
        const auto button = [this, footer](const QString &name, const QString &label, const QString &style, std::function<void()> onTap) {
            auto *b = new QPushButton(AppScope::literal(parentWidget(), label), card());
            b->setObjectName(name);
            b->setStyleSheet(style);
            connect(b, &QPushButton::clicked, this, onTap);
            footer->addWidget(b);
            return b;
        };
        const QString outlined = QStringLiteral("QPushButton { border: 1px solid #E5E7EB; border-radius: 8px; padding: 6px 14px; }");
        // The click handlers read m_detail at the moment of the click: during the load they pass
        // on the caller's row, afterwards the merged record.
        if (m_args.canDelete)
            button(QStringLiteral("detailDelete"), QStringLiteral("删除"), outlined + QStringLiteral("QPushButton { color: #DC2626; }"),
                   [this] { closeThen(m_args.onDelete, m_detail); });
        button(QStringLiteral("detailPrint"), QStringLiteral("打印"), outlined, [this] { closeThen(m_args.onPrint, json::object(m_detail)); });
        QPushButton *promote = nullptr;
        // Promote does not go through closeThen: its menu needs the pressed button as an anchor,
        // so the dialog stays open. The handler looks the button up by object name, so that name
        // must match the one given here.
        promote = button(QStringLiteral("detailPromote"), QStringLiteral("推广"), outlined, [this] {
            if (!m_args.onPromote)
                return;
            auto *anchor = findChild<QPushButton *>(QStringLiteral("detailPromote"));
            startDetached(m_args.onPromote(anchor, anchor ? anchor->rect() : QRect(), m_detail), QStringLiteral("detail promote"));
        });
        (void)promote;
        // Edit is shown under the same right as delete; DesktopProductDetailArgs carries no
        // separate right for editing.
        if (m_args.canDelete)
            button(QStringLiteral("detailEdit"), QStringLiteral("编辑"),
                   QStringLiteral("QPushButton { background: #2563EB; color: white; border-radius: 8px; padding: 6px 14px; }"),
                   [this] { closeThen(m_args.onEdit, m_detail); });
        if (m_args.canSell)
            button(QStringLiteral("detailSell"), QStringLiteral("出库"),
                   QStringLiteral("QPushButton { background: #FFEB3B; color: #111827; border-radius: 8px; padding: 6px 14px; font-weight: 700; }"),
                   [this] { closeThen(m_args.onSell, m_detail); });
        bodyLayout()->addLayout(footer);
        showLoading();
    }

    // Fills the scroll area until the load is done. QScrollArea owns its widget and deletes the
    // old one on setWidget, so showContent needs no clean-up of the spinner.
    void showLoading()
    {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->addStretch(1);
        layout->addWidget(new DesktopSpinner(28, 3, QColor(0xF59E0B), box), 0, Qt::AlignCenter);
        layout->addStretch(1);
        m_body->setWidget(box);
    }

    void showContent()
    {
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("productDetailContent"));
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(16, 14, 16, 10);
        row->setSpacing(16);
        row->addWidget(desktopDetailGallery(ProductDialogKit::images(m_detail), content), 0, Qt::AlignTop);
        auto *column = new QVBoxLayout;
        // The product's name and specification as the shop keeps them; only the fallback name is the client's.
        const QString name = ProductDialogKit::title(m_detail);
        // Compares with the fallback text that ProductDialogKit::title returns for a record
        // without a name; the two literals must stay equal, or the fallback would be marked as the
        // shop's text and not be translated.
        const bool named = name != QStringLiteral("商品");
        auto *title = new QLabel(named ? name : AppScope::literal(this, name), content);
        title->setObjectName(QStringLiteral("productDetailTitle"));
        markShopText(title, named);
        // Without this a name containing something like "<b>" could be read as rich text by
        // QLabel's automatic detection.
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800;"));
        column->addWidget(title);
        const QString spec = ProductDialogKit::specLine(m_detail);
        if (!spec.isEmpty()) {
            auto *specLabel = new QLabel(spec, content);
            specLabel->setTextFormat(Qt::PlainText);
            markShopText(specLabel);
            specLabel->setStyleSheet(QStringLiteral("color: #6B7280; font-size: 12px;"));
            column->addWidget(specLabel);
        }
        auto *pills = new QHBoxLayout;
        pills->setSpacing(6);
        const auto addPill = [&](const QString &label, const QString &value, QColor text, QColor fill) {
            // desktopPricePill returns null for a blank price or "--", so a price the record lacks
            // leaves no gap in the row.
            if (QWidget *pill = desktopPricePill(label, value, text, fill, content))
                pills->addWidget(pill);
        };
        // The cost appears in this pill alone; the grid below has no cost row, so this one check
        // covers the whole content.
        if (m_args.canViewCost)
            addPill(QStringLiteral("进货"), ProductDialogKit::money(firstPresent(m_detail, {"cost_price", "cost"})), QColor(0x1D4ED8), QColor(0xEFF6FF));
        addPill(QStringLiteral("零售"), ProductDialogKit::money(firstPresent(m_detail, {"retail_price", "retail", "price"})), QColor(0xB45309), QColor(0xFFF7E0));
        addPill(QStringLiteral("调拨"), ProductDialogKit::money(firstPresent(m_detail, {"transfer_price", "transfer", "wholesale_price"})),
                QColor(0xDC2626), QColor(0xFEF2F2));
        pills->addStretch(1);
        column->addLayout(pills);
        // Trimming removes the joining space when one half is missing: an empty brand with model
        // "X1" gives "X1", and two empty halves give an empty text, whose row the grid drops.
        QString brandModel = QStringList{first(m_detail, {"brand"}), first(m_detail, {"model"})}.join(QLatin1Char(' ')).trimmed();
        // A record without a stock figure is shown as one piece, so unlike the other facts this
        // row does not disappear when its value is missing.
        QString stock = first(m_detail, {"quantity", "stock_quantity", "stock"});
        const QList<DesktopKvRow> rows{
            {QStringLiteral("分类"), first(m_detail, {"category_name", "parent_category_name"})},
            {QStringLiteral("品牌型号"), brandModel},
            {QStringLiteral("颜色"), first(m_detail, {"color", "colour"})},
            {QStringLiteral("容量"), first(m_detail, {"storage", "rom", "memory"})},
            {QStringLiteral("IMEI/条码"), first(m_detail, {"imei", "barcode"})},
            {QStringLiteral("成色"), first(m_detail, {"condition_level", "condition"})},
            {QStringLiteral("电池"), first(m_detail, {"battery_health", "battery"})},
            {QStringLiteral("库存"), stock.isEmpty() ? QStringLiteral("1") : stock},
            {QStringLiteral("供应商"), first(m_detail, {"supplier_name"})},
            {QStringLiteral("入库时间"), first(m_detail, {"created_at", "create_time", "entry_time"})},
            {QStringLiteral("备注"), first(m_detail, {"remark", "notes", "note"})},
        };
        column->addWidget(desktopInfoCard(QStringLiteral("基本信息"), desktopKvGrid(rows, content), content));
        column->addStretch(1);
        row->addLayout(column, 1);
        m_body->setWidget(content);
    }

    void start()
    {
        startDetached(load(QPointer<DetailDialog>(this)), QStringLiteral("product detail"));
    }

    const json::object &detail() const { return m_detail; }

private:
    // Closes the dialog before the action starts, so a dialog opened by the action does not stand
    // over this one. The record is taken by value: the action gets its own copy, independent of
    // m_detail. With no action set, the click just closes the dialog.
    void closeThen(const DesktopRecordAction &action, json::object record)
    {
        reject();
        if (action)
            startDetached(action(std::move(record)), QStringLiteral("product detail action"));
    }

    // Static and working through a QPointer because the user may close the dialog during any wait.
    // Reading self before the first co_await relies on start() being called on a living dialog;
    // after each later wait it is tested again.
    static QCoro::Task<void> load(QPointer<DetailDialog> self)
    {
        const QString productId = ProductDialogKit::productId(self->m_detail);
        // Without an id there is nothing to ask the server for, so the row is shown as it stands.
        if (productId.isEmpty()) {
            self->showContent();
            co_return;
        }
        AuthResolveOptions options;
        options.requireStoreId = true;
        const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
        if (!self)
            co_return;
        // A failed request leaves its entry an empty object, which mergeProductDetail ignores. If
        // both fail, the content still appears, built from the row alone.
        json::object replies[2];
        const QString endpoints[2] = {QStringLiteral("/api/get-inventory-detail.php"), QStringLiteral("/api/get-product-detail.php")};
        for (int i = 0; i < 2; ++i) {
            ApiGetOptions get;
            get.owner = self.data();
            get.query["product_id"] = toJsonString(productId);
            if (!auth.storeId.isEmpty())
                get.query["store_id"] = toJsonString(auth.storeId);
            get.dedupe = false;
            try {
                replies[i] = co_await ApiClient::instance().get(endpoints[i], get);
            } catch (...) {
            }
            // Needed after a failure as well as after a reply, since the dialog may have closed in
            // either case; it also spares the second request for a closed dialog.
            if (!self)
                co_return;
        }
        // Must come before showContent, which reads m_detail. From here on the footer buttons hand
        // out the merged record too.
        self->m_detail = mergeProductDetail(self->m_detail, replies[0], replies[1]);
        self->showContent();
    }

    DesktopProductDetailArgs m_args;
    json::object m_detail;
    QScrollArea *m_body = nullptr;
};

} // namespace desktop_product_detail_dialog
} // namespace

// Later sources win key by key: a row with price 10, an inventory reply with price 11 and color
// "red", and a product reply with price 12 give price 12 and color "red". Keys found just in the
// row survive.
json::object mergeProductDetail(const json::object &row, const json::object &inventoryDetail, const json::object &productDetail)
{
    json::object merged = row;
    for (const json::object *reply : {&inventoryDetail, &productDetail}) {
        const json::object node = desktop_product_detail_dialog::detailNode(*reply);
        if (!node.empty())
            merged = ProductDialogKit::overlay(std::move(merged), node);
    }
    return merged;
}

QCoro::Task<void> showDesktopProductDetailDialog(QWidget *parent, DesktopProductDetailArgs args)
{
    // No owner is kept here: WA_DeleteOnClose frees the dialog. The caller's task resumes once the
    // dialog has finished.
    auto *dialog = new desktop_product_detail_dialog::DetailDialog(parent, std::move(args));
    dialog->open();
    dialog->start();
    DialogFinished finished(dialog);
    co_await finished;
}
