// A fresh preferences store in a temporary folder for every test, with an in-memory keychain whose
// backing outlives reopenings (a restart of the application).
#pragma once

#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "support/async_test.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class StorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reopen();
    }
    void TearDown() override { AppStorage::resetForTesting(); }

    // Opens (again) the same folder and keychain, as a new start of the application does.
    void reopen() { runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>(keychain))); }

    QByteArray fileBytes() const
    {
        QFile file(dir.filePath(QStringLiteral("preferences.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes the preferences file by hand (as an older build left it) and opens it.
    void reopenWithFile(const QByteArray &ini)
    {
        AppStorage::resetForTesting();
        QFile file(dir.filePath(QStringLiteral("preferences.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        file.close();
        reopen();
    }

    QTemporaryDir dir;
    std::shared_ptr<MemorySecretStore::Backing> keychain = std::make_shared<MemorySecretStore::Backing>();
};

inline boost::json::object jsonObject(std::string_view text)
{
    return boost::json::parse(text).as_object();
}
