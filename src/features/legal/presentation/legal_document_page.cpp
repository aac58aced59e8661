/*
 * Lays out one legal document as a column of labels and turns its asterisk markers into bold text.
 * The constructor asks for the title, sections and note of the given type and builds every label
 * once, so showing another document takes a new widget. Each section paragraph goes through
 * buildParagraphRuns, whose runs become child spans of a single label.
 */
#include "features/legal/presentation/legal_document_page.h"

#include "core/widgets/i18n_text.h"

#include <QGraphicsDropShadowEffect>
#include <QRegularExpression>
#include <QVBoxLayout>

QList<LegalRun> buildParagraphRuns(const QString &paragraph)
{
    // The lazy +? ends a bold passage at the nearest closing pair, so "**a** b **c**" gives two
    // bold runs and not one long one.
    static const QRegularExpression marked(QStringLiteral("\\*\\*([^\\n]+?)\\*\\*"));
    QList<LegalRun> runs;
    // End of the text already turned into runs. For "a **b** c" the match spans 2 to 7: "a " is
    // added plain, "b" bold, last becomes 7, and the tail " c" follows after the loop.
    qsizetype last = 0;
    auto it = marked.globalMatch(paragraph);
    while (it.hasNext()) {
        const auto match = it.next();
        if (match.capturedStart() > last)
            runs.append({paragraph.mid(last, match.capturedStart() - last), false});
        runs.append({match.captured(1), true});
        last = match.capturedEnd();
    }
    // No match also covers an empty paragraph, so callers get at least one run.
    if (runs.isEmpty())
        return {{paragraph, false}};
    if (last < paragraph.size())
        runs.append({paragraph.mid(last), false});
    return runs;
}

namespace {
namespace legal_document_page {

Text *styledText(const QString &text, const QString &css, QWidget *parent)
{
    auto *label = new Text(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(css);
    return label;
}

Text *paragraphText(const QString &paragraph, QWidget *parent)
{
    // The outer span has no text of its own; the runs are its children, in paragraph order.
    TextSpan span;
    for (const LegalRun &run : buildParagraphRuns(paragraph)) {
        TextSpan child{run.text};
        if (run.bold) {
            child.weight = 700;
            child.color = QColor(0x11, 0x11, 0x11);
        }
        span.children.append(child);
    }
    auto *label = new Text(span, parent);
    label->setObjectName(QStringLiteral("legalParagraph"));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("font-size: 13px; color: #3A4250;"));
    return label;
}

} // namespace legal_document_page
} // namespace

LegalDocumentContent::LegalDocumentContent(LegalDocumentType type, const QMargins &padding, bool embedded,
                                           QWidget *parent)
    : QWidget(parent)
    , m_type(type)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Parent of the text labels: this widget when embedded, otherwise the card.
    QWidget *body = this;
    if (!embedded) {
        // Not embedded: a white card with a soft shadow.
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("legalCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        // Selecting by object name keeps the white background and rounded corners off the labels
        // inside the card.
        card->setStyleSheet(QStringLiteral("#legalCard { background: white; border-radius: 16px; }"));
        auto *shadow = new QGraphicsDropShadowEffect(card);
        shadow->setBlurRadius(18);
        shadow->setOffset(0, 4);
        shadow->setColor(QColor(0, 0, 0, 20));
        card->setGraphicsEffect(shadow);
        outer->addWidget(card);
        body = card;
    }
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    if (embedded) {
        // The padding goes on the layout that directly surrounds the text: the outer one here, the
        // card's own in the other branch, where the outer margins stay 0.
        outer->setContentsMargins(padding);
        outer->addLayout(column);
    } else {
        auto *cardLayout = new QVBoxLayout(body);
        cardLayout->setContentsMargins(padding);
        cardLayout->addLayout(column);
    }

    if (!embedded) {
        auto *title = legal_document_page::styledText(legalDocumentTitle(type), QStringLiteral("font-size: 20px; font-weight: 700;"), body);
        title->setObjectName(QStringLiteral("legalTitle"));
        column->addWidget(title);
        column->addSpacing(8);
    }
    // Both dates are fixed text shared by the two document types.
    auto *dates = legal_document_page::styledText(QStringLiteral("更新日期：2026-03-25\n生效日期：2026-03-25"),
                             QStringLiteral("font-size: 12px; color: #666666;"), body);
    dates->setObjectName(QStringLiteral("legalDates"));
    column->addWidget(dates);
    column->addSpacing(16);

    const QList<LegalSection> &sections = legalDocumentSections(type);
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (i > 0)
            column->addSpacing(18);
        auto *heading = legal_document_page::styledText(sections[i].title, QStringLiteral("font-size: 15px; font-weight: 700;"), body);
        heading->setObjectName(QStringLiteral("legalSectionTitle"));
        column->addWidget(heading);
        column->addSpacing(8);
        for (qsizetype p = 0; p < sections[i].paragraphs.size(); ++p) {
            column->addWidget(legal_document_page::paragraphText(sections[i].paragraphs[p], body));
            // Gaps go only between paragraphs: three paragraphs get two gaps, a single one gets
            // none.
            if (p + 1 < sections[i].paragraphs.size())
                column->addSpacing(8);
        }
    }

    column->addSpacing(20);
    auto *note = legal_document_page::styledText(legalDocumentNote(type),
                            QStringLiteral("font-size: 13px; background: #F6F8FC; border-radius: 12px; padding: 14px;"),
                            body);
    note->setObjectName(QStringLiteral("legalNote"));
    column->addWidget(note);
}
