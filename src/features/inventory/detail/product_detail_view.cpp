/*
 * Builds the widget tree of the product detail from the page's current state. While the first load
 * runs it shows a skeleton, later the gallery, the info card, a stock or store card and the
 * picture list, with a dock of actions outside inventory mode. The state is read once per build,
 * so a later change shows only in a newly built tree. Taps go to the page's state, the picture
 * preview or ProductDetailSharing, through a QPointer that makes them do nothing once the page is
 * gone.
 */
#include "features/inventory/detail/product_detail_view.h"

#include "core/images/network_image_file_cache.h"
#include "core/localization/composed_sentence.h"
#include "core/product/product_display.h"
#include "core/routing/app_page_back.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/detail/product_detail_sharing.h"
#include "features/inventory/operation/inventory_detail_specs.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace inventory_operation;

namespace {
namespace product_detail_view {

// Width in pixels of the centred column. The gallery, the skeleton, the pictures and the dock
// buttons derive their sizes from it, so they change together.
constexpr int contentWidth = 440;

// A cached smaller copy drawn with the picture's fit while the large one loads.
class RememberedPreview : public QWidget
{
public:
    // Reads the file at once, in the constructor, so the copy is ready for the first paint. A file
    // that cannot be read leaves a null image, and only the background is drawn.
    RememberedPreview(const QString &path, AppImageFit fit, QColor background, QWidget *parent)
        : QWidget(parent)
        , m_image(path)
        , m_fit(fit)
        , m_background(background)
    {
        setObjectName(QStringLiteral("rememberedProductPreview"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_background);
        if (m_image.isNull())
            return;
        // Cover fills the box and lets the picture overflow; every other fit shows it whole. A
        // 300x300 picture in a 440x586 box becomes 440x440 at y 73, or with cover 586x586 at x
        // -73, where the clip cuts off both sides.
        const Qt::AspectRatioMode mode = m_fit == AppImageFit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
        const QSize size = m_image.size().scaled(this->size(), mode);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        painter.setClipRect(rect());
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
    AppImageFit m_fit;
    QColor m_background;
};

// The height is a minimum, so a layout may stretch the panel; a negative radius is drawn as 0.
QWidget *emptyImagePanel(int height, int radius, QWidget *parent)
{
    auto *panel = new Text(QStringLiteral("暂无图片"), parent);
    panel->setObjectName(QStringLiteral("emptyImagePanel"));
    panel->setAlignment(Qt::AlignCenter);
    panel->setMinimumHeight(height);
    panel->setStyleSheet(QStringLiteral("background: #F0F1F3; color: #999999; font-size: 12px; border-radius: %1px;")
                             .arg(qMax(0, radius)));
    return panel;
}

// Word wrap is on by default; callers turn it off for texts that must stay on one line. The object
// name is set only when one is given.
Text *label(const QString &text, const QString &style, QWidget *parent, const QString &name = {})
{
    auto *item = new Text(text, parent);
    item->setStyleSheet(style);
    item->setWordWrap(true);
    if (!name.isEmpty())
        item->setObjectName(name);
    return item;
}

QWidget *card(QWidget *parent, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    // Makes the widget paint the background and the round corners from its style sheet.
    box->setAttribute(Qt::WA_StyledBackground, true);
    // The rule is tied to the object name, so children of the card do not inherit its white
    // background and radius. The name must therefore be valid as a style sheet id.
    box->setStyleSheet(QStringLiteral("#%1 { background: white; border-radius: 12px; }").arg(name));
    return box;
}

// The title stays on one line while the value may wrap, but only within 40 px, so a long value
// cannot stretch its whole grid row.
QWidget *specBadge(const QString &title, const QString &value, QWidget *parent)
{
    auto *badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("productDetailSpecBadge"));
    badge->setAttribute(Qt::WA_StyledBackground, true);
    badge->setStyleSheet(QStringLiteral("#productDetailSpecBadge { background: #F6F7F9; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(badge);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(4);
    auto *top = label(title, QStringLiteral("font-size: 11px; color: #999999;"), badge);
    top->setAlignment(Qt::AlignCenter);
    top->setWordWrap(false);
    auto *bottom = label(value, QStringLiteral("font-size: 13px; color: #333333; font-weight: 600;"), badge);
    bottom->setAlignment(Qt::AlignCenter);
    bottom->setMaximumHeight(40);
    column->addWidget(top);
    column->addWidget(bottom);
    return badge;
}

QWidget *guaranteeChip(const QString &text, QWidget *parent)
{
    auto *chip = new QWidget(parent);
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto *check = new QLabel(chip);
    check->setPixmap(appIcon(QStringLiteral("check"), QColor(0x52, 0xC4, 0x1A)).pixmap(14, 14));
    row->addWidget(check);
    row->addWidget(label(text, QStringLiteral("font-size: 12px; color: #237804;"), chip));
    return chip;
}

// One cell of the stock card. full makes it span both columns and allows more height, highlight
// colours the value orange, monospaced changes its font.
struct CardItem {
    QString label;
    QString value;
    bool full = false;
    bool highlight = false;
    bool monospaced = false;
};

QWidget *inventoryCard(const json::object &detail, QWidget *parent)
{
    QList<CardItem> items;
    // Takes the first key that has text and adds nothing when none has, so missing fields leave no
    // empty cells. The calls below fix the order in which the cells are placed. A price keeps its
    // text as it came and only gets the currency sign in front.
    const auto add = [&](const QString &title, std::initializer_list<std::string_view> keys, bool money, bool full,
                         bool highlight, bool mono) {
        const QString value = firstNonEmptyText(detail, keys, EmptyTexts::blankOrNull);
        if (!value.isEmpty())
            items.append({title, money ? QStringLiteral("￥") + value : value, full, highlight, mono});
    };
    add(QStringLiteral("成本价"), {"cost_price", "cost"}, true, false, true, false);
    add(QStringLiteral("同行价"), {"transfer_price", "transfer"}, true, false, false, false);
    add(QStringLiteral("零售价"), {"retail_price", "sale_price", "retail"}, true, false, false, false);
    add(QStringLiteral("IMEI"), {"imei"}, false, false, false, true);
    add(QStringLiteral("分类"), {"category_name", "categoryName"}, false, false, false, false);
    add(QStringLiteral("入库时间"), {"created_at", "inbound_time", "createdAt"}, false, false, false, false);
    add(QStringLiteral("供应商"), {"supplier_name", "supplierName"}, false, false, false, false);
    add(QStringLiteral("入库人"), {"operator_name", "operatorName"}, false, false, false, false);
    // The only full-width item, and the last one, so it closes the grid on a row of its own.
    add(QStringLiteral("备注"), {"remark", "notes", "note"}, false, true, false, false);

    QWidget *box = card(parent, QStringLiteral("productInventoryDetailCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(label(QStringLiteral("库存详情"), QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"), box));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(7);
    grid->setVerticalSpacing(7);
    // The position where the next cell goes; col is 0 or 1 at the start of each pass.
    int row = 0;
    int col = 0;
    for (const CardItem &item : items) {
        auto *cell = new QWidget(box);
        cell->setObjectName(QStringLiteral("productInventoryDetailItem"));
        cell->setAttribute(Qt::WA_StyledBackground, true);
        cell->setStyleSheet(QStringLiteral("#productInventoryDetailItem { background: #F7F8FA; border-radius: 8px; }"));
        auto *inner = new QVBoxLayout(cell);
        inner->setContentsMargins(10, 8, 10, 8);
        inner->setSpacing(2);
        inner->addWidget(label(item.label, QStringLiteral("font-size: 11px; color: #999999;"), cell));
        QString style = QStringLiteral("font-size: 13px; color: %1;").arg(item.highlight ? QStringLiteral("#FA6400")
                                                                                        : QStringLiteral("#333333"));
        if (item.monospaced)
            style += QStringLiteral(" font-family: monospace;");
        Text *value = label(item.value, style, cell);
        // Caps the value at 108 px for a full-width cell and 72 px for the others, so one long
        // text cannot take over the card.
        value->setMaximumHeight(item.full ? 6 * 18 : 4 * 18);
        inner->addWidget(value);
        if (item.full) {
            // A full-width cell cannot share a row with a half-width one, so a half-filled row is
            // left first. After three half-width cells row is 1 and col is 1, and the cell goes to
            // row 2. After four, row is already 2 and stays.
            if (col != 0) {
                ++row;
                col = 0;
            }
            grid->addWidget(cell, row, 0, 1, 2);
            ++row;
            continue;
        }
        grid->addWidget(cell, row, col);
        // The second cell of a row moves the position to the start of the next row.
        if (++col == 2) {
            col = 0;
            ++row;
        }
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return box;
}

// Stands in for the content during the first load, with blocks roughly where the gallery, name and
// price will be. Inventory mode has one block fewer.
QWidget *skeleton(bool inventoryMode, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("productDetailSkeleton"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const auto block = [box](int w, int h) {
        auto *b = new QWidget(box);
        b->setAttribute(Qt::WA_StyledBackground, true);
        b->setStyleSheet(QStringLiteral("background: #E8EAED; border-radius: 6px;"));
        // A width of -1 leaves the block free to fill the column; a positive one fixes it.
        if (w > 0)
            b->setFixedWidth(w);
        b->setFixedHeight(h);
        return b;
    };
    // Same height as the gallery, 440 * 4 / 3 = 586 in whole numbers, so the content below does
    // not jump when the real picture area replaces it.
    column->addWidget(block(-1, contentWidth * 4 / 3));
    column->addWidget(block(180, 20));
    column->addWidget(block(88, 30));
    if (!inventoryMode)
        column->addWidget(block(-1, 48));
    column->addWidget(block(86, 16));
    column->addStretch(1);
    return box;
}

QPushButton *actionButton(const QString &icon, const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #F6F7F9; border: none; border-radius: 8px; }"));
    // The button does not take its height from the layout inside it, so a minimum is set for the
    // icon and the caption.
    button->setMinimumHeight(48);
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(2, 6, 2, 6);
    column->setSpacing(2);
    auto *glyph = new QLabel(button);
    glyph->setPixmap(appIcon(icon, QColor(0x44, 0x44, 0x44)).pixmap(16, 16));
    glyph->setAlignment(Qt::AlignCenter);
    column->addWidget(glyph);
    auto *caption = label(text, QStringLiteral("font-size: 12px; color: #444444;"), button);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(false);
    column->addWidget(caption);
    return button;
}

} // namespace product_detail_view
} // namespace

// The style is part of the key, so a small and a large copy of the same picture do not share one
// cache entry. The URL is resolved first, so different spellings that resolve alike share it.
QString ProductDetailView::productImageCacheKey(const QString &url, AppQiniuImageVariant variant)
{
    return AppImageUrl::styleOf(variant) + QLatin1Char('|') + AppImageUrl::resolveMediaUrl(url);
}

// Looks for a smaller copy that is already on disk, in the fixed order of the list, and returns
// the first one found or an empty path. It works with the local cache only and waits for no
// download, so it can be called while the page is being built.
QString ProductDetailView::rememberedProductDetailPreviewPath(const QString &url, const QString &largeDisplayUrl)
{
    for (AppQiniuImageVariant variant : {AppQiniuImageVariant::shopCard, AppQiniuImageVariant::inventoryCard,
                                         AppQiniuImageVariant::medium, AppQiniuImageVariant::thumb}) {
        const QString display = AppImageUrl::displayUrl(url, variant);
        if (display.trimmed().isEmpty() || display == largeDisplayUrl)
            continue;
        const QString path = NetworkImageFileCache::rememberedCachedPathForUrlSync(display);
        // The cache can remember a path whose file has since been removed, so the file itself is
        // checked before the path is used.
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            NetworkImageFileCache::markFileUsed(path);
            return path;
        }
    }
    return {};
}

// Builds one network picture, or the empty panel when the URL does not resolve or has already
// failed on this page. The widget belongs to parent in both cases, and the caller sets its final
// size.
QWidget *ProductDetailView::buildStableProductImage(InventoryOperationPage &page, const QString &url,
                                                    const StableProductImageOptions &options, QWidget *parent)
{
    const QString resolved = AppImageUrl::resolveMediaUrl(url);
    const int radius = options.borderRadius ? int(*options.borderRadius) : 0;
    if (resolved.isEmpty() || page.state().failedImageUrls.contains(resolved))
        return product_detail_view::emptyImagePanel(180, radius, parent);
    const QString cacheKey = productImageCacheKey(resolved, options.variant);
    const QString display = AppImageUrl::displayUrl(resolved, options.variant);
    AppNetworkImageOptions imageOptions;
    imageOptions.fit = options.fit;
    imageOptions.borderRadius = options.borderRadius;
    imageOptions.backgroundColor = options.background;
    imageOptions.filterQuality = Qt::FastTransformation;
    imageOptions.fadeInDurationMs = 150;
    imageOptions.cacheWidth = options.cacheWidth;
    imageOptions.cacheHeight = options.cacheHeight;
    imageOptions.qiniuVariant = options.variant;
    imageOptions.cacheNamespace = QStringLiteral("inventory_operation");
    imageOptions.cacheKey = cacheKey;
    // The display URL acts as the version of the entry, next to a key made from the style and the
    // resolved URL.
    imageOptions.cacheVersion = display;
    imageOptions.priority = NetworkImageLoadPriority::foreground;
    QPointer<InventoryOperationPage> self(&page);
    // Reports the resolved URL, the same form that the check at the top looks up in
    // failedImageUrls; with the raw URL the two would not match. The page may be gone when a load
    // fails, hence the QPointer.
    imageOptions.onError = [self, resolved] {
        if (self)
            self->markProductImageInvalid(resolved);
    };
    auto *image = new AppNetworkImage(resolved, imageOptions, parent);
    image->setObjectName(QStringLiteral("inventory-operation-image-") + cacheKey);
    // Only the large pictures of the product detail page look for a smaller copy to show while
    // they load. The preview is a child of the image and goes away with it.
    if (page.route().isProductDetailPage() && options.variant == AppQiniuImageVariant::large) {
        const QString remembered = rememberedProductDetailPreviewPath(resolved, display);
        if (!remembered.isEmpty())
            image->setPlaceholder(new product_detail_view::RememberedPreview(remembered, options.fit, options.background, image));
    }
    image->setFallback(product_detail_view::emptyImagePanel(180, radius, image));
    return image;
}

// Decides in a fixed order. The viewer's own product always shows the peer price. Another owner's
// product needs a peer share first; then an explicit permission in the detail decides, and only
// without one does a token in the route count.
bool ProductDetailView::canViewProductDetailPeerPrice(const InventoryOperationPage &page)
{
    if (!page.isViewingOtherProductForShare())
        return true;
    if (page.route().value("shareType").value_or(QString()).trimmed() != QLatin1String("peer"))
        return false;
    // Tests whether a permission is given, not whether it is true: an explicit false hides the
    // price even when the route carries a token.
    if (const auto explicitPermission = explicitPeerPricePermission(page.state().productDetail))
        return *explicitPermission;
    return !page.route().routeShareToken().isEmpty();
}

// Returns a new body with the page as its parent. The references to the state are used only while
// building; the handlers capture the QPointer and copies, because they run long after this call
// has returned.
QWidget *ProductDetailView::build(InventoryOperationPage &page)
{
    using namespace product_detail_view;
    const InventoryOperationState &s = page.state();
    const json::object &detail = s.productDetail;
    const bool inventoryMode = page.route().isInventoryDetailMode();
    const bool other = page.isViewingOtherProductForShare();
    QPointer<InventoryOperationPage> self(&page);

    auto *root = new QWidget(&page);
    root->setObjectName(QStringLiteral("productDetailBody"));
    auto *rootColumn = new QVBoxLayout(root);
    rootColumn->setContentsMargins(0, 0, 0, 0);
    rootColumn->setSpacing(0);
    auto *scroll = new QScrollArea(root);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *outer = new QWidget(scroll);
    outer->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(outer);
    // The column keeps its fixed width, and the equal stretches on both sides hold it in the
    // middle of a wider page.
    content->setFixedWidth(contentWidth);
    outerRow->addStretch(1);
    outerRow->addWidget(content);
    outerRow->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(12);
    scroll->setWidget(outer);
    rootColumn->addWidget(scroll, 1);

    // The skeleton is shown only while there is nothing to display. A reload with a detail already
    // present keeps the old content on screen.
    if (s.loading && detail.empty()) {
        column->addWidget(skeleton(inventoryMode, content));
    } else {
        // The gallery and the picture list below both use this one list, so they show the same
        // pictures in the same order.
        const QStringList images = detailImages(detail, s.failedImageUrls);
        // Gallery.
        auto *gallery = new QWidget(content);
        gallery->setObjectName(QStringLiteral("productDetailGallery"));
        // The gallery has a fixed size and no layout; its children are placed by hand so that the
        // dots can lie over the pictures.
        gallery->setFixedSize(contentWidth, contentWidth * 4 / 3);
        if (images.isEmpty()) {
            auto *empty = emptyImagePanel(gallery->height(), 0, gallery);
            empty->setGeometry(gallery->rect());
        } else {
            auto *pager = new QStackedWidget(gallery);
            pager->setObjectName(QStringLiteral("productDetailPager"));
            pager->setGeometry(gallery->rect());
            for (int i = 0; i < images.size(); ++i) {
                StableProductImageOptions options;
                options.variant = AppQiniuImageVariant::large;
                auto *button = new QPushButton(pager);
                button->setFlat(true);
                button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
                auto *layout = new QVBoxLayout(button);
                layout->setContentsMargins(0, 0, 0, 0);
                QWidget *picture = buildStableProductImage(page, images.at(i), options, button);
                // Lets the press fall through to the button around the picture, which opens the
                // preview.
                picture->setAttribute(Qt::WA_TransparentForMouseEvents);
                layout->addWidget(picture);
                // The list and the index are captured by value, so the preview opens on the tapped
                // picture even if the state's list has changed since.
                QObject::connect(button, &QPushButton::clicked, button, [self, images, i] {
                    if (self)
                        startDetached(showAppImagePreview(self.data(), images, i), QStringLiteral("product preview"));
                });
                pager->addWidget(button);
            }
            // The remembered index can point past the end after a picture has failed and left the
            // list: index 3 with two pictures left shows the first one.
            const int index = s.detailImageIndex < images.size() ? s.detailImageIndex : 0;
            pager->setCurrentIndex(index);
            // A single picture needs no dots.
            if (images.size() >= 2) {
                auto *dots = new QWidget(gallery);
                dots->setObjectName(QStringLiteral("productDetailDots"));
                auto *dotRow = new QHBoxLayout(dots);
                dotRow->setContentsMargins(0, 0, 0, 0);
                dotRow->setSpacing(6);
                for (int i = 0; i < images.size(); ++i) {
                    auto *dot = new QPushButton(dots);
                    dot->setObjectName(QStringLiteral("productDetailDot"));
                    dot->setFixedSize(6, 6);
                    dot->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 3px; background: %1; }")
                                           .arg(i == index ? QStringLiteral("rgba(255,255,255,255)")
                                                           : QStringLiteral("rgba(255,255,255,115)")));
                    QObject::connect(dot, &QPushButton::clicked, dot, [self, i] {
                        // The tap changes only the state, not this pager. The pager and the
                        // colours of the dots take the index when the body is built.
                        if (self)
                            self->state().update([&] { self->state().detailImageIndex = i; });
                    });
                    dotRow->addWidget(dot);
                }
                // The size must be settled before the move, which centres by it. Three dots of 6
                // px with 6 px gaps are 30 px wide and land at x 205, y 566.
                dots->adjustSize();
                dots->move((contentWidth - dots->width()) / 2, gallery->height() - 14 - dots->height());
                dots->raise();
            }
        }
        column->addWidget(gallery);

        // Name, prices and specifications.
        QWidget *info = card(content, QStringLiteral("productDetailInfoCard"));
        auto *infoColumn = new QVBoxLayout(info);
        infoColumn->setContentsMargins(14, 14, 14, 14);
        infoColumn->setSpacing(10);
        // Either sign is enough: a product type of "new" or the for_new_phone flag set to 1. The
        // result decides the badge beside the name, the source of the specifications and the
        // guarantee panel.
        const bool newPhone = firstNonEmptyText(detail, {"product_type", "type"}, EmptyTexts::blankOrNull)
                                  == QLatin1String("new")
                              || flagInt(detail.if_contains("for_new_phone")) == 1;
        auto *headRow = new QHBoxLayout;
        auto *nameColumn = new QVBoxLayout;
        nameColumn->addWidget(label(getProductDetailDisplayName(detail),
                                    QStringLiteral("font-size: 17px; font-weight: 600; color: #222222;"), info,
                                    QStringLiteral("productDetailName")));
        if (newPhone) {
            auto *badge = label(QStringLiteral("全新正品"), QStringLiteral("background: #E8F8EE; color: #1F9D55; font-size: 11px; "
                                                                      "border-radius: 4px; padding: 2px 6px;"),
                                info);
            badge->setWordWrap(false);
            nameColumn->addWidget(badge, 0, Qt::AlignLeft);
        }
        headRow->addLayout(nameColumn, 1);
        auto *priceColumn = new QVBoxLayout;
        // The wholesale price is the last resort for the main price, after the retail, sale and
        // plain price. If all four are blank, 0.00 is shown.
        QString price = firstNonEmptyText(detail, {"retail_price", "sale_price", "price", "wholesale_price"},
                                          EmptyTexts::blankOrNull);
        if (price.isEmpty())
            price = QStringLiteral("0.00");
        // One left-to-right run in every language: on a right-to-left page the sign stays in front of the price.
        auto *priceText = new QLabel(QStringLiteral("\u2066<span style='font-size:12px'>￥</span><span style='font-size:22px;"
                                                    "font-weight:700'>%1</span>\u2069")
                                         .arg(price.toHtmlEscaped()),
                                     info);
        priceText->setObjectName(QStringLiteral("productDetailPrice"));
        priceText->setTextFormat(Qt::RichText);
        priceText->setStyleSheet(QStringLiteral("color: #E53935;"));
        priceColumn->addWidget(priceText, 0, Qt::AlignRight);
        // The wholesale price also stands in for a missing transfer price, so one value can appear
        // in both places.
        const QString peer = firstNonEmptyText(detail, {"transfer_price", "transfer", "wholesale_price"},
                                               EmptyTexts::blankOrNull);
        const auto peerNumber = parseDoubleText(peer);
        // The line appears only for a viewer who may see it and a price that reads as a number
        // above zero, so "0" or a plain word shows nothing. The number serves this test alone; the
        // label shows the original text.
        if (canViewProductDetailPeerPrice(page) && peerNumber && *peerNumber > 0) {
            auto *peerLine = new QWidget(info);
            peerLine->setObjectName(QStringLiteral("productDetailPeerPrice"));
            auto *peerRow = new QHBoxLayout(peerLine);
            peerRow->setContentsMargins(0, 0, 0, 0);
            peerRow->setSpacing(0);
            for (const QString &part : {QStringLiteral("同行价："), QStringLiteral("￥") + peer}) {
                auto *piece = label(part, QStringLiteral("font-size: 12px; color: #888888;"), peerLine);
                piece->setWordWrap(false);
                peerRow->addWidget(piece);
            }
            priceColumn->addWidget(peerLine, 0, Qt::AlignRight);
        }
        headRow->addLayout(priceColumn);
        infoColumn->addLayout(headRow);

        QList<DetailSpecRow> badges;
        QString heading;
        // A new phone lists storage, colour and stock in that order and skips blank ones; its
        // heading is set even if no badge follows. Other products use detailSpecs and get a
        // heading only when there is something to list.
        if (newPhone) {
            heading = QStringLiteral("商品规格");
            const QString storage = firstNonEmptyText(detail, {"storage"}, EmptyTexts::blankOrNull);
            const QString color = firstNonEmptyText(detail, {"color"}, EmptyTexts::blankOrNull);
            const QString quantity = firstNonEmptyText(detail, {"quantity"}, EmptyTexts::blankOrNull);
            if (!storage.isEmpty())
                badges.append({QStringLiteral("存储"), storage});
            if (!color.isEmpty())
                badges.append({QStringLiteral("颜色"), color});
            if (!quantity.isEmpty())
                badges.append({QStringLiteral("库存"), composeSentence(QStringLiteral("sentence.unitsTai"), QStringLiteral("{count}台"),
                                                                    {{.name = QStringLiteral("count"), .text = quantity}})});
        } else {
            badges = detailSpecs(detail);
            if (!badges.isEmpty())
                heading = QStringLiteral("商品信息");
        }
        if (!heading.isEmpty()) {
            infoColumn->addWidget(label(heading, QStringLiteral("font-size: 14px; font-weight: 600; color: #333333;"), info));
            auto *grid = new QGridLayout;
            grid->setSpacing(4);
            // Fills rows of three from the left: with five badges the last has index 4 and goes to
            // row 1, column 1.
            for (int i = 0; i < badges.size(); ++i)
                grid->addWidget(specBadge(badges.at(i).first, badges.at(i).second, info), i / 3, i % 3);
            // Equal stretch gives the three columns the same share of the width, whatever the
            // length of their texts.
            for (int c = 0; c < 3; ++c)
                grid->setColumnStretch(c, 1);
            infoColumn->addLayout(grid);
        }
        if (newPhone) {
            auto *chips = new QWidget(info);
            chips->setObjectName(QStringLiteral("productGuaranteePanel"));
            chips->setAttribute(Qt::WA_StyledBackground, true);
            chips->setStyleSheet(QStringLiteral("#productGuaranteePanel { background: #F3FBF5; border-radius: 8px; }"));
            auto *chipRow = new QHBoxLayout(chips);
            chipRow->setContentsMargins(10, 8, 10, 8);
            // A stretch before each chip and one after the last spread the three chips with equal
            // gaps. The texts are UTF-8 bytes, hence fromUtf8.
            for (const char *text : {"全新未拆封", "官方正品", "品质保障"}) {
                chipRow->addStretch(1);
                chipRow->addWidget(guaranteeChip(QString::fromUtf8(text), chips));
            }
            chipRow->addStretch(1);
            infoColumn->addWidget(chips);
        }
        column->addWidget(info);

        // Inventory mode shows the stock fields, cost price included, in place of the store card.
        if (inventoryMode) {
            column->addWidget(inventoryCard(detail, content));
        } else {
            // Store card.
            const json::object user = AppStorage::userInfo().value_or(json::object());
            const QString storeName =
                firstNonEmptyText({firstNonEmptyText(s.storeInfo, {"name"}, EmptyTexts::blankOrNull), s.storeName},
                                  EmptyTexts::blankOrNull);
            // The signed-in user's nickname and avatar fill gaps only for the viewer's own
            // product. On another owner's product they would present the viewer as the shop's
            // manager, so an empty text is passed there.
            const QString ownerName = firstNonEmptyText(
                {s.ownerName,
                 other ? QString() : firstNonEmptyText(user, {"nickname", "username"}, EmptyTexts::blankOrNull),
                 QStringLiteral("店长")},
                EmptyTexts::blankOrNull);
            const QString avatar = AppImageUrl::resolveMediaUrl(
                firstNonEmptyText({s.ownerAvatar,
                                   other ? QString() : firstNonEmptyText(user, {"avatar"}, EmptyTexts::blankOrNull)},
                                  EmptyTexts::blankOrNull));
            const QString storefront = AppImageUrl::resolveMediaUrl(
                firstNonEmptyText(s.storeInfo, {"storefront"}, EmptyTexts::blankOrNull));
            auto *store = new QPushButton(content);
            store->setObjectName(QStringLiteral("productDetailStoreCard"));
            store->setCursor(Qt::PointingHandCursor);
            store->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 12px; }"));
            store->setMinimumHeight(84);
            auto *storeRow = new QHBoxLayout(store);
            storeRow->setContentsMargins(14, 12, 14, 12);
            storeRow->setSpacing(12);
            // The storefront picture comes first and the owner's avatar replaces it when it is
            // missing or has failed. The next test covers the avatar too, so a card with neither
            // gets the store icon.
            const QString face = !storefront.isEmpty() && !s.failedImageUrls.contains(storefront) ? storefront : avatar;
            QWidget *avatarBox = nullptr;
            if (!face.isEmpty() && !s.failedImageUrls.contains(face)) {
                StableProductImageOptions options;
                // Half of the 60 px box set below, which makes the picture a circle. The icon's
                // style uses the same radius.
                options.borderRadius = 30;
                options.background = QColor(0xF0, 0xF1, 0xF3);
                options.cacheWidth = 120;
                options.cacheHeight = 120;
                avatarBox = buildStableProductImage(page, face, options, store);
            } else {
                auto *placeholder = new QLabel(store);
                placeholder->setObjectName(QStringLiteral("storeAvatarPlaceholder"));
                placeholder->setAlignment(Qt::AlignCenter);
                placeholder->setPixmap(appIcon(QStringLiteral("store"), QColor(0x99, 0x99, 0x99)).pixmap(24, 24));
                placeholder->setStyleSheet(QStringLiteral("background: #F0F1F3; border-radius: 30px;"));
                avatarBox = placeholder;
            }
            avatarBox->setFixedSize(60, 60);
            // Presses on the picture belong to the card's button, which opens the shop.
            avatarBox->setAttribute(Qt::WA_TransparentForMouseEvents);
            storeRow->addWidget(avatarBox);
            auto *storeTexts = new QVBoxLayout;
            auto *nameText = label(storeName.isEmpty() ? QStringLiteral("未设置门店名称") : storeName,
                                   storeName.isEmpty() ? QStringLiteral("font-size: 15px; color: #999999;")
                                                       : QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"),
                                   store, QStringLiteral("productDetailStoreName"));
            // Only a real name is passed to setShopText; the notice for a missing name stays an
            // ordinary label text.
            if (!storeName.isEmpty())
                nameText->setShopText(storeName);
            nameText->setWordWrap(false);
            storeTexts->addWidget(nameText);
            auto *ownerRow = new QHBoxLayout;
            ownerRow->setSpacing(0);
            auto *ownerTitle = label(QStringLiteral("店长："), QStringLiteral("font-size: 12px; color: #888888;"), store);
            ownerTitle->setWordWrap(false);
            ownerRow->addWidget(ownerTitle);
            auto *ownerText = label(ownerName, QStringLiteral("font-size: 12px; color: #888888;"), store);
            // The comparison tells a real name from the fallback chosen above, so an owner whose
            // name is exactly that word is handled like the fallback.
            if (ownerName != QStringLiteral("店长"))
                ownerText->setShopText(ownerName);
            ownerText->setWordWrap(false);
            ownerRow->addWidget(ownerText);
            ownerRow->addStretch(1);
            storeTexts->addLayout(ownerRow);
            storeRow->addLayout(storeTexts, 1);
            auto *chevron = new QLabel(store);
            chevron->setPixmap(appIcon(QStringLiteral("arrow_forward"), QColor(0xBB, 0xBB, 0xBB)).pixmap(16, 16));
            storeRow->addWidget(chevron);
            // Must come after all children are added, as it reaches only those that exist now.
            // They cover most of the button and would otherwise be in the way of its clicks.
            for (QWidget *child : store->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            QObject::connect(store, &QPushButton::clicked, store, [self] {
                if (self)
                    ProductDetailSharing::openProductShopHome(*self);
            });
            column->addWidget(store);
        }

        // Pictures.
        QWidget *pictures = card(content, QStringLiteral("productDetailPictures"));
        auto *pictureColumn = new QVBoxLayout(pictures);
        pictureColumn->setContentsMargins(12, 12, 12, 12);
        pictureColumn->setSpacing(8);
        // The card and its heading are added even when there are no pictures to list.
        pictureColumn->addWidget(label(inventoryMode ? QStringLiteral("商品图片") : QStringLiteral("商品详情"),
                                       QStringLiteral("font-size: 15px; font-weight: 600; color: #222222;"), pictures));
        for (int i = 0; i < images.size(); ++i) {
            StableProductImageOptions options;
            // The same variant as in the gallery gives the same cache key, so both places share
            // one cache entry for a picture.
            options.variant = AppQiniuImageVariant::large;
            options.fit = AppImageFit::fitWidth;
            options.borderRadius = 6;
            QWidget *picture = buildStableProductImage(page, images.at(i), options, pictures);
            // The 440 px column less the card's 12 px margins on both sides gives 416, so each
            // picture gets a square area as wide as the card's inside.
            picture->setFixedHeight(contentWidth - 24);
            pictureColumn->addWidget(picture);
        }
        column->addWidget(pictures);
    }
    // Stands outside the branch above, so a message can show under the skeleton as well as under
    // the content.
    if (!s.inlineMessage.isEmpty())
        column->addWidget(InventoryOperationPage::messageCard(s.inlineMessage, content));
    column->addStretch(1);

    // The dock sits in the root column below the scroll area, so it stays in place while the
    // content scrolls. Inventory mode has none.
    if (!inventoryMode) {
        auto *dock = new QWidget(root);
        dock->setObjectName(QStringLiteral("productDetailActions"));
        dock->setAttribute(Qt::WA_StyledBackground, true);
        dock->setStyleSheet(QStringLiteral("#productDetailActions { background: white; border-top: 1px solid #EEEEEE; }"));
        auto *dockRow = new QHBoxLayout(dock);
        dockRow->setContentsMargins(12, 8, 12, 8);
        dockRow->setSpacing(10);
        dockRow->addStretch(1);
        // One entry of the dock: icon, caption, object name and what a tap does with the page.
        struct Action {
            const char *icon;
            const char *text;
            const char *name;
            std::function<void(InventoryOperationPage &)> run;
        };
        // The download, QR and phone entries start coroutines that run on after the tap. Each of
        // them puts the page pointer into a QPointer before its first wait, so passing the plain
        // address is enough here.
        const QList<Action> actions = {
            {"store", "首页", "productActionHome", [](InventoryOperationPage &p) { ProductDetailSharing::openProductShopHome(p); }},
            {"sync", "分享", "productActionShare", [](InventoryOperationPage &p) { ProductDetailSharing::showProductShareOptions(p); }},
            {"download", "下载", "productActionDownload",
             [](InventoryOperationPage &p) { startDetached(ProductDetailSharing::openProductDownloadPage(&p), QStringLiteral("product download")); }},
            {"qr_code", "微信", "productActionWechat",
             [](InventoryOperationPage &p) { startDetached(ProductDetailSharing::showProductWechatQr(&p), QStringLiteral("store qr")); }},
            {"phone", "电话", "productActionPhone",
             [](InventoryOperationPage &p) { startDetached(ProductDetailSharing::callProductStorePhone(&p), QStringLiteral("store phone")); }},
        };
        for (const Action &action : actions) {
            QPushButton *button = actionButton(QString::fromLatin1(action.icon), QString::fromUtf8(action.text),
                                               QString::fromLatin1(action.name), dock);
            // Five buttons of 80 px and four gaps of 10 px add up to the 440 px of the content. A
            // sixth button would need both the 40 and the 5 changed.
            button->setFixedWidth((contentWidth - 40) / 5);
            for (QWidget *child : button->findChildren<QWidget *>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Copied, because the list of actions ends with this call while the connection lives
            // as long as the button.
            const auto run = action.run;
            QObject::connect(button, &QPushButton::clicked, button, [self, run] {
                if (self)
                    run(*self);
            });
            dockRow->addWidget(button);
        }
        dockRow->addStretch(1);
        rootColumn->addWidget(dock);
    }

    // Added in both modes and also beside the skeleton, so the page can be left before its data
    // arrives. It is in no layout, hence the fixed size and the position set by hand.
    auto *back = new QPushButton(root);
    back->setObjectName(QStringLiteral("productDetailBack"));
    back->setFixedSize(36, 36);
    back->setIcon(appIcon(QStringLiteral("arrow_back"), Qt::white));
    back->setCursor(Qt::PointingHandCursor);
    back->setStyleSheet(QStringLiteral("QPushButton { background: rgba(0,0,0,90); border: none; border-radius: 18px; }"));
    back->move(10, 8);
    back->raise();
    QObject::connect(back, &QPushButton::clicked, back, [self] {
        if (self)
            ProductDetailSharing::handleProductDetailBackTap(*self);
    });
    AppPageBack::markBackControl(back);
    // The back button stays over the list as the body resizes.
    QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, back, [back] { back->raise(); });
    return root;
}
