// The consent page that must be accepted, for the current version of the legal texts, before the business part
// of the client starts. The desktop records the consent at start-up, so the page is not shown there; it shows its
// child as soon as the consent is in place.
#pragma once

#include "core/privacy/legal_document_type.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;
class QStackedLayout;
class Text;

class PrivacyConsentGate : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char *currentVersion = "2026-07-09";

    // `child` is shown once accepted (the gate owns it); `onAccepted` runs after a fresh agreement;
    // `leaveApplication` ends the process after a refusal (QCoreApplication::quit when empty).
    PrivacyConsentGate(QWidget *child, std::function<void()> onAccepted, QWidget *parent = nullptr,
                       std::function<void()> leaveApplication = {});

    // Builds the formatted text of a legal document for the preview. The legal area registers it at start-up;
    // without it the preview shows only its title bar.
    using DocumentView = std::function<QWidget *(LegalDocumentType type, QWidget *parent)>;
    static void setDocumentView(DocumentView view);

    // Accepted true and the version "2026-07-09" in the preferences store.
    static bool isCurrentVersionAccepted();

    bool accepted() const { return m_accepted; }
    bool submitting() const { return m_submitting; }
    std::optional<LegalDocumentType> previewDocument() const { return m_previewDocument; }
    void setPreviewDocument(std::optional<LegalDocumentType> document);

    // Records the consent (once, however often pressed) and hands over to the child. When the store write
    // fails, the buttons come back so the user can try again.
    QCoro::Task<void> agree();
    // Withdraws the consent and leaves the application.
    QCoro::Task<void> disagree();

private:
    QWidget *buildConsentPanel();
    void showState();
    void setSubmitting(bool submitting);

    QWidget *m_child;
    std::function<void()> m_onAccepted;
    std::function<void()> m_leaveApplication;
    bool m_accepted = false;
    bool m_submitting = false;
    std::optional<LegalDocumentType> m_previewDocument;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_panel = nullptr;
    QWidget *m_preview = nullptr;
    QPushButton *m_agree = nullptr;
    QPushButton *m_disagree = nullptr;
};
