/*
 * Turns a warranty lookup reply into a list of labelled rows and draws that list as a poster that
 * can be saved as a PNG. Rows come from the reply's formatted text first; the structured fields
 * then add only labels the text did not give, and a last filter removes what the header already
 * shows. The page runs this whole path again from the stored reply at construction and on every
 * callback of the scope binding, replacing the poster widget each time. Saving captures the
 * current poster, writes it to a temporary file and hands the path to the share service, while a
 * flag turns away a second save until the first has ended.
 */
#include "features/imei/presentation/warranty_query_page.h"

#include "core/images/widget_capture.h"
#include "core/localization/language_controller.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/share/share_media_service.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "features/imei/data/warranty_result_mapper.h"

#include <QDateTime>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QVBoxLayout>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {
namespace warranty_query_page {

// Used both as the fixed width of the label cell and as the base for where a long label is cut, so
// the two stay in step.
constexpr int labelColumnWidth = 122;

// Keeps the ends of a token and puts five stars between them, however many characters that hides.
// Up to 8 characters come back unchanged, 9 to 11 keep the first 4 and the last 1, and 12 or more
// keep 5 at each end: "ABCDEFGH123" becomes "ABCD*****3", and "350000123456789" becomes
// "35000*****56789".
QString maskToken(const QString &token)
{
    const int n = int(token.size());
    if (n <= 8)
        return token;
    if (n <= 11)
        return token.left(4) + QStringLiteral("*****") + token.right(1);
    return token.left(5) + QStringLiteral("*****") + token.right(5);
}

// Expects a key that warrantyNormalizeResultLabel has already produced, not the label as
// displayed.
bool isLockKey(const QString &key)
{
    return key == QLatin1String("activationLock") || key == QLatin1String("mdmLock") || key == QLatin1String("simLock");
}

// Decides from the label alone whether a value gets masked. Lower-casing and removing white space
// first lets "S N" or "Imei 2" match like "sn" and "imei2".
bool isSensitiveLabel(const QString &label)
{
    QString compact = label.toLower();
    compact.remove(QRegularExpression(QStringLiteral("\\s+")));
    return compact.contains(QLatin1String("imei")) || compact.contains(QStringLiteral("序列号"))
           || compact.contains(QLatin1String("sn"));
}

// Maps a heading with extra words around it to one fixed title. The tests run in order, so a line
// holding both "设备信息" and "查询结果" counts as the first. A line that fits none comes back unchanged,
// which isSectionLine relies on.
QString sectionTitleFor(const QString &line)
{
    if (line.contains(QStringLiteral("设备信息")))
        return QStringLiteral("设备信息");
    if (line.contains(QStringLiteral("查询结果")))
        return QStringLiteral("查询结果");
    if (line.contains(QStringLiteral("设备状态")))
        return QStringLiteral("设备状态");
    if (line.contains(QLatin1String("applecare"), Qt::CaseInsensitive))
        return QStringLiteral("AppleCare");
    if (line.contains(QStringLiteral("增值服务")))
        return QStringLiteral("设备增值服务");
    return line;
}

// A line is a heading when its mapped title is in this list. Each title maps to itself, so a title
// added to sectionTitleFor has to be added here too, or its lines end up as notes.
bool isSectionLine(const QString &line)
{
    static const QStringList titles = {QStringLiteral("设备信息"), QStringLiteral("查询结果"), QStringLiteral("设备状态"),
                                       QStringLiteral("AppleCare"), QStringLiteral("设备增值服务")};
    return titles.contains(sectionTitleFor(line));
}

// True for a common ideograph or an ASCII letter or digit. The ASCII bound is needed because
// isLetterOrNumber also accepts letters and digits of other scripts, such as full-width ones.
bool isKeptLeadingChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FA5) || (u < 0x80 && (c.isLetterOrNumber()));
}

// Drops everything before the first kept character, so "- 型号: X" becomes "型号: X". A line of icons
// or punctuation alone ends up empty, which the parser skips.
QString cleanLine(const QString &line)
{
    int start = 0;
    // Leading icons may be surrogate pairs: both halves are neither ideographs nor ASCII, so both go.
    while (start < line.size() && !isKeptLeadingChar(line.at(start)))
        ++start;
    QString text = line.mid(start).trimmed();
    // The icons the outside services put into their lines (check mark, phone, clipboard, memo, gem, question mark),
    // written as escapes: no source file holds such characters.
    for (const QString &icon : {QStringLiteral("\u2705"), QStringLiteral("\U0001F4F1"), QStringLiteral("\U0001F4CB"),
                                QStringLiteral("\U0001F4DD"), QStringLiteral("\U0001F48E"), QStringLiteral("\u2753")})
        text.remove(icon);
    // A check mark inside the text becomes a root sign; one at the start of the line is already
    // gone by now.
    text.replace(QStringLiteral("\u2713"), QStringLiteral("\u221A"));
    // Trimmed a second time because removing an icon at the end can leave the space that stood
    // before it.
    return text.trimmed();
}

// The position of the first ":" or "：" after the first character, or -1.
int fieldColon(const QString &line)
{
    // Only the first colon splits label from value, so "查询时间: 10:30" keeps "10:30" whole. Starting
    // at 1 means a hit always leaves at least one character for the label, and callers can test
    // for a result above 0.
    for (int i = 1; i < line.size(); ++i)
        if (line.at(i) == u':' || line.at(i) == u'：')
            return i;
    return -1;
}

// Compares normalized keys rather than the visible words, so two spellings that normalize to the
// same key count as one field. Sections and notes are left out, since their text is no field
// label.
bool containsFieldLabel(const QList<WarrantyPosterRow> &rows, const QString &label)
{
    const QString key = warrantyNormalizeResultLabel(label);
    for (const WarrantyPosterRow &row : rows)
        if (!row.isSection && !row.isNote && warrantyNormalizeResultLabel(row.label) == key)
            return true;
    return false;
}

// Adds a field only when it has a value and no earlier row carries the same key. The first row
// wins, so the order of calls decides which source is shown.
void appendField(QList<WarrantyPosterRow> &rows, const QString &label, const QString &value)
{
    if (value.trimmed().isEmpty() || containsFieldLabel(rows, label))
        return;
    rows.append({label, WarrantyPoster::displayValueFor(label, value)});
}

QLabel *textLabel(const QString &text, const QString &style, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(style);
    // Wrapping lets long values grow downwards in the narrow poster instead of widening it.
    label->setWordWrap(true);
    return label;
}

// A label with inner spacing that its wrapped height accounts for (style sheet padding is not).
QLabel *cellLabel(const QString &text, const QString &style, int horizontal = 10, int vertical = 8)
{
    QLabel *label = textLabel(text, style);
    label->setContentsMargins(horizontal, vertical, horizontal, vertical);
    return label;
}

// One row of the table: a full-width cell (section or note) or the label and value cells, with a thin line below.
QFrame *tableRow(QWidget *first, QWidget *second = nullptr)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("warrantyRow"));
    // The selector names the row itself, so the labels inside do not take on the border as well.
    row->setStyleSheet(QStringLiteral("#warrantyRow { border: none; border-bottom: 1px solid #E5E7EB; }"));
    auto *layout = new QHBoxLayout(row);
    // Leaves 1 px below the cells, as wide as the border line, so their filled backgrounds stay
    // off it.
    layout->setContentsMargins(0, 0, 0, 1);
    layout->setSpacing(0);
    // A lone cell takes the full width; with a second cell the first keeps its own width and the
    // second gets the rest.
    layout->addWidget(first, second ? 0 : 1);
    if (second)
        layout->addWidget(second, 1);
    return row;
}

// A field row: the bold grey label cell (two lines at most, cut with an ellipsis) beside the value cell.
QWidget *fieldRowWidget(const QString &label, const QString &value)
{
    const QFontMetrics metrics(QFont{});
    // The 20 px are cellLabel's default side margins, 10 on each side. That leaves 122 - 20 = 102
    // px for a line of text, so a label is cut once it measures more than 204 px, the length of
    // two lines.
    const int room = labelColumnWidth - 20;
    QString shown = label;
    if (metrics.horizontalAdvance(label) > 2 * room)
        shown = metrics.elidedText(label, Qt::ElideRight, 2 * room);
    auto *name = cellLabel(shown, QStringLiteral("background: #F5F6F8; color: #1F2937; font-weight: 700;"));
    name->setFixedWidth(labelColumnWidth);
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *text = cellLabel(value, QStringLiteral("background: white; color: #111827;"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return tableRow(name, text);
}

} // namespace warranty_query_page
} // namespace

// ---- the reading ----------------------------------------------------------------------------------------------

QString WarrantyPoster::maskIdentifier(const QString &text)
{
    // Text that already holds a star is taken as masked and only trimmed; masking it again could
    // cut into the parts that were left visible.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'*'))
        return trimmed;
    // White space is removed for this first test, so a number written in groups is masked as one
    // token and not group by group.
    QString compact = trimmed;
    compact.remove(QRegularExpression(QStringLiteral("\\s+")));
    static const QRegularExpression whole(QStringLiteral("^[A-Za-z0-9]{8,}$"));
    if (whole.match(compact).hasMatch())
        return warranty_query_page::maskToken(compact);
    // Mixed text keeps its wording, and each run of 8 or more letters or digits is masked in
    // place. "123456789 / 12" becomes "1234*****9 / 12": the first run has 9 characters, the
    // second is too short to match.
    static const QRegularExpression run(QStringLiteral("[A-Za-z0-9]{8,}"));
    QString out;
    qsizetype last = 0;
    for (auto it = run.globalMatch(trimmed); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Copies the text between the previous match and this one; the return line adds what
        // follows the last match.
        out += trimmed.mid(last, match.capturedStart() - last);
        out += warranty_query_page::maskToken(match.captured());
        last = match.capturedEnd();
    }
    return out + trimmed.mid(last);
}

// The one place where a raw value becomes display text, used for rows from the formatted text and
// from the structured fields alike, so both sources show a value in the same form.
QString WarrantyPoster::displayValueFor(const QString &label, const QString &value)
{
    const QString trimmed = value.trimmed();
    if (warranty_query_page::isLockKey(warrantyNormalizeResultLabel(label))) {
        // The status reader takes a pointer to a JSON value, so the text is wrapped in a local
        // that lives through the call. When the reader gives no status, the trimmed text is shown
        // as it came.
        const json::value text = toJsonString(trimmed);
        return warrantyLockStatusText(&text).value_or(trimmed);
    }
    return warranty_query_page::isSensitiveLabel(label) ? maskIdentifier(trimmed) : trimmed;
}

// Reads the text line by line into fields, sections and notes, in their original order. Blank
// lines and the bare success message are skipped.
QList<WarrantyPosterRow> WarrantyPoster::parseFormattedRows(const QString &formatted)
{
    QList<WarrantyPosterRow> rows;
    // The title of the last section row, cleared by each field or note row added after it. A
    // heading repeated with nothing shown in between therefore appears once, while the same
    // heading further down appears again.
    QString lastSection;
    for (const QString &raw : formatted.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        const QString line = warranty_query_page::cleanLine(raw);
        if (line.isEmpty() || line == QStringLiteral("查询成功"))
            continue;
        // The colon test comes before the section test. "AppleCare: 有效" is thus a field with the
        // value "有效", while "AppleCare" alone is a heading.
        if (const int colon = warranty_query_page::fieldColon(line); colon > 0) {
            const QString label = line.left(colon).trimmed();
            const QString key = warrantyNormalizeResultLabel(label);
            // Query type and serial lines make no row, and they leave lastSection alone because
            // nothing was shown under the heading.
            if (key != QLatin1String("queryType") && key != QLatin1String("serial")) {
                rows.append({label, displayValueFor(label, line.mid(colon + 1).trimmed())});
                lastSection.clear();
            }
            continue;
        }
        if (warranty_query_page::isSectionLine(line)) {
            const QString title = warranty_query_page::sectionTitleFor(line);
            // The device information heading is dropped, so the fields below it follow straight on
            // from the rows before.
            if (title != QStringLiteral("设备信息") && title != lastSection) {
                rows.append({title, {}, true, false});
                lastSection = title;
            }
            continue;
        }
        // Neither a field nor a known heading: the whole line is kept as a note across the full
        // width.
        rows.append({line, {}, false, true});
        lastSection.clear();
    }
    return rows;
}

// The rows of the formatted text come first and keep their order; the structured fields follow in
// the order of the calls below, each only if its key is not there yet. With an empty text the
// table consists of these fields alone.
QList<WarrantyPosterRow> WarrantyPoster::posterRows(const json::object &data, const QString &formatted)
{
    using warranty_query_page::appendField;
    QList<WarrantyPosterRow> rows = parseFormattedRows(formatted);
    // Wraps warrantyReadField so that the calls below can list alternative key names for one value
    // as plain literals.
    const auto field = [&data](std::initializer_list<const char *> keys) {
        QStringList list;
        for (const char *key : keys)
            list << QString::fromLatin1(key);
        return warrantyReadField(data, list);
    };
    appendField(rows, QStringLiteral("IMEI"), field({"imei", "imei1"}));
    appendField(rows, QStringLiteral("IMEI2"), field({"imei2"}));
    appendField(rows, QStringLiteral("型号"), field({"model", "name"}));
    appendField(rows, QStringLiteral("容量"), field({"capacity", "storage"}));
    appendField(rows, QStringLiteral("颜色"), field({"color"}));
    appendField(rows, QStringLiteral("机器状态"), field({"status"}));
    appendField(rows, QStringLiteral("机器类型"), field({"device_type"}));
    appendField(rows, QStringLiteral("保修状态"), field({"warranty_status"}));
    appendField(rows, QStringLiteral("激活日期"), field({"activation_date", "purchase_date"}));
    appendField(rows, QStringLiteral("保修结束日期"), field({"warranty_date"}));
    appendField(rows, QStringLiteral("保修剩余天数"), field({"daysleft", "warranty_days_remaining"}));
    appendField(rows, QStringLiteral("首次开机"), field({"first_boot_date"}));
    appendField(rows, QStringLiteral("最近激活"), field({"last_activation_date"}));
    appendField(rows, QStringLiteral("最近恢复"), field({"last_restore_date"}));
    appendField(rows, QStringLiteral("版本/地区"), field({"region", "country"}));
    appendField(rows, QStringLiteral("运营商"), field({"carrier"}));
    appendField(rows, QStringLiteral("销售人"), field({"sold_by"}));
    appendField(rows, QStringLiteral("系统版本"), field({"ios_version"}));
    // The three lock values come from readers of their own instead of the field helper, then pass
    // through the same duplicate check and status wording as the other rows.
    appendField(rows, QStringLiteral("激活锁"), warrantyReadActivationLock(data));
    appendField(rows, QStringLiteral("监管锁"), warrantyReadMdmLock(data));
    appendField(rows, QStringLiteral("网络锁"), warrantyReadSimLock(data));
    appendField(rows, QStringLiteral("AppleCare"), field({"apple_care"}));
    appendField(rows, QStringLiteral("查询时间"), warrantyReadQueryTime(data));
    return rows;
}

// Filters the rows for display. headerShowsModel is true when the summary strip has a model line,
// and is passed on so that the redundancy test can take it into account. Notes are always kept.
QList<WarrantyPosterRow> WarrantyPoster::shownRows(const QList<WarrantyPosterRow> &rows, bool headerShowsModel)
{
    QList<WarrantyPosterRow> shown;
    for (const WarrantyPosterRow &row : rows) {
        if (row.isSection) {
            // parseFormattedRows already leaves this heading out; the test here covers rows that
            // were put together in another way.
            if (warranty_query_page::sectionTitleFor(row.label) != QStringLiteral("设备信息"))
                shown.append(row);
        } else if (row.isNote || !warrantyIsRedundantResultLabel(row.label, headerShowsModel)) {
            shown.append(row);
        }
    }
    return shown;
}

// ---- the page -------------------------------------------------------------------------------------------------

WarrantyQueryResultPage::WarrantyQueryResultPage(json::object result, QString brandName, QString identifier, QWidget *parent)
    : QWidget(parent)
    , m_result(std::move(result))
    , m_brandName(std::move(brandName))
    , m_identifier(std::move(identifier))
    , m_share(std::make_unique<StubShareMediaService>())
{
    setObjectName(QStringLiteral("warrantyQueryResultPage"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, so
    // the gradient would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#warrantyQueryResultPage { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                 " stop:0 #FFF6C7, stop:1 #EEF0F3); }"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *title = new QLabel(this);
    title->setObjectName(QStringLiteral("warrantyTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFixedHeight(48);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 700; color: #111827;"));
    outer->addWidget(title);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("warrantyBody"));
    body->setStyleSheet(QStringLiteral("#warrantyBody { background: transparent; }"));
    m_column = new QVBoxLayout(body);
    // The bottom margin of 96 px lets the end of the poster scroll clear of the save button, which
    // covers the lowest 52 + 18 = 70 px of the page.
    m_column->setContentsMargins(16, 8, 16, 96);
    scroll->setWidget(body);
    // The viewport would otherwise fill itself with the palette colour and hide the page's
    // gradient.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    // Belongs to no layout: it floats over the scroll area and gets its place in resizeEvent.
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("warrantySave"));
    m_save->setFixedHeight(52);
    m_save->setCursor(Qt::PointingHandCursor);
    connect(m_save, &QPushButton::clicked, this, [this] { startDetached(savePoster(), QStringLiteral("warranty poster save")); });
    // Has to come after m_column and m_save are set, because rebuild() uses both.
    rebuild();
    // Texts follow the language of the window's scope, which the page reaches once it is placed.
    new AppScopeBinding(this, [this] { rebuild(); });
}

WarrantyQueryResultPage::~WarrantyQueryResultPage() = default;

QWidget *WarrantyQueryResultPage::poster() const
{
    return m_poster;
}

void WarrantyQueryResultPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps 18 px free at the sides and below: a page of 400 x 800 gives a button 364 px wide at x
    // 18, y 730. Raising it keeps it above the scroll area that it overlaps.
    m_save->setGeometry(18, height() - 52 - 18, width() - 36, 52);
    m_save->raise();
}

// Derives the button's enabled state, text and colour from m_saving, so it has to be called after
// each change of that flag. rebuild() calls it too, which renews the text after a change of
// language.
void WarrantyQueryResultPage::refreshSaveButton()
{
    m_save->setEnabled(!m_saving);
    m_save->setIcon(appIcon(QStringLiteral("gallery"), Qt::white));
    m_save->setText(AppScope::literal(this, m_saving ? QStringLiteral("保存中") : QStringLiteral("保存图片")));
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 26px;"
                                         " font-size: 16px; font-weight: 700; }")
                              .arg(m_saving ? QStringLiteral("#9CA3AF") : QStringLiteral("#111111")));
}

// Makes the poster anew from m_result instead of updating its parts, so it can be called any
// number of times and picks up the current language.
void WarrantyQueryResultPage::rebuild()
{
    using namespace warranty_query_page;
    const auto lit = [this](const QString &chinese) { return AppScope::literal(this, chinese); };
    if (auto *title = findChild<QLabel *>(QStringLiteral("warrantyTitle")))
        title->setText(lit(QStringLiteral("查询结果")));
    refreshSaveButton();

    const json::object data = warrantyResolveResultData(m_result);
    const QString formatted = warrantyFieldText(member(m_result, "formatted_message"));
    const QString model = warrantyReadField(data, {QStringLiteral("model"), QStringLiteral("name")});
    const QString capacity = warrantyReadField(data, {QStringLiteral("capacity"), QStringLiteral("storage")});
    const QString colour = warrantyReadField(data, {QStringLiteral("color")});
    // A model in the data gets its own line in the summary strip, hence the flag for leaving out
    // rows that would repeat it.
    m_rows = WarrantyPoster::shownRows(WarrantyPoster::posterRows(data, formatted), !model.isEmpty());

    // Deleting the old poster also takes it out of the column, so the insert at position 0 at the
    // end leaves exactly one.
    if (m_poster)
        delete m_poster;
    m_poster = new QFrame;
    m_poster->setObjectName(QStringLiteral("warrantyPoster"));
    m_poster->setStyleSheet(QStringLiteral("#warrantyPoster { border-radius: 24px; background: qlineargradient(x1:0, y1:0,"
                                           " x2:1, y2:1, stop:0 #FFE45C, stop:1 #FFC928); }"));
    auto *poster = new QVBoxLayout(m_poster);
    poster->setContentsMargins(18, 18, 18, 18);
    poster->setSpacing(10);

    // The brand name is shown as passed in, without translation; a blank one gives way to the
    // translated default heading.
    auto *heading = textLabel(m_brandName.trimmed().isEmpty() ? lit(QStringLiteral("保修查询结果")) : m_brandName,
                              QStringLiteral("font-size: 28px; font-weight: 900; color: #111111;"));
    heading->setAlignment(Qt::AlignCenter);
    poster->addWidget(heading);

    auto *pillRow = new QHBoxLayout;
    auto *pill = new QFrame;
    pill->setStyleSheet(QStringLiteral("QFrame { background: rgba(255,255,255,0.7); border-radius: 16px; }"));
    auto *pillLayout = new QHBoxLayout(pill);
    pillLayout->setContentsMargins(6, 4, 12, 4);
    auto *badge = new QLabel;
    badge->setFixedSize(24, 24);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: #111111; border-radius: 12px;"));
    badge->setPixmap(appIcon(QStringLiteral("check"), Qt::white).pixmap(14, 14));
    pillLayout->addWidget(badge);
    pillLayout->addWidget(textLabel(lit(QStringLiteral("Quindaroz 保修查询")),
                                    QStringLiteral("font-weight: 700; color: #111111; background: transparent;")));
    pillRow->addStretch();
    pillRow->addWidget(pill);
    pillRow->addStretch();
    poster->addLayout(pillRow);

    auto *caption = textLabel(lit(QStringLiteral("官方保修数据整理输出")), QStringLiteral("color: #3F3F46; font-size: 13px;"));
    caption->setAlignment(Qt::AlignCenter);
    poster->addWidget(caption);

    // The white card: the summary strip over the table.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("warrantyCard"));
    card->setStyleSheet(QStringLiteral("#warrantyCard { background: white; border-radius: 18px; }"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("warrantyStrip"));
    strip->setStyleSheet(QStringLiteral("#warrantyStrip { background: #F1F2F4; border-top-left-radius: 18px;"
                                        " border-top-right-radius: 18px; }"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(14, 14, 14, 14);
    stripLayout->setSpacing(14);
    auto *phone = new QLabel;
    phone->setFixedSize(122, 122);
    phone->setAlignment(Qt::AlignCenter);
    phone->setStyleSheet(QStringLiteral("background: white; border-radius: 12px;"));
    phone->setPixmap(appIcon(QStringLiteral("phone"), QColor(0x37, 0x41, 0x51)).pixmap(64, 64));
    stripLayout->addWidget(phone);
    auto *summary = new QVBoxLayout;
    summary->setSpacing(10);
    // Adds one line to the strip, or nothing for an empty value. The line is rich text for the
    // bold label, so label and value are escaped, or a "<" in the reply would be read as markup.
    // Passing both to a single arg() call also keeps a "%2" inside the label from being replaced.
    const auto summaryLine = [&](const QString &label, const QString &value) {
        if (value.isEmpty())
            return;
        auto *line = textLabel(QStringLiteral("<b>%1</b>: %2").arg(lit(label).toHtmlEscaped(), value.toHtmlEscaped()),
                               QStringLiteral("color: #111827; font-size: 14px; background: transparent;"));
        line->setObjectName(QStringLiteral("warrantySummaryLine"));
        line->setTextFormat(Qt::RichText);
        summary->addWidget(line);
    };
    summaryLine(QStringLiteral("型号"), model);
    summaryLine(QStringLiteral("序列号"), WarrantyPoster::maskIdentifier(m_identifier));
    summaryLine(QStringLiteral("容量"), capacity);
    summaryLine(QStringLiteral("颜色"), colour);
    if (model.isEmpty() && capacity.isEmpty() && colour.isEmpty())
        summaryLine(QStringLiteral("查询内容"), m_identifier.trimmed());
    // Takes up the spare height, so the lines stay together at the top beside the 122 px phone
    // tile.
    summary->addStretch();
    stripLayout->addLayout(summary, 1);
    cardLayout->addWidget(strip);

    auto *table = new QFrame;
    table->setObjectName(QStringLiteral("warrantyTable"));
    table->setStyleSheet(QStringLiteral("#warrantyTable { border: 1px solid #E5E7EB; border-bottom-left-radius: 18px;"
                                        " border-bottom-right-radius: 18px; background: white; }"));
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(0, 0, 0, 8);
    tableLayout->setSpacing(0);
    for (const WarrantyPosterRow &row : m_rows) {
        if (row.isSection) {
            // Headings of the value-added services are red, the others near black.
            const QString color = row.label.contains(QStringLiteral("增值")) ? QStringLiteral("#DC2626") : QStringLiteral("#111827");
            tableLayout->addWidget(tableRow(cellLabel(lit(row.label), QStringLiteral("font-weight: 900; font-size: 15px;"
                                                                                     " color: %1;").arg(color), 10, 10)));
        } else if (row.isNote) {
            // Notes are shown as they came; section titles, field labels and field values go
            // through the translation lookup.
            tableLayout->addWidget(tableRow(cellLabel(row.label, QStringLiteral("color: #374151;"))));
        } else {
            tableLayout->addWidget(fieldRowWidget(lit(row.label), lit(row.value)));
        }
    }
    cardLayout->addWidget(table);
    poster->addWidget(card);
    m_column->insertWidget(0, m_poster);
}

// Runs as a coroutine on the page and reports its outcome by a toast. Errors are caught inside, so
// the detached caller does not see them.
QCoro::Task<void> WarrantyQueryResultPage::savePoster()
{
    // The flag stays set across both awaits, so a second call in the meantime returns at once and
    // emits no saveFinished.
    if (m_saving)
        co_return;
    m_saving = true;
    refreshSaveButton();
    // The page can be destroyed while the coroutine waits. The guarded pointer then becomes null,
    // and it is tested after each await before a member is touched.
    QPointer<WarrantyQueryResultPage> self(this);
    try {
        const std::optional<QByteArray> png = co_await captureWidgetPngBytes(m_poster, 6'000'000, 2200ms, 3.0);
        if (!self)
            co_return;
        // No image or an empty one is handled like any other failure: the throw leads to the error
        // toast and the shared ending below.
        if (!png || png->isEmpty())
            throw std::runtime_error("生成海报失败");
        const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("warranty_result_")
                                                             + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                             + QStringLiteral(".png"));
        QSaveFile file(path);
        // QSaveFile writes to a temporary file and puts it at the path only on commit, so a failed
        // or short write leaves no partial PNG there.
        if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit())
            throw std::runtime_error("生成海报失败");
        StubShareMediaService *share = m_share.get();
        co_await share->saveImageToAlbum(path);
        if (self)
            AppToast::show(this, AppScope::literal(this, QStringLiteral("已保存到相册")));
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存图片")));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the button becomes usable again either way. The
    // signal comes last, when the state is already reset, so a slot may start another save.
    m_saving = false;
    refreshSaveButton();
    Q_EMIT saveFinished();
}
