/*
 * Runs a simulator tool from the test tools directory as a child process and steers it with lines
 * on its standard input. The constructor takes the first line the tool prints as the
 * pseudo-terminal's device path. The destructor asks the tool to quit and kills it if it does not.
 */
#include "support/simulator.h"

#include "platform/comports.h"
#include "platform/registry.h"

PtySimulator::PtySimulator(const QString& tool, const QStringList& arguments) {
    m_process.start(QStringLiteral(CORVISENT_TEST_TOOLS_DIR "/") + tool, arguments);
    // If the tool never starts, the path stays empty; readLine also returns empty after 5 s
    // without output.
    if (m_process.waitForStarted()) m_path = QString::fromLocal8Bit(readLine());
}

PtySimulator::~PtySimulator() {
    if (m_process.state() == QProcess::NotRunning) return;
    tell(QStringLiteral("quit"));
    // Gives the tool 5 s to quit by itself, then kills it and waits another second for it to end.
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(1000);
}

void PtySimulator::mapTo(int comNumber) const {
    platform::Registry::instance().setString(platform::Hive::LocalMachine, platform::kSerialCommKey, m_path,
                                             QStringLiteral("COM%1").arg(comNumber));
}

void PtySimulator::tell(const QString& line) {
    m_process.write(line.toLatin1() + '\n');
    m_process.waitForBytesWritten(1000);
}

QByteArray PtySimulator::readLine() {
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(5000)) return {};
    return m_process.readLine().trimmed();
}

QByteArray PtySimulator::received() {
    tell(QStringLiteral("received"));
    // The simulator answers with one hex-encoded line, which is decoded back into the raw bytes.
    return QByteArray::fromHex(readLine());
}
