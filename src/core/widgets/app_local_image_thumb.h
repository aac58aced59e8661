// The thumbnail of a picture that may be in memory, on disk or on the network: the tiles of pictures being
// picked or uploaded (stock-in, product edit, the desktop image picker). It always fills its box in cover mode,
// cropping what overflows. What it shows is decided once, at construction:
//   1. non-empty `bytes`: the picture decoded from memory;
//   2. a blank `path`: the fallback;
//   3. an http(s) address: an AppNetworkImage (disk-cached, `thumb` style) filling the box it is placed in;
//   4. a "data:" address: the picture it carries ("blob:" addresses name objects of a browser page, which a
//      desktop process does not have: they show the fallback);
//   5. anything else: the local file.
// Any picture that is missing or cannot be decoded shows the fallback. `width` and `height`, when given, fix
// the thumbnail's size (except for the network element, which takes the box it is given); the picture is
// decoded at that size. Large files decode on a worker thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>

class AppNetworkImage;

class AppLocalImageThumb : public QWidget
{
    Q_OBJECT
public:
    enum class Display {
        fallback, // nothing to show, or the picture failed
        loading,  // a large picture decoding on a worker thread
        picture,  // decoded from memory, a data address or a file
        network,  // the network element
    };
    Q_ENUM(Display)

    // `fallback` is taken over (it may be null: nothing is shown then).
    explicit AppLocalImageThumb(QString path, std::optional<QByteArray> bytes = std::nullopt,
                                std::optional<double> width = std::nullopt, std::optional<double> height = std::nullopt,
                                QWidget *fallback = nullptr, QWidget *parent = nullptr);
    ~AppLocalImageThumb() override;

    Display display() const { return m_display; }
    const QImage &currentImage() const { return m_image; }
    // The network element in the network case, else null.
    AppNetworkImage *networkImage() const { return m_network; }
    QSize sizeHint() const override;

Q_SIGNALS:
    // The decoding has ended: with a picture, or with the fallback.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showEncoded(const QString &path, const QByteArray &bytes);
    QCoro::Task<void> decodeOffThread(QString path, QByteArray bytes, QSize decodeSize);
    void accept(QImage image);
    void setDisplay(Display display);
    QSize decodeSize() const;

    std::optional<double> m_width;
    std::optional<double> m_height;
    QPointer<QWidget> m_fallback;
    AppNetworkImage *m_network = nullptr;
    Display m_display = Display::fallback;
    QImage m_image;
};
