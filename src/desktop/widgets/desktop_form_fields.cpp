/*
 * Gives line edits and labels the common desktop form look and puts a length limit on search
 * fields. The style sheet function is the base of the decoration, which addDesktopFormLine()
 * combines with a label into one line of a form. DesktopSearchField applies the limit and the
 * decoration, then replaces the style sheet with a denser one, so the order of its calls matters.
 */
#include "desktop/widgets/desktop_form_fields.h"

#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/widgets/desktop_paint.h"

#include <QPalette>
#include <QValidator>
#include <QVBoxLayout>

// The selector fills all three places, so pass a single one: with "A, B" the focus and disabled
// rules would apply to A in every state, as the suffix lands on B alone.
QString desktopFieldStyleSheet(const QString &selector)
{
    // A transparent 1 px border keeps the text still when focus paints the amber one.
    return QStringLiteral("%1 { background: #F8F8F8; border: 1px solid transparent; border-radius: 8px;"
                          " padding: 11px; font-size: 14px; color: #1F2937; }"
                          "%1:focus { border: 1px solid #FFC107; }"
                          "%1:disabled { color: #9CA3AF; }")
        .arg(selector);
}

// Replaces any style sheet the field had, so own styling has to be set afterwards. Call it once
// per field: each call adds the given icons as new actions.
void desktopFieldDecoration(QLineEdit *field, const QString &hint, const QIcon &prefix, const QIcon &suffix)
{
    field->setPlaceholderText(hint);
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(0x999999));
    field->setPalette(palette);
    field->setStyleSheet(desktopFieldStyleSheet(QStringLiteral("QLineEdit")));
    if (!prefix.isNull())
        field->addAction(prefix, QLineEdit::LeadingPosition)->setObjectName(QStringLiteral("desktopFieldPrefix"));
    if (!suffix.isNull())
        field->addAction(suffix, QLineEdit::TrailingPosition)->setObjectName(QStringLiteral("desktopFieldSuffix"));
}

Text *desktopFieldLabel(const QString &text, bool required, QWidget *parent, bool shopText)
{
    // The outer span holds the common colour, weight and size. The star is a child of its own that
    // overrides only the colour, which also keeps it out of the label's text.
    TextSpan span;
    span.color = QColor(0x666666);
    span.weight = 500;
    span.pixelSize = 14;
    TextSpan main;
    main.text = text;
    main.shop = shopText;
    span.children.append(main);
    if (required) {
        TextSpan star;
        star.text = QStringLiteral(" *");
        star.color = QColor(0xFF4D4F);
        span.children.append(star);
    }
    auto *label = new Text(span, parent);
    label->setObjectName(QStringLiteral("desktopFieldLabel"));
    label->setContentsMargins(0, 0, 0, 8);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return label;
}

QLineEdit *addDesktopFormLine(QVBoxLayout *column, const QString &label, bool required, const QString &hint,
                              const QString &objectName)
{
    // Null until the column has been set on a widget, so install the layout before adding lines;
    // otherwise label and field start without a parent.
    QWidget *owner = column->parentWidget();
    column->addWidget(desktopFieldLabel(label, required, owner));
    auto *field = new QLineEdit(owner);
    field->setObjectName(objectName);
    desktopFieldDecoration(field, hint);
    column->addWidget(field);
    column->addSpacing(12);
    return field;
}

namespace {
namespace desktop_form_fields {

class SearchLengthValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Invalid, not Intermediate, makes QLineEdit refuse the edit and keep the old text: 100
        // passes, 101 does not. size() counts UTF-16 units, so an emoji outside the basic plane
        // takes two.
        return input.size() > desktopSearchTextLimit ? Invalid : Acceptable;
    }
};

} // namespace desktop_form_fields
} // namespace

// A validator is used instead of maxLength, which would silently cut a long paste short. The field
// is the validator's parent because setValidator() takes no ownership.
void limitDesktopSearchText(QLineEdit *field)
{
    field->setValidator(new desktop_form_fields::SearchLengthValidator(field));
    QObject::connect(field, &QLineEdit::inputRejected, field, [field] {
        AppToast::show(field, QStringLiteral("搜索内容最多 100 个字，请缩短后再搜索"));
    });
}

DesktopSearchField::DesktopSearchField(const QString &hint, int width, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("desktopSearchField"));
    limitDesktopSearchText(this);
    // Hint, hint colour and search icon from this call survive the setStyleSheet() below; only its
    // style rules are replaced.
    desktopFieldDecoration(this, hint, desktopIcon(DesktopIcon::search, QColor(0x9CA3AF)));
    // Dense: the fixed 36 px height leaves no room for the form fields' 12 px vertical insets; the 12 px at
    // the sides stay (11 of padding and the 1 px border).
    setStyleSheet(QStringLiteral("QLineEdit { background: #F8F8F8; border: 1px solid transparent; border-radius: 8px;"
                                 " padding: 0 11px; font-size: 13px; color: #1F2937; }"
                                 "QLineEdit:focus { border: 1px solid #FFC107; }"));
    setFixedSize(width, 36);
}
