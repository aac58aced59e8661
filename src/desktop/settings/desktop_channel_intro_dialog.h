// The other ways to reach the service: the web version in a browser, the WeChat mini program, and customer
// service on WeChat. Read-only dialogs over the main window.
#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

enum class DesktopChannelIntroKind { web, miniProgram, customerService };

// "DesktopChannelIntroKind." followed by the value's name.
QString desktopChannelIntroKindName(DesktopChannelIntroKind kind);

// 720 wide in a window of at least 880 (else the window width minus 40); 520 high for customer service and 640
// for the others in a window of at least 780 (else the window height minus 36).
QSize desktopChannelIntroDialogSize(const QSize &windowSize, DesktopChannelIntroKind kind);

// The settings of the build these dialogs show.
struct DesktopChannelSettings {
    static QString webVersionUrl();     // https, ends in "/"
    static QString webVersionDisplay(); // host and path, without scheme and trailing slash
    static QString siteHomeUrl();
    static QString miniProgramName();
    static QString customerServiceQrUrl();
};

QCoro::Task<void> showDesktopChannelIntroDialog(QWidget *parent, DesktopChannelIntroKind kind);
// The customer-service dialog; its code picture comes from the build's address
// (DesktopChannelSettings::customerServiceQrUrl()), or from `codeAddress` (an https address; the tests give one
// on this machine). Any other address leaves the stand-in symbol.
QCoro::Task<void> showDesktopCustomerServiceDialog(QWidget *parent);
QCoro::Task<void> showDesktopCustomerServiceDialog(QWidget *parent, QString codeAddress);
