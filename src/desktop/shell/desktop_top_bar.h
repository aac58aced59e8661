// The bar above the content: the title of what is shown, the store and today's date, and the account button
// whose menu offers the profile, store and system settings and logout (or login).
#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

class DesktopAvatar;
#include <QMenu>
class Text;

enum class DesktopUserMenuAction {
    login,
    editProfile,
    storeSettings,
    profile,
    systemSettings,
    logout,
};

struct DesktopTopBarState {
    QString title;       // untranslated
    QString storeName;
    QString date;
    bool narrow = false;
    bool loggedIn = false;
    QString userName;    // "未登录" when logged out
    QString secondLine;
    // The picture and the name its initial comes from: the stored record's, whether or not anyone is logged in
    // (an empty record gives "未登录", so a logged-out avatar shows "未").
    QString avatarSource;
    QString avatarName;
};

class DesktopUserMenuButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit DesktopUserMenuButton(QWidget *parent = nullptr);
    void setState(const DesktopTopBarState &state);
    QSize sizeHint() const override;
    DesktopAvatar *avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownName() const;

    DesktopTopBarState m_state;
    DesktopAvatar *m_avatar = nullptr;
};

class DesktopTopBar : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopTopBar(QWidget *parent = nullptr);

    void setState(const DesktopTopBarState &state);
    const DesktopTopBarState &state() const { return m_state; }
    DesktopUserMenuButton *userMenuButton() const { return m_userButton; }
    // The open account menu, if any (built afresh each time it opens).
    QMenu *userMenu() const { return m_menu; }
    void openUserMenu();

Q_SIGNALS:
    void userMenuActionChosen(DesktopUserMenuAction action);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesktopTopBarState m_state;
    Text *m_title = nullptr;
    Text *m_subtitle = nullptr;
    DesktopUserMenuButton *m_userButton = nullptr;
    QPointer<QMenu> m_menu;
};
