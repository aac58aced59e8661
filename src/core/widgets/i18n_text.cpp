#include "core/widgets/i18n_text.h"

#include "core/localization/left_to_right_runs.h"
#include "core/scope/app_scope.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLocale>

QString TextSpan::plainText() const
{
    QString joined = text;
    for (const TextSpan &child : children)
        joined += child.plainText();
    return joined;
}

namespace {
namespace i18n_text {

constexpr const char *kShopText = "quindarozShopText";
constexpr const char *kPaintedShopTexts = "quindarozPaintedShopTexts";
// On a plain label showing the shop's text: the alignment its owner gave it, and the one it was given to stand on
// the layout's side.
constexpr const char *kOwnAlignment = "quindarozShopTextOwnAlignment";
constexpr const char *kSideAlignment = "quindarozShopTextSideAlignment";

// A plain label lays its text out by the text's own first strong character, so the shop's Chinese name, a phone
// or a note the backend wrote would stand at the left of a right-to-left page, away from every text around it.
// A label marked as showing the shop's text takes its side from the layout instead: a leading (or trailing)
// alignment is made absolute for the label's direction, again whenever that direction changes. A centred or
// absolute alignment stays as its owner set it, and an alignment the owner sets later is taken as its own.
// (Text does the same for its shop's text with direction marks.)
class ShopTextSide : public QObject
{
public:
    static ShopTextSide *instance()
    {
        static auto *side = new ShopTextSide(QCoreApplication::instance());
        return side;
    }

    static void place(QLabel *label)
    {
        const QVariant set = label->property(kSideAlignment);
        const Qt::Alignment own = set.isValid() && Qt::Alignment(set.toInt()) == label->alignment()
                                      ? Qt::Alignment(label->property(kOwnAlignment).toInt())
                                      : label->alignment();
        Qt::Alignment side = own;
        const Qt::Alignment horizontal = own & Qt::AlignHorizontal_Mask;
        if (showsShopText(label) && label->layoutDirection() == Qt::RightToLeft && !(own & Qt::AlignAbsolute)
            && (horizontal == Qt::AlignLeft || horizontal == Qt::AlignRight))
            side = (own & ~Qt::AlignHorizontal_Mask) | Qt::AlignAbsolute
                   | (horizontal == Qt::AlignLeft ? Qt::AlignRight : Qt::AlignLeft);
        label->setProperty(kOwnAlignment, int(own));
        label->setProperty(kSideAlignment, int(side));
        if (label->alignment() != side)
            label->setAlignment(side);
    }

    static void restore(QLabel *label)
    {
        const QVariant set = label->property(kSideAlignment);
        if (set.isValid() && Qt::Alignment(set.toInt()) == label->alignment())
            label->setAlignment(Qt::Alignment(label->property(kOwnAlignment).toInt()));
        label->setProperty(kOwnAlignment, QVariant());
        label->setProperty(kSideAlignment, QVariant());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::Polish)
            if (auto *label = qobject_cast<QLabel *>(watched))
                place(label);
        return false;
    }

private:
    using QObject::QObject;
};

// Every run of `span` and its children as a right-to-left page shows it (leftToRightRuns).
void keepLeftToRightRuns(TextSpan &span)
{
    if (span.isEmbedded())
        return;
    if (!span.text.isEmpty())
        span.text = leftToRightRuns(span.text, Qt::RightToLeft);
    for (TextSpan &child : span.children)
        keepLeftToRightRuns(child);
}

} // namespace i18n_text
} // namespace

void markShopText(QWidget *widget, bool shop)
{
    if (!widget || showsShopText(widget) == shop)
        return;
    widget->setProperty(i18n_text::kShopText, shop ? QVariant(true) : QVariant());
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label || qobject_cast<Text *>(widget))
        return;
    if (shop) {
        label->installEventFilter(i18n_text::ShopTextSide::instance());
        i18n_text::ShopTextSide::place(label);
    } else {
        label->removeEventFilter(i18n_text::ShopTextSide::instance());
        i18n_text::ShopTextSide::restore(label);
    }
}

bool showsShopText(const QWidget *widget)
{
    return widget && widget->property(i18n_text::kShopText).toBool();
}

void markPaintedShopTexts(QWidget *widget, const QStringList &texts)
{
    if (!widget)
        return;
    markShopText(widget);
    widget->setProperty(i18n_text::kPaintedShopTexts, texts);
}

std::optional<QStringList> paintedShopTexts(const QWidget *widget)
{
    if (!widget)
        return std::nullopt;
    const QVariant texts = widget->property(i18n_text::kPaintedShopTexts);
    if (!texts.isValid())
        return std::nullopt;
    return texts.toStringList();
}

Text::Text(QWidget *parent)
    : Text(QString(), parent)
{
}

Text::Text(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_source(text)
    , m_sentence(text)
{
    setTextFormat(Qt::PlainText);
    bindScope();
}

Text::Text(const TextSpan &span, QWidget *parent)
    : QLabel(parent)
    , m_span(span)
{
    setTextFormat(Qt::RichText);
    bindScope();
}

void Text::setText(const QString &text)
{
    m_source = text;
    m_sentence = ComposedSentenceHold(text);
    m_span.reset();
    markShopText(this, false);
    setTextFormat(Qt::PlainText);
    refresh();
}

void Text::setShopText(const QString &text)
{
    m_source = text;
    m_sentence = {};
    m_span.reset();
    markShopText(this, true);
    setTextFormat(Qt::PlainText);
    refresh();
}

void Text::setSpan(const TextSpan &span)
{
    m_span = span;
    m_sentence = {};
    markShopText(this, false);
    setTextFormat(Qt::RichText);
    refresh();
}

void Text::setParagraphFollowsLayout(bool follows)
{
    if (follows == m_paragraphFollowsLayout)
        return;
    m_paragraphFollowsLayout = follows;
    refresh();
}

bool Text::event(QEvent *event)
{
    // The scope is found through the parents, which may be set (or the subtree moved) after construction.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        bindScope();
    else if (event->type() == QEvent::LayoutDirectionChange)
        refresh();
    return QLabel::event(event);
}

void Text::bindScope()
{
    AppScope *scope = AppScope::maybeOf(this);
    if (scope != m_scope) {
        disconnect(m_scopeConnection);
        m_scope = scope;
        if (scope)
            m_scopeConnection = connect(scope, &AppScope::changed, this, &Text::refresh);
    }
    refresh();
}

void Text::refresh()
{
    const AppI18n *i18n = m_scope ? &m_scope->i18n() : nullptr;
    const QString language = i18n ? i18n->language() : QString();
    if (language == QLatin1String("ug"))
        setLocale(QLocale(QLocale::Uyghur, QLocale::China));
    else if (language == QLatin1String("en"))
        setLocale(QLocale(QLocale::English));
    else
        unsetLocale();

    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (m_span) {
        TextSpan shown = translateSpan(i18n, *m_span);
        if (rightToLeft)
            i18n_text::keepLeftToRightRuns(shown);
        QLabel::setText(spanToHtml(shown));
        return;
    }
    QString shown = i18n && !showsShopText(this) ? i18n->literal(m_source) : m_source;
    // In a right-to-left layout every number, code, date, amount and Latin name keeps its order and its signs their
    // side (leftToRightRuns): a text without right-to-left letters (a value, the shop's Chinese name, a phone) is
    // one left-to-right run of a right-to-left paragraph, so it stands where the page's texts do; in a sentence of
    // the interface's language each such run is isolated. A plain label would otherwise take its paragraph
    // direction, and its side, from the text's first strong character, so a Uyghur subtitle that opens with
    // "Excel / CSV" would read left to right at the left; a right-to-left mark in front makes such a sentence, and
    // one the label asked to follow the layout (a tip that opens with "2."), read as the layout does.
    if (rightToLeft && !shown.isEmpty()) {
        const bool sentence = m_paragraphFollowsLayout || holdsRightToLeftLetter(shown);
        shown = leftToRightRuns(shown, Qt::RightToLeft);
        if (sentence && !shown.isRightToLeft())
            shown.prepend(QChar(0x200F));
    }
    QLabel::setText(shown);
}

TextSpan Text::translateSpan(const AppI18n *i18n, const TextSpan &span)
{
    if (span.isEmbedded())
        return span;
    TextSpan copy;
    copy.color = span.color;
    copy.weight = span.weight;
    copy.pixelSize = span.pixelSize;
    copy.locale = span.locale;
    copy.shop = span.shop;
    for (const TextSpan &child : span.children)
        copy.children.append(translateSpan(i18n, child));
    if (!span.text.isNull())
        copy.text = i18n && !span.shop ? i18n->literal(span.text) : span.text;
    return copy;
}

QString Text::spanToHtml(const TextSpan &span)
{
    if (span.isEmbedded())
        return span.embeddedMarkup;
    QStringList style{QStringLiteral("white-space:pre-wrap")};
    if (span.color.isValid())
        style << QStringLiteral("color:%1").arg(span.color.name(QColor::HexRgb));
    if (span.weight >= 0)
        style << QStringLiteral("font-weight:%1").arg(span.weight);
    if (span.pixelSize)
        style << QStringLiteral("font-size:%1px").arg(qRound(*span.pixelSize));
    QString html = QStringLiteral("<span style=\"%1\">").arg(style.join(QLatin1Char(';')));
    html += span.text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    for (const TextSpan &child : span.children)
        html += spanToHtml(child);
    return html + QStringLiteral("</span>");
}
