// Tells the screens that show the stored user record (AppStorage::userInfo: the name, the store's name, the
// avatar) that it was written: a sign-in stored it, or a patch changed it (a store renamed, a new nickname, a
// refreshed right). The window's chrome follows it, so a change made on any page shows at once.
#pragma once

#include <QObject>

class StoredUserEvents : public QObject
{
    Q_OBJECT
public:
    static StoredUserEvents &instance();

Q_SIGNALS:
    // After the record and the keys read with it (user id, store id, type) are stored.
    void userInfoChanged();
};
