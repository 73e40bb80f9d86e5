/*
 * Drives InetControl against a local FTP server and checks, for each command, the exact list of
 * StateChanged values it raised, its response code and text, and the files the server ends up
 * with. Client wraps one control with a login and records every state it raises. run clears that
 * record, executes one command, waits until StillExecuting is false, then waits a little longer so
 * that a late state would still be caught. A process-wide message handler captures the ftp logging
 * category so the slots can check that the password is masked. The last slot tests
 * resolveRemoteDir on its own, without a server.
 */
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "platform/inet.h"
#include "runtime/clock.h"
#include "runtime/error.h"
#include "support/ftpserver.h"
#include "support/testenv.h"
#include "support/wait.h"

using namespace platform;

namespace {

// A transfer control logged in to a server, with the states it raised.
struct Client {
    InetControl inet;
    QList<int> states;
    explicit Client(const QString& server, const QString& user = QStringLiteral("corvisent"),
                    const QString& password = QStringLiteral("s3cret!pw")) {
        // Connected before any command, so states holds every value in the order it was raised.
        QObject::connect(&inet, &InetControl::StateChanged, [this](int s) { states << s; });
        inet.setURL(server);
        inet.setUserName(user);
        inet.setPassword(password);
        // silentServerTimesOut lowers this to 1 so that the control's own time-out ends the
        // request.
        inet.setRequestTimeout(20);
    }
    // Runs one command to its end; the states it raised.
    QList<int> run(const QString& command) {
        // Cleared first, so the returned list holds only this command's states.
        states.clear();
        inet.Execute(QString(), command);
        rt::WaitUntil([this] { return !inet.StillExecuting(); }, 60000);
        QTest::qWait(20); // nothing may follow the final state
        return states;
    }
    // Drains the reply in chunks of up to 1024 until an empty chunk comes back. A second call
    // therefore returns an empty string, as the check after the first PWD expects.
    QString reply() {
        QString text, chunk;
        while (!(chunk = inet.GetChunk(1024, 0)).isEmpty()) text += chunk;
        return text;
    }
};

// kNewSession is the sequence a command raises when it must first connect and log in; kOpenSession
// is its tail from 5, raised on a session that is already open. Both end in 12, while every
// failing run in these tests ends in 11 instead.
const QList<int> kNewSession{1, 2, 3, 4, 5, 6, 7, 8, 12};
const QList<int> kOpenSession{5, 6, 7, 8, 12};

// Returns the number of an rt::VbError thrown synchronously by f, or 0 if f returns normally; any
// other exception propagates.
int errorNumber(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::VbError& e) {
        return e.number();
    }
    return 0;
}

QStringList g_ftpLog;
// Replaces Qt's default handler without chaining to it, so messages from every other category are
// dropped rather than printed.
void captureFtpLog(QtMsgType, const QMessageLogContext& ctx, const QString& msg) {
    if (QByteArray(ctx.category) == "corvisent.ftp") g_ftpLog << msg;
}

} // namespace

// The transfer control against a real FTP server on 127.0.0.1.
class TestInet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Turns on debug output for the ftp category so the protocol lines reach captureFtpLog.
        QLoggingCategory::setFilterRules(QStringLiteral("corvisent.ftp.debug=true"));
        qInstallMessageHandler(captureFtpLog);
    }

    void sessionCommandsReachTheServer() {
        TestFtpServer server;
        QVERIFY(server.running());
        QTemporaryDir local;
        // The CRLFs and the non-ASCII byte let the byte-for-byte comparison after SEND detect any
        // text-mode or encoding change.
        const QByteArray content("<?xml version=\"1.0\"?>\r\n<corvisent>\xe9</corvisent>\r\n");
        QVERIFY(writeWholeFile(local.filePath("cvman 0.xml"), content));
        g_ftpLog.clear();

        Client c(server.address());
        // On a fresh client even PWD must connect and log in first, so it raises the full
        // kNewSession; later commands reuse the session.
        QCOMPARE(c.run("PWD"), kNewSession);
        QCOMPARE(c.inet.ResponseCode(), 0);
        QCOMPARE(c.reply(), QString("257 \"/\" is the current directory."));
        QCOMPARE(c.reply(), QString()); // taken
        // A missing directory keeps the session and the working directory.
        QCOMPARE(c.run("CD nowhere"), QList<int>({5, 6, 11}));
        QCOMPARE(c.inet.ResponseCode(), int(inetRefused));
        QVERIFY(c.inet.ResponseInfo().contains("does not exist"));
        QVERIFY(c.inet.ResponseInfo().contains("550"));
        QCOMPARE(c.run("MKDIR ./corvisent"), kOpenSession);
        QVERIFY(QFileInfo(server.path("corvisent")).isDir());
        QCOMPARE(c.run("CD corvisent"), kOpenSession);
        QCOMPARE(c.inet.remoteDir(), QString("corvisent"));
        // A local path with a blank, the remote name last; the bytes arrive unchanged.
        QCOMPARE(c.run("SEND " + local.filePath("cvman 0.xml") + " cvman0.xml"), kOpenSession);
        QCOMPARE(readWholeFile(server.path("corvisent/cvman0.xml")), content);
        // The same upload with the local path quoted instead of bare.
        QCOMPARE(c.run("SEND \"" + local.filePath("cvman 0.xml") + "\" index.html"), kOpenSession);
        QCOMPARE(c.run("LS "), kOpenSession);
        QCOMPARE(c.reply().split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts), QStringList({"cvman0.xml", "index.html"}));
        QCOMPARE(c.run("LS -l"), kOpenSession);
        QVERIFY(c.reply().contains("index.html"));
        QCOMPARE(c.run("DELETE index.html"), kOpenSession);
        QVERIFY(!QFileInfo::exists(server.path("corvisent/index.html")));
        // Deleting a file that is already gone still completes with kOpenSession.
        QCOMPARE(c.run("DELETE index.html"), kOpenSession);
        QCOMPARE(c.run("CD /"), kOpenSession);
        QCOMPARE(c.run("PWD"), kOpenSession);
        QCOMPARE(c.reply(), QString("257 \"/\" is the current directory."));

        // QUIT raises only 9 and 10, never 12.
        QCOMPARE(c.run("QUIT"), QList<int>({9, 10}));
        // After QUIT nothing is sent until the login is set again.
        c.states.clear();
        // With no session, Execute throws at once and raises no state at all.
        QCOMPARE(errorNumber([&] { c.inet.Execute(QString(), "PWD"); }), int(inetErrNoSession));
        QVERIFY(c.states.isEmpty());
        c.inet.setPassword("s3cret!pw");
        QCOMPARE(c.run("LS corvisent"), kNewSession);
        QVERIFY(c.reply().contains("cvman0.xml"));

        // The protocol was logged, the password never.
        QVERIFY(g_ftpLog.join('\n').contains("PASS ****"));
        QVERIFY(!g_ftpLog.join('\n').contains("s3cret"));
    }

    void refusedLoginAndConnection() {
        TestFtpServer server;
        Client wrong(server.address(), "corvisent", "guess");
        QCOMPARE(wrong.run("PWD"), QList<int>({1, 2, 3, 4, 11}));
        QCOMPARE(wrong.inet.ResponseCode(), int(inetLoginRefused));
        QVERIFY(wrong.inet.ResponseInfo().contains("Incorrect password"));
        QVERIFY(wrong.inet.ResponseInfo().contains("530"));
        QVERIFY(!wrong.inet.ResponseInfo().contains("guess"));
        // Each later command tries the login again.
        QCOMPARE(wrong.run("CD "), QList<int>({1, 2, 3, 4, 11}));

        server.stop();
        Client down(server.address());
        // The server's port is now closed, so the run stops after state 3 instead of reaching the
        // login at 4.
        QCOMPARE(down.run("PWD"), QList<int>({1, 2, 3, 11}));
        QCOMPARE(down.inet.ResponseCode(), int(inetCannotConnect));

        Client bad("ftp://bad host");
        // An unparsable host fails before any connection state is raised.
        QCOMPARE(bad.run("PWD"), QList<int>({11}));
        QCOMPARE(bad.inet.ResponseCode(), int(inetBadUrl));
        QVERIFY(bad.inet.ResponseInfo().contains("unrecoverable"));
    }

    void brokenSessionIsReportedThenReopened() {
        TestFtpServer server;
        QDir().mkpath(server.path("corvisent"));
        QTemporaryDir local;
        QVERIFY(writeWholeFile(local.filePath("index.html"), "<html>\r\n"));
        Client c(server.address());
        QCOMPARE(c.run("CD corvisent"), kNewSession);
        server.stop();
        // Restarting the server cuts the client's open connection while the client still counts
        // its session as open.
        QVERIFY(server.start());
        // The old connection is gone: the request fails instead of logging in behind our back.
        QCOMPARE(c.run("SEND " + local.filePath("index.html") + " index.html"), QList<int>({5, 6, 11}));
        QCOMPARE(c.inet.ResponseCode(), int(inetConnectionLost));
        QVERIFY(!QFile::exists(server.path("corvisent/index.html")));
        // The next request logs in on a new connection.
        QCOMPARE(c.run("SEND " + local.filePath("index.html") + " index.html"), kNewSession);
        QCOMPARE(readWholeFile(server.path("corvisent/index.html")), QByteArray("<html>\r\n"));
    }

    void localFileBusyAndCancel() {
        TestFtpServer server;
        Client c(server.address());
        // The missing local file is detected before connecting: the only state raised is 11.
        QCOMPARE(c.run("SEND /nonexistent/cvman.xsl cvman.xsl"), QList<int>({11}));
        QCOMPARE(c.inet.ResponseCode(), int(inetLocalFileMissing));
        QVERIFY(c.inet.ResponseInfo().contains("does not exist"));
        QCOMPARE(errorNumber([&] { c.inet.Execute(QString(), "FETCH x"); }), int(inetErrBadCommand));

        c.states.clear();
        c.inet.Execute(QString(), "PWD");
        // Execute returns before the command ends, so a second Execute now throws instead of
        // queueing.
        QVERIFY(c.inet.StillExecuting());
        QCOMPARE(errorNumber([&] { c.inet.Execute(QString(), "LS "); }), int(inetErrStillExecuting));
        c.inet.Cancel();
        QVERIFY(!c.inet.StillExecuting());
        // Gives a late completion time to arrive, so the check below would catch a 12 raised after
        // Cancel.
        QTest::qWait(300);
        QVERIFY(!c.states.contains(12));
        // The control takes the next command at once.
        QVERIFY(c.run("PWD").endsWith(12));
    }

    void silentServerTimesOut() {
        // listen() alone lets the kernel complete the TCP handshake, but no FTP greeting is ever
        // sent.
        QTcpServer silent; // takes the connection and never greets
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        Client c(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
        c.inet.setRequestTimeout(1);
        QCOMPARE(c.run("PWD"), QList<int>({1, 2, 3, 11}));
        QCOMPARE(c.inet.ResponseCode(), int(inetTimeout));
    }

    void remoteDirectoriesResolveAgainstTheCurrentOne() {
        QCOMPARE(resolveRemoteDir("", "corvisent"), QString("corvisent"));
        // A relative argument is joined to the current directory and then normalised; "//"
        // collapses to the root.
        QCOMPARE(resolveRemoteDir("corvisent", "../web/./x/"), QString("web/x"));
        QCOMPARE(resolveRemoteDir("corvisent", "//"), QString("/"));
        // An empty argument keeps the current directory; an absolute argument replaces it, and
        // ".." from an empty current directory is kept as is.
        QCOMPARE(resolveRemoteDir("/a/b", ""), QString("/a/b"));
        QCOMPARE(resolveRemoteDir("/a", "/c/../d"), QString("/d"));
        QCOMPARE(resolveRemoteDir("", ".."), QString(".."));
    }
};

// Runs without a QApplication, since no slot creates a widget.
QTEST_GUILESS_MAIN(TestInet)
#include "tst_inet.moc"
