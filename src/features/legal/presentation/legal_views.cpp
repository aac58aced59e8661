/*
 * Registers a factory with the consent gate that builds the carded document with 16 pixels of
 * padding under the given parent.
 */
#include "features/legal/presentation/legal_views.h"

#include "core/privacy/privacy_consent_gate.h"
#include "features/legal/presentation/legal_document_page.h"

void registerLegalViews()
{
    PrivacyConsentGate::setDocumentView([](LegalDocumentType type, QWidget *parent) -> QWidget * {
        return new LegalDocumentContent(type, QMargins(16, 16, 16, 16), false, parent);
    });
}
