/*
 * Builds the profile editing page and runs its flows: loading the record, saving nickname and
 * phone, replacing the avatar, and logging out. Each flow is a coroutine that sets a flag such as
 * m_loading, m_saving or m_uploading and calls refresh(), which derives the look of the widgets
 * from those flags, m_user, m_boundPhone and the countdown. m_user is the page's copy of the user
 * record: it starts from AppStorage, then takes in the server's reply and the patches of saves and
 * uploads. m_boundPhone is the number the phone field is compared with, so it decides whether an
 * SMS code is required. The page can be destroyed while a flow is suspended, so flows hold a
 * QPointer and test it before they touch members again.
 */
#include "features/account/presentation/profile_edit_page.h"

#include "core/auth/account_input_rules.h"
#include "core/auth/auth_session_cleanup.h"
#include "core/auth/sms_countdown.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/network/api_client.h"
#include "core/network/api_exception.h"
#include "core/network/response_parser.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_route_observer.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_bottom_dock.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_crop_page.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/auth_page_background.h"
#include "core/widgets/i18n_text.h"
#include "features/account/presentation/account_page_kit.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace {
namespace profile_edit_page {

QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// Rethrows the stored exception to get at its text, then searches the lowercased text for three
// markers. The decision rests on wording alone: "Invalid Token" and "HTTP 401" both match, while
// an exception outside the two handled types leaves the text empty and gives false.
bool looksLikeAuthExpired(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        text = exception.toString();
    } catch (const std::exception &exception) {
        text = QString::fromUtf8(exception.what());
    } catch (...) {
    }
    text = text.toLower();
    return text.contains(QLatin1String("token")) || text.contains(QLatin1String("401"))
           || text.contains(QLatin1String("unauthorized"));
}

// Accepts the several forms in which a flag may be stored. A missing key or JSON null is false, a
// number is true unless it is zero, and text is compared after trimming and lowercasing, so " Yes
// " is true and "0" or "on" is false.
bool readBool(const json::value *value)
{
    if (!value || value->is_null())
        return false;
    if (value->is_bool())
        return value->get_bool();
    if (value->is_number())
        return value->to_number<double>() != 0;
    const QString text = valueText(*value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("yes");
}

// What the avatar shows: the pending local preview while its file exists, else the remote address with its
// version; "" for neither.
QString resolvedAvatarSource(const json::object &user)
{
    const QString remote = ProfileMutation::avatarAddress(
        firstNonEmptyText(user, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull));
    const QString local = firstNonEmptyText(user, {"avatar_local_path", "avatarLocalPath"}, EmptyTexts::blankOrNull);
    // The snake_case key wins whenever it is present, even with a null value; the camelCase key is
    // read only when the first is absent.
    const json::value *pendingValue = user.if_contains("avatar_local_pending");
    if (!pendingValue)
        pendingValue = user.if_contains("avatarLocalPending");
    const bool pending = readBool(pendingValue);
    // A local file needs a second reason besides existing: its upload is still pending, or there
    // is no remote address to show. With a remote address and no pending flag, the remote picture
    // wins even though the file is still there.
    if (!local.isEmpty() && QFile::exists(local) && (pending || remote.isEmpty()))
        return local;
    if (remote.isEmpty())
        return {};
    // The version makes the address change when the picture does, and refresh() rebuilds the image
    // only when this string changes. With version 7, "a.png" becomes "a.png?v=7" and "a.png?s=1"
    // becomes "a.png?s=1&v=7".
    const QString version = firstNonEmptyText(user, {"avatar_updated_at", "avatar_version", "avatarVersion"},
                                              EmptyTexts::blankOrNull);
    if (version.isEmpty())
        return remote;
    return remote + (remote.contains(QLatin1Char('?')) ? QStringLiteral("&v=") : QStringLiteral("?v=")) + version;
}

// A faint veil over the form while the record loads or saves; it covers its parent and lets every tap through.
class FormVeil : public QWidget
{
public:
    explicit FormVeil(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The veil sits in no layout, so nothing else would resize it; watching the parent's
        // events keeps it at full size. The parent must not be null, as it is used right here.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
        hide();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The base class returns false, so the parent still handles its own resize after the veil
        // has followed it.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 90));
    }
};

// Used when the options bring no pickImage callback. An empty result means nothing was picked,
// which pickAvatar() treats as a quiet end; otherwise the path of the picked file comes back.
QCoro::Task<std::optional<QString>> pickWithFileDialog(QWidget *context)
{
    auto picker = std::make_shared<FileDialogImagePicker>(context);
    const auto picked = co_await AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery);
    if (!picked)
        co_return std::nullopt;
    co_return picked->file.path;
}

} // namespace profile_edit_page
} // namespace

ProfileEditPage::ProfileEditPage(QWidget *parent)
    : ProfileEditPage(Options{}, parent)
{
}

// The countdown reads its tick from m_options, because the options parameter has already been
// moved from by then. Members are initialised in the order of their declaration, so m_options has
// to stay declared before m_countdown.
ProfileEditPage::ProfileEditPage(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_countdown(new SmsCountdown(this, m_options.countdownTickMs))
{
    using namespace profile_edit_page;
    setObjectName(QStringLiteral("profileEditPage"));
    auto *title = new Text(QStringLiteral("编辑资料"));
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700;"));
    title->setAlignment(Qt::AlignCenter);
    title->setMinimumWidth(280); // room for the title in every language
    auto *bar = new AuthPageNavBar(title);
    connect(bar, &AuthPageNavBar::backRequested, this, [this] { closeAccountPage(this, {}); });

    // The order of insertion matters: refresh() selects pages by index, 0 for the waiting text and
    // 1 for the form.
    m_stack = new QStackedWidget;
    auto *waiting = new Text(QStringLiteral("加载中..."));
    waiting->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(waiting);

    auto *form = new QWidget;
    auto *formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(16, 12, 16, 12);
    formLayout->setSpacing(12);

    // Avatar.
    m_avatarBox = new QPushButton(form);
    m_avatarBox->setObjectName(QStringLiteral("profileAvatar"));
    m_avatarBox->setFixedSize(92, 92);
    m_avatarBox->setCursor(Qt::PointingHandCursor);
    m_avatarBox->setStyleSheet(QStringLiteral("QPushButton { border: 3px solid white; border-radius: 46px; background: #FFF3C4; }"));
    // The layout starts empty; refresh() puts the current picture in it. The 3 pixel margins leave
    // the white border free, so the picture gets 92 - 2 * 3 = 86 pixels each way.
    new QVBoxLayout(m_avatarBox);
    m_avatarBox->layout()->setContentsMargins(3, 3, 3, 3);
    connect(static_cast<QPushButton *>(m_avatarBox), &QPushButton::clicked, this,
            [this] { startDetached(pickAvatar(), QStringLiteral("profile avatar")); });
    // The veil while an upload runs, and the camera badge at the lower right corner.
    m_avatarVeil = new QLabel(m_avatarBox);
    m_avatarVeil->setObjectName(QStringLiteral("profileAvatarVeil"));
    // Placed by hand rather than by the layout, so that it overlaps the picture: offset 3 and size
    // 86 match the area inside the border, and the radius of 43 is half of 86, which makes it a
    // circle.
    m_avatarVeil->setGeometry(3, 3, 86, 86);
    m_avatarVeil->setAlignment(Qt::AlignCenter);
    m_avatarVeil->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatarVeil->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 120); color: white; border-radius: 43px;"
                                               " font-size: 12px;"));
    m_avatarBadge = new QLabel(m_avatarBox);
    // Ends at 66 + 24 = 90, two pixels inside the 92 pixel button. Like the veil, it lets the
    // mouse through so that a click on it still reaches the button.
    m_avatarBadge->setGeometry(66, 66, 24, 24);
    m_avatarBadge->setAlignment(Qt::AlignCenter);
    m_avatarBadge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatarBadge->setPixmap(appIcon(QStringLiteral("camera"), QColor(0x1F, 0x23, 0x29)).pixmap(14, 14));
    m_avatarBadge->setStyleSheet(QStringLiteral("background: #FFD100; border-radius: 12px;"));
    formLayout->addWidget(m_avatarBox, 0, Qt::AlignCenter);
    m_avatarCaption = new Text(form);
    m_avatarCaption->setAlignment(Qt::AlignCenter);
    m_avatarCaption->setStyleSheet(QStringLiteral("font-size: 13px; color: #4E5969;"));
    formLayout->addWidget(m_avatarCaption);
    auto *hintRow = new QHBoxLayout;
    hintRow->addStretch(1);
    hintRow->addWidget(accountIcon(QStringLiteral("camera"), 14, QColor(0x86, 0x90, 0x9C), form));
    auto *hint = new Text(QStringLiteral("支持拍照或从相册选择"), form);
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    hintRow->addWidget(hint);
    hintRow->addStretch(1);
    formLayout->addLayout(hintRow);

    const auto label = [form](const QString &text) {
        auto *caption = new Text(text, form);
        caption->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 700; color: #1F2329;"));
        return caption;
    };
    const QString fieldStyle = QStringLiteral("QLineEdit { background: #FAFAFA; border: 1px solid #EFEFEF; border-radius: 12px;"
                                              " padding: 0 12px; min-height: 44px; font-size: 14px; }");
    formLayout->addWidget(label(QStringLiteral("昵称")));
    auto *nicknameRow = new QHBoxLayout;
    m_nickname = new QLineEdit(form);
    m_nickname->setObjectName(QStringLiteral("profileNickname"));
    // Has to agree with the "/20" that refresh() writes into the counter.
    m_nickname->setMaxLength(20);
    m_nickname->setStyleSheet(fieldStyle);
    m_counter = new QLabel(form);
    m_counter->setObjectName(QStringLiteral("profileNicknameCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: #A9AEB8; font-size: 12px;"));
    nicknameRow->addWidget(m_nickname, 1);
    nicknameRow->addWidget(m_counter);
    formLayout->addLayout(nicknameRow);
    formLayout->addWidget(label(QStringLiteral("手机号")));
    m_phone = new QLineEdit(form);
    m_phone->setObjectName(QStringLiteral("profilePhone"));
    m_phone->setMaxLength(11);
    // The pattern accepts zero to eleven digits so that the field can be emptied and filled digit
    // by digit. Whether the number is complete is checked later, by saveProfile() and
    // sendChangePhoneSms().
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,11}")), m_phone));
    m_phone->setStyleSheet(fieldStyle);
    formLayout->addWidget(m_phone);

    // Groups everything needed to confirm a new number, so refresh() can show or hide it as one
    // widget according to phoneChanged().
    m_changeBlock = new QWidget(form);
    m_changeBlock->setObjectName(QStringLiteral("profileChangeBlock"));
    auto *changeLayout = new QVBoxLayout(m_changeBlock);
    changeLayout->setContentsMargins(0, 0, 0, 0);
    m_changeNote = new QLabel(m_changeBlock);
    m_changeNote->setWordWrap(true);
    m_changeNote->setStyleSheet(QStringLiteral("font-size: 12px; color: #D25F00;"));
    changeLayout->addWidget(m_changeNote);
    changeLayout->addWidget(label(QStringLiteral("原手机号验证码")));
    auto *codeRow = new QHBoxLayout;
    m_code = new QLineEdit(m_changeBlock);
    m_code->setObjectName(QStringLiteral("profileCode"));
    m_code->setMaxLength(6);
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_code));
    m_code->setStyleSheet(fieldStyle);
    m_send = new QPushButton(m_changeBlock);
    m_send->setObjectName(QStringLiteral("profileSendCode"));
    m_send->setMinimumSize(110, 44);
    codeRow->addWidget(m_code, 1);
    codeRow->addWidget(m_send);
    changeLayout->addLayout(codeRow);
    auto *codeNote = new Text(QStringLiteral("验证码发送到当前绑定手机号，用于确认是本人操作"), m_changeBlock);
    codeNote->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
    changeLayout->addWidget(codeNote);
    formLayout->addWidget(m_changeBlock);

    // Security entries.
    formLayout->addWidget(label(QStringLiteral("安全设置")));
    // Each row of the table becomes one button below. The route does triple duty: it is the target
    // of the click, the source of the object name and the mark by which the clear-data tile is
    // recognised.
    const struct {
        const char *title;
        const char *subtitle;
        const char *icon;
        const char *route;
        bool red;
    } tiles[] = {
        {"修改密码", "通过手机号验证重置密码", ":/assets/images/icon-password.svg", "/pkg-account/forgot-password/forgot-password", false},
        {"清理经营数据", "选择需要清理的经营数据", ":/assets/images/icon-clear-data.svg", "/pkg-account/clear-data/clear-data", false},
        {"注销账号", "永久删除账号及所有数据", ":/assets/images/icon-delete-account.svg", "/pkg-account/delete-account/delete-account", true},
    };
    for (const auto &tile : tiles) {
        auto *row = new QPushButton(form);
        // Section -1 is the part after the last slash, so "/pkg-account/clear-data/clear-data"
        // gives "profileTile_clear-data".
        row->setObjectName(QStringLiteral("profileTile_") + QString::fromLatin1(tile.route).section(QLatin1Char('/'), -1));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(58);
        row->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 12px; }"));
        auto *rowLayout = new QHBoxLayout(row);
        auto *icon = new QLabel(row);
        icon->setPixmap(QIcon(QString::fromLatin1(tile.icon)).pixmap(22, 22));
        auto *texts = new QVBoxLayout;
        auto *name = new Text(QString::fromUtf8(tile.title), row);
        name->setStyleSheet(tile.red ? QStringLiteral("font-weight: 700; color: #F53F3F;") : QStringLiteral("font-weight: 700;"));
        auto *sub = new Text(QString::fromUtf8(tile.subtitle), row);
        sub->setStyleSheet(QStringLiteral("font-size: 12px; color: #86909C;"));
        texts->addWidget(name);
        texts->addWidget(sub);
        auto *chevron = new QLabel(QStringLiteral("›"), row);
        chevron->setStyleSheet(QStringLiteral("color: #C9CDD4; font-size: 18px;"));
        rowLayout->addWidget(icon);
        rowLayout->addLayout(texts, 1);
        rowLayout->addWidget(chevron);
        // The icon and texts lie on top of the button; with mouse events passed through, the whole
        // row acts as one click target. This has to run after all children of the row have been
        // created.
        for (QWidget *child : row->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        const QString route = QString::fromLatin1(tile.route);
        connect(row, &QPushButton::clicked, this, [this, route] { openSecurityRoute(route); });
        // Kept in a member because refresh() hides this tile for staff accounts. Only one of the
        // three routes contains the text.
        if (QString::fromLatin1(tile.route).contains(QLatin1String("clear-data")))
            m_clearTile = row;
        formLayout->addWidget(row);
    }
    m_logout = new QPushButton(form);
    m_logout->setObjectName(QStringLiteral("profileLogout"));
    m_logout->setMinimumHeight(44);
    m_logout->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid #C9CDD4; border-radius: 22px; }"));
    connect(m_logout, &QPushButton::clicked, this, [this] { startDetached(confirmLogout(), QStringLiteral("profile logout")); });
    formLayout->addWidget(m_logout);
    formLayout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    form->setObjectName(QStringLiteral("profileForm"));
    m_formVeil = new profile_edit_page::FormVeil(form);
    m_formVeil->setObjectName(QStringLiteral("profileFormVeil"));
    // The selector with the object name limits the transparent background to the form itself; a
    // bare rule would also be inherited by the child widgets.
    form->setStyleSheet(QStringLiteral("#profileForm { background: transparent; }"));
    scroll->setWidget(form);
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(scroll, 1);
    m_save = new QPushButton;
    m_save->setObjectName(QStringLiteral("profileSave"));
    m_save->setMinimumHeight(46);
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #FFD100; border-radius: 23px; font-size: 15px; font-weight: 700; }"
                                         " QPushButton:disabled { background: #FFE99A; }"));
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(saveProfile(), QStringLiteral("profile save")); });
    AppBottomDock::Options dockOptions;
    dockOptions.padding = QMargins(16, 10, 16, 12);
    dockOptions.liftWithKeyboard = true;
    // The dock is added next to the scroll area, not inside it, so the save button stays in view
    // however far the form is scrolled.
    contentLayout->addWidget(new AppBottomDock(m_save, dockOptions));
    m_stack->addWidget(content);

    auto *column = new QWidget;
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->addWidget(bar);
    columnLayout->addWidget(m_stack, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthPageBackground(column, this));

    // textChanged also fires for setText() in code, so loading a name runs refresh() as well. All
    // widgets that refresh() touches must therefore exist before hydrate() is called further down.
    connect(m_nickname, &QLineEdit::textChanged, this, &ProfileEditPage::refresh);
    connect(m_code, &QLineEdit::textChanged, this, &ProfileEditPage::refresh);
    // textEdited fires for the user's typing only, so filling the field from the record does not
    // come through here. Typing the bound number back cancels the change, and the code entered for
    // it is dropped along with the block that hides.
    connect(m_phone, &QLineEdit::textEdited, this, [this] {
        if (m_phone->text().trimmed() == m_boundPhone.trimmed())
            m_code->clear();
        refresh();
    });
    connect(m_send, &QPushButton::clicked, this, [this] { startDetached(sendChangePhoneSms(), QStringLiteral("profile sms")); });
    connect(m_countdown, &SmsCountdown::changed, this, &ProfileEditPage::refresh);
    // A page opened above this one closed: the login check and the reload run again.
    connect(&appRouteObserver(), &AppRouteObserver::routePopped, this, [this](AppRoute *, AppRoute *previous) {
        // The null test comes first because ownRoute() can return null too, and two null pointers
        // would otherwise compare equal.
        if (previous && previous == ownRoute())
            startDetached(handlePageShow(), QStringLiteral("profile show"));
    });
    new AppScopeBinding(this, [this] { refresh(); });
    // hydrate() fills m_user and m_boundPhone, which refresh() reads. The explicit refresh()
    // afterwards is still needed: setText() emits nothing when the text stays the same, and it may
    // run before m_boundPhone has been set.
    hydrate();
    refresh();
    // Waits for the event loop, because the page may not be part of a navigator while its
    // constructor runs, and handlePageShow() needs one if it has to redirect to the login page.
    QTimer::singleShot(0, this, [self = QPointer<ProfileEditPage>(this)] {
        if (self)
            startDetached(self->handlePageShow(), QStringLiteral("profile show"));
    });
}

ProfileEditPage::~ProfileEditPage() = default;

// Staff accounts put name first, others nickname, and blank or null entries are passed over. For
// {"name": "A", "nickname": "B"} staff see "A" and others "B"; the result is empty when all three
// keys are blank.
QString ProfileEditPage::displayName(const json::object &user, bool staff)
{
    return staff ? firstNonEmptyText(user, {"name", "nickname", "username"}, EmptyTexts::blankOrNull)
                 : firstNonEmptyText(user, {"nickname", "username", "name"}, EmptyTexts::blankOrNull);
}

// The route's page may be this widget or a wrapper around it, so both are accepted. Returns null
// without a navigator or when none of its routes holds this page.
AppRoute *ProfileEditPage::ownRoute() const
{
    AppNavigator *navigator = AppNavigator::of(this);
    if (!navigator)
        return nullptr;
    for (AppRoute *route : navigator->routes())
        if (route->page() && (route->page() == this || route->page()->isAncestorOf(this)))
            return route;
    return nullptr;
}

// An empty field does not count as a change, so clearing it neither opens the code block nor asks
// for a code. Both sides are trimmed, so stray spaces make no difference.
bool ProfileEditPage::phoneChanged() const
{
    const QString phone = m_phone->text().trimmed();
    return !phone.isEmpty() && phone != m_boundPhone.trimmed();
}

void ProfileEditPage::toast(const QString &message)
{
    AppToast::show(this, profile_edit_page::lit(this, message), 2000);
}

// Gives the form something to show before the server answers. Without a stored record m_user
// becomes an empty object, which loadUserInfoFromServer() later takes as a sign that a failed load
// has to be reported.
void ProfileEditPage::hydrate()
{
    m_user = AppStorage::userInfo().value_or(json::object());
    m_nickname->setText(displayName(m_user, AppStorage::isStaff()));
    m_boundPhone = firstNonEmptyText(m_user, {"phone"}, EmptyTexts::blankOrNull);
    m_phone->setText(m_boundPhone);
}

// Answers at once and leaves the redirect to a detached coroutine, so a caller that gets false
// should simply stop. Both the login flag and a non-blank token are required.
bool ProfileEditPage::ensureLogin()
{
    const QString token = AppStorage::token().value_or(QString()).trimmed();
    if (AppStorage::isLoggedIn() && !token.isEmpty())
        return true;
    // The page and the flag are passed as parameters, not captured: the lambda object is gone at
    // the end of this statement, while parameters are copied into the coroutine frame and survive
    // its suspensions. The short circuit in the first condition means the logout runs only for a
    // blank token; with a token but no login flag, it goes straight to the redirect.
    startDetached([](QPointer<ProfileEditPage> self, bool clear) -> QCoro::Task<void> {
        // What is left of a session without its token ends the way every session ends.
        if (clear && !co_await AuthSessionCleanup::performLocalLogout() && self)
            self->toast(AuthSessionCleanup::storeNotClearedMessage());
        if (self)
            co_await self->redirectToLogin();
    }(QPointer<ProfileEditPage>(this), token.isEmpty()), QStringLiteral("profile login"));
    return false;
}

QCoro::Task<void> ProfileEditPage::redirectToLogin()
{
    // Several flows can find the session missing at about the same time; the flag lets only the
    // first of them push a login page. It also makes refresh() switch to the waiting text.
    if (m_redirecting)
        co_return;
    m_redirecting = true;
    refresh();
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pushReplacementNamed(QStringLiteral("/pages/login/login"));
    co_return;
}

// Runs once after construction and again when a page above this one is popped, so changes made
// there are picked up.
QCoro::Task<void> ProfileEditPage::handlePageShow()
{
    if (ensureLogin())
        co_await loadUserInfoFromServer();
}

QCoro::Task<void> ProfileEditPage::loadUserInfoFromServer()
{
    if (AppStorage::token().value_or(QString()).trimmed().isEmpty())
        co_return;
    QPointer<ProfileEditPage> self(this);
    m_loading = true;
    refresh();
    ApiGetOptions options;
    options.dedupe = false;
    options.owner = this; // no retry once the page has closed
    if (const QString userId = AppStorage::userId(); !userId.isEmpty())
        options.query["user_id"] = toJsonString(userId);
    // The error is carried out of the catch block because C++ does not allow co_await inside a
    // handler, and the retry below has to wait.
    std::exception_ptr error;
    json::object reply;
    try {
        reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"), options);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // One more try after a short pause, while the page is still there.
        co_await QCoro::sleepFor(std::chrono::milliseconds(260));
        // The page may have closed during the first request or the pause; this must be known
        // before the second request passes through.
        if (!self)
            co_return;
        error = nullptr;
        try {
            reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"), options);
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // A failure is announced only when there is nothing to show. With a stored record on screen,
    // the page keeps it and just ends the loading state.
    if (error) {
        if (m_user.empty())
            toast(profile_edit_page::looksLikeAuthExpired(error) ? QStringLiteral("登录状态可能已失效，请重新登录后再试")
                                                                : QStringLiteral("个人资料加载失败，请稍后重试"));
        m_loading = false;
        refresh();
        co_return;
    }
    // The reply may hold the record in different shapes: first a single map is looked for, then
    // the unwrapped data itself is taken as the map. If both come out empty, the fields stay as
    // they are.
    json::object server = ResponseParser::extractSingleMap(reply).value_or(
        ResponseParser::asMap(ResponseParser::unwrapDataMap(reply)));
    if (!server.empty()) {
        // A preview still uploading keeps its picture against an older server address.
        json::object merged = ProfileMutation::mergeServerRecord(m_user, server);
        if (AppStorage::isStaff() && firstNonEmptyText(merged, {"nickname"}, EmptyTexts::blankOrNull).isEmpty()
            && !firstNonEmptyText(merged, {"name"}, EmptyTexts::blankOrNull).isEmpty())
            merged["nickname"] = merged["name"];
        co_await AppStorage::upsertUserInfo(merged);
        if (!self)
            co_return;
        // The record, the bound number and the fields are replaced together, so phoneChanged() is
        // false afterwards. A code typed for an earlier change no longer belongs to anything and
        // is cleared.
        m_user = merged;
        m_nickname->setText(displayName(m_user, AppStorage::isStaff()));
        m_boundPhone = firstNonEmptyText(m_user, {"phone"}, EmptyTexts::blankOrNull);
        m_phone->setText(m_boundPhone);
        m_code->clear();
    }
    m_loading = false;
    refresh();
}

// Sends the code to the number currently bound, not to the new one. The new number is still
// checked first, so that no message goes out for a change that saveProfile() would refuse. The
// order of the checks decides which toast the user sees.
QCoro::Task<void> ProfileEditPage::sendChangePhoneSms()
{
    const QString fresh = m_phone->text().trimmed();
    const QString old = m_boundPhone.trimmed();
    if (!phoneChanged()) {
        toast(QStringLiteral("手机号未变更，无需验证"));
        co_return;
    }
    if (!isAccountPhone(fresh) || fresh.size() != 11) {
        toast(QStringLiteral("请先填写正确的新手机号"));
        co_return;
    }
    if (!isAccountPhone(old) || old.size() != 11) {
        toast(QStringLiteral("当前账号未绑定有效手机号"));
        co_return;
    }
    // Stops a second request while one is under way or while the countdown still has a second
    // left, independent of whether the button is disabled.
    if (m_sending || m_countdown->remaining() >= 1)
        co_return;
    if (AppStorage::token().value_or(QString()).trimmed().isEmpty()) {
        co_await redirectToLogin();
        co_return;
    }
    QPointer<ProfileEditPage> self(this);
    m_sending = true;
    refresh();
    try {
        ApiPostOptions options;
        options.body["phone"] = toJsonString(old);
        options.body["type"] = "change_phone";
        const json::object reply = co_await ApiClient::instance().post(QStringLiteral("/api/send-sms.php"), options);
        if (self) {
            const json::value *success = reply.if_contains("success");
            // Success can arrive as true, as the number 1 or as the text "true" in any letter
            // case. A reply without the field counts as a failure and shows its message, then its
            // msg, then the fixed text.
            const bool ok = success && ((success->is_bool() && success->get_bool())
                                        || (success->is_number() && success->to_number<double>() == 1)
                                        || valueText(*success).trimmed().toLower() == QLatin1String("true"));
            if (!ok) {
                toast(firstNonEmptyText({valueText(reply.if_contains("message")), valueText(reply.if_contains("msg")),
                                         QStringLiteral("验证码发送失败")},
                                        EmptyTexts::blankOrNull));
            } else {
                QString masked = firstNonEmptyText(reply, {"masked_phone"}, EmptyTexts::blankOrNull);
                // Without a masked number from the server, one is made from the bound number:
                // three digits, four stars and the last four digits, so 12345678901 becomes
                // 123****8901.
                if (masked.isEmpty() && isAccountPhone(old))
                    masked = old.left(3) + QStringLiteral("****") + old.right(4);
                AppToast::show(this, masked.isEmpty() ? profile_edit_page::lit(this, QStringLiteral("验证码已发送"))
                                                      : AppScope::t(this, QStringLiteral("sentence.codeSentTo"),
                                                                    QStringLiteral("验证码已发送至{phone}"),
                                                                    {{QStringLiteral("phone"), masked}}));
                // Started only after a confirmed send, so a refused or failed request can be
                // repeated at once.
                m_countdown->start();
            }
        }
    } catch (...) {
        if (self)
            toast(userFacingActionErrorMessage(std::current_exception(), QStringLiteral("发送验证码")));
    }
    if (self) {
        // Reached after success, refusal and exception alike, since the catch above ends the
        // exception; otherwise the send button would stay disabled.
        m_sending = false;
        refresh();
    }
}

QCoro::Task<void> ProfileEditPage::saveProfile()
{
    if (m_saving)
        co_return;
    if (AppStorage::userId().isEmpty()) {
        co_await redirectToLogin();
        co_return;
    }
    const QString nickname = m_nickname->text().trimmed();
    const QString phone = m_phone->text().trimmed();
    if (nickname.isEmpty()) {
        toast(QStringLiteral("请输入昵称"));
        co_return;
    }
    if (!phone.isEmpty() && (!isAccountPhone(phone) || phone.size() != 11)) {
        toast(QStringLiteral("请输入正确手机号"));
        co_return;
    }
    // Decided once, before the request, so that the demand for a code here and the sms_code field
    // in the body cannot disagree.
    const bool changed = phoneChanged();
    if (changed && !isSixDigitSmsCode(m_code->text().trimmed())) {
        toast(QStringLiteral("请输入原手机号收到的6位验证码"));
        co_return;
    }
    QPointer<ProfileEditPage> self(this);
    m_saving = true;
    refresh();
    std::exception_ptr error;
    try {
        ApiPostOptions options;
        // The context comes first, so that the edited values set below replace fields of the same
        // name in it.
        options.body = ProfileMutation::mutationContext(m_user);
        options.body["nickname"] = toJsonString(nickname);
        options.body["phone"] = toJsonString(phone);
        if (changed)
            options.body["sms_code"] = toJsonString(m_code->text().trimmed());
        co_await ApiClient::instance().post(QStringLiteral("/api/update-profile.php"), options);
        json::object patch;
        // Staff records are shown by name first, as displayName() does, so the new nickname has to
        // go there too or the old name would reappear.
        if (AppStorage::isStaff())
            patch["name"] = toJsonString(nickname);
        patch["nickname"] = toJsonString(nickname);
        patch["phone"] = toJsonString(phone);
        // Stored without asking whether the page still exists: the server has accepted the change,
        // and the local record must follow even if the user has left. Only the page's own state
        // below depends on self.
        co_await ProfileMutation::storePatch(patch);
        if (self) {
            m_user = ProfileMutation::merged(m_user, patch);
            // With the saved number as the bound one, phoneChanged() turns false and the code
            // block hides. The used code and its countdown go with it.
            m_boundPhone = phone;
            m_code->clear();
            m_countdown->stop();
        }
    } catch (...) {
        // Kept for later because the handling of an expired login has to co_await, which a catch
        // block does not permit.
        error = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    refresh();
    if (error) {
        // An expired login ends the local session before the redirect, and the page is tested
        // again after that wait. Other errors leave the form as it is, so the user can try again.
        if (profile_edit_page::looksLikeAuthExpired(error)) {
            toast(QStringLiteral("登录状态已失效，请重新登录后再试"));
            const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
            if (self && !cleared)
                toast(AuthSessionCleanup::storeNotClearedMessage());
            if (self)
                co_await redirectToLogin();
        } else {
            toast(userFacingActionErrorMessage(error, QStringLiteral("保存")));
        }
        co_return;
    }
    toast(QStringLiteral("保存成功"));
    // The delay leaves the toast on screen before the page closes. Passing this as context cancels
    // the timer if the page is destroyed first, and canPop() keeps a page with nothing beneath it
    // open.
    QTimer::singleShot(m_options.closeDelayMs, this, [this] {
        if (AppNavigator *navigator = AppNavigator::of(this); navigator && navigator->canPop())
            closeAccountPage(this, {});
    });
}

// Runs in three stages: pick, crop, upload. The first two can be replaced through the options, and
// an empty result from either ends the flow without a message; only an exception while picking
// gives a toast.
QCoro::Task<void> ProfileEditPage::pickAvatar()
{
    if (m_uploading)
        co_return;
    QPointer<ProfileEditPage> self(this);
    std::optional<QString> picked;
    try {
        QCoro::Task<std::optional<QString>> picking =
            m_options.pickImage ? m_options.pickImage(this) : profile_edit_page::pickWithFileDialog(this);
        picked = co_await std::move(picking);
    } catch (...) {
        if (self)
            toast(QStringLiteral("选择图片失败"));
        co_return;
    }
    if (!self || !picked || picked->trimmed().isEmpty())
        co_return;
    std::optional<QString> cropped;
    if (m_options.cropImage) {
        QCoro::Task<std::optional<QString>> cropping = m_options.cropImage(this, *picked);
        cropped = co_await std::move(cropping);
    } else {
        cropped = co_await showAppImageCropPage(this, *picked, QStringLiteral("调整头像"), 1.0, 320.0);
    }
    if (!self || !cropped || cropped->trimmed().isEmpty())
        co_return;
    const QString crop = *cropped;
    const QString userId = AppStorage::userId();
    // These branches fall through instead of returning, so the removal of the cropped file at the
    // end is reached for a missing user, a missing store and a failed upload too.
    if (userId.isEmpty()) {
        co_await redirectToLogin();
    } else if (const QString storeId = AppStorage::resolveStoreIdByUserId(userId); storeId.isEmpty()) {
        toast(QStringLiteral("店铺信息缺失，无法上传头像"));
    } else {
        ProfileAvatarAttempt attempt;
        attempt.file = crop;
        attempt.userId = userId;
        attempt.storeId = storeId;
        attempt.current = m_user;
        attempt.upload = m_options.upload;
        // Takes over each patch the upload hands out, so m_user and the picture change while the
        // upload is still running. It holds a QPointer because the page may close before the
        // callback is called.
        attempt.shown = [self](const json::object &patch) {
            if (self) {
                self->m_user = ProfileMutation::merged(self->m_user, patch);
                self->refresh();
            }
        };
        m_uploading = true;
        refresh();
        std::exception_ptr failure;
        try {
            co_await uploadProfileAvatar(std::move(attempt));
        } catch (...) {
            // Holding the failure lets success and error share one place where m_uploading is
            // reset, which must happen before the button can be used again.
            failure = std::current_exception();
        }
        if (self) {
            m_uploading = false;
            refresh();
            if (!failure) {
                toast(QStringLiteral("头像上传成功"));
            } else {
                bool uploadError = false;
                // Rethrown only to learn its type: an upload exception gets the message built for
                // the action, other exceptions the one with the advice to check the network.
                try {
                    std::rethrow_exception(failure);
                } catch (const AppImageUploadException &) {
                    uploadError = true;
                } catch (...) {
                }
                toast(uploadError ? userFacingActionErrorMessage(failure, QStringLiteral("头像上传"))
                                  : userFacingErrorMessage(failure, QStringLiteral("头像上传失败，请检查网络后重试")));
            }
        }
    }
    // The crop's output is a temporary file whatever became of the upload.
    if (crop != *picked && QFile::exists(crop))
        QFile::remove(crop);
}

QCoro::Task<void> ProfileEditPage::confirmLogout()
{
    // Logging out during a save or load would remove the session those requests depend on, so the
    // call is ignored until they finish.
    if (m_loggingOut || m_saving || m_loading)
        co_return;
    QPointer<ProfileEditPage> self(this);
    AppConfirmDialogOptions options;
    options.title = QStringLiteral("确认退出");
    options.message = QStringLiteral("确定要退出登录吗？");
    options.confirmText = QStringLiteral("退出");
    options.confirmTextColor = QColor(0xF5, 0x3F, 0x3F);
    options.barrierDismissible = true;
    const bool confirmed = co_await showAppConfirmDialog(this, options);
    if (!confirmed || !self)
        co_return;
    m_loggingOut = true;
    refresh();
    // The session ends even when the store refuses to forget it; then the toast says so.
    const bool cleared = co_await AuthSessionCleanup::performLocalLogout();
    if (!self)
        co_return;
    m_loggingOut = false;
    refresh();
    // Shown before the navigation because the toast takes this page as its context, and the page
    // may be removed by the next step.
    toast(cleared ? QStringLiteral("已退出登录") : AuthSessionCleanup::storeNotClearedMessage());
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pushNamedAndRemoveUntil(QStringLiteral("/pages/profile/profile"), nullptr);
}

void ProfileEditPage::openSecurityRoute(const QString &route)
{
    // The tiles are not disabled by refresh() and the form veil lets clicks through, so taps
    // during a save or load have to be stopped here.
    if (m_saving || m_loading)
        return;
    if (AppNavigator *navigator = AppNavigator::of(this))
        navigator->pushNamed(route);
}

// Rebuilds the visible state from scratch, so it may be called at any time and as often as needed.
// It runs on each change of nickname or code text; it must therefore not alter the text of those
// two fields, or it would call itself through textChanged.
void ProfileEditPage::refresh()
{
    using profile_edit_page::lit;
    const bool loggedIn = AppStorage::isLoggedIn() && !AppStorage::token().value_or(QString()).trimmed().isEmpty();
    m_stack->setCurrentIndex(loggedIn && !m_redirecting ? 1 : 0);

    const QString source = profile_edit_page::resolvedAvatarSource(m_user);
    // Since this runs on every keystroke, the picture is replaced only when its source differs or
    // none exists yet. Otherwise typing a name would load the avatar again and again.
    if (!m_avatarImage || source != m_avatarSource) {
        delete m_avatarImage;
        m_avatarSource = source;
        if (source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"))) {
            AppNetworkImageOptions look;
            look.borderRadius = 43;
            look.cacheWidth = 240;
            look.cacheHeight = 240;
            look.cacheNamespace = QStringLiteral("profile_edit_avatar");
            look.priority = NetworkImageLoadPriority::critical;
            m_avatarImage = new AppNetworkImage(source, look, m_avatarBox);
        } else {
            auto *picture = new QLabel(m_avatarBox);
            const QPixmap local = source.isEmpty() ? QPixmap() : QPixmap(source);
            // An empty source or an unreadable file gives a null pixmap and falls back to the
            // default avatar. Expanding makes the shorter side fill the 86 pixels: a 400 by 200
            // picture becomes 172 by 86.
            picture->setPixmap(!local.isNull() ? local.scaled(86, 86, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                               : QIcon(QStringLiteral(":/assets/images/default-avatar.svg")).pixmap(86, 86));
            m_avatarImage = picture;
        }
        m_avatarImage->setObjectName(QStringLiteral("profileAvatarImage"));
        m_avatarImage->setProperty("source", source);
        m_avatarImage->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_avatarBox->layout()->addWidget(m_avatarImage);
    }
    m_avatarBox->setEnabled(!m_uploading);
    m_avatarVeil->setText(lit(this, QStringLiteral("上传中")));
    m_avatarVeil->setVisible(m_uploading);
    // A newly created picture lies above its older siblings, so the veil is lifted over it again,
    // and then the badge over the veil. The order of the two calls matters.
    m_avatarVeil->raise();
    m_avatarBadge->raise();
    m_avatarCaption->setText(m_uploading ? QStringLiteral("头像上传中...") : QStringLiteral("点击更换头像"));

    m_nickname->setPlaceholderText(lit(this, QStringLiteral("请输入昵称")));
    // Counts the trimmed text because that is what gets saved: "  ab " shows 2/20.
    m_counter->setText(QStringLiteral("%1/20").arg(m_nickname->text().trimmed().size()));
    m_phone->setPlaceholderText(lit(this, QStringLiteral("请输入手机号")));
    const bool changed = phoneChanged();
    m_changeBlock->setVisible(changed);
    const QString bound = m_boundPhone.trimmed();
    // Masked only when the bound number is complete; otherwise the note below uses the wording
    // without a number instead of showing a fragment.
    const QString masked = isAccountPhone(bound) && bound.size() == 11 ? bound.left(3) + QStringLiteral("****") + bound.right(4)
                                                                        : QString();
    m_changeNote->setText(masked.isEmpty()
                              ? lit(this, QStringLiteral("更换手机号需先验证原手机号，验证通过后才会保存"))
                              : AppScope::t(this, QStringLiteral("sentence.verifyOldPhoneFirst"),
                                            QStringLiteral("更换手机号需先验证原手机号 {phone}，验证通过后才会保存"),
                                            {{QStringLiteral("phone"), masked}}));
    m_code->setPlaceholderText(lit(this, QStringLiteral("请输入原手机号收到的验证码")));
    const int remaining = m_countdown->remaining();
    // The countdown has priority over the sending state, so the remaining seconds show as soon as
    // it starts, even though m_sending is cleared a little later.
    m_send->setText(remaining >= 1 ? AppScope::t(this, QStringLiteral("sentence.secondsLeft"), QStringLiteral("{count}秒"),
                                                 {{QStringLiteral("count"), QString::number(remaining)}})
                    : m_sending    ? lit(this, QStringLiteral("发送中"))
                                   : lit(this, QStringLiteral("获取验证码")));
    m_send->setEnabled(!m_sending && remaining < 1 && !m_saving);
    if (m_clearTile)
        m_clearTile->setVisible(!AppStorage::isStaff());
    m_logout->setText(lit(this, m_loggingOut ? QStringLiteral("退出中...") : QStringLiteral("退出登录")));
    // Blocked during an upload as well as the states confirmLogout() checks itself, since an
    // upload also works with the session's user and store.
    m_logout->setEnabled(!m_saving && !m_loading && !m_loggingOut && !m_uploading);
    m_save->setText(m_saving ? QStringLiteral("…") : lit(this, QStringLiteral("保存修改")));
    m_save->setEnabled(!m_saving && !m_uploading);
    m_formVeil->setVisible(m_loading || m_saving);
    // Raised on each pass so that it stays above all other children of the form.
    m_formVeil->raise();
}
