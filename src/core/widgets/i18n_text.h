// The client's own text element: a QLabel that shows every text through the translator of the nearest AppScope
// (Chinese source texts become English or Uyghur where the literal tables hold them), marks itself with the
// locale of the language and refreshes in place when the language changes.
#pragma once

#include "core/localization/composed_sentence.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class AppI18n;
class AppScope;

// A run of rich text with its own style and child runs. An embedded run carries ready-made rich-text markup
// (an inline image, say): it is passed on as it is and never translated.
struct TextSpan {
    QString text;                   // a null string: the run has no text of its own
    QList<TextSpan> children;
    QColor color;                   // invalid: inherited
    int weight = -1;                // CSS font weight; -1: inherited
    std::optional<qreal> pixelSize;
    QString locale;                 // carried over as written
    QString embeddedMarkup;         // set only on an embedded run
    bool shop = false;              // the shop's own text (a name, a value): shown as it stands, never translated

    static TextSpan embedded(const QString &markup)
    {
        TextSpan span;
        span.embeddedMarkup = markup;
        return span;
    }
    bool isEmbedded() const { return !embeddedMarkup.isNull(); }
    // All texts of the run and its children, joined (embedded runs give nothing).
    QString plainText() const;
};

// A widget that shows the shop's own data (a name, a remark, a value the backend sent) rather than the client's
// words. Its texts never go through the dictionaries: a customer called "现金" or a remark "已售" reads as the
// shop wrote it in every language. Text::setShopText marks the label itself; a plain Qt widget filled with such
// a text is marked by its owner (the translating helpers of the desktop leave a marked widget's text alone).
void markShopText(QWidget *widget, bool shop = true);
bool showsShopText(const QWidget *widget);
// A widget that paints the shop's texts among its own captions (a label's preview, a card) names the shop's texts it
// paints: only those are the shop's, every other text it paints is the client's and reads in the user's language.
// Marks the widget as showing the shop's text too.
void markPaintedShopTexts(QWidget *widget, const QStringList &texts);
// The texts a widget named so; nothing for a widget that named none.
std::optional<QStringList> paintedShopTexts(const QWidget *widget);

class Text : public QLabel
{
    Q_OBJECT
public:
    explicit Text(QWidget *parent = nullptr);
    explicit Text(const QString &text, QWidget *parent = nullptr);
    explicit Text(const TextSpan &span, QWidget *parent = nullptr);

    // The untranslated text (hides QLabel::setText: the shown text is always the translated one).
    void setText(const QString &text);
    // The shop's own text, shown as it stands in every language (see markShopText); setText or setSpan make the
    // label the client's again.
    void setShopText(const QString &text);
    QString sourceText() const { return m_source; }
    void setSpan(const TextSpan &span);
    const std::optional<TextSpan> &span() const { return m_span; }

    // A plain text that is a sentence of the page (a tip, a note) rather than a value: in a right-to-left layout
    // it is laid out as a right-to-left paragraph even when it opens with a Latin word, a number or a bullet (a
    // printer brand, "2."), so it starts at the right and reads in order. Without it a text does so only when it
    // holds right-to-left letters (a Uyghur sentence that opens with "Excel / CSV"); a code or an amount keeps
    // the direction of its own characters.
    void setParagraphFollowsLayout(bool follows);

    // A copy of `span` with every text run passed through `i18n->literal` (unchanged without a translator).
    static TextSpan translateSpan(const AppI18n *i18n, const TextSpan &span);
    static QString spanToHtml(const TextSpan &span);

protected:
    bool event(QEvent *event) override;

private:
    void bindScope();
    void refresh();

    QString m_source;
    ComposedSentenceHold m_sentence; // a composed source text stays remembered while it is shown
    std::optional<TextSpan> m_span;
    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_scopeConnection;
    bool m_paragraphFollowsLayout = false;
};
