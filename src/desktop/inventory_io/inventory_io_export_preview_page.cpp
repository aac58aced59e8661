/*
 * Shows the reply of a spreadsheet export as a scrolling report and offers four buttons that hand
 * out the spreadsheet or a picture of its table. The constructor reads the reply from m_data and
 * builds the widgets once, from top to bottom. The two spreadsheet buttons meet in keepExcel, the
 * two picture buttons in saveTableImage, and both end in saveOrShareBytes, which answers with a
 * path after a save and with nothing after a share. The page may be destroyed while such a
 * coroutine waits, so each tests a QPointer before it touches members again. While a picture is
 * being made, setImageBusy disables all four buttons.
 */
#include "desktop/inventory_io/inventory_io_export_preview_page.h"

#include "core/localization/composed_sentence.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/share/share_media_service.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "desktop/inventory_io/inventory_io_files.h"
#include "desktop/inventory_io/inventory_io_table_image.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
namespace inventory_io_export_preview_page {

// Callers pass only the horizontal alignment; vertical centring is added here. Word wrap is on, so
// a long line of the reply grows downwards instead of pushing the page wider.
Text *label(const QString &text, const QString &style, QWidget *parent, Qt::Alignment align = Qt::AlignLeft)
{
    auto *shown = new Text(text, parent);
    shown->setStyleSheet(style);
    shown->setAlignment(align | Qt::AlignVCenter);
    shown->setWordWrap(true);
    return shown;
}

// A wide button with its picture beside the caption (the page's four actions).
QPushButton *actionButton(QWidget *context, const QString &name, const QString &icon, const QString &caption,
                          bool primary)
{
    // Made without a parent: adding it to the bar's layout in buildActionBar gives it one. Until
    // then it has no place in the widget tree, so the first caption is looked up through
    // `context`.
    auto *button = new QPushButton(AppScope::literal(context, caption));
    // The caption reads in the language of the moment, again after a switch of the open page.
    QPointer<QPushButton> shown(button);
    // The lambda keeps the Chinese caption, not the translated text, so each run starts again from
    // the source wording. The QPointer turns a call after the button's end into nothing.
    new AppScopeBinding(button, [shown, caption] {
        if (shown)
            shown->setText(AppScope::literal(shown, caption));
    });
    // The icon is coloured for the fill beneath it: white on the black primary button, near black
    // on the grey ones.
    button->setIcon(appIcon(icon, primary ? QColor(Qt::white) : QColor(0x22, 0x22, 0x22)));
    button->setIconSize(QSize(18, 18));
    button->setObjectName(name);
    button->setMinimumHeight(52);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #111111; color: white; border: none;"
                                                   " border-radius: 12px; font-weight: 700; }"
                                                   "QPushButton:disabled { background: #9A9A9A; }")
                                  : QStringLiteral("QPushButton { background: #EEF0F3; color: #222222; border: none;"
                                                   " border-radius: 12px; font-weight: 600; }"
                                                   "QPushButton:disabled { color: #AAAAAA; }"));
    return button;
}

} // namespace inventory_io_export_preview_page
} // namespace

namespace local_preview = inventory_io_export_preview_page;

// The reply is moved into m_data before any widget is made, because banner, card and file line all
// read it there. No method of the page assigns m_data again, so one page shows one reply for its
// whole life.
InventoryIoExportPreviewPage::InventoryIoExportPreviewPage(json::object data, bool embedded, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_embedded(embedded)
{
    setObjectName(QStringLiteral("inventoryIoExportPreviewPage"));
    // A QWidget subclass paints the background of its style sheet only with this attribute;
    // without it the grey fill would be missing.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#inventoryIoExportPreviewPage { background: #F5F6F8; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (!m_embedded) {
        auto *bar = local_preview::label(QStringLiteral("导出预览"),
                                         QStringLiteral("background: white; font-size: 17px; font-weight: 700;"
                                                        " padding: 12px;"),
                                         this, Qt::AlignHCenter);
        bar->setObjectName(QStringLiteral("exportPreviewTopBar"));
        layout->addWidget(bar);
    }
    if (m_data.truncated()) {
        // The pattern is translated first and the numbers are put in afterwards, so the lookup
        // sees the fixed Chinese text. A count of 3000 with limit text "3000" begins the banner
        // with 已截断至前 3000 条（上限 3000）.
        const QString banner = AppScope::literal(this, QStringLiteral("已截断至前 %1 条（上限 %2），完整数据请缩小筛选分批导出"))
                                   .arg(m_data.count())
                                   .arg(m_data.limitText());
        auto *shown = local_preview::label(banner,
                                           QStringLiteral("background: #FFF3CD; color: #8A5A00; font-size: 13px;"
                                                          " font-weight: 600; padding: 10px 20px;"),
                                           this);
        shown->setObjectName(QStringLiteral("exportPreviewBanner"));
        // Added to the outer layout and not to the scrolled column, so the warning stays in sight
        // while the report scrolls.
        layout->addWidget(shown);
    }

    auto *scroll = new QScrollArea(this);
    // The column follows the viewport's width, which lets the wrapped lines reflow when the page
    // is resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("exportPreviewColumn"));
    column->setStyleSheet(QStringLiteral("#exportPreviewColumn { background: #F5F6F8; }"));
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(20, 12, 20, 20);
    columnLayout->setSpacing(10);
    columnLayout->addWidget(local_preview::label(
        QStringLiteral("以下预览与 Excel 报表结构一致（抬头 / 汇总 / 表头 / 数据 / 页脚）。完整数据请打开或转发 Excel。"
                       "存图为完整表格图，非屏幕截图。"),
        QStringLiteral("color: #8A8F99; font-size: 12px;"), column));
    columnLayout->addWidget(buildReportCard());
    if (!m_data.fileName().isEmpty()) {
        TextSpan fileName{m_data.fileName()};
        // Only the name is marked as the reply's own text. The 文件： before it stays a separate span
        // of the client's words, so the two can be treated differently on one line.
        fileName.shop = true;
        auto *file = new Text(TextSpan{QString(), {TextSpan{QStringLiteral("文件：")}, fileName}}, column);
        file->setObjectName(QStringLiteral("exportPreviewFileName"));
        file->setStyleSheet(QStringLiteral("color: #5E6673; font-size: 12px;"));
        columnLayout->addWidget(file);
    }
    // Takes up the spare height, so a short report stays at the top instead of being spread over
    // the viewport.
    columnLayout->addStretch(1);
    // The scroll area owns the column from here on; it is handed over once its layout and children
    // are complete.
    scroll->setWidget(column);
    // The stretch gives all spare height to the report and keeps the action bar at the bottom
    // edge.
    layout->addWidget(scroll, 1);
    layout->addWidget(buildActionBar());
}

// Looks for each word inside the header and takes the width of the first rule that hits, so the
// order of the rules matters. "关联类型" gets 180 from the first rule; were the rule with "类型" ahead
// of it, it would get 96. In the same way "型号/名称" must be met at 160 before "型号" gives 110. The
// match is case-sensitive: "imei" does not hit "IMEI".
int InventoryIoExportPreviewPage::columnWidthFor(const QString &header)
{
    // Built on the first call and shared by all later ones, since the function runs once for each
    // column.
    static const QList<std::pair<QStringList, int>> rules = {
        {{"备注", "关联类型"}, 180},
        {{"创建时间", "日期"}, 120},
        {{"分类", "类型", "金额", "是否自动"}, 96},
        {{"IMEI", "条码", "供应商", "型号/名称"}, 160},
        {{"入库时间", "出售时间", "销售时间", "导出时间"}, 132},
        {{"型号", "品牌", "名称", "门店", "颜色"}, 110},
        {{"成色", "电池", "容量", "调货价", "进货价", "零售价", "销售价", "批发价"}, 88},
        {{"状态", "数量"}, 64},
    };
    for (const auto &[words, width] : rules)
        for (const QString &word : words)
            if (header.contains(word))
                return width;
    // The width for a header that no rule knows, an empty one included.
    return 96;
}

// Headers and rows are judged separately. Without headers a line of text stands in for the table;
// without rows another line is added below, so a reply with neither shows both lines. The card is
// returned without a parent and gets one when the constructor adds it to the column's layout.
QWidget *InventoryIoExportPreviewPage::buildReportCard()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("exportPreviewReport"));
    card->setStyleSheet(QStringLiteral("#exportPreviewReport { background: white; border-radius: 14px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 16);
    layout->setSpacing(6);
    // The report is the spreadsheet the backend wrote, shown as it stands: its title (or the store's name), its
    // lines, headings, rows and footer. The client's own words among them (the kind of list, the time phrase)
    // read in the user's language, and again after a switch.
    const auto spanOf = [](const QList<PreviewRun> &runs) {
        // The outer span carries no text of its own. Each run becomes a child with its own `shop`
        // mark, so a single line can mix the reply's text with words of the client.
        TextSpan span;
        for (const PreviewRun &run : runs)
            span.children.append(TextSpan{.text = run.text, .shop = run.shop});
        return span;
    };
    auto *title = local_preview::label(QString(), QStringLiteral("font-size: 20px; font-weight: 800; color: #111111;"),
                                       card, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("exportPreviewTitle"));
    title->setSpan(spanOf(m_data.titleRuns()));
    layout->addWidget(title);
    for (const QList<PreviewRun> &line : m_data.metaLineRuns()) {
        Text *shown = local_preview::label(QString(), QStringLiteral("font-size: 13px; color: #555555;"), card);
        shown->setSpan(spanOf(line));
        layout->addWidget(shown);
    }

    const QStringList headers = m_data.headers();
    const QList<QStringList> rows = m_data.rows();
    if (headers.isEmpty()) {
        layout->addWidget(local_preview::label(QStringLiteral("暂无预览列"), QStringLiteral("color: #999999; padding: 12px;"),
                                               card, Qt::AlignHCenter));
    } else {
        auto *table = new QTableWidget(int(rows.size()), int(headers.size()), card);
        table->setObjectName(QStringLiteral("exportPreviewTable"));
        // Cells and headings are both texts of the reply, and they are painted on two different
        // viewports, so each has to be marked.
        markShopText(table->viewport());
        markShopText(table->horizontalHeader()->viewport());
        table->setHorizontalHeaderLabels(headers);
        table->verticalHeader()->hide();
        // The table is a view only: the buttons hand out the bytes held in m_data, so an edit in a
        // cell would never reach the spreadsheet. Selection and focus are off for the same reason.
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setStyleSheet(QStringLiteral(
            "QTableWidget { border: 1px solid #E3E5E8; gridline-color: #E3E5E8; font-size: 12px; color: #333333; }"
            "QHeaderView::section { background: #111111; color: #FFEB3B; font-weight: 700; border: none;"
            " border-right: 1px solid #333333; padding: 6px; }"));
        table->horizontalHeader()->setHighlightSections(false);
        for (int c = 0; c < headers.size(); ++c)
            table->setColumnWidth(c, columnWidthFor(headers.at(c)));
        // The headers decide the number of columns. Under five headers a row of three cells gets
        // two empty ones, and a row of seven loses its last two. The table owns the items it is
        // given.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < headers.size(); ++c)
                table->setItem(r, c, new QTableWidgetItem(c < rows.at(r).size() ? rows.at(r).at(c) : QString()));
        // This row height is used again in the fixed height below; change both together, or rows
        // are cut off or blank space is left.
        table->verticalHeader()->setDefaultSectionSize(32);
        // The card scrolls as a whole: the table shows every row it holds.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Ten rows add 320 pixels to the header's height and the 4 on top. The table never scrolls
        // vertically by itself, so this height has to hold every row.
        const int height = table->horizontalHeader()->sizeHint().height() + 32 * int(rows.size()) + 4;
        table->setFixedHeight(height);
        layout->addWidget(table);
    }
    if (rows.isEmpty())
        layout->addWidget(local_preview::label(QStringLiteral("暂无数据"), QStringLiteral("color: #999999; padding: 12px;"),
                                               card, Qt::AlignHCenter));
    if (m_data.previewTruncated()) {
        // With 100 rows shown out of 2450 the note begins 预览显示前 100 行，共 2450 条. As with the
        // banner, translation comes before the numbers.
        const QString note = AppScope::literal(this, QStringLiteral("预览显示前 %1 行，共 %2 条；完整数据见 Excel"))
                                 .arg(m_data.previewCount())
                                 .arg(m_data.count());
        auto *shown = local_preview::label(note, QStringLiteral("color: #C45C26; font-size: 12px; font-weight: 600;"), card);
        shown->setObjectName(QStringLiteral("exportPreviewNote"));
        layout->addWidget(shown);
    }
    auto *rule = new QFrame(card);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    layout->addWidget(rule);
    // Without lines of the backend's the footer is the client's own two lines.
    const json::value *sentFooter = m_data.data().if_contains("footer_lines");
    // A missing key, a value that is no array and an empty array all count as "no footer sent".
    const bool backendFooter = sentFooter && sentFooter->is_array() && !sentFooter->get_array().empty();
    for (const QString &line : m_data.footerLines()) {
        Text *shown = local_preview::label(line, QStringLiteral("color: #999999; font-size: 11px;"), card, Qt::AlignHCenter);
        // A footer line of the reply is set as its own text and shown as it came, while the
        // client's two lines stay ordinary label text.
        if (backendFooter)
            shown->setShopText(line);
        layout->addWidget(shown);
    }
    return card;
}

// The four buttons are kept in members because setImageBusy must reach them later to disable them
// and to swap two of the captions.
QWidget *InventoryIoExportPreviewPage::buildActionBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("exportPreviewActions"));
    bar->setStyleSheet(QStringLiteral("#exportPreviewActions { background: white; }"));
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(10);
    m_open = local_preview::actionButton(this, QStringLiteral("exportPreviewOpen"), QStringLiteral("document"),
                                         QStringLiteral("打开"), false);
    m_share = local_preview::actionButton(this, QStringLiteral("exportPreviewShare"), QStringLiteral("arrow_forward"),
                                          QStringLiteral("转发"), false);
    m_saveImage = local_preview::actionButton(this, QStringLiteral("exportPreviewSaveImage"), QStringLiteral("download"),
                                              QStringLiteral("存图"), false);
    m_shareImage = local_preview::actionButton(this, QStringLiteral("exportPreviewShareImage"), QStringLiteral("gallery"),
                                               QStringLiteral("分享图"), true);
    for (QPushButton *button : {m_open, m_share, m_saveImage, m_shareImage})
        layout->addWidget(button, 1);
    // The returned task is dropped on purpose of the signal: a QCoro coroutine starts at once and
    // runs on without a holder. Nobody is left to receive an exception, so the coroutines report
    // their failures themselves.
    connect(m_open, &QPushButton::clicked, this, [this] { saveExcel(); });
    connect(m_share, &QPushButton::clicked, this, [this] { shareExcel(); });
    connect(m_saveImage, &QPushButton::clicked, this, [this] { saveTableImage(false); });
    connect(m_shareImage, &QPushButton::clicked, this, [this] { saveTableImage(true); });
    return bar;
}

// The flag and the disabled buttons do different work: the buttons stop clicks, and the flag stops
// a direct call of saveTableImage. Only the two picture buttons change their caption, and they
// return to it from the Chinese source text.
void InventoryIoExportPreviewPage::setImageBusy(bool busy)
{
    m_imageBusy = busy;
    for (QPushButton *button : {m_open, m_share, m_saveImage, m_shareImage})
        button->setEnabled(!busy);
    const QString busyText = AppScope::literal(this, QStringLiteral("生成中"));
    m_saveImage->setText(busy ? busyText : AppScope::literal(this, QStringLiteral("存图")));
    m_shareImage->setText(busy ? busyText : AppScope::literal(this, QStringLiteral("分享图")));
}

// Takes the road through the save dialog. Awaiting it covers the whole round, up to the closing
// message.
QCoro::Task<void> InventoryIoExportPreviewPage::saveExcel()
{
    co_await keepExcel(false);
}

// Skips the save dialog and hands the file straight to the share road.
QCoro::Task<void> InventoryIoExportPreviewPage::shareExcel()
{
    co_await keepExcel(true);
}

// A cancelled save dialog sends the file down the share road: the message then says so instead of claiming a
// save, and a failure is told rather than swallowed.
QCoro::Task<void> InventoryIoExportPreviewPage::keepExcel(bool forceShare)
{
    QPointer<InventoryIoExportPreviewPage> self(this);
    // Decoded anew on each call, and checked before a file is written or a dialog opened. An empty
    // or broken Base64 text ends here with a message.
    const std::optional<QByteArray> bytes = m_data.bytes();
    if (!bytes) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("Excel 数据不可用")));
        co_return;
    }
    SaveOrShareRequest request;
    request.bytes = *bytes;
    request.fileName = m_data.fileName();
    request.fallbackName = QStringLiteral("inventory_export.xlsx");
    request.mime = m_data.mime();
    // Taken from the reply's name: "stock.xlsx" offers xlsx alone, a name without a known
    // extension offers xlsx and png.
    request.extensions = inventory_io::previewSaveExtensionsFor(request.fileName);
    request.forceShare = forceShare;
    try {
        auto saving = saveOrShareBytes(this, request, m_shareDesktop);
        const std::optional<QString> saved = co_await saving;
        // The page may have been closed while the dialog was open. The file has been handled by
        // then; only the message is dropped.
        if (!self)
            co_return;
        if (saved)
            AppToast::show(this, composeSentence(QStringLiteral("sentence.savedTo"), QStringLiteral("已保存：{path}"),
                                                 {{.name = QStringLiteral("path"), .text = *saved}}));
        else
            AppToast::show(this, AppScope::literal(this, forceShare ? QStringLiteral("可转发或用 Excel 打开")
                                                                    : QStringLiteral("文件已生成，可分享或用 Excel 打开")));
    } catch (...) {
        if (self)
            AppToast::show(this, userFacingActionErrorMessage(std::current_exception(), QStringLiteral("保存文件")));
    }
}

// The header check comes before the busy flag is set, so leaving early cannot leave the buttons
// disabled. With `share` false the save dialog comes first, and cancelling it still ends on the
// share road with the 图片已可分享 message.
QCoro::Task<void> InventoryIoExportPreviewPage::saveTableImage(bool share)
{
    if (m_imageBusy)
        co_return;
    if (m_data.headers().isEmpty()) {
        AppToast::show(this, AppScope::literal(this, QStringLiteral("没有可生成的表格")));
        co_return;
    }
    QPointer<InventoryIoExportPreviewPage> self(this);
    setImageBusy(true);
    try {
        SaveOrShareRequest request;
        // Drawn from the data and not grabbed from the widget, so the scroll position of the page
        // has no influence on the picture.
        request.bytes = inventory_io::renderTablePng(m_data);
        // "stock.xlsx" becomes "stock_表格.png", which in turn makes png the only filter of the save
        // dialog.
        request.fileName = m_data.imageFileName();
        request.fallbackName = QStringLiteral("inventory_export_表格.png");
        request.mime = QStringLiteral("image/png");
        request.extensions = inventory_io::previewSaveExtensionsFor(request.fileName);
        request.forceShare = share;
        auto saving = saveOrShareBytes(this, request, m_shareDesktop);
        const std::optional<QString> saved = co_await saving;
        if (self) {
            if (saved)
                AppToast::show(this, composeSentence(QStringLiteral("sentence.savedTo"), QStringLiteral("已保存：{path}"),
                                                     {{.name = QStringLiteral("path"), .text = *saved}}));
            else
                AppToast::show(this, AppScope::literal(this, QStringLiteral("图片已可分享")));
        }
    } catch (...) {
        // The reason is marked as the client's words, because userFacingErrorMessage has already
        // turned the exception into a message for the user.
        if (self)
            AppToast::show(this, composeSentence(QStringLiteral("sentence.savePictureFailed"), QStringLiteral("存图失败：{reason}"),
                                                 {{.name = QStringLiteral("reason"),
                                                   .text = userFacingErrorMessage(std::current_exception()),
                                                   .clientWords = true}}));
    }
    // Reached after success and failure alike, since the catch above lets nothing through. Without
    // it the four buttons would stay disabled.
    if (self)
        setImageBusy(false);
}
