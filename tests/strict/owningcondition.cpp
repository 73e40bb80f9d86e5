// Must not compile: a wait's condition written inside a co_await that owns a string (GCC 12
// destroys such a capture twice). The test that builds this file expects the compiler's refusal.
#include <QString>

#include "runtime/task.h"

rt::Task<bool> waitsOnAString(QString text) {
    co_return co_await rt::Until([text] { return text.isEmpty(); }, 10);
}
