// The texts and measures the desktop main window's frame derives from the stored session: width classes, the
// names in the account menu and the store line (which avatar picture to show is profileAvatarSource's rule). Pure
// functions, cheap enough to call on every redraw (the frame keeps no copy of the session).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <boost/json.hpp>

#include <initializer_list>
#include <string_view>

enum class DesktopWidthClass {
    compact, // below 760 px
    medium,  // 760 px to below 1100 px
    wide,    // from 1100 px
};

DesktopWidthClass desktopWidthClassFor(int windowWidth);
int desktopRailWidth(DesktopWidthClass widthClass);
// The top bar has two forms only: narrow below 1100 px, full from there.
bool desktopTopBarIsNarrow(int windowWidth);

QString desktopUserDisplayName(const boost::json::object &record);
// Second line of the account button: "点击登录" logged out; a staff member's role (else "店员"); a boss's
// phone (else "老板").
QString desktopUserSecondLine(const boost::json::object &record, bool loggedIn, bool isStaff);
// The store's name as the shop wrote it, empty when it has none (the caller shows the client's "我的店铺",
// translated). `storedStoreName` is the preference "store_name".
QString desktopStoreName(const boost::json::object &record, const QString &storedStoreName);
// The first character (a whole code point) of the trimmed name; "店" for an empty name.
QString desktopAvatarInitial(const QString &name);

// The Chinese title of a tool overlay ("warranty" -> "保修查询"); empty for an unknown id.
QString desktopToolTitle(const QString &id);

class QObject;
// The Chinese text in the language of the nearest app scope (unchanged where there is none): for texts the
// frame paints itself rather than through the text element.
QString desktopLiteral(const QObject *context, const QString &text);
bool desktopIsUyghur(const QObject *context);
// Font sizes of the frame shrink to 92 % for Uyghur.
qreal desktopLocaleFontSize(const QObject *context, qreal size);
