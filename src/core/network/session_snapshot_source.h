// What the API client reads of the stored session: the bearer token, the acting user and store, whether the
// account is a staff account; and where it keeps its finance debug trace. The client reads the preferences
// store (AppStorageSessionSnapshot) unless a test gives it a MemorySessionSnapshot.
#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

class SessionSnapshotSource
{
public:
    virtual ~SessionSnapshotSource() = default;

    virtual QString token() const = 0; // empty when none is stored
    virtual QString userId() const = 0;
    virtual QString storeId() const = 0;
    virtual bool isStaff() const = 0;
    // The store id of the given user id (the acting user when blank); empty when unknown.
    virtual QString resolveStoreIdByUserId(const QString &userId) const = 0;
    virtual QCoro::Task<void> storeDebugText(QString key, QString text) = 0;
};

// The session as the preferences store holds it.
class AppStorageSessionSnapshot : public SessionSnapshotSource
{
public:
    QString token() const override;
    QString userId() const override;
    QString storeId() const override;
    bool isStaff() const override;
    QString resolveStoreIdByUserId(const QString &userId) const override;
    QCoro::Task<void> storeDebugText(QString key, QString text) override;
};

// A session held in memory: the starting source of the client, and the one tests fill in.
class MemorySessionSnapshot : public SessionSnapshotSource
{
public:
    QString tokenValue;
    QString userIdValue;
    QString storeIdValue;
    bool staff = false;
    QHash<QString, QString> debugTexts;

    QString token() const override { return tokenValue; }
    QString userId() const override { return userIdValue; }
    QString storeId() const override { return storeIdValue; }
    bool isStaff() const override { return staff; }
    QString resolveStoreIdByUserId(const QString &userId) const override
    {
        const QString id = userId.trimmed().isEmpty() ? userIdValue.trimmed() : userId.trimmed();
        return id.isEmpty() ? storeIdValue.trimmed() : QStringLiteral("store_user_") + id;
    }
    QCoro::Task<void> storeDebugText(QString key, QString text) override
    {
        debugTexts.insert(key, text);
        co_return;
    }
};
