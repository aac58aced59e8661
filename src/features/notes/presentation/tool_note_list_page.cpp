/*
 * Keeps a list of notes or debt records in local storage and lets the user add, edit, delete and
 * call from it. The page loads the records under one key into m_notes, and the cards are always
 * redrawn from that list. The editor dialog only fills in a result; openEditor waits for it and
 * passes it to applyEdited, which changes the list, redraws and then writes the whole list back.
 * Work that waits runs as detached coroutines, so code after a wait checks that its widget still
 * exists before touching it.
 */
#include "features/notes/presentation/tool_note_list_page.h"

#include "core/images/file_dialog_image_picker.h"
#include "core/localization/composed_sentence.h"
#include "core/localization/language_controller.h"
#include "core/images/upload_image_pipeline.h"
#include "core/scope/app_scope.h"
#include "core/scope/app_scope_binding.h"
#include "core/storage/app_storage.h"
#include "core/utils/date_text.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/json_value.h"
#include "core/utils/phone_utils.h"
#include "core/widgets/app_confirm_dialog.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_image_preview.h"
#include "core/widgets/app_network_image.h"
#include "core/widgets/app_number_field.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"

#include <QClipboard>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <boost/json.hpp>

#include <algorithm>

namespace {
namespace tool_note_list_page {

// The scope is reached through `context`, so pass a widget that belongs to the window whose
// language is wanted.
QString lit(const QObject *context, const QString &chinese)
{
    return AppScope::literal(context, chinese);
}

// Plain text is set because names, addresses and remarks are typed by users; with QLabel's
// automatic detection, a remark such as "<b>x</b>" would be drawn as markup.
QLabel *plain(const QString &text, const QString &style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    return label;
}

// A square thumbnail of a web address or a local file; a press runs `open`.
class Thumb : public QWidget
{
public:
    // Ends in one of three states: a network image with the grey icon as fallback, the icon alone
    // for a file that cannot be read, or the cropped local picture.
    Thumb(const QString &location, int side, std::function<void()> open, QWidget *parent)
        : QWidget(parent)
        , m_open(std::move(open))
    {
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Made before the location is known to work, since the first two outcomes need it; the
        // third deletes it.
        auto *broken = new QLabel(this);
        broken->setPixmap(appIcon(QStringLiteral("gallery"), QColor(0x9C, 0xA3, 0xAF)).pixmap(24, 24));
        broken->setAlignment(Qt::AlignCenter);
        broken->setStyleSheet(QStringLiteral("background: #EEEEEE; color: #9CA3AF; border-radius: 6px;"));
        const QString trimmed = location.trimmed();
        if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://"))) {
            AppNetworkImageOptions options;
            options.fit = AppImageFit::cover;
            options.cacheWidth = 360;
            options.cacheHeight = 360;
            options.cacheNamespace = QStringLiteral("tool_note");
            options.filterQuality = Qt::FastTransformation;
            auto *image = new AppNetworkImage(trimmed, options, this);
            // Handed over as the fallback, so it is not added to the layout here.
            image->setFallback(broken);
            layout->addWidget(image);
            return;
        }
        // Anything without a web prefix is taken as a file path and loaded right away. An empty or
        // unreadable path gives a null image.
        const QImage image(trimmed);
        if (image.isNull()) {
            layout->addWidget(broken);
            return;
        }
        // It is already a child of this widget; left alive, it would show unplaced in the corner
        // next to the picture.
        delete broken;
        auto *label = new QLabel(this);
        // Scales until the shorter edge fills the square, then cuts from the top left. With side
        // 110, a 400×200 picture becomes 220×110 and its left half is kept.
        label->setPixmap(QPixmap::fromImage(image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation)
                                                .copy(0, 0, side, side)));
        layout->addWidget(label);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepting keeps the press from travelling on to the parent widget. The editor's tiles
        // pass an empty function, so a press on them does nothing more.
        event->accept();
        if (m_open)
            m_open();
    }

private:
    std::function<void()> m_open;
};

// Stamp for createdAt and updatedAt. It is kept as text and parsed again by prettyTime when a card
// is drawn.
QString nowIso()
{
    return millisecondStamp(QDateTime::currentDateTime());
}

} // namespace tool_note_list_page
} // namespace

// ---- the record --------------------------------------------------------------------------------------------

ToolNote ToolNote::fromMap(const json::object &map)
{
    // Reads leniently, as the stored data may lack fields. For {"id": null, "name": "A",
    // "created_at": "T"} the id becomes the current clock value, createdAt becomes "T" and there
    // are no images.
    ToolNote note;
    // Null and blank entries are dropped and the rest trimmed, so each remaining image gets a tile
    // with something to load.
    if (const json::array *images = memberArray(map, "images"))
        for (const json::value &image : *images)
            if (!image.is_null() && !valueText(image).trimmed().isEmpty())
                note.images.append(valueText(image).trimmed());
    const json::value *id = member(map, "id");
    // A record without an id needs one, because saving an edit and deleting both find their record
    // by id.
    note.id = id && !id->is_null() ? valueText(*id) : QString::number(QDateTime::currentMSecsSinceEpoch());
    note.name = valueText(member(map, "name"));
    note.phone = valueText(member(map, "phone"));
    note.address = valueText(member(map, "address"));
    note.remark = valueText(member(map, "remark"));
    note.amount = valueText(member(map, "amount"));
    const json::value *created = member(map, "createdAt");
    // The camel-case key wins; the snake-case one is used when the first is absent or null. The
    // same goes for the update time below.
    note.createdAt = valueText(created && !created->is_null() ? created : member(map, "created_at"));
    const json::value *updated = member(map, "updatedAt");
    note.updatedAt = valueText(updated && !updated->is_null() ? updated : member(map, "updated_at"));
    return note;
}

// Writes each field as a string under the key that fromMap tries first, so a record read with
// snake-case times is stored with camel-case ones at the next write.
json::object ToolNote::toMap() const
{
    json::array list;
    for (const QString &image : images)
        list.push_back(toJsonString(image));
    return {{"id", toJsonString(id)},           {"name", toJsonString(name)},
            {"phone", toJsonString(phone)},     {"address", toJsonString(address)},
            {"remark", toJsonString(remark)},   {"amount", toJsonString(amount)},
            {"images", std::move(list)},        {"createdAt", toJsonString(createdAt)},
            {"updatedAt", toJsonString(updatedAt)}};
}

// ---- the editor --------------------------------------------------------------------------------------------

ToolNoteEditorDialog::ToolNoteEditorDialog(QString type, QString typeName, std::optional<ToolNote> initial, QWidget *parent)
    : QDialog(parent)
    , m_type(std::move(type))
    , m_initial(std::move(initial))
{
    using namespace tool_note_list_page;
    // A given initial note means editing: it picks the title and prefills the fields below.
    // Without one the dialog creates a note.
    setObjectName(QStringLiteral("toolNoteEditor"));
    setModal(true);
    setMaximumHeight(680);
    setMinimumWidth(420);
    setStyleSheet(QStringLiteral("#toolNoteEditor { background: white; }"));
    auto *outer = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    // The type's name comes in the user's language already.
    header->addWidget(plain(m_initial ? AppScope::t(this, QStringLiteral("sentence.noteEditTitle"), QStringLiteral("编辑{type}"),
                                                    {{QStringLiteral("type"), typeName}})
                                      : AppScope::t(this, QStringLiteral("sentence.noteNewTitle"), QStringLiteral("新增{type}"),
                                                    {{QStringLiteral("type"), typeName}}),
                            QStringLiteral("font-size: 17px; font-weight: 700;"), this), 1);
    auto *close = new QPushButton(appIcon(QStringLiteral("close"), QColor(0x6B, 0x72, 0x80)), QString(), this);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    outer->addLayout(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *fields = new QWidget;
    auto *form = new QVBoxLayout(fields);
    // Adds a caption and its input to the form, so the order of the calls is the order on screen.
    const auto field = [&](const QString &label, QLineEdit *edit) {
        form->addWidget(plain(lit(this, label), QStringLiteral("color: #4B5563; font-size: 13px;"), fields));
        edit->setStyleSheet(QStringLiteral("border: 1px solid #D1D5DB; border-radius: 8px; padding: 6px;"));
        form->addWidget(edit);
    };
    m_name = new QLineEdit(fields);
    m_name->setObjectName(QStringLiteral("noteName"));
    field(QStringLiteral("姓名 *"), m_name);
    m_phone = new QLineEdit(fields);
    m_phone->setObjectName(QStringLiteral("notePhone"));
    m_phone->setMaxLength(11);
    // Zero digits are allowed so that the field can be emptied while typing; validationMessage is
    // what demands a value.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), m_phone));
    field(QStringLiteral("电话 *"), m_phone);
    // Only debt records have an amount. For other types m_amount stays null, which is why later
    // uses test the pointer first.
    if (m_type == QLatin1String("debt")) {
        m_amount = new QLineEdit(fields);
        m_amount->setObjectName(QStringLiteral("noteAmount"));
        AppNumberField::makeMoney(m_amount);
        field(QStringLiteral("欠账金额 *"), m_amount);
    }
    m_address = new QLineEdit(fields);
    field(QStringLiteral("地址"), m_address);
    form->addWidget(plain(lit(this, QStringLiteral("备注")), QStringLiteral("color: #4B5563; font-size: 13px;"), fields));
    m_remark = new QPlainTextEdit(fields);
    m_remark->setFixedHeight(72);
    form->addWidget(m_remark);
    // Left empty here; rebuildImages writes the caption with the current count.
    m_imageCount = plain(QString(), QStringLiteral("color: #4B5563; font-size: 13px;"), fields);
    form->addWidget(m_imageCount);
    m_imageGrid = new QGridLayout;
    m_imageGrid->setSpacing(8);
    form->addLayout(m_imageGrid);
    form->addStretch();
    // The scroll area takes ownership of the widget, and Qt wants its layout in place before this
    // call, or the contents may not show.
    scroll->setWidget(fields);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(lit(this, QStringLiteral("取消")), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(lit(this, QStringLiteral("保存")), this);
    save->setObjectName(QStringLiteral("noteSave"));
    save->setStyleSheet(QStringLiteral("background: #FFDF18; border: none; border-radius: 8px; padding: 8px 18px; font-weight: 700;"));
    // Goes to save and not straight to accept, so the dialog stays open when a required field is
    // empty.
    connect(save, &QPushButton::clicked, this, &ToolNoteEditorDialog::save);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);

    if (m_initial) {
        m_name->setText(m_initial->name);
        m_phone->setText(m_initial->phone);
        m_address->setText(m_initial->address);
        m_remark->setPlainText(m_initial->remark);
        if (m_amount)
            m_amount->setText(m_initial->amount);
        m_images = m_initial->images;
    }
    // Needed for a new note as well, as this call draws the image count and the add tile. It
    // relies on the label and grid created above.
    rebuildImages();
}

void ToolNoteEditorDialog::setImages(QStringList images)
{
    m_images = std::move(images);
    rebuildImages();
}

// Draws the caption, tiles and add button anew from m_images. It must run after each change to
// that list, because every remove badge holds the index its image had when the tile was made.
void ToolNoteEditorDialog::rebuildImages()
{
    using namespace tool_note_list_page;
    m_imageCount->setText(AppScope::t(this, QStringLiteral("sentence.noteImages"), QStringLiteral("图片 ({count}/6)"),
                                      {{QStringLiteral("count"), QString::number(m_images.size())}}));
    // Taking an item out of a layout hands over the item but does not delete its widget, so both
    // are dealt with separately.
    while (QLayoutItem *item = m_imageGrid->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A press on a tile's own badge lands here: the tile goes once the press is over.
            widget->hide();
            // The old tile lives on until the event loop deletes it. Clearing its name and those
            // of its children keeps a lookup by object name from finding a removed tile beside the
            // new ones.
            widget->setObjectName(QString());
            for (QObject *child : widget->findChildren<QObject *>())
                child->setObjectName(QString());
            widget->deleteLater();
        }
        delete item;
    }
    const int side = 110;
    for (int i = 0; i < m_images.size(); ++i) {
        auto *tile = new Thumb(m_images.at(i), side, {}, this);
        auto *badge = new QPushButton(QStringLiteral("×"), tile);
        badge->setObjectName(QStringLiteral("noteImageRemove"));
        badge->setFixedSize(20, 20);
        // Places the badge in the top right corner: at x 88 with a width of 20 it ends at 108, two
        // pixels from the edge of the 110-wide tile.
        badge->move(side - 22, 2);
        badge->setStyleSheet(QStringLiteral("background: #EF4444; color: white; border-radius: 10px; border: none;"));
        connect(badge, &QPushButton::clicked, this, [this, i] {
            // The index is fixed when the tile is built. With three images the last badge holds 2;
            // once the list has shrunk to two, a late click on it fails this test and removes
            // nothing.
            if (i < m_images.size()) {
                m_images.removeAt(i);
                rebuildImages();
            }
        });
        // Three tiles to a row: index 4 goes to row 1, column 1, counted from zero.
        m_imageGrid->addWidget(tile, i / 3, i % 3);
    }
    // The add button takes the cell after the last image and is left out once no more may be
    // added.
    if (canAddImages()) {
        auto *add = new QPushButton(QStringLiteral("+"), this);
        add->setObjectName(QStringLiteral("noteImageAdd"));
        add->setFixedSize(side, side);
        add->setStyleSheet(QStringLiteral("font-size: 28px; color: #9CA3AF; border: 1px dashed #D1D5DB; border-radius: 6px;"));
        connect(add, &QPushButton::clicked, this, [this] { startDetached(pickImages(), QStringLiteral("note pick images")); });
        m_imageGrid->addWidget(add, int(m_images.size()) / 3, int(m_images.size()) % 3);
    }
}

QCoro::Task<void> ToolNoteEditorDialog::pickImages()
{
    // Room left for further images; the picker is asked for at most this many.
    const int remaining = maxImages - int(m_images.size());
    if (remaining <= 0)
        co_return;
    // The dialog can be closed and deleted while the picker is open, so members may be used after
    // the wait only once this pointer has been checked.
    QPointer<ToolNoteEditorDialog> self(this);
    // A picker set on the dialog takes precedence over the file dialog.
    std::shared_ptr<AppImagePicker> picker = m_picker ? m_picker : std::make_shared<FileDialogImagePicker>(this);
    QList<AppPickedImage> picked;
    // A pick that fails ends quietly and leaves the images as they were.
    try {
        picked = co_await AppImageUploadPipeline::pickMultiImages(picker, remaining, false, false);
    } catch (...) {
        co_return;
    }
    if (!self || picked.isEmpty())
        co_return;
    // The limit is tested again for each file, since the list may have grown during the wait. Only
    // the local path is stored in the note.
    for (const AppPickedImage &image : picked)
        if (m_images.size() < maxImages)
            m_images.append(image.file.path);
    rebuildImages();
}

// Returns the first problem in the order of the fields, or an empty string when the form can be
// saved. The text is Chinese; save puts it into the user's language.
QString ToolNoteEditorDialog::validationMessage() const
{
    if (m_name->text().trimmed().isEmpty())
        return QStringLiteral("请输入姓名");
    if (m_phone->text().trimmed().isEmpty())
        return QStringLiteral("请输入电话");
    if (m_type == QLatin1String("debt") && m_amount && m_amount->text().trimmed().isEmpty())
        return QStringLiteral("请输入欠账金额");
    return {};
}

void ToolNoteEditorDialog::save()
{
    // Nothing is stored on a problem; the user sees the message and keeps what was typed.
    const QString problem = validationMessage();
    if (!problem.isEmpty()) {
        AppToast::show(this, AppScope::literal(this, problem));
        return;
    }
    const QString now = tool_note_list_page::nowIso();
    ToolNote note;
    // An edit keeps the id, by which applyEdited finds the record to replace, and further down its
    // creation time. Only the update time is renewed.
    note.id = m_initial ? m_initial->id : QString::number(QDateTime::currentMSecsSinceEpoch());
    note.name = m_name->text().trimmed();
    note.phone = m_phone->text().trimmed();
    note.amount = m_amount ? m_amount->text().trimmed() : QString();
    note.address = m_address->text().trimmed();
    note.remark = m_remark->toPlainText().trimmed();
    note.images = m_images;
    note.createdAt = m_initial ? m_initial->createdAt : now;
    note.updatedAt = now;
    // Set before accept, because openEditor reads the result as soon as the dialog has finished.
    m_result = note;
    accept();
}

// ---- the page ----------------------------------------------------------------------------------------------

QString ToolNoteListPage::resolveTypeName(const QString &type, const QString &name)
{
    // The two known types have fixed names, whatever the route says. Any other type shows the
    // trimmed name from the route, or a general word when that is blank.
    if (type == QLatin1String("debt"))
        return QStringLiteral("欠账记录");
    if (type == QLatin1String("note"))
        return QStringLiteral("门店便签");
    return name.trimmed().isEmpty() ? QStringLiteral("记录") : name.trimmed();
}

QString ToolNoteListPage::storageKey(const QString &type)
{
    // The owner is the store, then the user, then "guest", whichever is first not blank. With no
    // store id, user "7" and type "debt", the key is "store_notes_debt_7". Changing this format
    // would make notes stored under the old keys unreachable.
    QString owner = AppStorage::storeId().trimmed();
    if (owner.isEmpty())
        owner = AppStorage::userId().trimmed();
    if (owner.isEmpty())
        owner = QStringLiteral("guest");
    return QStringLiteral("store_notes_") + type + QLatin1Char('_') + owner;
}

QString ToolNoteListPage::prettyTime(const QString &text)
{
    // Text that neither attempt can parse is returned unchanged, so a card still shows whatever
    // was stored.
    QDateTime parsed = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!parsed.isValid())
        return text;
    return minuteText(parsed);
}

ToolNoteListPage::ToolNoteListPage(QVariantMap arguments, QWidget *parent)
    : QWidget(parent)
{
    using namespace tool_note_list_page;
    const QString type = arguments.value(QStringLiteral("type")).toString().trimmed();
    // A route without a type opens the store notes.
    m_type = type.isEmpty() ? QStringLiteral("note") : type;
    m_typeName = resolveTypeName(m_type, arguments.value(QStringLiteral("name")).toString());
    // Worked out once, so the page keeps reading and writing the same list for as long as it
    // lives.
    m_key = storageKey(m_type);
    setObjectName(QStringLiteral("toolNoteListPage"));
    setStyleSheet(QStringLiteral("#toolNoteListPage { background: #F5F6F8; }"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    m_title = plain(lit(this, m_typeName), QStringLiteral("font-size: 17px; font-weight: 700;"), this);
    m_title->setObjectName(QStringLiteral("toolNoteTitle"));
    bar->addWidget(m_title, 1);
    auto *add = m_add = new QPushButton(QStringLiteral("+ ") + lit(this, QStringLiteral("新增")), this); // joined-text: ok (a sign, then a caption)
    add->setObjectName(QStringLiteral("toolNoteAdd"));
    add->setStyleSheet(QStringLiteral("background: #FFDF18; border: none; border-radius: 16px; padding: 7px 16px; font-weight: 700;"));
    // No initial note means the editor creates one. The click does not wait for it; openEditor
    // runs on by itself.
    connect(add, &QPushButton::clicked, this, [this] { startDetached(openEditor(std::nullopt), QStringLiteral("note create")); });
    bar->addWidget(add);
    column->addLayout(bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("toolNoteList"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 8, 16, 16);
    m_listLayout->setSpacing(10);
    scroll->setWidget(m_list);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll, 1);
    // Has to come after the key and the list layout are set, as it reads from one and fills the
    // other.
    loadNotes();
    // Texts are read through the window's scope, which a page reaches only once it is placed.
    new AppScopeBinding(this, [this] { retranslate(); });
}


// Captions are fixed when a card is built, so a change of language needs new cards as well as new
// texts in the bar.
void ToolNoteListPage::retranslate()
{
    m_title->setText(AppScope::literal(this, m_typeName));
    m_add->setText(QStringLiteral("+ ") + AppScope::literal(this, QStringLiteral("新增"))); // joined-text: ok (as above)
    rebuildList();
}

void ToolNoteListPage::loadNotes()
{
    // Starting from an empty list means a missing stored list ends in the empty state. Elements
    // that are not objects are skipped.
    m_notes.clear();
    if (const auto list = AppStorage::getJsonList(m_key)) {
        for (const json::value &element : *list)
            if (element.is_object())
                m_notes.append(ToolNote::fromMap(element.get_object()));
    }
    rebuildList();
}

// Writes the complete list in its current order. The copy is made before the wait, so changes to
// m_notes during the write are not part of it.
QCoro::Task<void> ToolNoteListPage::persistNotes()
{
    json::array list;
    for (const ToolNote &note : std::as_const(m_notes))
        list.push_back(note.toMap());
    co_await AppStorage::setJsonList(m_key, list);
}

void ToolNoteListPage::rebuildList()
{
    using namespace tool_note_list_page;
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater acts only when control is back in the event loop, so the old card is
            // hidden to keep it from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (m_notes.isEmpty()) {
        auto *empty = new QWidget(m_list);
        auto *layout = new QVBoxLayout(empty);
        auto *icon = new QLabel(empty);
        icon->setPixmap(appIcon(QStringLiteral("document"), QColor(0x9C, 0xA3, 0xAF)).pixmap(44, 44));
        icon->setAlignment(Qt::AlignCenter);
        layout->addWidget(icon);
        auto *text = plain(AppScope::t(this, QStringLiteral("sentence.noteEmpty"), QStringLiteral("暂无{type}"),
                                       {{QStringLiteral("type"), lit(this, m_typeName)}}),
                           QStringLiteral("color: #6B7280; font-size: 15px;"), empty);
        text->setObjectName(QStringLiteral("toolNoteEmpty"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
        auto *first = new QPushButton(lit(this, QStringLiteral("添加第一条")), empty);
        connect(first, &QPushButton::clicked, this, [this] { startDetached(openEditor(std::nullopt), QStringLiteral("note create")); });
        layout->addWidget(first, 0, Qt::AlignCenter);
        // The stretches above and below centre the empty state vertically.
        m_listLayout->addStretch();
        m_listLayout->addWidget(empty);
        m_listLayout->addStretch();
        return;
    }
    for (const ToolNote &note : std::as_const(m_notes))
        m_listLayout->addWidget(noteCard(note));
    // Takes up the free height, so a few cards stay at the top and are not spread over the page.
    m_listLayout->addStretch();
}

// Builds one card. Its buttons hold copies of the note's data, because the reference points into
// m_notes, whose entries can be moved or removed while the card or its dialogs are still in use.
QWidget *ToolNoteListPage::noteCard(const ToolNote &note)
{
    using namespace tool_note_list_page;
    auto *card = new QFrame(m_list);
    card->setObjectName(QStringLiteral("toolNoteCard"));
    card->setStyleSheet(QStringLiteral("#toolNoteCard { background: white; border-radius: 12px; }"));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    who->addWidget(plain(note.name, QStringLiteral("font-size: 15px; font-weight: 700; color: #202124;"), card));
    auto *phone = new QPushButton(note.phone, card);
    phone->setObjectName(QStringLiteral("toolNotePhone"));
    phone->setFlat(true);
    phone->setCursor(Qt::PointingHandCursor);
    phone->setStyleSheet(QStringLiteral("text-align: left; color: #2563EB; text-decoration: underline; border: none;"));
    const QString number = note.phone;
    connect(phone, &QPushButton::clicked, this, [this, number] { startDetached(makeCall(number), QStringLiteral("note call")); });
    who->addWidget(phone, 0, Qt::AlignLeft);
    top->addLayout(who, 1);
    auto *edit = new QPushButton(lit(this, QStringLiteral("编辑")), card);
    edit->setFlat(true);
    // The copy is as the note was when the card was built. That is current, since adding, saving
    // and deleting all rebuild the cards.
    connect(edit, &QPushButton::clicked, this, [this, note] { startDetached(openEditor(note), QStringLiteral("note edit")); });
    auto *remove = new QPushButton(lit(this, QStringLiteral("删除")), card);
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("color: #DC2626;"));
    connect(remove, &QPushButton::clicked, this, [this, note] {
        QPointer<ToolNoteListPage> self(this);
        // The page pointer and the note are passed as parameters, not captured: parameters are
        // copied into the coroutine's frame, while captures would vanish with this temporary
        // lambda at the first wait.
        startDetached([](QPointer<ToolNoteListPage> self, ToolNote note) -> QCoro::Task<void> {
            AppConfirmDialogOptions options;
            options.title = QStringLiteral("确认删除");
            options.message = composeSentence(QStringLiteral("sentence.deleteNote"), QStringLiteral("确定删除「{name}」吗？"),
                                              {{.name = QStringLiteral("name"), .text = note.name}});
            options.confirmText = QStringLiteral("删除");
            options.confirmTextColor = QColor(0xDC, 0x26, 0x26);
            const bool yes = co_await showAppConfirmDialog(self, options);
            // The page may have been closed while the question was open.
            if (yes && self)
                co_await self->deleteNote(note.id);
        }(self, note), QStringLiteral("note delete"));
    });
    top->addWidget(edit, 0, Qt::AlignTop);
    top->addWidget(remove, 0, Qt::AlignTop);
    layout->addLayout(top);
    // A blank amount gets no box, and types other than debt never show one.
    if (m_type == QLatin1String("debt") && !note.amount.trimmed().isEmpty()) {
        auto *amount = plain(AppScope::t(this, QStringLiteral("sentence.noteAmountOwed"), QStringLiteral("欠账金额: ¥{amount}"),
                                         {{QStringLiteral("amount"), note.amount}}),
                             QStringLiteral("background: #FEF2F2; color: #B91C1C; font-weight: 700; border-radius: 6px; padding: 6px 8px;"), card);
        amount->setObjectName(QStringLiteral("toolNoteAmount"));
        layout->addWidget(amount);
    }
    if (!note.address.trimmed().isEmpty())
        layout->addWidget(plain(AppScope::t(this, QStringLiteral("sentence.noteAddress"), QStringLiteral("地址: {address}"),
                                            {{QStringLiteral("address"), note.address}}),
                                QStringLiteral("color: #4B5563;"), card));
    if (!note.remark.trimmed().isEmpty())
        layout->addWidget(plain(AppScope::t(this, QStringLiteral("sentence.noteRemark"), QStringLiteral("备注: {remark}"),
                                            {{QStringLiteral("remark"), note.remark}}),
                                QStringLiteral("color: #4B5563;"), card));
    if (!note.images.isEmpty()) {
        auto *grid = new QGridLayout;
        grid->setSpacing(8);
        QPointer<ToolNoteListPage> self(this);
        for (int i = 0; i < note.images.size(); ++i) {
            // Each thumbnail keeps the whole list and its own index, so the preview opens at the
            // pressed image with the others at hand.
            const QStringList images = note.images;
            grid->addWidget(new Thumb(note.images.at(i), 96,
                                      [self, images, i] {
                                          if (self && !images.isEmpty())
                                              startDetached(showAppImagePreview(self, images, i), QStringLiteral("note preview"));
                                      },
                                      card),
                            i / 3, i % 3);
        }
        layout->addLayout(grid);
    }
    auto *created = plain(AppScope::t(this, QStringLiteral("sentence.noteCreated"), QStringLiteral("创建时间: {time}"),
                                      {{QStringLiteral("time"), prettyTime(note.createdAt)}}),
                          QStringLiteral("color: #9CA3AF; font-size: 12px;"), card);
    created->setObjectName(QStringLiteral("toolNoteCreated"));
    layout->addWidget(created);
    return card;
}

QCoro::Task<void> ToolNoteListPage::openEditor(std::optional<ToolNote> initial)
{
    QPointer<ToolNoteListPage> self(this);
    // Has to be read before `initial` is moved into the dialog on the next line.
    const bool editing = initial.has_value();
    // The dialog is a child of the page and is destroyed with it, so it is held by a guarded
    // pointer and tested after the wait.
    QPointer<ToolNoteEditorDialog> dialog = new ToolNoteEditorDialog(m_type, AppScope::literal(this, m_typeName), std::move(initial), this);
    // open returns at once; the coroutine then waits for the dialog to finish without blocking the
    // event loop.
    dialog->open();
    DialogFinished finished(dialog);
    const int outcome = co_await finished;
    std::optional<ToolNote> saved = dialog ? dialog->result() : std::nullopt;
    if (dialog)
        dialog->deleteLater();
    // Cancelling, closing the page or a missing result all leave the list untouched.
    if (!self || outcome != QDialog::Accepted || !saved)
        co_return;
    co_await applyEdited(*saved, editing);
}

QCoro::Task<void> ToolNoteListPage::applyEdited(ToolNote note, bool editing)
{
    QPointer<ToolNoteListPage> self(this);
    QString message;
    if (!editing) {
        // New notes go to the front, so they appear at the top and are stored in that order.
        m_notes.prepend(note);
        message = QStringLiteral("已添加");
    } else {
        const auto found = std::find_if(m_notes.begin(), m_notes.end(), [&note](const ToolNote &n) { return n.id == note.id; });
        // The record is no longer in the list, so the edit is dropped: no write and no message.
        if (found == m_notes.end())
            co_return;
        *found = note;
        message = QStringLiteral("已保存");
    }
    // Redrawn before the write, so the change is visible without waiting for storage; the message
    // comes after it.
    rebuildList();
    co_await persistNotes();
    if (self)
        AppToast::show(this, AppScope::literal(this, message));
}

QCoro::Task<void> ToolNoteListPage::deleteNote(QString id)
{
    QPointer<ToolNoteListPage> self(this);
    // Matches by id, not by position, since the list may have changed while the question was open.
    // An unknown id removes nothing, though the list is still written.
    m_notes.removeIf([&id](const ToolNote &n) { return n.id == id; });
    rebuildList();
    co_await persistNotes();
    if (self)
        AppToast::show(this, AppScope::literal(this, QStringLiteral("已删除")));
}

// Tries to dial and falls back to copying the number. A blank phone does nothing at all.
QCoro::Task<void> ToolNoteListPage::makeCall(QString phone)
{
    const QString number = phone.trimmed();
    if (number.isEmpty())
        co_return;
    QPointer<ToolNoteListPage> self(this);
    const bool dialled = co_await dialPhoneNumber(number);
    if (dialled)
        co_return;
    // The clipboard belongs to the application, so the copy works even if the page is gone; only
    // the message needs it.
    QGuiApplication::clipboard()->setText(number);
    if (self)
        AppToast::show(this, AppScope::literal(this, QStringLiteral("拨号失败，已复制电话")));
}
