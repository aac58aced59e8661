/*
 * Keeps the business page behind a consent page by stacking child, consent panel and document
 * preview in one layout and choosing which is on top. The constructor reads the stored consent
 * once; from then on m_accepted decides, and showState() must run after any change to m_accepted
 * or m_preview. The tiles open a preview through setPreviewDocument(), while the two buttons start
 * the agree() and disagree() coroutines. Both coroutines write to AppStorage and may outlive the
 * widget, so what they touch after a wait has to be checked or copied beforehand.
 */
#include "core/privacy/privacy_consent_gate.h"

#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/app_storage_keys.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/widgets/i18n_text.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPrivacy, "qnz.privacy")

namespace {

// One builder shared by every gate in the process. It starts empty, so callers test it before
// calling it.
PrivacyConsentGate::DocumentView &documentView()
{
    static PrivacyConsentGate::DocumentView view;
    return view;
}

// Builds a button whose caption is two labels in a layout, since a plain button text can't mix two
// font styles. The button's own text stays empty.
QPushButton *linkTile(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *tile = new QPushButton(parent);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: #FFFBEC; border: none; border-radius: 14px;"
                                       " text-align: left; padding: 12px; }"));
    auto *layout = new QVBoxLayout(tile);
    auto *head = new Text(title, tile);
    head->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    auto *sub = new Text(subtitle, tile);
    sub->setStyleSheet(QStringLiteral("font-size: 12px; color: #666666;"));
    sub->setWordWrap(true);
    for (QWidget *w : {static_cast<QWidget *>(head), static_cast<QWidget *>(sub)}) {
        // The labels cover the button; letting mouse events through them makes a press on the text
        // count as a click on the tile.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(w);
    }
    // A push button computes its size hint from its own text and icon, not from a layout placed
    // inside it. Without this minimum the tile would shrink to the height of an empty button and
    // cut off its labels.
    tile->setMinimumHeight(64);
    return tile;
}

} // namespace

// Takes effect for previews opened afterwards; one already on screen keeps the content it was
// built with.
void PrivacyConsentGate::setDocumentView(DocumentView view)
{
    documentView() = std::move(view);
}

// The child is put in the stack even without consent, so it exists from the start and is merely
// hidden. When consent is already stored, no panel is built, m_agree and m_disagree stay null, and
// onAccepted is not called.
PrivacyConsentGate::PrivacyConsentGate(QWidget *child, std::function<void()> onAccepted, QWidget *parent,
                                       std::function<void()> leaveApplication)
    : QWidget(parent)
    , m_child(child)
    , m_onAccepted(std::move(onAccepted))
    , m_leaveApplication(std::move(leaveApplication))
    , m_accepted(isCurrentVersionAccepted())
{
    setObjectName(QStringLiteral("privacyConsentGate"));
    m_stack = new QStackedLayout(this);
    m_child->setParent(this);
    m_stack->addWidget(m_child);
    if (!m_accepted) {
        // A QWidget subclass doesn't paint a style sheet background by itself; without this
        // attribute the gradient would not appear.
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral(
            "#privacyConsentGate { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFEB3B,"
            " stop:0.08 #FFF176, stop:0.18 #FFF9C4, stop:0.32 #FFFBF0, stop:1 #FFFFFF); }"));
        m_panel = buildConsentPanel();
        m_stack->addWidget(m_panel);
    }
    showState();
}

// Both values must agree: a stored true with another version string, or with none, counts as not
// accepted. Changing currentVersion therefore makes users who accepted earlier texts consent
// again.
bool PrivacyConsentGate::isCurrentVersionAccepted()
{
    const bool accepted = AppStorage::getBool(QString(StorageKeys::privacyConsentAccepted)).value_or(false);
    const QString version = AppStorage::getString(QString(StorageKeys::privacyConsentVersion)).value_or(QString());
    return accepted && version == QLatin1String(currentVersion);
}

QWidget *PrivacyConsentGate::buildConsentPanel()
{
    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(12, 12, 12, 12);
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("consentCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#consentCard { background: white; border: 1px solid #FFF1A8; border-radius: 24px; }"));
    card->setMaximumWidth(520);
    pageLayout->addWidget(card, 0, Qt::AlignCenter);

    auto *column = new QVBoxLayout(card);
    auto *scroll = new QScrollArea(card);
    // Lets the content follow the width of the scroll area, which the word-wrapped labels need in
    // order to break their lines.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *texts = new QVBoxLayout(content);
    auto *title = new Text(AppScope::t(this, QStringLiteral("privacy.consent.title"), QStringLiteral("服务协议与隐私政策")), content);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    auto *desc = new Text(AppScope::t(this, QStringLiteral("privacy.consent.desc"),
                                QStringLiteral("欢迎使用Quindaroz。在继续使用前，请您认真阅读并同意《用户协议》和《隐私政策》。")),
                          content);
    auto *note = new Text(QStringLiteral("为实现库存管理、扫码拍照、蓝牙打印、门店定位等业务能力，应用会在对应场景申请相机、"
                                         "蓝牙、定位、图片读写等必要权限。不同意将无法继续进入应用。"),
                          content);
    note->setStyleSheet(QStringLiteral("background: #FFFADE; border-radius: 14px; padding: 10px;"));
    auto *agreementTile = linkTile(AppScope::t(this, QStringLiteral("privacy.consent.userAgreement"), QStringLiteral("查看用户协议")),
                                   QStringLiteral("请先阅读Quindaroz服务规则、账号责任和使用规范"), content);
    agreementTile->setObjectName(QStringLiteral("consentUserAgreement"));
    auto *policyTile = linkTile(AppScope::t(this, QStringLiteral("privacy.consent.privacyPolicy"), QStringLiteral("查看隐私政策")),
                                QStringLiteral("请先阅读信息收集、权限使用、存储与保护说明"), content);
    policyTile->setObjectName(QStringLiteral("consentPrivacyPolicy"));
    auto *footer = new Text(AppScope::t(this, QStringLiteral("privacy.consent.footer"),
                                  QStringLiteral("点击“同意”即表示您已阅读、理解并接受上述协议与政策内容。")),
                            content);
    footer->setStyleSheet(QStringLiteral("font-size: 12px; color: #666666;"));
    for (Text *t : {title, desc, note, footer})
        t->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(desc);
    texts->addWidget(note);
    texts->addWidget(agreementTile);
    texts->addWidget(policyTile);
    texts->addWidget(footer);
    scroll->setWidget(content);
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    m_disagree = new QPushButton(AppScope::t(this, QStringLiteral("privacy.consent.disagree"), QStringLiteral("不同意")), card);
    m_disagree->setObjectName(QStringLiteral("consentDisagree"));
    m_agree = new QPushButton(AppScope::t(this, QStringLiteral("privacy.consent.agree"), QStringLiteral("同意")), card);
    m_agree->setObjectName(QStringLiteral("consentAgree"));
    m_agree->setStyleSheet(QStringLiteral("QPushButton { background: #FFEB3B; border: none; border-radius: 12px; padding: 10px; }"));
    buttons->addWidget(m_disagree, 1);
    buttons->addWidget(m_agree, 1);
    column->addLayout(buttons);

    connect(agreementTile, &QPushButton::clicked, this, [this] { setPreviewDocument(LegalDocumentType::userAgreement); });
    connect(policyTile, &QPushButton::clicked, this, [this] { setPreviewDocument(LegalDocumentType::privacyPolicy); });
    // A click handler can't await, so the coroutine is started detached; agree() does its own
    // error handling because nobody here waits for its result.
    connect(m_agree, &QPushButton::clicked, this, [this] { startDetached(agree(), QStringLiteral("privacy agree")); });
    connect(m_disagree, &QPushButton::clicked, this,
            [this] { startDetached(disagree(), QStringLiteral("privacy disagree")); });
    return page;
}

// Rebuilds the preview from scratch on every call: the old page is dropped first, then a new one
// is made if a document is given. Passing nullopt thus closes the preview and brings back the
// consent panel.
void PrivacyConsentGate::setPreviewDocument(std::optional<LegalDocumentType> document)
{
    m_previewDocument = document;
    if (m_preview) {
        m_stack->removeWidget(m_preview);
        // The call may come from the back button, which is a child of this page. Deleting at once
        // would destroy the button while its clicked signal is still being delivered.
        m_preview->deleteLater();
        m_preview = nullptr;
    }
    if (document) {
        m_preview = new QWidget(this);
        auto *layout = new QVBoxLayout(m_preview);
        auto *top = new QHBoxLayout;
        auto *back = new QPushButton(QStringLiteral("‹"), m_preview);
        back->setObjectName(QStringLiteral("previewBack"));
        back->setFixedWidth(40);
        auto *title = new Text(*document == LegalDocumentType::privacyPolicy ? QStringLiteral("隐私政策")
                                                                             : QStringLiteral("用户协议"),
                               m_preview);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600;"));
        top->addWidget(back);
        top->addWidget(title, 1);
        // Matches the fixed width of the back button on the other side, so the title sits in the
        // middle of the bar.
        top->addSpacing(40);
        layout->addLayout(top);
        auto *scroll = new QScrollArea(m_preview);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        // The view is built without a parent because setWidget() makes the scroll area its owner.
        // A missing builder or a null result leaves the scroll area empty.
        if (QWidget *content = documentView() ? documentView()(*document, nullptr) : nullptr)
            scroll->setWidget(content);
        layout->addWidget(scroll);
        connect(back, &QPushButton::clicked, this, [this] { setPreviewDocument(std::nullopt); });
        m_stack->addWidget(m_preview);
    }
    showState();
}

// Acceptance outranks an open preview, and a preview outranks the panel. After acceptance a
// preview page may still be in the stack, but it can't cover the child.
void PrivacyConsentGate::showState()
{
    if (m_accepted)
        m_stack->setCurrentWidget(m_child);
    else if (m_preview)
        m_stack->setCurrentWidget(m_preview);
    else if (m_panel)
        m_stack->setCurrentWidget(m_panel);
}

void PrivacyConsentGate::setSubmitting(bool submitting)
{
    m_submitting = submitting;
    // Both buttons are created together in buildConsentPanel(), so testing one is enough. They are
    // null when the gate was built with consent already in place.
    if (m_agree) {
        m_agree->setEnabled(!submitting);
        m_disagree->setEnabled(!submitting);
        m_agree->setText(submitting ? QStringLiteral("…") : AppScope::t(this, QStringLiteral("privacy.consent.agree"), QStringLiteral("同意")));
    }
}

QCoro::Task<void> PrivacyConsentGate::agree()
{
    // The flag is set before the first wait, so a second press that arrives during the write ends
    // here instead of writing again.
    if (m_submitting || m_accepted)
        co_return;
    // The gate can be destroyed while a write is pending. This pointer then turns null, and
    // members are used after a wait only once it has been tested.
    QPointer<PrivacyConsentGate> self(this);
    setSubmitting(true);
    try {
        const auto privacyConsentAcceptedKey = QString(StorageKeys::privacyConsentAccepted);
        // The flag goes first and the version second. If the second write fails, the flag is true
        // beside the former version, which isCurrentVersionAccepted() still refuses unless that
        // version was already the current one.
        co_await AppStorage::setBool(privacyConsentAcceptedKey, true);
        const auto privacyConsentVersionKey = QString(StorageKeys::privacyConsentVersion);
        const auto value = QString::fromLatin1(currentVersion);
        co_await AppStorage::setString(privacyConsentVersionKey,
                                       value);
    } catch (const std::exception &e) {
        qCWarning(lcPrivacy) << "could not record the consent:" << e.what();
        if (self) {
            // Give the buttons back so the user can try again.
            self->setSubmitting(false);
            AppToast::show(self, QStringLiteral("保存失败，请重试"));
        }
        co_return;
    }
    if (!self)
        co_return;
    // The flag must change before showState(), which reads it to pick the child. The callback
    // comes last, so it runs with the child already on top and the buttons released.
    m_accepted = true;
    setSubmitting(false);
    showState();
    if (m_onAccepted)
        m_onAccepted();
}

QCoro::Task<void> PrivacyConsentGate::disagree()
{
    QPointer<PrivacyConsentGate> self(this);
    // Copied into the coroutine so that leaving still works if the gate is destroyed during the
    // writes below.
    auto leave = m_leaveApplication;
    try {
        const auto acceptedKey = QString(StorageKeys::privacyConsentAccepted);
        // Clearing the flag first is enough to void the consent: even if removing the version then
        // fails, isCurrentVersionAccepted() answers false.
        co_await AppStorage::setBool(acceptedKey, false);
        const auto versionKey = QString(StorageKeys::privacyConsentVersion);
        co_await AppStorage::remove(versionKey);
    } catch (const std::exception &e) {
        // A failed write is logged and does not keep the user in the application; the exit below
        // runs either way.
        qCWarning(lcPrivacy) << "could not withdraw the consent:" << e.what();
    }
    if (leave)
        leave();
    else
        QCoreApplication::quit();
}
