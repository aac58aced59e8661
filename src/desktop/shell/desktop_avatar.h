// The round picture of the signed-in user: a local file, the cached copy of the remote picture, or a dark
// tile with the name's first character while there is neither (also when a file cannot be decoded).
#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class DesktopAvatar : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopAvatar(int size, QWidget *parent = nullptr);

    // `source` as profileAvatarSource gives it; `name` gives the initial.
    void setAvatar(const QString &source, const QString &name);
    QString initial() const { return m_initial; }
    bool showsPicture() const { return !m_picture.isNull(); }

    // The namespace of the image disk cache the shell warms the avatar into.
    static QString cacheNamespace();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    QString m_source;
    QString m_initial;
    QPixmap m_picture;
};
