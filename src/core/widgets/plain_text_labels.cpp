/*
 * Hangs one event filter on the application object, where it meets each label's polish event
 * before the label does.
 */
#include "core/widgets/plain_text_labels.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace {
namespace plain_text_labels {

class PlainTextRule : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polish comes once per widget, before its first show; the type test keeps every other event cheap.
        if (event->type() == QEvent::Polish) {
            if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        }
        // The event is not consumed, as the label still has its own polishing to do.
        return false;
    }
};

QPointer<PlainTextRule> &installed()
{
    // The rule is a child of the application, so this pointer turns null when the application
    // goes, and `install()` can then work for a new one.
    static QPointer<PlainTextRule> rule;
    return rule;
}

} // namespace plain_text_labels
} // namespace

void PlainTextLabels::install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || plain_text_labels::installed())
        return;
    auto *rule = new plain_text_labels::PlainTextRule(app);
    app->installEventFilter(rule);
    plain_text_labels::installed() = rule;
}

bool PlainTextLabels::isInstalled()
{
    return !plain_text_labels::installed().isNull();
}
