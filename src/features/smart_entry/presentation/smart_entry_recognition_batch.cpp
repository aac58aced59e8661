// SmartEntryController: reading the photos in batches and writing the recognised facts into the form.
#include "features/smart_entry/presentation/smart_entry_controller.h"

#include "core/localization/composed_sentence.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/fire_and_forget.h"
#include "core/utils/timeout_exception.h"
#include "features/smart_entry/presentation/smart_entry_category_tree.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

Q_DECLARE_LOGGING_CATEGORY(lcSmartEntry)

namespace {
namespace smart_entry_recognition_batch {

// The number shown is the photo being read, one more than the photos finished: with 3 photos, done
// 0 gives "识别 1/3" and done 2 gives "识别 3/3". Done 3 gives an empty text, which takes the progress
// line away.
QString progressText(int done, int total)
{
    return done < total ? composeSentence(u"sentence.recognizingProgress"_s, u"识别 {done}/{total}"_s,
                                          {{.name = u"done"_s, .text = QString::number(done + 1)},
                                           {.name = u"total"_s, .text = QString::number(total)}})
                        : QString();
}

// Serves the log line of applyRecognizedText. A run of CR and LF counts as one break, and lines of
// blanks alone are not counted.
int nonEmptyLineCount(const QString &text)
{
    static const QRegularExpression breaks = ecmaRegex(uR"([\r\n]+)"_s);
    int count = 0;
    for (const QString &line : text.split(breaks)) {
        if (!ecmaTrim(line).isEmpty())
            ++count;
    }
    return count;
}

} // namespace smart_entry_recognition_batch
} // namespace

// Reads the photos that have a path but no text yet. While another batch runs it leaves only a
// request, which finishRecognitionBatch answers by calling this method again.
QCoro::Task<void> SmartEntryController::recognizePendingImages()
{
    if (!m_services.recognize)
        co_return;
    if (m_recognizing) {
        m_recognitionRequested = true;
        co_return;
    }
    QList<SmartImage> pending;
    for (const SmartImage &image : std::as_const(m_images)) {
        // Failed photos are left out, so an automatic run does not repeat a failure;
        // recognizeAllImages does take them again.
        if (!image.path.isEmpty() && image.ocrText.isEmpty() && image.ocrStatus != u"failed"_s && pending.size() < maxImages)
            pending.append(image);
    }
    if (!pending.isEmpty()) {
        // Taken before the batch starts. The batch compares it after each reading to notice that
        // the set of photos has moved on.
        const auto generation = m_imageGeneration.current();
        co_await recognizeImages(pending, false, generation, false);
    }
}

// Reads every photo with a path again, including those that have text or failed. It runs deep and
// forced, so the results may overwrite values already in the form.
QCoro::Task<void> SmartEntryController::recognizeAllImages()
{
    if (!m_services.recognize)
        co_return;
    if (m_recognizing) {
        m_recognitionRequested = true;
        co_return;
    }
    QList<SmartImage> all;
    for (const SmartImage &image : std::as_const(m_images)) {
        if (!image.path.isEmpty())
            all.append(image);
    }
    if (!all.isEmpty()) {
        const auto generation = m_imageGeneration.current();
        co_await recognizeImages(all, true, generation, true);
    }
}

// Finds the photo by id, because positions can shift while a reading is awaited. An id that is no
// longer in the list changes nothing.
void SmartEntryController::setImageOcr(const QString &id, const QString &text, const QString &status,
                                       const QString &statusText)
{
    const int index = indexOfImage(id);
    if (index < 0)
        return;
    SmartImage image = m_images.at(index);
    image.ocrText = text;
    image.ocrStatus = status;
    image.ocrStatusText = statusText;
    m_images[index] = image;
}

// Works on a snapshot of the photos, one after the other. The live list can change at each await,
// so every photo is looked up again by id, and a batch whose generation is no longer current stops
// without applying anything.
QCoro::Task<void> SmartEntryController::recognizeImages(QList<SmartImage> images, bool deep, quint64 generation,
                                                        bool force)
{
    using smart_entry_recognition_batch::progressText;
    if (m_recognizing) {
        m_recognitionRequested = true;
        co_return;
    }
    // The controller can be destroyed while a reading is awaited. After each resumption this
    // pointer is tested before a member is touched.
    QPointer<SmartEntryController> self(this);
    QElapsedTimer started;
    started.start();
    const int total = int(images.size());
    m_recognizing = true;
    // applyRecognizedText replaces this text only with a non-empty one, so without the clearing a
    // forced run that reads nothing would keep the facts of the earlier run.
    if (force)
        m_recognizedText.clear();
    m_imageWorkText = progressText(0, total);
    Q_EMIT changed();
    const SmartImageReader reader(m_services.recognize, m_services.primaryReadingLimit, m_services.retryReadingLimit,
                                  m_services.focusReadingLimit);
    // Tests the pointer first; the generation counter is a member and may be read only while the
    // controller exists.
    const auto moved = [&] { return !self || !m_imageGeneration.isCurrent(generation); };
    QStringList readTexts;
    int finished = 0;
    std::exception_ptr batchError;
    try {
        for (const SmartImage &given : images) {
            const int index = indexOfImage(given.id);
            if (index < 0 || !m_imageGeneration.isCurrent(generation))
                continue;
            // An unforced batch passes over a photo that has got its text since the snapshot was
            // taken.
            if (!force && !m_images.at(index).ocrText.isEmpty())
                continue;
            if (moved())
                break;
            const SmartImage current = m_images.at(index);
            // The earlier text stays with the photo while it is read again, so it is still there
            // if the new reading fails.
            setImageOcr(current.id, current.ocrText, u"running"_s, u"识别中"_s);
            Q_EMIT changed();
            QElapsedTimer reading;
            reading.start();
            QString text;
            QString failure;
            // A failure belongs to this photo alone: it is kept as a status text and the loop goes
            // on with the next photo. A timeout gets its own wording.
            try {
                QCoro::Task<QString> passes = reader.read(current.path, deep, index);
                text = co_await std::move(passes);
            } catch (const TimeoutException &) {
                failure = u"识别超时"_s;
            } catch (...) {
                failure = u"识别失败"_s;
            }
            // Has to be the first step after the await. A result that arrives for a destroyed
            // controller or an older set of photos is dropped here.
            if (moved())
                break;
            qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] ocrImage"_s << reading.elapsed()
                                            << u"index="_s + QString::number(index);
            if (!failure.isEmpty()) {
                if (indexOfImage(current.id) >= 0) {
                    const SmartImage now = m_images.at(indexOfImage(current.id));
                    // Writes back the text the photo had before, so a failed second reading does
                    // not lose an earlier good one.
                    setImageOcr(now.id, now.ocrText, u"failed"_s, failure);
                    ++finished;
                    m_imageWorkText = progressText(finished, total);
                    Q_EMIT changed();
                }
                continue;
            }
            if (!text.isEmpty())
                readTexts.append(text);
            if (indexOfImage(current.id) < 0)
                continue;
            // The new text is not stored in the photo yet, so it is added separately after the
            // texts of all photos. With "iPhone 15", "256GB" in m_ocrText and "256gb", "Blue" just
            // read, the merge is "iPhone 15", "256GB", "Blue". A forced run leaves m_ocrText out,
            // as it would bring back lines of the earlier run.
            QStringList parts;
            if (!force)
                parts.append(m_ocrText);
            for (const SmartImage &image : std::as_const(m_images))
                parts.append(image.ocrText);
            parts.append(text);
            const QString merged = smart_entry::joinUniqueLines(parts);
            setImageOcr(current.id, text, text.isEmpty() ? u"empty"_s : u"done"_s, text.isEmpty() ? u"无文字"_s : u"已识别"_s);
            if (!merged.isEmpty())
                m_ocrText = merged;
            ++finished;
            m_imageWorkText = progressText(finished, total);
            Q_EMIT changed();
        }
        // The form is filled once per batch from the merged text, so facts spread over several
        // photos are extracted together. The texts collected in the loop mostly repeat those held
        // by the photos, and joinUniqueLines drops the repeats.
        if (!moved()) {
            QStringList parts;
            if (!force)
                parts.append(m_ocrText);
            for (const SmartImage &image : std::as_const(m_images))
                parts.append(image.ocrText);
            parts += readTexts;
            const QString finalText = smart_entry::joinUniqueLines(parts);
            const bool hasIdentity = smart_entry::hasRecognizedProductIdentity(smart_entry::extractInfo(finalText));
            m_ocrText = finalText;
            if (!finalText.isEmpty()) {
                // Matching is switched off in this call, since the category match is scheduled
                // separately below. The force flag decides whether values already in the form are
                // overwritten.
                applyRecognizedText(finalText, false, force);
                if (hasIdentity)
                    scheduleDeferredCategoryMatch(generation);
            }
            Q_EMIT changed();
            qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] ocrBatch"_s << started.elapsed()
                                            << u"count="_s + QString::number(total);
        }
    } catch (...) {
        // Kept instead of thrown on at once, so that finishRecognitionBatch still runs; otherwise
        // m_recognizing would stay true and later requests would only be noted.
        batchError = std::current_exception();
    }
    if (self)
        finishRecognitionBatch(generation);
    if (batchError)
        std::rethrow_exception(batchError);
}

// Ends a batch that is still current. For an older generation it returns at once and leaves
// m_recognizing and the progress text as they stand, since they may belong to a newer batch.
void SmartEntryController::finishRecognitionBatch(quint64 generation)
{
    if (!m_imageGeneration.isCurrent(generation))
        return;
    m_recognizing = false;
    m_imageWorkText.clear();
    for (SmartImage &image : m_images) {
        // A photo can still be "running" when an exception ended the batch in the middle. Marking
        // it failed also keeps it out of the next pending run.
        if (image.ocrStatus == u"running"_s) {
            image.ocrStatus = u"failed"_s;
            image.ocrStatusText = u"识别超时"_s;
        }
    }
    Q_EMIT changed();
    // The order matters: m_recognizing is already false, or the new run would only note another
    // request, and the flag is cleared first so that requests made during the new run are kept.
    if (m_recognitionRequested) {
        m_recognitionRequested = false;
        startDetached(recognizePendingImages(), u"smart entry recognition"_s);
    }
}

// Invalidating first makes an earlier match that is still waiting give up, so of several calls in
// a row only the last one starts a match. The timer is bound to this object and does not fire
// after its destruction.
void SmartEntryController::scheduleDeferredCategoryMatch(quint64 generation)
{
    m_deferredMatchGeneration.invalidate();
    const quint64 scheduled = m_deferredMatchGeneration.current();
    // A zero-length timer runs after the events already queued, the repaint of the applied facts among them.
    QTimer::singleShot(0, this, [this, generation, scheduled] {
        if (!m_imageGeneration.isCurrent(generation) || !m_deferredMatchGeneration.isCurrent(scheduled))
            return;
        startDetached(matchCategoryFromCurrentTextAsync(), u"smart entry category match"_s);
    });
}

// ---- applying recognised facts --------------------------------------------------------------------------------

void SmartEntryController::applyRecognizedText(const QString &text, bool matchCategory, bool overwriteReliableFields)
{
    QElapsedTimer started;
    started.start();
    // The compacted text is the source of the facts below and is kept in m_recognizedText, from
    // which buildSubmitPayload later takes the box facts of a new phone.
    const QString compact = smart_entry::compactSmartAboutText(text);
    if (!compact.isEmpty())
        m_recognizedText = compact;
    const smart_entry::ExtractedInfo info = smart_entry::extractInfo(compact);
    const bool writable = smart_entry::hasRecognizedWritablePayload(info);
    const QString flags = u"matchCategory="_s + (matchCategory ? u"true"_s : u"false"_s) + u" overwrite="_s +
                          (overwriteReliableFields ? u"true"_s : u"false"_s) + u" lines="_s +
                          QString::number(smart_entry_recognition_batch::nonEmptyLineCount(compact));
    // With nothing read, or only a brand, the fields stay untouched; the switches and the view are
    // still brought up to date.
    if (!writable) {
        syncPublishSwitches();
        Q_EMIT changed();
        qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] applyOcrText"_s << started.elapsed()
                                        << u"skipped=true "_s + flags;
        return;
    }
    const bool hasIdentity = smart_entry::hasRecognizedProductIdentity(info);
    // A partial memory reading must not end up as the storage value, so the flag is handed to both
    // the form fields and the dynamic specs.
    const bool partial = smart_entry::isAndroidAboutPartialMemoryResult(info, compact);
    setRecognizedControllerValues(info, hasIdentity, partial, overwriteReliableFields);
    // Comes after the values are set, because the match works from the current text of the form.
    if (matchCategory && hasIdentity)
        startDetached(matchCategoryFromCurrentTextAsync(), u"smart entry category match"_s);
    seedDynamicSpecs(info, partial);
    syncPublishSwitches();
    Q_EMIT changed();
    qCDebug(lcSmartEntry).noquote() << u"[smart-entry-app] applyOcrText"_s << started.elapsed() << flags;
}

// Brand goes before model, because setRecognizedModel strips the brand found in the form from the
// model text. The flag m_applyingRecognizedValues is true for just these writes.
void SmartEntryController::setRecognizedControllerValues(const smart_entry::ExtractedInfo &info, bool hasIdentity,
                                                         bool partialMemory, bool overwrite)
{
    m_applyingRecognizedValues = true;
    if (hasIdentity)
        setRecognizedBrand(info.brand, overwrite);
    setRecognizedModel(info.model, overwrite);
    setRecognizedValue(SmartEntryField::color, info.color, overwrite);
    if (!partialMemory)
        setRecognizedValue(SmartEntryField::storage, smart_entry::recognizedMemorySpecValue(info), overwrite);
    // Battery health is written for used products only. Like the condition below, it fills an
    // empty field and leaves an entered value alone, even when overwriting is on.
    if (m_productType == u"used"_s) {
        const QString battery = ecmaTrim(info.battery);
        if (!battery.isEmpty() && ecmaTrim(text(SmartEntryField::battery)).isEmpty())
            setText(SmartEntryField::battery, battery);
    }
    if (!isAccessory())
        setRecognizedValue(SmartEntryField::imei, info.imei, overwrite);
    setRecognizedValue(SmartEntryField::barcode, info.barcode, overwrite);
    if (m_productType != u"new"_s && !info.condition.isEmpty() && ecmaTrim(text(SmartEntryField::condition)).isEmpty())
        setText(SmartEntryField::condition, info.condition);
    m_applyingRecognizedValues = false;
}

// An empty reading does not clear a field, whatever the overwrite flag says. Without the flag only
// an empty field is filled.
void SmartEntryController::setRecognizedValue(SmartEntryField field, const QString &value, bool overwrite)
{
    const QString v = ecmaTrim(value);
    if (v.isEmpty())
        return;
    if (!overwrite && !ecmaTrim(text(field)).isEmpty())
        return;
    setText(field, v);
}

// Without overwrite a different brand already in the form wins. One that normalises to the same
// name is replaced by its display spelling.
void SmartEntryController::setRecognizedBrand(const QString &brand, bool overwrite)
{
    const QString display = smart_entry::normalizeBrandDisplay(brand);
    if (display.isEmpty())
        return;
    const QString current = ecmaTrim(text(SmartEntryField::brand));
    if (!current.isEmpty() && !overwrite &&
        smart_entry::normalizeCategoryName(current) != smart_entry::normalizeCategoryName(display))
        return;
    setText(SmartEntryField::brand, display);
    // The model already in the form may start with the brand just set, so it is stripped here even
    // when no model was read.
    setText(SmartEntryField::model, smart_entry::stripBrandFromModelText(text(SmartEntryField::model), display));
}

// Without overwrite an entered model is kept, with two exceptions: an Apple part number gives way
// to the model read, and a bare "iPhone" gives way to a fuller name. "iPhone" becomes "iPhone 15
// Pro", while "iPhone 14" stays.
void SmartEntryController::setRecognizedModel(const QString &model, bool overwrite)
{
    const QString candidate = ecmaTrim(smart_entry::stripBrandFromModelText(model, text(SmartEntryField::brand)));
    if (candidate.isEmpty())
        return;
    const QString current = ecmaTrim(text(SmartEntryField::model));
    if (!current.isEmpty() && !overwrite) {
        static const QRegularExpression bareIphone = ecmaRegex(u"^iPhone$"_s, {.caseInsensitive = true});
        static const QRegularExpression namedIphone = ecmaRegex(uR"(^iPhone\s+\S+)"_s, {.caseInsensitive = true});
        const bool replace = current != candidate &&
                             (smart_entry::isApplePartNumber(current) ||
                              (bareIphone.match(current).hasMatch() && namedIphone.match(candidate).hasMatch()));
        if (!replace)
            return;
    }
    setText(SmartEntryField::model, candidate);
}
