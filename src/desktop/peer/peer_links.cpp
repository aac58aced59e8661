/*
 * Builds map search addresses, hands addresses to the system, copies text with a toast and asks
 * for a poster type. Opening goes through one replaceable hook kept for the life of the process,
 * so a replacement affects each later call of `open` until it is reset. The poster menu is a
 * coroutine that waits for its dialog and returns the choice through state shared with the option
 * buttons.
 */
#include "desktop/peer/peer_links.h"

#include "build_config.h"
#include "core/scope/app_scope.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/dialog_finished.h"
#include "core/widgets/i18n_text.h"
#include "desktop/shell/desktop_barrier_dialog.h"
#include "desktop/widgets/desktop_paint.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
namespace peer_links_state {

// Returns a reference to one function-local static, so the setter assigns to the very object that
// `open` reads. It starts empty, which means the system's opener.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> hook;
    return hook;
}

} // namespace peer_links_state
} // namespace

namespace peer_links {

QUrl mapSearchUrl(const QString &address)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromUtf8(BuildConfig::mapSearchHost));
    url.setPath(QStringLiteral("/search"));
    // The address is encoded before it joins the query, otherwise a "&" in it would start a new
    // parameter: "A&B 1" becomes "keyword=A%26B%201". The encoded text is plain ASCII, so Latin-1
    // loses nothing, and StrictMode takes it as already encoded. An empty address leaves
    // "keyword=".
    url.setQuery(QStringLiteral("keyword=") + QString::fromLatin1(QUrl::toPercentEncoding(address)), QUrl::StrictMode);
    return url;
}

bool open(const QUrl &url)
{
    if (peer_links_state::opener())
        return peer_links_state::opener()(url);
    return QDesktopServices::openUrl(url);
}

void setOpenerForTesting(std::function<bool(const QUrl &)> opener)
{
    peer_links_state::opener() = std::move(opener);
}

void copyWithToast(QWidget *context, const QString &text, const QString &toast)
{
    // The clipboard pointer is checked before use; the toast appears in either case.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    AppToast::show(context, AppScope::literal(context, toast), 2000);
}

QCoro::Task<std::optional<QString>> choosePosterType(QWidget *parent)
{
    // At most 460 x 320, less in a small window: 400 x 300 gives 360 x 260.
    const auto sizeRule = [](const QSize &window, int) { return QSize(qMin(460, window.width() - 40), qMin(320, window.height() - 40)); };
    QPointer<DesktopBarrierDialog> dialog = new DesktopBarrierDialog(parent, QStringLiteral("选择海报类型"), QString(), sizeRule);
    dialog->setObjectName(QStringLiteral("shopPosterMenu"));
    // Starts without a value and is filled only by an option button, so closing the menu in
    // another way returns none. The click handlers hold their own reference to it.
    auto chosen = std::make_shared<std::optional<QString>>();
    // Adds one option. `type` is the fixed key that is returned and that ends the object name,
    // while title and subtitle are translated for display. Capturing by reference is fine here
    // because it is called only before the wait; the click handler inside copies what it keeps.
    const auto option = [&](const QString &type, const QString &title, const QString &subtitle) {
        auto *button = new QPushButton(dialog);
        button->setObjectName(QStringLiteral("shopPosterOption_") + type);
        button->setCursor(Qt::PointingHandCursor);
        button->setText(AppScope::literal(parent, title) + QLatin1Char('\n') + AppScope::literal(parent, subtitle));
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 10px 14px; border: 1px solid #E5E7EB; "
                                             "border-radius: 10px; background: white; color: #111827; font-size: 13px; }"
                                             "QPushButton:hover { border-color: #F59E0B; }"));
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, chosen, type] {
            *chosen = type;
            if (dialog)
                dialog->accept();
        });
        dialog->bodyLayout()->addWidget(button);
    };
    option(QStringLiteral("customer"), QStringLiteral("顾客价海报"), QStringLiteral("扫码后顾客只会看到零售价"));
    option(QStringLiteral("peer"), QStringLiteral("同行价海报"), QStringLiteral("扫码后同行会看到零售价和同行价"));
    auto *close = new QPushButton(AppScope::literal(parent, QStringLiteral("关闭")), dialog);
    close->setFlat(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->bodyLayout()->addStretch(1);
    dialog->bodyLayout()->addWidget(close, 0, Qt::AlignRight);
    dialog->open();
    DialogFinished finished(dialog);
    co_await finished;
    if (dialog)
        dialog->deleteLater();
    // The choice lives outside the dialog, so it can still be read when the dialog is already
    // gone.
    co_return *chosen;
}

} // namespace peer_links
