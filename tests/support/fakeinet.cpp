/*
 * Replaces the platform's internet backend with an in-process fake FTP server for tests.
 * Constructing FakeFtpServer installs a factory whose backends send every start and cancel to the
 * one live server through g_server; destroying it puts the previous factory back. begin logs each
 * request as a text line. It then either parks the request for the test to drive by hand through
 * raise and finish, or builds a list of state steps that ends in one final result and plays them
 * on timers. Directories and uploaded files live in the server's containers, and each backend's
 * Session records whether it is logged in and under which epoch.
 */
#include "support/fakeinet.h"

#include <QFile>
#include <QTimer>
#include <vector>

#include "runtime/clock.h"

using platform::InetRequest;
using platform::InetResult;

struct FakeFtpServer::Session {
    QObject context; // owns the scheduled steps; gone with the control
    bool connected = false;
    // Server epoch taken at login; if the server's epoch later differs, the next request on this
    // session fails as a lost connection.
    int epoch = 0;
    int generation = 0; // bumped by a cancel: steps of older requests are dropped
};

namespace {
FakeFtpServer* g_server = nullptr;

class FakeInetBackend : public platform::InetBackend {
public:
    ~FakeInetBackend() override {
        // Clears the server's pending pointer if it points here, so raise and finish never reach a
        // destroyed backend.
        if (g_server) g_server->end(&m_session);
    }
    void start(const InetRequest& r, Sink sink) override {
        if (g_server) g_server->begin(&m_session, r, std::move(sink));
    }
    void cancel() override {
        // Bumping the generation first makes every timer already scheduled for this session return
        // without calling the sink.
        ++m_session.generation;
        if (g_server) g_server->end(&m_session);
    }

private:
    FakeFtpServer::Session m_session;
};

InetResult failed(int code, const QString& info) {
    return {platform::icError, code, info, {}};
}
} // namespace

FakeFtpServer::FakeFtpServer() {
    m_dirs.insert(QStringLiteral("/"));
    // Kept so the destructor can restore whatever factory was active before this server.
    m_oldFactory = platform::inetBackendFactory();
    g_server = this;
    platform::setInetBackendFactory([] { return std::make_unique<FakeInetBackend>(); });
}

FakeFtpServer::~FakeFtpServer() {
    platform::setInetBackendFactory(m_oldFactory);
    g_server = nullptr;
}

void FakeFtpServer::setLogin(const QString& user, const QString& password) {
    m_user = user;
    m_password = password;
}

void FakeFtpServer::addDir(const QString& absolutePath) {
    m_dirs.insert(platform::resolveRemoteDir(QStringLiteral("/"), absolutePath));
}

QString FakeFtpServer::absolute(const QString& dir) const {
    return platform::resolveRemoteDir(QStringLiteral("/"), dir);
}

bool FakeFtpServer::hasPending() const {
    return m_pending != nullptr;
}

void FakeFtpServer::raise(int state) {
    if (m_pending) m_pendingSink.state(state);
}

void FakeFtpServer::finish(const InetResult& r) {
    if (!m_pending) return;
    // Pending is cleared and the sink copied before the call, so a callback that starts a new
    // request can replace m_pendingSink while the sink being called stays alive.
    m_pending = nullptr;
    const auto sink = m_pendingSink;
    sink.finish(r);
}

void FakeFtpServer::end(Session* s) {
    if (m_pending == s) m_pending = nullptr;
}

void FakeFtpServer::begin(Session* s, const InetRequest& r, platform::InetBackend::Sink sink) {
    static const char* const kNames[] = {"PWD",  "CD",   "LS",   "LS -l", "MKDIR",
                                         "SEND", "QUIT", "NOOP", "DELETE"};
    // The array is indexed by r.kind, so its order has to follow the request kind values.
    QString line = QLatin1String(kNames[r.kind]);
    if (r.kind != InetRequest::Quit) line += u' ' + absolute(r.dir);
    if (!r.name.isEmpty()) line += u' ' + r.name;
    m_requests << line;
    // Manual mode schedules nothing: the request waits until the test calls raise or finish.
    if (m_manual) {
        m_pending = s;
        m_pendingSink = std::move(sink);
        return;
    }

    struct Step {
        int state = 0;
        bool final = false;
        InetResult result;
        int delayMs = kStepMs;
    };
    std::vector<Step> steps;
    auto step = [&](int st) { steps.push_back({st, false, {}, kStepMs}); };
    auto end = [&](const InetResult& res) { steps.push_back({0, true, res, kStepMs}); };

    // A new session forces a fresh login, even if this backend was connected.
    if (r.newSession) s->connected = false;
    const bool lost = s->connected && s->epoch != m_epoch;
    if (r.kind == InetRequest::Quit) {
        s->connected = false;
        step(platform::icDisconnecting);
        end({platform::icDisconnected, 0, QStringLiteral("221 Goodbye."), {}});
    } else if (lost) {
        s->connected = false;
        step(platform::icRequesting);
        end(failed(platform::inetConnectionLost,
                   QStringLiteral("The connection with the server was terminated abnormally")));
    } else if (!s->connected && m_refusing) {
        // Refusal stops after three connection states, one short of the four that a login runs.
        for (int st : {1, 2, 3}) step(st);
        end(failed(platform::inetCannotConnect, QStringLiteral("Cannot connect to the server")));
    } else if (m_silent) {
        if (!s->connected)
            for (int st : {1, 2, 3}) step(st);
    } else if (m_timingOut) {
        if (!s->connected) {
            for (int st : {1, 2, 3, 4}) step(st);
            ++m_logins;
        }
        s->connected = false;
        // The timeout result comes the request's own timeout after the previous step, e.g.
        // timeoutSec 30 adds 30000 ms, and the session is dropped.
        steps.push_back({0, true, failed(platform::inetTimeout, QStringLiteral("The request has timed out")),
                         r.timeoutSec * 1000});
    } else if (!s->connected && (r.user != m_user || r.password != m_password)) {
        for (int st : {1, 2, 3, 4}) step(st);
        end(failed(platform::inetLoginRefused,
                   QStringLiteral("Incorrect password or user name (530 Authentication failed.)")));
    } else {
        if (!s->connected) {
            for (int st : {1, 2, 3, 4}) step(st);
            s->connected = true;
            s->epoch = m_epoch;
            ++m_logins;
        }
        step(platform::icRequesting);
        step(platform::icRequestSent);
        const QString dir = absolute(r.dir);
        InetResult ok{platform::icResponseCompleted, 0, {}, {}};
        // A missing directory queues a final step, so the receiving steps below are skipped.
        if (!m_dirs.contains(dir)) {
            end(failed(platform::inetRefused,
                       QStringLiteral("Directory %1 does not exist (550 No such file or directory.)").arg(r.dir)));
        } else if (r.kind == InetRequest::Mkdir) {
            const QString made = platform::resolveRemoteDir(dir, r.name);
            if (m_dirs.contains(made)) {
                end(failed(platform::inetRefused, QStringLiteral("550 File exists.")));
            } else {
                m_dirs.insert(made);
                ok.info = QStringLiteral("257 \"%1\" directory created.").arg(made);
            }
        } else if (r.kind == InetRequest::Send) {
            QFile f(r.localPath);
            f.open(QIODevice::ReadOnly);
            // Files are keyed by full path: dir "/" and name "a.txt" give "/a.txt", while "/pub"
            // gives "/pub/a.txt".
            m_files[(dir == QLatin1String("/") ? dir : dir + u'/') + r.name] = f.readAll();
            ok.info = QStringLiteral("226 Transfer complete.");
        } else if (r.kind == InetRequest::List || r.kind == InetRequest::ListLong) {
            QStringList names;
            const QString prefix = dir == QLatin1String("/") ? dir : dir + u'/';
            // Only direct children are listed: with prefix "/pub/", "/pub/a.txt" yields "a.txt",
            // "/pub/x/b" is skipped, and "/pub" itself fails startsWith.
            for (const QString& p : m_files.keys() + QStringList(m_dirs.values()))
                if (p.startsWith(prefix) && p != prefix && !p.mid(prefix.size()).contains(u'/'))
                    names << p.mid(prefix.size());
            names.sort();
            ok.info = QStringLiteral("226 Transfer complete.");
            ok.data = names.join(QStringLiteral("\r\n")).toUtf8();
        } else if (r.kind == InetRequest::Delete) {
            m_files.remove((dir == QLatin1String("/") ? dir : dir + u'/') + r.name);
            ok.info = QStringLiteral("250 File removed.");
        } else if (r.kind == InetRequest::Noop) {
            ok.info = QStringLiteral("200 I successfully done nothin'.");
        } else {
            ok.info = QStringLiteral("%1 \"%2\" is the current directory.")
                          .arg(r.kind == InetRequest::Pwd ? 257 : 250)
                          .arg(dir);
        }
        // steps is never empty here, because the requesting steps were pushed above; a queued
        // failure is always last.
        if (!steps.back().final) {
            step(platform::icReceivingResponse);
            step(platform::icResponseReceived);
            // Listings already carry the names as data; every other kind returns its reply text as
            // data.
            if (r.kind != InetRequest::List && r.kind != InetRequest::ListLong) ok.data = ok.info.toUtf8();
            end(ok);
        }
    }

    // Each step after the one before, on the program clock, as long as no cancel came between.
    const int generation = s->generation;
    // Delays accumulate, so each step fires a kStepMs after the one before on the program clock.
    // The timers belong to s->context and die with the backend.
    qint64 at = 0;
    for (const Step& st : steps) {
        at += st.delayMs;
        QTimer::singleShot(rt::Clock::realMs(at), &s->context, [s, st, generation, sink] {
            // A cancel since scheduling changed the generation, so this step is dropped.
            if (s->generation != generation) return;
            if (st.final)
                sink.finish(st.result);
            else
                sink.state(st.state);
        });
    }
}
