/*
 * Builds the theme as a plain value and applies it to the application. AppTheme::light derives the
 * component styles from two sets of role colours and passes each through localizedStyle, which
 * sets the family, scale and line height for the language. applyAppTheme then turns the value into
 * font, palette, style sheet and layout direction, and followAppLanguage repeats that when the
 * scope reports a change. The font choices are made once per process and kept in function statics.
 */
#include "core/theme/app_theme.h"

#include "core/scope/app_scope.h"
#include "core/localization/app_i18n.h"
#include "core/localization/qt_translations.h"
#include "core/theme/bundled_resources.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTheme, "qnz.theme")

namespace {

QColor black(int percent)
{
    // Percent becomes an alpha from 0 to 255: 54 gives 137.7, rounded to 138.
    return QColor(0, 0, 0, qRound(255 * percent / 100.0));
}

QColor white(int percent)
{
    return QColor(255, 255, 255, qRound(255 * percent / 100.0));
}

AppTextTheme textSet(const std::array<QColor, 15> &colors)
{
    AppTextTheme theme;
    // Colours are matched to roles by position alone, so a list must follow the order of TextRole:
    // the twelfth colour belongs to bodySmall.
    for (std::size_t i = 0; i < colors.size(); ++i)
        theme.roles[i].color = colors[i];
    return theme;
}

AppTextTheme localizedTextTheme(const AppTextTheme &base, const QString &fontFamily, bool isUyghur, qreal scale)
{
    AppTextTheme theme;
    for (std::size_t i = 0; i < base.roles.size(); ++i)
        theme.roles[i] = AppTheme::localizedStyle(base.roles[i], isUyghur, scale, fontFamily);
    return theme;
}

AppTextStyle derive(const AppTextStyle &base, std::optional<qreal> size, int weight, QColor color = {},
                    std::optional<qreal> height = std::nullopt)
{
    // An argument left at its default keeps the base's value: no size, a weight of -1, an invalid
    // colour or no height.
    AppTextStyle style = base;
    if (size)
        style.size = size;
    if (weight >= 0)
        style.weight = weight;
    if (color.isValid())
        style.color = color;
    if (height)
        style.height = height;
    return style;
}

QString rgba(const QColor &c)
{
    // Qt style sheets take alpha as 0 to 255. QColor::name() would drop it, so translucent colours
    // have to go through here: the text button overlay becomes rgba(7,193,96,20).
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

QString AppTextStyle::toCss() const
{
    // Only properties that are set are written, so the rest stay with the widget's font and
    // palette. Family, line height and leading are not part of the result.
    QString css;
    if (size)
        css += QStringLiteral("font-size: %1px; ").arg(qRound(*size));
    if (weight >= 0)
        css += QStringLiteral("font-weight: %1; ").arg(weight);
    if (color.isValid())
        css += QStringLiteral("color: %1; ").arg(rgba(color));
    return css;
}

AppTextTheme AppTextTheme::darkText()
{
    // Opacity in percent for each role, in TextRole order; the second set below follows the same
    // order.
    return textSet({black(54), black(54), black(54), black(54), black(54), black(87), black(87), black(87),
                    black(100), black(87), black(87), black(54), black(87), black(100), black(100)});
}

AppTextTheme AppTextTheme::lightText()
{
    return textSet({white(70), white(70), white(70), white(70), white(70), white(100), white(100), white(100),
                    white(100), white(100), white(100), white(70), white(100), white(100), white(100)});
}

AppTextStyle AppTheme::localizedStyle(const AppTextStyle &style, bool isUyghur, qreal scale,
                                      const QString &fontFamily)
{
    AppTextStyle out = style;
    if (!fontFamily.isEmpty())
        out.fontFamily = fontFamily;
    // The scale multiplies whatever size is there, so a style must pass through only once: 18
    // becomes 16.92 at 0.94, and a second pass would make it about 15.9. An unset size stays
    // unset.
    if (out.size)
        out.size = *out.size * scale;
    if (isUyghur) {
        // A height of the style's own wins, so the dialog title keeps 1.24; 1.08 only fills the
        // gap.
        out.height = style.height.value_or(1.08);
        out.evenLeading = true;
    }
    return out;
}

AppTheme AppTheme::light(const QString &fontFamily, bool isUyghur)
{
    AppTheme t;
    t.fontFamily = fontFamily;
    t.isUyghur = isUyghur;
    // Set before the text themes and component styles are built, since all of them read it.
    t.textScale = isUyghur ? 0.94 : 1.0;
    t.textTheme = localizedTextTheme(AppTextTheme::darkText(), fontFamily, isUyghur, t.textScale);
    t.primaryTextTheme = localizedTextTheme(AppTextTheme::lightText(), fontFamily, isUyghur, t.textScale);

    const AppTextTheme &tt = t.textTheme;
    const QColor ink(0x17, 0x1B, 0x21);
    // No family is passed because the roles in tt already carry it from localizedTextTheme.
    auto localized = [&](const AppTextStyle &s) { return localizedStyle(s, isUyghur, t.textScale); };
    // Component sizes are scaled here, once: the base roles carry no sizes.
    t.appBarTitle = localized(derive(tt[TextRole::titleLarge], 18, 600, ink));
    // With no size given, the style stays without one and toCss() writes no font-size for it.
    t.toolbarText = localized(derive(tt[TextRole::bodyMedium], std::nullopt, -1, ink));
    t.navigationLabelSelected = localized(derive(tt[TextRole::labelMedium], std::nullopt, 700, Qt::black));
    t.navigationLabelUnselected = localized(derive(tt[TextRole::labelMedium], std::nullopt, 500, QColor(0x99, 0x99, 0x99)));
    t.dialogTitle = localized(derive(tt[TextRole::titleLarge], 18, 600, QColor(0x19, 0x19, 0x19), 1.24));
    t.dialogContent = localized(derive(tt[TextRole::bodyLarge], 16, 400, QColor(0x66, 0x66, 0x66), 1.45));
    t.textButton = localized(derive(tt[TextRole::bodyLarge], 17, 500, QColor(0x07, 0xC1, 0x60)));
    t.filledButton = localized(derive(tt[TextRole::bodyLarge], 17, 600, Qt::black));
    t.snackBarContent = localized(derive(tt[TextRole::bodyMedium], std::nullopt, -1, Qt::white));
    return t;
}

QPalette AppTheme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, textTheme[TextRole::bodyMedium].color);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, pageBackground);
    p.setColor(QPalette::Text, textTheme[TextRole::bodyLarge].color);
    p.setColor(QPalette::Button, Qt::white);
    p.setColor(QPalette::ButtonText, Qt::black);
    // The highlight is the yellow primary colour, so the text on it is black rather than the usual
    // white.
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    return p;
}

// Each arg() call fills the lowest-numbered placeholder left, so the calls must stay in the order
// of %1 to %15; a new placeholder in the middle means renumbering those after it. The selected
// navigation label is the more specific rule and overrides the plain one. Qt does not restyle a
// widget when a property such as "selected" changes, so whoever changes it must polish the widget
// again.
QString AppTheme::styleSheet() const
{
    // Roles are opted into through the "appRole" property, so that widgets with their own look stay untouched.
    return QStringLiteral(
               "QLineEdit, QPlainTextEdit, QTextEdit { background: white; border: 1px solid #DCDFE6;"
               " border-radius: %1px; padding: 10px 14px; }"
               "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus { border-color: %2; }"
               "*[appRole=\"card\"] { background: white; border-radius: %3px; }"
               "*[appRole=\"appBar\"] { background: %4; min-height: %5px; }"
               "*[appRole=\"appBarTitle\"] { %6 }"
               "*[appRole=\"dialog\"] { background: white; border-radius: %7px; }"
               "*[appRole=\"dialogTitle\"] { %8 }"
               "*[appRole=\"dialogContent\"] { %9 }"
               "QPushButton[appRole=\"text\"] { background: transparent; border: none; %10 }"
               "QPushButton[appRole=\"text\"]:pressed { background: %11; }"
               "QPushButton[appRole=\"filled\"] { background: %12; border: none; border-radius: 12px;"
               " padding: 8px 16px; %13 }"
               "*[appRole=\"navLabel\"] { %14 }"
               "*[appRole=\"navLabel\"][selected=\"true\"] { %15 }")
        .arg(inputRadius)
        .arg(primary.name())
        .arg(cardRadius)
        .arg(appBarBackground.name())
        .arg(toolbarHeight)
        .arg(appBarTitle.toCss())
        .arg(dialogRadius)
        .arg(dialogTitle.toCss())
        .arg(dialogContent.toCss())
        .arg(textButton.toCss())
        .arg(rgba(textButtonOverlay))
        .arg(primary.name())
        .arg(filledButton.toCss())
        .arg(navigationLabelUnselected.toCss())
        .arg(navigationLabelSelected.toCss());
}

namespace {
namespace app_theme {

// A family that holds the Chinese glyphs, put first: with the platform's Latin-only default first, every Chinese
// character on a page sends the text engine through the fallback fonts, a large share of the first frame's time.
QString chineseFontFamily()
{
    // The search runs once, and a thread that arrives during it waits for the result. Finding no
    // family is remembered too, as empty text.
    static const QString family = [] {
        // Listed by preference: the first installed family wins.
        for (const char *candidate : {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei"}) {
            if (QFontDatabase::hasFamily(QLatin1String(candidate)))
                return QString::fromLatin1(candidate);
        }
        return QString();
    }();
    return family;
}

} // namespace app_theme
} // namespace

void prepareAppFontDatabase()
{
    // Called for its side effect: the answer is kept in the static, ready for applyAppTheme.
    app_theme::chineseFontFamily();
}

bool registerBundledFonts()
{
    // One attempt per process; a failure is remembered as well and not tried again.
    static const bool registered = [] {
        // Has to come first, because the ":/fonts" paths below are looked up in these resources.
        initBundledResources();
        QString family;
        for (const char *file : {":/fonts/QuindarozUyghur.ttf", ":/fonts/QuindarozUyghurBold.ttf"}) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
            // A negative id means that the font could not be loaded. One failing file only logs a
            // warning; registration fails when neither file gives a family.
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (families.isEmpty())
                qCWarning(lcTheme) << "could not load the bundled font" << file;
            else if (family.isEmpty())
                family = families.first();
        }
        if (family.isEmpty())
            return false;
        // A font that asks for "UKIJ" now resolves to this list in turn, so styles need not know
        // the bundled font's real family name.
        QFont::insertSubstitutions(QStringLiteral("UKIJ"), uyghurFontFamilies(family));
        return true;
    }();
    return registered;
}

QStringList uyghurFontFamilies(const QString &uyghurFamily)
{
    // The bundled face holds UKIJ Tuz's Uyghur letters only; digits and Latin come from the sans face after it.
    // DejaVu Sans first: its ascent stays within half a pixel of UKIJ Tuz's (Noto Sans CJK SC's is 30 % taller),
    // so a line that mixes both keeps its height.
    QStringList families{uyghurFamily};
    // Stops at the first installed face, so at most one is added; with neither installed the list
    // holds the Uyghur family alone.
    for (const char *candidate : {"DejaVu Sans", "Noto Sans CJK SC"}) {
        if (QFontDatabase::hasFamily(QLatin1String(candidate))) {
            families << QString::fromLatin1(candidate);
            break;
        }
    }
    return families;
}

void applyAppTheme(QApplication &app, const AppI18n &i18n)
{
    // The bundled Uyghur fonts are read only when Uyghur is shown.
    if (i18n.isUyghur())
        registerBundledFonts();
    // The platform's font (and its text scale) is the base; only the family changes with the language.
    static const QFont platformFont = QApplication::font();
    const AppTheme theme = AppTheme::light(i18n.fontFamily(), i18n.isUyghur());
    // Starts from the saved platform font, not from the current one: after the first setFont()
    // call the application font already carries the previous language's family.
    QFont font = platformFont;
    // A family from the language is used alone. Otherwise the Chinese family goes first with the
    // platform's family behind it, and if none is installed the platform font stays unchanged.
    if (!theme.fontFamily.isEmpty())
        font.setFamilies({theme.fontFamily});
    else if (const QString chinese = app_theme::chineseFontFamily(); !chinese.isEmpty())
        font.setFamilies({chinese, platformFont.family()});
    QApplication::setFont(font);
    QApplication::setPalette(theme.palette());
    app.setStyleSheet(theme.styleSheet());
    QApplication::setLayoutDirection(i18n.isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    followQtTranslations(i18n.language());
}

void followAppLanguage(QApplication &app, AppScope *scope)
{
    // The signal only reports later changes, so the first application is made directly. The scope
    // must not be null here.
    applyAppTheme(app, scope->i18n());
    // With the application as context object, the connection ends when it is destroyed, so the
    // captured reference cannot outlive it. The scope is held through a QPointer and checked
    // before use.
    QObject::connect(scope, &AppScope::changed, &app, [&app, scope = QPointer<AppScope>(scope)] {
        if (scope)
            applyAppTheme(app, scope->i18n());
    });
}
