// The full-screen image preview: pages through images (drag sideways or the arrow keys), shows a counter, zooms
// each image (see AppImagePreviewSlide), closes on a single click and offers a save sheet on a long press that
// copies the current image or all images into the user's Pictures folder.
//
// The page shows at once whatever copy of each image is on disk (the origin image in "image_preview_origin",
// else the largest cached CDN variant) and swaps in the origin image of the page on screen once downloaded.
#pragma once

#include "core/widgets/app_image_preview_slide.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QStackedLayout;

// The key of an origin image in the preview cache: the stable hash of the address.
QString previewOriginCacheKey(const QString &address);
// ".jpeg" for "a/b.JPEG?x=1"; "" when there is no usable extension (none, a trailing dot, more than 6 characters,
// or a dot that belongs to a folder name).
QString previewExtensionFromUrl(const QString &address);
// The existing cached origin image of an address, or "".
QString rememberedPreviewOriginCachePath(const QString &address);
// The largest cached CDN variant of an address, or "".
QString rememberedPreviewFallbackPath(const QString &address);
// The cached origin image, downloaded first when needed, or "".
QCoro::Task<QString> ensurePreviewOriginCached(QString address);

// Puts a local file into the picture gallery: a copy in `folder` (the user's Pictures folder when empty), under
// the file's own name, numbered when that name is taken. True when the copy exists.
bool saveFileToGallery(const QString &path, const QString &folder = {});

class AppImagePreviewPage : public QWidget
{
    Q_OBJECT
public:
    using GallerySaver = std::function<bool(const QString &localPath)>;

    // `images` and `previewImages` are of the same length and never empty; `saver` defaults to saveFileToGallery.
    AppImagePreviewPage(QStringList images, QStringList previewImages, int initialIndex,
                        AppImagePreviewMode mode = AppImagePreviewMode::standard, GallerySaver saver = {},
                        QWidget *parent = nullptr);
    ~AppImagePreviewPage() override;

    int currentIndex() const { return m_index; }
    int count() const { return int(m_images.size()); }
    QString counterText() const;
    QStringList previewImages() const { return m_previewImages; }
    AppImagePreviewSlide *slide(int index) const;
    bool isSwipeLocked() const { return m_zoomedIndexes.contains(m_index); }
    bool isSaving() const { return m_saving; }

    // Goes to another page, unless the page on screen is zoomed in (its pan takes the drag then).
    void goToPage(int index);
    // Opens the save sheet (a long press on an image does the same).
    void showSaveSheet();
    void close();

Q_SIGNALS:
    // The preview is done; the navigator pops the page. Emitted once, with a null value.
    void finished(const QVariant &result);
    void savingChanged(bool saving);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> warmPreviewCacheForIndex(int index);
    QCoro::Task<void> runSaveSheet();
    QCoro::Task<void> saveCurrentImage();
    QCoro::Task<void> saveAllImages();
    QCoro::Task<bool> saveSingleImage(QString source);
    QCoro::Task<QString> resolveFile(QString source);
    void handleZoomChanged(int index, bool zoomed);
    void setSaving(bool saving);
    void layoutCounter();

    QStringList m_images;
    QStringList m_previewImages;
    AppImagePreviewMode m_mode;
    GallerySaver m_saver;
    int m_index = 0;
    QSet<int> m_zoomedIndexes;
    QSet<int> m_warmingIndexes;
    bool m_saving = false;
    bool m_sheetOpen = false;
    bool m_finished = false;

    QStackedLayout *m_stack = nullptr;
    QList<AppImagePreviewSlide *> m_slides;
    QLabel *m_counter = nullptr;
};

// Normalises the entries (blank ones are skipped), opens the preview over `parent`'s window and completes when
// it has been closed; completes at once when nothing is left to show.
QCoro::Task<void> showAppImagePreview(QWidget *parent, QStringList images, int initialIndex = 0,
                                      AppImagePreviewMode mode = AppImagePreviewMode::standard);
