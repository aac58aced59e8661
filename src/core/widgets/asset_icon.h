// An icon drawn from an image or SVG resource, optionally painted in one colour (keeping its shape).
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class AssetIcon : public QWidget
{
    Q_OBJECT
public:
    AssetIcon(const QString &iconPath, QSize size, Qt::AspectRatioMode fit = Qt::KeepAspectRatio,
              std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    // ".svg" in any case: a vector picture.
    static bool isVectorPath(const QString &path);
    // The icon rendered at `size` with `fit`, tinted with `color` (source-in) when given.
    static QImage render(const QString &iconPath, QSize size, Qt::AspectRatioMode fit, std::optional<QColor> color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_path;
    Qt::AspectRatioMode m_fit;
    std::optional<QColor> m_color;
};
