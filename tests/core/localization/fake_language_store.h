// An in-memory language store for tests; it can be told to fail its writes.
#pragma once

#include "core/localization/language_controller.h"

#include <stdexcept>

class FakeLanguageStore : public LanguageStore
{
public:
    bool hasLanguage() const override { return stored.has_value(); }
    QString language() const override { return stored.value_or(QString()); }
    QCoro::Task<void> setLanguage(const QString &code) override
    {
        ++writes;
        if (failWrites)
            throw std::runtime_error("disk full");
        stored = code;
        co_return;
    }

    std::optional<QString> stored;
    int writes = 0;
    bool failWrites = false;
};
