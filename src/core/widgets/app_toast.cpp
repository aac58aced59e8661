#include "core/widgets/app_toast.h"

#include "core/scope/app_scope.h"
#include "core/utils/user_facing_error.h"
#include "core/widgets/i18n_text.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kSnackBarDefaultMs = 4000;

const QRegularExpression &errorPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "(失败|错误|异常|不足|无效|为空|不正确|不存在|不能|无法|请先|未登录|失效|暂无|暂未|超时|繁忙|断开|拒绝)"));
    return re;
}

const QRegularExpression &successPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "(成功|已复制|已保存|已上传|已识别|已标记|已重新激活|已下架|已上架|已发布|已提交|已清空|已调整|完成)$"));
    return re;
}

bool isErrorLooking(const QString &text)
{
    return !text.isEmpty() && errorPattern().match(text).hasMatch();
}

int errorDurationMs(const QString &text)
{
    const qsizetype units = text.size(); // UTF-16 code units
    if (units <= 36)
        return 3200;
    if (units <= 80)
        return 4200;
    return 5200;
}

// The text cut after `maxLines` lines at `width`, the last line ending in an ellipsis.
QString elideToLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    bool overflow = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++lines > maxLines) {
            overflow = true;
            break;
        }
        lastStart = line.textStart();
    }
    layout.endLayout();
    if (!overflow)
        return text;
    const QFontMetrics metrics(font);
    return text.left(lastStart) + metrics.elidedText(text.mid(lastStart).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                     Qt::ElideRight, width);
}

QPixmap checkCirclePixmap(int size, qreal dpr)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::white, size * 0.085, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    const qreal m = size * 0.1;
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    QPainterPath tick;
    tick.moveTo(size * 0.30, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.65);
    tick.lineTo(size * 0.70, size * 0.38);
    p.drawPath(tick);
    return pixmap;
}

// Paints a pixmap label's picture white, keeping its shape (source-in).
void whitenPixmaps(QWidget *content)
{
    QList<QLabel *> labels = content->findChildren<QLabel *>();
    if (auto *self = qobject_cast<QLabel *>(content))
        labels.prepend(self);
    for (QLabel *label : labels) {
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        const QPixmap source = label->pixmap();
        if (source.isNull())
            continue;
        QPixmap white(source.size());
        white.setDevicePixelRatio(source.devicePixelRatio());
        white.fill(Qt::transparent);
        QPainter p(&white);
        p.drawPixmap(0, 0, source);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(white.rect(), Qt::white);
        p.end();
        label->setPixmap(white);
    }
}

QWidget *toastHost(QWidget *context);

// The floating box. It lives in the window the user looks at (a dialog is a window of its own, laid over the
// main window) and follows its size; when that window hides or closes while the toast shows, the toast moves
// to the window that shows below it, so it outlives the dialog that showed it.
class ToastBox : public QFrame
{
public:
    ToastBox(QWidget *root, const QString &text, QWidget *customContent, bool successLook, int durationMs)
        : QFrame(root)
        , m_root(root)
        , m_text(text)
        , m_success(successLook)
        , m_durationMs(durationMs)
    {
        setObjectName(QStringLiteral("appToast"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_StyledBackground);
        setStyleSheet(QStringLiteral(
            "#appToast { background-color: rgba(17,17,17,217); border-radius: %1px; }"
            "#appToast QLabel { color: white; font-size: 15px; font-weight: 400; background: transparent; }")
                          .arg(successLook ? 14 : 12));

        auto *layout = new QVBoxLayout(this);
        if (successLook)
            layout->setContentsMargins(22, 18, 22, 18);
        else
            layout->setContentsMargins(18, 13, 18, 13);
        layout->setSpacing(10);

        const int w = root->width();
        m_maxWidth = successLook ? (w >= 360 ? 156 : w - 88) : (w >= 360 ? 304 : w - 48);
        // On windows narrower than 224 px the success look's minimum would exceed its maximum: the maximum wins.
        m_minWidth = successLook ? std::min(136, m_maxWidth) : 0;
        const int textWidth = std::max(1, m_maxWidth - layout->contentsMargins().left()
                                              - layout->contentsMargins().right());

        if (customContent) {
            customContent->setParent(this);
            whitenPixmaps(customContent);
            layout->addWidget(customContent, 0, Qt::AlignCenter);
        } else {
            if (successLook) {
                auto *icon = new QLabel(this);
                icon->setObjectName(QStringLiteral("appToastIcon"));
                icon->setPixmap(checkCirclePixmap(34, devicePixelRatioF()));
                icon->setAlignment(Qt::AlignCenter);
                layout->addWidget(icon, 0, Qt::AlignHCenter);
            }
            auto *label = new QLabel(this);
            label->setObjectName(QStringLiteral("appToastText"));
            QFont font = label->font();
            font.setPixelSize(15);
            const QString shown = elideToLines(text, font, textWidth, successLook ? 4 : 6);
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<div style=\"line-height:140%\">%1</div>")
                               .arg(shown.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"))));
            label->setAlignment(Qt::AlignCenter);
            label->setWordWrap(true);
            label->setTextInteractionFlags(Qt::NoTextInteraction);
            layout->addWidget(label);
            // The rich text puts all of a 140 % line's extra height below the line; half of it moves above, so
            // the lines sit in the middle of their room (one line in the middle of the box) at the same height.
            const int halfExtra = qRound(QFontMetricsF(font).height() * 0.2);
            QMargins margins = layout->contentsMargins();
            margins.setBottom(margins.bottom() - halfExtra);
            if (successLook)
                layout->setSpacing(layout->spacing() + halfExtra);
            else
                margins.setTop(margins.top() + halfExtra);
            layout->setContentsMargins(margins);
        }
        setMinimumWidth(m_minWidth);
        setMaximumWidth(std::max(m_maxWidth, 0));
        root->installEventFilter(this);
        place();
    }

    QString text() const { return m_text; }
    bool successLook() const { return m_success; }
    int durationMs() const { return m_durationMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_root) {
            switch (event->type()) {
            case QEvent::Resize:
                place();
                break;
            case QEvent::ChildAdded: // a widget added later would be drawn over the toast
                if (QObject *child = static_cast<QChildEvent *>(event)->child(); child != this && child->isWidgetType())
                    raise();
                break;
            case QEvent::Hide: // sent while the window hides, also from its destructor, before its children go
                moveTo(toastHost(m_root));
                break;
            default:
                break;
            }
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    // Only to a window that shows: one that does not (the main window closing with its dialogs) may be going
    // away, and the toast goes with it.
    void moveTo(QWidget *root)
    {
        if (!root || root == m_root || !root->isVisible() || isHidden())
            return;
        m_root->removeEventFilter(this);
        m_root = root;
        setParent(root);
        root->installEventFilter(this);
        place();
        show();
    }

    void place()
    {
        // The width first, within the look's limits; the height then follows the lines the text wraps into at
        // that width (a wrapped text's own size hint is for a wider line and would cut the lines below).
        const QSize hint = sizeHint();
        const int width = std::clamp(hint.width(), minimumWidth(), std::max(maximumWidth(), minimumWidth()));
        const QSize size(width, hasHeightForWidth() ? heightForWidth(width) : hint.height());
        const QRect area = m_root->rect();
        // Centred horizontally, at vertical alignment -0.14: slightly above the middle.
        const int x = area.left() + (area.width() - size.width()) / 2;
        const int y = area.top() + qRound((area.height() - size.height()) * (1.0 - 0.14) / 2.0);
        setGeometry(QRect(QPoint(x, y), size));
        raise();
    }

    QWidget *m_root;
    QString m_text;
    bool m_success;
    int m_durationMs;
    int m_minWidth = 0;
    int m_maxWidth = 0;
};

std::chrono::milliseconds &shortestDisplay()
{
    static std::chrono::milliseconds shortest{0};
    return shortest;
}

QPointer<ToastBox> &visibleBox()
{
    static QPointer<ToastBox> box;
    return box;
}

QWidget *outerWindow(QWidget *window)
{
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

// Popups and tooltips are small and close at the next press: never a toast's window.
bool mayHostToasts(const QWidget *window)
{
    return window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip;
}

// The window the user looks at, for a toast raised from `context`: the topmost modal dialog over the context's
// window (it covers that window, whoever raised the toast), else the context's own window while it shows, else
// the first window below it that shows, else the outermost one.
QWidget *toastHost(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *own = context->window();
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible() && mayHostToasts(modal)
        && (modal->windowModality() == Qt::ApplicationModal || outerWindow(modal) == outerWindow(own)))
        return modal;
    for (QWidget *window = own; window;
         window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window->isVisible() && mayHostToasts(window))
            return window;
    }
    return outerWindow(own);
}

} // namespace

QString AppToast::sanitizeMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("null"))
        return {};
    return sanitizeUserFacingMessage(trimmed);
}

bool AppToast::resolveSuccessLook(const QString &text, bool forcePlainText)
{
    return forcePlainText && !text.isEmpty() && !errorPattern().match(text).hasMatch()
        && successPattern().match(text).hasMatch();
}

int AppToast::resolveDurationMs(bool successLook, std::optional<int> durationMs, const QString &text)
{
    const bool error = isErrorLooking(text);
    if (durationMs && *durationMs != kSnackBarDefaultMs)
        return error ? std::max(*durationMs, errorDurationMs(text)) : *durationMs;
    if (successLook)
        return 1200;
    return error ? errorDurationMs(text) : 1500;
}

std::optional<QString> AppToast::extractPlainText(const QWidget *content)
{
    if (const auto *text = qobject_cast<const Text *>(content)) {
        if (text->span())
            return text->span()->plainText();
        return text->sourceText();
    }
    if (const auto *label = qobject_cast<const QLabel *>(content)) {
        if (label->pixmap().isNull() && !label->text().isEmpty() && Qt::mightBeRichText(label->text())
            && label->textFormat() != Qt::PlainText)
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        if (label->pixmap().isNull())
            return label->text();
    }
    return std::nullopt;
}

void AppToast::show(QWidget *context, const QString &message, std::optional<int> durationMs)
{
    const QString text = sanitizeMessage(message);
    if (text.isEmpty())
        return;
    const bool success = resolveSuccessLook(text);
    // The client's messages are mostly raised in Chinese: they read in the user's language (a text given
    // translated already has no row and stays as it is).
    showOverlay(context, AppScope::literal(context, text), nullptr, resolveDurationMs(success, durationMs, text), success);
}

void AppToast::showSnackBar(QWidget *context, AppSnackBar snackBar)
{
    std::unique_ptr<QWidget> content(snackBar.content);
    const int given = snackBar.durationMs.value_or(kSnackBarDefaultMs);
    if (const auto plain = extractPlainText(content.get())) {
        const QString text = sanitizeMessage(*plain);
        const bool success = resolveSuccessLook(text);
        show(context, text, resolveDurationMs(success, given, text));
        return;
    }
    if (!content)
        return;
    showOverlay(context, QString(), content.release(), resolveDurationMs(false, given, QString()), false);
}

void AppToast::showOverlay(QWidget *context, const QString &text, QWidget *customContent, int durationMs,
                           bool successLook)
{
    QWidget *root = toastHost(context);
    if (!root) {
        delete customContent;
        return;
    }
    dismiss();
    auto *box = new ToastBox(root, text, customContent, successLook, durationMs);
    auto *timer = new QTimer(box);
    timer->setSingleShot(true);
    // The timer belongs to its box: a newer toast deletes the old box and its timer with it, so an old timer
    // can never remove a newer toast.
    QObject::connect(timer, &QTimer::timeout, box, [box] {
        if (visibleBox() == box)
            AppToast::dismiss();
    });
    visibleBox() = box;
    box->show();
    timer->start(std::max(std::chrono::milliseconds(durationMs), shortestDisplay()));
}

std::chrono::milliseconds AppToast::setShortestDisplayForTesting(std::chrono::milliseconds shortest)
{
    return std::exchange(shortestDisplay(), shortest);
}

void AppToast::dismiss()
{
    if (ToastBox *box = visibleBox()) {
        visibleBox() = nullptr;
        for (QTimer *timer : box->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            timer->stop();
        box->hide();
        box->deleteLater();
    }
}

std::optional<AppToast::Visible> AppToast::visible()
{
    ToastBox *box = visibleBox();
    if (!box)
        return std::nullopt;
    return Visible{box->text(), box->successLook(), box->durationMs(), box};
}
