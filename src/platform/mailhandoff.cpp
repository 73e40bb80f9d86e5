/*
 * Hands a finished message to a sendmail-compatible program, either the one named in the
 * environment or a default path. deliver starts the process, writes the message to its input once
 * it is running, and arms a single-shot timer as a bound. A failed start, the process's exit, or
 * the timer's kill leads into finish, which detaches every signal and calls the done callback at
 * most once. createMailHandoff returns whatever an installed factory makes, and a ProcessHandoff
 * otherwise.
 */
#include "platform/mailhandoff.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <utility>

#include "platform/shell.h"
#include "runtime/clock.h"

namespace platform {

namespace {

// The function-local static is built on first use, so a factory can be installed at any time
// before the first hand-off.
MailHandoffFactory& factorySlot() {
    static MailHandoffFactory f;
    return f;
}

// The exit code a sendmail-compatible program gives for an address it cannot deliver to.
constexpr int kExitNoUser = 67;

// The program runs beside the event loop: its signals and a single-shot bound drive the hand-off.
class ProcessHandoff : public MailHandoffBackend {
public:
    // Signals are cut before the kill, so a delivery still running when this object goes never
    // reaches finish or its done callback.
    ~ProcessHandoff() override {
        if (!m_process) return; // never started, or ended already
        m_process->disconnect();
        m_bound->disconnect();
        m_process->kill();
        m_process->waitForFinished(1000);
        delete m_process;
    }

    // The description is written only when the answer is false.
    bool ready(QString* description) override {
        const QFileInfo program(mailHandoffProgram());
        if (program.isFile() && program.isExecutable()) return true;
        *description = QStringLiteral("The mail program %1 was not found or cannot be run.").arg(program.filePath());
        return false;
    }

    void deliver(const QByteArray& message, std::function<void(const HandoffResult&)> done) override {
        m_program = mailHandoffProgram();
        m_done = std::move(done);
        m_process = new QProcess();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        // The timer is a child of the process, so deleting the process deletes it too.
        m_bound = new QTimer(m_process);
        m_bound->setSingleShot(true);
        QObject::connect(m_bound, &QTimer::timeout, m_process, [this] {
            m_timedOut = true;
            m_process->kill();
        });
        // The message is written only once the process has started. Closing the channel gives the
        // program its end of input.
        QObject::connect(m_process, &QProcess::started, m_process, [this, message] {
            m_process->write(message);
            m_process->closeWriteChannel();
        });
        QObject::connect(m_process, &QProcess::errorOccurred, m_process,
                         [this](QProcess::ProcessError error) {
                             // Only a failed start finishes here; a crash or a timed-out kill is
                             // followed by the finished signal.
                             if (error == QProcess::FailedToStart)
                                 finish({HandoffResult::CannotStart,
                                         QStringLiteral("The mail program %1 could not be started: %2")
                                             .arg(m_program, m_process->errorString())});
                         });
        QObject::connect(m_process, &QProcess::finished, m_process,
                         [this](int code, QProcess::ExitStatus status) { finish(resultOf(code, status)); });
        m_bound->start(rt::Clock::realMs(kHandoffWaitMs));
        // With -t the recipients come from the message headers; with -oi a line holding only "."
        // does not end the message.
        StartWaited(m_process, m_program, {QStringLiteral("-t"), QStringLiteral("-oi")});
    }

private:
    HandoffResult resultOf(int code, QProcess::ExitStatus status) const {
        // The timeout is checked first, because the kill also makes the exit abnormal. Example:
        // exit 67 with standard error "bad\nmore" gives UnknownRecipient and "… failed (exit code
        // 67): bad".
        if (m_timedOut)
            return {HandoffResult::Failed,
                    QStringLiteral("The mail program %1 did not finish in time.").arg(m_program)};
        if (status != QProcess::NormalExit)
            return {HandoffResult::Failed,
                    QStringLiteral("The mail program %1 stopped unexpectedly.").arg(m_program)};
        if (code == 0) return {HandoffResult::Sent, QString()};
        const QString errors = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
        QString description =
            QStringLiteral("The mail program %1 failed (exit code %2)").arg(m_program).arg(code);
        if (!errors.isEmpty()) description += QStringLiteral(": ") + errors.section(u'\n', 0, 0).left(300);
        return {code == kExitNoUser ? HandoffResult::UnknownRecipient : HandoffResult::Failed, description};
    }

    void finish(const HandoffResult& result) {
        // With both objects disconnected, no later signal (finished after errorOccurred, or the
        // bound firing) can call finish a second time.
        m_process->disconnect();
        m_bound->disconnect();
        m_bound->stop();
        // Called from one of the process's own signals.
        std::exchange(m_process, nullptr)->deleteLater();
        // Last: done may delete this backend.
        if (const auto done = std::exchange(m_done, {})) done(result);
    }

    QString m_program;
    QProcess* m_process = nullptr;
    QTimer* m_bound = nullptr; // a child of the process
    std::function<void(const HandoffResult&)> m_done;
    bool m_timedOut = false;
};

} // namespace

QString mailHandoffProgram() {
    const QString chosen = qEnvironmentVariable("CORVISENT_SENDMAIL");
    // An empty or unset variable selects the default path.
    return chosen.isEmpty() ? QStringLiteral("/usr/sbin/sendmail") : chosen;
}

void setMailHandoffFactory(MailHandoffFactory factory) {
    factorySlot() = std::move(factory);
}

std::unique_ptr<MailHandoffBackend> createMailHandoff() {
    if (factorySlot()) return factorySlot()();
    return std::make_unique<ProcessHandoff>();
}

} // namespace platform
