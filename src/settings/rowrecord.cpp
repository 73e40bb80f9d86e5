/*
 * Keeps one record for each device row 1..10 in a static table, and lets a row's exchanges tell
 * whether the row changed under them. RegisterRow, ForgetRow, ForgetAllRows and AdvanceRow each
 * give the row a fresh generation. RowExchange and RowBusy capture the generation when made and
 * compare it later. Row and busy-count changes notify the registered watcher. PortProbe records
 * one port number that AfterPortProbe waits on.
 */
#include "settings/rowrecord.h"

#include <array>

#include "settings/modSupport.h"

namespace modSupport {

namespace {

// Eleven entries so a row number indexes the table directly; inRange keeps index 0 unused.
std::array<DeviceRow, 11>& rows() {
    static std::array<DeviceRow, 11> table{};
    return table;
}

bool inRange(int row) {
    return row >= 1 && row <= 10;
}

// Generations are never given twice, so a row emptied and taken again is never mistaken for the
// row it was.
unsigned long long nextGeneration() {
    static unsigned long long last = 0;
    return ++last;
}

DeviceRow* edit(int row) {
    return inRange(row) ? &rows()[row] : nullptr;
}

void (*exchangesWatcher)() = nullptr;

void exchangesChanged() {
    if (exchangesWatcher) exchangesWatcher();
}

} // namespace

const DeviceRow& RowOf(int row) {
    static const DeviceRow none;
    return inRange(row) ? rows()[row] : none;
}

void RegisterRow(int row, int kind, int slot, int tempSlot) {
    // The whole record is reset first, so the previous device's start mode, calibrate mark, log
    // path and busy counts do not carry over.
    if (DeviceRow* r = edit(row)) {
        *r = DeviceRow();
        r->kind = kind;
        r->slot = slot;
        r->tempSlot = tempSlot;
        r->generation = nextGeneration();
    }
    // The watcher is told even for a row outside 1..10.
    exchangesChanged();
}

void ForgetRow(int row) {
    if (DeviceRow* r = edit(row)) {
        *r = DeviceRow();
        r->generation = nextGeneration();
    }
    exchangesChanged();
}

int iDeviceType(int row) {
    const DeviceRow& r = RowOf(row);
    // Disabled wins over kind: a disabled row of kind 7 reports typeDisabled.
    return r.disabled ? int(typeDisabled) : r.kind;
}

void ForgetAllRows() {
    for (int row = 1; row <= 10; ++row) {
        DeviceRow& r = rows()[row];
        // Copied before the reset, which would otherwise wipe the kind and disabled mark.
        const DeviceRow kept = r;
        r = DeviceRow();
        r.kind = kept.kind;
        r.disabled = kept.disabled;
        r.generation = nextGeneration();
    }
    exchangesChanged();
}

void AdvanceRow(int row) {
    if (DeviceRow* r = edit(row)) {
        r->generation = nextGeneration();
        // Counts restart at zero; marks from the old generation skip their decrement, so the
        // counts never go below zero.
        r->busy = 0;
        r->commands = 0;
    }
    exchangesChanged();
}

void SetRowKind(int row, int kind) {
    if (DeviceRow* r = edit(row)) {
        r->kind = kind;
        r->disabled = false;
    }
}

void DisableRow(int row) {
    if (DeviceRow* r = edit(row)) r->disabled = true;
}

void SetStartMode(int row, const QString& mode) {
    if (DeviceRow* r = edit(row)) r->startMode = mode;
}

void SetCalibrateOnConnect(int row, const QString& mark) {
    // Only the exact text "1" turns this on; "0" and "" turn it off.
    if (DeviceRow* r = edit(row)) r->calibrateOnConnect = mark == QLatin1String("1");
}

void SetLogPath(int row, const QString& path) {
    if (DeviceRow* r = edit(row)) r->logPath = path;
}

RowExchange::RowExchange(int row) : m_row(row), m_generation(RowOf(row).generation) {}

bool RowExchange::same() const {
    return RowOf(m_row).generation == m_generation;
}

rt::Task<bool> RowExchange::pause(int ms) const {
    // Returns early when the row changes, otherwise after ms; the result tells whether the row is
    // still the same.
    co_await rt::Until([this] { return !same(); }, ms);
    co_return same();
}

rt::Task<bool> PauseIn(const RowExchange* exchange, int ms) {
    // With no exchange, the call is a plain pause that always reports true.
    if (exchange) co_return co_await exchange->pause(ms);
    co_await rt::Pause(ms);
    co_return true;
}

namespace {
// 0 means no port is being probed.
int g_probedPort = 0;
// The scan holds one port for at most its query and three retries: 400 + 3 x 2200 ms.
constexpr int kProbeHoldMs = 8000;
} // namespace

PortProbe::PortProbe(int com) {
    g_probedPort = com;
}

PortProbe::~PortProbe() {
    g_probedPort = 0;
}

rt::Task<bool> AfterPortProbe(const RowExchange& exchange, int com) {
    // A port of 0 or less, or a different port under probe, means no wait.
    if (com <= 0 || g_probedPort != com) co_return exchange.same();
    co_await rt::Until([&exchange, com] { return !exchange.same() || g_probedPort != com; }, kProbeHoldMs);
    co_return exchange.same();
}

RowBusy::RowBusy(int row, Kind kind) : m_row(row), m_kind(kind), m_generation(RowOf(row).generation) {
    if (DeviceRow* r = edit(row)) ++(kind == Command ? r->commands : r->busy);
    exchangesChanged();
}

RowBusy::~RowBusy() {
    DeviceRow* r = edit(m_row);
    // After AdvanceRow zeroed the count, a decrement here would give -1, so only a mark of the
    // current generation is let go.
    if (r && r->generation == m_generation) --(m_kind == Command ? r->commands : r->busy);
    exchangesChanged();
}

bool RowIsBusy(int row) {
    return RowOf(row).busy > 0;
}

bool RowCommandRuns(int row) {
    return RowOf(row).commands > 0;
}

bool RowInExchange(int row) {
    return RowIsBusy(row) || RowCommandRuns(row);
}

void WatchRowExchanges(void (*changed)()) {
    exchangesWatcher = changed;
}

} // namespace modSupport
