/*
 * Shows the poster page in a modal window laid over the parent's window and suspends the calling
 * coroutine until that window is finished. The page's close request and a press outside the card
 * both go through reject(), so they end the wait in the same way. The arguments of the latest call
 * are kept in a static object that lastShopPosterArguments() exposes.
 */
#include "features/shop/presentation/shop_poster_dialog.h"

#include "core/widgets/dialog_backdrop.h"
#include "core/widgets/dialog_finished.h"
#include "features/shop/presentation/shop_poster_page.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace json = boost::json;

namespace shop_poster_dialog {

// Created empty on first use and overwritten by each call that shows the dialog.
json::object &lastArguments()
{
    static json::object arguments;
    return arguments;
}

// A frameless window over the parent's window, dimmed, with the poster page on a rounded card in the middle.
// A press outside the card or Escape closes it.
class PosterDialog : public QDialog
{
public:
    PosterDialog(QWidget *parent, json::object arguments)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setObjectName(QStringLiteral("shopPosterDialog"));
        // The dialog deletes itself once closed, so nothing else may delete it or use it
        // afterwards.
        setAttribute(Qt::WA_DeleteOnClose);
        const QWidget *window = parent ? parent->window() : nullptr;
        // Without a parent the screen's free area is used, and a fixed size if there is no screen.
        const QSize area = window ? window->size()
                                  : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize()
                                                                      : QSize(1280, 800));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(24, 20, 24, 20);
        m_card = new QFrame(this);
        m_card->setObjectName(QStringLiteral("shopPosterCard"));
        m_card->setAttribute(Qt::WA_StyledBackground);
        m_card->setStyleSheet(QStringLiteral("#shopPosterCard { background: #F5F6F8; border-radius: 18px; }"));
        // For an area of 1280 x 800 the card may be at most 560 x 736: 1178 is cut to 560, while
        // 736 lies within its range.
        m_card->setMaximumSize(std::clamp(qRound(0.92 * area.width()), 420, 560),
                               std::clamp(qRound(0.92 * area.height()), 520, 860));
        m_card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *inside = new QVBoxLayout(m_card);
        inside->setContentsMargins(0, 0, 0, 0);
        auto *page = new ShopPosterPage(std::move(arguments), true, area.width(), m_card);
        connect(page, &ShopPosterPage::closeRequested, this, &QDialog::reject);
        inside->addWidget(page);
        outer->addWidget(m_card, 0, Qt::AlignCenter);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        if (QWidget *p = parentWidget()) {
            const QWidget *window = p->window();
            // Taken when shown and not in the constructor, so the dialog covers the window where
            // it is now.
            setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
        }
        m_backdrop.capture();
        QDialog::showEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // 0x66 is 102 of 255, a black layer of 40 percent.
        m_backdrop.paint(painter, QColor(0, 0, 0, 0x66));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Presses that the card's children ignore also arrive here, in the dialog's coordinates,
        // and must not close it.
        if (!m_card->geometry().contains(event->position().toPoint()))
            reject();
        event->accept();
    }

private:
    DialogBackdrop m_backdrop{this};
    QFrame *m_card = nullptr;
};

} // namespace shop_poster_dialog

const json::object &lastShopPosterArguments()
{
    return shop_poster_dialog::lastArguments();
}

QCoro::Task<void> showShopPosterDialog(QWidget *parent, json::object arguments)
{
    // A copy: the caller may change its map while the dialog is open.
    shop_poster_dialog::lastArguments() = arguments;
    QPointer<QDialog> dialog = new shop_poster_dialog::PosterDialog(parent, std::move(arguments));
    dialog->setModal(true);
    // Set up before open(), so it is already in place when the dialog finishes.
    DialogFinished finished(dialog.data());
    // Returns at once, unlike exec(); the wait happens in the co_await below without a nested
    // event loop.
    dialog->open();
    co_await finished;
}
