// The frame of the desktop's dialogs: a frameless window over the parent's window, dimmed by a 40 % black
// barrier, with a white card of a given size in the middle. The card carries a yellow header bar (title,
// caption, close button); the caller fills the body. Escape closes it as the close button does; a press on the
// barrier closes it too unless the dialog is made not dismissible, as dialogs with unsaved input are.
#pragma once

#include "core/widgets/dialog_backdrop.h"

#include <QDialog>
#include <QSize>

#include <functional>

class QVBoxLayout;
class Text;

class DesktopBarrierDialog : public QDialog
{
    Q_OBJECT
public:
    // The card's size in a window of `windowSize`; `variant` is the caller's own tag.
    using SizeRule = std::function<QSize(const QSize &windowSize, int variant)>;

    DesktopBarrierDialog(QWidget *parent, const QString &title, const QString &caption, SizeRule sizeRule,
                         int variant = 0);

    QWidget *card() const { return m_card; }
    // The line under the title; a caller whose caption is the shop's (a product's name) sets it with setShopText.
    Text *captionText() const { return m_captionText; }
    QVBoxLayout *bodyLayout() const { return m_bodyLayout; }

    bool barrierDismissible() const { return m_barrierDismissible; }
    void setBarrierDismissible(bool dismissible) { m_barrierDismissible = dismissible; }

    // The rule of every dialog that saves: while its save runs nothing closes it - neither a press outside, nor
    // Escape, nor the close button, which shows disabled - so a save already sent always ends in the dialog,
    // with its message and the caller's reload. The dialog itself may still close with the save's result.
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving);

    // Ignored while saving.
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void coverParentWindow();
    void placeCard();

    QWidget *m_card = nullptr;
    Text *m_captionText = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    DialogBackdrop m_backdrop{this};
    SizeRule m_sizeRule;
    int m_variant = 0;
    bool m_barrierDismissible = true;
    bool m_saving = false;
};
