// A fresh preferences store, an empty image disk cache in a temporary folder and an empty memory cache for every
// test, with a test backend to serve pictures. Downloads still running are waited for before the next test.
#pragma once

#include "core/storage/storage_fixture.h"
#include "core/images/image_memory_cache.h"
#include "core/images/network_image_file_cache.h"
#include "support/async_test.h"
#include "support/test_backend.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

// A PNG of one colour, as a backend serves a picture.
inline QByteArray pngOf(QColor color, QSize size = {8, 8})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageCacheTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        NetworkImageFileCache::resetForTesting(appData.path());
        ImageMemoryCache::instance().clear();
        backend.start();
    }
    void TearDown() override
    {
        waitUntil([] { return NetworkImageFileCache::downloadQueueStateForTesting().running == 0; }, 20000);
        NetworkImageFileCache::resetForTesting(appData.path());
        ImageMemoryCache::instance().clear();
        StorageTest::TearDown();
    }

    QTemporaryDir appData;
    TestBackend backend;
};
