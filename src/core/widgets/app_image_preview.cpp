/*
 * Shows pictures one at a time over a window and copies them to a gallery folder on request.
 * showAppImagePreview turns its entries into two parallel lists, the addresses to save and the
 * sources to show first, then lays the page over the host window, waits until it finishes and
 * fades it out. The page stacks one slide per picture; signals from the slides drive paging,
 * closing and the save sheet. Meanwhile warmPreviewCacheForIndex may swap the source of a visited
 * slide for the cached origin. The page can be destroyed during a wait, so its coroutines that use
 * members afterwards check a QPointer first.
 */
#include "core/widgets/app_image_preview.h"

#include "core/images/app_image_url.h"
#include "core/images/local_image_path.h"
#include "core/localization/composed_sentence.h"
#include "core/share/share_image_source.h"
#include "core/share/share_media_service.h"
#include "core/widgets/app_toast.h"
#include "core/utils/fire_and_forget.h"
#include "core/images/network_image_file_cache.h"
#include "core/utils/stable_hash.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "core/widgets/page_finished.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEasingCurve>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <chrono>
#include <coroutine>

Q_LOGGING_CATEGORY(lcImagePreview, "qnz.widgets.preview")

namespace {
// The lookup in rememberedPreviewOriginCachePath and the download in ensurePreviewOriginCached
// must use the same namespace, otherwise a fetched origin would not be found again.
const QString kOriginNamespace = QStringLiteral("image_preview_origin");

bool isRemoteSource(const QString &source)
{
    return source.startsWith(QLatin1String("http://")) || source.startsWith(QLatin1String("https://"));
}

bool isAssetSource(const QString &source)
{
    return source.startsWith(QLatin1String("assets/"));
}

// Used on remembered cache paths too: such a path can outlive its file, so it counts only while a
// regular file is there. A folder or an empty path gives false.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Writes a bundled picture to "preview_asset_<µs><ext>" in the temporary directory; "" when it has no bytes.
QString writeAssetToTempFile(const QString &asset)
{
    // Asset references have no leading slash, so "assets/a.png" becomes the Qt resource path
    // ":/assets/a.png".
    QFile resource(QStringLiteral(":/") + asset);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty())
        return {};
    // Only the name takes the extension: the bytes are copied unchanged, also when ".png" stands
    // in for a missing one.
    QString extension = previewExtensionFromUrl(asset);
    if (extension.isEmpty())
        extension = QStringLiteral(".png");
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const QString path =
        QDir(QDir::tempPath()).filePath(QStringLiteral("preview_asset_%1%2").arg(qint64(micros)).arg(extension));
    // QSaveFile puts the data under its final name only on commit(), so a short write or a failed
    // commit leaves no partial file at `path`.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return {};
    return path;
}

// Fades `page` in (140 ms) or out (120 ms) through the ease-out curve; the effect goes once the fade is over, so
// that the shown page paints directly. `done` runs at the end.
void fadePage(QWidget *page, bool in, std::function<void()> done = {})
{
    auto *effect = new QGraphicsOpacityEffect(page);
    effect->setOpacity(in ? 0.0 : 1.0);
    // The page owns its effect and the effect owns the animation. Installing a new effect deletes
    // the old one with its animation, so a fade-out started during the fade-in replaces it, and
    // the `done` of the earlier fade is not run.
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(in ? 140 : 120);
    fade->setStartValue(in ? 0.0 : 1.0);
    fade->setEndValue(in ? 1.0 : 0.0);
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    fade->setEasingCurve(easeOut);
    // The page is the context object, so neither the handler nor `done` runs once the page is
    // destroyed.
    QObject::connect(fade, &QAbstractAnimation::finished, page, [page, done = std::move(done)] {
        page->setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    fade->start();
}

// The button itself has no text: the label is a child Text in a layout, so it goes through the
// translating element and still centres within the button.
QPushButton *makeSheetButton(const QString &label, const char *name, bool primary, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(primary ? 52 : 40);
    button->setStyleSheet(primary ? QStringLiteral("QPushButton { background: #F2F3F5; border: none; border-radius: 10px; }")
                                  : QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new Text(label, button);
    text->setAlignment(Qt::AlignCenter);
    // Without this the label, which covers the button, would take the clicks meant for it.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setStyleSheet(primary ? QStringLiteral("color: #1F2329; font-size: 15px; font-weight: 500;")
                                : QStringLiteral("color: #8A8F99; font-size: 15px;"));
    layout->addWidget(text);
    return button;
}
}

QString previewOriginCacheKey(const QString &address)
{
    return stableHash(address);
}

// Answers the extension in lower case with its dot, or "" when there is none to use. For
// "p/a.JPG?v=1.2" the query is cut off first, so the last dot is the one before "JPG" and the
// answer is ".jpg"; a name ending in a dot gives "".
QString previewExtensionFromUrl(const QString &address)
{
    const QString path = address.section(QLatin1Char('?'), 0, 0);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1)
        return {};
    const QString extension = path.mid(dot).toLower();
    // A dot in a folder name ("a.b/c") is no extension of the file; the text would also become a folder of
    // the temporary file's name.
    if (extension.contains(QLatin1Char('/')) || extension.contains(QLatin1Char('\\')))
        return {};
    // The limit counts the dot: ".jpeg" has 5 characters and passes, ".backup" has 7 and gives "".
    return extension.size() <= 6 ? extension : QString();
}

// Only looks up what the cache already remembers and does not wait, so it can be used before a
// page is shown. Anything that is not a web address after previewUrl gives "".
QString rememberedPreviewOriginCachePath(const QString &address)
{
    const QString url = AppImageUrl::previewUrl(address);
    if (!isRemoteSource(url))
        return {};
    const QString path = NetworkImageFileCache::rememberedCachedPathSync(previewOriginCacheKey(url), url, kOriginNamespace);
    return fileExists(path) ? path : QString();
}

QString rememberedPreviewFallbackPath(const QString &address)
{
    const QString url = AppImageUrl::previewUrl(address);
    if (!isRemoteSource(url))
        return {};
    for (AppQiniuImageVariant variant : {AppQiniuImageVariant::large, AppQiniuImageVariant::medium,
                                         AppQiniuImageVariant::shopCard, AppQiniuImageVariant::inventoryCard,
                                         AppQiniuImageVariant::thumb}) {
        const QString variantUrl = AppImageUrl::displayUrl(url, variant);
        // The address has no separate form for this variant, so there is nothing other than the
        // origin to look for.
        if (variantUrl == url)
            continue;
        const QString path = NetworkImageFileCache::rememberedCachedPathForUrlSync(variantUrl);
        if (fileExists(path)) {
            NetworkImageFileCache::markFileUsed(path);
            return path;
        }
    }
    return {};
}

// The waiting counterpart of rememberedPreviewOriginCachePath, with the same key, URL and
// namespace. The address is taken by value because the coroutine outlives the call that started
// it. "" means that it is no web address or that no file is there after the fetch.
QCoro::Task<QString> ensurePreviewOriginCached(QString address)
{
    const QString url = AppImageUrl::previewUrl(address);
    if (!isRemoteSource(url))
        co_return QString();
    // Named arguments: GCC 12 destroys temporaries of a co_await expression twice.
    const QString key = previewOriginCacheKey(url);
    const QString version;
    const QString path = co_await NetworkImageFileCache::ensureCached(key, url, kOriginNamespace, version,
                                                                      NetworkImageLoadPriority::foreground);
    co_return fileExists(path) ? path : QString();
}

// The page's default saver. An empty `folder` selects the user's pictures location; the result is
// false when the copy yields no path.
bool saveFileToGallery(const QString &path, const QString &folder)
{
    const QString target = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : folder;
    return !copyIntoFolderUnderFreeName(path, target).isEmpty();
}

// ---- the page -------------------------------------------------------------------------------------------------

AppImagePreviewPage::AppImagePreviewPage(QStringList images, QStringList previewImages, int initialIndex,
                                         AppImagePreviewMode mode, GallerySaver saver, QWidget *parent)
    : QWidget(parent)
    , m_images(std::move(images))
    , m_previewImages(std::move(previewImages))
    , m_mode(mode)
    , m_saver(saver ? std::move(saver) : GallerySaver([](const QString &path) { return saveFileToGallery(path); }))
{
    // Slides and cache warming read both lists with the same index, so a short preview list is
    // filled up from the images: with 3 images and 1 preview, entries 1 and 2 are taken from the
    // images.
    while (m_previewImages.size() < m_images.size())
        m_previewImages.append(m_images.at(m_previewImages.size()));
    // With 3 images an initial index of 7 becomes 2 and -1 becomes 0. The empty list is handled
    // apart because std::clamp must not be given an upper bound of -1 below its lower bound of 0.
    m_index = m_images.isEmpty() ? 0 : std::clamp(initialIndex, 0, int(m_images.size()) - 1);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then does not clear the background before painting, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < m_images.size(); ++i) {
        auto *slide = new AppImagePreviewSlide(m_previewImages.at(i), m_mode, 0, 0, this);
        connect(slide, &AppImagePreviewSlide::tapped, this, &AppImagePreviewPage::close);
        connect(slide, &AppImagePreviewSlide::longPressed, this, &AppImagePreviewPage::showSaveSheet);
        // The index is captured per slide, because a slide reports only its zoom state and not
        // which one it is. The swipe handler below reads m_index when the signal arrives instead,
        // so it moves relative to the page shown at that moment.
        connect(slide, &AppImagePreviewSlide::zoomChanged, this,
                [this, i](bool zoomed) { handleZoomChanged(i, zoomed); });
        connect(slide, &AppImagePreviewSlide::swipeRequested, this,
                [this](int direction) { goToPage(m_index + direction); });
        m_stack->addWidget(slide);
        m_slides.append(slide);
    }
    if (!m_slides.isEmpty())
        m_stack->setCurrentIndex(m_index);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("previewCounter"));
    m_counter->setAlignment(Qt::AlignCenter);
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_counter->setStyleSheet(QStringLiteral("color: white; font-size: 15px; font-weight: 500;"));
    m_counter->setVisible(m_images.size() > 1);
    m_counter->setText(counterText());
    m_counter->raise();

    // Has to come after the slides are built: the coroutine runs at once up to its first wait and
    // may already call setSource on a slide. With no images it returns at its range check.
    startDetached(warmPreviewCacheForIndex(m_index), QStringLiteral("preview: warm"));
}

AppImagePreviewPage::~AppImagePreviewPage()
{
    // The slides report "not zoomed" as they go; this page is already half gone by then.
    for (AppImagePreviewSlide *slide : std::as_const(m_slides))
        slide->disconnect(this);
    // A page destroyed without close(), for example along with its host window, still reports an
    // empty result, so whoever waits for finished() is released. After close() the flag prevents a
    // second signal.
    if (!m_finished) {
        m_finished = true;
        Q_EMIT finished(QVariant());
    }
}

QString AppImagePreviewPage::counterText() const
{
    return QStringLiteral("%1/%2").arg(m_index + 1).arg(m_images.size());
}

AppImagePreviewSlide *AppImagePreviewPage::slide(int index) const
{
    return index >= 0 && index < m_slides.size() ? m_slides.at(index) : nullptr;
}

// Keys and swipes both come through here, so the swipe lock holds for both. There is no wrapping:
// going left from page 0 asks for -1 and is ignored, and so is going right from the last page.
void AppImagePreviewPage::goToPage(int index)
{
    if (m_finished || isSwipeLocked() || index < 0 || index >= m_slides.size() || index == m_index)
        return;
    m_index = index;
    m_stack->setCurrentIndex(index);
    m_counter->setText(counterText());
    // Changing the current index raises the new slide above its siblings, which would cover the
    // counter.
    m_counter->raise();
    startDetached(warmPreviewCacheForIndex(index), QStringLiteral("preview: warm"));
}

// Only announces the end; fading and deleting the page is left to showAppImagePreview. The flag is
// set before the signal, so a handler that calls close() again has no effect.
void AppImagePreviewPage::close()
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(QVariant());
}

// Keeps a set of indexes rather than a single flag, so a slide reporting "not zoomed" does not
// clear the state of another slide that is still zoomed.
void AppImagePreviewPage::handleZoomChanged(int index, bool zoomed)
{
    if (zoomed)
        m_zoomedIndexes.insert(index);
    else
        m_zoomedIndexes.remove(index);
}

QCoro::Task<void> AppImagePreviewPage::warmPreviewCacheForIndex(int index)
{
    if (index < 0 || index >= m_images.size() || index >= m_previewImages.size() || m_warmingIndexes.contains(index))
        co_return;
    m_warmingIndexes.insert(index);
    QPointer<AppImagePreviewPage> self(this);
    const QString address = m_images.at(index);
    QString next = rememberedPreviewOriginCachePath(address);
    if (next.isEmpty()) {
        const QString current = m_previewImages.at(index).trimmed();
        if (isRemoteSource(current)) {
            // The slide downloads and shows the address itself.
            m_warmingIndexes.remove(index);
            co_return;
        }
        next = co_await ensurePreviewOriginCached(address);
        // The page may have been destroyed during the download; no member may be touched before
        // this check.
        if (!self)
            co_return;
        // No file came of the download, so the slide is given the address itself.
        if (next.isEmpty())
            next = address;
    }
    // An unchanged source is not set again, which spares the slide a needless reload.
    if (!m_finished && index < m_previewImages.size() && next != m_previewImages.at(index)) {
        m_previewImages[index] = next;
        m_slides.at(index)->setSource(next);
    }
    // Released so that a later visit to this picture can try again.
    m_warmingIndexes.remove(index);
}

void AppImagePreviewPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCounter();
}

// The counter is not part of the stacked layout, so it is placed by hand after each resize: a
// strip 24 pixels high across the full width, 10 pixels below the top edge.
void AppImagePreviewPage::layoutCounter()
{
    m_counter->setGeometry(0, 10, width(), 24);
    m_counter->raise();
}

void AppImagePreviewPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

void AppImagePreviewPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        goToPage(m_index - 1);
        return;
    case Qt::Key_Right:
        goToPage(m_index + 1);
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// ---- saving ---------------------------------------------------------------------------------------------------

void AppImagePreviewPage::showSaveSheet()
{
    // A long press can arrive again while the sheet is up or a save is running; the flags keep it
    // to one sheet and one save at a time.
    if (m_saving || m_finished || m_sheetOpen)
        return;
    startDetached(runSaveSheet(), QStringLiteral("preview: save sheet"));
}

QCoro::Task<void> AppImagePreviewPage::runSaveSheet()
{
    QPointer<AppImagePreviewPage> self(this);
    // A single picture gets the same two save buttons, but with labels that carry no number. With
    // several, the current one is counted from 1: m_index 2 reads as picture 3.
    const bool several = m_images.size() >= 2;
    const QString currentLabel =
        several ? composeSentence(QStringLiteral("sentence.previewSaveCurrent"), QStringLiteral("保存当前（第{index}张）"),
                                  {{.name = QStringLiteral("index"), .text = QString::number(m_index + 1)}})
                : QStringLiteral("保存当前图片");
    const QString allLabel = several ? countSentence(QStringLiteral("sentence.previewSaveAll"),
                                                     QStringLiteral("保存全部（{count}张）"), m_images.size())
                                     : QStringLiteral("保存全部图片");

    auto *sheet = new QDialog(this, Qt::FramelessWindowHint | Qt::Dialog);
    sheet->setObjectName(QStringLiteral("previewSaveSheet"));
    sheet->setModal(true);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setStyleSheet(QStringLiteral("QDialog#previewSaveSheet { background: white; border-radius: 14px; }"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    auto *current = makeSheetButton(currentLabel, "saveCurrent", true, sheet);
    auto *all = makeSheetButton(allLabel, "saveAll", true, sheet);
    auto *cancel = makeSheetButton(QStringLiteral("取消"), "saveCancel", false, sheet);
    layout->addWidget(current);
    layout->addWidget(all);
    layout->addSpacing(2);
    layout->addWidget(cancel);
    // The done() codes are the choices evaluated after the wait. 0 is also QDialog::Rejected, so
    // dismissing the sheet with Escape ends like the cancel button.
    connect(current, &QPushButton::clicked, sheet, [sheet] { sheet->done(1); });
    connect(all, &QPushButton::clicked, sheet, [sheet] { sheet->done(2); });
    connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->done(0); });
    // The size is set first because the position depends on it. On a page 400 wide the sheet is
    // 376 wide and starts at x = 12, with a gap of 12 below it; on narrow pages the width stays at
    // 240.
    const int sheetWidth = std::max(240, width() - 24);
    sheet->resize(sheetWidth, sheet->sizeHint().height());
    sheet->move(mapToGlobal(QPoint((width() - sheetWidth) / 2, height() - sheet->height() - 12)));

    // Set before the first wait, so that showSaveSheet already sees it when the next long press
    // arrives.
    m_sheetOpen = true;
    sheet->open();
    // The sheet deletes itself on close, before its queued finished() would reach a wait bound to the sheet
    // (QCoro's signal wait): DialogFinished wakes through the application object instead.
    DialogFinished closing(sheet);
    const int choice = co_await closing;
    // The sheet is a child of the page and goes with it, so the wait can end because the page was
    // destroyed.
    if (!self)
        co_return;
    m_sheetOpen = false;
    // The page was closed while the sheet was open, so the choice is dropped.
    if (m_finished)
        co_return;
    if (choice == 1)
        co_await saveCurrentImage();
    else if (choice == 2)
        co_await saveAllImages();
}

void AppImagePreviewPage::setSaving(bool saving)
{
    m_saving = saving;
    Q_EMIT savingChanged(saving);
}

QCoro::Task<void> AppImagePreviewPage::saveCurrentImage()
{
    // The source is copied before the wait, so paging during the save does not change which
    // picture is saved. value() gives an empty string for an index outside the list, which ends in
    // the toast below.
    const QString source = m_images.value(m_index).trimmed();
    if (source.isEmpty()) {
        AppToast::show(this, QStringLiteral("当前图片不存在"));
        co_return;
    }
    if (m_saving || m_finished)
        co_return;
    QPointer<AppImagePreviewPage> self(this);
    setSaving(true);
    AppToast::show(this, QStringLiteral("保存图片中..."), 1000);
    const bool saved = co_await saveSingleImage(source);
    if (!self)
        co_return;
    // The flag is cleared even on a closed page; only the toast is left out there. saveSingleImage
    // answers failures with false instead of throwing, so a failed save gets here too.
    setSaving(false);
    if (!m_finished)
        AppToast::show(this, saved ? QStringLiteral("当前图片已保存到相册")
                                   : QStringLiteral("图片保存失败，请检查网络或相册权限后重试"));
}

QCoro::Task<void> AppImagePreviewPage::saveAllImages()
{
    if (m_images.isEmpty()) {
        AppToast::show(this, QStringLiteral("暂无可保存的图片"));
        co_return;
    }
    if (m_saving || m_finished)
        co_return;
    QPointer<AppImagePreviewPage> self(this);
    setSaving(true);
    AppToast::show(this, QStringLiteral("保存图片中..."), 1000);
    // The loop runs over its own copy because the page, and m_images with it, may be destroyed
    // while a picture is being saved.
    const QStringList images = m_images;
    int saved = 0;
    // One after another, never in parallel.
    for (const QString &image : images) {
        // A failed picture is just not counted and the rest are still tried. The loop goes on for
        // a closed page as long as the object exists, and stops once it is destroyed.
        if (co_await saveSingleImage(image))
            ++saved;
        if (!self)
            co_return;
    }
    setSaving(false);
    if (m_finished)
        co_return;
    // Of 3 pictures, 3 saved gives the full success text, 1 or 2 the partial one with both
    // numbers, and 0 the same failure text as for a single picture.
    if (saved == images.size())
        AppToast::show(this, QStringLiteral("全部图片已保存到相册"));
    else if (saved > 0)
        AppToast::show(this, composeSentence(QStringLiteral("sentence.previewSavedSome"),
                                             QStringLiteral("部分图片保存失败 ({saved}/{total})"),
                                             {{.name = QStringLiteral("saved"), .text = QString::number(saved)},
                                              {.name = QStringLiteral("total"), .text = QString::number(images.size())}}));
    else
        AppToast::show(this, QStringLiteral("图片保存失败，请检查网络或相册权限后重试"));
}

// Fetches one picture as a file and hands it to the saver. An exception from either step is logged
// and becomes false, so the callers need no handling of their own and can go on to the next
// picture.
QCoro::Task<bool> AppImagePreviewPage::saveSingleImage(QString source)
{
    // The saver is held by value: the page may close while the picture is fetched.
    const auto saver = m_saver;
    try {
        const QString path = co_await resolveFile(source);
        if (path.isEmpty())
            co_return false;
        co_return saver(path);
    } catch (const std::exception &error) {
        qCWarning(lcImagePreview) << "saving a preview image failed:" << error.what();
    } catch (...) {
        qCWarning(lcImagePreview) << "saving a preview image failed";
    }
    co_return false;
}

// Turns a reference into a file on disk, which is what the saver takes: a bundled picture is first
// written to a temporary file, a web picture is taken from the cache or downloaded into it. ""
// means that there is nothing to save.
QCoro::Task<QString> AppImagePreviewPage::resolveFile(QString source)
{
    const QString trimmed = source.trimmed();
    if (trimmed.isEmpty())
        co_return QString();
    // Assets and web addresses are sorted out first, so what reaches the last line is treated as a
    // local path.
    if (isAssetSource(trimmed))
        co_return writeAssetToTempFile(trimmed);
    if (isRemoteSource(trimmed))
        co_return co_await ensurePreviewOriginCached(trimmed);
    // A local file is saved only from the application's own folders, as it is shown.
    co_return allowedLocalImageFile(trimmed).value_or(QString());
}

QCoro::Task<void> showAppImagePreview(QWidget *parent, QStringList entries, int initialIndex, AppImagePreviewMode mode)
{
    QStringList images;
    QStringList previewImages;
    // Both lists grow together, one item each per accepted entry, because the page matches them by
    // index.
    for (const QString &entry : std::as_const(entries)) {
        // An application picture as it is; any other reference as the share card reads it: a web address, a
        // local file only inside the application's folders (else the entry shows nothing), a stored
        // "/uploads/..." or object key as the address it stands for.
        const QString trimmed = entry.trimmed();
        const QString source = isAssetSource(trimmed) ? trimmed : resolveImageSource(trimmed);
        const QString address = isRemoteSource(source) ? AppImageUrl::previewUrl(source) : source;
        if (address.isEmpty())
            continue;
        images.append(address);
        // The first picture shown is the best one available without waiting: the cached origin,
        // else a cached variant, else the address, which the slide then loads itself.
        QString first = rememberedPreviewOriginCachePath(address);
        if (first.isEmpty())
            first = rememberedPreviewFallbackPath(address);
        previewImages.append(first.isEmpty() ? address : first);
    }
    // With no usable entry no page is opened and the caller continues at once.
    if (images.isEmpty())
        co_return;
    QWidget *host = parent ? parent->window() : nullptr;
    // Held through a QPointer because the page may be destroyed during the wait, for example with
    // its host window; in that case there is nothing left to fade out.
    QPointer<AppImagePreviewPage> page = new AppImagePreviewPage(images, previewImages, initialIndex, mode, {}, host);
    presentOverWindow(page, host);
    fadePage(page, true);
    PageFinished<AppImagePreviewPage> closing(page);
    co_await closing;
    if (page) {
        // The page lets the window under it have the pointer while it fades away.
        page->setAttribute(Qt::WA_TransparentForMouseEvents);
        page->clearFocus();
        QPointer<AppImagePreviewPage> fading = page;
        // The coroutine does not wait for this fade, so the caller resumes while the page is still
        // fading away. deleteLater() puts off the deletion until the animation's handler has
        // returned, since the animation belongs to the page's effect.
        fadePage(page, false, [fading] {
            if (fading)
                fading->deleteLater();
        });
    }
}
