/*
 * Shows a modal dialog that adds or edits one income or expense record and tells the caller
 * whether it was saved. The constructor turns the initial record into plain member state, builds
 * the widgets, and starts loading the categories of the current type. Input handlers change that
 * state and call refresh(), which repaints the controls from it. Loading, date picking and saving
 * are coroutines that hold the dialog through a QPointer and check it after each wait, because the
 * dialog can be destroyed meanwhile. A successful save closes the dialog as accepted, which
 * showFinanceRecordEditor() reports as true.
 */
#include "desktop/finance/finance_record_editor.h"

#include "core/auth/auth_context_resolver.h"
#include "core/network/api_client.h"
#include "core/network/response_parser.h"
#include "core/scope/app_scope.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/asset_icon.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/wrapped_label.h"
#include "desktop/finance/finance_rules.h"
#include "desktop/finance/partner_form.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_date_picker.h"
#include "desktop/widgets/desktop_paint.h"
#include "desktop/widgets/desktop_spinner.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QAbstractTextDocumentLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {
namespace finance_record_editor {

// Fits the dialog to its window: at most 460 by 680, with 56 pixels of width and 48 of height left
// free. A 1280 by 720 window gives 460 by 672. The second argument is unused and stays for the
// signature the dialog base takes.
QSize editorSize(const QSize &window, int)
{
    return {std::min(460, window.width() - 56), std::min(680, window.height() - 48)};
}

class Editor : public DesktopBarrierDialog
{
public:
    // Static because it runs while the base class is still being constructed, before m_id exists;
    // it therefore reads the id from the setup with the same keys the constructor uses later.
    static QString titleOf(const FinanceEditorSetup &setup)
    {
        const bool editing = setup.initial && !finance::firstOf(*setup.initial, {"id", "record_id"}).isEmpty();
        return editing ? QStringLiteral("编辑记账") : QStringLiteral("记一笔");
    }

    // The setup is only read here, never moved from, since both the base initializer and the body
    // need it.
    Editor(QWidget *parent, FinanceEditorSetup setup)
        : DesktopBarrierDialog(parent, titleOf(setup), QString(), &editorSize)
    {
        setObjectName(QStringLiteral("financeRecordEditor"));
        translateDialogClose(this, parent);
        const json::object initial = setup.initial.value_or(json::object());
        // Records can carry the same value under different keys, so this read and the ones below
        // list the accepted names. An empty id means a new record, even when other initial values
        // are given.
        m_id = finance::firstOf(initial, {"id", "record_id"});
        QString amount = finance::firstOf(initial, {"amount", "money"});
        amount.remove(QChar(0x00A5)).remove(QChar(0xFFE5)).remove(QLatin1Char(','));
        const QString notes = finance::firstOf(initial, {"notes", "remark", "title"});
        m_category = finance::firstOf(initial, {"category", "category_code", "categoryCode"});
        // An existing record decides its own type. A new one follows the ledger's type filter,
        // where anything other than "income", including no filter, starts as an expense.
        if (isEditing())
            m_type = finance::isIncomeRecord(initial) ? QStringLiteral("income") : QStringLiteral("expense");
        else
            m_type = setup.ledgerType == QLatin1String("income") ? QStringLiteral("income") : QStringLiteral("expense");
        // The setup's current day stands unless the record holds a date that can be read.
        m_date = setup.now.date();
        QString dateText = finance::firstOf(initial, {"record_date", "date", "day", "created_at"});
        if (!dateText.isEmpty()) {
            // Slashes become dashes so that one set of formats serves both spellings. ISO is tried
            // first, then the date and time pattern, and last the first ten characters alone:
            // "2024/03/05 9h" fails both full formats but still yields 5 March 2024.
            dateText.replace(QLatin1Char('/'), QLatin1Char('-'));
            QDateTime parsed = QDateTime::fromString(dateText, Qt::ISODate);
            if (!parsed.isValid())
                parsed = QDateTime::fromString(dateText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            const QDate day = parsed.isValid() ? parsed.date() : QDate::fromString(dateText.left(10), Qt::ISODate);
            if (day.isValid())
                m_date = day;
        }

        auto *scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(20, 12, 20, 12);
        column->setSpacing(14);

        auto *amountRow = new QHBoxLayout;
        auto *yen = new QLabel(QStringLiteral("¥"), content);
        styleDesktopLabel(yen, QColor(0x111827), 32, 800);
        m_amount = new QLineEdit(amount.trimmed(), content);
        m_amount->setObjectName(QStringLiteral("financeEditorAmount"));
        m_amount->setPlaceholderText(QStringLiteral("0.00"));
        AppNumberField::makeMoney(m_amount);
        m_amount->setStyleSheet(QStringLiteral("QLineEdit { font-size: 32px; font-weight: 800; border: none;"
                                               " border-bottom: 1px solid #EEEEEE; background: transparent; }"));
        amountRow->addWidget(yen);
        amountRow->addWidget(m_amount, 1);
        column->addLayout(amountRow);

        auto *tabs = new QHBoxLayout;
        tabs->setSpacing(10);
        m_expenseTab = new QPushButton(content);
        m_expenseTab->setObjectName(QStringLiteral("financeEditorExpenseTab"));
        m_incomeTab = new QPushButton(content);
        m_incomeTab->setObjectName(QStringLiteral("financeEditorIncomeTab"));
        for (QPushButton *tab : {m_expenseTab, m_incomeTab}) {
            tab->setFixedHeight(38);
            tab->setCursor(Qt::PointingHandCursor);
            tabs->addWidget(tab, 1);
        }
        column->addLayout(tabs);

        m_spinner = new DesktopSpinner(22, 2.4, QColor(0xD97706), content);
        column->addWidget(m_spinner, 0, Qt::AlignHCenter);
        m_grid = new QWidget(content);
        m_grid->setObjectName(QStringLiteral("financeEditorCategories"));
        m_gridLayout = new QGridLayout(m_grid);
        m_gridLayout->setContentsMargins(0, 0, 0, 0);
        m_gridLayout->setHorizontalSpacing(8);
        m_gridLayout->setVerticalSpacing(10);
        column->addWidget(m_grid);

        // The note takes one line and grows to a second as the text needs; longer notes scroll within the two.
        m_notes = new QPlainTextEdit(notes, content);
        m_notes->setObjectName(QStringLiteral("financeEditorNotes"));
        m_notes->setStyleSheet(QStringLiteral("QPlainTextEdit { font-size: 15px; border: none; border-bottom: 1px solid"
                                              " #EEEEEE; background: transparent; padding: 2px 0; }"));
        // Tab moves on to the next control instead of typing a tab character into the note.
        m_notes->setTabChangesFocus(true);
        m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The bars stay hidden, but the text still scrolls with the cursor once it passes the
        // height set by fitNotes().
        m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_notes->document()->setDocumentMargin(4);
        // The document's size changes when typing or a new width rewraps the text, so the field's
        // height follows both.
        connect(m_notes->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { fitNotes(); });
        column->addWidget(m_notes);

        auto *dateRow = new QHBoxLayout;
        m_dateLabel = new Text(QStringLiteral("日期"), content);
        styleDesktopLabel(m_dateLabel, QColor(0x374151), 14, 600);
        m_dateButton = new QPushButton(content);
        m_dateButton->setObjectName(QStringLiteral("financeEditorDate"));
        m_dateButton->setFlat(true);
        m_dateButton->setCursor(Qt::PointingHandCursor);
        m_dateButton->setIcon(appIcon(QStringLiteral("chevron_down"), QColor(0x9CA3AF)));
        // The reversed direction puts the chevron to the right of the date, as in a drop-down.
        m_dateButton->setLayoutDirection(Qt::RightToLeft);
        dateRow->addWidget(m_dateLabel);
        dateRow->addStretch(1);
        dateRow->addWidget(m_dateButton);
        column->addLayout(dateRow);
        column->addStretch(1);
        scroll->setWidget(content);
        whiteScrollBody(scroll);
        bodyLayout()->addWidget(scroll, 1);

        m_save = new QPushButton(this);
        m_save->setObjectName(QStringLiteral("financeEditorSave"));
        m_save->setFixedHeight(48);
        m_save->setCursor(Qt::PointingHandCursor);
        auto *footer = new QHBoxLayout;
        footer->setContentsMargins(20, 8, 20, 16);
        footer->addWidget(m_save);
        bodyLayout()->addLayout(footer);

        // Connected after the initial amount is set and every widget exists: refresh() touches the
        // save button, the date button and the grid, which would still be null if the text change
        // fired earlier.
        connect(m_amount, &QLineEdit::textChanged, this, [this] { refresh(); });
        connect(m_expenseTab, &QPushButton::clicked, this, [this] { switchType(QStringLiteral("expense")); });
        connect(m_incomeTab, &QPushButton::clicked, this, [this] { switchType(QStringLiteral("income")); });
        // The coroutine gets a QPointer rather than this, so it can notice that the dialog has
        // gone when it resumes.
        connect(m_dateButton, &QPushButton::clicked, this, [this] { startDetached(pickDate(QPointer<Editor>(this))); });
        connect(m_save, &QPushButton::clicked, this, [this] { startDetached(save(QPointer<Editor>(this))); });
        // Paints the loading state before the request starts, as m_loadingCategories is true from
        // the outset.
        refresh();
        startDetached(loadCategories(QPointer<Editor>(this)));
    }

    bool isEditing() const { return !m_id.isEmpty(); }

    // One line of the note's font, or two when the text runs onto more.
    void fitNotes()
    {
        // Counts lines as wrapped on screen, not paragraphs, and stops at two because more makes
        // no difference. A block not yet laid out reports zero lines and counts as one, so an
        // empty note still gets a full line.
        int lines = 0;
        for (QTextBlock block = m_notes->document()->begin(); block.isValid() && lines < 2; block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, 1, 2);
        const QMargins margins = m_notes->contentsMargins();
        // Text lines plus the document margin above and below plus the widget's own margins. With
        // a line spacing of 20, two lines take 40, and the margin of 4 adds 8 before the widget's
        // margins.
        const int height = lines * m_notes->fontMetrics().lineSpacing()
            + int(2 * m_notes->document()->documentMargin()) + margins.top() + margins.bottom();
        // Setting the height can lay the document out again and bring the signal back here;
        // skipping an unchanged height ends that loop. The minimum is compared too, since the
        // current height may match by chance without being fixed.
        if (m_notes->height() != height || m_notes->minimumHeight() != height)
            m_notes->setFixedHeight(height);
    }

    // Needs a chosen category and an amount above zero. Empty or unparsable text leaves ok false,
    // so it fails just as "0" does. refresh() uses this for the button and save() checks it again.
    bool canSave() const
    {
        bool ok = false;
        const double amount = m_amount->text().trimmed().toDouble(&ok);
        return !m_category.isEmpty() && ok && amount > 0;
    }

    // Hides QObject::tr(): the Chinese source text is itself the key, looked up through the parent
    // widget's scope.
    QString tr(const QString &zh) const { return AppScope::literal(parentWidget(), zh); }

    void switchType(const QString &type)
    {
        // Clicking the current tab must not drop the chosen category or trigger another load.
        if (type == m_type)
            return;
        m_type = type;
        // Category codes belong to one type, so the old choice cannot carry over. While it is
        // empty canSave() is false, which blocks saving until the load picks a category of the new
        // type.
        m_category.clear();
        m_categories = json::array();
        m_loadingCategories = true;
        refresh();
        startDetached(loadCategories(QPointer<Editor>(this)));
    }

    // Fetches the categories for the current type, settles which one is selected, then rebuilds
    // the tiles. Static, with the dialog passed as a QPointer, so that nothing reaches through a
    // dangling this after a wait.
    static QCoro::Task<void> loadCategories(QPointer<Editor> self)
    {
        json::array list;
        bool failed = false;
        try {
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve();
            if (!self)
                co_return;
            if (context.userId.isEmpty()) {
                AppToast::show(self, self->tr(QStringLiteral("请先登录")));
                // Thrown so that a signed-out user takes the same path as a failed request and
                // still sees the built-in categories.
                throw std::runtime_error("no user");
            }
            ApiGetOptions options;
            options.owner = self.data();
            // The millisecond timestamp makes each request's query differ, so a cache keyed by the
            // URL cannot answer with an old list.
            options.query = json::object{{"user_id", toJsonString(context.userId)},
                                         {"_t", QDateTime::currentMSecsSinceEpoch()}};
            const json::object reply =
                co_await ApiClient::instance().get(QStringLiteral("/api/get-finance-categories.php"), options);
            if (!self)
                co_return;
            const json::value data = ResponseParser::unwrapDataMap(reply);
            // The reply is keyed by type, and m_type is read now rather than when the request
            // left. If the user switched tabs meanwhile, the list still matches the tab on show.
            list = finance::parseFinanceCategories(objectOrEmpty(data).if_contains(self->m_type.toStdString()),
                                                   self->m_type);
        } catch (...) {
            // Only a flag is set here; the fallback waits until the dialog is known to exist, as
            // the failure may come after it was destroyed.
            failed = true;
        }
        if (!self)
            co_return;
        if (failed) {
            list = finance::fallbackCategories(self->m_type);
            self->m_category = valueText(list.front().as_object().at("code"));
        } else {
            // Keeps the selection when its code is in the list, as for a record being edited or a
            // tile already chosen. An empty selection, such as after switchType(), or a code not
            // in the list moves to the first category.
            bool kept = false;
            for (const json::value &category : list)
                kept = kept || (!self->m_category.isEmpty() &&
                                valueText(category.as_object().at("code")) == self->m_category);
            if (!kept)
                self->m_category = valueText(list.front().as_object().at("code"));
        }
        self->m_categories = std::move(list);
        self->m_loadingCategories = false;
        // Tiles come before refresh(), which finds them in the grid to highlight the chosen one
        // and then reveals the grid.
        self->rebuildGrid();
        self->refresh();
    }

    // Replaces the tiles with one per entry of m_categories. It leaves them without selection
    // styling, so a refresh() has to follow.
    void rebuildGrid()
    {
        // Deleting a layout item does not delete its widget, so the widget goes first. Both are
        // deleted at once rather than later, so refresh() cannot find old tiles among the grid's
        // children.
        while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        int index = 0;
        for (const json::value &value : m_categories) {
            const json::object &category = value.as_object();
            const QString code = valueText(category.at("code"));
            auto *tile = new QPushButton(m_grid);
            tile->setObjectName(QStringLiteral("financeCategory_") + code);
            // refresh() compares this property with m_category to tell which tile is chosen.
            tile->setProperty("code", code);
            tile->setFixedHeight(88);
            tile->setFlat(true);
            tile->setCursor(Qt::PointingHandCursor);
            auto *tileColumn = new QVBoxLayout(tile);
            tileColumn->setContentsMargins(0, 0, 0, 0);
            tileColumn->setSpacing(6);
            auto *circle = new QFrame(tile);
            circle->setObjectName(QStringLiteral("tileCircle"));
            circle->setFixedSize(42, 42);
            auto *circleLayout = new QVBoxLayout(circle);
            // Margins of 12 on each side of the 42 pixel circle leave exactly the 18 pixels of the
            // icon.
            circleLayout->setContentsMargins(12, 12, 12, 12);
            const QString icon = finance::normalizeCategoryIcon(valueText(category.if_contains("icon")), code);
            circleLayout->addWidget(new AssetIcon(financeIconPath(icon), QSize(18, 18), Qt::KeepAspectRatio,
                                                  std::nullopt, circle));
            // A category without a name shows its code, so no tile is left blank.
            const QString named = finance::firstOf(category, {"name"}).isEmpty() ? code : finance::firstOf(category, {"name"});
            // A standard category reads in the user's language; one the shop made, as it wrote it.
            const bool shops = !finance::isStandardCategory(code);
            const QString shown = shops ? named : tr(named);
            // Two lines of the tile's width; a name longer still is cut, whole in its tooltip.
            auto *name = new WrappedLabel(shown, 2, tile);
            if (shops)
                markShopText(name);
            name->setObjectName(QStringLiteral("financeCategoryName"));
            name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            tileColumn->addWidget(circle, 0, Qt::AlignHCenter);
            tileColumn->addWidget(name);
            // The circle and the name cover much of the button; letting the mouse through them
            // makes a click anywhere on the tile reach it.
            for (QWidget *child : {static_cast<QWidget *>(circle), static_cast<QWidget *>(name)})
                child->setAttribute(Qt::WA_TransparentForMouseEvents);
            // The code is captured by value because the loop variable is gone by the time of the
            // click.
            connect(tile, &QPushButton::clicked, this, [this, code] {
                m_category = code;
                refresh();
            });
            // Five tiles to a row: index 7 lands in row 1, column 2, both counted from zero.
            m_gridLayout->addWidget(tile, index / 5, index % 5);
            ++index;
        }
    }

    // Brings the controls in line with the member state without creating or removing any, so it
    // can run on every keystroke. Code that changes the type, category, date, loading or saving
    // state must call it afterwards.
    void refresh()
    {
        const bool expense = m_type == QLatin1String("expense");
        auto tabCss = [](bool chosen, const char *bg, const char *fg) {
            return QStringLiteral("QPushButton { border: none; border-radius: 8px; font-size: 15px; font-weight: 600;"
                                  " background: %1; color: %2; }")
                .arg(chosen ? QString::fromLatin1(bg) : QStringLiteral("#F5F5F5"),
                     chosen ? QString::fromLatin1(fg) : QStringLiteral("#666666"));
        };
        m_expenseTab->setText(tr(QStringLiteral("支出")));
        m_incomeTab->setText(tr(QStringLiteral("收入")));
        m_expenseTab->setStyleSheet(tabCss(expense, "#E8F5E9", "#2E7D32"));
        m_incomeTab->setStyleSheet(tabCss(!expense, "#FFF3E0", "#FF9800"));
        // The spinner and the grid take turns, so the tiles of the previous type stay hidden while
        // the new ones load.
        m_spinner->setVisible(m_loadingCategories);
        m_grid->setVisible(!m_loadingCategories);
        for (QPushButton *tile : m_grid->findChildren<QPushButton *>()) {
            const bool chosen = tile->property("code").toString() == m_category;
            // The radius of 21 is half the circle's 42 pixel side, which makes the square frame
            // round.
            if (auto *circle = tile->findChild<QFrame *>(QStringLiteral("tileCircle")))
                circle->setStyleSheet(QStringLiteral("#tileCircle { background: %1; border-radius: 21px; }")
                                          .arg(chosen ? QStringLiteral("#FFEB3B") : QStringLiteral("#F5F5F5")));
            if (auto *name = tile->findChild<WrappedLabel *>(QStringLiteral("financeCategoryName")))
                styleDesktopLabel(name, QColor(0x333333), 11.5, chosen ? 700 : 500);
        }
        m_notes->setPlaceholderText(tr(QStringLiteral("添加备注（选填）")));
        fitNotes();
        m_dateButton->setText(dayText(m_date));
        // Disabled during a save as well, so a second click cannot send the record twice.
        const bool enabled = canSave() && !m_saving;
        m_save->setEnabled(enabled);
        m_save->setText(tr(QStringLiteral("保存")));
        m_save->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 24px; font-size: 16px;"
                                             " font-weight: 600; background: %1; color: %2; }")
                                  .arg(enabled ? QStringLiteral("#FFEB3B") : QStringLiteral("#EEEEEE"),
                                       enabled ? QStringLiteral("#333333") : QStringLiteral("#999999")));
    }

    // Offers days from 2020 to 2100, starting at the current choice, and writes the picked day
    // back.
    static QCoro::Task<void> pickDate(QPointer<Editor> self)
    {
        const auto titleText = self->tr(QStringLiteral("日期"));
        const auto min2 = QDate(2020, 1, 1);
        const auto max2 = QDate(2100, 1, 1);
        const auto day = co_await showDesktopDatePicker(self, titleText, self->m_date,
                                                        min2, max2);
        // No day returned means nothing was picked, and the earlier date stays.
        if (!self || !day)
            co_return;
        self->m_date = *day;
        self->refresh();
    }

    // Checks the input, takes a copy of the record, sends it, and then either closes the dialog or
    // reopens it for another try with a message.
    static QCoro::Task<void> save(QPointer<Editor> self)
    {
        // m_saving is set before the first wait, so a second call arriving during the request ends
        // here.
        if (!self || self->m_saving)
            co_return;
        if (self->m_category.isEmpty()) {
            AppToast::show(self, self->tr(QStringLiteral("请选择分类")));
            co_return;
        }
        // The category was checked just above, so a refusal here can only concern the amount, and
        // the message says so.
        if (!self->canSave()) {
            AppToast::show(self, self->tr(QStringLiteral("请输入有效金额")));
            co_return;
        }
        // The record as it was checked: the account check below can be a round trip, and nothing typed meanwhile
        // goes out in its place.
        json::object record;
        // The id goes along only for an existing record; the endpoint below is chosen by the same
        // test.
        if (self->isEditing())
            record["id"] = toJsonString(self->m_id);
        record["type"] = toJsonString(self->m_type);
        record["category"] = toJsonString(self->m_category);
        // Sent as text with two decimals, so "12.5" goes out as "12.50".
        record["amount"] = toJsonString(QString::number(self->m_amount->text().trimmed().toDouble(), 'f', 2));
        record["notes"] = toJsonString(self->m_notes->toPlainText().trimmed());
        record["record_date"] = toJsonString(dayText(self->m_date));
        const bool editing = self->isEditing();
        // Closing the editor while the save is on its way would hide a record the backend still books.
        self->m_saving = true;
        self->setSaving(true);
        self->refresh();
        std::exception_ptr failure;
        bool signedOut = false;
        try {
            const ResolvedAuthContext context = co_await AuthContextResolver::resolve();
            if (!self)
                co_return;
            if (context.userId.isEmpty()) {
                // Being signed out is kept apart from a failure because it has its own message and
                // no exception to describe.
                signedOut = true;
            } else {
                json::object body;
                body["user_id"] = toJsonString(context.userId);
                for (const auto &field : record)
                    body[field.key()] = field.value();
                ApiPostOptions options;
                options.body = std::move(body);
                const QString endpoint = editing ? QStringLiteral("/api/update-finance-record.php")
                                                 : QStringLiteral("/api/add-finance-record.php");
                co_await ApiClient::instance().post(endpoint, options);
            }
        } catch (...) {
            // The exception is kept for the message below, which can be shown only once the dialog
            // is known to exist.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (!failure && !signedOut) {
            // m_saving stays true on this path, so nothing can be sent again while the dialog
            // closes.
            self->done(QDialog::Accepted);
            co_return;
        }
        // The fields still hold what the user entered, so unlocking the dialog is enough for a
        // retry.
        self->m_saving = false;
        self->setSaving(false);
        self->refresh();
        AppToast::show(self, signedOut ? self->tr(QStringLiteral("请先登录"))
                                       : userFacingActionErrorMessage(failure, QStringLiteral("保存")));
    }

private:
    // Empty for a new record; isEditing() rests on this alone.
    QString m_id;
    QString m_type;
    // The code of the chosen category, not its name; empty while none is chosen, which blocks
    // saving.
    QString m_category;
    QDate m_date;
    json::array m_categories;
    // Starts true so that the first refresh() shows the spinner before any reply has come.
    bool m_loadingCategories = true;
    bool m_saving = false;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_expenseTab = nullptr;
    QPushButton *m_incomeTab = nullptr;
    DesktopSpinner *m_spinner = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    Text *m_dateLabel = nullptr;
    QPushButton *m_dateButton = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace finance_record_editor
} // namespace

// Builds a Qt resource path, so "gift" gives ":/assets/images/finance/gift.svg". Whether such an
// icon exists is not checked.
QString financeIconPath(const QString &iconName)
{
    return QStringLiteral(":/assets/images/finance/") + iconName + QStringLiteral(".svg");
}

// Yields true after a save and an empty optional for any other ending, never false. Callers can
// therefore test for a value to decide whether to reload.
QCoro::Task<std::optional<bool>> showFinanceRecordEditor(QWidget *parent, FinanceEditorSetup setup)
{
    // A QPointer because the parent owns the dialog and may destroy it while this coroutine waits.
    QPointer<finance_record_editor::Editor> dialog = new finance_record_editor::Editor(parent, std::move(setup));
    // open() returns at once, unlike exec(), so no nested event loop runs; the result arrives
    // through the wait below.
    dialog->open();
    DialogFinished finished(dialog);
    const int result = co_await finished;
    // Closing only hides the dialog, so it is deleted here, and later rather than now because its
    // own signal may still be on the stack.
    if (dialog)
        dialog->deleteLater();
    if (result == QDialog::Accepted)
        co_return true;
    co_return std::nullopt;
}
