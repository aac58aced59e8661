/*
 * Builds and runs the sign-in, registration and password-reset screen, with a brand panel beside
 * the form in wide windows. The mode, the two alert texts and the in-progress flags are the page's
 * state: handlers change them and call refresh(), which redraws from them, while applyTexts() sets
 * texts that depend on the language alone. A submit checks its input, raises its flag, awaits the
 * auth service and, if the page still exists, lowers the flag and shows the outcome or navigates
 * through the option callbacks. Forms are built on first use, and the scope that supplies
 * translations is looked up at the first show.
 */
#include "desktop/auth/desktop_auth_page.h"

#include "core/auth/account_input_rules.h"
#include "core/auth/auth_context_resolver.h"
#include "core/auth/sms_countdown.h"
#include "core/localization/language_controller.h"
#include "core/network/api_exception.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/auth/account_type_chooser.h"
#include "desktop/auth/reset_sms_request.h"
#include "desktop/settings/desktop_legal_dialog.h"
#include "features/auth/data/auth_service.h"
#include "features/inventory/inventory_service.h"

#include <QAction>
#include <QApplication>
#include <QFuture>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

#include <chrono>

Q_LOGGING_CATEGORY(lcDesktopAuth, "qnz.desktop.auth")

namespace {
namespace desktop_auth_page {

// Where a finished sign-in, a registration that returns a token, the "return home" link and the
// already-signed-in redirect all lead. login() also compares its target with this route to decide
// whether a second page must be pushed on top.
const QString homeRoute = QStringLiteral("/pages/index/index");
// The page width from which the brand panel shows: 960 shows it, 959 hides it and leaves the whole
// width to the form. resizeEvent() and showEvent() both apply it.
constexpr int kWideLayoutWidth = 960;

QString modeValueName(DesktopAuthMode mode)
{
    // There is no default label, so a compiler that checks enum switches can point out a mode
    // added later. `forgot` leaves the switch and uses the final return, which also gives the
    // function a value on every path. register_ loses its underscore here: desktopAuthModeName()
    // yields "DesktopAuthMode.register".
    switch (mode) {
    case DesktopAuthMode::login:
        return QStringLiteral("login");
    case DesktopAuthMode::register_:
        return QStringLiteral("register");
    case DesktopAuthMode::forgot:
        break;
    }
    return QStringLiteral("forgot");
}

// The page's whole look in one sheet on the page itself: widgets take their rules by object name or by their
// "authRole" property. A sheet of its own on each widget gave every one of them a style object of its own and
// a sheet to parse when it was first shown.
const QString &pageStyleSheet()
{
    // Built once and shared by later pages. The selectors depend on the object names and authRole
    // values set in the build methods below, so renaming a widget there without changing its rule
    // here silently drops its look.
    static const QString sheet = QStringLiteral(
        "#desktopAuthPage, QScrollArea#authFormSide, #authFormCanvas { background: white; }"
        // The brand panel.
        "#brandLogo { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 #FFE34D, stop:1 #FFB300);"
        " border-radius: 12px; color: #1A1A1A; font-size: 28px; font-weight: 900; }"
        "#brandName { color: white; font-size: 24px; font-weight: 900; }"
        "#brandLatinName { color: rgba(255,255,255,0.45); font-size: 11px; }"
        "#brandHeadline { color: white; font-size: 36px; font-weight: 700; }"
        "#brandHeadlineAccent { color: #FFD60A; font-size: 36px; font-weight: 700; }"
        "#brandDescription { color: rgba(255,255,255,0.7); font-size: 14px; margin-top: 12px; }"
        "#brandFeature { background: rgba(255,255,255,0.06); border-radius: 12px; }"
        "#brandFeatureSymbol { background: rgba(255,214,10,0.16); border-radius: 8px; }"
        "#brandFeatureTitle { color: white; font-weight: 700; }"
        "#brandFeatureCaption { color: rgba(255,255,255,0.55); font-size: 12px; }"
        "#brandFooter { color: rgba(255,255,255,0.35); font-size: 12px; }"
        // The form side.
        "QPushButton#authLangChip { background: rgba(255,255,255,0.92); border: 1px solid #E5E7EB;"
        " border-radius: 14px; padding: 5px 12px; font-size: 13px; }"
        "#authTitle { font-size: 26px; font-weight: 800; color: #171B21; }"
        "#authSubtitle { font-size: 14px; color: #8A9099; }"
        "#authTabs { background: #F1F2F4; border-radius: 10px; }"
        "#authTabs QPushButton { background: transparent; border: none; color: #8A9099; }"
        "#authTabs QPushButton[selected=\"true\"] { background: #FFE34D; border: none; border-radius: 8px;"
        " color: #171B21; font-weight: 700; }"
        "#authErrorAlert { background: #FEF2F2; color: #B91C1C; border: 1px solid #FECACA; border-radius: 10px;"
        " padding: 10px 12px; font-size: 13px; font-weight: 600; }"
        "#authSuccessAlert { background: #F0FDF4; color: #15803D; border: 1px solid #BBF7D0; border-radius: 10px;"
        " padding: 10px 12px; font-size: 13px; font-weight: 600; }"
        "QLineEdit[authRole=\"field\"] { background: #F7F8FA; border: 1.5px solid #E5E7EB; border-radius: 10px;"
        " padding: 0 10px; font-size: 14px; }"
        "QLineEdit[authRole=\"field\"]:focus { border-color: #FFB300; }"
        "QLineEdit[authRole=\"field\"][readOnly=\"true\"] { color: #6B7280; }"
        "*[authRole=\"smsBox\"] { background: #F7F8FA; border: 1px solid #E5E7EB; border-radius: 10px; }"
        "QLineEdit[authRole=\"smsCode\"] { background: transparent; border: none; padding: 0 10px; font-size: 14px; }"
        "*[authRole=\"divider\"] { background: #E5E7EB; }"
        "QPushButton[authRole=\"smsSend\"] { color: #D97706; font-weight: 700; border: none; }"
        "QPushButton[authRole=\"smsSend\"]:disabled { color: #9CA3AF; }"
        "QPushButton[authRole=\"primary\"] { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 #FFE34D,"
        " stop:1 #FFB300); border: none; border-radius: 12px; color: #1A1A1A; font-size: 15px; font-weight: 800; }"
        "QPushButton[authRole=\"primary\"]:disabled { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
        " stop:0 rgba(255,227,77,140), stop:1 rgba(255,179,0,140)); color: rgba(26,26,26,140); }"
        "QPushButton[authRole=\"link\"] { color: #D97706; font-size: 13px; font-weight: 700; border: none;"
        " padding: 2px 4px; }"
        "*[authRole=\"hint\"] { color: #9CA3AF; font-size: 13px; }"
        "*[authRole=\"note\"] { color: #9CA3AF; font-size: 12px; }"
        "QPushButton[authRole=\"legalLink\"] { color: #6B7280; font-size: 12px; border: none; padding: 2px 2px; }"
        "QPushButton#authReturnHome { color: #9CA3AF; font-size: 12px; border: none; padding: 2px 4px; }");
    return sheet;
}

void setRole(QWidget *widget, const char *role)
{
    // The sheet matches on this property when a widget is polished, so the role is set right after
    // the widget is created. Changing it on a widget already shown would need an unpolish and
    // polish, as selectTab in refresh() does for "selected".
    widget->setProperty("authRole", QLatin1String(role));
}

// The fields' leading symbols and the eye buttons, in a light grey.
QIcon fieldIcon(const QString &name)
{
    return appIcon(name, QColor(0x9C, 0xA3, 0xAF));
}

// The sign-in form's links under the button: "no account? register · forgot password" on one line where the
// form holds it, else the last link on a line of its own (a longer language), the dot between them hidden.
class LinkRows : public QWidget
{
public:
    // Takes over the given widgets: they become children of this row whatever parent they were
    // created with. For the sign-in form the stored order is hint, register link, dot, forgot
    // link, and that is also the order on the line.
    LinkRows(const QList<QWidget *> &firstLine, QWidget *separator, QWidget *last, QWidget *parent)
        : QWidget(parent)
        , m_links(firstLine + QList<QWidget *>{separator, last})
        , m_separator(separator)
        , m_last(last)
    {
        auto *rows = new QVBoxLayout(this);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(4);
        m_first = new QHBoxLayout;
        m_second = new QHBoxLayout;
        rows->addLayout(m_first);
        rows->addLayout(m_second);
        m_first->addStretch(1);
        for (QWidget *link : m_links) {
            link->setParent(this);
            m_first->addWidget(link);
        }
        m_first->addStretch(1);
        // Two stretches and nothing between them yet: arrange() inserts the last link at index 1,
        // between the two, which centres it on the second line. While the line is not split this
        // row holds no widget.
        m_second->addStretch(1);
        m_second->addStretch(1);
    }

protected:
    bool event(QEvent *event) override
    {
        // A link's text changes with the language: its size hint with it.
        if (event->type() == QEvent::LayoutRequest)
            arrange();
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    void arrange()
    {
        // The width needed is always that of the unsplit line, with the separator and the last
        // link counted even when they are hidden or moved. The decision therefore does not depend
        // on the current arrangement and cannot flip back and forth. The spacing is inherited from
        // the outer layout: four widgets have three gaps of 4, so 12 pixels are added to their
        // size hints.
        int oneLine = m_first->spacing() * int(m_links.size() - 1);
        for (QWidget *link : m_links)
            oneLine += link->sizeHint().width();
        const bool split = oneLine > width();
        // Moving a widget between the rows and hiding the separator ask for a new layout, which
        // comes back here through event(). Stopping when nothing has changed is what ends that
        // cycle.
        if (split == m_split)
            return;
        m_split = split;
        if (split) {
            m_first->removeWidget(m_last);
            m_second->insertWidget(1, m_last);
        } else {
            m_second->removeWidget(m_last);
            // The row ends with a stretch, so the link goes in just before it. With the link
            // removed the row has five items (stretch, three widgets, stretch); index 4 puts it
            // after the dot and keeps the line centred.
            m_first->insertWidget(m_first->count() - 1, m_last);
        }
        m_separator->setVisible(!split);
    }

    QList<QWidget *> m_links;
    QWidget *m_separator;
    QWidget *m_last;
    QHBoxLayout *m_first = nullptr;
    QHBoxLayout *m_second = nullptr;
    // Matches the constructor, which puts all the links on the first row. arrange() moves widgets
    // only when its result differs from this value, so the flag and the real arrangement must
    // change together.
    bool m_split = false;
};

// The dark panel on the left of a wide window: name, headline, description and four feature cards.
class BrandPanel : public QWidget
{
public:
    explicit BrandPanel(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("authBrandPanel"));
        setLayoutDirection(Qt::LeftToRight);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(56, 48, 48, 36);

        auto *nameRow = new QHBoxLayout;
        auto *icon = new QLabel(QStringLiteral("Q"), this);
        icon->setObjectName(QStringLiteral("brandLogo"));
        icon->setFixedSize(52, 52);
        icon->setAlignment(Qt::AlignCenter);
        nameRow->addWidget(icon);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *name = new QLabel(QStringLiteral("Quindaroz"), this);
        name->setObjectName(QStringLiteral("brandName"));
        auto *latin = new QLabel(QStringLiteral("Quindaroz"), this);
        latin->setObjectName(QStringLiteral("brandLatinName"));
        names->addWidget(name);
        names->addWidget(latin);
        nameRow->addLayout(names);
        nameRow->addStretch(1);
        layout->addLayout(nameRow);
        // This stretch and the one of 3 before the footer share the spare height: with 500 pixels
        // to spare, 200 go above the headline and 300 below the cards, so the block sits a little
        // above the middle.
        layout->addStretch(2);

        auto *headline = new Text(QStringLiteral("让手机生意"), this);
        headline->setObjectName(QStringLiteral("brandHeadline"));
        auto *headline2 = new Text(QStringLiteral("更简单高效"), this);
        headline2->setObjectName(QStringLiteral("brandHeadlineAccent"));
        layout->addWidget(headline);
        layout->addWidget(headline2);
        auto *description = new Text(
            QStringLiteral("一站式手机店铺管理平台，覆盖进货、库存、销售、财务全流程，助力门店数字化经营。"), this);
        description->setObjectName(QStringLiteral("brandDescription"));
        description->setWordWrap(true);
        layout->addWidget(description);

        struct Feature {
            const char *icon, *title, *caption;
        };
        // The icon names are plain ASCII and are read with fromLatin1 below; the titles and
        // captions are Chinese and must go through fromUtf8, or their bytes would turn into wrong
        // characters.
        const Feature features[] = {{"inventory", "智能库存", "多品类分类管理"},
                                    {"sale", "快速开单", "一键销售出库"},
                                    {"statistics", "数据报表", "经营数据可视化"},
                                    {"sync", "多端同步", "小程序实时互通"}};
        auto *grid = new QGridLayout;
        grid->setSpacing(14);
        // Fills the grid row by row, two cards wide: index 2 goes to row 1, column 0 and index 3
        // to row 1, column 1. The loop's bound is written out, so a fifth feature needs the bound
        // changed as well.
        for (int i = 0; i < 4; ++i) {
            auto *card = new QWidget(this);
            card->setFixedWidth(190);
            card->setAttribute(Qt::WA_StyledBackground);
            card->setObjectName(QStringLiteral("brandFeature"));
            auto *row = new QHBoxLayout(card);
            auto *symbol = new QLabel(card);
            symbol->setObjectName(QStringLiteral("brandFeatureSymbol"));
            symbol->setPixmap(appIcon(QString::fromLatin1(features[i].icon), QColor(0xFF, 0xD6, 0x0A)).pixmap(20, 20));
            symbol->setFixedSize(36, 36);
            symbol->setAlignment(Qt::AlignCenter);
            row->addWidget(symbol);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(1);
            // The card's width is fixed: its texts take more lines where a language needs them.
            auto *title = new Text(QString::fromUtf8(features[i].title), card);
            title->setObjectName(QStringLiteral("brandFeatureTitle"));
            title->setWordWrap(true);
            auto *caption = new Text(QString::fromUtf8(features[i].caption), card);
            caption->setObjectName(QStringLiteral("brandFeatureCaption"));
            caption->setWordWrap(true);
            texts->addWidget(title);
            texts->addWidget(caption);
            row->addLayout(texts, 1);
            grid->addWidget(card, i / 2, i % 2);
        }
        auto *gridRow = new QHBoxLayout;
        gridRow->addLayout(grid);
        // Takes the width beyond the two fixed cards and the gap between them, 190 + 14 + 190 =
        // 394 pixels, so the grid stays at the left edge instead of spreading out.
        gridRow->addStretch(1);
        layout->addSpacing(24);
        layout->addLayout(gridRow);
        layout->addStretch(3);
        auto *footer = new Text(QStringLiteral("Quindaroz · 手机店铺管理专家"), this);
        footer->setObjectName(QStringLiteral("brandFooter"));
        layout->addWidget(footer);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, QColor(0x0F, 0x14, 0x24));
        gradient.setColorAt(1, QColor(0x3A, 0x2A, 0x14));
        painter.fillRect(rect(), gradient);
        // Centres and radii are fractions of the panel, so the glows keep their places as the
        // window is resized. Both radii are taken from the width alone, which keeps the glows
        // circular at any height.
        for (const auto &[centre, radius] : {std::pair{QPointF(width() * 0.85, height() * 0.12), width() * 0.45},
                                              std::pair{QPointF(width() * 0.1, height() * 0.9), width() * 0.4}}) {
            QRadialGradient glow(centre, radius);
            glow.setColorAt(0, QColor(255, 214, 10, 40));
            glow.setColorAt(1, QColor(255, 214, 10, 0));
            // Past its radius a glow is fully transparent, so only the rows its circle crosses are filled, from
            // the left edge to the circle's right: most of the panel's pixels are spared the per-pixel gradient.
            // The rows still start at the left edge, where the gradient's steps along a row begin, so every pixel
            // comes out exactly as a fill of the whole panel paints it.
            const QRect square = QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius).toAlignedRect();
            // In a panel of 640 by 800 the first glow has its centre at (544, 96) and a radius of
            // 288, so its square covers rows from -192 to 384 and reaches to x = 832. The
            // intersection leaves about the top 384 rows at the full width of 640.
            painter.fillRect(QRect(QPoint(0, square.top()), square.bottomRight()).intersected(rect()), glow);
        }
    }
};

} // namespace desktop_auth_page
} // namespace

QString desktopAuthModeName(DesktopAuthMode mode)
{
    return QStringLiteral("DesktopAuthMode.") + desktop_auth_page::modeValueName(mode);
}

// ---- construction ----------------------------------------------------------------------------------------------

DesktopAuthPage::DesktopAuthPage(AuthService *authService, DesktopAuthMode initialMode, DesktopAuthPageOptions options,
                                 QWidget *parent)
    : QWidget(parent)
    , m_authService(authService)
    , m_initialMode(initialMode)
    , m_options(std::move(options))
    , m_mode(initialMode)
{
    setObjectName(QStringLiteral("desktopAuthPage"));
    // The page itself always runs left to right; only the form side follows the language.
    setLayoutDirection(Qt::LeftToRight);
    // A subclass of QWidget without a paintEvent of its own draws the background from a style
    // sheet only with this attribute; the white page background in the sheet depends on it.
    setAttribute(Qt::WA_StyledBackground);
    // Set before any child exists: each child takes the page's style when it is created.
    setStyleSheet(desktop_auth_page::pageStyleSheet());

    // Both countdowns are made before the forms and before the first refresh(), which reads the
    // remaining seconds of whichever form exists. They belong to the page and not to a form, so a
    // wait goes on while another mode is shown.
    m_regSmsCountdown = new SmsCountdown(this, m_options.countdownTickMs);
    m_regSmsCountdown->setObjectName(QStringLiteral("regSmsCountdown"));
    connect(m_regSmsCountdown, &SmsCountdown::changed, this, &DesktopAuthPage::refresh);
    m_forgotSmsCountdown = new SmsCountdown(this, m_options.countdownTickMs);
    m_forgotSmsCountdown->setObjectName(QStringLiteral("forgotSmsCountdown"));
    connect(m_forgotSmsCountdown, &SmsCountdown::changed, this, &DesktopAuthPage::refresh);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // buildFormSide() must come before ensureForm(), which needs the column, its layout and the
    // slot index set there. The two sides have equal stretch, so a wide window is shared between
    // them and a hidden brand panel leaves everything to the form.
    m_brandPanel = buildBrandPanel();
    m_formSide = buildFormSide();
    // The other modes' forms are built when first shown.
    ensureForm(m_mode);
    row->addWidget(m_brandPanel, 1);
    row->addWidget(m_formSide, 1);

    // Kept out of the layouts as a direct child of the page, so it floats over the form side;
    // layoutChip() places it by hand.
    m_langChip = new QPushButton(this);
    m_langChip->setObjectName(QStringLiteral("authLangChip"));
    m_langChip->setCursor(Qt::PointingHandCursor);
    m_langChip->setIcon(appIcon(QStringLiteral("language"), QColor(0x17, 0x1B, 0x21)));
    connect(m_langChip, &QPushButton::clicked, this, [this] {
        if (!m_scope || !m_scope->languageController())
            return;
        // Switches between two languages: from "ug" to "zh", and from any other language to "ug".
        const QString target = m_scope->i18n().language() == QLatin1String("ug") ? QStringLiteral("zh") : QStringLiteral("ug");
        startDetached(m_scope->languageController()->setLanguage(target), QStringLiteral("sign-in language switch"));
    });

    // The scope is not known yet, so these two calls fill the page with the Chinese texts.
    // showEvent() repeats them once it has looked for the scope. applyTexts() uses the chip and
    // the form side directly, so it cannot run any earlier.
    applyTexts();
    refresh();
}

// The countdowns are children and end with the screen.
DesktopAuthPage::~DesktopAuthPage() = default;

QWidget *DesktopAuthPage::buildBrandPanel()
{
    return new desktop_auth_page::BrandPanel(this);
}

QWidget *DesktopAuthPage::buildFormSide()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("authFormSide"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("authFormCanvas"));
    auto *centre = new QHBoxLayout(canvas);
    auto *column = new QWidget(canvas);
    m_formColumn = column;
    // 400 pixels of content plus the 40-pixel margins on both sides.
    column->setMaximumWidth(400 + 80);
    auto *layout = new QVBoxLayout(column);
    m_formLayout = layout;
    layout->setContentsMargins(40, 36, 40, 36);
    layout->setSpacing(14);
    centre->addStretch(1);
    // The column has four of six shares of the width up to its maximum. Leaving the canvas's own
    // margins aside, a side 960 wide would give it 640, but it stops at 480 and the stretches take
    // the rest equally, which keeps it centred.
    centre->addWidget(column, 4);
    centre->addStretch(1);

    layout->addStretch(1);
    // The form's column has a fixed share of the window: a title or line too long for it takes more lines.
    m_title = new Text(column);
    m_title->setObjectName(QStringLiteral("authTitle"));
    m_title->setWordWrap(true);
    m_subtitle = new Text(column);
    m_subtitle->setObjectName(QStringLiteral("authSubtitle"));
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);

    m_tabs = new QWidget(column);
    m_tabs->setObjectName(QStringLiteral("authTabs"));
    m_tabs->setAttribute(Qt::WA_StyledBackground);
    auto *tabRow = new QHBoxLayout(m_tabs);
    tabRow->setContentsMargins(4, 4, 4, 4);
    m_tabLogin = new QPushButton(m_tabs);
    m_tabLogin->setObjectName(QStringLiteral("authTabLogin"));
    m_tabRegister = new QPushButton(m_tabs);
    m_tabRegister->setObjectName(QStringLiteral("authTabRegister"));
    for (QPushButton *tab : {m_tabLogin, m_tabRegister}) {
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(36);
        tabRow->addWidget(tab, 1);
    }
    connect(m_tabLogin, &QPushButton::clicked, this, [this] { switchMode(DesktopAuthMode::login); });
    connect(m_tabRegister, &QPushButton::clicked, this, [this] { switchMode(DesktopAuthMode::register_); });
    layout->addWidget(m_tabs);

    const auto alert = [column](const QString &name) {
        auto *label = new QLabel(column);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText); // backend texts are outside input
        label->setWordWrap(true);
        label->hide();
        return label;
    };
    m_errorAlert = alert(QStringLiteral("authErrorAlert"));
    m_successAlert = alert(QStringLiteral("authSuccessAlert"));
    layout->addWidget(m_errorAlert);
    layout->addWidget(m_successAlert);
    // The forms go here, each when its mode is first shown.
    m_formSlot = layout->count();

    // The legal entry.
    auto *legalNote = new Text(QStringLiteral("登录前请阅读"), column);
    legalNote->setAlignment(Qt::AlignCenter);
    desktop_auth_page::setRole(legalNote, "note");
    layout->addWidget(legalNote);
    auto *legalRow = new QHBoxLayout;
    legalRow->addStretch(1);
    auto *agreement = new QPushButton(column);
    agreement->setObjectName(QStringLiteral("authAgreementLink"));
    m_agreementLink = agreement;
    auto *privacy = new QPushButton(column);
    privacy->setObjectName(QStringLiteral("authPrivacyLink"));
    m_privacyLink = privacy;
    auto *and_ = new Text(QStringLiteral("和"), column);
    desktop_auth_page::setRole(and_, "note");
    for (QPushButton *link : {agreement, privacy}) {
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        desktop_auth_page::setRole(link, "legalLink");
    }
    legalRow->addWidget(agreement);
    legalRow->addWidget(and_);
    legalRow->addWidget(privacy);
    legalRow->addStretch(1);
    layout->addLayout(legalRow);
    connect(agreement, &QPushButton::clicked, this, [this] {
        startDetached(showDesktopLegalDialog(this, LegalDocumentType::userAgreement), QStringLiteral("user agreement"));
    });
    connect(privacy, &QPushButton::clicked, this, [this] {
        startDetached(showDesktopLegalDialog(this, LegalDocumentType::privacyPolicy), QStringLiteral("privacy policy"));
    });

    m_returnHome = new QPushButton(column);
    m_returnHome->setObjectName(QStringLiteral("authReturnHome"));
    m_returnHome->setFlat(true);
    m_returnHome->setCursor(Qt::PointingHandCursor);
    connect(m_returnHome, &QPushButton::clicked, this, [this] { returnHome(); });
    layout->addWidget(m_returnHome, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The canvas was created without a parent; setWidget() makes the scroll area its owner, and
    // with it the owner of the column and the forms.
    scroll->setWidget(canvas);
    return scroll;
}

bool DesktopAuthPage::ensureForm(DesktopAuthMode mode)
{
    // Points at the member that holds this mode's form, so one body serves all three. The member
    // is filled in only after the form has been built; applyTexts() and refresh() can therefore
    // take a non-null form as proof that its fields and buttons exist.
    QWidget **slot = mode == DesktopAuthMode::login       ? &m_loginForm
                     : mode == DesktopAuthMode::register_ ? &m_registerForm
                                                          : &m_forgotForm;
    if (*slot)
        return false;
    auto *form = new QWidget(m_formColumn);
    form->hide(); // refresh() shows the current mode's form
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    switch (mode) {
    case DesktopAuthMode::login:
        buildLoginForm(form, layout);
        break;
    case DesktopAuthMode::register_:
        buildRegisterForm(form, layout);
        break;
    case DesktopAuthMode::forgot:
        buildForgotForm(form, layout);
        break;
    }
    // Forms share the slot, and a later one pushes the earlier ones down. The order has no visible
    // effect, because refresh() shows just the form of the current mode.
    m_formLayout->insertWidget(m_formSlot, form);
    *slot = form;
    // True tells switchMode() that new widgets exist which still lack their placeholders and
    // translated labels, so that it runs applyTexts().
    return true;
}

QLineEdit *DesktopAuthPage::iconField(QWidget *parent, const QString &objectName, const QString &icon, bool password)
{
    // Builds a field in the common look. Any change of its text, typed or set by code, takes down
    // the alert of the previous attempt. That calls refresh(), which does not write to input
    // fields, so a change cannot loop back here.
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setMinimumHeight(44);
    desktop_auth_page::setRole(field, "field");
    field->addAction(desktop_auth_page::fieldIcon(icon), QLineEdit::LeadingPosition);
    connect(field, &QLineEdit::textChanged, this, [this] { clearAlerts(); });
    if (password) {
        field->setEchoMode(QLineEdit::Password);
        QAction *eye = field->addAction(desktop_auth_page::fieldIcon(QStringLiteral("visibility_off")), QLineEdit::TrailingPosition);
        eye->setObjectName(objectName + QStringLiteral("Eye"));
        // The field is the context object, so the connection ends with it and the captured
        // pointers are not used afterwards. The state is read from the echo mode itself and needs
        // no separate flag.
        connect(eye, &QAction::triggered, field, [field, eye] {
            const bool hidden = field->echoMode() == QLineEdit::Password;
            field->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
            // The eye is crossed out while the text is hidden.
            eye->setIcon(desktop_auth_page::fieldIcon(hidden ? QStringLiteral("visibility") : QStringLiteral("visibility_off")));
        });
    }
    return field;
}

QWidget *DesktopAuthPage::smsField(QWidget *parent, const QString &prefix, QLineEdit **code, QPushButton **send)
{
    // Returns the whole box, while the code field and the send button come back through the two
    // pointers, which must not be null. The prefix keeps the object names of the two uses apart:
    // "reg" gives regSmsCode and "forgot" gives forgotSmsCode.
    auto *box = new QWidget(parent);
    box->setObjectName(prefix + QStringLiteral("SmsBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setFixedHeight(48);
    desktop_auth_page::setRole(box, "smsBox");
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    *code = new QLineEdit(box);
    (*code)->setObjectName(prefix + QStringLiteral("SmsCode"));
    (*code)->setMaxLength(6);
    (*code)->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), *code));
    (*code)->setInputMethodHints(Qt::ImhDigitsOnly);
    desktop_auth_page::setRole(*code, "smsCode");
    (*code)->addAction(desktop_auth_page::fieldIcon(QStringLiteral("mail")), QLineEdit::LeadingPosition);
    connect(*code, &QLineEdit::textChanged, this, [this] { clearAlerts(); });
    auto *divider = new QWidget(box);
    divider->setFixedSize(1, 24);
    desktop_auth_page::setRole(divider, "divider");
    *send = new QPushButton(box);
    (*send)->setObjectName(prefix + QStringLiteral("SmsSend"));
    (*send)->setMinimumSize(112, 48);
    (*send)->setFlat(true);
    (*send)->setCursor(Qt::PointingHandCursor);
    desktop_auth_page::setRole(*send, "smsSend");
    row->addWidget(*code, 1);
    row->addWidget(divider, 0, Qt::AlignVCenter);
    row->addWidget(*send);
    return box;
}

QPushButton *DesktopAuthPage::primaryButton(QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFixedHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    desktop_auth_page::setRole(button, "primary");
    return button;
}

QPushButton *DesktopAuthPage::linkButton(QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    desktop_auth_page::setRole(button, "link");
    return button;
}

void DesktopAuthPage::buildLoginForm(QWidget *form, QVBoxLayout *layout)
{
    form->setObjectName(QStringLiteral("authLoginForm"));
    m_loginPhone = iconField(form, QStringLiteral("loginPhone"), QStringLiteral("phone"));
    m_loginPhone->setValidator(AppInputFormatters::phone(m_loginPhone));
    m_loginPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_loginPassword = iconField(form, QStringLiteral("loginPassword"), QStringLiteral("lock"), true);
    m_loginButton = primaryButton(form, QStringLiteral("loginButton"));
    connect(m_loginPhone, &QLineEdit::returnPressed, m_loginPassword, [this] { m_loginPassword->setFocus(); });
    // The button is disabled during a sign-in but the password field is not, so Enter needs this
    // check to avoid starting another task. login() tests the same flag for itself.
    connect(m_loginPassword, &QLineEdit::returnPressed, this, [this] {
        if (!m_loggingIn)
            startDetached(login(), QStringLiteral("sign-in"));
    });
    connect(m_loginButton, &QPushButton::clicked, this, [this] { startDetached(login(), QStringLiteral("sign-in")); });
    for (QWidget *w : {static_cast<QWidget *>(m_loginPhone), static_cast<QWidget *>(m_loginPassword),
                       static_cast<QWidget *>(m_loginButton)})
        layout->addWidget(w);
    auto *noAccount = new Text(QStringLiteral("还没有账号？"), form);
    desktop_auth_page::setRole(noAccount, "hint");
    auto *toRegister = linkButton(form, QStringLiteral("loginToRegister"));
    // Set in Chinese on purpose of the lookup: applyTexts() recognises this link by the "To" in
    // its object name and keeps this first text as the source for later translations. The same
    // holds for loginToForgot and registerToLogin.
    toRegister->setText(QStringLiteral("立即注册"));
    auto *dot = new QLabel(QStringLiteral(" · "), form);
    auto *toForgot = linkButton(form, QStringLiteral("loginToForgot"));
    toForgot->setText(QStringLiteral("忘记密码"));
    connect(toRegister, &QPushButton::clicked, this, [this] { switchMode(DesktopAuthMode::register_); });
    connect(toForgot, &QPushButton::clicked, this, [this] { switchMode(DesktopAuthMode::forgot); });
    layout->addWidget(new desktop_auth_page::LinkRows({noAccount, toRegister}, dot, toForgot, form));
}

void DesktopAuthPage::buildRegisterForm(QWidget *form, QVBoxLayout *layout)
{
    // Enter walks through the fields from top to bottom and submits from the last one. The two SMS
    // widgets are filled in by smsField(), so the connections that use them have to follow that
    // call.
    form->setObjectName(QStringLiteral("authRegisterForm"));
    m_regStoreName = iconField(form, QStringLiteral("regStoreName"), QStringLiteral("store"));
    m_regOwnerName = iconField(form, QStringLiteral("regOwnerName"), QStringLiteral("profile"));
    m_regPhone = iconField(form, QStringLiteral("regPhone"), QStringLiteral("phone"));
    m_regPhone->setValidator(AppInputFormatters::phone(m_regPhone));
    QWidget *sms = smsField(form, QStringLiteral("reg"), &m_regSmsCode, &m_regSend);
    m_regPassword = iconField(form, QStringLiteral("regPassword"), QStringLiteral("lock"), true);
    m_regConfirm = iconField(form, QStringLiteral("regConfirm"), QStringLiteral("lock"), true);
    m_registerButton = primaryButton(form, QStringLiteral("registerButton"));
    connect(m_regStoreName, &QLineEdit::returnPressed, m_regOwnerName, [this] { m_regOwnerName->setFocus(); });
    connect(m_regOwnerName, &QLineEdit::returnPressed, m_regPhone, [this] { m_regPhone->setFocus(); });
    connect(m_regPhone, &QLineEdit::returnPressed, m_regSmsCode, [this] { m_regSmsCode->setFocus(); });
    connect(m_regSmsCode, &QLineEdit::returnPressed, m_regPassword, [this] { m_regPassword->setFocus(); });
    connect(m_regPassword, &QLineEdit::returnPressed, m_regConfirm, [this] { m_regConfirm->setFocus(); });
    connect(m_regConfirm, &QLineEdit::returnPressed, this, [this] { startDetached(registerAccount(), QStringLiteral("registration")); });
    connect(m_registerButton, &QPushButton::clicked, this, [this] { startDetached(registerAccount(), QStringLiteral("registration")); });
    connect(m_regSend, &QPushButton::clicked, this, [this] { startDetached(sendRegisterSms(), QStringLiteral("registration code")); });
    for (QWidget *w : {static_cast<QWidget *>(m_regStoreName), static_cast<QWidget *>(m_regOwnerName),
                       static_cast<QWidget *>(m_regPhone), sms, static_cast<QWidget *>(m_regPassword),
                       static_cast<QWidget *>(m_regConfirm), static_cast<QWidget *>(m_registerButton)})
        layout->addWidget(w);
    auto *toLogin = linkButton(form, QStringLiteral("registerToLogin"));
    toLogin->setText(QStringLiteral("已有账号？去登录"));
    connect(toLogin, &QPushButton::clicked, this, [this] { switchMode(DesktopAuthMode::login); });
    layout->addWidget(toLogin, 0, Qt::AlignHCenter);
}

void DesktopAuthPage::buildForgotForm(QWidget *form, QVBoxLayout *layout)
{
    // The phone field listens to textEdited for the account type, which fires for typing but not
    // for setText(). Filling in the bound number from code therefore leaves a chosen account type
    // alone, while an edit by hand drops it.
    form->setObjectName(QStringLiteral("authForgotForm"));
    m_forgotPhone = iconField(form, QStringLiteral("forgotPhone"), QStringLiteral("phone"));
    m_forgotPhone->setValidator(AppInputFormatters::phone(m_forgotPhone));
    // Another number may belong to other accounts: a chosen account type no longer holds.
    connect(m_forgotPhone, &QLineEdit::textEdited, this, [this] { m_forgotAccountType.clear(); });
    QWidget *sms = smsField(form, QStringLiteral("forgot"), &m_forgotSmsCode, &m_forgotSend);
    m_forgotNote = new Text(form);
    m_forgotNote->setObjectName(QStringLiteral("forgotNote"));
    m_forgotNote->setWordWrap(true);
    desktop_auth_page::setRole(m_forgotNote, "note");
    m_forgotNewPassword = iconField(form, QStringLiteral("forgotNewPassword"), QStringLiteral("lock"), true);
    m_forgotConfirm = iconField(form, QStringLiteral("forgotConfirm"), QStringLiteral("lock"), true);
    m_resetButton = primaryButton(form, QStringLiteral("resetButton"));
    m_forgotBack = linkButton(form, QStringLiteral("forgotBack"));
    connect(m_forgotPhone, &QLineEdit::returnPressed, m_forgotSmsCode, [this] { m_forgotSmsCode->setFocus(); });
    connect(m_forgotSmsCode, &QLineEdit::returnPressed, m_forgotNewPassword, [this] { m_forgotNewPassword->setFocus(); });
    connect(m_forgotNewPassword, &QLineEdit::returnPressed, m_forgotConfirm, [this] { m_forgotConfirm->setFocus(); });
    connect(m_forgotConfirm, &QLineEdit::returnPressed, this, [this] { startDetached(resetPassword(), QStringLiteral("password reset")); });
    connect(m_resetButton, &QPushButton::clicked, this, [this] { startDetached(resetPassword(), QStringLiteral("password reset")); });
    connect(m_forgotSend, &QPushButton::clicked, this, [this] { startDetached(sendForgotSms(), QStringLiteral("reset code")); });
    connect(m_forgotBack, &QPushButton::clicked, this, [this] {
        // Asked at the moment of the click, because the same button serves both uses of this form:
        // for a signed-in user it closes the page, otherwise it goes back to the sign-in form.
        if (isLoggedInChangePassword()) {
            if (m_options.navigation.close)
                m_options.navigation.close();
        } else {
            switchMode(DesktopAuthMode::login);
        }
    });
    for (QWidget *w : {static_cast<QWidget *>(m_forgotPhone), sms, static_cast<QWidget *>(m_forgotNote),
                       static_cast<QWidget *>(m_forgotNewPassword), static_cast<QWidget *>(m_forgotConfirm),
                       static_cast<QWidget *>(m_resetButton)})
        layout->addWidget(w);
    layout->addWidget(m_forgotBack, 0, Qt::AlignHCenter);
}

// ---- redrawing ---------------------------------------------------------------------------------------------------

QString DesktopAuthPage::lit(const QString &chinese) const
{
    // The Chinese sentence is itself the key of the translation, so rewording a literal in this
    // file also changes what is looked up. Before the page has a scope the sentence is returned as
    // it is.
    return m_scope ? m_scope->i18n().literal(chinese) : chinese;
}

QString DesktopAuthPage::key(const QString &k, const QString &chinese) const
{
    // Through the scope the page follows; the Chinese until it has found one.
    return m_scope ? AppScope::t(this, k, chinese) : chinese;
}

void DesktopAuthPage::applyTexts()
{
    // Without a scope the page counts as not Uyghur, which matches the Chinese texts that lit()
    // returns in that case. The form side is mirrored here; the page around it and the place of
    // the language chip stay left to right.
    const bool uyghur = m_scope && m_scope->i18n().isUyghur();
    m_formSide->setLayoutDirection(uyghur ? Qt::RightToLeft : Qt::LeftToRight);
    // The other language's own name, so that someone who cannot read this one finds theirs.
    m_langChip->setText(uyghur ? QStringLiteral("中文") : QStringLiteral("ئۇيغۇرچە"));
    m_langChip->adjustSize();

    m_tabLogin->setText(lit(QStringLiteral("登录")));
    m_tabRegister->setText(lit(QStringLiteral("注册")));
    m_returnHome->setText(lit(QStringLiteral("暂不登录，返回首页")));
    m_agreementLink->setText(lit(QStringLiteral("《用户协议》")));
    m_privacyLink->setText(lit(QStringLiteral("《隐私政策》")));

    const auto hint = [this](QLineEdit *field, const QString &text) { field->setPlaceholderText(lit(text)); };
    // Reached before all forms exist, so each group is filled in only if its form has been built.
    // A form added later gets its texts when switchMode() calls this again.
    if (m_loginForm) {
        hint(m_loginPhone, QStringLiteral("手机号"));
        hint(m_loginPassword, QStringLiteral("密码"));
    }
    if (m_registerForm) {
        hint(m_regStoreName, QStringLiteral("门店名称（选填）"));
        hint(m_regOwnerName, QStringLiteral("店主名称"));
        hint(m_regPhone, QStringLiteral("手机号"));
        hint(m_regSmsCode, QStringLiteral("短信验证码"));
        hint(m_regPassword, QStringLiteral("密码（至少6位）"));
        hint(m_regConfirm, QStringLiteral("确认密码"));
    }
    if (m_forgotForm) {
        hint(m_forgotPhone, QStringLiteral("账号绑定的手机号"));
        hint(m_forgotSmsCode, QStringLiteral("短信验证码"));
        hint(m_forgotNewPassword, QStringLiteral("新密码（至少6位）"));
        hint(m_forgotConfirm, QStringLiteral("确认新密码"));
    }

    // The first pass over a link stores its Chinese label; later passes translate from that copy.
    // Without it the second language switch would look up an already translated text. For example
    // loginToForgot keeps "忘记密码" as its source in whatever language it is showing. Buttons whose
    // names lack "To" have no source text and are left alone.
    for (QPushButton *link : findChildren<QPushButton *>()) {
        // Fixed Chinese labels of the links, kept as their source text and shown in the current language.
        QVariant source = link->property("sourceText");
        if (!source.isValid() && link->objectName().contains(QLatin1String("To")))
            link->setProperty("sourceText", source = link->text());
        if (source.isValid())
            link->setText(lit(source.toString()));
    }
    for (QLineEdit *field : findChildren<QLineEdit *>())
        field->setAlignment(uyghur ? Qt::AlignRight : Qt::AlignLeft);
    layoutChip();
}

void DesktopAuthPage::refresh()
{
    // Redraws everything that depends on the page's state and may be called at any time after
    // construction, as often as needed. It writes labels, visibility and enabled states but no
    // input text, so what the user has typed survives it.
    const bool changePassword = isLoggedInChangePassword();
    switch (m_mode) {
    case DesktopAuthMode::login:
        m_title->setText(QStringLiteral("欢迎回来"));
        m_subtitle->setText(QStringLiteral("登录您的Quindaroz账号"));
        break;
    case DesktopAuthMode::register_:
        m_title->setText(QStringLiteral("创建账号"));
        m_subtitle->setText(QStringLiteral("填写信息，开启数字化经营"));
        break;
    case DesktopAuthMode::forgot:
        m_title->setText(changePassword ? QStringLiteral("修改密码") : QStringLiteral("重置密码"));
        m_subtitle->setText(changePassword ? QStringLiteral("验证绑定手机号后设置新密码") : QStringLiteral("使用手机号快速重置密码"));
        break;
    }
    m_tabs->setVisible(m_mode != DesktopAuthMode::forgot);
    const auto selectTab = [](QPushButton *tab, bool selected) {
        // Skips the costly re-polish when the tab already has the right state. A tab that has
        // never been set reads as false, which is also how the sheet treats it, so an unselected
        // tab needs no first write.
        if (tab->property("selected").toBool() == selected)
            return;
        tab->setProperty("selected", selected);
        // The page's sheet picks the selected tab by this property; a changed property needs a new look.
        tab->style()->unpolish(tab);
        tab->style()->polish(tab);
    };
    selectTab(m_tabLogin, m_mode == DesktopAuthMode::login);
    selectTab(m_tabRegister, m_mode == DesktopAuthMode::register_);
    // A mode whose form is not built yet has a null pointer here and is skipped. Hidden forms keep
    // their contents, so switching away and back does not lose what was typed.
    for (const auto &[form, mode] : {std::pair{m_loginForm, DesktopAuthMode::login},
                                     std::pair{m_registerForm, DesktopAuthMode::register_},
                                     std::pair{m_forgotForm, DesktopAuthMode::forgot}}) {
        if (form)
            form->setVisible(m_mode == mode);
    }
    m_returnHome->setVisible(m_mode == DesktopAuthMode::login);

    // Kept as set and shown through the translator, so that a failure sentence the client composed reads in the
    // language of the moment, also after a switch.
    m_errorAlert->setText(lit(m_errorMessage));
    // Visibility follows the stored message and not the translated one, so an empty message hides
    // the alert. setError() and setSuccess() each clear the other text, which keeps the two alerts
    // from showing together.
    m_errorAlert->setVisible(!m_errorMessage.isEmpty());
    m_successAlert->setText(lit(m_successMessage));
    m_successAlert->setVisible(!m_successMessage.isEmpty());

    // Shared by both send buttons. While a request runs the button is disabled and shows dots,
    // whatever the countdown says. With 30 seconds left and no request it is disabled and shows
    // "30秒" or its translation; at 0 it is enabled and offers to send a code again.
    const auto smsButton = [this](QPushButton *send, int countdown, bool sending) {
        send->setEnabled(countdown <= 0 && !sending);
        send->setText(sending ? QStringLiteral("···")
                              : countdown < 1 ? lit(QStringLiteral("获取验证码"))
                                              : AppScope::t(this, QStringLiteral("sentence.secondsLeft"),
                                                            QStringLiteral("{count}秒"),
                                                            {{QStringLiteral("count"), QString::number(countdown)}}));
    };
    // A form not built yet takes its state from the flags and countdowns when it is.
    if (m_loginForm) {
        m_loginButton->setEnabled(!m_loggingIn);
        m_loginButton->setText(m_loggingIn ? QStringLiteral("···") : lit(QStringLiteral("登录")));
    }
    if (m_registerForm) {
        m_registerButton->setEnabled(!m_registering);
        m_registerButton->setText(m_registering ? QStringLiteral("···") : lit(QStringLiteral("注册")));
        smsButton(m_regSend, m_regSmsCountdown->remaining(), m_sendingRegSms);
    }
    if (m_forgotForm) {
        m_resetButton->setEnabled(!m_resettingPassword);
        m_resetButton->setText(m_resettingPassword ? QStringLiteral("···")
                                                   : lit(changePassword ? QStringLiteral("确认修改") : QStringLiteral("重置密码")));
        smsButton(m_forgotSend, m_forgotSmsCountdown->remaining(), m_sendingForgotSms);
        m_forgotNote->setText(changePassword ? QStringLiteral("将向绑定手机号发送验证码，验证通过后即可修改登录密码")
                                             : QStringLiteral("手机号仅用于验证账号身份并重置密码"));
        m_forgotBack->setText(lit(changePassword ? QStringLiteral("返回系统设置") : QStringLiteral("返回登录")));
        // Locked only for a signed-in user whose stored data holds a usable phone number. If it
        // holds none, the field stays open, since the code could not be requested otherwise.
        m_forgotPhone->setReadOnly(changePassword && !boundPhone().isEmpty());
    }
}

void DesktopAuthPage::layoutChip()
{
    // Keeps the chip 16 pixels from the top and right edges. It has to run after each change of
    // the page's width or of the chip's text: on a page 1280 wide, a chip 90 wide goes to x = 1280
    // - 90 - 16 = 1174. Raising it keeps it above the form side, which covers the same corner.
    if (!m_langChip)
        return;
    m_langChip->adjustSize();
    m_langChip->move(width() - m_langChip->width() - 16, 16);
    m_langChip->raise();
}

void DesktopAuthPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_brandPanel->setVisible(width() >= desktop_auth_page::kWideLayoutWidth);
    layoutChip();
}

void DesktopAuthPage::showEvent(QShowEvent *event)
{
    // The search for the scope, the connection to it and the first entry checks happen once. A
    // page that is hidden and shown again does not connect a second time, so a change of the scope
    // runs the handler once.
    if (!m_started) {
        m_started = true;
        m_scope = AppScope::maybeOf(this);
        if (m_scope) {
            connect(m_scope, &AppScope::changed, this, [this] {
                // The fixed texts go first, then the ones that depend on state, as in the
                // constructor. The entry checks run again on each change of the scope, because its
                // data may have arrived since.
                applyTexts();
                refresh();
                runEntryChecks();
            });
        }
        applyTexts();
        refresh();
        runEntryChecks();
    }
    m_brandPanel->setVisible(width() >= desktop_auth_page::kWideLayoutWidth);
    QWidget::showEvent(event);
    // The form side was given its content while it still had a widget's default size, so its scroll bars were
    // needed then; at its real size they are not, but the scroll area hides them in a queued call, which would
    // run only after the first frame had been painted with both bars and the content squeezed beside them (and
    // then painted again). Running the queued call now settles the bars before anything is painted.
    QCoreApplication::sendPostedEvents(m_formSide, QEvent::MetaCall);
}

// ---- alerts and modes -------------------------------------------------------------------------------------------

void DesktopAuthPage::setError(const QString &text)
{
    // A text that is only white space becomes empty, and refresh() then hides the alert. Setting
    // an error also removes a success message from an earlier step.
    m_errorMessage = ecmaTrim(text);
    m_successMessage.clear();
    refresh();
}

void DesktopAuthPage::setSuccess(const QString &text)
{
    m_successMessage = ecmaTrim(text);
    m_errorMessage.clear();
    refresh();
}

void DesktopAuthPage::clearAlerts()
{
    // Runs on each change of a field's text, so it returns at once when there is nothing to remove
    // and spares a full refresh() per key press.
    if (m_errorMessage.isEmpty() && m_successMessage.isEmpty())
        return;
    m_errorMessage.clear();
    m_successMessage.clear();
    refresh();
}

void DesktopAuthPage::toast(const QString &text)
{
    AppToast::show(this, text);
}

void DesktopAuthPage::switchMode(DesktopAuthMode mode)
{
    // The mode has to be set first: refresh() and the prefill both read it. Alerts belong to the
    // form being left and are dropped here, so a caller that wants a message on the new form must
    // set it after this call, as registerAccount() and resetPassword() do.
    m_mode = mode;
    if (ensureForm(mode))
        applyTexts();
    m_errorMessage.clear();
    m_successMessage.clear();
    refresh();
    if (mode == DesktopAuthMode::forgot)
        prefillForgotPhoneIfNeeded();
}

// ---- entry checks -----------------------------------------------------------------------------------------------

void DesktopAuthPage::runEntryChecks()
{
    // These may run many times, at the first show and on every change of the scope, so each keeps
    // itself from repeating: by the last message shown, by a phone field that is already filled,
    // by a flag for the focus, and by testing again whether a redirect applies.
    maybeShowSessionExpiredMessage();
    prefillForgotPhoneIfNeeded();
    scheduleInitialFocus();
    redirectIfAlreadyLoggedIn();
}

void DesktopAuthPage::maybeShowSessionExpiredMessage()
{
    const QVariantMap &arguments = m_options.routeArguments;
    if (arguments.isEmpty())
        return;
    // Route arguments may carry the mark as a real boolean or as the text "true"; both mean that
    // the user has already seen the message. Other values, or none, let the message through.
    const QVariant acknowledged = arguments.value(QStringLiteral("sessionExpiredAcknowledged"));
    if ((acknowledged.typeId() == QMetaType::Bool && acknowledged.toBool())
        || acknowledged.toString() == QLatin1String("true"))
        return;
    const QString message = ecmaTrim(arguments.value(QStringLiteral("sessionExpiredMessage")).toString());
    // The message stays in the arguments for the page's whole life, so the last one shown is
    // remembered. Otherwise a language switch would raise the same alert and toast again.
    if (message.isEmpty() || message == m_lastSessionExpiredMessage)
        return;
    m_lastSessionExpiredMessage = message;
    // Waits for the next turn of the event loop, when the other entry checks are done. Shown at
    // once, the alert could be wiped by the phone prefill, whose setText() reaches clearAlerts().
    // The page is the timer's context, so nothing runs if it is destroyed first.
    QTimer::singleShot(0, this, [this, message] {
        setError(message);
        toast(message);
    });
}

void DesktopAuthPage::prefillForgotPhoneIfNeeded()
{
    // A number that is already there, typed or filled in earlier, is not overwritten.
    if (m_mode != DesktopAuthMode::forgot || !m_forgotForm || !ecmaTrim(m_forgotPhone->text()).isEmpty())
        return;
    const QString bound = boundPhone();
    if (!bound.isEmpty())
        m_forgotPhone->setText(bound);
    refresh();
}

void DesktopAuthPage::scheduleInitialFocus()
{
    // The focus is claimed once per page. Repeating it on a later change of the scope would pull
    // the cursor out of the field in which the user is typing.
    if (m_initialFocusScheduled || m_mode != DesktopAuthMode::login)
        return;
    m_initialFocusScheduled = true;
    const auto claim = [this] {
        // Tested when the timer fires and not when it is set, since the user may have switched to
        // another form in between.
        if (m_mode == DesktopAuthMode::login && m_loginForm && m_loginPhone->isVisible() && m_loginPhone->isEnabled())
            m_loginPhone->setFocus(Qt::OtherFocusReason);
    };
    QTimer::singleShot(0, this, [this, claim] {
        claim();
        // The second claim comes one turn later, so it also holds against a focus change that was
        // queued during the first.
        QTimer::singleShot(0, this, claim);
    });
}

void DesktopAuthPage::redirectIfAlreadyLoggedIn()
{
    const auto applies = [this] {
        // Password pages are exempt in three ways: by the mode the page was opened in, by the mode
        // it shows now and by the route's name. A signed-in user opens this page to change the
        // password, and a redirect would take them away from it.
        return AppStorage::isLoggedIn() && m_initialMode != DesktopAuthMode::forgot && m_mode != DesktopAuthMode::forgot
               && !m_options.routeName.contains(QLatin1String("forgot-password"));
    };
    if (!applies())
        return;
    // Replacing the stack can remove this page, which must not happen inside the showEvent() or
    // signal handler that led here. The condition is tested again because the mode or the session
    // may have changed before the timer fires.
    QTimer::singleShot(0, this, [this, applies] {
        if (applies() && m_options.navigation.replaceStack)
            m_options.navigation.replaceStack(desktop_auth_page::homeRoute);
    });
}

bool DesktopAuthPage::isLoggedInChangePassword() const
{
    // Worked out on each call and not stored, so it follows a change of the mode or of the
    // session. Refresh, the back button and the reset all use it to tell a password change by a
    // signed-in user from a forgotten password.
    return m_mode == DesktopAuthMode::forgot && AppStorage::isLoggedIn();
}

QString DesktopAuthPage::boundPhone()
{
    const boost::json::object user = AppStorage::userInfo().value_or(boost::json::object());
    // The first of the three that holds a valid account phone wins. With an unusable "phone" and a
    // valid "mobile", the result is the mobile number; with none valid, or no stored user, it is
    // empty.
    for (const char *k : {"phone", "mobile", "tel"}) {
        const QString text = ecmaTrim(valueText(user.if_contains(k)));
        if (isAccountPhone(text))
            return text;
    }
    return {};
}

// ---- login ------------------------------------------------------------------------------------------------------

QString DesktopAuthPage::normalizeLoginErrorMessage(const QString &raw, const QString &accountOrPasswordWrong)
{
    // Removes the exception's name and optional status code from the front: both "ApiException
    // (400): 密码错误" and "ApiException: 密码错误" leave "密码错误". The pattern is anchored to the start, so
    // the same words further inside a message remain.
    static const QRegularExpression prefix = ecmaRegex(QStringLiteral("^ApiException(?:\\s*\\(\\d+\\))?:\\s*"));
    QString text = ecmaTrim(raw);
    text.remove(prefix);
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("unsupported operation")) || lower.contains(QLatin1String("platform._"))
        || lower.contains(QLatin1String("platform_")) || text.contains(QLatin1String("Null check operator"))
        || text.contains(QLatin1String("TypeError")))
        return QStringLiteral("网页端异常，请强制刷新页面后重试");
    // These sentences already say what happened and pass unchanged. The test comes before the
    // general clean-up below, which could replace them with the fallback.
    if (text.contains(QStringLiteral("本地保存失败")) || text.contains(QStringLiteral("登录返回数据不完整"))
        || text.contains(QStringLiteral("网页端异常")))
        return text;
    // An unknown account and a wrong password end in the same sentence, so the alert does not tell
    // which of the two it was. An empty message gets that sentence too.
    if (text.isEmpty() || text.contains(QStringLiteral("账号不存在")) || text.contains(QStringLiteral("用户不存在"))
        || text.contains(QStringLiteral("密码错误")))
        return accountOrPasswordWrong;
    return sanitizeUserFacingMessage(text, accountOrPasswordWrong);
}

QCoro::Task<void> DesktopAuthPage::login()
{
    if (m_loggingIn)
        co_return;
    // The button can be clicked with any text in the fields, so the input is checked in full here
    // whatever the validator allowed. The first failing check ends the attempt with its own
    // message. The password's length is measured after normalising, on the text that is really
    // sent.
    const QString phone = ecmaTrim(m_loginPhone->text());
    const QString password = normalizeAccountPassword(m_loginPassword->text());
    if (phone.isEmpty()) {
        setError(key(QStringLiteral("loginPage.validation.phoneRequired"), QStringLiteral("请输入手机号")));
        co_return;
    }
    if (!isAccountPhone(phone)) {
        setError(key(QStringLiteral("loginPage.validation.phoneInvalid"), QStringLiteral("请输入正确的手机号")));
        co_return;
    }
    if (password.isEmpty()) {
        setError(key(QStringLiteral("loginPage.validation.passwordRequired"), QStringLiteral("请输入密码")));
        co_return;
    }
    if (password.size() < accountPasswordMinLength) {
        setError(key(QStringLiteral("loginPage.validation.passwordTooShort"), QStringLiteral("密码长度不能少于6位")));
        co_return;
    }
    // Raised before the first wait, so that a second click or Enter handled during the request
    // meets the guard at the top. refresh() disables the button in the same step.
    m_loggingIn = true;
    m_errorMessage.clear();
    m_successMessage.clear();
    refresh();

    // The page can be destroyed while the request runs, and the coroutine goes on regardless. The
    // QPointer turns null in that case; it has to be tested after each wait and before any member
    // is touched.
    QPointer<DesktopAuthPage> self(this);
    const AuthResult result = co_await m_authService->loginByPassword(phone, password);
    if (!self)
        co_return;

    if (!result.success) {
        // Lowered before setError(), whose refresh() then enables the button again for the next
        // attempt.
        m_loggingIn = false;
        const QString wrong = key(QStringLiteral("loginPage.toast.accountOrPasswordWrong"), QStringLiteral("账号或密码不对"));
        setError(normalizeLoginErrorMessage(result.message.isEmpty() ? wrong : result.message, wrong));
        co_return;
    }

    // Have the first inventory page in the API client's cache when the inventory workbench opens.
    startDetached(warmInventoryPage(m_scope ? m_scope->inventoryService() : nullptr),
                  QStringLiteral("inventory warm-up"));
    // The screen is gone once the stack is replaced: keep what is needed afterwards.
    const DesktopAuthNavigation navigation = m_options.navigation;
    m_loggingIn = false;
    refresh();

    QString target;
    // The callable is copied into the coroutine, so it and whatever it captures stay alive while
    // its own task is suspended, even if the page and its options are destroyed meanwhile.
    if (const auto consume = m_options.consumePendingQuickRoute)
        target = co_await consume();
    if (!self)
        co_return;
    // No pending route means the home page. In that case the stack is replaced and nothing is
    // pushed; with "/pages/inventory/inventory" pending, home becomes the base and the inventory
    // page is pushed on top, so closing it leads back to home.
    if (target.trimmed().isEmpty())
        target = desktop_auth_page::homeRoute;
    // From here on just the local copies are used, because this call can destroy the page.
    if (navigation.replaceStack)
        navigation.replaceStack(desktop_auth_page::homeRoute);
    // The quick action opens over the main window, after the replacement has removed this screen.
    if (target != desktop_auth_page::homeRoute && navigation.push)
        navigation.push(target);
}

QCoro::Task<void> DesktopAuthPage::warmInventoryPage(InventoryService *service)
{
    // This task is started detached and can outlive the page, so it must not touch any member. The
    // service is watched through a QPointer created before the first wait and checked again after
    // it; a null service, as passed when there is no scope, ends the task there.
    const QPointer<InventoryService> inventory(service);
    AuthResolveOptions options;
    options.requireStoreId = true;
    // Lets the lookup be tried up to six times, 280 ms apart, since the store may not be known at
    // the moment the sign-in returns. Without both a user and a store there is nothing to ask for.
    options.maxAttempts = 6;
    options.retryDelay = std::chrono::milliseconds(280);
    const ResolvedAuthContext auth = co_await AuthContextResolver::resolve(options);
    if (!inventory || auth.userId.isEmpty() || auth.storeId.isEmpty())
        co_return;
    // A failure is logged and goes no further: the sign-in has already succeeded and does not
    // depend on this request.
    try {
        // The answer is not used; the request only fills the read cache. The client's own time limit ends it.
        co_await inventory->fetchInventory(1, 20, QStringLiteral("available"), auth.storeId, auth.userId);
    } catch (...) {
        qCInfo(lcDesktopAuth) << "inventory warm-up failed";
    }
}

void DesktopAuthPage::returnHome()
{
    if (m_options.navigation.replaceStack)
        m_options.navigation.replaceStack(desktop_auth_page::homeRoute);
}

// ---- registration -----------------------------------------------------------------------------------------------

int DesktopAuthPage::regSmsCountdown() const
{
    return m_regSmsCountdown->remaining();
}

int DesktopAuthPage::forgotSmsCountdown() const
{
    return m_forgotSmsCountdown->remaining();
}

QCoro::Task<void> DesktopAuthPage::sendRegisterSms()
{
    const QString phone = ecmaTrim(m_regPhone->text());
    if (!isAccountPhone(phone)) {
        setError(QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    // The number is checked before this guard, so a wrong number is reported even while a request
    // is under way. The guard itself stops a second code from being requested until the first
    // answer is in.
    if (m_sendingRegSms)
        co_return;
    m_sendingRegSms = true;
    refresh();
    QPointer<DesktopAuthPage> self(this);
    // The exception is carried out of the handler, so that the page is checked once for both
    // outcomes and before any member is used.
    std::exception_ptr failure;
    boost::json::object reply;
    try {
        reply = co_await m_authService->sendSmsCode(phone, QStringLiteral("register"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_sendingRegSms = false;
    if (failure) {
        setError(userFacingActionErrorMessage(failure, QStringLiteral("发送验证码")));
        co_return;
    }
    const bool ok = isExplicitSuccess(reply);
    QString text = reply.contains("message") ? valueText(reply.if_contains("message")) : QString();
    // The service's own message takes precedence; these sentences fill in only when the reply has
    // no "message" at all.
    if (!reply.contains("message"))
        text = ok ? QStringLiteral("验证码已发送") : QStringLiteral("验证码发送失败");
    if (ok) {
        setSuccess(text);
        // The countdown starts only after a confirmed success. A refused or failed request leaves
        // the button enabled, and the user can try again at once.
        m_regSmsCountdown->start(kSmsLockSeconds);
    } else {
        setError(text);
    }
}

QCoro::Task<void> DesktopAuthPage::registerAccount()
{
    if (m_registering)
        co_return;
    const QString phone = ecmaTrim(m_regPhone->text());
    const QString code = ecmaTrim(m_regSmsCode->text());
    const QString ownerName = ecmaTrim(m_regOwnerName->text());
    const QString storeName = ecmaTrim(m_regStoreName->text());
    const QString password = normalizeAccountPassword(m_regPassword->text());
    const QString confirm = normalizeAccountPassword(m_regConfirm->text());
    QString problem;
    // The first broken rule gives the message, in the order of this chain: with a valid phone, the
    // code "123" and a name of one character, the code is reported. The store name is optional and
    // has just an upper limit, so an empty one and one of 100 characters pass while 101 is
    // refused.
    if (!isAccountPhone(phone))
        problem = QStringLiteral("请输入正确的手机号");
    else if (code.size() < 4)
        problem = QStringLiteral("请输入验证码");
    else if (ownerName.size() < 2)
        problem = QStringLiteral("店主名称至少2个字符");
    else if (storeName.size() > 100)
        problem = QStringLiteral("门店名称不能超过100个字符");
    else if (password.size() < accountPasswordMinLength)
        problem = QStringLiteral("密码至少6位");
    else if (confirm.isEmpty())
        problem = QStringLiteral("请确认密码");
    else if (password != confirm)
        problem = QStringLiteral("两次密码输入不一致");
    if (!problem.isEmpty()) {
        setError(problem);
        co_return;
    }
    // Set before the request starts, so another submit from the button or from Enter in the last
    // field returns at the top.
    m_registering = true;
    m_errorMessage.clear();
    m_successMessage.clear();
    refresh();

    QPointer<DesktopAuthPage> self(this);
    const AuthResult result =
        co_await m_authService->registerAccount(phone, code, ownerName, password, confirm, storeName);
    if (!self)
        co_return;
    // Reset ahead of the result check, so that the button works again after success and failure
    // alike.
    m_registering = false;
    refresh();
    if (!result.success) {
        setError(result.message.isEmpty() ? QStringLiteral("注册失败") : result.message);
        co_return;
    }
    setSuccess(result.message.isEmpty() ? QStringLiteral("注册成功") : result.message);
    // Two kinds of success: with a token the user is signed in already and goes straight to the
    // home page; without one they have to sign in themselves.
    if (!ecmaTrim(result.token).isEmpty()) {
        // The new owner's session is already stored.
        if (m_options.navigation.replaceStack)
            m_options.navigation.replaceStack(desktop_auth_page::homeRoute);
        co_return;
    }
    switchMode(DesktopAuthMode::login);
    // Set a second time because switchMode() has just cleared both alerts. The fallback sentence
    // here also tells the user to sign in.
    setSuccess(result.message.isEmpty() ? QStringLiteral("注册成功，请登录") : result.message);
}

// ---- password reset ---------------------------------------------------------------------------------------------

QCoro::Task<void> DesktopAuthPage::sendForgotSms()
{
    const QString phone = ecmaTrim(m_forgotPhone->text());
    if (!isAccountPhone(phone)) {
        setError(QStringLiteral("请输入正确的手机号"));
        co_return;
    }
    // The account type is empty until the user has chosen one or an earlier request has settled
    // it. Sending again for an unchanged number reuses that type.
    co_await requestForgotSms(phone, m_forgotAccountType);
}

QCoro::Task<void> DesktopAuthPage::requestForgotSms(QString phone, QString accountType)
{
    // Both parameters are taken by value, so the coroutine holds its own copies. The phone field
    // or the member behind the account type may change during the wait without affecting this
    // request.
    if (m_sendingForgotSms)
        co_return;
    m_sendingForgotSms = true;
    refresh();
    QPointer<DesktopAuthPage> self(this);
    const ResetSmsOutcome outcome = co_await requestResetSms(*m_authService, phone, accountType);
    if (!self)
        co_return;
    // Must be lowered before the switch: the branch that asks for the account type calls this
    // method again, and with the flag still up that call would return at its first test without
    // sending anything.
    m_sendingForgotSms = false;
    switch (outcome.kind) {
    case ResetSmsOutcome::Kind::failed:
    case ResetSmsOutcome::Kind::refused:
        setError(outcome.message);
        co_return;
    case ResetSmsOutcome::Kind::askAccountType: {
        // Which of the two accounts bound to this number is meant: ask, then send again with the answer.
        refresh();
        const QString chosen = co_await chooseAccountType();
        // Dismissing the question ends the request quietly: no alert is set, the stored account
        // type stays as it was and the send button is ready for another try.
        if (!self || chosen.isEmpty())
            co_return;
        m_forgotAccountType = chosen;
        // Runs the whole method again with the chosen type. Should the service ask once more, the
        // user gets the question again, so each further round needs an answer and dismissing it
        // ends the chain.
        co_await requestForgotSms(phone, chosen);
        co_return;
    }
    case ResetSmsOutcome::Kind::sent:
        break;
    }
    // Remembers the type for which the code was sent. resetPassword() passes the same one along,
    // so the new password applies to the account that the code belongs to.
    m_forgotAccountType = outcome.accountType;
    setSuccess(outcome.message);
    m_forgotSmsCountdown->start(kSmsLockSeconds);
}

QCoro::Task<QString> DesktopAuthPage::chooseAccountType()
{
    co_return co_await askAccountType(this, QStringLiteral("该手机号同时绑定多个账号，请选择要找回的账号"));
}

QCoro::Task<void> DesktopAuthPage::resetPassword()
{
    if (m_resettingPassword)
        co_return;
    const QString phone = ecmaTrim(m_forgotPhone->text());
    const QString code = ecmaTrim(m_forgotSmsCode->text());
    // The same rule as the sign-in: a password set here must be usable there.
    const QString newPassword = normalizeAccountPassword(m_forgotNewPassword->text());
    const QString confirm = normalizeAccountPassword(m_forgotConfirm->text());
    const QString problem = passwordResetProblem(phone, code, newPassword, confirm);
    if (!problem.isEmpty()) {
        setError(problem);
        co_return;
    }
    // Taken before the request, because the session or the mode may change while it runs. The
    // steps after a success then fit the way the reset was begun.
    const bool changePassword = isLoggedInChangePassword();
    m_resettingPassword = true;
    m_errorMessage.clear();
    m_successMessage.clear();
    refresh();

    QPointer<DesktopAuthPage> self(this);
    std::exception_ptr failure;
    boost::json::object reply;
    try {
        reply = co_await m_authService->resetPassword(phone, code, newPassword, confirm, m_forgotAccountType);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Past the page check, so members may be used again. It is lowered ahead of the three possible
    // ends, because both error paths and the success path redraw the button from this flag.
    m_resettingPassword = false;
    if (failure) {
        setError(userFacingActionErrorMessage(failure, QStringLiteral("重置密码")));
        co_return;
    }
    // A reply without an error is not enough: it has to state success. Otherwise its message is
    // shown, or the general sentence if it has none, and the form stays open with its input.
    if (!isExplicitSuccess(reply)) {
        setError(reply.contains("message") ? valueText(reply.if_contains("message")) : QStringLiteral("重置失败"));
        co_return;
    }
    refresh();
    // A signed-in user came here from another page, so the news goes into a toast and the page
    // closes. An alert would vanish together with the page.
    if (changePassword) {
        toast(QStringLiteral("密码已修改成功"));
        if (m_options.navigation.close)
            m_options.navigation.close();
        co_return;
    }
    // The switch comes first because it clears both alerts; the success message set after it then
    // stands above the sign-in form.
    switchMode(DesktopAuthMode::login);
    const QString done = QStringLiteral("密码已重置，请使用新密码登录");
    setSuccess(done);
    toast(done);
}
