// Mode, sensitivity and calibration commands of the accelerometer and distance sensors: the tab
// buttons of a slot, the popup entries of a summary row, and the start modes after a connect.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <optional>

#include "platform/mscomm.h"
#include "platform/registry.h"
#include "runtime/clock.h"
#include "runtime/controls.h"
#include "runtime/error.h"
#include "runtime/format.h"
#include "runtime/msgbox.h"
#include "runtime/vb.h"
#include "sensors/events.h"
#include "sensors/modCorvisent.h"
#include "sensors/readinglogs.h"
#include "sensors/sensorops.h"
#include "settings/maincontrols.h"
#include "settings/modSupport.h"
#include "settings/rowrecord.h"
#include "settings/setupcontrols.h"

using platform::MSCommControl;
using rt::Ctl;
using namespace modSupport;

namespace {

// Upper bound on passes of the mode loops and on the reads after leaving bump mode; a sensor that
// never answers "OK" gets no more than this.
constexpr int kModePasses = 15;
// Sends of a sensitivity command that may go unanswered by "OK" before the tab exchange stops
// trying.
constexpr int kSensitivityTries = 3;
// Tab button captions, compared by exact text in SwitchBumpMode: kBumpOn is shown while the row
// streams and starts event mode, kBumpOff is shown in event mode and starts streaming.
const QString kBumpOn = QStringLiteral("Set to Monitor 'bump'");
const QString kBumpOff = QStringLiteral("Stop monitoring");

void send(MSCommControl* port, const char* bytes) {
    port->setOutput(QByteArray(bytes));
}

// Reading takes the text out of the port's input, so it is gone for the stream handler.
QString readText(MSCommControl* port) {
    return rt::fromBytes(port->input());
}

// Case-insensitive because the same mode button is given "Set to Distance Mode" in some places and
// tested against "Set to Distance mode" in others.
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The replies of a mode command on a streaming port: the sensor answers each command "OK" (the
// stop too), and none of these replies is a reading. What the command has not read itself when
// it ends is left to the stream's handler, which drops it.
class ModeReplies {
public:
    explicit ModeReplies(MSCommControl* port) : m_port(port) {}
    void sent(int commands = 1) { m_sent += commands; }
    // The port's input, its replies counted.
    QString read() {
        const QString text = readText(m_port);
        // Counts every "OK" in the text, so a read holding two replies counts two.
        m_read += int(text.count(QLatin1String("OK")));
        return text;
    }
    // The command has ended with its row unchanged: the replies it has not read are owed besides
    // those owed before; an "OK" it read beyond its own was one of those.
    void leaveToStream() const { sensorevents::ExpectStartReplies(m_port, m_sent - m_read); }

private:
    MSCommControl* m_port;
    int m_sent = 0;
    int m_read = 0;
};

// "S", 200 ms, CR, then a drain: the stream stops and its reply is one more to come.
rt::Task<> stopStream(const RowExchange& exchange, MSCommControl* port, ModeReplies& replies) {
    // Counted before the stop goes out, since StopAndDrain may return before its reply arrives.
    replies.sent();
    co_await modCorvisent::StopAndDrain(port, &exchange);
}

// Up to 15 passes of: letter, 200 ms, CR, pause, read; ends early once the sensor answers "OK",
// or once the row has changed.
rt::Task<> eventModeLoop(const RowExchange& exchange, MSCommControl* port, const char* letter, int pauseMs) {
    // No ModeReplies here: each pass reads and discards the input uncounted. The loop ends after
    // the 15th pass even without an "OK".
    MSCommControl::EventHold hold(port);
    for (int pass = 0; pass < kModePasses; ++pass) {
        const bool same = co_await modCorvisent::SendInTwo(port, letter, exchange, pauseMs);
        if (!same) co_return;
        if (readText(port).contains(QLatin1String("OK"))) co_return;
    }
}

// Up to 15 passes of the stream command letter, "+", CR with 200 ms between the pieces (and
// after the CR when asked); ends early once the sensor answers "OK", or once the row has changed.
rt::Task<> streamLoop(const RowExchange& exchange, MSCommControl* port, const char* letter, int afterMs,
                      ModeReplies& replies, std::function<void()> eachPass = {}) {
    // Each pass counts one command once its CR is out; a row change in any pause leaves the loop
    // without reading.
    MSCommControl::EventHold hold(port);
    for (int pass = 0; pass < kModePasses; ++pass) {
        send(port, letter);
        const bool sameAfterLetter = co_await exchange.pause(200);
        if (!sameAfterLetter) co_return;
        send(port, "+");
        const bool sameAfterPlus = co_await exchange.pause(200);
        if (!sameAfterPlus) co_return;
        port->setOutput(modCorvisent::kCR);
        replies.sent();
        if (afterMs > 0) {
            const bool sameAfterCR = co_await exchange.pause(afterMs);
            if (!sameAfterCR) co_return;
        }
        // Runs after the CR and its pause, before the reply is read.
        if (eachPass) eachPass();
        if (replies.read().contains(QLatin1String("OK"))) co_return;
    }
}

void tabLog(QPlainTextEdit* box, const QString& words) {
    InsertTabLogLine(box, rt::formatTime12(rt::Clock::now()) + words);
}

// Writes one value of the row's device section, PortConfig\Devices\<row>.
void storeDeviceKey(int row, const char* key, const char* value) {
    platform::SaveSetting(QStringLiteral("Corvisent Manager"),
                          QStringLiteral("PortConfig\\Devices\\%1").arg(row), QLatin1String(key),
                          QLatin1String(value));
}

// The row's start-mode mark on its setup row (event mode "1", else "0") and its event-mode box.
void markStartMode(int row, bool eventMode) {
    SetStartMode(row, eventMode ? QStringLiteral("1") : QStringLiteral("0"));
    rt::setValue(Ctl(SensorSetupControls::instance().chkBinaryMode, row), eventMode ? 1 : 0);
}

int rowOfCover(rt::CaptionFrame* cover) {
    return rt::CInt(rt::tag(cover));
}

// The device row a tab slot's cover names; 0 when it names none.
int coverRow(const rt::Slots<rt::CaptionFrame>& covers, int slot) {
    int row = 0;
    // rowOfCover runs inside rt::passOver; row keeps 0 unless that step sets it.
    rt::passOver([&] { row = rowOfCover(Ctl(covers, slot)); });
    return row;
}

// A mode, sensitivity or calibration command taken as its row's one exchange, held until the
// command ends. Every tab button and popup entry of these commands takes one first: it is refused
// (taken() false, nothing done) while the row's connect, disconnect, reading or another command
// runs, and the row's buttons are disabled meanwhile.
class RowCommand {
public:
    explicit RowCommand(int row) {
        // Only a free row is taken; the RowBusy kept here lasts as long as this object, so a
        // command keeps it in scope until its last await.
        if (!RowInExchange(row)) m_busy.emplace(row, RowBusy::Command);
    }
    bool taken() const { return m_busy.has_value(); }

private:
    std::optional<RowBusy> m_busy;
};

// A tab mode button names the next switch from the moment its own switch starts. A switch that
// ends because its row changed leaves it naming the switch the row's flag calls for, while the
// slot still shows that row.
class ModeCaption {
public:
    // The exchange and the flag are held by reference, so the object must be declared after the
    // RowExchange it watches and is destroyed before it.
    ModeCaption(QPushButton* button, rt::CaptionFrame* cover, const RowExchange& exchange,
                const Table<11>& flag, QString toEventMode, QString toStreaming)
        : m_button(button), m_cover(cover), m_exchange(exchange), m_flag(flag),
          m_toEventMode(std::move(toEventMode)), m_toStreaming(std::move(toStreaming)) {}
    ~ModeCaption() {
        const int row = m_exchange.row();
        rt::passOver([&] {
            // Only after a row change, and only while the slot's cover still names that row. For
            // example, a switch to event mode set kBumpOff, then the row was disconnected with
            // iBumpMode still 0, so the button goes back to kBumpOn.
            if (!m_exchange.same() && rowOfCover(m_cover) == row)
                rt::setCaption(m_button, m_flag[row] == 1 ? m_toStreaming : m_toEventMode);
        });
    }
    ModeCaption(const ModeCaption&) = delete;
    ModeCaption& operator=(const ModeCaption&) = delete;

private:
    QPushButton* m_button;
    rt::CaptionFrame* m_cover;
    const RowExchange& m_exchange;
    const Table<11>& m_flag;
    QString m_toEventMode;
    QString m_toStreaming;
};

int slotOfRow(int row) {
    return RowOf(row).slot;
}

void showOk(QLabel* status) {
    rt::setForeColor(status, rt::vbBlue);
    rt::setFontSize(status, 14);
    rt::setCaption(status, QStringLiteral("OK"));
}

// The sensitivity exchange of a tab button; false when the user cancelled or the row changed.
rt::Task<bool> askAndSendSensitivity(const RowExchange& exchange, MSCommControl* port, QPlainTextEdit* log) {
    const std::optional<QString> typed = rt::InputBox(
        QStringLiteral("Please enter a number between 1 (most sensitive) and 9 (least sensitive):"),
        QString());
    if (!typed) co_return false;
    tabLog(log, QStringLiteral(" Setting Sens = ") + *typed);
    const QByteArray command = "M" + rt::toBytes(rt::CStr(rt::CDbl(*typed))) + "\r";
    MSCommControl::EventHold hold(port);
    // Up to three sends, each waiting 1.5 s for a CR; a reply without "OK" is sent again, and true
    // is still returned after three such replies unless the row changed.
    for (int attempt = 0; attempt < kSensitivityTries; ++attempt) {
        port->setOutput(command);
        co_await modCorvisent::AwaitReply(port, 1500, &exchange);
        if (!exchange.same()) co_return false;
        const QString reply = readText(port);
        if (!reply.contains(QLatin1String("OK"))) continue;
        // An "OK" that comes with "Error" is reported, and the retries end.
        if (reply.contains(QLatin1String("Error")))
            rt::MsgBox(QStringLiteral("Sensor responded with Sensor Error"), rt::vbOKOnly);
        break;
    }
    co_return true;
}

} // namespace

// ---------------------------------------------------------------- the rows' command buttons

void CorvisentMainControls::ShowCommandDoors() {
    // Each call recomputes every slot: a slot's buttons are disabled while any of its rows is in
    // an exchange. An accelerometer row in slot 2 being read disables slot 2's calibrate, bump and
    // sensitivity buttons, and leaves the distance buttons and other slots enabled.
    std::array<bool, 5> accelHeld{}, distanceHeld{};
    for (int row = 1; row <= 10; ++row) {
        const DeviceRow& record = RowOf(row);
        if (record.slot < 1 || record.slot > 4 || !RowInExchange(row)) continue;
        if (record.kind == typeAccel) accelHeld[record.slot] = true;
        if (record.kind == typeDistance) distanceHeld[record.slot] = true;
    }
    for (int slot = 1; slot <= 4; ++slot) {
        for (QPushButton* button : {cmdCalibrate[slot], cmdSetToBump[slot], cmdSetBumpSens[slot]})
            if (button) button->setEnabled(!accelHeld[slot]);
        for (QPushButton* button : {cmdSetToProximityMode[slot], cmdSensD[slot]})
            if (button) button->setEnabled(!distanceHeld[slot]);
    }
}

// ---------------------------------------------------------------- calibration

rt::Task<> CorvisentMainControls::cmdCalibrate_Click(int slot) {
    // The row comes from the cover's tag; a cover naming no row, or a row without an accelerometer
    // port, ends the click before the row is taken.
    int row = 0;
    MSCommControl* port = nullptr;
    rt::passOver([&] {
        row = static_cast<int>(rt::Val(rt::tag(Ctl(frameACover, slot))));
        if (row != 0) port = Ctl(MSCommA, row);
    });
    if (!port) co_return;
    const RowCommand command(row);
    if (!command.taken()) co_return;
    co_await rt::PassOver(modCorvisent::CalibrateAccel(port, row, typeAccel, slot));
}

rt::Task<> CorvisentMainControls::mnuPopupCalibrate_Click() {
    const int row = iSelectedRow;
    // The row is taken before its port is looked at, so a busy row refuses silently even when its
    // port is closed.
    const RowCommand command(row);
    if (!command.taken()) co_return;
    int slot = 0;
    rt::passOver([&] { slot = slotOfRow(row); });
    MSCommControl* port = nullptr;
    rt::passOver([&] { port = Ctl(MSCommA, row); });
    if (!port || !port->portOpen()) co_return;
    const RowExchange exchange(row);
    co_await rt::PassOver(modCorvisent::CalibrateAccel(port, row, typeAccel, slot));
    if (!exchange.same()) co_return;
    // CalibrateAccel has already logged its own hour-minute line; when the row is unchanged a
    // second line in 12-hour form follows on the same log.
    rt::passOver([&] { tabLog(Ctl(txtAccelData, slot), QStringLiteral(" Calibrated")); });
}

// Takes no RowCommand of its own and does not test the port for being open; CalibrateAccel reports
// a closed port.
rt::Task<> CorvisentMainControls::CalibrateOnConnection(int row, int slot) {
    MSCommControl* port = nullptr;
    rt::passOver([&] { port = Ctl(MSCommA, row); });
    if (!port) co_return;
    co_await rt::PassOver(modCorvisent::CalibrateAccel(port, row, typeAccel, slot));
}

// ---------------------------------------------------------------- sensitivity

namespace {

// A tab sensitivity button: asks, sends the number, then switches the sensor back into the mode
// its flag names by running the slot's mode button with the caption that leads there.
rt::Task<> tabSensitivity(rt::CaptionFrame* cover, const CorvisentMainControls::Rows<MSCommControl>& ports,
                          QPlainTextEdit* log, const Table<11>& modeFlag, QPushButton* modeButton,
                          QString toEventMode, QString toStreaming,
                          std::function<rt::Task<>()> runModeButton) {
    // Runs under the calling click's RowCommand; the mode switch is run directly, not through its
    // click handler, which would refuse the now busy row.
    rt::Hourglass hourglass;
    try {
        const int row = rowOfCover(cover);
        const RowExchange exchange(row);
        MSCommControl* port = Ctl(ports, row);
        if (!port->portOpen()) {
            rt::MsgBox(QStringLiteral("Sensor has not been opened"), rt::vbOKOnly);
            co_return;
        }
        const bool sent = co_await askAndSendSensitivity(exchange, port, log);
        if (!sent) co_return;
        // Flags other than 0 and 1 leave the sensor as the sensitivity command left it.
        if (modeFlag[row] != 0 && modeFlag[row] != 1) co_return;
        // The caption makes the switch take the branch that leads to the flag's mode: flag 1
        // (event mode) sets the caption that enters event mode, e.g. kBumpOn, so SwitchBumpMode
        // stops the stream and sends "e" again.
        rt::setCaption(modeButton, modeFlag[row] == 1 ? toEventMode : toStreaming);
        co_await runModeButton();
    } catch (const std::exception&) {
    }
}

// The popup's sensitivity puts the sensor back into the mode its flag names; no reply is read.
rt::Task<> resumeMode(const RowExchange& exchange, MSCommControl* port, int kind, ModeReplies& replies) {
    const int row = exchange.row();
    // Distance rows follow iProxMode, every other kind iBumpMode; 1 means event mode.
    const bool eventMode = (kind == typeDistance ? iProxMode[row] : iBumpMode[row]) == 1;
    if (eventMode) {
        co_await modCorvisent::SendInTwo(port, "E", exchange, 0);
    } else if (kind == typeDistance) {
        send(port, "D");
        const bool sameAfterLetter = co_await exchange.pause(200);
        if (!sameAfterLetter) co_return;
        send(port, "+");
        const bool sameAfterPlus = co_await exchange.pause(200);
        if (sameAfterPlus) port->setOutput(modCorvisent::kCR);
    } else {
        // The accelerometer's stream command goes out in one write, without the pauses the
        // distance command gets.
        send(port, "a+\r");
    }
    // One reply is counted whichever command went out; after a row change the count is unused,
    // because the caller then skips leaveToStream.
    replies.sent();
}

} // namespace

rt::Task<> CorvisentMainControls::cmdSetBumpSens_Click(int slot) {
    rt::CaptionFrame* cover = nullptr;
    QPlainTextEdit* log = nullptr;
    QPushButton* modeButton = nullptr;
    rt::passOver([&] {
        cover = Ctl(frameACover, slot);
        log = Ctl(txtAccelData, slot);
        modeButton = Ctl(cmdSetToBump, slot);
    });
    if (!modeButton) co_return;
    // The row is taken from the cover first; tabSensitivity reads the cover again while this
    // command holds it.
    const RowCommand command(coverRow(frameACover, slot));
    if (!command.taken()) co_return;
    co_await rt::PassOver(tabSensitivity(cover, MSCommA, log, iBumpMode, modeButton, kBumpOn, kBumpOff,
                                         [this, slot] { return SwitchBumpMode(slot); }));
}

rt::Task<> CorvisentMainControls::cmdSensD_Click(int slot) {
    rt::CaptionFrame* cover = nullptr;
    QPlainTextEdit* log = nullptr;
    QPushButton* modeButton = nullptr;
    rt::passOver([&] {
        cover = Ctl(frameDCover, slot);
        log = Ctl(txtDistanceData, slot);
        modeButton = Ctl(cmdSetToProximityMode, slot);
    });
    if (!modeButton) co_return;
    const RowCommand command(coverRow(frameDCover, slot));
    if (!command.taken()) co_return;
    co_await rt::PassOver(tabSensitivity(
        cover, MSCommD, log, iProxMode, modeButton, QStringLiteral("Set to Proximity mode"),
        QStringLiteral("Set to Distance mode"), [this, slot] { return SwitchProximityMode(slot); }));
}

// Asks until the answer is an integer from 1 to 9 or the box is cancelled: "7" is accepted, while
// "4.5" or "12" bring the message and a new box.
rt::Task<> CorvisentMainControls::mnuPopupSetSensitivity_Click() {
    const int row = iSelectedRow;
    const RowCommand command(row);
    if (!command.taken()) co_return;
    const int kind = iDeviceType(row);
    QString typed;
    for (;;) {
        const std::optional<QString> answer = rt::InputBox(
            QStringLiteral("Please enter a number between 1 (most sensitive) and 9 (least sensitive)"),
            QStringLiteral("Proximity Sensitivity Adjustment"));
        if (!answer) co_return;
        if (rt::IsNumeric(*answer)) {
            const double v = rt::CDbl(*answer);
            if (v >= 1 && v <= 9 && v == static_cast<int>(v)) {
                typed = *answer;
                break;
            }
        }
        rt::MsgBox(QStringLiteral("Number must be an integer between 1 and 9"), rt::vbOKOnly);
    }
    MSCommControl* port = nullptr;
    rt::passOver([&] {
        // Only distance and accelerometer rows have a port here; any other kind ends the command.
        port = kind == typeDistance ? Ctl(MSCommD, row) : kind == typeAccel ? Ctl(MSCommA, row) : nullptr;
    });
    if (!port || !port->portOpen()) co_return;
    // Held until the command ends; the replies stay in the input for the stream handler, which
    // drops the counted ones.
    MSCommControl::EventHold hold(port);
    const RowExchange exchange(row);
    ModeReplies replies(port);
    const int number = static_cast<int>(rt::CDbl(typed));
    rt::passOver([&] { port->setOutput("M" + QByteArray::number(number) + "\r"); });
    replies.sent();
    // A row change in the 100 ms pause ends the command before the value is stored or the mode
    // resumed.
    const bool same = co_await exchange.pause(100);
    if (!same) co_return;
    // Stored as ProxSens for either kind of row.
    rt::passOver([&] { storeDeviceKey(row, "ProxSens", typed.toLatin1().constData()); });
    rt::passOver([&] {
        QLabel* status = Ctl(lblSensorStatus, row);
        rt::setFontSize(status, 14);
        rt::setCaption(status, QStringLiteral("OK"));
        rt::setCaption(Ctl(lblSensorReading, row), QStringLiteral(" "));
    });
    co_await rt::PassOver(resumeMode(exchange, port, kind, replies));
    // Nothing was read, so every reply counted here, the sensitivity's and the resume command's,
    // is left owed to the stream.
    if (exchange.same()) replies.leaveToStream();
}

// ---------------------------------------------------------------- tab mode buttons

rt::Task<> CorvisentMainControls::cmdSetToBump_Click(int slot) {
    const RowCommand command(coverRow(frameACover, slot));
    if (!command.taken()) co_return;
    co_await SwitchBumpMode(slot);
}

// The direction comes from the caption shown, not from iBumpMode; a caption matching neither
// constant leaves the sensor untouched.
rt::Task<> CorvisentMainControls::SwitchBumpMode(int slot) {
    rt::Hourglass hourglass;
    try {
        rt::CaptionFrame* cover = Ctl(frameACover, slot);
        const int row = rowOfCover(cover);
        const RowExchange exchange(row);
        MSCommControl* port = Ctl(MSCommA, row);
        MSCommControl::EventHold hold(port); // the switch takes its replies itself
        if (!port->portOpen()) {
            rt::MsgBox(QStringLiteral("Sensor has not been opened"), rt::vbOKOnly);
            co_return;
        }
        QPushButton* button = Ctl(cmdSetToBump, slot);
        const QString caption = rt::caption(button);
        // Declared after exchange, so it is destroyed first and can still read it.
        const ModeCaption shown(button, cover, exchange, iBumpMode, kBumpOn, kBumpOff);
        if (caption == kBumpOn) {
            rt::setCaption(button, kBumpOff);
            // Receive events are off while the command's replies are taken here; the threshold
            // goes back to 1 once the new mode is recorded.
            port->setRThreshold(0);
            co_await modCorvisent::StopAndDrain(port, &exchange);
            if (!exchange.same()) co_return;
            co_await eventModeLoop(exchange, port, "e", 200);
            if (!exchange.same()) co_return;
            port->setRThreshold(1);
            iBumpMode[row] = 1;
            rt::setForeColor(Ctl(lblSensorStatus, row), rt::vbBlue);
            rt::setCaption(Ctl(lblSensorReading, row), QString());
            markStartMode(row, true);
            storeDeviceKey(row, "StartInBump", "1");
            tabLog(Ctl(txtAccelData, slot), QStringLiteral(" Set To Bump Mode"));
        } else if (caption == kBumpOff) {
            rt::setCaption(button, kBumpOn);
            port->setRThreshold(0);
            ModeReplies replies(port);
            co_await stopStream(exchange, port, replies);
            if (!exchange.same()) co_return;
            // The stream command goes out in one write and is counted as one more reply.
            send(port, "a+\r");
            replies.sent();
            rt::setFontSize(Ctl(lblSensorReading, row), 10);
            iBumpMode[row] = 0;
            // These reads follow each other without a pause, so only an "OK" already in the buffer
            // ends them early; each read still counts what it takes.
            for (int pass = 0; pass < kModePasses; ++pass)
                if (replies.read().contains(QLatin1String("OK"))) break;
            markStartMode(row, false);
            port->setRThreshold(1);
            storeDeviceKey(row, "StartInBump", "0");
            tabLog(Ctl(txtAccelData, slot), QStringLiteral(" Set to Accel Mode"));
            replies.leaveToStream();
        }
    } catch (const std::exception&) {
    }
}

rt::Task<> CorvisentMainControls::cmdSetToProximityMode_Click(int slot) {
    const RowCommand command(coverRow(frameDCover, slot));
    if (!command.taken()) co_return;
    co_await SwitchProximityMode(slot);
}

// Unlike SwitchBumpMode, a closed port marks the row OFF and offers connecting instead of showing
// a box.
rt::Task<> CorvisentMainControls::SwitchProximityMode(int slot) {
    rt::Hourglass hourglass;
    try {
        rt::CaptionFrame* cover = Ctl(frameDCover, slot);
        const int row = rowOfCover(cover);
        const RowExchange exchange(row);
        MSCommControl* port = Ctl(MSCommD, row);
        MSCommControl::EventHold hold(port); // the switch takes its replies itself
        QLabel* status = Ctl(lblSensorStatus, row);
        QLabel* reading = Ctl(lblSensorReading, row);
        if (!port->portOpen()) {
            status->hide();
            rt::setCaption(reading, QStringLiteral("OFF"));
            mnuPopUpConnectThisSensor->setText(QStringLiteral("Connect This Sensor"));
            co_return;
        }
        QPushButton* button = Ctl(cmdSetToProximityMode, slot);
        const QString caption = rt::caption(button);
        const ModeCaption shown(button, cover, exchange, iProxMode, QStringLiteral("Set to Proximity mode"),
                                QStringLiteral("Set to Distance mode"));
        if (sameText(caption, QStringLiteral("Set to Proximity mode"))) {
            rt::setCaption(button, QStringLiteral("Set to Distance mode"));
            port->setRThreshold(0);
            co_await modCorvisent::StopAndDrain(port, &exchange);
            co_await eventModeLoop(exchange, port, "e", 200);
            if (!exchange.same()) co_return;
            port->setRThreshold(1);
            iProxMode[row] = 1;
            rt::setForeColor(status, rt::vbBlue);
            rt::setCaption(reading, QStringLiteral("Reset"));
            mnuPopUpSetProxNotifications->setEnabled(true);
            mnuPopupSetSensitivity->setEnabled(true);
            mnuPopupSetProximityMode->setText(QStringLiteral("Set to Distance Mode"));
            markStartMode(row, true);
            storeDeviceKey(row, "StartInProx", "1");
            tabLog(Ctl(txtDistanceData, slot), QStringLiteral(" Set to Proximity mode"));
        } else if (sameText(caption, QStringLiteral("Set to Distance mode"))) {
            rt::setCaption(button, QStringLiteral("Set to Proximity mode"));
            // With the flag cleared first, a row change during the loop leaves the caption
            // offering proximity mode, as set just above.
            iProxMode[row] = 0;
            ModeReplies replies(port);
            co_await stopStream(exchange, port, replies);
            // Each pass unticks the row's event-mode box on the setup dialog.
            co_await streamLoop(exchange, port, "D", 0, replies, [row] {
                rt::setValue(Ctl(SensorSetupControls::instance().chkBinaryMode, row), 0);
            });
            if (!exchange.same()) co_return;
            mnuPopupSetProximityMode->setText(QStringLiteral("Set to Proximity mode"));
            markStartMode(row, false);
            storeDeviceKey(row, "StartInProx", "0");
            tabLog(Ctl(txtDistanceData, slot), QStringLiteral(" Set to Distance mode"));
            replies.leaveToStream();
        }
        // Shown after either branch, and also when the caption matched neither.
        showOk(status);
        rt::setForeColor(reading, rt::vbRed);
        rt::setCaption(reading, QStringLiteral(" "));
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------- popup mode entries

namespace {

// The selected row's port of a popup mode command, its receive events held back and the row
// marked so that its next data event only drains it.
struct PopupSwitch {
    int row = 0;
    int slot = 0;
    MSCommControl* port = nullptr;
};
// Sets the marks before anything is sent; they are cleared by the row's next receive event through
// SwallowModeReply, or when its stream input is reset. A row outside 1..10 sets only the
// program-wide mark.
std::optional<PopupSwitch> beginPopupSwitch(const CorvisentMainControls::Rows<MSCommControl>& ports) {
    PopupSwitch s;
    s.row = iSelectedRow;
    rt::passOver([&] { s.port = Ctl(ports, s.row); });
    if (!s.port) return std::nullopt;
    // Receive events stay off for the switch; the entry sets the threshold back to 1 at its end.
    rt::passOver([&] { s.port->setRThreshold(0); });
    bSettingMode = true;
    if (s.row >= 1 && s.row <= 10) bSettingModeRow[s.row] = true;
    rt::passOver([&] { s.slot = slotOfRow(s.row); });
    return s;
}

} // namespace

rt::Task<> CorvisentMainControls::mnuPopUpSetToBinaryMode_Click() {
    const RowCommand command(iSelectedRow);
    if (!command.taken()) co_return;
    const std::optional<PopupSwitch> target = beginPopupSwitch(MSCommA);
    if (!target) co_return;
    const int row = target->row;
    const int slot = target->slot;
    MSCommControl* port = target->port;
    MSCommControl::EventHold hold(port); // the switch takes its replies itself
    const RowExchange exchange(row);
    // The entry's own text picks the direction, compared without case.
    const QString caption = mnuPopUpSetToBinaryMode->text();
    if (port->portOpen() && sameText(caption, QStringLiteral("Set to Bump mode"))) {
        co_await rt::PassOver(modCorvisent::StopAndDrain(port, &exchange));
        co_await rt::PassOver(eventModeLoop(exchange, port, "e", 200));
        if (!exchange.same()) co_return;
        rt::passOver([&] {
            QLabel* status = Ctl(lblSensorStatus, row);
            rt::setForeColor(status, rt::vbBlue);
            rt::setCaption(status, QStringLiteral("OK"));
            rt::setCaption(Ctl(lblSensorReading, row), QStringLiteral(" "));
        });
        rt::passOver([&] { iBumpMode[row] = 1; });
        rt::passOver([&] { markStartMode(row, true); });
        rt::passOver([&] { rt::setCaption(Ctl(cmdSetToBump, slot), kBumpOff); });
        rt::passOver([&] { storeDeviceKey(row, "StartInBump", "1"); });
    } else if (port->portOpen() && sameText(caption, QStringLiteral("Take out of Bump mode"))) {
        ModeReplies replies(port);
        co_await rt::PassOver(stopStream(exchange, port, replies));
        // The accelerometer's stream letter is "A" here, with 200 ms after each CR before the
        // reply is read.
        co_await rt::PassOver(streamLoop(exchange, port, "A", 200, replies,
                                        [this, row] { rt::setFontSize(Ctl(lblSensorReading, row), 10); }));
        if (!exchange.same()) co_return;
        rt::passOver([&] { iBumpMode[row] = 0; });
        rt::passOver([&] { markStartMode(row, false); });
        rt::passOver([&] { rt::setCaption(Ctl(cmdSetToBump, slot), kBumpOn); });
        rt::passOver([&] { storeDeviceKey(row, "StartInBump", "0"); });
        replies.leaveToStream();
    }
    rt::passOver([&] { port->setRThreshold(1); });
}

rt::Task<> CorvisentMainControls::mnuPopupSetProximityMode_Click() {
    const RowCommand command(iSelectedRow);
    if (!command.taken()) co_return;
    const std::optional<PopupSwitch> target = beginPopupSwitch(MSCommD);
    if (!target) co_return;
    const int row = target->row;
    const int slot = target->slot;
    MSCommControl* port = target->port;
    MSCommControl::EventHold hold(port); // the switch takes its replies itself
    const RowExchange exchange(row);
    const QString caption = mnuPopupSetProximityMode->text();
    if (port->portOpen() && sameText(caption, QStringLiteral("Set to Proximity mode"))) {
        co_await rt::PassOver(modCorvisent::StopAndDrain(port, &exchange));
        // The popup sends upper-case "E" and waits 300 ms after each CR, where the tab button
        // sends "e" after 200 ms.
        co_await rt::PassOver(eventModeLoop(exchange, port, "E", 300));
        if (!exchange.same()) co_return;
        mnuPopUpSetProxNotifications->setEnabled(true);
        mnuPopupSetSensitivity->setEnabled(true);
        rt::passOver([&] {
            showOk(Ctl(lblSensorStatus, row));
            QLabel* reading = Ctl(lblSensorReading, row);
            rt::setCaption(reading, QStringLiteral(" "));
            rt::setForeColor(reading, rt::vbRed);
        });
        rt::passOver([&] { iProxMode[row] = 1; });
        rt::passOver([&] { markStartMode(row, true); });
        rt::passOver([&] {
            // The tab button gets "Set to Distance Mode"; SwitchProximityMode compares captions
            // without case, so it still matches.
            rt::setCaption(Ctl(cmdSetToProximityMode, slot), QStringLiteral("Set to Distance Mode"));
        });
        rt::passOver([&] { storeDeviceKey(row, "StartInProx", "1"); });
    } else if (port->portOpen() && sameText(caption, QStringLiteral("Set to Distance mode"))) {
        ModeReplies replies(port);
        co_await rt::PassOver(stopStream(exchange, port, replies));
        co_await rt::PassOver(streamLoop(exchange, port, "D", 0, replies));
        if (!exchange.same()) co_return;
        rt::passOver([&] { iProxMode[row] = 0; });
        // Proximity notifications are offered only while the row is in proximity mode.
        mnuPopUpSetProxNotifications->setEnabled(false);
        rt::passOver([&] { markStartMode(row, false); });
        rt::passOver([&] {
            rt::setCaption(Ctl(cmdSetToProximityMode, slot), QStringLiteral("Set to Proximity mode"));
        });
        rt::passOver([&] { storeDeviceKey(row, "StartInProx", "0"); });
        replies.leaveToStream();
    }
    rt::passOver([&] { port->setRThreshold(1); });
}

// ---------------------------------------------------------------- start modes after a connect

namespace {

// The event command, then the row shows "OK" and its flag and captions name event mode.
rt::Task<bool> startEventMode(CorvisentMainControls& w, int row, MSCommControl* port) {
    // A missing or closed port means no start, and the caller leaves its flag and captions alone.
    if (!port || !port->portOpen()) co_return false;
    MSCommControl::EventHold hold(port);
    const RowExchange exchange(row);
    // One "E" and CR, then 300 ms; the reply is neither read nor counted.
    co_await rt::PassOver(modCorvisent::SendInTwo(port, "E", exchange, 300));
    if (!exchange.same()) co_return false;
    rt::passOver([&] { showOk(Ctl(w.lblSensorStatus, row)); });
    rt::passOver([&] { rt::setCaption(Ctl(w.lblSensorReading, row), QStringLiteral(" ")); });
    w.mnuPopupSetProximityMode->setEnabled(true);
    w.mnuPopUpSetProxNotifications->setEnabled(true);
    rt::passOver([&] { markStartMode(row, true); });
    co_return true;
}

} // namespace

// Bump mode is recorded only after the start went through with the row unchanged.
rt::Task<> CorvisentMainControls::StartInBumpMode(int row) {
    MSCommControl* port = nullptr;
    rt::passOver([&] { port = Ctl(MSCommA, row); });
    const bool started = co_await startEventMode(*this, row, port);
    if (!started) co_return;
    iBumpMode[row] = 1;
    mnuPopUpSetToBinaryMode->setText(QStringLiteral("Take out of Bump mode"));
    rt::passOver([&] { rt::setCaption(Ctl(cmdSetToBump, slotOfRow(row)), kBumpOff); });
}

// Proximity mode is recorded the same way; the popup entry then offers the way back to distance
// mode.
rt::Task<> CorvisentMainControls::StartInProximityMode(int row) {
    MSCommControl* port = nullptr;
    rt::passOver([&] { port = Ctl(MSCommD, row); });
    const bool started = co_await startEventMode(*this, row, port);
    if (!started) co_return;
    iProxMode[row] = 1;
    mnuPopupSetProximityMode->setText(QStringLiteral("Set to Distance mode"));
    rt::passOver([&] {
        rt::setCaption(Ctl(cmdSetToProximityMode, slotOfRow(row)), QStringLiteral("Set to Distance Mode"));
    });
}
