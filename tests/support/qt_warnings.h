// The warnings and errors Qt itself raises while a recorder stands: it installs the process's message handler
// and puts the one before back as it goes (one recorder at a time). The client's own categories ("qnz.*") log
// the faults it meets on purpose, and the offscreen platform's notes on what it cannot do for a window say
// nothing of the program: neither is recorded.
//
//   QtWarningRecorder qtWarnings;
//   ... the session ...
//   EXPECT_TRUE(qtWarnings.warnings().isEmpty()) << qtWarnings.text();
#pragma once

#include <QStringList>

#include <string>

class QtWarningRecorder
{
public:
    QtWarningRecorder();
    ~QtWarningRecorder();
    QtWarningRecorder(const QtWarningRecorder &) = delete;
    QtWarningRecorder &operator=(const QtWarningRecorder &) = delete;

    // Each as "category: message", in the order raised.
    const QStringList &warnings() const { return m_warnings; }
    // One a line, for a failure message.
    std::string text() const;

private:
    QStringList m_warnings;
    QtMessageHandler m_previous = nullptr;
};
