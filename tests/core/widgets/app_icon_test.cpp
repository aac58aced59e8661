// The icon lookup: every name in use is a shipped picture, call sites ask only for such names, and the screens
// that used to draw font characters as icons no longer do.
#include "core/widgets/app_icon.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QSvgRenderer>
#include <gtest/gtest.h>

namespace {

// Whether any pixel of the image is painted.
bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(AppIcon, EveryNameInTheTableIsAShippedPictureDrawnInTheAskedColour)
{
    const QStringList names = appIconNames();
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString path = appIconPath(name);
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        EXPECT_TRUE(QSvgRenderer(path).isValid());
        const QImage image = appIconImage(name, 24, QColor(0xE0, 0x31, 0x31));
        ASSERT_TRUE(hasInk(image));
        // The shape is drawn in the colour given, whatever colour the picture carries.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) {
                    ASSERT_EQ(QColor(image.pixel(x, y)), QColor(0xE0, 0x31, 0x31));
                }
        EXPECT_FALSE(appIcon(name).isNull());
    }
}

TEST(AppIcon, AnUnknownNameGivesNothingRatherThanAWrongPicture)
{
    EXPECT_TRUE(appIconPath(QStringLiteral("no_such_icon")).isEmpty());
    EXPECT_TRUE(appIcon(QStringLiteral("no_such_icon")).isNull());
    EXPECT_TRUE(appIconImage(QStringLiteral("../icons/close"), 16, Qt::black).isNull());
}

TEST(AppIcon, EveryNameTheSourcesAskForIsInTheTable)
{
    const QStringList names = appIconNames();
    const QSet<QString> known(names.cbegin(), names.cend());
    // appIcon("x"), appIconImage("x", ...) and paintAppIcon(painter, rect, "x", ...).
    const QRegularExpression call(QStringLiteral(
        R"re((?:appIcon|appIconImage)\(\s*QStringLiteral\("([^"]*)"\)|paintAppIcon\([^;]*?QStringLiteral\("([^"]*)"\))re"));
    int calls = 0;
    QDirIterator it(QStringLiteral(QNZ_SOURCE_DIR "/src"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();) {
            const auto found = match.next();
            const QString name = found.captured(1).isEmpty() ? found.captured(2) : found.captured(1);
            ++calls;
            EXPECT_TRUE(known.contains(name)) << path.toStdString() << ": " << name.toStdString();
        }
    }
    EXPECT_GT(calls, 0);
}

TEST(AppIcon, NoScreenDrawsACharacterAsAnIcon)
{
    // Arrows, symbols, dingbats and emoji: characters that the shipped and system fonts may lack. Only the
    // translated texts may hold such characters. The minus sign (U+2212) is ordinary text of the figures' hints
    // ("售价 − 成本") and the Chinese font carries it.
    const QRegularExpression symbol(QStringLiteral("[\\x{2190}-\\x{2211}\\x{2213}-\\x{2BFF}\\x{1F000}-\\x{1FFFF}]"));
    QDirIterator it(QStringLiteral(QNZ_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/localization/")))
            continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        ++files;
        const auto match = symbol.match(source);
        EXPECT_FALSE(match.hasMatch()) << file.fileName().toStdString() << ": " << match.captured().toStdString();
    }
    EXPECT_GT(files, 0);
}
