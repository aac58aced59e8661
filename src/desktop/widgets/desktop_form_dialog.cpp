/*
 * Builds a modal form over its parent's window, runs the caller's save from it and hands back one
 * result. Control goes from confirm() through the validation and setBusy(true) to the detached
 * runSubmit(), which either accepts the dialog or unlocks it for another try. Two flags steer
 * this: m_busy blocks a second save and the polite ways out, while m_finished marks that a result
 * has been given, so that finished is emitted once. The save can outlive the dialog, so code that
 * runs after an await checks a QPointer before touching a widget.
 */
#include "desktop/widgets/desktop_form_dialog.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcDesktopForm, "qnz.desktop.form")

namespace {

// Least distance between the card and each edge of the window, at the sides and at top and bottom;
// placeCard() takes them off twice.
constexpr int kWindowSideGap = 36;
constexpr int kWindowTopGap = 28;

// A line exactly 1 px high. The card holds two of them, and placeCard() counts their 2 px in the
// fixed part of the height, so a change here must be made there too.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #F1F1F1; border: none;"));
    return line;
}

} // namespace

// Stacks title row, line, scrolling body, line and button row in the card. `body` may be null;
// otherwise it is reparented into the scroll area and dies with the dialog. `validate` may be
// empty, which counts as passed, but `submit` is called without a check and must be set.
DesktopFormDialog::DesktopFormDialog(QWidget *parent, const QString &title, QWidget *body,
                                     std::function<bool()> validate, std::function<QCoro::Task<bool>()> submit,
                                     const DesktopFormDialogOptions &options)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_validate(std::move(validate))
    , m_submit(std::move(submit))
    , m_options(options)
    , m_body(body)
{
    setObjectName(QStringLiteral("desktopFormDialog"));
    // Closing deletes the dialog, so callers must not use the pointer once the result has arrived.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    // The card sits in no layout of the dialog: placeCard() sets its geometry, and the area around
    // it stays free for the dimmed backdrop.
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("desktopFormCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#desktopFormCard { background: white; border-radius: 14px; }"));
    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleRow = new QWidget(m_card);
    auto *titleRow = new QHBoxLayout(m_titleRow);
    titleRow->setContentsMargins(18, 14, 8, 8);
    titleRow->setSpacing(6);
    auto *titleText = new Text(title, m_titleRow);
    titleText->setObjectName(QStringLiteral("desktopFormTitle"));
    titleText->setStyleSheet(desktopTextCss(QColor(0x111827), 16, 800));
    // The title's own length no longer counts towards the row's width, so a long title cannot
    // widen the row at the cost of the buttons beside it.
    titleText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(titleText, 1);
    for (QWidget *action : options.extraActions) {
        // From here the dialog owns the caller's extra widgets and deletes them with the row.
        action->setParent(m_titleRow);
        titleRow->addWidget(action, 0, Qt::AlignVCenter);
    }
    m_close = new QToolButton(m_titleRow);
    m_close->setObjectName(QStringLiteral("desktopFormClose"));
    m_close->setIcon(desktopIcon(DesktopIcon::close, QColor(0x6B7280)));
    m_close->setIconSize(QSize(20, 20));
    m_close->setFixedSize(36, 36);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 18px; background: transparent; }"
                                          "QToolButton:hover { background: #F3F4F6; }"));
    titleRow->addWidget(m_close, 0, Qt::AlignVCenter);
    column->addWidget(m_titleRow);
    column->addWidget(divider(m_card));

    m_bodyArea = new QScrollArea(m_card);
    m_bodyArea->setObjectName(QStringLiteral("desktopFormBody"));
    m_bodyArea->setFrameShape(QFrame::NoFrame);
    // The holder follows the width of the viewport, so the form reflows to the card and only ever
    // scrolls vertically.
    m_bodyArea->setWidgetResizable(true);
    m_bodyArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *bodyHolder = new QWidget;
    bodyHolder->setObjectName(QStringLiteral("desktopFormBodyHolder"));
    bodyHolder->setStyleSheet(QStringLiteral("#desktopFormBodyHolder { background: white; }"));
    auto *bodyBox = new QVBoxLayout(bodyHolder);
    bodyBox->setContentsMargins(16, 16, 16, 12);
    if (body)
        bodyBox->addWidget(body);
    // Takes up spare height, so a short form stays at the top instead of being spread over the
    // body.
    bodyBox->addStretch(1);
    m_bodyArea->setWidget(bodyHolder);
    m_bodyArea->setStyleSheet(QStringLiteral("QScrollArea { background: white; }"));
    column->addWidget(m_bodyArea, 1);
    column->addWidget(divider(m_card));

    m_buttonRow = new QWidget(m_card);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(16, 10, 16, 14);
    buttons->setSpacing(12);
    m_cancel = new QPushButton(m_buttonRow);
    m_cancel->setObjectName(QStringLiteral("desktopFormCancel"));
    m_cancel->setFixedHeight(46);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_cancel->setStyleSheet(QStringLiteral("QPushButton { background: #F5F5F5; border: none; border-radius: 12px; }"
                                           "QPushButton:pressed { background: #EBEBEB; }"));
    auto *cancelBox = new QHBoxLayout(m_cancel);
    auto *cancelText = new Text(QStringLiteral("取消"), m_cancel);
    cancelText->setObjectName(QStringLiteral("desktopFormCancelText"));
    cancelText->setAlignment(Qt::AlignCenter);
    // The label covers the button; without this it could take the hover and the press meant for
    // the button below. The pages of the confirm button do the same.
    cancelText->setAttribute(Qt::WA_TransparentForMouseEvents);
    cancelText->setStyleSheet(desktopTextCss(QColor(0x333333), 15, 600));
    cancelBox->addWidget(cancelText);
    buttons->addWidget(m_cancel, 1);

    m_confirm = new QPushButton(m_buttonRow);
    m_confirm->setObjectName(QStringLiteral("desktopFormConfirm"));
    m_confirm->setFixedHeight(46);
    m_confirm->setCursor(Qt::PointingHandCursor);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border: none; border-radius: 12px; }"
                                            "QPushButton:pressed { background: #F5D800; }"
                                            "QPushButton:disabled { background: #E0E0E0; }"));
    // Page 0 is the label and page 1 the spinner; setBusy() picks them by index, so the order of
    // the two addWidget calls matters.
    auto *confirmStack = new QStackedLayout(m_confirm);
    auto *confirmPage = new QWidget(m_confirm);
    auto *confirmBox = new QHBoxLayout(confirmPage);
    confirmBox->setContentsMargins(0, 0, 0, 0);
    m_confirmText = new Text(options.confirmLabel, confirmPage);
    m_confirmText->setObjectName(QStringLiteral("desktopFormConfirmText"));
    m_confirmText->setAlignment(Qt::AlignCenter);
    m_confirmText->setStyleSheet(desktopTextCss(QColor(0x333333), 15, 700));
    confirmBox->addWidget(m_confirmText);
    confirmPage->setAttribute(Qt::WA_TransparentForMouseEvents);
    confirmStack->addWidget(confirmPage);
    auto *spinnerPage = new QWidget(m_confirm);
    spinnerPage->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *spinnerBox = new QHBoxLayout(spinnerPage);
    spinnerBox->setContentsMargins(0, 0, 0, 0);
    m_spinner = new DesktopSpinner(18, 2.2, QColor(0x333333), spinnerPage);
    m_spinner->setObjectName(QStringLiteral("desktopFormSpinner"));
    spinnerBox->addWidget(m_spinner, 0, Qt::AlignCenter);
    confirmStack->addWidget(spinnerPage);
    // Confirm gets twice the share of "取消": in a 640 px card, 640 - 32 of margins - 12 of spacing
    // leaves 596, about 199 and 397.
    buttons->addWidget(m_confirm, 2);
    column->addWidget(m_buttonRow);

    connect(m_close, &QToolButton::clicked, this, [this] {
        if (!m_busy)
            reject();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            reject();
    });
    connect(m_confirm, &QPushButton::clicked, this, &DesktopFormDialog::confirm);
}

DesktopFormDialog::~DesktopFormDialog()
{
    // Destroyed while still open (its window went away): tell the waiting caller instead of leaving it
    // suspended for ever.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(QDialog::Rejected);
    }
}

void DesktopFormDialog::confirm()
{
    if (m_busy || m_finished)
        return;
    // A failed validation leaves the dialog open and not busy, so the user can correct the form
    // and confirm again.
    if (m_validate && !m_validate())
        return;
    // Must come before the save starts: a QCoro task runs at once up to its first suspension, so a
    // save that ends without waiting calls setBusy(false) or accept() inside the next line. Set
    // afterwards, the busy state would stay on for good.
    setBusy(true);
    startDetached(runSubmit(QPointer<DesktopFormDialog>(this), m_submit), QStringLiteral("desktop form save"));
}

// Static, with both arguments by value, so the coroutine frame keeps its own copy of the save and
// a weak pointer to the dialog. A member coroutine would go on using `this` after the dialog was
// deleted.
QCoro::Task<void> DesktopFormDialog::runSubmit(QPointer<DesktopFormDialog> self,
                                               std::function<QCoro::Task<bool>()> submit)
{
    bool close = false;
    try {
        close = co_await submit();
    } catch (const std::exception &error) {
        qCWarning(lcDesktopForm) << "save failed:" << error.what();
        if (self && !self->m_finished)
            self->setBusy(false);
        co_return;
    } catch (...) {
        qCWarning(lcDesktopForm) << "save failed";
        if (self && !self->m_finished)
            self->setBusy(false);
        co_return;
    }
    // Closed meanwhile (a press outside while busy): the result has nowhere to go.
    if (!self || self->m_finished)
        co_return;
    if (close)
        self->accept(); // stays busy until it is gone
    else
        self->setBusy(false);
}

// Switches everything that depends on a running save in one place, so the flag, the buttons, the
// form and the confirm page cannot disagree.
void DesktopFormDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_close->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    // The form is locked while it saves: a save may read its fields again after an await (the account check, an
    // upload), and what it sends must be what the validation passed.
    if (m_body)
        m_body->setEnabled(!busy);
    // Relies on the constructor having given the confirm button a QStackedLayout; another layout
    // type there would make this cast invalid.
    static_cast<QStackedLayout *>(m_confirm->layout())->setCurrentIndex(busy ? 1 : 0);
    m_confirmText->setStyleSheet(desktopTextCss(busy ? QColor(0x999999) : QColor(0x333333), 15, 700));
    update();
}

// accept(), reject() and closing the window all end here. The flag is set before the base call
// because that emits finished, whose receivers may close the dialog again; the second call then
// returns at once, and the destructor stays silent.
void DesktopFormDialog::done(int result)
{
    if (m_finished)
        return;
    m_finished = true;
    QDialog::done(result);
}

void DesktopFormDialog::placeCard()
{
    // A 1000 px wide window gives min(640, 1000 - 72) = 640, and a 600 px one gives 528. The outer
    // max keeps a tiny window from giving a negative width.
    const int width = std::max(0, std::min(m_options.maxWidth, this->width() - 2 * kWindowSideGap));
    const int chrome = m_titleRow->sizeHint().height() + m_buttonRow->sizeHint().height() + 2;
    const QWidget *holder = m_bodyArea->widget();
    // The side margins of the body holder; together with the 16 and 12 added below for top and
    // bottom, they must match bodyBox in the constructor.
    const int bodyWidth = width - 16 - 16;
    int bodyHeight = holder->sizeHint().height();
    // A form with wrapping text has no single right height, so it is asked for the height at the
    // real width rather than trusted to its size hint.
    if (m_body && m_body->hasHeightForWidth())
        bodyHeight = m_body->heightForWidth(bodyWidth) + 16 + 12;
    // An 800 px high window allows min(680, 800 - 56) = 680. A taller form does not grow the card;
    // its body scrolls.
    const int limit = std::min(m_options.maxHeight, this->height() - 2 * kWindowTopGap);
    const int height = std::max(0, std::min(limit, chrome + bodyHeight + 2));
    m_card->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
}

void DesktopFormDialog::showEvent(QShowEvent *event)
{
    if (QWidget *p = parentWidget()) {
        const QWidget *window = p->window();
        // The dialog is a window of its own, so its geometry is in screen coordinates and the
        // origin of the parent's window has to be mapped.
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    } else if (QScreen *screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    // Called here as well as from resizeEvent(), since setting an unchanged size sends no resize.
    placeCard();
    m_backdrop.capture();
    QDialog::showEvent(event);
}

void DesktopFormDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

void DesktopFormDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Black at 0x66 of 0xFF, which is 40 % opacity.
    m_backdrop.paint(painter, QColor(0, 0, 0, 0x66));
}

void DesktopFormDialog::mousePressEvent(QMouseEvent *event)
{
    // A press on the barrier closes a dismissible dialog, even while it saves.
    if (m_options.barrierDismissible && !m_card->geometry().contains(event->position().toPoint()))
        reject();
    event->accept();
}

void DesktopFormDialog::keyPressEvent(QKeyEvent *event)
{
    // Escape acts as "取消" (not while a save runs), dismissible or not: every form can be left from the keyboard,
    // and only a press outside follows the barrier rule. Enter is left to the form's fields and never submits by
    // itself.
    if (event->key() == Qt::Key_Escape) {
        if (!m_busy)
            reject();
        // Accepted even while busy: passed on, QDialog would reject on Escape without looking at
        // m_busy.
        event->accept();
        return;
    }
    // Kept from QDialog, which would click a default button; push buttons inside a dialog are
    // auto-default unless told otherwise.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QCoro::Task<int> openDesktopFormDialog(DesktopFormDialog *dialog)
{
    dialog->open();
    DialogFinished finished(dialog);
    co_return co_await finished;
}

// Failures are caught here and become "no value", so the form's submit step reports false and the
// dialog unlocks. The reply is not read: a post that does not throw counts as saved.
QCoro::Task<std::optional<bool>> postDesktopStoreForm(QPointer<QWidget> anchor, QString endpoint,
                                                      std::function<boost::json::object(const QString &storeId)> makeBody)
{
    try {
        AuthResolveOptions resolve;
        resolve.requireStoreId = true;
        auto resolving = AuthContextResolver::resolve(resolve);
        const ResolvedAuthContext context = co_await std::move(resolving);
        // The anchor may have gone during the await; then nothing is built or posted.
        if (!anchor)
            co_return std::nullopt;
        ApiPostOptions options;
        options.body = makeBody(context.storeId);
        auto posting = ApiClient::instance().post(endpoint, options);
        co_await std::move(posting);
        co_return true;
    } catch (...) {
        if (anchor)
            AppToast::show(anchor, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存")));
    }
    co_return std::nullopt;
}
