// The formatted text of the user agreement or the privacy policy: dates, numbered sections, paragraphs with
// **bold** passages, and a closing note. Shown in the consent page's preview and inside the desktop legal dialog.
#pragma once

#include "core/privacy/legal_document_type.h"

#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

struct LegalSection {
    QString title;
    QStringList paragraphs;
};

// One run of a paragraph: plain or bold.
struct LegalRun {
    QString text;
    bool bold = false;
    bool operator==(const LegalRun &) const = default;
};

// The sections of a document in their order (any type but the privacy policy gives the user agreement).
const QList<LegalSection> &legalDocumentSections(LegalDocumentType type);
QString legalDocumentTitle(LegalDocumentType type);
QString legalDocumentNote(LegalDocumentType type);

// Passages between two pairs of asterisks (on one line, at least one character) become bold runs; unmatched
// asterisks stay as they are.
QList<LegalRun> buildParagraphRuns(const QString &paragraph);

class LegalDocumentContent : public QWidget
{
    Q_OBJECT
public:
    // Embedded: without the document title and the card, for a host that draws its own frame.
    LegalDocumentContent(LegalDocumentType type, const QMargins &padding, bool embedded, QWidget *parent = nullptr);

    LegalDocumentType type() const { return m_type; }

private:
    LegalDocumentType m_type;
};
