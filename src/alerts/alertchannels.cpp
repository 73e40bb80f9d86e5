/*
 * Turns alert decisions into notifications: the tray picture, the looping alarm sound, the alarm
 * window, mail and pages. Each channel asks the setup window's switches and options, and SwitchOn
 * is the shared test for a row's box. The tray option's tag "1" marks the tray as alerted, and
 * ShowTrayNormalIcon leaves the picture alone while it is set. Mail and pages are handed to the
 * mail queue, the SMTP control or the paging queue rather than sent here.
 */
#include "alerts/alertchannels.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "alerts/formEmailAlertSetup.h"
#include "alerts/frmAlarm.h"
#include "alerts/mapimail.h"
#include "alerts/paging.h"
#include "app/CorvisentMain.h"
#include "app/startup.h"
#include "app/systray.h"
#include "platform/sound.h"
#include "runtime/clock.h"
#include "runtime/controls.h"
#include "setup/formSensorSetup.h"

bool SwitchOn(const QCheckBox* box) {
    // A missing box counts as off, so a row without that switch raises nothing.
    return box && rt::ticked(box) && rt::ownEnabled(box);
}

void ShowTrayAlertIcon() {
    QRadioButton* sysTray = formSensorSetup::instance().optSysTray;
    if (!rt::optionValue(sysTray)) return;
    CorvisentMain& m = CorvisentMain::instance();
    ChangeIconInTray(&m, 0, m.ImageList1(2));
    rt::setTag(sysTray, QStringLiteral("1"));
}

void ShowTrayNormalIcon() {
    QRadioButton* sysTray = formSensorSetup::instance().optSysTray;
    // Once an alert has set the tag to "1", the normal picture is not restored here.
    if (!rt::optionValue(sysTray) || rt::tag(sysTray) == QLatin1String("1")) return;
    CorvisentMain& m = CorvisentMain::instance();
    ChangeIconInTray(&m, 0, m.ImageList1(1));
    rt::setTag(sysTray, QStringLiteral("0"));
}

void StartAlarmSound() {
    if (SwitchOn(formSensorSetup::instance().chkUseAlerts))
        platform::sndPlaySound(strAlertSound, platform::SND_ASYNC | platform::SND_LOOP);
}

namespace {

// Shows the window, naming the device row whose check raised it, whether its alarm goes on
// (inAlarm) or ends, and when.
void showWindow(frmAlarm& alarm, int row, bool inAlarm) {
    const auto& names = CorvisentMain::instance().lblSensor1;
    // Row 0, a row past the label table or a missing label gives an empty sensor name instead of
    // an out-of-range read.
    const bool named = row >= 1 && row < int(names.size()) && names[size_t(row)];
    alarm.showTriggered(row, named ? rt::caption(names[size_t(row)]) : QString(), inAlarm, rt::Clock::now());
    rt::setVisible(alarm.lblSensor[0], true);
    alarm.bringToFront();
}

void showAlarm(frmAlarm& alarm, int row, bool inAlarm) {
    showWindow(alarm, row, inAlarm);
    // Only the Raise* calls come through here; ShowAlarmText and ShowBackToNormalText call
    // showWindow directly and start no sound.
    StartAlarmSound();
}

} // namespace

void SensorBackInRange(int row) {
    // Asks loaded() first so a back-in-range reading never creates the window.
    if (frmAlarm::loaded()) frmAlarm::instance().sensorBackInRange(row);
}

void RaiseAlarmWindow(int row, const QString& text) {
    frmAlarm& alarm = frmAlarm::instance();
    // For example, a label "Temperature" with text "Humidity" becomes "Temperature, Humidity"; a
    // second "Humidity" leaves it unchanged.
    QLabel* label = alarm.lblSensor[0];
    // With "Keep sending" every reading comes here; a kind already listed is not listed again.
    if (label->text().isEmpty())
        label->setText(text);
    else if (!label->text().split(QStringLiteral(", ")).contains(text))
        label->setText(label->text() + QStringLiteral(", ") + text);
    showAlarm(alarm, row, true);
}

void RaiseBackToNormalWindow(int row, const QString& text, const QString& backText) {
    frmAlarm& alarm = frmAlarm::instance();
    QLabel* label = alarm.lblSensor[0];
    // An empty label means no alarm text is listed, so backText is shown and the banner hidden;
    // otherwise text replaces the whole list.
    if (label->text().isEmpty()) {
        label->setText(backText);
        rt::setVisible(alarm.lblSensor[1], false);
    } else {
        label->setText(text);
    }
    showAlarm(alarm, row, false);
}

void ShowAlarmText(int row, const QString& text, bool showBanner) {
    frmAlarm& alarm = frmAlarm::instance();
    if (showBanner) rt::setVisible(alarm.lblSensor[1], true);
    alarm.lblSensor[0]->setText(text);
    showWindow(alarm, row, true);
}

void ShowBackToNormalText(int row, const QString& text) {
    frmAlarm& alarm = frmAlarm::instance();
    rt::setVisible(alarm.lblSensor[1], false);
    alarm.lblSensor[0]->setText(text);
    showWindow(alarm, row, false);
}

bool MapiMailChosen() {
    return rt::optionValue(formSensorSetup::instance().optUseMAPI);
}
bool SmtpMailChosen() {
    return rt::optionValue(formSensorSetup::instance().optUseSMTP);
}
bool PhonePagerChosen() {
    formSensorSetup& setup = formSensorSetup::instance();
    // The numeric option wins over the telephone option, in the same order SendAlertPage tests
    // them.
    return !rt::optionValue(setup.optionNumericalPager) && rt::optionValue(setup.optionPhonePager);
}

bool SendAlertMail(const QString& text, int kind, int row, int slot, int backToNormal,
                   std::function<void()> onFailed) {
    // When both mail options are chosen, only MAPI is used; onFailed reaches only this path.
    if (MapiMailChosen()) {
        QueueMail(text, kind, row, slot, backToNormal, std::move(onFailed));
        return true;
    }
    // False tells callers nothing was handed over; the humidity check then clears its mail latch
    // so the next reading tries again.
    if (!SmtpMailChosen()) return false;
    formEmailAlertSetup::instance().SendMailOstro(text, kind, row, slot, backToNormal, 0);
    return true;
}

void SendAlertPage(int row, int kind, int backToNormal, std::function<void(int)> done) {
    // The third argument is 0 for a numeric page and 1 for a telephone call; with neither option,
    // nothing is queued and done is never called.
    if (rt::optionValue(formSensorSetup::instance().optionNumericalPager))
        QueueNumericPage(row, kind, 0, backToNormal, std::move(done));
    else if (PhonePagerChosen())
        QueueNumericPage(row, kind, 1, backToNormal, std::move(done));
}
