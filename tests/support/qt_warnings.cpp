/*
 * Diverts the process's Qt messages to a plain function that stores the selected ones in the
 * standing recorder and forwards each to the earlier handler, if there is one. A message handler
 * receives no user data, so it reaches the recorder's list through file-level pointers that the
 * constructor sets and the destructor clears.
 */
#include "support/qt_warnings.h"

#include <QMessageLogContext>

namespace {
namespace qt_warnings {

QtWarningRecorder *current = nullptr;
QStringList *recorded = nullptr;
QtMessageHandler previous = nullptr;

void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QLatin1String category(context.category ? context.category : "default");
    const bool platformNote = message.startsWith(QLatin1String("This plugin does not support"));
    if (recorded && type != QtDebugMsg && type != QtInfoMsg && !category.startsWith(QLatin1String("qnz"))
        && !platformNote)
        *recorded << category + QStringLiteral(": ") + message;
    if (previous)
        previous(type, context, message);
}

} // namespace qt_warnings
} // namespace

QtWarningRecorder::QtWarningRecorder()
{
    using namespace qt_warnings;
    Q_ASSERT(!current);
    current = this;
    recorded = &m_warnings;
    m_previous = qInstallMessageHandler(record);
    previous = m_previous;
}

QtWarningRecorder::~QtWarningRecorder()
{
    using namespace qt_warnings;
    // Put back first, so that later messages go to the earlier handler before the pointers are
    // cleared.
    qInstallMessageHandler(m_previous);
    previous = nullptr;
    recorded = nullptr;
    current = nullptr;
}

std::string QtWarningRecorder::text() const
{
    return m_warnings.join(QLatin1Char('\n')).toStdString();
}
