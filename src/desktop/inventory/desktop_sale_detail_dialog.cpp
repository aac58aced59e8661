/*
 * Shows one sale in a modal dialog: a spinner at first, then pictures, price pills, two cards of
 * facts and a row of action buttons. The list row passed in seeds both a sale record and a product
 * record, and a coroutine lays server replies over them before the content is built in a single
 * pass. A failed request therefore leaves the row's own values on display. The SaleDetailText
 * functions turn raw record values into labels, amounts and profit and find the sale record inside
 * a reply. The dialog deletes itself on closing, so code that resumes after a wait has to check
 * that it still exists.
 */
#include "desktop/inventory/desktop_sale_detail_dialog.h"

#include "core/widgets/i18n_text.h"
#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/money_text.h"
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

#include <cmath>

namespace {
namespace desktop_sale_detail_dialog {

using ProductDialogKit::first;

// The last cap wins over the preferred size, so a small window gets a dialog below the 540 minimum
// height. An 800 x 500 window gives 744 wide, and 440 raised to 540 and then cut to 464 high; a
// 1200 x 800 window gives 940 x 704.
QSize dialogSize(const QSize &window, int)
{
    const int width = std::min(window.width() >= 1100 ? 940 : 860, window.width() - 56);
    const int height = std::min(std::clamp(int(window.height() * 0.88), 540, 720), window.height() - 36);
    return QSize(width, height);
}

// The keys are tried from the most specific to the plain "id", which counts as a sale id when no
// named key gives a text. extractRecord also uses this to recognise a sale record.
QString saleIdOf(const json::object &map)
{
    return first(map, {"sale_record_id", "saleRecordId", "sale_id", "record_id", "id"});
}

// Read from the list row before loading; load() falls back on it when neither merged record names
// a product under a product key of its own.
QString productIdOf(const json::object &map)
{
    return first(map, {"product_id", "productId", "id"});
}

// A missing value or one that is no object becomes an empty object, so callers need just one
// empty() test.
json::object asMap(const json::value *value)
{
    return value && value->is_object() ? value->get_object() : json::object();
}

double creditAmount(const json::object &sale)
{
    return ProductDialogKit::num(firstPresent(sale, {"credit_amount", "debt_amount", "unpaid_amount"}));
}

// Either sign is enough: a method text that speaks of credit, or an outstanding amount above zero.
// A record paid by "cash" with a debt_amount of 50 is thus treated as a credit sale.
bool isCredit(const json::object &sale)
{
    const QString method = first(sale, {"payment_method", "paymentMethod"}).toLower();
    return method.contains(QLatin1String("credit")) || method.contains(QStringLiteral("赊")) || method.contains(QStringLiteral("欠"))
           || creditAmount(sale) > 0;
}

// Lives from showDesktopSaleDetailDialog until it is closed. The constructor builds the frame with
// a spinner, start() launches load(), and load() ends in showContent(), which fills the body and
// the footer.
class SaleDetailDialog : public DesktopBarrierDialog
{
public:
    // m_args is declared before the two records, so it already holds the moved arguments when they
    // copy the row from it. Keep that declaration order.
    SaleDetailDialog(QWidget *parent, DesktopSaleDetailArgs args)
        : DesktopBarrierDialog(parent, QStringLiteral("销售详情"), QString(), &dialogSize)
        , m_args(std::move(args))
        , m_product(m_args.item)
        , m_sale(m_args.item)
    {
        setObjectName(QStringLiteral("desktopSaleDetailDialog"));
        // Closing deletes the dialog even while load() is waiting for a reply, which is why load()
        // holds a QPointer.
        setAttribute(Qt::WA_DeleteOnClose);
        m_body = new QScrollArea(card());
        m_body->setWidgetResizable(true);
        m_body->setFrameShape(QFrame::NoFrame);
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->addWidget(new DesktopSpinner(28, 3, QColor(0xF59E0B), box), 0, Qt::AlignCenter);
        m_body->setWidget(box);
        bodyLayout()->addWidget(m_body, 1);
        // The footer stays empty while loading, so the action buttons appear together with the
        // loaded records they pass on.
        m_footer = new QHBoxLayout;
        m_footer->setContentsMargins(16, 8, 16, 12);
        bodyLayout()->addLayout(m_footer);
    }

    // Meant to run once per dialog, since showContent() adds its buttons to the footer without
    // clearing earlier ones.
    void start() { startDetached(load(QPointer<SaleDetailDialog>(this)), QStringLiteral("sale detail")); }

private:
    // Static, with the dialog passed as a QPointer, so that the coroutine does not rely on a
    // `this` that may be gone after a wait. Every co_await here is followed by a check of self
    // before the dialog is used again.
    static QCoro::Task<void> load(QPointer<SaleDetailDialog> self)
    {
        const json::object row = self->m_args.item;
        const QString saleId = saleIdOf(row);
        const QString productId = productIdOf(row);
        AuthResolveOptions options;
        options.requireStoreId = true;
        const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
        if (!self)
            co_return;
        // The merging is done on local copies, and the members are replaced together at the end,
        // just before the content is built.
        json::object sale = self->m_sale;
        json::object product = self->m_product;
        // With neither id there is nothing to ask for, and the row's own values go on to the next
        // step.
        if (!saleId.isEmpty() || !productId.isEmpty()) {
            ApiGetOptions get;
            get.owner = self.data();
            if (!saleId.isEmpty())
                get.query["sale_record_id"] = toJsonString(saleId);
            if (!productId.isEmpty())
                get.query["product_id"] = toJsonString(productId);
            if (!auth.storeId.isEmpty())
                get.query["store_id"] = toJsonString(auth.storeId);
            get.dedupe = false;
            try {
                const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-sale-record.php"), get);
                const json::object record = SaleDetailText::extractRecord(reply);
                // The sale record is laid over both objects, because it may carry product facts
                // such as the colour or the IMEI that the product card reads.
                if (!record.empty()) {
                    sale = ProductDialogKit::overlay(std::move(sale), record);
                    product = ProductDialogKit::overlay(std::move(product), record);
                }
            } catch (...) {
            }
            // Placed after the try block so that it covers a failed request as well as an answered
            // one; either way the dialog may have been closed meanwhile.
            if (!self)
                co_return;
        }
        // Chosen after the merge, so a product id that came with the sale record is preferred to
        // the one guessed from the row.
        const QString pull = InventoryRows_firstNonEmpty({first(product, {"product_id", "productId"}), first(sale, {"product_id", "productId"}), productId});
        if (!pull.isEmpty()) {
            // The second endpoint is a fallback: it is asked when the first one throws or yields
            // no usable object, and the first non-empty answer ends the loop.
            for (const QString &endpoint : {QStringLiteral("/api/get-inventory-detail.php"), QStringLiteral("/api/get-product-detail.php")}) {
                ApiGetOptions get;
                get.owner = self.data();
                get.query["product_id"] = toJsonString(pull);
                if (!auth.storeId.isEmpty())
                    get.query["store_id"] = toJsonString(auth.storeId);
                get.dedupe = false;
                json::object node;
                try {
                    const json::object reply = co_await ApiClient::instance().get(endpoint, get);
                    const json::value *inner = firstPresent(reply, {"product", "data", "detail", "item"});
                    // A reply without a wrapper key is taken as the product itself. A wrapper that
                    // holds something other than an object gives an empty node, which moves the
                    // loop on to the next endpoint.
                    node = inner ? asMap(inner) : reply;
                } catch (...) {
                }
                if (!self)
                    co_return;
                if (!node.empty()) {
                    product = ProductDialogKit::overlay(std::move(product), node);
                    break;
                }
            }
        }
        self->m_sale = std::move(sale);
        self->m_product = std::move(product);
        self->showContent();
    }

    static QString InventoryRows_firstNonEmpty(const QStringList &texts)
    {
        return firstNonEmptyText(texts, EmptyTexts::blankOrNull);
    }

    // Builds the whole view from m_sale and m_product. Sale facts come from the sale, while
    // product facts are looked up in the product first and, for some fields, in the sale after it.
    void showContent()
    {
        const bool cost = m_args.canViewCost;
        const json::object &s = m_sale;
        const json::object &p = m_product;
        // The product's pictures come first and the sale's follow without repeating one already
        // listed.
        QStringList images = ProductDialogKit::images(p);
        for (const QString &image : ProductDialogKit::images(s))
            if (!images.contains(image))
                images << image;
        QString title = InventoryRows_firstNonEmpty({first(p, {"display_name", "name", "model", "title"}), first(s, {"product_name", "name"})});
        // Remembers whether the title came from a record, because the fallback below is the
        // client's own wording and must not be marked as shop text.
        const bool named = !title.isEmpty();
        if (!named)
            title = AppScope::literal(parentWidget(), QStringLiteral("销售详情"));
        // A record without a quantity counts as one unit, the same default profitOf uses, so the
        // count shown agrees with the profit.
        QString quantity = first(s, {"quantity", "soldQuantity", "sold_quantity"});
        if (quantity.isEmpty())
            quantity = QStringLiteral("1");
        // A sale price or cost of zero is a real value and shows as ¥0, whereas an extra cost of
        // zero is turned into an empty text below.
        const QString salePrice = SaleDetailText::money(first(s, {"sale_price", "salePrice", "total_amount", "amount"}), true);
        const QString costText = SaleDetailText::money(InventoryRows_firstNonEmpty({first(p, {"cost_price", "cost"}), first(s, {"cost_price", "cost"})}), true);
        const QString extra = SaleDetailText::money(first(s, {"extra_cost"}), false);
        // Without the cost right the profit is not even worked out, since together with the sale
        // price it would reveal the cost.
        const QString profit = cost ? SaleDetailText::money(SaleDetailText::profitOf(s, p), true) : QString();
        // The way of payment is the client's word where it knows it, else the record's as it came.
        const QString paymentRaw = first(s, {"payment_method", "paymentMethod"});
        const QString payment = SaleDetailText::paymentLabel(paymentRaw);
        // These must match the labels paymentLabel returns; a label added there belongs here too.
        // "wechat" becomes 微信 and is the client's word, while an unknown method comes back as
        // typed and is the record's.
        static const QStringList knownWays{QStringLiteral("赊账"), QStringLiteral("微信"), QStringLiteral("支付宝"),
                                           QStringLiteral("银行卡"), QStringLiteral("现金")};
        const bool paymentOwn = knownWays.contains(payment);
        const QString customer = first(s, {"customer_name", "customerName"});
        // The client records a sale to nobody in particular as "散客" without a customer: its word, not a name.
        const bool walkIn = customer.isEmpty()
                            || (customer == QStringLiteral("散客") && first(s, {"customer_id", "customerId"}).isEmpty());
        const bool credit = isCredit(s);
        const double owed = creditAmount(s);
        // Going through money() drops needless decimals: 50 becomes "50.00" and then ¥50, while
        // 12.5 becomes ¥12.50.
        const QString owedText = SaleDetailText::money(QString::number(owed, 'f', 2), true);

        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("saleDetailContent"));
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(16, 14, 16, 10);
        auto *top = new QHBoxLayout;
        top->setSpacing(16);
        top->addWidget(desktopDetailGallery(images, content), 0, Qt::AlignTop);
        auto *side = new QVBoxLayout;
        auto *titleLabel = new QLabel(title, content);
        // Keeps a product name that contains markup from being rendered as rich text.
        titleLabel->setTextFormat(Qt::PlainText);
        markShopText(titleLabel, named);
        titleLabel->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 800;"));
        side->addWidget(titleLabel);
        if (const QString spec = ProductDialogKit::specLine(p); !spec.isEmpty()) {
            auto *specLabel = new QLabel(spec, content);
            markShopText(specLabel); // the sold unit's colour, storage, condition and code
            side->addWidget(specLabel);
        }
        auto *pills = new QHBoxLayout;
        // desktopPricePill may return null, in which case no pill is added.
        const auto addPill = [&](const QString &label, const QString &value, QColor text, QColor fill) {
            if (QWidget *pill = desktopPricePill(label, value, text, fill, content))
                pills->addWidget(pill);
        };
        addPill(QStringLiteral("售价"), salePrice, QColor(0xB45309), QColor(0xFFF7E0));
        // The cost right is tested again for the rows of the sales card; a new place that shows
        // cost or profit needs the same test.
        if (cost) {
            addPill(QStringLiteral("毛利"), profit, QColor(0x047857), QColor(0xECFDF5));
            addPill(QStringLiteral("成本"), costText, QColor(0x1D4ED8), QColor(0xEFF6FF));
        }
        // A sale that is on credit by its method alone, with no amount above zero, gets no pill
        // here and no settle button, though the sales card still has its credit row.
        if (credit && owed > 0)
            addPill(QStringLiteral("赊账"), owedText, QColor(0xDC2626), QColor(0xFEF2F2));
        pills->addStretch(1);
        side->addLayout(pills);
        side->addWidget(desktopKvGrid({{QStringLiteral("数量"), quantity},
                                       {QStringLiteral("收款"), payment, false, paymentOwn},
                                       {QStringLiteral("客户"), walkIn ? QStringLiteral("散客") : customer, false, walkIn},
                                       {QStringLiteral("电话"), first(s, {"customer_phone", "customerPhone"})},
                                       {QStringLiteral("销售员"), first(s, {"sale_operator_name", "operator_name", "staff_name", "seller_name"})},
                                       {QStringLiteral("时间"), first(s, {"sale_date", "sale_time", "created_at", "create_time"})}},
                                      content));
        side->addStretch(1);
        top->addLayout(side, 1);
        column->addLayout(top);

        QList<DesktopKvRow> saleRows{{QStringLiteral("销售价"), salePrice, true}};
        if (cost) {
            saleRows.append({QStringLiteral("进货价"), costText});
            saleRows.append({QStringLiteral("毛利"), profit, true});
        }
        saleRows.append({QStringLiteral("其他费用"), extra});
        saleRows.append({QStringLiteral("费用说明"), first(s, {"extra_cost_description"})});
        saleRows.append({QStringLiteral("收款方式"), payment, false, paymentOwn});
        if (credit)
            saleRows.append({QStringLiteral("赊账金额"), owedText, true});
        saleRows.append({QStringLiteral("订单号"), saleIdOf(s)});
        saleRows.append({QStringLiteral("销售备注"), first(s, {"remark", "notes", "sale_remark", "note"})});
        const QList<DesktopKvRow> productRows{
            {QStringLiteral("分类"), InventoryRows_firstNonEmpty({first(p, {"category_name", "category"}), first(s, {"category_name"})})},
            {QStringLiteral("品牌"), first(p, {"brand", "brand_name"})},
            {QStringLiteral("型号"), first(p, {"model", "model_name"})},
            {QStringLiteral("颜色"), first(p, {"color", "colour"})},
            {QStringLiteral("容量"), first(p, {"storage", "rom", "memory"})},
            {QStringLiteral("成色"), first(p, {"condition_level", "condition"})},
            {QStringLiteral("供应商"), InventoryRows_firstNonEmpty({first(p, {"supplier_name"}), first(s, {"supplier_name"})})},
            {QStringLiteral("IMEI"), InventoryRows_firstNonEmpty({first(p, {"imei", "barcode"}), first(s, {"imei", "barcode"})})},
            {QStringLiteral("商品备注"), first(p, {"remark", "notes", "description"})},
        };
        auto *cards = new QHBoxLayout;
        cards->addWidget(desktopInfoCard(QStringLiteral("销售信息"), desktopKvGrid(saleRows, content), content), 1);
        cards->addWidget(desktopInfoCard(QStringLiteral("商品信息"), desktopKvGrid(productRows, content), content), 1);
        column->addLayout(cards);
        column->addStretch(1);
        // QScrollArea takes ownership of the new widget and deletes the old one, which removes the
        // spinner.
        m_body->setWidget(content);

        m_footer->addStretch(1);
        const auto button = [this](const QString &name, const QString &label, const QString &style, const DesktopRecordAction &action) {
            auto *b = new QPushButton(AppScope::literal(parentWidget(), label), card());
            b->setObjectName(name);
            b->setStyleSheet(style);
            // The action is captured by value, so the handler does not depend on the argument
            // given to the helper. An empty action makes the button simply close the dialog.
            connect(b, &QPushButton::clicked, this, [this, action] {
                // The merged record is built before reject(), while the members are certainly
                // there. The sale is laid over the product, so the action receives one object with
                // the facts of both.
                json::object merged = ProductDialogKit::overlay(m_product, m_sale);
                reject();
                if (action)
                    startDetached(action(std::move(merged)), QStringLiteral("sale detail action"));
            });
            m_footer->addWidget(b);
        };
        const QString outlined = QStringLiteral("QPushButton { border: 1px solid #E5E7EB; border-radius: 8px; padding: 6px 14px; color: %1; }");
        button(QStringLiteral("salePrintReceipt"), QStringLiteral("打印票"), outlined.arg(QStringLiteral("#059669")), m_args.onPrintReceipt);
        button(QStringLiteral("saleReturn"), QStringLiteral("撤回销售"), outlined.arg(QStringLiteral("#EA580C")), m_args.onReturn);
        // Settling is offered just when there is an amount left to settle.
        if (credit && owed > 0)
            button(QStringLiteral("saleSettle"), QStringLiteral("结清赊账"), outlined.arg(QStringLiteral("#DC2626")), m_args.onSettle);
        // Unlike printing and returning, whose buttons appear even without a callback, editing is
        // shown only when the caller supplied one.
        if (m_args.onEdit)
            button(QStringLiteral("saleEdit"), QStringLiteral("编辑销售"),
                   QStringLiteral("QPushButton { background: #2563EB; color: white; border-radius: 8px; padding: 6px 14px; }"), m_args.onEdit);
        auto *close = new QPushButton(AppScope::literal(parentWidget(), QStringLiteral("关闭")), card());
        close->setObjectName(QStringLiteral("saleDetailClose"));
        close->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border-radius: 8px; padding: 6px 14px; }"));
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        m_footer->addWidget(close);
    }

    DesktopSaleDetailArgs m_args;
    // Starts as the list row; load() replaces it with the row overlaid by the sale record and then
    // by the product detail.
    json::object m_product;
    // Starts as the same row, but takes in the sale record alone, not the product detail.
    json::object m_sale;
    QScrollArea *m_body = nullptr;
    QHBoxLayout *m_footer = nullptr;
};

} // namespace desktop_sale_detail_dialog
} // namespace

namespace SaleDetailText {

// Matches by contained words in lower case, and the first matching group wins, so the order
// matters: "微信赊" is labelled 赊账, not 微信. A text that matches no group is returned trimmed with its
// case kept, and a blank one stays empty.
QString paymentLabel(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return {};
    const auto has = [&t](std::initializer_list<const char16_t *> words) {
        for (const char16_t *word : words)
            if (t.contains(QString::fromUtf16(word)))
                return true;
        return false;
    };
    if (has({u"credit", u"赊", u"欠"}))
        return QStringLiteral("赊账");
    if (has({u"wechat", u"微信"}))
        return QStringLiteral("微信");
    if (has({u"alipay", u"支付宝"}))
        return QStringLiteral("支付宝");
    if (has({u"card", u"银行", u"刷卡"}))
        return QStringLiteral("银行卡");
    if (has({u"cash", u"现金", u"结清"}))
        return QStringLiteral("现金");
    return text.trimmed();
}

// Gives an empty text for a blank or "null" value, so a missing amount does not look like ¥0.
// Otherwise whole numbers lose their decimals and others get two: "1999.00" becomes ¥1999 and
// "1999.5" becomes ¥1999.50.
QString money(const QString &value, bool allowZero)
{
    const QString text = value.trimmed();
    if (text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return {};
    // Wrapped as a JSON string so that the text is read by the same number parser as values taken
    // straight from a record.
    const json::value asText(toJsonString(text));
    const double n = ProductDialogKit::num(&asText);
    if (!allowZero && n == 0 && (text == QLatin1String("0") || text == QLatin1String("0.0") || text == QLatin1String("0.00")))
        return {};
    // A text that already carries the currency sign is passed through unformatted.
    if (text.startsWith(QStringLiteral("¥")) || text.startsWith(QStringLiteral("￥")))
        return text;
    if (std::floor(n) == n)
        return QStringLiteral("¥") + QString::number(int64OfNumber(n).value_or(0));
    return QStringLiteral("¥") + fixedAmount(n, 2);
}

// A profit stored with the sale is returned as it is. Otherwise it is amount minus cost times
// quantity minus extra cost, with the amount taken once: 2000 with a cost of 800, a quantity of 2
// and 50 extra gives "350.00". The result may be negative.
QString profitOf(const json::object &sale, const json::object &product)
{
    using namespace desktop_sale_detail_dialog;
    const QString own = ProductDialogKit::first(sale, {"profit"});
    if (!own.isEmpty())
        return own;
    const double amount = ProductDialogKit::num(firstPresent(sale, {"sale_price", "total_amount", "amount"}));
    // The product's cost goes before the sale's, the same order showContent() uses for the cost it
    // displays, so cost and profit rest on the same source.
    const json::value *costValue = firstPresent(product, {"cost_price", "cost"});
    if (!costValue)
        costValue = firstPresent(sale, {"cost_price", "cost"});
    const double cost = ProductDialogKit::num(costValue);
    QString quantityText = ProductDialogKit::first(sale, {"quantity", "soldQuantity", "sold_quantity"});
    const json::value quantityValue(toJsonString(quantityText.isEmpty() ? QStringLiteral("1") : quantityText));
    // The clamp makes a quantity of zero or less count as one unit, so the cost is deducted at
    // least once.
    const double quantity = std::clamp(ProductDialogKit::num(&quantityValue), 1.0, 999999.0);
    const double extra = ProductDialogKit::num(firstPresent(sale, {"extra_cost"}));
    return QString::number(amount - cost * quantity - extra, 'f', 2);
}

// Looks for the sale record under the usual wrapper keys and then in the reply itself. For
// {"data": {"record": {"id": "5"}}} the candidate is "data", and its inner "record" is returned
// because it has an id. If nothing looks like a sale, the whole reply is returned, so the result
// is empty just when the reply is.
json::object extractRecord(const json::object &reply)
{
    using namespace desktop_sale_detail_dialog;
    QList<json::object> candidates;
    for (std::string_view key : {"sale_record", "saleRecord", "record", "sale", "data", "detail", "product", "item"})
        candidates << desktop_sale_detail_dialog::asMap(reply.if_contains(key));
    candidates << reply;
    for (const json::object &c : candidates) {
        if (c.empty())
            continue;
        // The nested object is tested before its wrapper; otherwise a wrapper with an id of its
        // own would be returned in place of the record inside it.
        const json::object inner = desktop_sale_detail_dialog::asMap(firstPresent(c, {"sale_record", "record", "data"}));
        if (!inner.empty() && (!saleIdOf(inner).isEmpty() || !ProductDialogKit::first(inner, {"sale_price", "customer_name"}).isEmpty()))
            return inner;
        if (!saleIdOf(c).isEmpty() || !ProductDialogKit::first(c, {"sale_price", "customer_name", "sale_date", "total_amount"}).isEmpty())
            return c;
    }
    return reply;
}

} // namespace SaleDetailText

// The task ends when the dialog is finished, not when its data has loaded.
QCoro::Task<void> showDesktopSaleDetailDialog(QWidget *parent, DesktopSaleDetailArgs args)
{
    auto *dialog = new desktop_sale_detail_dialog::SaleDetailDialog(parent, std::move(args));
    // open() returns at once, so the spinner is on screen while start() begins loading. After the
    // wait below, the dialog may already be deleting itself, so the pointer must not be used
    // there.
    dialog->open();
    dialog->start();
    DialogFinished finished(dialog);
    co_await finished;
}
