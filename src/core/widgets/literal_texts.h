// The Chinese captions a screen hands straight to Qt's own widgets (button texts, placeholders, tooltips, the texts
// of wrapped labels; other labels translate themselves through Text): applied in the scope's language once the
// owner is in the widget tree, and again whenever the language changes. Widgets that are gone are forgotten (rows
// rebuilt on every load).
//
//   auto *literals = new LiteralTexts(this);
//   literals->addButton(save, QStringLiteral("保存"));
//   ...
//   literals->bind(); // once the page sits under the scope (on show), and again after re-parenting
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class AppScope;
class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class WrappedLabel;

// A tool tip given as its Chinese source text, for a widget on its own (no LiteralTexts owner to bind): shown in
// the language of the scope the widget comes under, and again after every change of that language.
void setLiteralToolTip(QWidget *widget, const QString &chinese);

class LiteralTexts : public QObject
{
public:
    // Owned by `owner`; looks for the scope above it on bind().
    explicit LiteralTexts(QWidget *owner);

    void addButton(QAbstractButton *button, const QString &chinese);
    void addPlaceholder(QLineEdit *field, const QString &chinese);
    void addPlaceholder(QPlainTextEdit *field, const QString &chinese);
    void addToolTip(QWidget *widget, const QString &chinese);
    void addLabel(WrappedLabel *label, const QString &chinese);

    // Finds the scope above the owner (it may have been placed in the tree after construction), follows its
    // language changes, and applies every text now.
    void bind();

private:
    // Applies the text; false once its widget is gone.
    using Apply = std::function<bool(const AppScope *)>;

    void add(Apply apply);
    void applyAll();

    QWidget *m_owner;
    QPointer<AppScope> m_scope;
    QMetaObject::Connection m_connection;
    std::vector<Apply> m_appliers;
};
