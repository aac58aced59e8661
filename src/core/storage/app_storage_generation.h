// A count that moves with every change to the preferences store's values (a write, a removal, the session
// token, the store opened or closed) and never goes back. A reader that derives something from stored values
// keeps it while the count stays the same. Readable from any thread; 0 only before the first change.
//
// Its own header: the store's header is included nearly everywhere, the count by a few readers.
#pragma once

#include <QtGlobal>

quint64 appStorageGeneration();
