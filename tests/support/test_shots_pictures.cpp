// test_shots::waitForPictures: a screen's network pictures waited for before a picture of it is kept.
#include "support/test_shots.h"

#include "core/widgets/app_network_image.h"
#include "support/async_test.h"

#include <QWidget>

namespace test_shots {

void waitForPictures(QWidget *root)
{
    if (!root)
        return;
    (void)waitUntil([root] {
        for (const AppNetworkImage *picture : root->findChildren<AppNetworkImage *>())
            if (picture->isVisible() && picture->display() == AppNetworkImage::Display::placeholder)
                return false;
        return true;
    });
}

} // namespace test_shots
