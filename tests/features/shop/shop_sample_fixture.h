// A widget fixture over the sample shop, signed in as its owner, with the desktop's share seam recording what
// would go to the clipboard and the file manager, and a helper that keeps screenshots under /work/shots/30.
#pragma once

#include "core/images/app_image_url.h"
#include "core/share/share_media_service.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"

#include <QDir>

class RecordingShareDesktop : public ShareDesktopServices
{
public:
    void copyText(const QString &text) override { texts << text; }
    void copyFiles(const QStringList &paths, const QString &text) override
    {
        files << paths;
        texts << text;
    }
    bool revealFolder(const QString &) override { return true; }
    QString picturesFolder() const override { return pictures; }

    QStringList texts;
    QStringList files;
    QString pictures;
};

class SampleShopWidgetFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        shop = std::make_unique<SampleShop>(QNZ_FIXTURES_DIR "/sample_shop");
        installSampleShop(*shop, backend);
        for (const SampleAccount &account : shop->accounts()) {
            if (!account.isStaff()) {
                runTask(AppStorage::saveAuth(QString::fromStdString(account.token), account.user, QStringLiteral("boss")));
                break;
            }
        }
        desktop->pictures = dir.filePath(QStringLiteral("Pictures"));
        // The sample pictures keep plain HTTP, as under `make run`.
        AppImageUrl::setImageHostForTesting(backend.baseUrl() + QStringLiteral("/images"));
        StubShareMediaService::setDefaultDesktopForTesting(desktop);
    }
    void TearDown() override
    {
        StubShareMediaService::setDefaultDesktopForTesting(nullptr);
        AppImageUrl::setImageHostForTesting(QString());
        WidgetFixture::TearDown();
        backend.stop();
    }
    void setEnglish(bool english)
    {
        runTask(languages->setLanguage(english ? QStringLiteral("en") : QStringLiteral("zh")));
    }
    // Saves a picture of `widget` as /work/shots/30/<name>.png when that folder exists (kept out of the repo).
    static void keepShot(QWidget *widget, const QString &name)
    {
        const QDir shots(QStringLiteral("/work/shots/30"));
        if (shots.exists())
            widget->grab().save(shots.filePath(name + QStringLiteral(".png")));
    }

    std::unique_ptr<SampleShop> shop;
    std::shared_ptr<RecordingShareDesktop> desktop = std::make_shared<RecordingShareDesktop>();
};
