/*
 * Shows the sale drawer over a page's stock list and posts the sale of one unit. The page state
 * holds the unit, the typed values and the open flag; open() and close() change it, then sync()
 * builds the drawer widget on first use and has it redraw from that state. Both also advance an
 * opening counter, which pickCustomer() and submit() note before they wait, so that a late answer
 * does not touch a drawer that has since been closed or reopened. The pointer, lift and text rules
 * at the top work on their arguments alone, without widgets.
 */
#include "features/inventory/new_phone/new_phone_sale_drawer.h"

#include "core/network/api_client.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_bottom_slide_transition.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_keyboard.h"
#include "core/widgets/app_keyboard_lift.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/new_phone/new_phone_list.h"
#include "features/inventory/new_phone/new_phone_stock_model.h"
#include "features/inventory/operation/inventory_identity.h"
#include "features/inventory/operation/inventory_operation_page.h"
#include "features/inventory/operation/inventory_operation_state.h"
#include "features/inventory/operation/inventory_record_rules.h"
#include "features/inventory/sales/sale_mode_widgets.h"
#include "features/inventory/sales/sale_request_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLineF>
#include <QMap>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace NewPhoneDrawerRules {

// Four fifths of the screen height, held between 320 and 560: 600 gives 480, 1080 gives 864 and so
// 560, 300 gives 240 and so 320. place() limits the result again to the height of the layer.
int maxDrawerHeight(int screenHeight)
{
    return std::clamp(int(std::floor(screenHeight * 0.8)), 320, 560);
}

// Each field counts with a margin of 8 on every side, so a near miss is still a touch on it. Left
// and top edges are inside, right and bottom are not: a field from x 100 to 200 takes 92 but not
// 208. An empty list gives false.
bool insideAnyField(const QPointF &point, const QList<QRectF> &fieldRects)
{
    for (const QRectF &rect : fieldRects) {
        const QRectF grown = rect.adjusted(-8, -8, 8, 8);
        if (point.x() >= grown.left() && point.x() < grown.right() && point.y() >= grown.top()
            && point.y() < grown.bottom())
            return true;
    }
    return false;
}

// The share of the keyboard inset to lift by when the field's rectangle is not known; a key not
// listed here gets 0.3.
double liftRatio(const QString &fieldKey)
{
    if (fieldKey == u"salePrice"_s)
        return 0.24;
    if (fieldKey == u"extraCost"_s)
        return 0.4;
    if (fieldKey == u"extraCostDescription"_s || fieldKey == u"saleRemark"_s)
        return 0.56;
    return 0.3;
}

namespace {
bool farFrom(const QPointF &a, const QPointF &b)
{
    // A distance of exactly 14 is still a tap. The move branch of eventFilter() holds the same 14,
    // so the two must change together.
    return QLineF(a, b).length() > 14.0;
}
} // namespace

// Decides on release. A drag dismisses the keyboard wherever it ends, unless that was already
// done; a tap dismisses it only when it lands off the fields.
bool blankPointerUpDismisses(const std::optional<QPointF> &down, bool moved, const QPointF &up, bool keyboardOpen,
                             bool onField, bool alreadyDismissed)
{
    // `down` is empty when no press was seen; then only `moved` can make this a drag.
    const bool dragged = moved || (down && farFrom(*down, up));
    if (!keyboardOpen)
        return false;
    return dragged ? !alreadyDismissed : !onField;
}

// True only for the first far move of a gesture, since the caller sets `moved` right after asking.
bool pointerMoveDismisses(const std::optional<QPointF> &down, bool moved, const QPointF &at, bool keyboardOpen)
{
    return down && farFrom(*down, at) && !moved && keyboardOpen;
}

// How far to raise the drawer above the keyboard. Without a measured rectangle the ratio decides:
// an inset of 300 with the extra-cost field gives 0.4 * 300 = 120.
double keyboardLift(bool open, double inset, bool dismissed, std::optional<QRectF> fieldRect, const QString &fieldKey,
                    double currentLift, double screenHeight)
{
    if (!open || inset <= 0 || dismissed)
        return 0;
    if (!fieldRect)
        return liftRatio(fieldKey) * inset;
    // The field is measured where it now stands, already raised, so the current lift has to go
    // into the sum as well.
    return appKeyboardLiftForRect(*fieldRect, currentLift, 14, inset, screenHeight);
}

// Zero counts as a gain and gets the plus. A loss gets no prefix here, so its sign comes from the
// number formatter and stands after the ￥.
QString profitText(double profit)
{
    return (profit >= 0 ? u"+"_s : QString()) + u"￥"_s + inventory_operation::formatCompactNumber(profit);
}

} // namespace NewPhoneDrawerRules

namespace {
namespace new_phone_sale_drawer {


// One picker for the whole process, not one per page. pickCustomer() does nothing while it is
// empty.
PickCustomer &pickCustomerFunction()
{
    static PickCustomer pick;
    return pick;
}

// Text that does not parse counts as 0, so an empty price fails the check in submit() and an empty
// extra cost takes nothing off the profit.
double amountOf(const InventoryTextValue *value)
{
    return inventory_operation::parseDoubleText(value->text()).value_or(0.0);
}

// The unit's own brand and model come first, and the page's values fill in for blank ones. The
// outer trim removes the space the join leaves when one of the two is missing.
QString unitTitle(const InventoryOperationState &s, const json::object &item)
{
    return QStringList{firstNonEmptyText(
                           {firstNonEmptyText(item, {"brand"}, EmptyTexts::blankOrNull), s.newPhoneBrand.trimmed()}),
                       firstNonEmptyText({firstNonEmptyText(item, {"model", "category_name"}, EmptyTexts::blankOrNull),
                                          s.newPhoneModel.trimmed()})}
        .join(u' ')
        .trimmed();
}

// The mask over the list and the panel that slides up from the bottom; one per page, above its body.
class DrawerLayer : public QWidget
{
public:
    explicit DrawerLayer(InventoryOperationPage &page);

    void refresh();
    void place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Accepting the press keeps it from going on to the page below, and lets this widget receive
    // the release that closes the drawer.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *row(const QString &label, QWidget *child, bool required, bool divider, const QString &name);
    QLineEdit *field(const QString &key, InventoryTextValue *value, const QString &hint, bool number);
    void updateFigures();
    QList<QRectF> fieldRects() const;
    bool keyboardOpen() const { return false; } // the desktop has no on-screen keyboard: its inset is 0
    void dismissKeyboard();
    void setMask(bool shown);

    void refreshPicture(const json::object &item);

    QPointer<InventoryOperationPage> m_page;
    QVariantAnimation *m_maskAnimation;
    // The opacity drawn last, from 0 to 0.5; setMask() starts from it.
    double m_maskAlpha = 0;
    AppBottomSlideTransition *m_slide = nullptr;
    QWidget *m_panel = nullptr;
    Text *m_title = nullptr, *m_unitTitle = nullptr, *m_unitSpec = nullptr, *m_unitCode = nullptr,
         *m_unitCost = nullptr, *m_customer = nullptr, *m_profit = nullptr;
    QWidget *m_extraNoteRow = nullptr, *m_message = nullptr;
    QHBoxLayout *m_unitRow = nullptr;
    QPointer<QWidget> m_picture;
    // The address the current picture was built for, so that refreshPicture() can tell when
    // nothing changed.
    QString m_pictureUrl;
    Text *m_messageText = nullptr;
    QPushButton *m_cancel = nullptr, *m_submit = nullptr;
    // The inputs by their "drawerField" key, used for hit tests, hints and the first focus.
    QMap<QString, QLineEdit *> m_fields;
    // The open state drawn last. refresh() compares it with the page state to find an opening or a
    // closing.
    bool m_shown = false;
};

DrawerLayer::DrawerLayer(InventoryOperationPage &page)
    : QWidget(&page), m_page(&page), m_maskAnimation(new QVariantAnimation(this))
{
    setObjectName(u"newPhoneDrawerLayer"_s);
    // The drawer starts closed, and a closed layer still covers the list, so clicks have to pass
    // through it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    connect(m_maskAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_maskAlpha = value.toDouble();
        // The style sheet takes the alpha as 0 to 255: the full mask of 0.5 becomes int(127.5) =
        // 127.
        setStyleSheet(u"#newPhoneDrawerLayer { background: rgba(0, 0, 0, %1); }"_s.arg(int(m_maskAlpha * 255)));
    });
    // A QWidget subclass does not paint a style sheet background without this attribute, and the
    // mask would stay invisible.
    setAttribute(Qt::WA_StyledBackground, true);
    InventoryOperationState &s = page.state();

    m_panel = new QFrame;
    m_panel->setObjectName(u"newPhoneDrawerPanel"_s);
    m_panel->setStyleSheet(u"#newPhoneDrawerPanel { background: #FFFFFF; border-top-left-radius: 12px;"
                           " border-top-right-radius: 12px; }"_s);
    auto *column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(m_panel);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 12, 12, 12);
    m_title = new Text(u"商品出库"_s, header);
    m_title->setStyleSheet(u"font-size: 16px; font-weight: 700; color: #222222;"_s);
    headerRow->addWidget(m_title, 1);
    auto *closeMark = new QToolButton(header);
    closeMark->setObjectName(u"newPhoneDrawerClose"_s);
    closeMark->setIcon(appIcon(u"close"_s));
    closeMark->setAutoRaise(true);
    connect(closeMark, &QToolButton::clicked, this, [this] {
        if (m_page)
            NewPhoneSaleDrawer::close(*m_page);
    });
    headerRow->addWidget(closeMark);
    header->setStyleSheet(u"border-bottom: 1px solid #EEEEEE;"_s);
    column->addWidget(header);

    auto *body = new QWidget(m_panel);
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(16, 10, 16, 10);
    rows->setSpacing(4);
    auto *unitCard = new QFrame(body);
    unitCard->setObjectName(u"newPhoneDrawerUnit"_s);
    unitCard->setStyleSheet(u"#newPhoneDrawerUnit { background: #FFF9E6; border-radius: 8px; }"_s);
    // Kept as a member because refreshPicture() later inserts the picture at index 0, left of the
    // text column.
    m_unitRow = new QHBoxLayout(unitCard);
    m_unitRow->setContentsMargins(12, 8, 12, 8);
    m_unitRow->setSpacing(10);
    auto *unitColumn = new QVBoxLayout;
    m_unitRow->addLayout(unitColumn, 1);
    m_unitTitle = new Text(unitCard);
    m_unitTitle->setObjectName(u"newPhoneDrawerUnitTitle"_s);
    m_unitTitle->setStyleSheet(u"font-size: 14px; font-weight: 700; color: #222222;"_s);
    m_unitSpec = new Text(unitCard);
    m_unitCode = new Text(unitCard);
    m_unitCode->setObjectName(u"newPhoneDrawerUnitCode"_s);
    m_unitCost = new Text(unitCard);
    m_unitCost->setObjectName(u"newPhoneDrawerUnitCost"_s);
    for (Text *line : {m_unitTitle, m_unitSpec, m_unitCode, m_unitCost}) {
        if (line != m_unitTitle)
            line->setStyleSheet(u"font-size: 12px; color: #666666;"_s);
        unitColumn->addWidget(line);
    }
    rows->addWidget(unitCard);
    rows->addWidget(row(u"售价"_s, field(u"salePrice"_s, s.salePrice, u"请输入出售价格"_s, true), true, true, {}));
    rows->addWidget(row(u"其他费用"_s, field(u"extraCost"_s, s.extraCost, u"如：运费、手续费等"_s, true), false, true, {}));
    // The row is kept so that updateFigures() can hide it while there is no extra cost to explain.
    m_extraNoteRow = row(u"费用说明"_s, field(u"extraCostDescription"_s, s.extraCostDescription, u"请说明其他费用内容"_s, false),
                         false, true, u"newPhoneDrawerExtraNoteRow"_s);
    rows->addWidget(m_extraNoteRow);
    m_customer = new Text(body);
    m_customer->setObjectName(u"newPhoneDrawerCustomer"_s);
    m_customer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *customerButton = new QPushButton(body);
    customerButton->setObjectName(u"newPhoneDrawerCustomerRow"_s);
    customerButton->setFlat(true);
    customerButton->setCursor(Qt::PointingHandCursor);
    auto *customerRow = new QHBoxLayout(customerButton);
    customerRow->setContentsMargins(0, 0, 0, 0);
    customerRow->addWidget(m_customer, 1);
    customerRow->addWidget(new Text(u"›"_s, customerButton));
    customerButton->setMinimumHeight(36);
    connect(customerButton, &QPushButton::clicked, this, [this] {
        // A slot cannot wait for a coroutine, so the pick runs detached and the click returns at
        // once.
        startDetached(NewPhoneSaleDrawer::pickCustomer(m_page), u"new-phone drawer customer"_s);
    });
    rows->addWidget(row(u"渠道"_s, customerButton, false, true, {}));
    rows->addWidget(row(u"备注"_s, field(u"saleRemark"_s, s.saleRemark, u"填写备注信息"_s, false), false, false, {}));
    m_profit = new Text(body);
    m_profit->setObjectName(u"newPhoneDrawerProfit"_s);
    m_profit->setAlignment(Qt::AlignRight);
    rows->addWidget(m_profit);
    m_message = new QFrame(body);
    m_message->setObjectName(u"newPhoneDrawerMessage"_s);
    m_message->setStyleSheet(u"#newPhoneDrawerMessage { background: #FFF3E0; border-radius: 8px; }"_s);
    auto *messageRow = new QVBoxLayout(m_message);
    m_messageText = new Text(m_message);
    m_messageText->setWordWrap(true);
    m_messageText->setStyleSheet(u"font-size: 12px; color: #8D5A00;"_s);
    messageRow->addWidget(m_messageText);
    rows->addWidget(m_message);
    rows->addStretch(1);
    column->addWidget(body, 1);

    auto *footer = new QWidget(m_panel);
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 8, 16, 12);
    m_cancel = new QPushButton(page.literal(u"取消"_s), footer);
    m_cancel->setObjectName(u"newPhoneDrawerCancel"_s);
    m_cancel->setMinimumHeight(40);
    m_cancel->setStyleSheet(u"QPushButton { background: #F1F2F4; color: #333333; border: none; border-radius: 20px; }"_s);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_page)
            NewPhoneSaleDrawer::close(*m_page);
    });
    m_submit = new QPushButton(page.literal(u"确认出库"_s), footer);
    m_submit->setObjectName(u"newPhoneDrawerSubmit"_s);
    m_submit->setMinimumHeight(40);
    m_submit->setStyleSheet(u"QPushButton { background: #FF9F0A; color: #FFFFFF; border: none; border-radius: 20px;"
                            " font-weight: 700; } QPushButton:disabled { background: #FFD8A6; }"_s);
    connect(m_submit, &QPushButton::clicked, this, [this] {
        startDetached(NewPhoneSaleDrawer::submit(m_page), u"new-phone sale"_s);
    });
    footerRow->addWidget(m_cancel, 1);
    footerRow->addWidget(m_submit, 2);
    column->addWidget(footer);

    // Mouse events that a child accepts do not reach the panel, so each child is watched as well.
    // This has to follow the building of all rows: findChildren() sees only the widgets that exist
    // by now.
    m_panel->installEventFilter(this);
    for (QWidget *child : m_panel->findChildren<QWidget *>())
        child->installEventFilter(this);

    m_slide = new AppBottomSlideTransition(m_panel, false, this);
    // Only these two inputs feed the profit, the submit button and the note row, so they alone
    // trigger the recalculation.
    for (InventoryTextValue *value : {s.salePrice, s.extraCost})
        connect(value, &InventoryTextValue::textChanged, this, [this] { updateFigures(); });
    // The layer is no part of a layout; it follows the page's size by watching its resize events.
    page.installEventFilter(this);
}

// Puts a caption before `child` and moves the child into the new box. The child needs a parent
// beforehand, because the box is first created under that parent.
QWidget *DrawerLayer::row(const QString &label, QWidget *child, bool required, bool divider, const QString &name)
{
    auto *box = new QWidget(child->parentWidget());
    if (!name.isEmpty())
        box->setObjectName(name);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 4, 0, 4);
    auto *caption = new Text(TextSpan{label, required ? QList<TextSpan>{TextSpan{u" *"_s, {}, QColor(0xE7, 0x4C, 0x3C)}}
                                                      : QList<TextSpan>{}},
                             box);
    caption->setMinimumWidth(70);
    caption->setStyleSheet(u"font-size: 14px; color: #333333;"_s);
    line->addWidget(caption);
    child->setParent(box);
    line->addWidget(child, 1);
    if (divider)
        box->setStyleSheet(u"border-bottom: 1px solid #F2F2F2;"_s);
    return box;
}

// Makes one input bound to a value of the page state, and files it under `key`. Call it once per
// key: a second call would replace the entry in the map.
QLineEdit *DrawerLayer::field(const QString &key, InventoryTextValue *value, const QString &hint, bool number)
{
    auto *edit = new QLineEdit(m_panel);
    edit->setObjectName(u"newPhoneDrawerField_"_s + key);
    // eventFilter() reads this property to learn which field was pressed; a line edit without it
    // is ignored there.
    edit->setProperty("drawerField", key);
    edit->setFrame(false);
    edit->setAlignment(Qt::AlignRight);
    // The hint is kept untranslated so that updateFigures() can translate it anew at each refresh.
    edit->setProperty("hint", hint);
    edit->setPlaceholderText(m_page ? m_page->literal(hint) : hint);
    edit->setStyleSheet(u"font-size: 14px; border: none; background: transparent;"_s);
    if (number)
        AppNumberField::makeMoney(edit);
    bindLineEdit(edit, value);
    m_fields.insert(key, edit);
    return edit;
}

// Global coordinates, because eventFilter() tests them against the global position of the mouse.
// Hidden inputs, such as the note while there is no extra cost, are left out so that their old
// place does not count as a field.
QList<QRectF> DrawerLayer::fieldRects() const
{
    QList<QRectF> rects;
    for (const QLineEdit *edit : m_fields) {
        if (edit->isVisible())
            rects.append(QRectF(edit->mapToGlobal(QPoint(0, 0)), QSizeF(edit->size())));
    }
    return rects;
}

void DrawerLayer::dismissKeyboard()
{
    if (!m_page)
        return;
    // Remembered so that the end of the same drag does not dismiss a second time; a press on a
    // field clears it again.
    m_page->state().keyboardDismissed = true;
    AppKeyboardLift::set(0);
    AppKeyboard::dismissNow(m_page);
}

// Only observes: every path returns false, so buttons and inputs still get their events. It tracks
// one gesture from press to release in the stock model and hands the decisions to
// NewPhoneDrawerRules.
bool DrawerLayer::eventFilter(QObject *watched, QEvent *event)
{
    // The page itself (watched for its size) is compared as a plain object: it may be in its destructor.
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    if (!m_page)
        return false;
    NewPhoneStockModel &model = NewPhoneStockModel::of(*m_page);
    InventoryOperationState &s = m_page->state();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        model.pointerDown = static_cast<QMouseEvent *>(event)->globalPosition();
        model.pointerMoved = false;
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            const QString key = edit->property("drawerField").toString();
            if (!key.isEmpty()) {
                s.focusedDrawerField = key;
                s.keyboardDismissed = false;
            }
        }
        break;
    }
    case QEvent::MouseMove: {
        const QPointF at = static_cast<QMouseEvent *>(event)->globalPosition();
        if (model.pointerDown && QLineF(*model.pointerDown, at).length() > 14.0) {
            if (NewPhoneDrawerRules::pointerMoveDismisses(model.pointerDown, model.pointerMoved, at, keyboardOpen()))
                dismissKeyboard();
            // Set after the rule was asked, since the rule answers false once `moved` is true.
            model.pointerMoved = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const QPointF up = static_cast<QMouseEvent *>(event)->globalPosition();
        // Has to run before the reset below, because it needs the press point and the moved flag
        // of this gesture.
        const bool dismiss = NewPhoneDrawerRules::blankPointerUpDismisses(
            model.pointerDown, model.pointerMoved, up, keyboardOpen(),
            NewPhoneDrawerRules::insideAnyField(up, fieldRects()), s.keyboardDismissed);
        model.pointerDown.reset();
        model.pointerMoved = false;
        if (dismiss)
            dismissKeyboard();
        break;
    }
    default:
        break;
    }
    return false;
}

// Releases that the panel's widgets ignore travel up to this layer too, hence the test against the
// panel's rectangle; without it a click on an empty part of the panel would close the drawer.
void DrawerLayer::mouseReleaseEvent(QMouseEvent *event)
{
    // A click on the mask (outside the panel): with a keyboard up it only dismisses the keyboard.
    if (m_page && m_shown && !m_slide->geometry().contains(event->position().toPoint())) {
        if (keyboardOpen())
            dismissKeyboard();
        else
            NewPhoneSaleDrawer::close(*m_page);
    }
    QWidget::mouseReleaseEvent(event);
}

// Covers the page below its app bar and pins the panel to the bottom. With a page of 700, a bar of
// 56 and a screen of 900, the layer is 644 high and the panel 560, starting at y = 84 within the
// layer.
void DrawerLayer::place()
{
    const QWidget *page = parentWidget();
    if (!page)
        return;
    int top = 0;
    // QRect::bottom() is the last row inside the bar, so the layer starts one below it. With no
    // visible bar it covers the whole page.
    if (const QWidget *bar = page->findChild<QWidget *>(u"inventoryOperationAppBar"_s); bar && bar->isVisible())
        top = bar->geometry().bottom() + 1;
    // Comes before the panel is placed, since the lines below read the layer's new width and
    // height.
    setGeometry(0, top, page->width(), std::max(0, page->height() - top));
    const QScreen *screen = page->screen();
    const int screenHeight = screen ? screen->availableGeometry().height() : page->height();
    const int height = std::min(NewPhoneDrawerRules::maxDrawerHeight(screenHeight), this->height());
    m_slide->setGeometry(0, this->height() - height, width(), height);
    raise();
}

void DrawerLayer::setMask(bool shown)
{
    // The mask takes duration and curve from the slide's own motion, so both belong to the same
    // movement.
    const AppBottomSlideTransition::Motion motion =
        AppBottomSlideTransition::motion(shown, NewPhoneDrawerRules::isAndroid());
    m_maskAnimation->stop();
    m_maskAnimation->setDuration(motion.durationMs);
    m_maskAnimation->setEasingCurve(motion.curve);
    // Starting from the opacity on screen avoids a jump when the drawer is closed while it is
    // still opening: at 0.2 it fades from 0.2 to 0, not from 0.5.
    m_maskAnimation->setStartValue(m_maskAlpha);
    m_maskAnimation->setEndValue(shown ? 0.5 : 0.0);
    m_maskAnimation->start();
}

// Recalculates what depends on the typed amounts. It runs on each change of price or extra cost
// and at the end of refresh(), so it sets only cheap properties and starts no animation.
void DrawerLayer::updateFigures()
{
    if (!m_page)
        return;
    const InventoryOperationState &s = m_page->state();
    const double price = amountOf(s.salePrice);
    const double extra = amountOf(s.extraCost);
    // A missing or unreadable cost counts as 0, and the preview then shows the price less the
    // extra cost.
    const double cost =
        inventory_operation::parseDoubleText(
            firstNonEmptyText(
                {firstNonEmptyText(s.drawerItem, {"cost_price", "cost"}, EmptyTexts::blankOrNull), u"0"_s}))
            .value_or(0.0);
    // The same price rule as in submit(). `busy` belongs to the page and not to one opening, so a
    // drawer opened during another unit's sale also draws this button disabled.
    m_submit->setEnabled(!s.busy && price > 0);
    m_submit->setText(m_page->literal(s.busy ? u"出库中..."_s : u"确认出库"_s));
    m_cancel->setEnabled(!s.busy);
    m_cancel->setText(m_page->literal(u"取消"_s));
    for (QLineEdit *edit : m_fields)
        edit->setPlaceholderText(m_page->literal(edit->property("hint").toString()));
    m_extraNoteRow->setVisible(extra > 0);
    // The profit would give away the cost, so it needs the same permission as the cost line.
    const bool showProfit = InventoryOperationPage::hasPermission("can_view_cost") && price > 0;
    m_profit->setVisible(showProfit);
    if (showProfit) {
        // A price of 5000 with a cost of 4200 and an extra cost of 50 gives 750, shown in green;
        // zero is green as well, and only a loss is red.
        const double profit = price - cost - extra;
        m_profit->setText(AppScope::t(m_page, u"sentence.profitPreview"_s, u"利润预览 {profit}"_s,
                                      {{u"profit"_s, NewPhoneDrawerRules::profitText(profit)}}));
        m_profit->setStyleSheet(u"font-size: 14px; font-weight: 700; color: %1;"_s.arg(profit >= 0 ? u"#27AE60"_s : u"#E74C3C"_s));
    }
}

// The unit's first picture, 60 x 60, when it has one that has not failed; a click opens the preview of all its
// pictures. A picture that fails is marked so, and the next refresh leaves it out.
void DrawerLayer::refreshPicture(const json::object &item)
{
    const QStringList images = inventory_operation::detailImages(item, m_page->state().failedImageUrls);
    const QString url = images.isEmpty() ? QString() : images.front();
    // Nothing to do when the address is the same and its widget still exists, or none is wanted.
    // This keeps each refresh from loading the picture again and making it flicker.
    if (url == m_pictureUrl && (url.isEmpty() || m_picture))
        return;
    m_pictureUrl = url;
    // The QPointer turns null by itself after the delete, and deleting a null one does nothing.
    delete m_picture;
    if (url.isEmpty())
        return;
    AppNetworkImageOptions options;
    options.fit = AppImageFit::cover;
    options.cacheWidth = 360;
    options.cacheHeight = 360;
    options.cacheNamespace = u"inventory_operation"_s;
    options.borderRadius = 6;
    options.fadeInDurationMs = 150;
    QPointer<InventoryOperationPage> page(m_page);
    // A load can fail late, so the callback holds a guarded page pointer and a copy of the address
    // rather than `this`.
    options.onError = [page, url] {
        if (page)
            page->markProductImageInvalid(url);
    };
    auto *image = new AppNetworkImage(url, options);
    image->setFixedSize(60, 60);
    m_picture = sale_mode_widgets::tapArea(m_unitRow->parentWidget(), image, [page, images] {
        startDetached(NewPhoneList::previewPictures(page, images, 0), u"new-phone drawer preview"_s);
    }, u"newPhoneDrawerPicture"_s);
    m_picture->setFixedSize(60, 60);
    // The constructor put its filter only on the children of that time; a picture made later needs
    // its own.
    m_picture->installEventFilter(this);
    m_unitRow->insertWidget(0, m_picture, 0, Qt::AlignTop);
}

// Draws the whole drawer from the page state and can be called at any time. Texts are set on each
// call, while the slide, the mask and the focus change only when the open flag did.
void DrawerLayer::refresh()
{
    if (!m_page)
        return;
    const InventoryOperationState &s = m_page->state();
    const json::object &item = s.drawerItem;
    refreshPicture(item);
    m_unitTitle->setText(unitTitle(s, item));
    // Blank parts are dropped before the join, so a unit with a colour but no storage shows the
    // colour without a stray slash.
    const QString spec = QStringList{firstNonEmptyText(item, {"color"}, EmptyTexts::blankOrNull),
                                     firstNonEmptyText(item, {"storage"}, EmptyTexts::blankOrNull)}
                             .filter(QRegularExpression(u"\\S"_s))
                             .join(u" / "_s);
    m_unitSpec->setText(spec);
    m_unitSpec->setVisible(!spec.isEmpty());
    const QString code = firstNonEmptyText(item, {"imei", "barcode"}, EmptyTexts::blankOrNull);
    m_unitCode->setText(u"IMEI "_s + code);
    m_unitCode->setVisible(!code.isEmpty());
    const bool canViewCost = InventoryOperationPage::hasPermission("can_view_cost");
    m_unitCost->setText(AppScope::t(m_page, u"sentence.costPriceValue"_s, u"进货价 ￥{cost}"_s,
                                    {{u"cost"_s, firstNonEmptyText({firstNonEmptyText(item, {"cost_price", "cost"},
                                                                                      EmptyTexts::blankOrNull),
                                                                    u"0"_s})}}));
    m_unitCost->setVisible(canViewCost);
    const QString customer = s.customerName->trimmed();
    m_customer->setText(customer.isEmpty() ? m_page->literal(u"散客"_s) : customer);
    m_messageText->setText(m_page->literal(s.inlineMessage));
    m_message->setVisible(!s.inlineMessage.isEmpty());
    updateFigures();

    // Without this comparison each refresh would restart the animation and pull the focus back to
    // the price while the user types in another field.
    if (s.saleDrawerOpen != m_shown) {
        m_shown = s.saleDrawerOpen;
        // Switched at once and not at the end of the slide, so the list can be clicked while the
        // drawer is still going down.
        setAttribute(Qt::WA_TransparentForMouseEvents, !m_shown);
        place();
        show();
        setMask(m_shown);
        m_slide->setShown(m_shown);
        if (m_shown) {
            if (QLineEdit *price = m_fields.value(u"salePrice"_s))
                price->setFocus(Qt::OtherFocusReason);
        }
    }
    raise();
}

// The cast is unchecked: the model's drawerLayer must hold nothing but a DrawerLayer, as sync()
// stores it. The result is null until the first sync().
DrawerLayer *layerOf(InventoryOperationPage &page)
{
    return static_cast<DrawerLayer *>(NewPhoneStockModel::of(page).drawerLayer.data());
}

// The keyboard state every opening and closing starts from.
void resetKeyboardState(InventoryOperationPage &page)
{
    AppKeyboardLift::set(0);
    AppKeyboard::dismissIfIdle();
    NewPhoneStockModel &model = NewPhoneStockModel::of(page);
    // A press from before the change must not be measured against a release after it.
    model.pointerDown.reset();
    model.pointerMoved = false;
}

// Empties what the user types or picks. The product id, quantity and payment method stay, as
// open() sets them anew. Callers run it inside update().
void clearDrawerFields(InventoryOperationState &s)
{
    for (InventoryTextValue *value : {s.salePrice, s.extraCost, s.extraCostDescription, s.saleRemark, s.customerName,
                                      s.customerPhone, s.customerAddress})
        value->setText(QString());
    s.customerId.clear();
    s.inlineMessage.clear();
}

} // namespace new_phone_sale_drawer
} // namespace

namespace NewPhoneSaleDrawer {

using namespace new_phone_sale_drawer;

// Replaces the picker for all pages. A pick already running is not affected, because
// pickCustomer() works on its own copy.
void setPickCustomer(PickCustomer pick)
{
    pickCustomerFunction() = std::move(pick);
}

// Creates the layer on the first call and redraws it on every call. The layer is a child of the
// page and is destroyed with it.
void sync(InventoryOperationPage &page)
{
    DrawerLayer *layer = layerOf(page);
    if (!layer) {
        layer = new DrawerLayer(page);
        NewPhoneStockModel::of(page).drawerLayer = layer;
        layer->place();
        layer->show();
    }
    layer->refresh();
}

void open(InventoryOperationPage &page, const json::object &unit)
{
    resetKeyboardState(page);
    InventoryOperationState &s = page.state();
    s.keyboardDismissed = false;
    s.focusedDrawerField = u"salePrice"_s;
    // From here on, a customer pick or a sale begun in an earlier opening is no longer current.
    NewPhoneStockModel::of(page).drawerOpenings.next();
    const json::object item = NewPhoneStock::normalizeItem(unit, NewPhoneStockModel::keyOf(s));
    s.update([&] {
        // Clearing comes first; after the lines below it would wipe the price just filled in.
        clearDrawerFields(s);
        s.saleDrawerOpen = true;
        s.drawerItem = item;
        s.productId->setText(firstNonEmptyText(item, {"id", "product_id"}, EmptyTexts::blankOrNull));
        s.salePrice->setText(
            firstNonEmptyText(item, {"retail_price", "retail", "sale_price"}, EmptyTexts::blankOrNull));
        s.quantity->setText(u"1"_s);
        s.paymentMethod = u"cash"_s;
    });
    sync(page);
}

// Does nothing when the drawer is already closed, so a second call does not advance the counter. A
// sale already sent goes on: submit() took its own copies of the unit and the texts.
void close(InventoryOperationPage &page)
{
    InventoryOperationState &s = page.state();
    if (!s.saleDrawerOpen)
        return;
    resetKeyboardState(page);
    s.keyboardDismissed = false;
    NewPhoneStockModel::of(page).drawerOpenings.next();
    s.update([&] {
        s.saleDrawerOpen = false;
        s.drawerItem = json::object();
        clearDrawerFields(s);
    });
    sync(page);
}

// Runs the installed picker and writes its choice into the state. A cancelled pick leaves the
// earlier customer as it was.
QCoro::Task<void> pickCustomer(QPointer<InventoryOperationPage> page)
{
    const PickCustomer pick = pickCustomerFunction();
    if (!page || !pick)
        co_return;
    // Read before the wait; read afterwards it would always match.
    const quint64 opening = NewPhoneStockModel::of(*page).drawerOpenings.current();
    auto picking = pick(page);
    const std::optional<json::object> picked = co_await std::move(picking);
    // The page test stands first because the last test dereferences the page, which may have been
    // destroyed while the picker was open.
    if (!page || !picked || !NewPhoneStockModel::of(*page).drawerOpenings.isCurrent(opening))
        co_return;
    InventoryOperationState &s = page->state();
    // All four values are replaced together, so a customer without a phone does not keep the phone
    // of the one picked before.
    s.update([&] {
        s.customerId = firstNonEmptyText(*picked, {"id", "customer_id"}, EmptyTexts::blankOrNull);
        s.customerName->setText(firstNonEmptyText(*picked, {"name", "customer_name"}, EmptyTexts::blankOrNull));
        s.customerPhone->setText(firstNonEmptyText(*picked, {"phone", "mobile"}, EmptyTexts::blankOrNull));
        s.customerAddress->setText(firstNonEmptyText(*picked, {"address"}, EmptyTexts::blankOrNull));
    });
}

// Checks the unit, then the price, then the login; the first failure shows its message in the
// drawer and ends before anything is sent. Otherwise it posts the sale, closes the drawer and
// reloads the list, or reports the error.
QCoro::Task<void> submit(QPointer<InventoryOperationPage> page)
{
    if (!page)
        co_return;
    InventoryOperationState &s = page->state();
    const json::object item = s.drawerItem;
    const QString userId = InventoryIdentity::resolveUserId();
    const QString storeId = InventoryIdentity::storeIdForUser(userId);
    const QString productId = firstNonEmptyText(item, {"id", "product_id"}, EmptyTexts::blankOrNull);
    const double price = amountOf(s.salePrice);
    if (productId.isEmpty()) {
        s.update([&] { s.inlineMessage = u"商品ID无效"_s; });
        co_return;
    }
    if (price <= 0) {
        s.update([&] { s.inlineMessage = u"请输入出售价格"_s; });
        co_return;
    }
    if (userId.isEmpty() || storeId.isEmpty()) {
        s.update([&] { s.inlineMessage = u"登录信息失效，请重新登录后再试"_s; });
        co_return;
    }
    // All values are copied before the first wait, since close() empties the same fields.
    SaleRequestInput input;
    input.userId = userId;
    input.storeId = storeId;
    input.productId = productId;
    input.customerId = s.customerId;
    input.customerName = s.customerName->text();
    input.customerPhone = s.customerPhone->text();
    input.customerAddress = s.customerAddress->text();
    input.salePriceText = s.salePrice->text();
    input.extraCostText = s.extraCost->text();
    input.extraCostNote = s.extraCostDescription->text();
    input.remark = s.saleRemark->text();
    // The sale may end after the drawer was closed, or reopened for another unit: it then leaves that drawer alone.
    const quint64 opening = NewPhoneStockModel::of(*page).drawerOpenings.current();
    // updateFigures() disables the submit button while `busy` is set, which keeps a second click
    // from posting the sale again.
    s.update([&] {
        s.busy = true;
        s.inlineMessage.clear();
    });
    QString failure;
    try {
        ApiPostOptions options;
        options.body = buildSaleRequestBody(SaleSender::newPhoneDrawer, input);
        auto request = ApiClient::instance().post(u"/api/add-sale.php"_s, std::move(options));
        co_await std::move(request);
        // Reached only when the post did not throw, so a refused sale leaves the stored flag
        // alone.
        const auto needRefreshInventoryKey = QString(StorageKeys::needRefreshInventory);
        co_await AppStorage::setBool(needRefreshInventoryKey, true);
    } catch (const std::exception &error) {
        // Kept for the code after the try block, where an empty text stands for success.
        failure = userFacingActionErrorMessage(error, u"出库"_s);
    }
    // The page may be gone after the wait, and the reference `s` with it, so the state is fetched
    // again below.
    if (!page)
        co_return;
    InventoryOperationState &state = page->state();
    const bool sameDrawer = NewPhoneStockModel::of(*page).drawerOpenings.isCurrent(opening);
    if (failure.isEmpty()) {
        AppToast::show(page, page->literal(u"出库成功"_s));
        if (sameDrawer)
            close(*page);
        // The list is reloaded even if the drawer now shows another unit, because the stock has
        // changed in either case. `busy` stays set until the reload ends.
        co_await NewPhoneStockPage::loadItems(page);
    } else if (sameDrawer) {
        // The drawer stays open with its values, so the user can correct them and try again.
        state.update([&] { state.inlineMessage = failure; });
    } else {
        // The drawer of this sale is gone, and its message must not appear under another unit, so
        // a toast carries it.
        AppToast::show(page, page->literal(failure));
    }
    // Runs after success and failure alike, with one more page test because the reload waited too;
    // without it the submit button would stay disabled.
    if (page)
        page->state().update([&] { page->state().busy = false; });
}

} // namespace NewPhoneSaleDrawer
