/*
 * Shared helpers of the device-row procedures: slot checking, per-row popup-mode marks, box
 * titles, the combined-pair test, the connected-row count, and finding or closing a row's serial
 * port controls. They read the window and setup controls through their singletons; only
 * iPortOpen[0] and the closed ports change.
 */
#include <QLabel>

#include "platform/mscomm.h"
#include "runtime/controls.h"
#include "runtime/error.h"
#include "runtime/msgbox.h"
#include "sensors/sensorops.h"
#include "settings/maincontrols.h"
#include "settings/modSupport.h"
#include "settings/rowrecord.h"
#include "settings/setupcontrols.h"

using rt::Ctl;

namespace modSupport {

int CheckedSlot(int slot) {
    if (slot < 1 || slot > 4) throw rt::VbError(9, QStringLiteral("Subscript out of range"));
    return slot;
}

std::array<bool, 11> bSettingModeRow{};

QString SensorBoxTitle(int row) {
    // Rows outside 1..10 have no summary label, so the title falls back to the program's alone, as
    // it does when the label is empty.
    const QString name =
        row >= 1 && row <= 10 ? rt::caption(CorvisentMainControls::instance().lblSensor1[row]) : QString();
    return name.isEmpty() ? rt::appTitle() : name + QStringLiteral(" - ") + rt::appTitle();
}

bool ComboPairAt(int row) {
    // Row 10 has no next row to hold the temperature half, so it never starts a pair.
    if (row < 1 || row >= 10) return false;
    const SensorSetupControls& setup = SensorSetupControls::instance();
    const DeviceRow& humid = RowOf(row);
    const DeviceRow& temp = RowOf(row + 1);
    return rt::caption(Ctl(setup.lblDeviceType, row)) == strTypeComboHumid &&
           rt::caption(Ctl(setup.lblDeviceType, row + 1)) == strTypeComboTemp && humid.slot == temp.slot &&
           humid.tempSlot == temp.tempSlot;
}

void RecountPortOpen() {
    int connected = 0;
    for (int row = 1; row <= 10; ++row)
        if (iPortOpen[row] != 0) ++connected;
    iPortOpen[0] = connected;
}

platform::MSCommControl* PortOf(int row, int kind) {
    CorvisentMainControls& w = CorvisentMainControls::instance();
    const CorvisentMainControls::KindTab* tab = CorvisentMainControls::kindTab(kind);
    // A kind without a tab record (cameras, combined, empty) gets the MSComm array.
    return Ctl(tab ? w.*tab->ports : w.MSComm, row);
}

void CloseRowPorts(int row) {
    CorvisentMainControls& w = CorvisentMainControls::instance();
    // All five port arrays are tried because the row's kind is not looked up here.
    for (const auto* ports : {&w.MSComm, &w.MSCommW, &w.MSCommP, &w.MSCommA, &w.MSCommD}) {
        platform::MSCommControl* port = Ctl(*ports, row);
        if (port->portOpen()) port->setPortOpen(false);
    }
}

} // namespace modSupport
