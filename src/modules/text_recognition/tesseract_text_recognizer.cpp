// The on-device text recogniser: Tesseract 5 (chi_sim + eng). Built as a library of its own that the client
// loads the first time a picture is read, so that Tesseract and the forty libraries behind it stay out of start-up.
#include "platform/text_recognition_engine.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

// Without a size from the caller, the recogniser works at most at these long sides; `fast` trades detail
// for time.
constexpr int accurateLongSide = 2400;
constexpr int fastLongSide = 1600;

QString languagesFor(const TextRecognitionRequest &request)
{
    if (request.fast)
        return request.preferChinese ? QStringLiteral("chi_sim+eng") : QStringLiteral("eng");
    return request.preferChinese ? QStringLiteral("chi_sim+eng") : QStringLiteral("eng+chi_sim");
}

// The engines of the current worker thread, one per language set, loaded at first use. Only this thread
// ever touches them.
tesseract::TessBaseAPI *engineFor(const QString &languages)
{
    thread_local std::map<QString, std::unique_ptr<tesseract::TessBaseAPI>> engines;
    auto found = engines.find(languages);
    if (found != engines.end())
        return found->second.get();
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    if (engine->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        qWarning() << "cannot load the recognition data for" << languages;
        return nullptr;
    }
    engine->SetPageSegMode(tesseract::PSM_AUTO);
    // Chinese lines keep the spacing the recogniser saw instead of one blank per ideograph.
    engine->SetVariable("preserve_interword_spaces", "1");
    return engines.emplace(languages, std::move(engine)).first->second.get();
}

bool isIdeograph(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F)
           || (u >= 0xFF00 && u <= 0xFFEF);
}

// The recogniser separates Chinese characters by blanks ("序 列 号"); labels are matched without them.
QString joinIdeographs(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') && !out.isEmpty() && isIdeograph(out.back()) && i + 1 < text.size()
            && isIdeograph(text.at(i + 1)))
            continue;
        out += c;
    }
    return out.trimmed();
}

QString takeText(char *utf8)
{
    const QString text = QString::fromUtf8(utf8);
    delete[] utf8;
    return text;
}

// Runs on a worker thread.
void recognize(const TextRecognitionRequest &request, TextRecognitionOutcome &outcome)
{
    QImageReader reader(request.path);
    reader.setAutoTransform(true); // the orientation the camera recorded
    QImage image = reader.read();
    if (image.isNull()) {
        outcome.errorCode = QStringLiteral("IMAGE_UNREADABLE");
        outcome.errorMessage = reader.errorString();
        return;
    }

    // The picture is turned first and the crop taken from the turned picture. Boxes are fractions of the whole
    // upright picture; a turned picture has no axis-aligned way back, so its boxes are fractions of the turned one.
    const bool rotated = std::abs(request.rotationDegrees) > 0.01;
    if (rotated) {
        QTransform rotation;
        rotation.rotate(request.rotationDegrees);
        const QRect bounds = rotation.mapRect(QRectF(image.rect())).toAlignedRect();
        QImage canvas(bounds.size(), QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
        painter.rotate(request.rotationDegrees);
        painter.drawImage(QPointF(-image.width() / 2.0, -image.height() / 2.0), image);
        painter.end();
        image = canvas;
    }

    QRectF region(0, 0, 1, 1);
    if (request.crop) {
        const QRect pixels = QRectF(request.crop->x() * image.width(), request.crop->y() * image.height(),
                                    request.crop->width() * image.width(), request.crop->height() * image.height())
                                 .toAlignedRect()
                                 .intersected(image.rect());
        if (!pixels.isEmpty()) {
            image = image.copy(pixels);
            region = request.crop->intersected(QRectF(0, 0, 1, 1));
        }
    }

    const int sourceHeight = image.height();
    const double limit = request.maxPixelSize > 0 ? request.maxPixelSize : (request.fast ? fastLongSide : accurateLongSide);
    if (std::max(image.width(), image.height()) > limit)
        image = image.scaled(QSize(int(limit), int(limit)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_Grayscale8);
    const double toSourcePixels = double(sourceHeight) / image.height();

    tesseract::TessBaseAPI *engine = engineFor(languagesFor(request));
    if (!engine) {
        outcome.errorCode = QStringLiteral("RECOGNIZER_UNAVAILABLE");
        outcome.errorMessage = QStringLiteral("The text recognition data is not installed.");
        return;
    }
    engine->SetImage(image.constBits(), image.width(), image.height(), 1, int(image.bytesPerLine()));
    engine->SetSourceResolution(300);
    // Tesseract asks this while it reads; past the deadline the reading stops and the worker is free again.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void *deadline, int) { return static_cast<const QDeadlineTimer *>(deadline)->hasExpired(); };
    monitor.cancel_this = const_cast<QDeadlineTimer *>(&request.deadline);
    const int status = engine->Recognize(&monitor);
    if (request.deadline.hasExpired()) {
        engine->Clear();
        outcome.errorCode = QStringLiteral("TIMEOUT");
        outcome.errorMessage = QStringLiteral("The reading ran past its time limit.");
        return;
    }
    if (status != 0) {
        engine->Clear();
        outcome.errorCode = QStringLiteral("RECOGNITION_FAILED");
        return;
    }

    QStringList texts;
    std::unique_ptr<tesseract::ResultIterator> lines(engine->GetIterator());
    if (lines) {
        do {
            char *raw = lines->GetUTF8Text(tesseract::RIL_TEXTLINE);
            if (!raw)
                continue;
            const QString text = joinIdeographs(takeText(raw));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (text.isEmpty() || !lines->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                continue;
            if (request.minTextHeight > 0 && (bottom - top) * toSourcePixels < request.minTextHeight)
                continue;
            const QRectF inRegion(QPointF(double(left) / image.width(), double(top) / image.height()),
                                  QPointF(double(right) / image.width(), double(bottom) / image.height()));
            const QRectF box(region.x() + inRegion.x() * region.width(), region.y() + inRegion.y() * region.height(),
                             inRegion.width() * region.width(), inRegion.height() * region.height());
            outcome.lines.append({text, box});
            texts.append(text);
        } while (lines->Next(tesseract::RIL_TEXTLINE));
    }
    outcome.text = texts.join(QLatin1Char('\n'));
    engine->Clear();
}

} // namespace

extern "C" Q_DECL_EXPORT void qnz_recognize_text(const TextRecognitionRequest &request, TextRecognitionOutcome &outcome)
{
    outcome = TextRecognitionOutcome();
    recognize(request, outcome);
}
