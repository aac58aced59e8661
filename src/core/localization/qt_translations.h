// Qt's own texts (a file dialog's "Look in", "File name" and "Cancel", a context menu's "Copy") in the user's
// language, where Qt ships a translation of them: Chinese from Qt's translations folder (Debian's
// qt6-translations-l10n). Qt ships none in Uyghur, so in Uyghur its own texts read in English, like Qt's default.
#pragma once

#include <QString>

// Installs Qt's translation of `language` ("zh", "en" or "ug") into the application, replacing the one of the
// language before; English and Uyghur leave Qt's own English. Answers whether Qt's texts now read in `language`
// (false for Chinese when the translations are not installed).
bool followQtTranslations(const QString &language);
