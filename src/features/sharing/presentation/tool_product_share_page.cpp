/*
 * Turns a shared product or store record into a card of text lines and pictures, and lets the user
 * copy its text and save or share its pictures. The first show starts loadPayload, which finds the
 * record and hands it to showRecord; that derives the display data, filters it through apply and
 * redraws the card in rebuildCard. A product with an id then takes a second pass through
 * showRecord with the server's detail reply. m_data holds what is shown and m_source the record it
 * came from, so a language change can derive it again. m_busy keeps the copy-and-save and
 * card-sharing actions from overlapping. Coroutines that touch the page after a suspension hold a
 * QPointer and test it first, because the page may be destroyed meanwhile.
 */
#include "features/sharing/presentation/tool_product_share_page.h"

#include "core/localization/app_i18n.h"
#include "core/widgets/i18n_text.h"
#include "core/images/local_image_path.h"
#include "core/images/widget_capture.h"
#include "core/network/api_client.h"
#include "core/routing/app_page_back.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/share/share_image_source.h"
#include "core/share/share_media_service.h"
#include "core/share/wechat_share_service.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QClipboard>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

namespace json = boost::json;
using namespace std::chrono_literals;

namespace tool_product_share_page {

// Width in pixels of the card, which is fixed. The picture grid computes its cell sides from the
// same value, so changing it resizes the pictures too.
constexpr int cardWidth = 420;


// One picture of the grid: a press opens the preview, a right press saves the picture. `failedText` stands in for
// a picture that cannot be shown.
class GridCell : public QWidget
{
public:
    // The failure label is created before the source is examined and ends in one of three ways: as
    // the web image's fallback, as the cell's only content when a local file gives no picture, or
    // deleted once a local picture is shown.
    GridCell(const QString &source, const QString &failedText, int side, std::function<void()> open,
             std::function<void()> save, QWidget *parent)
        : QWidget(parent)
        , m_open(std::move(open))
        , m_save(std::move(save))
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *failed = new QLabel(failedText);
        failed->setObjectName(QStringLiteral("productShareImageFailed"));
        failed->setAlignment(Qt::AlignCenter);
        failed->setWordWrap(true);
        failed->setStyleSheet(QStringLiteral("color: #9CA3AF; font-size: 11px; background: #F3F4F6;"));
        if (isWebImageSource(source)) {
            AppNetworkImageOptions options;
            options.fit = AppImageFit::cover;
            options.cacheWidth = 360;
            options.cacheHeight = 360;
            options.cacheNamespace = QStringLiteral("product_share");
            auto *image = new AppNetworkImage(source, options, this);
            image->setFallback(failed);
            layout->addWidget(image);
        } else {
            auto *label = new QLabel(this);
            // A path outside the allowed folders is never opened; it gives a null image and so
            // shows the same failure label as a file that cannot be decoded.
            const QImage image = isAllowedLocalImagePath(source) ? QImage(source) : QImage();
            if (image.isNull()) {
                failed->setParent(this);
                layout->addWidget(failed);
                delete label;
                return;
            }
            // Scaling by expanding fills the square without distortion: an 800x400 picture in a
            // 126 pixel cell becomes 252x126, and the cell's fixed size cuts off the excess width.
            label->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            label->setScaledContents(false);
            layout->addWidget(label);
            delete failed;
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Other buttons (the mouse's back button among them) are the page's to handle.
        if (event->button() == Qt::RightButton)
            m_save();
        else if (event->button() == Qt::LeftButton)
            m_open();
        else
            return event->ignore();
        event->accept();
    }

private:
    std::function<void()> m_open;
    std::function<void()> m_save;
};

// Plain text is forced because a QLabel otherwise guesses the format: a record's name such as
// "<b>X</b>" would be drawn as markup instead of being shown as it stands.
QLabel *textLabel(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// Empties `layout` and the layouts inside it. Their widgets leave the card at once, so that it holds only the
// lines it shows now (a line in a nested row would otherwise stay behind on the card).
void clearCardLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            // Deletion waits for the event loop, since a rebuild can be reached while one of these
            // widgets is still handling an event.
            widget->deleteLater();
        } else if (QLayout *inner = item->layout()) {
            clearCardLayout(inner);
        }
        // Deleting a widget's item leaves the widget itself alone, which is why that was scheduled
        // separately above; for a nested layout the item is the layout, already emptied by the
        // recursion.
        delete item;
    }
}

// QSaveFile writes to a temporary file and puts it in place only on commit, so a failed open, a
// short write or a failed commit returns false without leaving a half-written file at `path`.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace tool_product_share_page

// Builds only the fixed frame: title, placeholder, scroll area with an empty card, and action bar.
// The scroll area and the bar start hidden and are revealed by rebuildCard; no record is read
// until the first showEvent.
ToolProductSharePage::ToolProductSharePage(QVariantMap arguments, QWidget *parent)
    : QWidget(parent)
    , m_arguments(std::move(arguments))
    , m_http(std::make_shared<QNetworkAccessManager>())
    , m_share(std::make_unique<StubShareMediaService>())
{
    setObjectName(QStringLiteral("toolProductSharePage"));
    setStyleSheet(QStringLiteral("#toolProductSharePage { background: #F5F6F8; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("productShareTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFixedHeight(48);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; background: white;"));
    AppPageBack::markTitle(m_title);
    column->addWidget(m_title);

    m_spinner = new QLabel(QStringLiteral("…"), this);
    m_spinner->setAlignment(Qt::AlignCenter);
    column->addWidget(m_spinner, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below hands it over to the scroll area.
    m_body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(16, 16, 16, 16);
    m_card = new QFrame(m_body);
    m_card->setObjectName(QStringLiteral("productShareCard"));
    m_card->setFixedWidth(tool_product_share_page::cardWidth);
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#productShareCard { background: white; border-radius: 14px; }"));
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 16);
    bodyLayout->addWidget(m_card, 0, Qt::AlignHCenter);
    bodyLayout->addStretch();
    scroll->setWidget(m_body);
    // rebuildCard finds the scroll area by this name, and the bar by "productShareBar", and uses
    // the results directly, so each name must change in both places together.
    scroll->setObjectName(QStringLiteral("productShareBody"));
    column->addWidget(scroll, 1);
    scroll->hide();

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("productShareBar"));
    bar->setStyleSheet(QStringLiteral("#productShareBar { background: white; }"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 10, 16, 10);
    m_action = new QPushButton(bar);
    m_action->setObjectName(QStringLiteral("productShareAction"));
    m_action->setFixedHeight(48);
    m_action->setStyleSheet(QStringLiteral("QPushButton { background: #FFDF18; color: #202124; border: none; border-radius: 24px;"
                                           " font-size: 15px; font-weight: 700; }"
                                           "QPushButton:disabled { background: rgba(255,223,24,0.78); }"));
    // The slot cannot await, so the coroutine is started detached; copyAndSave itself turns away a
    // call made while m_busy is set.
    connect(m_action, &QPushButton::clicked, this, [this] { startDetached(copyAndSave(), QStringLiteral("product share copy")); });
    barLayout->addWidget(m_action);
    column->addWidget(bar);
    bar->hide();
    refreshAction();
    // The page is built before the navigator places it under the scope: its texts follow once it is there.
    new AppScopeBinding(this, [this] { retranslate(); });
}

ToolProductSharePage::~ToolProductSharePage() = default;

QWidget *ToolProductSharePage::card() const
{
    return m_card;
}

QString ToolProductSharePage::label(const QString &key, const QString &chinese) const
{
    // Texts the page's namespace has no key for ("电池", "备注") read as the literal tables give them.
    if (key.isEmpty())
        return AppScope::literal(this, chinese);
    // Keys are given relative to the page's namespace: "toast.imageSaved" is looked up as
    // "productSharePage.toast.imageSaved", with the Chinese text passed along.
    return AppScope::t(this, QStringLiteral("productSharePage.") + key, chinese);
}

void ToolProductSharePage::toast(const QString &text)
{
    AppToast::show(this, text, 2000);
}

// Loading starts here and not in the constructor because the sample and the derived lines are
// built with labels that need the page's scope. m_started limits it to the first show; a later one
// only refreshes the title and the button.
void ToolProductSharePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_title->setText(label(QStringLiteral("title"), QStringLiteral("商品分享")));
    refreshAction();
    if (!m_started) {
        m_started = true;
        startDetached(loadPayload(), QStringLiteral("product share load"));
    }
}

void ToolProductSharePage::retranslate()
{
    m_title->setText(label(QStringLiteral("title"), QStringLiteral("商品分享")));
    refreshAction();
    // While loading there is no record to derive from, so only the title and the button are
    // renewed; loadPayload derives the rest with the labels current at that time.
    if (m_loading)
        return;
    // The sample's own texts come from the labels, so it has to be generated again in the new
    // language. A real record keeps its texts, and only the captions derived from it change.
    if (m_sample) {
        const ProductShare::Labels labels = [this](const QString &key, const QString &chinese) { return label(key, chinese); };
        m_source = ProductShare::sampleProduct(labels);
    }
    showRecord(m_source);
}

// Shared by the first load, the detail reply and a language change. The record is taken by value
// because retranslate passes m_source itself, which is overwritten here. What is kept is the
// record as it came in, not the derived one, and apply must run before rebuildCard, which draws
// from m_data.
void ToolProductSharePage::showRecord(json::object record)
{
    const ProductShare::Labels labels = [this](const QString &key, const QString &chinese) { return label(key, chinese); };
    apply(ProductShare::isStoreRecord(record) ? ProductShare::deriveStore(record, labels)
                                              : ProductShare::deriveProduct(record, labels));
    m_source = std::move(record);
    rebuildCard();
}

// The caption depends on m_busy and m_data.storeMode, so this has to run after either changes;
// rebuildCard calls it for a new record, and the actions call it when they set or clear m_busy.
void ToolProductSharePage::refreshAction()
{
    m_action->setEnabled(!m_busy);
    m_action->setText(m_busy ? AppScope::literal(this, QStringLiteral("处理中..."))
                             : m_data.storeMode ? label(QStringLiteral("copyStore"), QStringLiteral("复制店铺文案并保存图片"))
                                                : label(QStringLiteral("copyProduct"), QStringLiteral("复制商品文案并保存图片")));
}

// Looks for the record first in storage under "shareProductData", then in the page's arguments,
// and falls back to the sample when both give an empty map.
QCoro::Task<void> ToolProductSharePage::loadPayload()
{
    QPointer<ToolProductSharePage> self(this);
    std::optional<json::object> stored = AppStorage::getJson(QStringLiteral("shareProductData"));
    json::object record = stored ? *stored : json::object();
    if (record.empty()) {
        // The presence of "productData" decides, not its content: if that key exists but decodes
        // to nothing, "product" is not tried and the sample is shown.
        const QString text = m_arguments.contains(QStringLiteral("productData"))
                                 ? m_arguments.value(QStringLiteral("productData")).toString()
                                 : m_arguments.value(QStringLiteral("product")).toString();
        record = ProductShare::decodeMap(text);
    }
    m_sample = record.empty();
    if (m_sample) {
        const ProductShare::Labels labels = [this](const QString &key, const QString &chinese) { return label(key, chinese); };
        record = ProductShare::sampleProduct(labels);
    }
    // The stored record is meant for one visit: left in place, it would win over the arguments the
    // next time the page opens. A failed removal does not stop the page from showing what it
    // already read.
    try {
        co_await AppStorage::remove(QStringLiteral("shareProductData"));
    } catch (...) {
    }
    if (!self)
        co_return;
    // Must be cleared before showRecord, since rebuildCard derives the visibility of the
    // placeholder, the body and the bar from it.
    m_loading = false;
    showRecord(record);
    maybeAutoShare();
    Q_EMIT loaded();
    // Only products have a detail request; a store record is complete as handed over.
    if (ProductShare::isStoreRecord(record))
        co_return;
    QString productId;
    for (const char *key : {"productId", "product_id"}) {
        const QString value = m_arguments.value(QString::fromLatin1(key)).toString().trimmed();
        // The first usable argument wins, so "productId" goes before "product_id". Blank text and
        // the word "null" count as missing, and the record's own ids are consulted only when
        // neither argument is usable.
        if (productId.isEmpty() && !value.isEmpty() && value != QLatin1String("null"))
            productId = value;
    }
    if (productId.isEmpty())
        productId = ProductShare::text({record.if_contains("id"), record.if_contains("product_id"), record.if_contains("productId")});
    if (!productId.isEmpty())
        co_await hydrateFromDetail(productId, record);
}

// Asks the server for the full product and redraws the card if the reply is at least as rich in
// pictures. Both parameters are taken by value, so they live in the coroutine for as long as the
// request runs.
QCoro::Task<void> ToolProductSharePage::hydrateFromDetail(QString productId, json::object record)
{
    QPointer<ToolProductSharePage> self(this);
    try {
        QString storeId = ProductShare::text({record.if_contains("store_id"), record.if_contains("storeId")});
        // Without a store id in the record the signed-in user's own is formed: user id 42 gives
        // "store_user_42". With no user either, the query leaves store_id out.
        if (storeId.isEmpty() && !AppStorage::userId().isEmpty())
            storeId = QStringLiteral("store_user_") + AppStorage::userId();
        ApiGetOptions options;
        options.owner = this;
        options.query["product_id"] = toJsonString(productId);
        if (!storeId.isEmpty())
            options.query["store_id"] = toJsonString(storeId);
        options.dedupe = false;
        const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-product-detail.php"),
                                                                      options);
        if (!self)
            co_return;
        // The product may sit under "data", "product" or "detail", or be the reply itself. They
        // are tried in that order and the first non-empty map is used.
        json::object detail = ResponseParser::asMap(reply.contains("data") ? reply.at("data") : json::value());
        if (detail.empty())
            detail = ResponseParser::asMap(reply.contains("product") ? reply.at("product") : json::value());
        if (detail.empty())
            detail = ResponseParser::asMap(reply.contains("detail") ? reply.at("detail") : json::value());
        if (detail.empty())
            detail = reply;
        if (detail.empty())
            co_return;
        const json::object merged = ProductShare::mergeDetail(record, detail);
        const qsizetype count = ProductShare::extractImages(merged).size();
        // A poorer reply must not take pictures away: with 3 shown, a merge yielding 2 is dropped
        // whole, texts included, while one yielding 3 or more replaces the card. A merge without
        // pictures is dropped even when none are shown.
        if (count == 0 || count < m_data.images.size())
            co_return;
        // From here the texts are the shop's, so they are marked as such when drawn, and a
        // language change no longer regenerates the sample.
        m_sample = false;
        showRecord(merged);
    } catch (...) {
        // The first derivation stays on screen.
    }
}

QString ToolProductSharePage::displayImage(const QString &image)
{
    return resolveImageSource(image);
}

// Replaces the derived picture addresses with displayable sources, dropping those that resolve to
// nothing and repeats. Duplicates are tested after resolving, so two spellings of one picture that
// resolve alike appear once. Grid, preview, count and saving all use this reduced list.
void ToolProductSharePage::apply(ProductShare::Derived derived)
{
    m_data = std::move(derived);
    QStringList shown;
    for (const QString &image : std::as_const(m_data.images)) {
        const QString source = displayImage(image);
        if (!source.isEmpty() && !shown.contains(source))
            shown << source;
    }
    m_data.images = shown;
}

// Redraws the whole card from m_data instead of updating lines in place, so it can be called after
// any change of record or language.
void ToolProductSharePage::rebuildCard()
{
    using namespace tool_product_share_page;
    m_spinner->setVisible(m_loading);
    findChild<QScrollArea *>(QStringLiteral("productShareBody"))->setVisible(!m_loading);
    findChild<QWidget *>(QStringLiteral("productShareBar"))->setVisible(!m_loading);
    refreshAction();
    clearCardLayout(m_cardLayout);
    // The card reads from the page's side: right to left in Uyghur the mark stands at the right, the name beside it,
    // and the shop's texts (Chinese ones included) align with the page rather than with their own script.
    const AppScope *scope = AppScope::maybeOf(this);
    m_card->setLayoutDirection(scope && scope->i18n().isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *strip = new QFrame(m_card);
    strip->setFixedHeight(5);
    strip->setStyleSheet(QStringLiteral("background: #FFDF18; border-top-left-radius: 14px; border-top-right-radius: 14px;"));
    m_cardLayout->addWidget(strip);
    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(18, 12, 18, 0);
    inner->setSpacing(6);
    m_cardLayout->addLayout(inner);

    const QString name = valueText(m_data.record.if_contains("name"));
    // A store gets this row even without a name, using a translated placeholder; a product with a
    // blank name gets none.
    if (m_data.storeMode || !name.trimmed().isEmpty()) {
        // The share text starts with a pictograph; the card draws the same mark as an icon, since the
        // desktop's fonts may lack the pictograph.
        QString identity = name;
        if (m_data.storeMode) {
            const QString storeName = ProductShare::text({m_data.record.if_contains("name")});
            identity = storeName.isEmpty() ? label(QStringLiteral("storeNameFallback"), QStringLiteral("店铺名称")) : storeName;
        }
        auto *row = new QHBoxLayout;
        auto *mark = new QLabel(m_card);
        mark->setObjectName(QStringLiteral("productShareMark"));
        mark->setPixmap(appIcon(m_data.storeMode ? QStringLiteral("store") : QStringLiteral("phone"), QColor(0x20, 0x21, 0x24))
                            .pixmap(20, 20));
        row->addWidget(mark);
        auto *line = textLabel(identity, QStringLiteral("font-size: 18px; font-weight: 700; color: #202124;"), m_card);
        line->setObjectName(QStringLiteral("productShareIdentity"));
        // Marks the text as the shop's own only if it really came from the record: neither the
        // sample's name nor the store placeholder counts.
        markShopText(line, !m_sample && (!m_data.storeMode || !ProductShare::text({m_data.record.if_contains("name")}).isEmpty()));
        row->addWidget(line, 1);
        inner->addLayout(row);
    }
    // With no attribute lines the card still shows the name and a price line of zero.
    if (m_data.specs.empty()) {
        QLabel *nameLine = textLabel(name, QStringLiteral("font-size: 15px; color: #374151;"), m_card);
        markShopText(nameLine, !m_sample); // the product's name as the shop gave it
        inner->addWidget(nameLine);
        inner->addWidget(textLabel(QStringLiteral("【%1】￥0").arg(label(QStringLiteral("specs.price"), QStringLiteral("价格"))), // joined-text: ok (a line's brackets, in every language)
                                   QStringLiteral("font-size: 17px; font-weight: 700; color: #111111;"), m_card));
    }
    for (const ProductShare::SpecItem &spec : m_data.specs) {
        // Caption and value are flagged separately, because a translated caption can stand before
        // a value from the record. In "【型号】X1" the brackets are spans of their own and belong to
        // neither.
        const bool price = spec.price;
        // The caption is in the user's language, the record's own name and value as they stand.
        TextSpan caption;
        caption.text = spec.label;
        caption.shop = spec.shopLabel && !m_sample;
        TextSpan value;
        value.text = spec.value;
        value.shop = spec.shopValue && !m_sample;
        TextSpan opening, closing;
        opening.text = QStringLiteral("【");
        closing.text = QStringLiteral("】");
        TextSpan sentence;
        sentence.children = {opening, caption, closing, value};
        auto *line = new Text(sentence, m_card);
        line->setWordWrap(true);
        line->setStyleSheet(price ? QStringLiteral("font-size: 17px; font-weight: 700; color: #D97706;")
                                  : QStringLiteral("font-size: 15px; color: #374151;"));
        line->setObjectName(QStringLiteral("productShareSpec"));
        inner->addWidget(line);
    }
    // Without pictures the card ends here, leaving out the divider, the hint, the count and the
    // grid.
    if (m_data.images.isEmpty()) {
        inner->addWidget(textLabel(m_data.storeMode ? label(QStringLiteral("noStoreImages"), QStringLiteral("暂无店铺图片"))
                                                    : label(QStringLiteral("noProductImages"), QStringLiteral("暂无商品图片")),
                                   QStringLiteral("font-size: 13px; color: #9CA3AF; padding: 10px 0;"), m_card));
        return;
    }
    auto *divider = new QFrame(m_card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #EEF0F3;"));
    inner->addSpacing(6);
    inner->addWidget(divider);
    auto *hintRow = new QHBoxLayout;
    hintRow->addWidget(textLabel(label(m_data.storeMode ? QStringLiteral("viewHintStore") : QStringLiteral("viewHintProduct"),
                                       QStringLiteral("点击图片可预览，长按可保存")),
                                 QStringLiteral("font-size: 12px; color: #9CA3AF;"), m_card),
                       1);
    auto *badge = textLabel(AppScope::counted(this, m_data.images.size(), QStringLiteral(" 张")),
                            QStringLiteral("font-size: 12px; color: #92400E; background: #FEF3C7; border-radius: 8px; padding: 1px 8px;"),
                            m_card);
    badge->setWordWrap(false);
    badge->setObjectName(QStringLiteral("productShareCount"));
    hintRow->addWidget(badge);
    inner->addLayout(hintRow);

    // One picture takes the full width, two share a row, and more go three to a row. The 36 is the
    // inner layout's left and right margins of 18, and the 3 must match the grid's spacing. From
    // 384 available pixels, three columns give (384 - 6) / 3 = 126 each, two give 190 and one
    // gives 384.
    const int columns = m_data.images.size() == 1 ? 1 : m_data.images.size() == 2 ? 2 : 3;
    const int available = cardWidth - 36;
    const int side = (available - (columns - 1) * 3) / columns;
    auto *grid = new QGridLayout;
    grid->setSpacing(3);
    QPointer<ToolProductSharePage> self(this);
    const QString failedText = label(QStringLiteral("imageLoadFailed"), QStringLiteral("图片加载失败"));
    for (int i = 0; i < m_data.images.size(); ++i) {
        const QString source = m_data.images.at(i);
        // The preview opens the page's current list at index i. This stays in step because
        // showRecord, after apply replaces the list, at once rebuilds the cells. Saving uses the
        // captured source and is ignored while m_busy is set.
        auto *cell = new GridCell(
            source, failedText, side,
            [self, i] {
                if (self)
                    startDetached(showAppImagePreview(self, self->m_data.images, i), QStringLiteral("product share preview"));
            },
            [self, source] {
                if (self && !self->m_busy)
                    startDetached(self->saveSingleImage(source, false), QStringLiteral("product share save one"));
            },
            m_card);
        cell->setObjectName(QStringLiteral("productShareImage%1").arg(i));
        // Cells fill row by row: with three columns, picture 3 lands in row 1, column 0.
        grid->addWidget(cell, i / columns, i % columns);
    }
    inner->addLayout(grid);
}

// Gives the path of a local file for a source, downloading web pictures into the temporary folder.
// No value means there is nothing to save (blank source, empty download, or a path that is not
// allowed or not a file), while a failed write throws.
QCoro::Task<std::optional<QString>> ToolProductSharePage::resolveFile(QString source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    if (isWebImageSource(trimmed)) {
        const QString target = QDir(QDir::tempPath()).filePath(QStringLiteral("share_") + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                               + ProductShare::saveExtension(trimmed));
        // The coroutine's own share of the network manager keeps it alive if the page is destroyed
        // during the download. Nothing after the await touches the page, so no check for it is
        // needed.
        const std::shared_ptr<QNetworkAccessManager> http = m_http;
        const QByteArray bytes = co_await downloadImageBytes(http, trimmed, 20s);
        if (bytes.isEmpty())
            co_return std::nullopt;
        if (!tool_product_share_page::writeFile(target, bytes))
            throw std::runtime_error("the picture could not be written");
        co_return target;
    }
    // A record's picture may only name a file in the application's own folders.
    if (!isAllowedLocalImagePath(trimmed) || !QFileInfo(trimmed).isFile())
        co_return std::nullopt;
    co_return QFileInfo(trimmed).absoluteFilePath();
}

// Reports success as a bool and lets no failure of resolving or saving escape as an exception.
// `silent` suppresses the messages, so that saveImages can leave one summary to its caller.
QCoro::Task<bool> ToolProductSharePage::saveSingleImage(QString source, bool silent)
{
    QPointer<ToolProductSharePage> self(this);
    try {
        const std::optional<QString> file = co_await resolveFile(source);
        if (!file || !self)
            co_return false;
        StubShareMediaService *share = m_share.get();
        co_await share->saveImageToAlbum(*file);
        if (self && !silent)
            toast(label(QStringLiteral("toast.imageSaved"), QStringLiteral("图片已保存")));
        co_return true;
    } catch (...) {
        if (self && !silent)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存")));
        co_return false;
    }
}

QCoro::Task<int> ToolProductSharePage::saveImages()
{
    if (m_data.images.isEmpty())
        co_return 0;
    QPointer<ToolProductSharePage> self(this);
    // Set here and cleared after the loop. Since saveSingleImage turns failures into false, one
    // bad picture neither ends the loop nor leaves the button disabled.
    m_busy = true;
    refreshAction();
    // A copy, because a detail reply or a language change may replace m_data.images while a
    // picture is being saved.
    const QStringList images = m_data.images;
    int saved = 0;
    for (const QString &image : images) {
        const bool ok = co_await saveSingleImage(image, true);
        if (!self)
            co_return saved;
        if (ok)
            ++saved;
    }
    m_busy = false;
    refreshAction();
    co_return saved;
}

QCoro::Task<void> ToolProductSharePage::copyAndSave()
{
    if (m_busy)
        co_return;
    QPointer<ToolProductSharePage> self(this);
    // The text is copied before any picture is handled, so it is on the clipboard even when saving
    // fails or there are no pictures.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_data.shareText);
    QString message;
    // Counted before the wait so that the total belongs to the same list saveImages copies. If 2
    // of 3 are saved, the message ends in "(2/3)".
    const qsizetype total = m_data.images.size();
    if (total > 0) {
        const int saved = co_await saveImages();
        if (!self)
            co_return;
        message = saved == total ? label(QStringLiteral("toast.copiedAndSaved"), QStringLiteral("文案已复制，图片已保存"))
                                 : AppI18n::fill(label(QString(), QStringLiteral("文案已复制，部分图片保存失败 ({saved}/{total})")),
                                                 {{QStringLiteral("saved"), QString::number(saved)},
                                                  {QStringLiteral("total"), QString::number(total)}});
    } else {
        message = label(QStringLiteral("toast.noImagesToSave"), QStringLiteral("暂无可保存的图片"));
    }
    toast(message);
    Q_EMIT actionFinished();
}

// Shares the card without a press when the "autoShare" argument reads exactly "1"; the text "true"
// does not count. m_autoShareTaken allows it once per page.
void ToolProductSharePage::maybeAutoShare()
{
    if (m_autoShareTaken)
        return;
    if (m_arguments.value(QStringLiteral("autoShare")).toString() != QLatin1String("1"))
        return;
    m_autoShareTaken = true;
    QPointer<ToolProductSharePage> self(this);
    // Queued rather than called directly, so loadPayload goes on to emit loaded() before sharing
    // begins.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            startDetached(self->sharePoster(), QStringLiteral("product share card"));
    }, Qt::QueuedConnection);
}

// Renders the card to a PNG in the temporary folder. An empty capture returns no value and a
// failed write throws, which sharePoster reports with different messages.
QCoro::Task<std::optional<QString>> ToolProductSharePage::captureShareCardFile()
{
    const std::optional<QByteArray> png = co_await captureWidgetPngBytes(m_card, 6'000'000, 2200ms, 3.0);
    if (!png || png->isEmpty())
        co_return std::nullopt;
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("product_share_poster_")
                                                         + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".png"));
    if (!tool_product_share_page::writeFile(path, *png))
        throw std::runtime_error("the share picture could not be written");
    co_return path;
}

// Sends a picture of the card to a WeChat session and, if that reports false, hands the same file
// to the share service. An exception from WeChat goes to the handler below instead, so the second
// way is not tried then.
QCoro::Task<void> ToolProductSharePage::sharePoster()
{
    if (m_busy)
        co_return;
    QPointer<ToolProductSharePage> self(this);
    m_busy = true;
    refreshAction();
    try {
        const std::optional<QString> file = co_await captureShareCardFile();
        if (!self)
            co_return;
        if (!file) {
            toast(AppScope::literal(this, QStringLiteral("生成分享图失败")));
        } else {
            // The title is the share text up to its first line break: "A\nB" gives "A". The fixed
            // title is used only when the share text is empty.
            const QString firstLine = m_data.shareText.section(QLatin1Char('\n'), 0, 0);
            const QString title = m_data.shareText.isEmpty() ? QStringLiteral("Quindaroz商品分享") : firstLine;
            const bool shared = co_await WechatShareService::shareImageToSession(*file,
                                                                                 QStringLiteral("来自Quindaroz的商品分享"), title);
            if (!shared && self) {
                StubShareMediaService *share = m_share.get();
                co_await share->shareImage(*file);
            }
        }
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("分享")));
    }
    if (!self)
        co_return;
    // Reached after success, a failed capture and a caught exception alike, so the button becomes
    // usable again whenever the page still exists.
    m_busy = false;
    refreshAction();
    Q_EMIT actionFinished();
}
