/*
 * Renders XML through an XSLT stylesheet in a separate renderer program that lives beside the
 * executable. The XML is fed on standard input once the program starts, and the stylesheet path is
 * its only argument. The coroutine waits up to kRenderWaitMs for the program to end, then maps a
 * timeout, a program shutdown, a failed start, a crash or the renderer's exit code to an XsltPage.
 * That page holds either the rendered output or a reason for the failure.
 */
#include "platform/pagerender.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>

namespace platform {

namespace {

// Characters of a failure's reason taken from the renderer.
constexpr int kReasonLimit = 500;

XsltPage failed(const QString& reason) {
    return {{}, reason};
}

// The page renderer the program runs: the one beside the program, whichever folder it stands in.
QString pageRendererProgram() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/") + QLatin1String(kPageRendererName);
}

} // namespace

rt::Task<XsltPage> renderXsltApart(QByteArray xml, QString stylesheetPath) {
    // The process lives as long as the coroutine frame, through every suspension.
    const auto process = std::make_unique<QProcess>();
    QProcess* p = process.get();
    // Standard error is discarded, so any reason must come from standard output.
    p->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(p, &QProcess::started, p, [p, xml] {
        p->write(xml);
        p->closeWriteChannel();
    });
    const QString program = pageRendererProgram();
    StartWaited(p, program, {stylesheetPath});
    // EndedWithin kills a renderer that is still running when the wait is over.
    const bool done = co_await EndedWithin(p, kRenderWaitMs);
    if (!done)
        co_return failed(rt::QuitRequested() ? QStringLiteral("the program is ending")
                                             : QStringLiteral("the stylesheet took too long"));
    if (p->error() == QProcess::FailedToStart)
        co_return failed(QStringLiteral("the page renderer %1 cannot be started").arg(program));
    if (p->exitStatus() != QProcess::NormalExit)
        co_return failed(QStringLiteral("the page renderer stopped"));
    const QByteArray out = p->readAllStandardOutput();
    switch (p->exitCode()) {
    case RenderOk:
        co_return XsltPage{out, {}};
    case RenderOutOfTime:
        co_return failed(QStringLiteral("the stylesheet took too long"));
    case RenderOutOfMemory:
        co_return failed(QStringLiteral("the stylesheet needed too much memory"));
    case RenderFailed:
        // Up to 500 bytes of the renderer's own output become the reason; with no output, the
        // generic message carrying the exit code is used.
        if (!out.isEmpty()) co_return failed(QString::fromUtf8(out.left(kReasonLimit)));
        break;
    default:
        break;
    }
    co_return failed(QStringLiteral("the page renderer failed (exit code %1)").arg(p->exitCode()));
}

} // namespace platform
