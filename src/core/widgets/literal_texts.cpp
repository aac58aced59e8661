/*
 * Turns each registered caption into a closure that sets it on its widget and reports whether the
 * widget still exists. The add methods run the closure once with the scope known so far and keep
 * it; `bind()` looks up the scope, and from then on its change signal reruns the whole list.
 * `setLiteralToolTip()` stands apart, with one binding per call and no list.
 */
#include "core/widgets/literal_texts.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/widgets/wrapped_label.h"
#include "core/scope/app_scope_binding.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace literal_texts {

QString inLanguageOf(const AppScope *scope, const QString &chinese)
{
    // Without a scope the source text is shown as it is, which is what a caption added before the
    // first `bind()` gets.
    return scope ? scope->i18n().literal(chinese) : chinese;
}

} // namespace literal_texts

void setLiteralToolTip(QWidget *widget, const QString &chinese)
{
    const auto apply = [widget, chinese] { widget->setToolTip(AppScope::literal(widget, chinese)); };
    apply();
    new AppScopeBinding(widget, apply);
}

LiteralTexts::LiteralTexts(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

void LiteralTexts::addButton(QAbstractButton *button, const QString &chinese)
{
    add([button = QPointer<QAbstractButton>(button), chinese](const AppScope *scope) {
        if (button)
            button->setText(literal_texts::inLanguageOf(scope, chinese));
        return !button.isNull();
    });
}

void LiteralTexts::addPlaceholder(QLineEdit *field, const QString &chinese)
{
    add([field = QPointer<QLineEdit>(field), chinese](const AppScope *scope) {
        if (field)
            field->setPlaceholderText(literal_texts::inLanguageOf(scope, chinese));
        return !field.isNull();
    });
}

void LiteralTexts::addPlaceholder(QPlainTextEdit *field, const QString &chinese)
{
    add([field = QPointer<QPlainTextEdit>(field), chinese](const AppScope *scope) {
        if (field)
            field->setPlaceholderText(literal_texts::inLanguageOf(scope, chinese));
        return !field.isNull();
    });
}

void LiteralTexts::addToolTip(QWidget *widget, const QString &chinese)
{
    add([widget = QPointer<QWidget>(widget), chinese](const AppScope *scope) {
        if (widget)
            widget->setToolTip(literal_texts::inLanguageOf(scope, chinese));
        return !widget.isNull();
    });
}

void LiteralTexts::addLabel(WrappedLabel *label, const QString &chinese)
{
    add([label = QPointer<WrappedLabel>(label), chinese, held = ComposedSentenceHold(chinese)](const AppScope *scope) {
        if (label)
            label->setFullText(literal_texts::inLanguageOf(scope, chinese));
        return !label.isNull();
    });
}

void LiteralTexts::bind()
{
    AppScope *scope = AppScope::maybeOf(m_owner);
    if (scope != m_scope) {
        // An owner moved under another scope must stop reacting to the old one. On the first call
        // the connection is empty and this does nothing.
        disconnect(m_connection);
        m_scope = scope;
        if (scope)
            m_connection = connect(scope, &AppScope::changed, this, &LiteralTexts::applyAll);
    }
    applyAll();
}

void LiteralTexts::add(Apply apply)
{
    // The test runs each stored closure, so adding a text also reapplies the earlier ones; those
    // whose widget is gone return false and drop out, which keeps rows rebuilt on every load from
    // piling up.
    std::erase_if(m_appliers, [this](const Apply &existing) { return !existing(m_scope); });
    apply(m_scope);
    m_appliers.push_back(std::move(apply));
}

void LiteralTexts::applyAll()
{
    std::erase_if(m_appliers, [this](const Apply &apply) { return !apply(m_scope); });
}
