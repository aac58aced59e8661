/*
 * Builds the profile editing dialog and runs its requests: refreshing the user, saving nickname
 * and phone, and replacing the avatar. The body fills itself from AppStorage first, then a
 * detached request brings in the server's copy. The user record and a few progress flags are
 * shared by all these paths, and refresh() redraws the widgets from them, so code that changes
 * them calls it afterwards. The coroutines hold a QPointer to the body and test it after waiting,
 * because the dialog may be gone by then. Nickname and phone are saved together and close the
 * dialog; an avatar is uploaded on its own at once.
 */
#include "desktop/settings/desktop_profile_edit_dialog.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/auth/account_input_rules.h"
#include "core/auth/sms_countdown.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/privacy/sensitive_permission_purpose.h"
#include "core/storage/app_storage.h"
#include "core/images/app_image_url.h"
#include "core/widgets/app_toast.h"
#include "core/images/avatar_cache_helper.h"
#include "core/utils/ecma_regex.h"
#include "core/images/file_dialog_image_picker.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/images/upload_image_pipeline.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_image_crop_page.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/settings_dialog_support.h"
#include "desktop/widgets/desktop_form_fields.h"
#include "desktop/widgets/desktop_spinner.h"
#include "features/profile/data/profile_mutation.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace json = boost::json;

namespace {

// QDialog itself uses 0 for Rejected and 1 for Accepted, so 2 cannot be confused with either;
// showDesktopProfileEditDialog() turns it into false.
constexpr int kClosedResult = 2; // the close button or "取消"; a press outside rejects

// Each side is chosen by itself: a 1000 x 900 window gives 760 x 720, an 800 x 700 one 752 x 652.
// The second argument is not used.
QSize profileSizeRule(const QSize &window, int)
{
    return {window.width() >= 900 ? 760 : window.width() - 48, window.height() >= 860 ? 720 : window.height() - 48};
}

using ProfileMutation::merged;
using ProfileMutation::mutationContext;
using ProfileMutation::storePatch;

// The pick used when the options bring no pickImage of their own. The picker lives in the
// coroutine frame until the pick has ended. Ending without a picture gives nullopt, while an
// exception passes on to pickAvatar(), which reports it.
QCoro::Task<std::optional<QString>> pickWithFileDialog(QWidget *context, AppImagePickerSource source)
{
    auto picker = std::make_shared<FileDialogImagePicker>(context);
    const auto picked = co_await AppImageUploadPipeline::pickSingleImage(picker, source);
    if (!picked)
        co_return std::nullopt;
    co_return picked->file.path;
}

// "拍照" or "从相册选择"; a dismissal counts as the album.
QCoro::Task<AppImagePickerSource> askAvatarSource(QWidget *parent)
{
    auto *frame = new AppDialogFrame(parent, QStringLiteral("更换头像"), QStringLiteral("请选择图片来源"), true);
    frame->setObjectName(QStringLiteral("profileAvatarSource"));
    QPushButton *camera = frame->addAction(QStringLiteral("profileAvatarSourceCamera"), QStringLiteral("拍照"),
                                           QColor(0x19, 0x19, 0x19), Qt::BottomLeftCorner);
    frame->addActionDivider();
    QPushButton *gallery = frame->addAction(QStringLiteral("profileAvatarSourceGallery"), QStringLiteral("从相册选择"),
                                            QColor(0x19, 0x19, 0x19), Qt::BottomRightCorner);
    // Kept apart from QDialog's own 0 and 1, so that a plain reject or accept is never read as the
    // camera.
    constexpr int cameraResult = 11;
    constexpr int galleryResult = 12;
    QObject::connect(camera, &QPushButton::clicked, frame, [frame] { frame->done(cameraResult); });
    QObject::connect(gallery, &QPushButton::clicked, frame, [frame] { frame->done(galleryResult); });
    frame->open();
    DialogFinished finished(frame);
    const int result = co_await finished;
    co_return result == cameraResult ? AppImagePickerSource::camera : AppImagePickerSource::gallery;
}

// The content of the dialog: avatar column on the left, form on the right. Button clicks start its
// coroutines detached, so errors are turned into toasts in here rather than handed to a caller.
class ProfileEditBody : public QWidget
{
public:
    // The order matters: widgets first, then connections and the countdown, then the stored data.
    // Filling in the phone already fires onPhoneChanged() and refresh(), which use nearly every
    // widget and the countdown without testing for null.
    ProfileEditBody(DesktopBarrierDialog *dialog, DesktopProfileEditOptions options)
        : QWidget(dialog)
        , m_dialog(dialog)
        , m_options(std::move(options))
    {
        setObjectName(QStringLiteral("profileEditBody"));
        auto *columns = new QHBoxLayout(this);
        columns->setContentsMargins(0, 0, 0, 0);
        columns->setSpacing(18);

        auto *avatarColumn = new QVBoxLayout;
        m_avatar = new QPushButton(this);
        m_avatar->setObjectName(QStringLiteral("profileAvatar"));
        m_avatar->setFixedSize(108, 108);
        m_avatar->setIconSize(QSize(108, 108));
        m_avatar->setStyleSheet(QStringLiteral("QPushButton { border-radius: 54px; background: #171B21; color: #FFE34D;"
                                               " font-size: 34px; font-weight: 800; }"));
        {
            AppNetworkImageOptions look;
            look.fit = AppImageFit::cover;
            look.borderRadius = 54;
            look.cacheWidth = 240;
            look.cacheHeight = 240;
            look.fadeInDurationMs = 150;
            m_remoteAvatar = new AppNetworkImage(QString(), look, m_avatar);
            m_remoteAvatar->setObjectName(QStringLiteral("profileAvatarRemote"));
            m_remoteAvatar->setGeometry(0, 0, 108, 108);
            // The remote picture and the veil lie on top of the avatar button; letting the mouse
            // through keeps the button itself clickable.
            m_remoteAvatar->setAttribute(Qt::WA_TransparentForMouseEvents);
            m_remoteAvatar->hide();
            m_veil = new QWidget(m_avatar);
            m_veil->setObjectName(QStringLiteral("profileAvatarVeil"));
            m_veil->setGeometry(0, 0, 108, 108);
            m_veil->setAttribute(Qt::WA_StyledBackground);
            m_veil->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The id selector limits the dark fill to the veil; a rule without a selector would
            // also reach the spinner inside it.
            m_veil->setStyleSheet(QStringLiteral("#profileAvatarVeil { background: rgba(0, 0, 0, 110); border-radius: 54px; }"));
            auto *veilLayout = new QVBoxLayout(m_veil);
            veilLayout->addWidget(new DesktopSpinner(28, 3.0, QColor(Qt::white), m_veil), 0, Qt::AlignCenter);
            m_veil->hide();
        }
        // A holder without a layout, since the badge has to overlap the avatar. The badge is
        // created after the avatar has moved in here, so it is stacked above it, with its corner
        // at 78, 78.
        auto *avatarHolder = new QWidget(this);
        avatarHolder->setFixedSize(108, 108);
        m_avatar->setParent(avatarHolder);
        m_avatar->move(0, 0);
        m_badge = new QPushButton(appIcon(QStringLiteral("camera"), QColor(0x17, 0x1B, 0x21)), QString(), avatarHolder);
        m_badge->setObjectName(QStringLiteral("profileAvatarBadge"));
        m_badge->setFixedSize(30, 30);
        m_badge->move(108 - 30, 108 - 30);
        m_badge->setCursor(Qt::PointingHandCursor);
        m_badge->setIconSize(QSize(16, 16));
        m_badge->setStyleSheet(QStringLiteral("QPushButton { border-radius: 15px; background: #FFE34D; border: 2px solid white; }"));
        avatarColumn->addWidget(avatarHolder, 0, Qt::AlignHCenter);
        m_avatarButton = new QPushButton(this);
        m_avatarButton->setObjectName(QStringLiteral("profileAvatarPick"));
        m_avatarButton->setFlat(true);
        avatarColumn->addWidget(m_avatarButton, 0, Qt::AlignHCenter);
        auto *hint = new Text(QStringLiteral("支持从电脑相册选择"), this);
        hint->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px;"));
        avatarColumn->addWidget(hint, 0, Qt::AlignHCenter);
        avatarColumn->addStretch(1);
        auto *avatarHost = new QWidget(this);
        avatarHost->setLayout(avatarColumn);
        // Decided once, from the card's width while the body is built; a later resize leaves the
        // column as it is.
        avatarHost->setFixedWidth(dialog->card()->width() < 640 ? 220 : 260);
        columns->addWidget(avatarHost);

        auto *form = new QVBoxLayout;
        form->setSpacing(8);
        auto *section = new Text(QStringLiteral("个人信息"), this);
        section->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 800;"));
        form->addWidget(section);
        form->addWidget(desktopFieldLabel(QStringLiteral("昵称"), true, this));
        m_nickname = lineEdit(QStringLiteral("profileNickname"), QStringLiteral("请输入昵称"));
        // Also cuts text set by code, so a longer stored name appears shortened to 20 here.
        m_nickname->setMaxLength(20);
        form->addWidget(m_nickname);
        m_counter = new QLabel(this);
        m_counter->setObjectName(QStringLiteral("profileNicknameCounter"));
        form->addWidget(m_counter, 0, Qt::AlignRight);
        form->addWidget(desktopFieldLabel(QStringLiteral("手机号"), false, this));
        auto *phoneRow = new QHBoxLayout;
        m_phone = lineEdit(QStringLiteral("profilePhone"), QStringLiteral("请输入手机号"));
        phoneRow->addWidget(m_phone, 1);
        m_phoneMark = new QLabel(this);
        m_phoneMark->setObjectName(QStringLiteral("profilePhoneMark"));
        phoneRow->addWidget(m_phoneMark);
        form->addLayout(phoneRow);

        m_changeBlock = new QWidget(this);
        auto *change = new QVBoxLayout(m_changeBlock);
        change->setContentsMargins(0, 0, 0, 0);
        m_changeNote = new Text(m_changeBlock);
        m_changeNote->setObjectName(QStringLiteral("profilePhoneNote"));
        m_changeNote->setWordWrap(true);
        change->addWidget(m_changeNote);
        change->addWidget(desktopFieldLabel(QStringLiteral("原手机号验证码"), false, m_changeBlock));
        auto *codeRow = new QHBoxLayout;
        m_code = lineEdit(QStringLiteral("profileCode"), QStringLiteral("请输入原手机号收到的验证码"));
        // Moved into the block so that the field is hidden and shown together with it.
        m_code->setParent(m_changeBlock);
        // Accepts zero to six digits, so that the code can be typed one digit at a time. Whether
        // it is complete is checked by isSixDigitSmsCode() when saving.
        m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), m_code));
        codeRow->addWidget(m_code, 1);
        m_send = new QPushButton(m_changeBlock);
        m_send->setObjectName(QStringLiteral("profileSendCode"));
        m_send->setFixedHeight(46);
        codeRow->addWidget(m_send);
        change->addLayout(codeRow);
        form->addWidget(m_changeBlock);
        auto *note = new Text(QStringLiteral("头像修改后会立即上传；昵称与手机号需点击下方「保存修改」。修改密码、数据清理、"
                                             "注销账号请到「系统设置」。"),
                              this);
        note->setWordWrap(true);
        note->setStyleSheet(QStringLiteral("color: #9AA0A8; font-size: 12px;"));
        form->addWidget(note);
        form->addStretch(1);
        auto *footer = new QHBoxLayout;
        m_cancel = new QPushButton(AppScope::literal(this, QStringLiteral("取消")), this);
        m_cancel->setObjectName(QStringLiteral("profileCancel"));
        m_save = new QPushButton(AppScope::literal(this, QStringLiteral("保存修改")), this);
        m_save->setObjectName(QStringLiteral("profileSave"));
        m_save->setStyleSheet(QStringLiteral("QPushButton { background: #FFE34D; border-radius: 10px; font-weight: 700; }"));
        m_cancel->setMinimumHeight(42);
        m_save->setMinimumHeight(42);
        footer->addWidget(m_cancel, 1);
        footer->addWidget(m_save, 2);
        form->addLayout(footer);
        columns->addLayout(form, 1);

        // The close button and the header belong to DesktopBarrierDialog and are found by object
        // name. Renaming them there makes these lookups return null, which the code below
        // tolerates.
        m_close = dialog->findChild<QPushButton *>(QStringLiteral("desktopDialogClose"));
        m_loadingSpinner = new DesktopSpinner(16, 2.0, QColor(0x17, 0x1B, 0x21), this);
        m_loadingSpinner->setObjectName(QStringLiteral("profileLoadingSpinner"));
        m_loadingSpinner->hide();
        if (auto *header = dialog->findChild<QWidget *>(QStringLiteral("desktopDialogHeader"));
            header && qobject_cast<QHBoxLayout *>(header->layout())) {
            auto *headerRow = static_cast<QHBoxLayout *>(header->layout());
            m_loadingSpinner->setParent(header);
            // Inserted before the last entry of the row: with three entries the spinner gets index
            // 2 and the last one moves to 3.
            headerRow->insertWidget(headerRow->count() - 1, m_loadingSpinner, 0, Qt::AlignVCenter);
        }
        if (m_close) {
            // Drops the dialog's own handling of the click, so that closing ends with
            // kClosedResult. It must come before the connect below, whose receiver is also the
            // dialog and which would otherwise be removed with the rest.
            m_close->disconnect(dialog);
            connect(m_close, &QPushButton::clicked, dialog, [dialog] { dialog->done(kClosedResult); });
        }
        connect(m_cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(kClosedResult); });
        connect(m_save, &QPushButton::clicked, this, [this] { startDetached(saveProfile(), "profile save"); });
        connect(m_send, &QPushButton::clicked, this, [this] { startDetached(sendChangePhoneSms(), "profile sms"); });
        connect(m_phone, &QLineEdit::textChanged, this, [this](const QString &text) { onPhoneChanged(text); });
        connect(m_nickname, &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(m_code, &QLineEdit::textChanged, this, [this] { refresh(); });
        // The picture, the text button and the badge all start the same avatar change.
        for (QPushButton *button : {m_avatar, m_avatarButton, m_badge})
            connect(button, &QPushButton::clicked, this, [this] { startDetached(pickAvatar(), "profile avatar"); });
        // Created before hydrateLocalUserInfo(), because refresh() asks it whether it is running.
        m_countdown = new SmsCountdown(this, m_options.countdownTickMs);
        m_countdown->setObjectName(QStringLiteral("profileSmsCountdown"));
        connect(m_countdown, &SmsCountdown::changed, this, [this] { refresh(); });

        hydrateLocalUserInfo();
        refresh();
        // Runs last and in the background: the stored data is already on screen, and the server's
        // answer replaces it when it arrives.
        startDetached(loadUserInfoFromServer(), "profile refresh");
    }

private:
    QLineEdit *lineEdit(const QString &name, const QString &hint)
    {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        desktopFieldDecoration(edit, AppScope::literal(this, hint));
        edit->setMinimumHeight(40);
        return edit;
    }

    QString originalTrimmed() const { return ecmaTrim(m_originalPhone); }
    // An empty field does not count as a change, so clearing the number hides the code block and
    // asks for no code.
    bool phoneChanged() const
    {
        const QString phone = ecmaTrim(m_phone->text());
        return !phone.isEmpty() && phone != originalTrimmed();
    }
    // Keeps the first three and last four characters: 13800001234 becomes 138****1234. A number
    // that isAccountPhone() refuses gives an empty string, and the callers then use a sentence
    // without a number.
    QString maskedOriginalPhone() const
    {
        const QString phone = originalTrimmed();
        return isAccountPhone(phone) ? phone.left(3) + QStringLiteral("****") + phone.right(4) : QString();
    }
    // Two spellings of the key are read. A file found here takes precedence over the remote
    // address in refresh(), as long as it exists and loads.
    QString avatarLocalPath() const
    {
        return firstNonEmptyText(m_user, {"avatar_local_path", "avatarLocalPath"}, EmptyTexts::blankOrNull);
    }
    QString avatarRemoteUrl() const
    {
        return AppImageUrl::normalizeHttps(
            firstNonEmptyText(m_user, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull));
    }
    // m_sending is left out on purpose of the lock on closing and saving: a code request blocks
    // only its own button.
    bool busy() const { return m_loading || m_saving || m_uploading; }

    // Staff are shown by name first, others by nickname first. With name "A" and nickname "B",
    // staff see "A" and everyone else "B". saveProfile() writes both keys for staff to match this
    // order.
    void fillNickname()
    {
        m_nickname->setText(AppStorage::isStaff()
                                ? firstNonEmptyText(m_user, {"name", "nickname", "username"}, EmptyTexts::blankOrNull)
                                : firstNonEmptyText(m_user, {"nickname", "username", "name"}, EmptyTexts::blankOrNull));
    }

    void hydrateLocalUserInfo()
    {
        // Without a stored user this is an empty object, which loadUserInfoFromServer() later
        // takes as the sign that a failed load has to be reported.
        m_user = AppStorage::userInfo().value_or(json::object());
        fillNickname();
        // Set before the field's text, because onPhoneChanged() compares the text with it. The
        // other way round, the number just loaded would look like a change and open the code
        // block.
        m_originalPhone = firstNonEmptyText(m_user, {"phone"}, EmptyTexts::blankOrNull);
        m_phone->setText(m_originalPhone);
        // Set here as well, since setText() emits no signal when the text stays the same, for
        // example with no stored phone and a field that is still empty.
        m_phoneValid = !m_originalPhone.isEmpty() && isAccountPhone(m_originalPhone);
    }

    // Redraws everything from the current state and may be called at any time after construction.
    // It must not set the text of the nickname, phone or code fields: their textChanged signals
    // lead back here.
    void refresh()
    {
        // Counts the trimmed text, which is what gets saved: "  ab " shows 2/20, although the
        // field's own limit counts the spaces too.
        m_counter->setText(QString::number(ecmaTrim(m_nickname->text()).size()) + QStringLiteral("/20"));
        const bool showMark = !ecmaTrim(m_phone->text()).isEmpty();
        m_phoneMark->setVisible(showMark);
        m_phoneMark->setPixmap(m_phoneValid ? appIcon(QStringLiteral("check"), QColor(0x2B, 0x8A, 0x3E)).pixmap(16, 16)
                                            : appIcon(QStringLiteral("close"), QColor(0xE0, 0x31, 0x31)).pixmap(16, 16));
        m_changeBlock->setVisible(phoneChanged());
        const QString masked = maskedOriginalPhone();
        m_changeNote->setText(masked.isEmpty()
                                  ? QStringLiteral("更换手机号需先验证原手机号，验证通过后才会保存")
                                  : composeSentence(QStringLiteral("sentence.verifyOldPhoneFirst"),
                                                    QStringLiteral("更换手机号需先验证原手机号 {phone}，验证通过后才会保存"),
                                                    {{.name = QStringLiteral("phone"), .text = masked}}));
        // A running countdown comes first, then a request under way, then the plain label. With 37
        // seconds left the Chinese text is "37秒".
        m_send->setText(m_countdown->isRunning() ? AppScope::t(this, QStringLiteral("sentence.secondsLeft"), QStringLiteral("{count}秒"),
                                                               {{QStringLiteral("count"), QString::number(m_countdown->remaining())}})
                        : m_sending      ? AppScope::literal(this, QStringLiteral("发送中"))
                                         : AppScope::literal(this, QStringLiteral("获取验证码")));
        // Loading the profile or uploading an avatar does not block this button, but saving does.
        m_send->setEnabled(!m_sending && !m_countdown->isRunning() && !m_saving);
        // The close button may be null. Disabling these buttons does not keep the dialog from
        // ending in another way, so the coroutines still have to test their QPointer after each
        // wait.
        for (QPushButton *button : {m_cancel, m_save, m_close.data()})
            if (button)
                button->setEnabled(!busy());
        m_save->setText(m_saving ? QStringLiteral("…") : AppScope::literal(this, QStringLiteral("保存修改")));
        m_loadingSpinner->setVisible(m_loading);
        m_avatar->setEnabled(!m_uploading);
        m_avatarButton->setEnabled(!m_uploading);
        m_badge->setEnabled(!m_uploading);
        m_veil->setVisible(m_uploading);
        m_avatarButton->setText(AppScope::literal(this, m_uploading ? QStringLiteral("头像上传中…") : QStringLiteral("点击更换头像")));
        // Three choices in order: the local file, the remote address, then a letter. A path whose
        // file is missing or unreadable leaves the pixmap null and falls through to the next one.
        const QString local = avatarLocalPath();
        QPixmap picture;
        if (!local.isEmpty() && QFileInfo::exists(local))
            picture.load(local);
        const QString remote = avatarRemoteUrl();
        if (!picture.isNull()) {
            m_remoteAvatar->hide();
            // Expanding makes the shorter side 240, so a 400 x 300 picture becomes 320 x 240. That
            // is enough for the 108 pixel icon on a screen with a scale of 2, which needs 216.
            m_avatar->setIcon(QIcon(picture.scaled(240, 240, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
            m_avatar->setText({});
        } else if (!remote.isEmpty()) {
            // The version in the key: a new avatar under the same address never shows the older cached picture.
            AppNetworkImageOptions look = m_remoteAvatar->options();
            look.cacheKey = QStringLiteral("desktop-profile-avatar-") + remote + QLatin1Char('-')
                + firstNonEmptyText(m_user, {"avatar_version", "avatarVersion", "avatar_updated_at"},
                                    EmptyTexts::blankOrNull);
            m_remoteAvatar->setOptions(look);
            m_remoteAvatar->setUrl(remote);
            m_remoteAvatar->show();
            m_avatar->setIcon({});
            m_avatar->setText({});
        } else {
            m_remoteAvatar->hide();
            m_avatar->setIcon({});
            const QString nickname = ecmaTrim(m_nickname->text());
            // The last character of the trimmed nickname stands in for a picture: "小明" shows "明".
            // This is why a nickname edit also has to reach refresh().
            m_avatar->setText(nickname.isEmpty() ? QStringLiteral("头") : nickname.right(1));
        }
    }

    // Drops the message once the dialog is hidden or gone, so coroutines that finish late can call
    // it without checking the dialog.
    void toast(const QString &text)
    {
        if (m_dialog && m_dialog->isVisible())
            AppToast::show(m_dialog, AppScope::literal(this, text));
    }

    // Reduces whatever was typed or pasted to at most 11 ASCII digits: "138 0000-1234" becomes
    // "13800001234".
    void onPhoneChanged(const QString &text)
    {
        QString digits;
        for (const QChar c : text)
            if (c.isDigit() && c.unicode() < 128)
                digits.append(c);
        digits.truncate(11);
        if (digits != text) {
            // Without the blocker, setText() would call this handler again from within itself. The
            // rest of the handler works on the reduced digits, so nothing is missed.
            const QSignalBlocker blocker(m_phone);
            m_phone->setText(digits);
            m_phone->setCursorPosition(digits.size());
        }
        // Back at the original number no code is needed and its block is about to be hidden, so an
        // entered code must not linger there.
        if (digits == originalTrimmed())
            m_code->clear();
        m_phoneValid = !digits.isEmpty() && isAccountPhone(digits);
        refresh();
    }

    // Fetches the user, merges it with the local record and stores the result. The stored copy is
    // updated even if the dialog has closed meanwhile; only the widgets depend on the body still
    // being there.
    QCoro::Task<void> loadUserInfoFromServer()
    {
        // Without a token the request is not made and the locally stored data stays on screen.
        if (ecmaTrim(AppStorage::token().value_or(QString())).isEmpty())
            co_return;
        QPointer<ProfileEditBody> self(this);
        m_loading = true;
        refresh();
        // Kept beyond the catch block, so that success and failure share the same check of the
        // body and the same reset of m_loading.
        std::exception_ptr failure;
        try {
            json::object query;
            if (const QString userId = AppStorage::userId(); !userId.isEmpty())
                query["user_id"] = toJsonString(userId);
            // Options as a named value: GCC 12 destroys braced temporaries of a co_await expression twice.
            ApiGetOptions options;
            options.owner = self.data();
            options.query = query;
            options.dedupe = false;
            const json::object reply = co_await ApiClient::instance().get(QStringLiteral("/api/get-user-info.php"),
                                                                          options);
            const json::object server =
                ResponseParser::extractSingleMap(reply, {"user", "userInfo", "profile", "item", "detail", "data"})
                    .value_or(json::object());
            // An answer without a user leaves the record, the fields and the storage untouched.
            if (!server.empty()) {
                // If the body has been destroyed, m_user is gone with it, so the stored record
                // serves as the base for the merge.
                const json::object current = self ? m_user : AppStorage::userInfo().value_or(json::object());
                json::object next = merged(current, server);
                const QString local = firstNonEmptyText(current, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull);
                const QString remote = firstNonEmptyText(server, {"avatar", "avatar_url"}, EmptyTexts::blankOrNull);
                const bool pending = firstNonEmptyText(current, {"avatar_local_pending", "avatarLocalPending"},
                                                       EmptyTexts::blankOrNull)
                    == QLatin1String("true");
                // Keeps the local avatar when the server sends none, or while the local one is
                // marked as pending. With local "a" and server "b", "a" stays only if the mark is
                // "true"; otherwise the merged value stands.
                if (!local.isEmpty() && (remote.isEmpty() || pending))
                    next["avatar"] = toJsonString(local);
                // Staff records may carry only a name; copying it gives code that reads the
                // nickname something to show.
                if (AppStorage::isStaff() && firstNonEmptyText(next, {"nickname"}, EmptyTexts::blankOrNull).isEmpty()) {
                    if (const QString name = firstNonEmptyText(next, {"name"}, EmptyTexts::blankOrNull);
                        !name.isEmpty())
                        next["nickname"] = toJsonString(name);
                }
                co_await AppStorage::upsertUserInfo(next);
                if (self) {
                    m_user = next;
                    fillNickname();
                    // The same order as in hydrateLocalUserInfo(): first the original number, then
                    // the field, whose signal compares the two.
                    m_originalPhone = firstNonEmptyText(next, {"phone"}, EmptyTexts::blankOrNull);
                    m_phone->setText(m_originalPhone);
                    m_code->clear();
                    m_phoneValid = isAccountPhone(m_originalPhone);
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // With a stored record on screen a failed refresh stays silent; only an empty form needs
        // an explanation.
        if (failure && m_user.empty())
            toast(userFacingActionErrorMessage(failure, QStringLiteral("加载资料")));
        m_loading = false;
        refresh();
    }

    // Requests the code that proves control of the original number. The request therefore carries
    // the old phone, while the new one is only checked here and goes to the server in
    // saveProfile().
    QCoro::Task<void> sendChangePhoneSms()
    {
        const QString next = ecmaTrim(m_phone->text());
        const QString old = originalTrimmed();
        if (!phoneChanged() || next == old) {
            toast(QStringLiteral("手机号未变更，无需验证"));
            co_return;
        }
        if (!isAccountPhone(next)) {
            toast(QStringLiteral("请先填写正确的新手机号"));
            co_return;
        }
        // Without a valid old number there is nowhere to send the code, so the change stops here.
        if (!isAccountPhone(old)) {
            toast(QStringLiteral("当前账号未绑定有效手机号"));
            co_return;
        }
        // Repeats the condition of the disabled button, so that a second call cannot send another
        // message while one is under way or the countdown runs.
        if (m_sending || m_countdown->isRunning())
            co_return;
        if (ecmaTrim(AppStorage::token().value_or(QString())).isEmpty()) {
            toast(QStringLiteral("请先登录"));
            co_return;
        }
        QPointer<ProfileEditBody> self(this);
        // Set before the first suspension; a click handled while the request is waiting then finds
        // it already true.
        m_sending = true;
        refresh();
        std::exception_ptr failure;
        json::object reply;
        try {
            json::object body;
            body["phone"] = toJsonString(old);
            body["type"] = "change_phone";
            ApiPostOptions postOptions;
            postOptions.body = body;
            reply = co_await ApiClient::instance().post(QStringLiteral("/api/send-sms.php"), postOptions);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        m_sending = false;
        if (failure) {
            toast(userFacingActionErrorMessage(failure, QStringLiteral("发送验证码")));
        } else if (isTruthySuccess(reply.if_contains("success"))) {
            const auto *maskedValue = reply.if_contains("masked_phone");
            // The server's masked number is preferred; a missing or null value falls back to the
            // mask made here. If the result is empty, the toast names no number.
            const QString masked = maskedValue && !maskedValue->is_null() ? ecmaTrim(valueText(*maskedValue))
                                                                          : maskedOriginalPhone();
            toast(masked.isEmpty() ? QStringLiteral("验证码已发送")
                                   : composeSentence(QStringLiteral("sentence.codeSentTo"), QStringLiteral("验证码已发送至{phone}"),
                                                     {{.name = QStringLiteral("phone"), .text = masked}}));
            // Started only on success, so after a failure another code can be requested at once.
            m_countdown->start();
        } else {
            // The server's own words come first, from "message" and then "msg"; the fixed sentence
            // appears only when both are blank.
            QString message = firstNonEmptyText(reply, {"message"}, EmptyTexts::blankOrNull);
            if (message.isEmpty())
                message = firstNonEmptyText(reply, {"msg"}, EmptyTexts::blankOrNull);
            toast(message.isEmpty() ? QStringLiteral("验证码发送失败") : message);
        }
        refresh();
    }

    // Checks the input, sends nickname and phone in one request, then updates storage and this
    // form and closes the dialog after a short delay. A failure leaves the dialog open with the
    // entered text.
    QCoro::Task<void> saveProfile()
    {
        if (m_saving)
            co_return;
        // The values are copied once, because the fields stay editable during the request. What
        // was checked is what gets sent and stored.
        const QString nickname = ecmaTrim(m_nickname->text());
        const QString phone = ecmaTrim(m_phone->text());
        const QString code = ecmaTrim(m_code->text());
        const bool changed = !phone.isEmpty() && phone != originalTrimmed();
        // Only the first problem is reported, in the order of the tests. An empty phone passes
        // them, so an account without a number can still save its nickname.
        QString problem;
        if (AppStorage::userId().isEmpty())
            problem = QStringLiteral("请先登录");
        else if (nickname.isEmpty())
            problem = QStringLiteral("请输入昵称");
        else if (!phone.isEmpty() && !isAccountPhone(phone))
            problem = QStringLiteral("请输入正确手机号");
        else if (changed && !isSixDigitSmsCode(code))
            problem = QStringLiteral("请输入原手机号收到的6位验证码");
        if (!problem.isEmpty()) {
            toast(problem);
            co_return;
        }
        QPointer<ProfileEditBody> self(this);
        // Locks the buttons through refresh() and makes a second call return at the top.
        m_saving = true;
        refresh();
        std::exception_ptr failure;
        try {
            json::object body = mutationContext(m_user);
            body["nickname"] = toJsonString(nickname);
            body["phone"] = toJsonString(phone);
            // The server gets a code only together with a changed number.
            if (changed)
                body["sms_code"] = toJsonString(code);
            ApiPostOptions postOptions;
            postOptions.body = body;
            co_await ApiClient::instance().post(QStringLiteral("/api/update-profile.php"), postOptions);
            // Reached only when the request has not thrown, so the local copies never run ahead of
            // a failed save.
            json::object patch;
            patch["nickname"] = toJsonString(nickname);
            patch["phone"] = toJsonString(phone);
            // fillNickname() prefers the name for staff; without this line the old name would
            // reappear the next time the dialog opens.
            if (AppStorage::isStaff())
                patch["name"] = toJsonString(nickname);
            // Stored before the body is tested, so a dialog closed during the request does not
            // lose the saved values.
            co_await storePatch(patch);
            if (self) {
                m_user = merged(m_user, patch);
                // The new number becomes the one to compare with, so phoneChanged() is false again
                // and refresh() hides the code block.
                m_originalPhone = phone;
                m_code->clear();
                m_countdown->stop();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        m_saving = false;
        refresh();
        if (failure) {
            toast(userFacingActionErrorMessage(failure, QStringLiteral("保存")));
            co_return;
        }
        toast(QStringLiteral("保存成功"));
        QPointer<QDialog> dialog = m_dialog.data();
        // The delay leaves time to read the toast, which is shown on the dialog itself. The dialog
        // is the timer's context, so its destruction cancels the call, and one that has already
        // been closed is not accepted afterwards.
        QTimer::singleShot(m_options.closeDelayMs, dialog, [dialog] {
            if (dialog && dialog->isVisible())
                dialog->accept();
        });
    }

    // Asks for the source, confirms the purpose of the access, picks, crops and uploads. Each step
    // may end the chain quietly when the user backs out, and the body is tested after each one
    // because it is the parent of the next dialog.
    QCoro::Task<void> pickAvatar()
    {
        if (m_uploading)
            co_return;
        QPointer<ProfileEditBody> self(this);
        const AppImagePickerSource source = co_await askAvatarSource(this);
        if (!self)
            co_return;
        // The same choice in another enum, the one the permission dialog takes.
        const ImageSourceKind kind =
            source == AppImagePickerSource::camera ? ImageSourceKind::camera : ImageSourceKind::gallery;
        const bool allowed = co_await confirmImageSourcePermissionPurpose(this,
                                                                          QStringLiteral("拍摄个人头像并上传到你的账号资料"), QStringLiteral("从手机相册选择个人头像并上传到你的账号资料"), kind);
        if (!self || !allowed)
            co_return;
        std::optional<QString> picked;
        // A failed pick gets a toast, unlike a cancelled one, which returns nullopt and ends below
        // without a message.
        try {
            // One named task: GCC 12 mishandles a co_await inside each arm of a conditional expression.
            QCoro::Task<std::optional<QString>> picking = m_options.avatarRoad.pickImage
                                                              ? m_options.avatarRoad.pickImage(this, source)
                                                              : pickWithFileDialog(this, source);
            picked = co_await std::move(picking);
        } catch (...) {
            if (self)
                toast(QStringLiteral("选择图片失败"));
            co_return;
        }
        if (!self || !picked || ecmaTrim(*picked).isEmpty())
            co_return;
        std::optional<QString> cropped;
        // Both the pick and the crop can be replaced through avatarRoad; the built-in ones are
        // used when a function is not set.
        if (m_options.avatarRoad.cropImage) {
            cropped = co_await m_options.avatarRoad.cropImage(this, *picked);
        } else {
            cropped = co_await showAppImageCropPage(this, *picked, QStringLiteral("调整头像"), 1.0, 320.0);
        }
        if (!self || !cropped || ecmaTrim(*cropped).isEmpty())
            co_return;
        const QString crop = *cropped;
        const AppImageSourceType sourceType =
            source == AppImagePickerSource::gallery ? AppImageSourceType::gallery : AppImageSourceType::camera;
        // Awaited, because the upload still needs the file that is removed below. uploadAvatar()
        // catches upload errors itself, so the removal also follows a failed upload.
        co_await uploadAvatar(crop, sourceType);
        // The crop page's output is a temporary file, whatever became of the upload (the user's own picture is
        // never removed, should the crop hand it back unchanged).
        if (crop != *picked && QFile::exists(crop))
            QFile::remove(crop);
    }

    // The file path is taken by value: the coroutine keeps its own copy across its suspensions,
    // which a reference would not guarantee.
    QCoro::Task<void> uploadAvatar(QString file, AppImageSourceType sourceType)
    {
        QPointer<ProfileEditBody> self(this);
        const QString userId = AppStorage::userId();
        if (userId.isEmpty()) {
            toast(QStringLiteral("请先登录"));
            co_return;
        }
        // Both ids are required. They are resolved before m_uploading is set, so these early
        // returns leave no flag behind.
        const QString storeId = AppStorage::resolveStoreIdByUserId(userId);
        if (storeId.isEmpty()) {
            toast(QStringLiteral("店铺信息缺失，无法上传头像"));
            co_return;
        }
        ProfileAvatarAttempt attempt;
        attempt.file = file;
        attempt.sourceType = sourceType;
        attempt.userId = userId;
        attempt.storeId = storeId;
        attempt.current = m_user;
        if (m_options.avatarRoad.upload)
            attempt.upload = m_options.avatarRoad.upload;
        // Captures the QPointer and not a bare this, since the call may come after the body has
        // gone. It merges into m_user as it is at that moment, not into the copy handed over
        // above.
        attempt.shown = [self](const json::object &patch) {
            if (self) {
                self->m_user = merged(self->m_user, patch);
                self->refresh();
            }
        };
        m_uploading = true;
        refresh();
        std::exception_ptr failure;
        try {
            co_await uploadProfileAvatar(std::move(attempt));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Cleared on both paths before the toast; otherwise the veil would stay and the avatar
        // buttons would remain disabled.
        m_uploading = false;
        refresh();
        toast(failure ? userFacingActionErrorMessage(failure, QStringLiteral("上传头像")) : QStringLiteral("头像上传成功"));
    }

    QPointer<DesktopBarrierDialog> m_dialog;
    DesktopProfileEditOptions m_options;
    // The user record behind the form; the names, the phone and the avatar are read from it by
    // key.
    json::object m_user;
    // The number last loaded or saved, against which the field is compared to decide whether a
    // code is needed.
    QString m_originalPhone;
    bool m_loading = false;
    bool m_saving = false;
    bool m_uploading = false;
    // The verdict on the text in the phone field, used for the mark beside it; sending and saving
    // check the number again themselves.
    bool m_phoneValid = false;
    bool m_sending = false;
    SmsCountdown *m_countdown = nullptr;
    QPushButton *m_avatar = nullptr;
    AppNetworkImage *m_remoteAvatar = nullptr;
    QWidget *m_veil = nullptr;
    QPushButton *m_badge = nullptr;
    DesktopSpinner *m_loadingSpinner = nullptr;
    QPushButton *m_avatarButton = nullptr;
    QLineEdit *m_nickname = nullptr;
    QLabel *m_counter = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_phoneMark = nullptr;
    QWidget *m_changeBlock = nullptr;
    Text *m_changeNote = nullptr;
    QLineEdit *m_code = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    // A QPointer, unlike the other buttons, because it belongs to the dialog and not to this body.
    QPointer<QPushButton> m_close;
};

} // namespace

// Gives true after a save, false for the close or cancel button, and nullopt for any other ending,
// such as a press outside.
QCoro::Task<std::optional<bool>> showDesktopProfileEditDialog(QWidget *parent, DesktopProfileEditOptions options)
{
    QPointer<DesktopBarrierDialog> dialog =
        new DesktopBarrierDialog(parent, QStringLiteral("编辑资料"), QString(), &profileSizeRule);
    dialog->setObjectName(QStringLiteral("desktopProfileEditDialog"));
    dialog->bodyLayout()->addWidget(new ProfileEditBody(dialog, std::move(options)));
    // Comes after the body has been added, so that its buttons are already there. Push buttons in
    // a QDialog are auto-default, and Enter in a text field could otherwise press one.
    clearDefaultButtons(dialog);
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    if (dialog)
        dialog->deleteLater();
    if (result == QDialog::Accepted)
        co_return true;
    if (result == kClosedResult)
        co_return false;
    co_return std::nullopt;
}
