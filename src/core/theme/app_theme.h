// The one visual theme of the client: light, on the yellow brand colour, with fixed component styles and a
// per-language text rule (Uyghur: the "UKIJ" family, sizes scaled by 0.94, even leading). The theme is a value;
// applyAppTheme() turns it into the application's palette, style sheet, font and layout direction.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class AppI18n;
class AppScope;
class QApplication;

struct AppTextStyle {
    QString fontFamily;              // empty: the toolkit's default font
    std::optional<qreal> size;       // pixels; unset: the toolkit's default type scale
    int weight = -1;                 // CSS weight; -1: unset
    QColor color;
    std::optional<qreal> height;     // line height as a multiple of the size
    bool evenLeading = false;        // extra line spacing split evenly above and below

    QString toCss() const;           // "font-size: ...px; font-weight: ...; color: ...;"
};

enum class TextRole {
    displayLarge, displayMedium, displaySmall,
    headlineLarge, headlineMedium, headlineSmall,
    titleLarge, titleMedium, titleSmall,
    bodyLarge, bodyMedium, bodySmall,
    labelLarge, labelMedium, labelSmall,
};

struct AppTextTheme {
    std::array<AppTextStyle, 15> roles;
    const AppTextStyle &operator[](TextRole role) const { return roles[std::size_t(role)]; }
    AppTextStyle &operator[](TextRole role) { return roles[std::size_t(role)]; }

    static AppTextTheme darkText();   // for light backgrounds
    static AppTextTheme lightText();  // for dark backgrounds
};

struct AppTheme {
    QString fontFamily;
    bool isUyghur = false;
    qreal textScale = 1.0;

    AppTextTheme textTheme;
    AppTextTheme primaryTextTheme;

    QColor primary{0xFF, 0xEB, 0x3B};
    QColor pageBackground{0xF7, 0xF8, 0xFA};
    QColor appBarBackground{0xFF, 0xF8, 0xDA};
    QColor appBarForeground{0x17, 0x1B, 0x21};
    int toolbarHeight = 46;
    int cardRadius = 14;
    int inputRadius = 12;
    int bottomSheetRadius = 18;
    int dialogRadius = 18;
    QColor navigationIndicator = QColor::fromRgba(0x33FFEB3B);
    QColor textButtonOverlay = QColor::fromRgba(0x1407C160);

    AppTextStyle appBarTitle;
    AppTextStyle toolbarText;
    AppTextStyle navigationLabelSelected;
    AppTextStyle navigationLabelUnselected;
    AppTextStyle dialogTitle;
    AppTextStyle dialogContent;
    AppTextStyle textButton;
    AppTextStyle filledButton;
    AppTextStyle snackBarContent;

    // The theme for a language: `fontFamily` from AppI18n::fontFamily(), `isUyghur` from AppI18n::isUyghur().
    static AppTheme light(const QString &fontFamily = {}, bool isUyghur = false);

    // A copy of `style` with the family (when given), the size scaled, and for Uyghur a line height (its own,
    // else 1.08) with even leading.
    static AppTextStyle localizedStyle(const AppTextStyle &style, bool isUyghur, qreal scale,
                                       const QString &fontFamily = {});

    QPalette palette() const;
    QString styleSheet() const;
};

// Fills Qt's font database and picks the Chinese family, without opening any font: the slow part of the first text
// on screen before the font itself. Safe on any thread (the font database has a lock of its own; the choice is made once per process), so
// start-up runs it beside the main thread.
void prepareAppFontDatabase();

// Registers the bundled Uyghur font and maps the family "UKIJ" to it, followed by a sans face for digits and Latin
// (uyghurFontFamilies). Safe to call more than once.
bool registerBundledFonts();
// `uyghurFamily` and the installed sans face that draws what it lacks (digits, Latin letters, their signs).
QStringList uyghurFontFamilies(const QString &uyghurFamily);

// Makes the application follow `i18n`'s language: the theme's palette, style sheet and font, a mirrored
// (right-to-left) layout for Uyghur, and Qt's own texts in the language where Qt has them. Open windows change
// in place.
void applyAppTheme(QApplication &app, const AppI18n &i18n);

// Applies the theme now and again whenever the scope's language changes.
void followAppLanguage(QApplication &app, AppScope *scope);
