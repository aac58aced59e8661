// The widget fixture of the tool pages' tests (the new-phone model chooser, the hub, the notes): the sample
// shop's backend, a shown page sized to the window, the visible toast and the kept pictures.
#pragma once

#include "core/widgets/app_toast.h"
#include "support/sample_shop/sample_shop_routes.h"
#include "support/test_shots.h"
#include "support/widget_fixture.h"

namespace tool_pages_fixture {

class AiToolsPages : public WidgetFixture
{
protected:
    void TearDown() override
    {
        AppToast::dismiss();
        WidgetFixture::TearDown();
    }
    static QString toast()
    {
        const auto shown = AppToast::visible();
        return shown ? shown->text : QString();
    }
    void keep(QWidget *widget, const QString &name) const
    {
        test_shots::keep(widget, name);
    }
    template <typename Page>
    Page *show(Page *page)
    {
        page->setParent(window.get());
        page->resize(windowSize);
        page->show();
        return page;
    }
    SampleShop shop{QNZ_FIXTURES_DIR "/sample_shop"};
};

} // namespace tool_pages_fixture
