/*
 * Checks the labels and signals of the action row, and how icons are recognised, drawn and tinted.
 * The icon test writes its own small pictures to a temporary directory and compares single pixels
 * of the rendered result.
 */
#include "core/widgets/asset_icon.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/spec_action_row.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(SpecActionRow, LabelsFollowDeleteModeAndButtonsSignal)
{
    SpecActionRow row;
    auto label = [&](const char *key) { return row.findChild<Text *>(QString(key) + "-label")->sourceText(); };
    EXPECT_EQ(label("spec-action-add"), "添加规格");
    EXPECT_EQ(label("spec-action-delete"), "删除规格");
    row.setDeleteMode(true);
    EXPECT_EQ(label("spec-action-delete"), "完成");

    // The spies are attached after setDeleteMode, so they count the clicks alone.
    QSignalSpy add(&row, &SpecActionRow::addRequested);
    QSignalSpy toggle(&row, &SpecActionRow::toggleDeleteRequested);
    row.findChild<QPushButton *>("spec-action-add")->click();
    row.findChild<QPushButton *>("spec-action-delete")->click();
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(toggle.count(), 1);
}

TEST(AssetIcon, VectorOrRasterByExtensionAndTinted)
{
    // The upper-case suffix shows that the extension is matched without regard to case; the file
    // rendered below uses one too.
    EXPECT_TRUE(AssetIcon::isVectorPath("icons/scan.SVG"));
    EXPECT_FALSE(AssetIcon::isVectorPath("assets/images/icon.png"));

    QTemporaryDir dir;
    const QString svg = dir.filePath("dot.SVG");
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#000"/></svg>)");
    // Closing flushes the buffered text to disk before render reads the file.
    f.close();
    const QImage tinted = AssetIcon::render(svg, QSize(20, 20), Qt::KeepAspectRatio, QColor(Qt::red));
    EXPECT_EQ(tinted.pixelColor(10, 10), QColor(Qt::red));

    const QString png = dir.filePath("half.png");
    QImage half(10, 10, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // Columns 0 to 4 are opaque blue and 5 to 9 stay transparent. The samples at x = 2 and x = 8
    // therefore fall well inside each half: the tint replaces the blue but must not fill the empty
    // side.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            half.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(half.save(png));
    const QImage raster = AssetIcon::render(png, QSize(10, 10), Qt::KeepAspectRatio, QColor(Qt::white));
    EXPECT_EQ(raster.pixelColor(2, 5), QColor(Qt::white));
    EXPECT_EQ(raster.pixelColor(8, 5).alpha(), 0); // the shape and transparency are kept
}
