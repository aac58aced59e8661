// A widget fixture over the sample shop, signed in as its owner, with the desktop's share seam recording what
// would go to the clipboard and the file manager, and a helper that keeps pictures of the screens in the run's picture folder.
#pragma once

#include "core/images/app_image_url.h"
#include "core/share/share_media_service.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/widget_fixture.h"
#include "support/test_shots.h"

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
    // Keeps a picture of `widget` as <name>.png in the run's picture folder.
    static void keepShot(QWidget *widget, const QString &name) { test_shots::keep(widget, name); }

    std::unique_ptr<SampleShop> shop;
    std::shared_ptr<RecordingShareDesktop> desktop = std::make_shared<RecordingShareDesktop>();
};
