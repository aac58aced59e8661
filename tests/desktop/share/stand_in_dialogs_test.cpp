// The stand-ins of dialogs that later work builds: each shows its real title, can only be dismissed, and
// answers what its real dialog answers on a dismissal.
#include "desktop/share/shop_poster_dialog.h"

#include "core/utils/json_value.h"
#include "support/async_test.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Dismisses the open stand-in on the next turn of the event loop and reports its title.
void dismissSoon(QString &title)
{
    QTimer::singleShot(0, [&title] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || !dialog->isVisible() || dialog->objectName() != QLatin1String("placeholderDialog"))
                continue;
            title = dialog->windowTitle();
            dialog->findChild<QPushButton *>(QStringLiteral("placeholderDialogClose"))->click();
            return;
        }
        ADD_FAILURE() << "no stand-in dialog is open";
    });
}

} // namespace

TEST(StandInDialogs, ShopPosterShowsItsTitle)
{
    QString title;
    const boost::json::object arguments =
        parseJson(std::string_view(R"({"user_id":"7","shop_name":"演示店","share_type":"peer","share_token":"tk"})"))->as_object();
    dismissSoon(title);
    runTask(showShopPosterDialog(nullptr, arguments));
    EXPECT_EQ(title, QStringLiteral("小店海报"));
    EXPECT_EQ(toJsonText(lastShopPosterArguments()), toJsonText(arguments));
}
