// The look of desktop form fields, and the search field of the workbench toolbars.
#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QString>

class QVBoxLayout;
class Text;

// Decorates a line edit as a desktop form field: filled #F8F8F8, corner radius 8, no visible border until it
// has focus (then 1 px amber), the hint in #999999 drawn by the field itself (untranslated), and the optional
// prefix and suffix icons inside the field.
void desktopFieldDecoration(QLineEdit *field, const QString &hint, const QIcon &prefix = {}, const QIcon &suffix = {});

// The style sheet of the decoration, for editors other than QLineEdit (QPlainTextEdit, QComboBox, ...).
QString desktopFieldStyleSheet(const QString &selector);

// A field's label: the translated text in #666666, followed by a red " *" when `required`; 8 of space below.
// With `shopText` the text is a name the shop gave (an attribute of its own among the product's other attributes)
// and is shown as written.
Text *desktopFieldLabel(const QString &text, bool required = false, QWidget *parent = nullptr, bool shopText = false);

// One line of a form column: the field's label, then a decorated line edit named `objectName` showing `hint`,
// then 12 of space. The field belongs to the column's widget.
QLineEdit *addDesktopFormLine(QVBoxLayout *column, const QString &label, bool required, const QString &hint,
                              const QString &objectName);

// A search field takes at most this many characters: a longer text is refused with a line, typed or pasted,
// and the field keeps what it held, so no search goes out that the backend would refuse for its length.
inline constexpr int desktopSearchTextLimit = 100;
void limitDesktopSearchText(QLineEdit *field);

// A toolbar search field 36 high and `width` wide with a search icon in front, limited as above. The text
// changes arrive through QLineEdit::textChanged; the field is its own text holder.
class DesktopSearchField : public QLineEdit
{
    Q_OBJECT
public:
    explicit DesktopSearchField(const QString &hint, int width = 280, QWidget *parent = nullptr);
};
