/*
 * Pins the light theme to plain values: font family, text scale, sizes, heights, weights and
 * colours. The theme is built without arguments and again with a font family and a flag, so a
 * change to a default shows beside its scaled counterpart. The last test leaves the theme aside
 * and asks Qt which family answers to the name given there.
 */
#include "core/theme/app_theme.h"

#include <QFontInfo>
#include <gtest/gtest.h>

TEST(AppTheme, ChineseAndEnglishKeepTheDefaultFontAndSizes)
{
    const AppTheme theme = AppTheme::light();
    EXPECT_TRUE(theme.fontFamily.isEmpty());
    EXPECT_DOUBLE_EQ(theme.textScale, 1.0);
    EXPECT_DOUBLE_EQ(theme.dialogTitle.size.value_or(0), 18);
    EXPECT_DOUBLE_EQ(theme.dialogTitle.height.value_or(0), 1.24);
    EXPECT_DOUBLE_EQ(theme.dialogContent.size.value_or(0), 16);
    EXPECT_DOUBLE_EQ(theme.textButton.size.value_or(0), 17);
    // The roles must hold no value at all, which differs from a size or height that happens to
    // equal the default.
    for (const AppTextStyle &role : theme.textTheme.roles) {
        EXPECT_FALSE(role.height.has_value());
        EXPECT_FALSE(role.size.has_value());
        EXPECT_TRUE(role.fontFamily.isEmpty());
    }
}

TEST(AppTheme, UyghurUsesUkijScaledSizesAndEvenLeading)
{
    const AppTheme theme = AppTheme::light("UKIJ", true);
    EXPECT_EQ(theme.fontFamily, "UKIJ");
    EXPECT_DOUBLE_EQ(theme.textScale, 0.94);
    // Sizes are the default ones times 0.94: 18 gives 16.92 and 16 gives 15.04. Such products are
    // not exact in binary, hence the tolerance.
    EXPECT_NEAR(theme.dialogTitle.size.value_or(0), 16.92, 1e-9);
    EXPECT_DOUBLE_EQ(theme.dialogTitle.height.value_or(0), 1.24); // its own height stays
    EXPECT_NEAR(theme.dialogContent.size.value_or(0), 15.04, 1e-9);
    EXPECT_NEAR(theme.filledButton.size.value_or(0), 15.98, 1e-9);
    EXPECT_EQ(theme.dialogTitle.fontFamily, "UKIJ");
    for (const AppTextStyle &role : theme.textTheme.roles) {
        EXPECT_DOUBLE_EQ(role.height.value_or(0), 1.08);
        EXPECT_TRUE(role.evenLeading);
        EXPECT_EQ(role.fontFamily, "UKIJ");
    }
}

TEST(AppTheme, NavigationLabelsAndBrandColours)
{
    const AppTheme theme = AppTheme::light();
    EXPECT_EQ(theme.navigationLabelSelected.color, QColor(Qt::black));
    EXPECT_EQ(theme.navigationLabelSelected.weight, 700);
    EXPECT_EQ(theme.navigationLabelUnselected.color, QColor(0x99, 0x99, 0x99));
    EXPECT_EQ(theme.navigationLabelUnselected.weight, 500);
    EXPECT_EQ(theme.primary, QColor(0xFF, 0xEB, 0x3B));
    EXPECT_EQ(theme.palette().color(QPalette::Window), QColor(0xF7, 0xF8, 0xFA));
    EXPECT_EQ(theme.appBarTitle.weight, 600);
    EXPECT_EQ(theme.textButton.color, QColor(0x07, 0xC1, 0x60));
}

TEST(AppTheme, TheBundledUyghurFontAnswersToUkij)
{
    // Registration comes first, as Qt substitutes another family for a name it does not know.
    // QFontInfo reports the family really chosen.
    ASSERT_TRUE(registerBundledFonts());
    EXPECT_EQ(QFontInfo(QFont("UKIJ")).family().toLower(), "quindaroz uyghur");
}
