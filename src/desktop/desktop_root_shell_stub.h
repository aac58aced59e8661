// Stand-in for the desktop main window until the shell lands: it shows which module is current and follows
// module requests, so that routes that switch modules can be seen to work. Replace with the real shell.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

class DesktopRootShell : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopRootShell(int initialIndex, QWidget *parent = nullptr);

    QString moduleId() const { return m_moduleId; }

private:
    void takePendingRequest();

    QString m_moduleId;
    QLabel *m_moduleLabel = nullptr;
};
