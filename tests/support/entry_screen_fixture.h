// The stock-in screens against the sample backend process: a WidgetFixture with the option cache cleared and the
// catalogue views registered, the owner's sign-in, the window's picture kept in the run's picture folder, and the
// lookup of a visible button by a property.
#pragma once

#include "core/storage/app_storage.h"
#include "e2e/sample_backend_process.h"
#include "features/inventory/catalogue/entry_catalogue_views.h"
#include "features/inventory/catalogue/entry_options_loader.h"
#include "features/inventory/operation/inventory_operation_hooks.h"
#include "support/async_test.h"
#include "support/sample_owner.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

#include <QCoreApplication>
#include <QPushButton>

class EntryScreenFixture : public WidgetFixture
{
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        EntryOptionCache::instance().clearForTesting();
        registerEntryCatalogueViews();
    }
    void TearDown() override
    {
        InventoryOperationHooks::resetForTesting();
        WidgetFixture::TearDown();
        AppImageUrl::setImageHostForTesting(QString());
    }

    // The shop's owner signed in against `sample`, its pictures from it.
    static void signInOwner(const SampleBackendProcess &sample) { signInSampleOwner(sample); }

    // The window's picture kept as `<picturePrefix><name>.png` in the run's picture folder; its path.
    QString shoot(const QString &name)
    {
        test_shots::waitForPictures(window.get());
        test_shots::keep(window.get(), picturePrefix + name);
        return test_shots::pathOf(picturePrefix + name);
    }

    // The visible button named `name` whose `property` is `value`; null when none.
    QPushButton *button(const char *name, const char *property, const QString &value)
    {
        for (QPushButton *candidate : window->findChildren<QPushButton *>(QString::fromLatin1(name)))
            if (candidate->isVisible() && candidate->property(property).toString() == value)
                return candidate;
        return nullptr;
    }

    QString picturePrefix;
};
