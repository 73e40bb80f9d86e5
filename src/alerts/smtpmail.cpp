// Alert mail through the SMTP control: the mail text of each sensor kind and its hand-over.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "alerts/alertchecks.h"
#include "alerts/formEmailAlertSetup.h"
#include "app/CorvisentMain.h"
#include "platform/smtp.h"
#include "runtime/clock.h"
#include "runtime/controls.h"
#include "runtime/error.h"
#include "runtime/format.h"
#include "settings/modSupport.h"
#include "settings/rowrecord.h"
#include "setup/formSensorSetup.h"

// Holds the kind of the latest mail request. Set on every call of SendMailOstro, including test
// mails.
int iAlertType = 0;
// Holds whether the latest alert mail was the back-to-normal one (1) or a warning (0).
// SendMailOstro changes it only when given 0 or 1, so any other backToNormal value reuses the
// previous state.
int iReadingOK = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Formats one body line: a leading space, the text, then CRLF. For example, "Water Alert" becomes
// " Water Alert\r\n".
QString line(const QString& text) {
    return u' ' + text + kCrLf;
}

} // namespace

// Builds the subject and body from the main window's row labels and the alert setup ticks. Rows
// outside 1..10 raise error 9 before any control is read. For a temperature row reading "81" with
// unit "F" and the subject tick set, a warning gets the subject "Warning: Cur=81F".
AlertMailText BuildAlertMailText(int kind, int row, bool backToNormal) {
    if (row < 1 || row > 10) throw rt::VbError(9, QStringLiteral("Subscript out of range"));
    const CorvisentMain& m = CorvisentMain::instance();
    const formSensorSetup& s = formSensorSetup::instance();
    const formEmailAlertSetup& e = formEmailAlertSetup::instance();
    const QString unit = rt::caption(m.lblMeasure[row]);
    const QString reading = rt::caption(m.lblSensorReading[row]) + unit;
    const QString name = rt::caption(m.lblSensor1[row]);
    // A distance row started in mode "1" is worded like a proximity sensor in both subject and
    // body.
    const bool proximityDistance =
        kind == modSupport::typeDistance && modSupport::RowOf(row).startMode == QLatin1String("1");
    const bool proximityLike = kind == modSupport::typeProximity || proximityDistance;

    AlertMailText mail;
    const bool inSubject = rt::ticked(e.chkInclude[3]);
    // Back to normal, the reading appears in the subject only for kinds other than proximity-like
    // and water, and only when the subject tick is set.
    if (backToNormal) {
        if (!inSubject || proximityLike || kind == modSupport::typeWater)
            mail.subject = QStringLiteral("Sensor Reading OK");
        else
            mail.subject = QStringLiteral("Sensor Reading OK: ") + reading;
    } else if (!inSubject) {
        mail.subject = QStringLiteral("Warning ");
    } else if (proximityLike) {
        mail.subject = QStringLiteral("Warning: Proximity Alert");
    } else if (kind == modSupport::typeWater) {
        mail.subject = QStringLiteral("Warning: Water Alert");
    } else {
        mail.subject = QStringLiteral("Warning: Cur=") + reading;
    }

    // Include tick 2 adds the kind heading and sensor name. Temperature and humidity also add
    // their threshold fields from the sensor setup, with the unit appended, e.g. " Max Threshold
    // Setting: 80F".
    if (rt::ticked(e.chkInclude[2])) {
        auto limits = [&](const QString& kindLine, const QLineEdit* max, const QLineEdit* min) {
            mail.body += line(kindLine) + line(name) +
                         line(QStringLiteral("Max Threshold Setting: ") + max->text() + unit) +
                         line(QStringLiteral("Min Threshold Setting: ") + min->text() + unit);
        };
        auto named = [&](const QString& kindLine) { mail.body += line(kindLine) + line(name); };
        switch (kind) {
        case modSupport::typeTemperature: limits(QStringLiteral("Temperature Alert"), s.txtTempMax, s.txtTempMin); break;
        case modSupport::typeHumidity: limits(QStringLiteral("Humidity Alert"), s.txtHumidMax, s.txtHumidMin); break;
        case modSupport::typeProximity: named(QStringLiteral("Proximity Alert")); break;
        case modSupport::typeWater: named(QStringLiteral("Water Alert")); break;
        case modSupport::typeAccel: named(QStringLiteral("Accerometer Alert")); break;
        case modSupport::typeDistance: named(QStringLiteral("Distance Alert")); break;
        default: break;
        }
    }
    // Include tick 0 adds the date and time, each framed by CRLFs, taken from one clock read so
    // the two agree.
    if (rt::ticked(e.chkInclude[0])) {
        const QDateTime now = rt::Clock::now();
        mail.body += kCrLf + rt::shortDate(now) + kCrLf + rt::longTime(now) + kCrLf;
    }
    if (rt::ticked(e.chkInclude[1])) {
        // The proximity-mode distance marker is added without the leading space or line end that
        // line() gives.
        if (proximityDistance)
            mail.body += QStringLiteral("*Warning: Proximity Alert*");
        else
            mail.body += line(QStringLiteral("Current Reading: ") + reading);
    }
    return mail;
}

// Sends either the one-time test mail or the alert mail for a row and kind. It loads every SMTP
// control property before calling SendEmail.
void formEmailAlertSetup::SendMailOstro(const QString& /*text*/, int kind, int row, int /*slot*/, int backToNormal,
                                        int /*reserved*/) {
    try {
        iAlertType = kind;
        iAlertSlot = row;
        AlertMailText mail;
        QString sensor; // none for the test mail
        // The test flag is cleared at once, so the next call builds a real alert mail.
        if (iTestMail == 1) {
            mail = {QStringLiteral("Corvisent Manager Test"), QStringLiteral("This is a Corvisent Manager Email Test")};
            iTestMail = 0;
        } else {
            if (backToNormal == 0 || backToNormal == 1) iReadingOK = backToNormal;
            mail = BuildAlertMailText(kind, row, iReadingOK == 1);
            // Identifies the sensor as "row kind", e.g. row 3 of kind 1 gives "3 1". The test mail
            // leaves it empty.
            sensor = QStringLiteral("%1 %2").arg(row).arg(kind);
        }
        platform::SmtpControl* smtp = CorvisentMain::instance().SMTP1;
        // Without authentication ticked no login is offered, whatever an earlier mail used.
        const bool login = rt::ticked(chkAuthenticationReq);
        smtp->username = login ? txtSMTPUserName->text() : QString();
        smtp->password = login ? txtSMTPUserPassword->text() : QString();
        // currentIndex is -1 when nothing is chosen in the combo box; qMax turns that into type 0.
        smtp->authenticationtype = login ? qMax(0, cmbLoginType->currentIndex()) : 0;
        smtp->server = txtSMTPHostServer->text();
        smtp->mailfrom = txtMailFrom->text();
        smtp->sendto = txtEmailAddr->text();
        smtp->cc = txtCCEmailAddr->text();
        smtp->messagesubject = mail.subject;
        smtp->messagetext = mail.body;
        smtp->sensor = sensor;
        // Marks the mail as an alert unless it is the back-to-normal notice.
        smtp->alert = iReadingOK != 1;
        smtp->SendEmail();
    } catch (const std::exception&) {
        // On a failure, the last entry of the mail status list is selected so it shows.
        listEmailStatus->setCurrentRow(listEmailStatus->count() - 1);
    }
}
