// The cleaning of a failure text as it has always been written: one pass of the rules repeated until it changes
// nothing (a pass per level of nested prefixes). An independent, slow oracle for the one-walk cleaning, shared by
// its tests and the reply fuzz target.
#pragma once

#include "core/utils/message_cleaning.h"

#include <QString>

namespace message_cleaning_oracle {

inline QString cleanedByRepeatedPasses(QString text)
{
    for (;;) {
        QString next = messageCleaningPass(text);
        if (next == text)
            return text;
        text = std::move(next);
    }
}

} // namespace message_cleaning_oracle
