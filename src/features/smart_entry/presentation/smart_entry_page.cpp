/*
 * Builds the stock-in form and keeps it in step with a SmartEntryController, which holds the
 * values. The constructor creates the fixed widgets once; user edits go to the controller, and its
 * signals come back either as a full redraw (refresh) or as one field's new text (onFieldChanged).
 * Attribute rows are different: rebuildSpecRows draws them from the controller's list and replaces
 * them when what they show has changed. Steps that wait for a dialog, a scan or a route are
 * coroutines started detached, so after each wait that is followed by more work they check that
 * the page still exists. The sections must be built before the first refresh, because it uses
 * their widgets without null checks.
 */
#include "features/smart_entry/presentation/smart_entry_page.h"

#include "core/images/file_dialog_image_picker.h"
#include "core/localization/app_i18n.h"
#include "core/localization/composed_sentence.h"
#include "core/routing/app_page_back.h"
#include "core/routing/app_navigator.h"
#include "core/routing/entry_success_navigation.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_scan_page.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/spec_action_row.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/wrapped_label.h"
#include "core/widgets/literal_texts.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "features/smart_entry/presentation/smart_entry_category_picker.h"
#include "features/smart_entry/presentation/smart_entry_photo_rail.h"
#include "features/smart_entry/presentation/smart_entry_text_sheet.h"
#include "features/smart_entry/presentation/smart_entry_attributes.h"

#include <QApplication>
#include <QCheckBox>
#include <QTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
namespace smart_entry_page {


// The services with the page's own file chooser where none was given: opened over the page, it is modal to the
// window the user works in and its captions read in the language of the page's scope.
SmartEntryServices withChooser(SmartEntryServices services, QWidget *page)
{
    // A picker supplied by the caller is kept; only an empty one is replaced. The call comes from
    // the page's initializer list, where `page` is built no further than its QWidget base, so it
    // must not be used as a SmartEntryPage here.
    if (!services.picker)
        services.picker = std::make_shared<FileDialogImagePicker>(page);
    return services;
}

// Marks a row's caption or typed value that keeps to the row's leading edge.
constexpr const char *leadingEdgeProperty = "smartEntryLeadingEdge";

// The leading edge of `page`'s rows: the right in a right-to-left language. Absolute, because a label or field
// otherwise aligns by the script of its own text, and a Latin caption ("IMEI") or a typed number would sit at the
// far side of a mirrored row.
Qt::Alignment leadingEdge(const QWidget *page)
{
    // AlignAbsolute switches off Qt's own mirroring of left and right, so the side has to be
    // worked out here from the page's direction. The result is a snapshot: when the direction
    // changes it must be computed and set again, which changeEvent does.
    return Qt::AlignAbsolute | Qt::AlignVCenter
           | (page->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
}

// Sets the mark as well as the alignment. changeEvent finds the widgets to realign by that mark,
// so one aligned by hand without it would stay on its old side after a language switch. A widget
// that is neither a QLabel nor a QLineEdit gets the mark but no alignment.
void keepToLeadingEdge(QWidget *widget, const QWidget *page)
{
    widget->setProperty(leadingEdgeProperty, true);
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setAlignment(leadingEdge(page));
    else if (auto *field = qobject_cast<QLineEdit *>(widget))
        field->setAlignment(leadingEdge(page));
}

// Opens the supplier route and waits until it closes. Having no navigator above the page and
// closing the route without an object both give nullopt, which showSupplierPicker takes as "leave
// the supplier as it is".
QCoro::Task<std::optional<json::object>> pickSupplierThroughRoute(QWidget *page)
{
    AppNavigator *navigator = AppNavigator::of(page);
    if (!navigator)
        co_return std::nullopt;
    const QVariant result = co_await navigator->push(u"/pkg-supplier/supplier-select/supplier-select?from=smart-entry"_s);
    // A route popped without a result yields a QVariant that holds no object, so the type is
    // tested before the value is taken; otherwise an empty object would pass for a chosen
    // supplier.
    if (!result.canConvert<json::object>())
        co_return std::nullopt;
    co_return result.value<json::object>();
}

// The label is taken by value because this is a coroutine: its parameters are copied into the
// coroutine's frame and outlive the first suspension, while a reference to the caller's temporary
// could dangle. With `imei` set, the recognition accepts the digits-only IMEI kind; otherwise it
// accepts any kind.
QCoro::Task<std::optional<QString>> scanWithAppPage(QWidget *page, QString label, bool imei)
{
    const LocalTextRecognitionValueKind kind =
        imei ? LocalTextRecognitionValueKind::imeiDigitsOnly : LocalTextRecognitionValueKind::any;
    co_return co_await openAppScanPage(page, label, {}, AppScanProfile::inventorySearch, kind);
}

QCoro::Task<void> previewWithAppPage(QWidget *page, QStringList sources, int index)
{
    co_await showAppImagePreview(page, sources, index);
}

// A publish switch's tile: a press and release on any part of it is a click of its switch, which then runs the
// switch's own rule (the switch's own presses reach the switch first and never the tile).
class SwitchTile : public QFrame
{
public:
    // The switch is held through a QPointer, so a release that arrives after the switch has been
    // destroyed does nothing.
    SwitchTile(AppSwitch *box, QWidget *parent)
        : QFrame(parent)
        , m_box(box)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting the press makes this tile the receiver of the matching release and stops the
        // press from travelling up to SmartEntryPage::mousePressEvent, which would treat it as a
        // tap on empty space.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A click needs the left button both pressed and released inside the tile, so dragging off
        // before letting go cancels it. The flag is cleared on every release, which keeps one
        // press from counting twice.
        const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
        m_pressed = false;
        event->accept();
        // click() is used rather than setChecked() because it emits clicked(bool), the signal
        // buildPriceSection listens to. setChecked() would flip the picture without telling the
        // controller.
        if (click && m_box && m_box->isEnabled())
            m_box->click();
    }

private:
    QPointer<AppSwitch> m_box;
    bool m_pressed = false;
};

// The head of a section card: the title, a grey subtitle of at most two lines, and a hairline under them.
QWidget *sectionHeader(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *head = new QFrame(parent);
    head->setObjectName(u"smart-entry-section-head"_s);
    // The selector by object name confines the border to this frame. A rule without a selector
    // would be inherited by the labels inside, and each would draw its own hairline.
    head->setStyleSheet(u"#smart-entry-section-head{border:none;border-bottom:1px solid #EEF0F3;background:transparent;}"_s);
    auto *column = new QVBoxLayout(head);
    column->setContentsMargins(14, 12, 14, 10);
    column->setSpacing(3);
    auto *heading = new Text(title, head);
    heading->setObjectName(u"smart-entry-section-title"_s);
    heading->setStyleSheet(u"font-size:15.6px;font-weight:700;color:#111827;"_s);
    auto *note = new Text(subtitle, head);
    note->setObjectName(u"smart-entry-section-subtitle"_s);
    note->setStyleSheet(u"font-size:12px;color:#6B7280;"_s);
    note->setWordWrap(true);
    // Word wrap alone would let a long translation push the card down, so the height is capped at
    // two line spacings plus 2 pixels: a spacing of 16 gives 34. Text beyond that is cut.
    note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(heading);
    column->addWidget(note);
    return head;
}

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(u"smart-entry-card"_s);
    frame->setStyleSheet(u"#smart-entry-card{background:white;border:1px solid #E5E7EB;border-radius:14px;}"_s);
    return frame;
}

} // namespace smart_entry_page
} // namespace

// Binds the hooks to the app's own routes and pages. The page tests the supplier, scan, preview
// and leave hooks before calling them, so an empty one turns its feature off instead of failing.
// The hooks for asking a category name and confirming a category delete are not set here and are
// handed to the category picker as they are.
SmartEntryPageHooks SmartEntryPageHooks::defaults()
{
    SmartEntryPageHooks hooks;
    hooks.pickSupplier = smart_entry_page::pickSupplierThroughRoute;
    hooks.scanCode = smart_entry_page::scanWithAppPage;
    hooks.previewImages = smart_entry_page::previewWithAppPage;
    hooks.leaveAfterEntry = [](QWidget *page, bool embedded) { openInventoryAfterEntry(page, embedded); };
    return hooks;
}

// `services`, `initialProductType` and `hooks` are moved from in the initializer list, so the body
// has to go through m_state and m_hooks and must not read the parameters again.
SmartEntryPage::SmartEntryPage(bool embedded, QString initialProductType, QWidget *parent, SmartEntryServices services,
                               SmartEntryPageHooks hooks)
    : QWidget(parent), m_embedded(embedded),
      m_state(new SmartEntryController(smart_entry_page::withChooser(std::move(services), this), std::move(initialProductType), this)),
      m_hooks(std::move(hooks)), m_literals(new LiteralTexts(this))
{
    setObjectName(u"SmartEntryPage"_s);
    setStyleSheet(u"#SmartEntryPage{background:#F5F6F8;}"_s);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // An embedded page has no title bar and therefore no back control of its own. The same flag is
    // passed to the leave hook after a successful entry.
    if (!m_embedded)
        page->addWidget(buildTitleBar());

    auto *body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    SmartEntryPhotoRailHooks railHooks;
    railHooks.pick = [this] { startDetached(m_state->pickImages(), u"smart entry pick"_s); };
    // The list of sources is gathered at the moment of the press, not when the hook is set, so
    // pictures added or uploaded since then are included. An image is shown from its url when it
    // has one and from its path otherwise.
    railHooks.preview = [this](int index) {
        QStringList sources;
        for (const SmartImage &image : m_state->images()) {
            const QString source = image.url.isEmpty() ? image.path : image.url;
            if (!source.isEmpty())
                sources.append(source);
        }
        if (!sources.isEmpty() && m_hooks.previewImages)
            startDetached(m_hooks.previewImages(this, sources, index), u"smart entry preview"_s);
    };
    // Decided once, during construction: when the controller cannot recognise images the hook
    // stays empty, and the rail can tell from that there is nothing to offer.
    if (m_state->canRecognize())
        railHooks.recognizeAll = [this] { startDetached(m_state->recognizeAllImages(), u"smart entry recognition"_s); };
    railHooks.showText = [this] {
        startDetached(showSmartEntryRecognizedText(this, m_state->ocrText()), u"smart entry text"_s);
    };
    m_rail = new SmartEntryPhotoRail(m_state, std::move(railHooks), this);
    // The rail keeps 320 pixels at every window size; the form beside it has the stretch factor
    // and takes all the remaining width.
    m_rail->setFixedWidth(320);
    body->addWidget(m_rail);
    body->addWidget(buildForm(), 1);
    page->addLayout(body, 1);
    page->addWidget(buildActionBar());

    // Connected after the sections are built, because both slots write to widgets that those
    // builders create.
    connect(m_state, &SmartEntryController::changed, this, &SmartEntryPage::refresh);
    connect(m_state, &SmartEntryController::fieldChanged, this, &SmartEntryPage::onFieldChanged);
    connect(m_state, &SmartEntryController::toastRequested, this,
            [this](const QString &message) { AppToast::show(this, AppScope::literal(this, message)); });
    // The controller reports missing fields by their source-language names; each name, the
    // separator and the sentence are translated separately and then joined. With the names 型号 and
    // 进货价, the untranslated result is "请完善以下信息: 型号、进货价".
    connect(m_state, &SmartEntryController::fieldsMissing, this, [this](const QStringList &names) {
        QStringList shown;
        for (const QString &name : names)
            shown << AppScope::literal(this, name);
        AppToast::show(this, AppI18n::fill(AppScope::literal(this, u"请完善以下信息: {fields}"_s),
                                           {{u"fields"_s, shown.join(AppScope::literal(this, u"、"_s))}}));
    });
    // Gives the rows their first visibility and texts before the page is shown. Until this runs,
    // for instance, the IMEI row and the barcode row would both be visible.
    refresh();

    // The loader is a lambda coroutine without captures: captures live in the lambda object, a
    // temporary that is gone once this statement ends, whereas parameters are copied into the
    // coroutine's frame. That is why the page and controller are passed as arguments, and as
    // QPointers, since the user may close the page while the options are loading.
    QPointer<SmartEntryPage> self(this);
    startDetached(
        [](QPointer<SmartEntryPage> page, QPointer<SmartEntryController> state) -> QCoro::Task<void> {
            if (!state)
                co_return;
            co_await state->loadOptions();
            if (page)
                page->m_optionsLoaded = true;
        }(self, m_state),
        u"smart entry options"_s);
}

SmartEntryPage::~SmartEntryPage() = default;

void SmartEntryPage::mousePressEvent(QMouseEvent *event)
{
    // A press that no control took: typing ends, and an open suggestion row or the attribute edit mode closes.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Comes after clearFocus() on purpose: an attribute input losing focus can emit
    // editingFinished, which completes its value, and that should happen before the controller
    // closes the suggestions or leaves the edit mode.
    m_state->handlePageBlankTap();
    QWidget::mousePressEvent(event);
}

// Qt mirrors layouts by itself, but not alignments set with AlignAbsolute. The widgets marked by
// keepToLeadingEdge are therefore realigned here; layoutDirection() already returns the new
// direction when this event arrives.
void SmartEntryPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LayoutDirectionChange)
        return;
    for (QWidget *widget : findChildren<QWidget *>())
        if (widget->property(smart_entry_page::leadingEdgeProperty).toBool())
            smart_entry_page::keepToLeadingEdge(widget, this);
}

// Texts are bound to the scope here rather than in the constructor, because the scope is looked up
// from the page's place in the widget tree, which may not be settled while the page is being
// built. The event can come many times, so the steps below must bear repeating.
void SmartEntryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_literals->bind();
    // Texts the page composes itself (counts, states, the supplier hint) follow the language too.
    AppScope *scope = AppScope::maybeOf(this);
    // Reconnects only when the scope is a different one. Dropping the old connection first keeps a
    // page moved between scopes from refreshing for both, and a null scope simply leaves it
    // without a connection.
    if (scope != m_scope) {
        QObject::disconnect(m_scopeConnection);
        m_scope = scope;
        if (scope)
            m_scopeConnection = connect(scope, &AppScope::changed, this, [this] {
                // The row keys are made of untranslated names and values, so a language change
                // leaves them equal and rebuildSpecRows would take its early return. Emptying the
                // list forces the redraw.
                m_specRowKeys.clear(); // the rows' own texts ("自定义", hints) are drawn again
                refresh();
            });
    }
    refresh();
}

QWidget *SmartEntryPage::buildTitleBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(u"smart-entry-title-bar"_s);
    bar->setFixedHeight(52);
    bar->setStyleSheet(u"#smart-entry-title-bar{background:white;border-bottom:1px solid #E5E7EB;}"_s);
    auto *row = new QHBoxLayout(bar);
    // Leaving the full page pops its route without a result.
    auto *back = new QPushButton(bar);
    back->setObjectName(u"smart-entry-back"_s);
    back->setIcon(appIcon(u"arrow_back"_s, QColor(0x11, 0x18, 0x27)));
    back->setFlat(true);
    back->setFixedSize(40, 40);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QPushButton::clicked, this, [this] {
        // Without a navigator above the page the button does nothing.
        if (AppNavigator *navigator = AppNavigator::of(this))
            navigator->pop();
    });
    AppPageBack::markBackControl(back);
    auto *title = new Text(u"智能入库"_s, bar);
    title->setObjectName(u"smart-entry-title"_s);
    title->setStyleSheet(u"font-size:17px;font-weight:600;color:#111827;"_s);
    row->addWidget(back);
    row->addStretch(1);
    row->addWidget(title);
    row->addStretch(1);
    // As wide as the back button on the other side, so that the two equal stretches put the title
    // in the middle of the bar and not 20 pixels off it.
    row->addSpacing(40);
    return bar;
}

// Makes the scrolling column of section cards. The column is limited to 460 pixels and centred:
// its stretch of 100 against 1 on each side gives it nearly all the width until it reaches the
// limit, after which the rest is shared by the sides. In a viewport of 800 that leaves about 170
// on each side.
QWidget *SmartEntryPage::buildForm()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"smart-entry-form"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the holder follow the viewport's width. Without it the holder would stay at its own
    // size hint and the centring below would have no spare room to share out.
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(u"QScrollArea{background:transparent;}"_s);
    auto *holder = new QWidget(scroll);
    // Named, so the rule stays the holder's own: a sheet without a selector reaches every widget of the form, and
    // a transparent background there empties the palette a check box draws its box and frame with.
    holder->setObjectName(u"smart-entry-form-holder"_s);
    holder->setStyleSheet(u"#smart-entry-form-holder{background:transparent;}"_s);
    auto *outer = new QHBoxLayout(holder);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(holder);
    column->setMaximumWidth(460);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(buildBasicSection());
    stack->addWidget(buildPriceSection());
    stack->addSpacing(4);
    stack->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(column, 100);
    outer->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

// Puts `child` to the right of a fixed-width caption and takes it over: adding it to the layout
// makes the row its parent, whatever parent it was created with. The caption is item 0 and the
// child item 1, an order rebuildSpecRows relies on when it inserts the required star between them.
QWidget *SmartEntryPage::formRow(const QString &label, QWidget *child, bool topBorder)
{
    auto *row = new QFrame(this);
    row->setMinimumHeight(46);
    row->setObjectName(u"smart-entry-row"_s);
    // The first row under a section header goes without this line, because the header already
    // draws one along its bottom edge.
    if (topBorder)
        row->setStyleSheet(u"#smart-entry-row{border:none;border-top:1px solid #F0F1F3;}"_s);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(12, 0, 12, 0);
    // The captions share one column: one too long for it takes a second line, and is cut only beyond that.
    auto *caption = new WrappedLabel(label, 2, row);
    caption->setObjectName(u"smart-entry-caption"_s);
    caption->setFixedWidth(72);
    smart_entry_page::keepToLeadingEdge(caption, this);
    caption->setStyleSheet(u"font-size:14.5px;font-weight:600;color:#374151;"_s);
    // Registers the source-language label, not the shown text, so that the caption can be
    // translated again from the same source when the language changes.
    m_literals->addLabel(caption, label);
    line->addWidget(caption);
    line->addWidget(child, 1);
    return row;
}

// Creates a text field tied to one controller field in both directions: typing goes out through
// textEdited, and changes made elsewhere come back through onFieldChanged, which finds the input
// in m_inputs. The input starts as a child of the page and is moved by whichever layout receives
// it.
QLineEdit *SmartEntryPage::plainInput(SmartEntryField field, const QString &hint, const QString &objectName)
{
    auto *input = new QLineEdit(this);
    input->setObjectName(objectName);
    input->setFrame(false);
    input->setStyleSheet(u"QLineEdit{font-size:15px;background:transparent;border:none;color:#111827;}"_s);
    smart_entry_page::keepToLeadingEdge(input, this);
    m_literals->addPlaceholder(input, hint);
    input->setPlaceholderText(hint);
    input->setText(m_state->text(field));
    // textEdited fires for the user's typing only, not for setText(). With textChanged, every text
    // written by onFieldChanged would be sent back to the controller as if it had been typed.
    connect(input, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_state->setText(field, text); });
    // The slot is the field's enum value, and each slot holds one input. A second input made for
    // the same field would take the slot, and the first would no longer receive the controller's
    // changes.
    m_inputs[int(field)] = input;
    return input;
}

QWidget *SmartEntryPage::scanRow(SmartEntryField field, bool imei, const QString &label, const QString &objectName)
{
    auto *box = new QWidget(this);
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    QLineEdit *input = plainInput(field, u"识别不到可手动输入"_s, objectName);
    // A hint for on-screen keyboards and input methods only. It does not reject letters typed or
    // pasted from a hardware keyboard, so the text must not be assumed to be digits.
    if (imei)
        input->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *scan = new QPushButton(box);
    scan->setObjectName(objectName + u"-scan"_s);
    scan->setFixedSize(44, 44);
    scan->setIcon(appIcon(u"barcode"_s, QColor(0x37, 0x41, 0x51)));
    scan->setFlat(true);
    scan->setCursor(Qt::PointingHandCursor);
    connect(scan, &QPushButton::clicked, this, [this, field, imei] { startDetached(scanInto(field, imei), u"smart entry scan"_s); });
    line->addWidget(input, 1);
    line->addWidget(scan);
    return formRow(label, box);
}

// Builds the three product type buttons. The buttons form no exclusive group: a press only reports
// the type to the controller, and refresh() checks the button whose type equals the controller's
// and unchecks the others.
QWidget *SmartEntryPage::typeTabs()
{
    auto *tabs = new QWidget(this);
    auto *line = new QHBoxLayout(tabs);
    line->setContentsMargins(0, 8, 0, 8);
    line->setSpacing(8);
    // The first text of each pair is the stable key that goes to the controller, the property and
    // the object name; the second is only shown and translated. Changing a key would break the
    // comparison in refresh().
    const QList<std::pair<QString, QString>> types = {{u"used"_s, u"二手"_s}, {u"new"_s, u"全新"_s}, {u"accessory"_s, u"配件"_s}};
    for (const auto &[type, label] : types) {
        auto *button = new QPushButton(label, tabs);
        button->setObjectName(u"smart-entry-type-"_s + type);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setProperty("productType", type);
        // The chosen type keeps the others' weight: a bolder text would be wider than the button's size for it.
        button->setStyleSheet(u"QPushButton{border:1px solid #E5E7EB;border-radius:8px;padding:6px 14px;background:#F9FAFB;"
                              "color:#374151;}QPushButton:checked{background:#FFF7BF;border-color:#FFD54F;color:#8A6200;}"_s);
        m_literals->addButton(button, label);
        const QString chosen = type;
        connect(button, &QPushButton::clicked, this, [this, chosen] { m_state->setProductType(chosen); });
        m_typeButtons.append(button);
        line->addWidget(button);
    }
    line->addStretch(1);
    return tabs;
}

// Lays out the product's card from type to quantity. Rows that apply to one product type only are
// all built here and later shown or hidden by refresh(), so their inputs stay valid in m_inputs
// and need not be connected again after a type change.
QWidget *SmartEntryPage::buildBasicSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFrame *box = smart_entry_page::card(section);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(smart_entry_page::sectionHeader(u"基础信息"_s, u"类型、品牌型号、规格与供应商"_s, box));
    rows->addWidget(formRow(u"类型"_s, typeTabs(), false));

    // The category: its trail (or brand > model) and the match status.
    auto *categoryBox = new QPushButton(box);
    categoryBox->setObjectName(u"smart-entry-category-row"_s);
    categoryBox->setFlat(true);
    categoryBox->setCursor(Qt::PointingHandCursor);
    categoryBox->setStyleSheet(u"QPushButton{border:none;text-align:left;}"_s);

    connect(categoryBox, &QPushButton::clicked, this, [this] { startDetached(showCategoryPicker(), u"smart entry category picker"_s); });
    auto *categoryLine = new QHBoxLayout(categoryBox);
    categoryLine->setContentsMargins(0, 0, 0, 0);
    // At least 40 high, and as high as the label's two lines need: a button takes its size from its own text,
    // so its layout sets its minimum.
    categoryLine->setSizeConstraint(QLayout::SetMinimumSize);
    categoryLine->addStrut(40);
    // Two lines of the row; a longer name or hint is cut there, whole in the tooltip.
    m_categoryStatus = new WrappedLabel(AppScope::literal(this, u"识别后自动匹配，点此选择"_s), 2, categoryBox);
    m_categoryStatus->setObjectName(u"smart-entry-category-value"_s);
    smart_entry_page::keepToLeadingEdge(m_categoryStatus, this);
    // Presses on the text pass through to the button beneath, so touching the label opens the
    // category picker just like touching the empty part of the row.
    m_categoryStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_categoryStatus->setStyleSheet(u"font-size:15px;color:#111827;"_s);
    m_categoryBadge = new Text(u"待匹配"_s, categoryBox);
    m_categoryBadge->setObjectName(u"smart-entry-category-status"_s);
    auto *categoryChevron = new QLabel(categoryBox);
    categoryChevron->setPixmap(appIcon(u"arrow_forward"_s, QColor(0x9C, 0xA3, 0xAF)).pixmap(16, 16));
    categoryLine->addWidget(m_categoryStatus, 1);
    categoryLine->addWidget(m_categoryBadge);
    categoryLine->addWidget(categoryChevron);
    rows->addWidget(formRow(u"型号"_s, categoryBox));
    // Brand and model are typed in their attribute rows or chosen through the category row; the form has no
    // free-text rows of its own for them.
    // Thin bars while the category tree and while the model's attributes load.
    const auto thinBar = [box](const QString &name) {
        // A range of 0 to 0 is Qt's busy indicator: it moves without claiming a percentage, which
        // suits loads whose length is unknown. refresh() alone decides when each bar is visible.
        auto *bar = new QProgressBar(box);
        bar->setObjectName(name);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(2);
        bar->setStyleSheet(u"QProgressBar{border:none;background:#F3F4F6;}QProgressBar::chunk{background:#F59E0B;}"_s);
        return bar;
    };
    m_optionsProgress = thinBar(u"smart-entry-options-progress"_s);
    rows->addWidget(m_optionsProgress);
    m_specsProgress = thinBar(u"smart-entry-attributes-progress"_s);
    rows->addWidget(m_specsProgress);

    // The category's attribute rows, drawn again whenever the list changes.
    auto *specs = new QWidget(box);
    specs->setObjectName(u"smart-entry-attributes"_s);
    m_specRows = new QVBoxLayout(specs);
    m_specRows->setContentsMargins(0, 0, 0, 0);
    m_specRows->setSpacing(0);
    rows->addWidget(specs);
    m_specActions = new SpecActionRow(false, box);
    m_specActions->setObjectName(u"smart-entry-attribute-actions"_s);
    // The bar's buttons hold their texts in a layout, which a button's size does not count.
    for (QPushButton *button : m_specActions->findChildren<QPushButton *>())
        button->setMinimumWidth(112);
    connect(m_specActions, &SpecActionRow::addRequested, this, [this] { startDetached(addSpec(), u"smart entry add attribute"_s); });
    // Only flips the mode in the controller. The bar's own look follows later, when
    // rebuildSpecRows sees the new mode and calls setDeleteMode, so the two cannot drift apart.
    connect(m_specActions, &SpecActionRow::toggleDeleteRequested, this,
            [this] { m_state->setSpecEditMode(!m_state->specEditMode()); });
    rows->addWidget(m_specActions);

    // The IMEI row belongs to phones, new or used; refresh() hides it for accessories and shows
    // the barcode and quantity rows instead.
    m_imeiRow = scanRow(SmartEntryField::imei, true, u"IMEI"_s, u"smart-entry-imei"_s);
    rows->addWidget(m_imeiRow);
    rows->addWidget(formRow(u"备注"_s, plainInput(SmartEntryField::notes, u"机况、来源、保修说明等"_s, u"smart-entry-remark"_s)));
    m_barcodeRow = scanRow(SmartEntryField::barcode, false, u"条码"_s, u"smart-entry-barcode"_s);
    rows->addWidget(m_barcodeRow);

    auto *supplier = new QPushButton(box);
    supplier->setObjectName(u"smart-entry-supplier"_s);
    supplier->setFlat(true);
    supplier->setCursor(Qt::PointingHandCursor);
    supplier->setStyleSheet(u"QPushButton{border:none;text-align:left;}"_s);
    auto *supplierLine = new QHBoxLayout(supplier);
    supplierLine->setContentsMargins(0, 0, 0, 0);
    // Left empty here. refresh() fills it with the supplier's name, or with the grey prompt when
    // none is chosen.
    m_supplierText = new QLabel(supplier);
    m_supplierText->setObjectName(u"smart-entry-supplier-text"_s);
    auto *chevron = new QLabel(supplier);
    chevron->setPixmap(appIcon(u"arrow_forward"_s, QColor(0x9C, 0xA3, 0xAF)).pixmap(16, 16));
    supplierLine->addWidget(m_supplierText, 1);
    supplierLine->addWidget(chevron);
    supplier->setMinimumHeight(40);
    connect(supplier, &QPushButton::clicked, this, [this] { startDetached(showSupplierPicker(), u"smart entry supplier"_s); });
    rows->addWidget(formRow(u"供应商"_s, supplier));

    m_quantityRow = quantityRow();
    rows->addWidget(m_quantityRow);
    column->addWidget(box);
    return section;
}

// Builds the stepper for the count. Of its 140 pixels the two buttons take 42 each, which leaves
// about 56 for the number between them.
QWidget *SmartEntryPage::quantityRow()
{
    auto *stepper = new QFrame(this);
    stepper->setObjectName(u"smart-entry-quantity"_s);
    stepper->setFixedSize(140, 40);
    stepper->setStyleSheet(u"#smart-entry-quantity{border:1px solid #E5E7EB;border-radius:8px;}"_s);
    auto *line = new QHBoxLayout(stepper);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    const auto button = [this, stepper](const QString &text, int delta, const QString &name) {
        auto *b = new QPushButton(text, stepper);
        b->setObjectName(name);
        b->setFixedSize(42, 40);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // The buttons step the controller's quantity and leave the text field alone, so any limits
        // the controller keeps apply to them as well; the field is filled in by onFieldChanged.
        connect(b, &QPushButton::clicked, this, [this, delta] { m_state->stepQuantity(delta); });
        return b;
    };
    auto *field = new QLineEdit(stepper);
    field->setObjectName(u"smart-entry-quantity-input"_s);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    AppNumberField::makeCount(field);
    field->setText(m_state->text(SmartEntryField::quantity));
    connect(field, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_state->setText(SmartEntryField::quantity, text); });
    m_inputs[int(SmartEntryField::quantity)] = field;
    line->addWidget(button(u"-"_s, -1, u"smart-entry-quantity-minus"_s));
    line->addWidget(field, 1);
    line->addWidget(button(u"+"_s, 1, u"smart-entry-quantity-plus"_s));
    auto *holder = new QWidget(this);
    auto *right = new QHBoxLayout(holder);
    right->setContentsMargins(0, 0, 0, 0);
    right->addStretch(1);
    right->addWidget(stepper);
    return formRow(u"数量"_s, holder);
}

// Builds a captioned money input connected in the same way as plainInput. `required` only draws
// the red star; nothing here checks the value, and missing fields are reported by the controller's
// fieldsMissing signal. The input is centred and carries no leading-edge mark, so a direction
// change leaves it as it is.
QWidget *SmartEntryPage::priceField(const QString &label, SmartEntryField field, const QString &objectName, bool required)
{
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *captionLine = new QHBoxLayout;
    auto *caption = new Text(label, box);
    caption->setStyleSheet(u"font-size:12px;color:#6B7280;"_s);
    captionLine->addWidget(caption);
    if (required) {
        auto *star = new QLabel(u" *"_s, box);
        star->setStyleSheet(u"color:#DC2626;font-size:12px;"_s);
        captionLine->addWidget(star);
    }
    captionLine->addStretch(1);
    column->addLayout(captionLine);
    auto *input = new QLineEdit(box);
    input->setObjectName(objectName);
    input->setAlignment(Qt::AlignCenter);
    input->setPlaceholderText(u"0.00"_s);
    input->setMinimumHeight(40);
    input->setStyleSheet(u"QLineEdit{background:#F3F4F6;border:none;border-radius:10px;font-size:15px;}"_s);
    AppNumberField::makeMoney(input);
    input->setText(m_state->text(field));
    connect(input, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_state->setText(field, text); });
    m_inputs[int(field)] = input;
    column->addWidget(input);
    return box;
}

// Wraps an existing switch in a tile. The layout moves the switch from its first parent into the
// tile, so both are destroyed together.
QWidget *SmartEntryPage::switchTile(const QString &label, AppSwitch *box)
{
    auto *tile = new smart_entry_page::SwitchTile(box, this);
    tile->setObjectName(u"smart-entry-switch"_s);
    tile->setFixedHeight(58);
    tile->setStyleSheet(u"#smart-entry-switch{background:#F3F4F6;border-radius:12px;}"_s);
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 0, 14, 0);
    auto *caption = new Text(label, tile);
    caption->setStyleSheet(u"font-size:13px;font-weight:600;color:#1F2937;"_s);
    caption->setWordWrap(true);
    line->addWidget(caption, 1);
    line->addWidget(box, 0, Qt::AlignVCenter);
    return tile;
}

QWidget *SmartEntryPage::buildPriceSection()
{
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QFrame *box = smart_entry_page::card(section);
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(smart_entry_page::sectionHeader(u"价格与发布"_s, u"进货 / 同行 / 零售价，以及上架渠道"_s, box));
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(14);
    outer->addLayout(rows);
    auto *prices = new QHBoxLayout;
    prices->setSpacing(8);
    prices->addWidget(priceField(u"进货价"_s, SmartEntryField::costPrice, u"smart-entry-cost"_s, true));
    prices->addWidget(priceField(u"同行价"_s, SmartEntryField::peerPrice, u"smart-entry-peer"_s, false));
    prices->addWidget(priceField(u"零售价"_s, SmartEntryField::retailPrice, u"smart-entry-retail"_s, false));
    rows->addLayout(prices);
    auto *switches = new QHBoxLayout;
    switches->setSpacing(10);
    m_shopSwitch = new AppSwitch(box);
    m_shopSwitch->setObjectName(u"smart-entry-publish-shop"_s);
    m_peerSwitch = new AppSwitch(box);
    m_peerSwitch->setObjectName(u"smart-entry-publish-peer"_s);
    // Listens to clicked and not to toggled, so that only a user's action counts as a choice;
    // setChecked() in refresh() does not emit clicked. The switch has already flipped when the
    // controller is told, and the next refresh() puts it back to the value the controller actually
    // holds.
    connect(m_shopSwitch, &QCheckBox::clicked, this, [this](bool on) { m_state->changePublishToShop(on); });
    connect(m_peerSwitch, &QCheckBox::clicked, this, [this](bool on) { m_state->changePublishToTonghangquan(on); });
    switches->addWidget(switchTile(u"上架小店"_s, m_shopSwitch));
    switches->addWidget(switchTile(u"发布同行圈"_s, m_peerSwitch));
    rows->addLayout(switches);
    column->addWidget(box);
    return section;
}

QWidget *SmartEntryPage::buildActionBar()
{
    auto *bar = new QFrame(this);
    bar->setObjectName(u"smart-entry-action-bar"_s);
    bar->setStyleSheet(u"#smart-entry-action-bar{background:white;border-top:1px solid #E5E7EB;}"_s);
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(16, 10, 16, 10);
    auto *hint = new Text(u"填完价格后确认入库；图片可继续补传"_s, bar);
    hint->setStyleSheet(u"font-size:13px;color:#6B7280;"_s);
    line->addWidget(hint, 1);
    m_cancelButton = new QPushButton(u"取消"_s, bar);
    m_cancelButton->setObjectName(u"smart-entry-cancel"_s);
    m_cancelButton->setFixedSize(120, 44);
    m_literals->addButton(m_cancelButton, u"取消"_s);
    // Cancelling resets the form through the controller; this handler does not leave the page.
    connect(m_cancelButton, &QPushButton::clicked, m_state, &SmartEntryController::resetForm);
    m_confirmButton = new QPushButton(u"确认入库"_s, bar);
    m_confirmButton->setObjectName(u"smart-entry-confirm"_s);
    m_confirmButton->setFixedSize(168, 44);
    m_confirmButton->setStyleSheet(u"QPushButton{background:#FFD54F;border:none;border-radius:10px;font-weight:700;color:#3F2F00;}"
                                   "QPushButton:disabled{background:#F3E6B0;color:#8C7B45;}"_s);
    m_literals->addButton(m_confirmButton, u"确认入库"_s);
    connect(m_confirmButton, &QPushButton::clicked, this, [this] { startDetached(submit(), u"smart entry submit"_s); });
    line->addWidget(m_cancelButton);
    line->addWidget(m_confirmButton);
    return bar;
}

// Brings one field's new value to the widgets that show it: its fixed input, and the input of any
// attribute row bound to the same field. It is what makes a value from a scan or a reset appear
// without a full refresh.
void SmartEntryPage::onFieldChanged(SmartEntryField field)
{
    QLineEdit *input = m_inputs[int(field)];
    const QString text = m_state->text(field);
    // The comparison protects the cursor. When the user types in the middle of a text, the edit
    // goes to the controller and can return here with the same text; setText() would then throw
    // the cursor to the end. A field without an input on the form has a null slot and is skipped.
    if (input && input->text() != text)
        input->setText(text);
    // Attribute rows bound to this field show the same text.
    for (const json::value &value : m_state->categorySpecs()) {
        const json::object &row = value.as_object();
        if (SmartEntryController::boundFieldForKey(smart_entry::specFieldKey(row)) != field)
            continue;
        for (const auto &[key, edit] : std::as_const(m_specInputs)) {
            if (key == smart_entry::smartSpecFocusKey(row) && edit->text() != text)
                edit->setText(text);
        }
    }
}

// Builds a one-line strip of suggestion chips that scrolls sideways. The chip whose normalised
// value equals the normalised `selected` is checked, so differences that normalizeKey evens out do
// not hide the current choice. `withCustom` adds a last chip that switches the row to free text.
QWidget *SmartEntryPage::chipStrip(const json::object &row, const QStringList &values, const QString &selected,
                                   bool withCustom)
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"smart-entry-chips"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No bar: the wheel moves a strip longer than its row (eventFilter).
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wheel events of a scroll area are delivered to its viewport, so both the filter and the mark
    // that eventFilter tests are put there and not on the area itself.
    scroll->viewport()->setProperty("chipStrip", true);
    scroll->viewport()->installEventFilter(this);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea{background:transparent;}"_s);
    scroll->setFixedHeight(38);
    auto *strip = new QWidget(scroll);
    strip->setObjectName(u"smart-entry-chip-line"_s);
    strip->setStyleSheet(u"#smart-entry-chip-line{background:transparent;}"_s);
    auto *line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(3);
    const QString selectedKey = SmartEntrySuggestionHistory::normalizeKey(selected);
    const auto chip = [&](const QString &text, bool on) {
        auto *button = new QPushButton(text, strip);
        button->setObjectName(u"smart-entry-chip"_s);
        button->setCheckable(true);
        button->setChecked(on);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            u"QPushButton{font-size:12px;padding:4px 9px;border-radius:4px;background:#F6F7F9;border:1px solid #E5E7EB;"
            "color:#5F6368;font-weight:600;}"
            "QPushButton:checked{background:#FFF7BF;border:1px solid #FFD54F;color:#8A6200;}"_s);
        line->addWidget(button);
        return button;
    };
    // A colour chip reads as the value it enters, the catalogue's or the shop's name for the colour, in every
    // language (a row of them is never half translated); the other rows' chips read in the user's language.
    const bool colours = smart_entry::specFieldKey(row) == u"color"_s;
    for (const QString &value : values) {
        QPushButton *button = chip(colours ? value : AppScope::literal(this, value),
                                   SmartEntrySuggestionHistory::normalizeKey(value) == selectedKey);
        if (colours)
            markPaintedShopTexts(button, {value}); // the value it paints is the one it enters
        // The untranslated value is kept beside the label, since a chip's visible text may be a
        // translation.
        button->setProperty("chipValue", value);
        // `row` and `value` are copied into the handler: the strip outlives this call, and the
        // controller may have replaced its attribute list by the time the chip is pressed.
        connect(button, &QPushButton::clicked, this, [this, row, value] {
            // The value is applied first and the typing ended after it. Applying may redraw the
            // rows and take this very button out of the page, which is why the old rows are
            // removed with deleteLater().
            m_state->applySmartSpecSuggestionValue(row, value);
            if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
                focused->clearFocus();
        });
    }
    if (withCustom) {
        QPushButton *custom = chip(AppScope::literal(this, u"自定义"_s), false);
        custom->setObjectName(u"smart-entry-chip-custom"_s);
        // The handler remembers the row by its key because the input it wants does not exist yet:
        // it is created when the row is drawn again in text mode.
        const QString key = smart_entry::smartSpecFocusKey(row);
        connect(custom, &QPushButton::clicked, this, [this, row, key] {
            m_state->showCustomSmartSpecInput(row);
            // After the redraw, the row's new input takes the keyboard.
            QTimer::singleShot(0, this, [this, key] {
                for (const auto &[inputKey, edit] : std::as_const(m_specInputs)) {
                    if (inputKey == key && edit && edit->isEnabled())
                        edit->setFocus();
                }
            });
        });
    }
    line->addStretch(1);
    scroll->setWidget(strip);
    return scroll;
}

// Serves two kinds of watched widgets: viewports of chip strips, whose wheel events become
// sideways scrolling, and attribute inputs, whose gaining focus opens their suggestions.
// Everything else goes to the base class.
bool SmartEntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && watched->property("chipStrip").toBool()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(static_cast<QWidget *>(watched)->parentWidget());
        QScrollBar *bar = area ? area->horizontalScrollBar() : nullptr;
        // A maximum of 0 means all chips fit. The wheel is then left alone, so the form can scroll
        // while the pointer rests on a short strip.
        if (bar && bar->maximum() > 0) {
            const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
            // Half the wheel's delta becomes pixels, with a horizontal delta taking precedence
            // over a vertical one. A usual notch down reports -120, which moves the strip 60
            // pixels forward. The event is consumed even at the strip's end, so the form does not
            // start moving under the pointer.
            bar->setValue(bar->value() - (delta.x() != 0 ? delta.x() : delta.y()) / 2);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        const QString key = watched->property("smartFocusKey").toString();
        // Looks the row up afresh by its key, because the controller's list may have changed since
        // the input was drawn. A widget without the property has an empty key and matches no row,
        // and the loop is left right after the call, so the list is not walked any further once
        // the controller has acted.
        for (const json::value &value : m_state->categorySpecs()) {
            if (!key.isEmpty() && smart_entry::smartSpecFocusKey(value.as_object()) == key) {
                m_state->openSmartSpecSuggestions(value.as_object());
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Works in two passes: the first works out what each row should show and sums it up in a key, the
// second replaces the widgets, but only if the keys or the edit mode differ from the last drawing.
// refresh() calls this on every change of the controller, so without the early return each change
// would destroy the inputs and chips.
void SmartEntryPage::rebuildSpecRows()
{
    // What each row shows: its mode, chips and choice; a row is drawn again only when that changes.
    struct Drawn {
        // A copy of the attribute and not a reference, so that the second pass does not depend on
        // the controller's list staying unchanged while widgets are made and focus moves.
        json::object row;
        QStringList chips;
        QString selected;
        bool textMode;
    };
    QList<Drawn> drawn;
    QStringList keys;
    const bool editMode = m_state->specEditMode();
    for (const json::value &value : m_state->categorySpecs()) {
        const json::object &row = value.as_object();
        Drawn entry{row, m_state->suggestionsForSpec(row), {}, false};
        entry.selected = m_state->resolveRecommendedSmartValue(row, m_state->specText(row));
        entry.textMode = m_state->shouldShowCustomSmartInput(row, entry.chips);
        // Joins everything that shapes a row. A free-text row without chips leaves its typed value
        // out, or each keystroke would change the key and rebuild the input under the user: its
        // key reads "key|name|1||". A chip row with 64GB chosen reads "key|name|0|64GB|" followed
        // by its chips.
        keys.append(smart_entry::smartSpecFocusKey(row) + u'|' + smart_entry::specName(row) + u'|' +
                    QString::number(entry.textMode) + u'|' + (entry.textMode && entry.chips.isEmpty() ? QString() : entry.selected) +
                    u'|' + entry.chips.join(u'\x1f'));
        drawn.append(std::move(entry));
    }
    // The edit mode is compared on its own because it is not part of the keys, although it changes
    // the buttons and which rows are drawn.
    if (keys == m_specRowKeys && m_specRowsEditMode == editMode) {
        // Same rows: only texts set from outside need showing.
        for (const auto &[key, edit] : std::as_const(m_specInputs)) {
            for (const Drawn &entry : std::as_const(drawn)) {
                if (smart_entry::smartSpecFocusKey(entry.row) != key)
                    continue;
                const QString current = m_state->specText(entry.row);
                // An input with the keyboard focus is left as it is, so that neither the user's
                // text nor the cursor is disturbed in mid-typing; it is brought up to date once it
                // has lost the focus.
                if (edit && edit->text() != current && !edit->hasFocus())
                    edit->setText(current);
            }
        }
        return;
    }
    // The row being typed in keeps the keyboard across the redraw.
    QString focusedKey;
    int cursor = -1;
    for (const auto &[key, edit] : std::as_const(m_specInputs)) {
        if (edit && edit->hasFocus()) {
            focusedKey = key;
            cursor = edit->cursorPosition();
        }
    }
    m_specRowKeys = keys;
    m_specRowsEditMode = editMode;
    m_specActions->setDeleteMode(editMode);
    // A leaving input loses its focus on the way out: that is no end of typing (no "%" completion).
    for (const auto &[key, edit] : std::as_const(m_specInputs)) {
        if (edit)
            QObject::disconnect(edit, nullptr, this, nullptr);
    }
    // Emptied before the rows are removed, so that nothing called in between, such as
    // onFieldChanged, can reach an input that is on its way out.
    m_specInputs.clear();
    // takeAt() hands over the layout item but not the widget it points to, so both must be
    // released: the item at once, the widget later. Deleting the widget at once would be wrong,
    // because the redraw may have been started by a button inside that same row whose click is
    // still being handled.
    while (QLayoutItem *item = m_specRows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once; deleted when the event loop comes round.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    for (const Drawn &entry : std::as_const(drawn)) {
        const json::object &row = entry.row;
        const QString fieldKey = smart_entry::specFieldKey(row);
        const QString focusKey = smart_entry::smartSpecFocusKey(row);
        // Brand, model and name are edited in the category row.
        if (!editMode && (fieldKey == u"model"_s || fieldKey == u"brand"_s || fieldKey == u"product_name"_s))
            continue;
        QWidget *control = nullptr;
        QWidget *chipsUnder = nullptr;
        if (entry.textMode) {
            auto *input = new QLineEdit(this);
            input->setObjectName(u"smart-entry-attribute-"_s + focusKey);
            input->setFrame(false);
            input->setStyleSheet(u"QLineEdit{font-size:15px;background:transparent;border:none;color:#111827;}"_s);
            smart_entry_page::keepToLeadingEdge(input, this);
            // The row's own texts are tried in this order, and the first that is not empty becomes
            // the hint. If all are empty, the hint is made from the name: a row called 内存 shows
            // "请输入内存".
            QString hint = firstNonEmptyText(row, {"placeholder", "hint", "spec_value"});
            input->setPlaceholderText(hint.isEmpty() ? AppScope::t(this, u"sentence.enterValue"_s, u"请输入{name}"_s,
                                                                   {{u"name"_s, AppScope::literal(this, smart_entry::specName(row))}})
                                                     : AppScope::literal(this, hint));
            input->setText(m_state->specText(row));
            // In edit mode the input only displays its value: it is disabled and gets neither the
            // focus filter nor the edit connections below, so the remove button is the row's one
            // action.
            input->setEnabled(!editMode);
            m_specInputs.append({focusKey, input});
            control = input;
            if (!editMode) {
                input->setProperty("smartFocusKey", focusKey);
                input->installEventFilter(this);
                // Each handler keeps its own copy of `row`, as the loop's entry is gone when this
                // function returns.
                connect(input, &QLineEdit::textEdited, this,
                        [this, row](const QString &text) { m_state->handleSmartSpecInput(row, text); });
                connect(input, &QLineEdit::editingFinished, this, [this, row] { m_state->completeSmartSpecInput(row); });
                if (focusKey == focusedKey) {
                    input->setFocus();
                    // The new text can be shorter than the old one, so the saved position is
                    // limited to its length: a cursor at 5 lands at 3 in a text of three
                    // characters.
                    if (cursor >= 0)
                        input->setCursorPosition(std::min(cursor, int(input->text().size())));
                }
                // These chips come without the custom one, since the row already is a free-text
                // input.
                if (!entry.chips.isEmpty())
                    chipsUnder = chipStrip(row, entry.chips, entry.selected, false);
            }
            QPushButton *side = nullptr;
            // One button at most stands beside the input: the remove button takes the place in
            // edit mode, and outside it only a barcode row gets the scan button.
            if (editMode) {
                side = new QPushButton(this);
                side->setIcon(appIcon(u"close"_s, Qt::white));
                side->setObjectName(u"smart-entry-attribute-remove"_s);
                side->setFixedSize(32, 32);
                side->setStyleSheet(u"QPushButton{background:#DC2626;border:none;border-radius:16px;}"_s);
                connect(side, &QPushButton::clicked, this, [this, row] { startDetached(deleteSpec(row), u"smart entry delete attribute"_s); });
            } else if (fieldKey == u"barcode"_s) {
                side = new QPushButton(this);
                side->setObjectName(u"smart-entry-attribute-scan"_s);
                side->setFixedSize(44, 44);
                side->setIcon(appIcon(u"barcode"_s, QColor(0x37, 0x41, 0x51)));
                side->setFlat(true);
                connect(side, &QPushButton::clicked, this, [this, row] { startDetached(scanIntoSpec(row), u"smart entry scan"_s); });
            }
            if (side) {
                side->setCursor(Qt::PointingHandCursor);
                auto *pair = new QWidget(this);
                auto *line = new QHBoxLayout(pair);
                line->setContentsMargins(0, 0, 0, 0);
                line->setSpacing(8);
                // Moving the input into the pair keeps it the same object, so the pointer already
                // stored in m_specInputs remains valid for focus and text updates.
                input->setParent(pair);
                line->addWidget(input, 1);
                line->addWidget(side);
                control = pair;
            }
        } else {
            control = chipStrip(row, entry.chips, entry.selected, true);
        }
        QWidget *line = formRow(smart_entry::specName(row), control);
        if (smart_entry::specRequired(row)) {
            auto *star = new QLabel(u"*"_s, line);
            star->setStyleSheet(u"color:#DC2626;font-size:12px;"_s);
            // Position 1 lies between the caption and the control in the layout that formRow
            // builds. The cast holds only as long as formRow uses a QHBoxLayout.
            static_cast<QHBoxLayout *>(line->layout())->insertWidget(1, star);
        }
        if (!chipsUnder) {
            m_specRows->addWidget(line);
            continue;
        }
        // Free text with chips: the chips in a second line under the input, in the control column.
        auto *both = new QWidget(this);
        auto *stack = new QVBoxLayout(both);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(line);
        auto *under = new QFrame(both);
        under->setObjectName(u"smart-entry-chips-under"_s);
        under->setStyleSheet(u"#smart-entry-chips-under{border:none;border-top:1px solid #EFF2F6;}"_s);
        auto *underLine = new QHBoxLayout(under);
        // The left margin brings the chips under the input: the row's margin of 12 and the
        // caption's 72 make 84, and another 12 stands for the gap after the caption. It has to be
        // changed together with those two numbers in formRow.
        underLine->setContentsMargins(96, 0, 16, 11);
        underLine->addWidget(chipsUnder);
        stack->addWidget(under);
        m_specRows->addWidget(both);
    }
}

// Sets every part of the page that depends on the controller's state, without assuming what has
// changed, so it may be called at any time after construction. The texts of the fixed inputs are
// not set here; they follow onFieldChanged.
void SmartEntryPage::refresh()
{
    for (QPushButton *button : std::as_const(m_typeButtons))
        button->setChecked(button->property("productType").toString() == m_state->productType());
    m_categoryStatus->setFullText(AppScope::literal(this, m_state->loadingOptions() ? u"加载分类中"_s : m_state->categoryDisplayValue()));
    const QString status = m_state->categoryMatchStatus();
    m_categoryBadge->setText(AppScope::literal(this, status));
    // The status is compared as the controller gives it, before translation, so the green colour
    // for a matched model does not depend on the language.
    const QString badgeColor = status == u"已有型号"_s ? u"#15803D"_s : u"#6B7280"_s;
    m_categoryBadge->setStyleSheet(u"font-size:12px;padding:2px 8px;border-radius:9px;background:#F3F4F6;color:"_s + badgeColor + u';');
    m_optionsProgress->setVisible(m_state->loadingOptions());
    m_specsProgress->setVisible(m_state->loadingSpecs());
    m_imeiRow->setVisible(!m_state->isAccessory());
    m_barcodeRow->setVisible(m_state->isAccessory());
    rebuildSpecRows();
    // A supplier's name is data and is shown exactly as stored. Only the prompt that stands in for
    // a missing one is translated.
    const QString supplier = m_state->supplierName().isEmpty() ? u"请选择"_s : m_state->supplierName();
    m_supplierText->setText(m_state->supplierName().isEmpty() ? AppScope::literal(this, supplier) : supplier);
    m_supplierText->setStyleSheet(m_state->supplierName().isEmpty() ? u"font-size:15px;color:#9CA3AF;"_s
                                                                   : u"font-size:15px;color:#111827;"_s);
    m_quantityRow->setVisible(m_state->isAccessory());
    // Keeps the two setChecked() calls below from sending signals, so showing the state can never
    // be taken for the user changing it. The blocks end when this function returns.
    const QSignalBlocker blockShop(m_shopSwitch);
    const QSignalBlocker blockPeer(m_peerSwitch);
    m_shopSwitch->setChecked(m_state->publishToShop());
    m_peerSwitch->setChecked(m_state->publishToTonghangquan());
    m_cancelButton->setEnabled(!m_state->submitting());
    // Confirming also waits for the attributes to load, because until then it is not known which
    // rows the entry has. Cancelling is held back only while a submission is running.
    m_confirmButton->setEnabled(!m_state->submitting() && !m_state->loadingSpecs());
    m_rail->refresh();
}

// The hook may stay open for as long as the user likes, and the page may be closed meanwhile.
// `self` is therefore tested before m_state is touched, since m_state is a member of the page.
QCoro::Task<void> SmartEntryPage::showSupplierPicker()
{
    if (!m_hooks.pickSupplier)
        co_return;
    QPointer<SmartEntryPage> self(this);
    const std::optional<json::object> supplier = co_await m_hooks.pickSupplier(this);
    if (!self || !supplier)
        co_return;
    m_state->applySupplier(*supplier);
}

QCoro::Task<void> SmartEntryPage::scanInto(SmartEntryField field, bool imei)
{
    if (!m_hooks.scanCode)
        co_return;
    QPointer<SmartEntryPage> self(this);
    const QString label = imei ? u"扫码或录入IMEI"_s : u"扫码或录入条码"_s;
    const std::optional<QString> code = co_await m_hooks.scanCode(this, label, imei);
    if (!self)
        co_return;
    // A closed scanner (nullopt) and a code of spaces alone both end up as an empty string and
    // leave the field unchanged, so a cancelled scan never wipes what was typed. " 123 " is stored
    // as "123".
    const QString value = code ? code->trimmed() : QString();
    if (!value.isEmpty())
        m_state->setText(field, value);
}

// `row` is taken by value, because the controller may rebuild its attribute list while the scanner
// is open. The code then goes the same way as typed text, through handleSmartSpecInput, so a bound
// field is treated alike in both cases.
QCoro::Task<void> SmartEntryPage::scanIntoSpec(json::object row)
{
    if (!m_hooks.scanCode)
        co_return;
    QPointer<SmartEntryPage> self(this);
    const std::optional<QString> code = co_await m_hooks.scanCode(this, u"扫码或录入条码"_s, false);
    if (!self)
        co_return;
    const QString value = code ? code->trimmed() : QString();
    if (!value.isEmpty())
        m_state->handleSmartSpecInput(row, value);
}

// Offers the categories of the current product type, lets the picker maintain them, and passes the
// final choice to the controller. It does nothing during a submission, so the category cannot
// change under an entry that is being sent.
QCoro::Task<void> SmartEntryPage::showCategoryPicker()
{
    if (m_state->submitting())
        co_return;
    QPointer<SmartEntryPage> self(this);
    SmartEntryCategoryPickerOptions options;
    options.mains = m_state->selectableMainCategoriesForCurrentType();
    if (options.mains.empty()) {
        AppToast::show(this, AppScope::literal(this, u"暂无可选分类，请先在分类管理里添加"_s));
        co_return;
    }
    options.selectedParentName = m_state->selectedParentName();
    options.selectedCategoryId = m_state->selectedCategoryId();
    // The callbacks capture the controller itself and not the page or this coroutine's `options`,
    // because the picker calls them at its own time while this function is suspended.
    SmartEntryController *state = m_state;
    options.maintenance.save = [state](json::object category, bool editing, bool isSubCategory, QString name,
                                       json::object parent) {
        return state->savePickerCategory(std::move(category), editing, isSubCategory, std::move(name), std::move(parent));
    };
    options.maintenance.remove = [state](QString id, bool isSubCategory) {
        return state->deletePickerCategory(std::move(id), isSubCategory);
    };
    // Reads the list again on each call, so the picker can show the result of a save or a delete;
    // `options.mains` is only the state at opening.
    options.maintenance.reloadMains = [state] { return state->selectableMainCategoriesForCurrentType(); };
    options.maintenance.askName = m_hooks.askCategoryName;
    options.maintenance.confirmDelete = m_hooks.confirmCategoryDelete;
    const std::optional<SmartEntryCategoryChoice> choice = co_await showSmartEntryCategoryPicker(this, options);
    if (!self || !choice)
        co_return;
    // The last step of the coroutine, so the page needs no further check after it: nothing of the
    // page is used once the controller has finished.
    co_await m_state->chooseCategory(choice->main, choice->sub);
}

// Asks for a name in a dialog and adds it as an attribute of the selected category. Without a
// category there is nothing to attach it to, so a toast says so and no dialog opens.
QCoro::Task<void> SmartEntryPage::addSpec()
{
    if (m_state->selectedCategoryId().isEmpty()) {
        AppToast::show(this, AppScope::literal(this, u"请先选择品牌型号"_s));
        co_return;
    }
    QPointer<SmartEntryPage> self(this);
    auto *frame = new AppDialogFrame(this, u"添加规格"_s, u"规格名称"_s, true);
    frame->setObjectName(u"smart-entry-add-attribute"_s);
    auto *field = new QLineEdit(frame->card());
    field->setObjectName(u"smart-entry-add-attribute-name"_s);
    field->setMaxLength(20);
    field->setPlaceholderText(AppScope::literal(this, u"请输入规格名称"_s));
    field->setMinimumHeight(38);
    auto *holder = new QWidget(frame->card());
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(28, 0, 28, 18);
    line->addWidget(field);
    // Places the input at position 2 of the dialog card's layout, which means the card must have a
    // vertical box layout with at least two items before it.
    static_cast<QVBoxLayout *>(frame->card()->layout())->insertWidget(2, holder);
    QPushButton *cancel = frame->addAction(u"smart-entry-add-attribute-cancel"_s, u"取消"_s, QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *add = frame->addAction(u"smart-entry-add-attribute-confirm"_s, u"添加"_s, QColor(0x57, 0x6B, 0x95), Qt::BottomRightCorner);
    connect(cancel, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
    connect(add, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Accepted); });
    connect(field, &QLineEdit::returnPressed, frame, [frame] { frame->done(QDialog::Accepted); });
    // Lives in the coroutine's frame, so the handler below can write to it by reference while the
    // function is suspended. It stays empty unless the dialog is accepted, which makes cancelling
    // and a blank name end the same way.
    QString name;
    // The text is read in the signal itself, while the input surely exists, so the code after the
    // wait needs nothing from the dialog.
    connect(frame, &QDialog::finished, frame, [field, &name](int result) {
        if (result == QDialog::Accepted)
            name = field->text().trimmed();
    });
    // open() shows the dialog and returns at once, unlike exec(), which would run a nested event
    // loop. The wait happens in the co_await below, with the rest of the app still running.
    frame->open();
    field->setFocus();
    DialogFinished finished(frame);
    co_await finished;
    if (!self || name.isEmpty())
        co_return;
    co_await m_state->addSpec(name);
}

// Confirms and then deletes one attribute row. `row` is a copy, so it still names the right
// attribute if the list is redrawn while the question is open.
QCoro::Task<void> SmartEntryPage::deleteSpec(json::object row)
{
    QPointer<SmartEntryPage> self(this);
    // The model row is refused by the state itself, without asking first.
    bool confirmed = smart_entry::specFieldKey(row) == u"model"_s;
    if (!confirmed) {
        auto *frame = new AppDialogFrame(this, u"删除"_s,
                                         composeSentence(u"sentence.deleteAttribute"_s, u"确定要删除规格“{name}”吗？"_s,
                                                         {{.name = u"name"_s, .text = smart_entry::specName(row)}}),
                                         true);
        frame->setObjectName(u"smart-entry-delete-attribute"_s);
        QPushButton *cancel = frame->addAction(u"smart-entry-delete-attribute-cancel"_s, u"取消"_s, QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
        frame->addActionDivider();
        QPushButton *confirm = frame->addAction(u"smart-entry-delete-attribute-confirm"_s, u"确认删除"_s, QColor(0xEF, 0x44, 0x44), Qt::BottomRightCorner);
        connect(cancel, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Rejected); });
        connect(confirm, &QPushButton::clicked, frame, [frame] { frame->done(QDialog::Accepted); });
        frame->open();
        DialogFinished finished(frame);
        const int result = co_await finished;
        // Every result other than Accepted, including closing the dialog by other means, counts as
        // no.
        confirmed = result == QDialog::Accepted;
    }
    if (!self || !confirmed)
        co_return;
    co_await m_state->deleteSpec(row);
}

// Leaves the page only when the controller reports that the goods were stocked in. On false the
// page stays open with its values, so the user can correct them and confirm again. `self` is
// tested first because the page may have been closed during the submission, and the hook needs a
// living page.
QCoro::Task<void> SmartEntryPage::submit()
{
    QPointer<SmartEntryPage> self(this);
    const bool stockedIn = co_await m_state->submit();
    if (self && stockedIn && m_hooks.leaveAfterEntry)
        m_hooks.leaveAfterEntry(this, m_embedded);
}
