/*
 * Shows the about dialog: a brand card with the version beside or above a card of six actions.
 * showDesktopAboutDialog sizes the dialog, picks the wide or narrow layout, adds the body and
 * waits for the dialog to close. The body builds its widgets without their changing texts, and
 * refresh() fills those in from m_version, m_checking and the current language, so a change to
 * either member is followed by refresh(). Version reads and update checks run as detached
 * coroutines that can outlive the body, hence the guarded pointers around their waits.
 */
#include "desktop/settings/desktop_about_dialog.h"

#include "core/scope/app_scope.h"
#include "core/utils/app_update_helper.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/settings/desktop_channel_intro_dialog.h"
#include "desktop/settings/desktop_legal_dialog.h"
#include "desktop/settings/settings_dialog_support.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

#include <functional>

namespace {
namespace desktop_about_dialog {

// Shown until the installed version has been read, and kept if that read throws.
const QString kVersionConstant = QStringLiteral("1.1.80");

// Adapts desktopAboutDialogSize to the two-argument rule the barrier dialog takes; the second
// argument has no influence on the size.
QSize aboutSizeRule(const QSize &windowSize, int)
{
    return desktopAboutDialogSize(windowSize);
}

// One entry of the actions card.
class AboutActionRow : public QPushButton
{
public:
    AboutActionRow(const QString &objectName, const QString &icon, const QColor &accent, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        // A push button takes its size hint from its own text and icon, not from a layout placed
        // on it. The minimum height is what makes room for the two lines of text.
        setMinimumHeight(56);
        setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: 1px solid #EEF0F3; border-radius: 12px;"
                                     " background: #FAFBFC; } QPushButton:hover { background: #F3F5F8; }"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        m_tile = new QLabel(this);
        m_tile->setPixmap(appIcon(icon, accent).pixmap(20, 20));
        m_tile->setFixedSize(38, 38);
        m_tile->setAlignment(Qt::AlignCenter);
        // The accent colour at an alpha of 31 out of 255, about 12 percent: 0x2F, 0x80, 0xED
        // becomes rgba(47,128,237,31).
        m_tile->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,31); border-radius: 10px;")
                                  .arg(accent.red()).arg(accent.green()).arg(accent.blue()));
        m_spinner = new DesktopSpinner(20, 2.0, accent, this);
        // Same size as the icon tile it replaces, so the texts do not shift when setBusy() swaps
        // the two.
        m_spinner->setFixedSize(38, 38);
        m_spinner->hide();
        row->addWidget(m_tile);
        row->addWidget(m_spinner);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new Text(this);
        m_title->setObjectName(objectName + QStringLiteral("Title"));
        m_title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 14px;"));
        m_subtitle = new Text(this);
        m_subtitle->setObjectName(objectName + QStringLiteral("Subtitle"));
        m_subtitle->setStyleSheet(QStringLiteral("color: #8A9099; font-size: 12px;"));
        texts->addWidget(m_title);
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel(QStringLiteral("›"), this);
        chevron->setStyleSheet(QStringLiteral("color: #B8BDC6; font-size: 18px;"));
        row->addWidget(chevron);
        // Presses and hovering over the icon or texts must reach the button itself. This runs last
        // because findChildren sees just the widgets that exist by now; a child added later would
        // need the attribute set separately.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setTexts(const QString &title, const QString &subtitle)
    {
        m_title->setText(title);
        m_subtitle->setText(subtitle);
    }
    void setBusy(bool busy)
    {
        // Exactly one of the two is shown, since a hidden widget takes no room in the row.
        m_tile->setVisible(!busy);
        m_spinner->setVisible(busy);
    }
    // An entry without an action is greyed and ignores presses.
    void setActionable(bool actionable)
    {
        setEnabled(actionable);
        // A new style sheet replaces the old one whole, so weight and size are repeated in both
        // variants. The subtitle keeps its colour.
        m_title->setStyleSheet(actionable ? QStringLiteral("font-weight: 700; font-size: 14px;")
                                          : QStringLiteral("font-weight: 700; font-size: 14px; color: #A0A5AD;"));
    }

private:
    QLabel *m_tile = nullptr;
    DesktopSpinner *m_spinner = nullptr;
    Text *m_title = nullptr;
    Text *m_subtitle = nullptr;
};

// The content of the dialog. It owns the displayed version and the flag of a running check, and
// rewrites its texts when either changes or when the application scope reports a change.
class AboutDialogBody : public QWidget
{
public:
    AboutDialogBody(QDialog *dialog, bool wide)
        : QWidget(dialog)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("desktopAboutBody"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        // Both cards are built before refresh() is called, because refresh() uses the labels and
        // the six rows without checking that they exist.
        QWidget *brand = buildBrandCard(wide);
        QWidget *actions = buildActionsCard();
        // Wide: the brand card has a fixed 260 pixels and the actions take the rest. Narrow: the
        // cards are stacked in a scroll area, since together they can be taller than the dialog.
        if (wide) {
            auto *row = new QHBoxLayout;
            row->setSpacing(14);
            brand->setFixedWidth(260);
            row->addWidget(brand);
            row->addWidget(actions, 1);
            outer->addLayout(row, 1);
        } else {
            auto *scroll = new QScrollArea(this);
            scroll->setObjectName(QStringLiteral("desktopAboutScroll"));
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto *column = new QWidget(scroll);
            auto *layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(12);
            layout->addWidget(brand);
            actions->setFixedHeight(420);
            layout->addWidget(actions);
            scroll->setWidget(column);
            outer->addWidget(scroll);
        }
        refresh();
        // The scope may be absent, in which case the texts stay in the language they were first
        // written in. With the body as context object the connection ends when the body is
        // destroyed.
        if (AppScope *scope = AppScope::maybeOf(dialog))
            connect(scope, &AppScope::changed, this, [this] { refresh(); });
        // A constructor cannot wait for a coroutine, so the dialog first appears with the built-in
        // version and is corrected once the read completes.
        startDetached(hydrateVersion(), QStringLiteral("about dialog version"));
    }

private:
    QWidget *card(const QString &name)
    {
        auto *widget = new QWidget(this);
        widget->setObjectName(name);
        widget->setAttribute(Qt::WA_StyledBackground);
        // The selector names this one widget, so the border and background are not inherited by
        // the labels inside the card. The object name therefore has to match the name put into the
        // sheet.
        widget->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #EEF0F3;"
                                             " border-radius: 14px; }").arg(name));
        return widget;
    }

    QWidget *buildBrandCard(bool wide)
    {
        QWidget *brand = card(QStringLiteral("desktopAboutBrandCard"));
        auto *layout = new QVBoxLayout(brand);
        layout->setContentsMargins(18, 20, 18, 18);
        layout->setSpacing(10);
        auto *icon = new QLabel(brand);
        icon->setFixedSize(72, 72);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: #FFE34D; border-radius: 18px;"));
        const QPixmap picture(QStringLiteral(":/assets/images/icon.png"));
        // If the picture cannot be loaded, the plain yellow tile remains.
        if (!picture.isNull())
            icon->setPixmap(picture.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        // The name, version pill and description are created empty here; refresh() writes them.
        m_appName = new Text(brand);
        m_appName->setObjectName(QStringLiteral("desktopAboutAppName"));
        m_appName->setAlignment(Qt::AlignCenter);
        m_appName->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 800;"));
        layout->addWidget(m_appName);
        m_versionPill = new QLabel(brand);
        m_versionPill->setObjectName(QStringLiteral("desktopAboutVersionPill"));
        m_versionPill->setStyleSheet(QStringLiteral("background: #F1F2F4; color: #5E6673; border-radius: 10px;"
                                                    " padding: 2px 10px;"));
        layout->addWidget(m_versionPill, 0, Qt::AlignHCenter);
        m_description = new Text(brand);
        m_description->setObjectName(QStringLiteral("desktopAboutDescription"));
        m_description->setWordWrap(true);
        m_description->setAlignment(Qt::AlignCenter);
        m_description->setStyleSheet(QStringLiteral("color: #5E6673; font-size: 13px;"));
        layout->addWidget(m_description);
        // Beside the actions the card is stretched to the row's height, and the stretch pushes the
        // tip to its bottom edge. In the stacked layout there is no spare height to fill, so a
        // fixed gap separates the two.
        if (wide)
            layout->addStretch(1);
        else
            layout->addSpacing(16);
        auto *tip = new Text(QStringLiteral("大屏适合入库出库与统计；手机/小程序适合扫码与外勤。"), brand);
        tip->setWordWrap(true);
        tip->setAlignment(Qt::AlignCenter);
        tip->setStyleSheet(QStringLiteral("background: #FFF8D6; border-radius: 10px; padding: 8px; font-size: 12px;"));
        layout->addWidget(tip);
        return brand;
    }

    QWidget *buildActionsCard()
    {
        QWidget *actions = card(QStringLiteral("desktopAboutActionsCard"));
        auto *layout = new QVBoxLayout(actions);
        layout->setContentsMargins(18, 18, 18, 18);
        layout->setSpacing(8);
        auto *heading = new Text(QStringLiteral("更多信息"), actions);
        heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800;"));
        auto *caption = new Text(QStringLiteral("通道介绍、协议与版本更新"), actions);
        caption->setStyleSheet(QStringLiteral("color: #8A9099; font-size: 12px;"));
        layout->addWidget(heading);
        layout->addWidget(caption);

        QPointer<QDialog> dialog = m_dialog;
        // Makes a click handler out of a function that opens a dialog. The handler checks at press
        // time that the about dialog still exists and uses it as the parent. `what` is kept as a
        // bare pointer, so pass string literals, which live as long as the program.
        const auto opener = [dialog](std::function<QCoro::Task<void>(QWidget *)> open, const char *what) {
            return [dialog, open, what] {
                if (dialog)
                    startDetached(open(dialog), QString::fromLatin1(what));
            };
        };
        struct Entry {
            const char *name;
            const char *icon;
            QColor accent;
            std::function<void()> action;
        };
        // The order is a contract with refresh(), which finds rows by index: the first five match
        // its text table and the sixth is the update row. Adding, removing or moving an entry
        // means changing both places.
        const Entry entries[] = {
            {"aboutWebVersion", "language", QColor(0x2F, 0x80, 0xED),
             opener([](QWidget *w) { return showDesktopChannelIntroDialog(w, DesktopChannelIntroKind::web); }, "web intro")},
            {"aboutMiniProgram", "qr_code", QColor(0x1A, 0xAD, 0x19),
             opener([](QWidget *w) { return showDesktopChannelIntroDialog(w, DesktopChannelIntroKind::miniProgram); },
                    "mini program intro")},
            {"aboutCustomerService", "headphones", QColor(0xF2, 0x99, 0x4A),
             opener([](QWidget *w) { return showDesktopCustomerServiceDialog(w); }, "customer service")},
            {"aboutUserAgreement", "document", QColor(0x56, 0x6B, 0x95),
             opener([](QWidget *w) { return showDesktopLegalDialog(w, LegalDocumentType::userAgreement); },
                    "user agreement")},
            {"aboutPrivacyPolicy", "security", QColor(0x9B, 0x51, 0xE0),
             opener([](QWidget *w) { return showDesktopLegalDialog(w, LegalDocumentType::privacyPolicy); },
                    "privacy policy")},
            {"aboutVersionUpdate", "download", QColor(0xEB, 0x57, 0x57), [this] { startDetached(checkUpdate(), "update check"); }},
        };
        for (const Entry &entry : entries) {
            auto *row = new AboutActionRow(QString::fromLatin1(entry.name), QString::fromLatin1(entry.icon),
                                           entry.accent, actions);
            // The action is copied into the connection, so it survives the local table.
            connect(row, &QPushButton::clicked, this, entry.action);
            layout->addWidget(row);
            // The index in m_rows equals the index in the table above.
            m_rows.append(row);
        }
        layout->addStretch(1);
        return actions;
    }

    // Rewrites every text that depends on language, version or check state. It can be called
    // repeatedly, but not before both cards are built.
    void refresh()
    {
        m_appName->setText(AppScope::t(this, QStringLiteral("about.appName"), QStringLiteral("Quindaroz")));
        m_versionPill->setText(QStringLiteral("v") + m_version);
        m_description->setText(AppScope::t(
            this, QStringLiteral("about.description"),
            QStringLiteral("Quindaroz是一款面向手机门店、二手机商家与回收从业者的经营管理工具，提供手机回收报价、库存管理、"
                           "同行流通、销售统计、保修查询等能力，帮助门店提升日常经营效率。")));
        const struct {
            const char *key;
            const char *chinese;
            const char *subtitle;
        } texts[] = {
            {"about.webVersion", "网页版", "浏览器访问与使用说明"},
            {"about.miniProgramVersion", "小程序版", "微信小程序入口"},
            {"profile.cards.support", "联系客服", "扫码添加客服微信"},
            {"profile.cards.userAgreement", "用户协议", "服务条款"},
            {"profile.cards.privacyPolicy", "隐私政策", "隐私说明"},
        };
        // Titles come from the dictionary with the Chinese text as fallback; the subtitles are
        // fixed.
        for (int i = 0; i < 5; ++i)
            m_rows[i]->setTexts(AppScope::t(this, QString::fromLatin1(texts[i].key), QString::fromUtf8(texts[i].chinese)),
                                QString::fromUtf8(texts[i].subtitle));
        AboutActionRow *update = m_rows[5];
        // The subtitle shows the progress text during a check and otherwise the version, for
        // example "当前 v1.1.80".
        update->setTexts(AppScope::t(this, QStringLiteral("about.versionUpdate"), QStringLiteral("版本更新")),
                         m_checking ? AppScope::t(this, QStringLiteral("profile.update.checking"), QStringLiteral("查询中"))
                                    : currentVersionText(m_version));
        update->setBusy(m_checking);
        // Disabling the row together with showing its spinner keeps a second press from starting
        // another check.
        update->setActionable(!m_checking);
    }

    // The version replaces the {version} placeholder, so a translation may put it anywhere in the
    // sentence.
    QString currentVersionText(const QString &version) const
    {
        return AppScope::t(this, QStringLiteral("about.currentVersion"), QStringLiteral("当前 v{version}"),
                       {{QStringLiteral("version"), version}});
    }

    // Replaces the built-in version with the installed one, once, after the body is built.
    QCoro::Task<void> hydrateVersion()
    {
        // Taken before the first wait: the user may close the dialog during the read, and the
        // coroutine's own `this` would then dangle. After the wait, members are touched only once
        // this pointer has been tested.
        QPointer<AboutDialogBody> self(this);
        QString version;
        try {
            version = co_await AppUpdateHelper::readInstalledVersion();
        } catch (...) {
            co_return; // the built-in version stays
        }
        if (!self)
            co_return;
        m_version = version;
        refresh();
    }

    // Reads the installed version, asks for the latest one and reports the outcome in a dialog.
    // The row stays busy until that dialog has been closed, because m_checking is cleared at the
    // very end.
    QCoro::Task<void> checkUpdate()
    {
        // There is no wait between this test and setting the flag, so a second call on the same
        // thread cannot slip in between.
        if (m_checking)
            co_return;
        QPointer<AboutDialogBody> self(this);
        m_checking = true;
        refresh();
        // Read before the waits because the up-to-date, copied and failure alerts share this
        // button text.
        const QString known = AppScope::t(this, QStringLiteral("profile.update.known"), QStringLiteral("知道了"));
        bool failed = false;
        try {
            const QString installed = co_await AppUpdateHelper::readInstalledVersion();
            // Returning here leaves m_checking set, which does no harm as the body that held it is
            // gone. The same goes for the later returns on a lost body.
            if (!self)
                co_return;
            // The version pill is brought up to date even if the check that follows fails.
            m_version = installed;
            refresh();
            const AppUpdateCheckResult result = co_await AppUpdateHelper::checkSilently(installed, true);
            if (!self)
                co_return;
            if (!result.hasUpdate) {
                const auto profileUpdateLatestTitleText = AppScope::t(this, QStringLiteral("profile.update.latestTitle"),
                                                    QStringLiteral("已是最新版"));
                const auto versionMessage = currentVersionText(installed);
                co_await showAppAlertDialog(m_dialog, known, versionMessage,
                                            profileUpdateLatestTitleText);
            } else {
                // The question is translated on its own and then put into the surrounding
                // sentence. With 1.1.80 installed and, say, 1.2.0 available, the message names
                // both versions on separate lines, followed by a blank line and the question.
                const QString message = AppScope::t(
                    this, QStringLiteral("sentence.updateVersions"),
                    QStringLiteral("当前版本 v{current}\n最新版本 v{latest}\n\n{question}"),
                    {{QStringLiteral("current"), result.currentVersion},
                     {QStringLiteral("latest"), result.latestVersion},
                     {QStringLiteral("question"), AppScope::t(this, QStringLiteral("profile.update.availableDesc"),
                                                             QStringLiteral("检测到 App Store 有新版本，是否前往更新？"))}});
                AppConfirmDialogOptions update;
                update.title = AppScope::t(this, QStringLiteral("profile.update.availableTitle"), QStringLiteral("发现新版本"));
                update.message = message;
                update.confirmText = AppScope::t(this, QStringLiteral("profile.update.confirmUpdate"), QStringLiteral("更新"));
                update.cancelText = AppScope::t(this, QStringLiteral("profile.update.later"), QStringLiteral("稍后"));
                update.barrierDismissible = true;
                const bool confirmed = co_await showAppConfirmDialog(m_dialog, update);
                // The body may have gone while the question was open, so confirmation alone is not
                // enough to go on.
                if (confirmed && self) {
                    // The link is copied, not opened, and it is on the clipboard before the alert
                    // says so.
                    QGuiApplication::clipboard()->setText(AppUpdateHelper::resolveStoreUrl());
                    const auto copiedMessage = AppScope::t(this, QStringLiteral("profile.update.linkCopiedDesc"),
                                QStringLiteral("更新链接已复制，请在浏览器中打开"));
                    const auto copiedTitle = AppScope::t(this, QStringLiteral("profile.update.linkCopiedTitle"), QStringLiteral("已复制链接"));
                    co_await showAppAlertDialog(
                        m_dialog, known,
                        copiedMessage,
                        copiedTitle);
                }
            }
        } catch (...) {
            // C++ does not allow co_await inside a catch handler, so the failure is only noted
            // here and its alert is shown below. An exception from anywhere in the block ends up
            // here, whether from reading the version, checking or showing a dialog.
            failed = true;
        }
        if (failed && self) {
            const auto profileUpdateFailDescText = AppScope::t(this, QStringLiteral("profile.update.failDesc"),
                                                    QStringLiteral("无法获取 App Store 最新版本，请稍后重试"));
            const auto profileUpdateFailTitleText = AppScope::t(this, QStringLiteral("profile.update.failTitle"),
                                                    QStringLiteral("检查失败"));
            co_await showAppAlertDialog(m_dialog, known,
                                            profileUpdateFailDescText,
                                            profileUpdateFailTitleText);
        }
        // Tested once more because the failure alert is another wait during which the body can
        // disappear.
        if (!self)
            co_return;
        m_checking = false;
        refresh();
    }

    // Parent of the dialogs opened from here; it becomes null when the about dialog is destroyed.
    QPointer<QDialog> m_dialog;
    QString m_version = kVersionConstant;
    // True from the press until the result dialog is closed. It guards checkUpdate() and drives
    // the look of the update row.
    bool m_checking = false;
    Text *m_appName = nullptr;
    QLabel *m_versionPill = nullptr;
    Text *m_description = nullptr;
    // In the order of the entries table; the rows themselves belong to the actions card.
    QList<AboutActionRow *> m_rows;
};

} // namespace desktop_about_dialog
} // namespace

// Width and height are decided separately. A 1280 by 700 window gives 780 by 664: the width is at
// its fixed value, while the height is the window's less 36.
QSize desktopAboutDialogSize(const QSize &windowSize)
{
    const int width = windowSize.width() >= 920 ? 780 : windowSize.width() - 40;
    const int height = windowSize.height() >= 760 ? 560 : windowSize.height() - 36;
    return {width, height};
}

// Completes when the dialog has finished. `parent` is used just before the wait, so it may be
// destroyed while the dialog is open.
QCoro::Task<void> showDesktopAboutDialog(QWidget *parent)
{
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(
        parent, AppScope::t(parent, QStringLiteral("about.title"), QStringLiteral("关于我们")),
        QStringLiteral("产品信息、协议与版本"), &desktop_about_dialog::aboutSizeRule);
    dialog->setObjectName(QStringLiteral("desktopAboutDialog"));
    // The body is what is left of the card beside the header and its 16-pixel margins.
    const bool wide = desktopAboutDialogSize(hostWindowSize(parent)).width() - 32 >= 680;
    // The layout is chosen once, on opening. A window 752 wide gives 752 - 40 - 32 = 680 and is
    // just wide enough for two columns; at 751 the cards are stacked. From 920 on, the body is 748
    // wide.
    dialog->bodyLayout()->addWidget(new desktop_about_dialog::AboutDialogBody(dialog, wide));
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    // The dialog may already have been destroyed during the wait. Deletion is deferred because the
    // coroutine may be resuming from inside one of the dialog's own signals.
    if (dialog)
        dialog->deleteLater();
}
