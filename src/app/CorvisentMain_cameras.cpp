// The main window's camera handlers: the summary view, the snapshot button and the camera tab's
// buttons and double-clicks.
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>

#include "app/CorvisentMain.h"
#include "cameras/camdrivers.h"
#include "cameras/camviews.h"
#include "cameras/ezVidCap.h"
#include "cameras/formChangeCamDriverName.h"
#include "runtime/controls.h"
#include "runtime/msgbox.h"
#include "runtime/task.h"
#include "runtime/vb.h"
#include "settings/rowrecord.h"
#include "setup/formSensorSetup.h"

using namespace modSupport;

namespace {

int whole(const QObject* label) { return int(rt::Val(rt::caption(label))); }

// Set while a camera moves between the summary view and its position.
bool g_switching = false;
// Program time a move waits for the one before it to end, before it looks again.
constexpr int kSwitchWaitMs = 60000;
// The position whose camera is between views now; 0 when none is.
int g_betweenViews = 0;

// Marks the camera of a position as between views while it lives.
class BetweenViews {
public:
    explicit BetweenViews(int pos) { g_betweenViews = pos; }
    ~BetweenViews() { g_betweenViews = 0; }
    BetweenViews(const BetweenViews&) = delete;
    BetweenViews& operator=(const BetweenViews&) = delete;
};

// Waits until no move runs; false when the program is asked to end first.
rt::Task<bool> movesOver() {
    while (g_switching) {
        co_await rt::Until([] { return !g_switching; }, kSwitchWaitMs);
        if (rt::QuitRequested()) co_return false;
    }
    co_return true;
}

// Attaches the moving camera of position pos to view. One that does not start is reported, unless
// its row was disconnected meanwhile or the program is ending.
rt::Task<bool> attachMoved(ezVidCap* view, int pos, int drv, QString name, RowExchange camera) {
    const bool started = co_await AttachCamera(view, drv, name);
    if (!started && camera.same())
        ReportCameraNotStarted(rt::caption(CorvisentMain::instance().lblCamDeviceName[pos]), name,
                               view->lastError());
    co_return started;
}

// Gives the summary camera back to the position of the row it came from and closes the summary
// view. A disconnect of that camera meanwhile takes the camera itself; at the end it is not
// started again.
rt::Task<> giveBack(CorvisentMain& m, int row) {
    SetCamResolution(row, QStringLiteral("2"));
    ezVidCap* summary = m.ezVidCap1[0];
    const int drv = summary->driverindex();
    const QString name = summary->driverName();
    const int from = whole(m.lblPrevCamSetupIndex);
    const int prevPos = RowOf(from).slot;
    const bool moves = prevPos >= 1 && prevPos <= 4 && drv >= 0;
    const BetweenViews between(moves ? prevPos : 0);
    summary->driverDisconnect();
    if (moves && !rt::QuitRequested()) {
        ezVidCap* view = m.ezVidCap1[prevPos];
        const RowExchange camera(from);
        const bool back = co_await attachMoved(view, prevPos, drv, name, camera);
        if (back) CameraArrived(prevPos, view);
    }
    summary->lower();
    m.frameSummaryVidContainer->show();
}

} // namespace

bool modSupport::CameraMoveUnderWay() {
    return g_switching;
}

bool modSupport::CameraBetweenViews(int pos) {
    return pos != 0 && g_betweenViews == pos;
}

rt::Task<> modSupport::SummaryTabChosen() {
    const bool turn = co_await movesOver();
    if (!turn) co_return;
    CorvisentMain& m = CorvisentMain::instance();
    if (!rt::visible(m.frameSummaryVidContainer) || rt::caption(m.lblCurrentCamView).isEmpty() ||
        rt::tag(m.lblCurrentCamView) == QLatin1String("99"))
        co_return;
    co_await m.SwitchToVideo0(whole(m.lblPrevCamSetupIndex), 1);
}

rt::Task<> CorvisentMain::SwitchToVideo0(int row, int mode) {
    if (row < 1 || row > 10) co_return;
    // One move at a time, in the order asked: a move asked while another waits for its camera
    // comes after it, and finds the views as that one left them.
    const bool turn = co_await movesOver();
    if (!turn) co_return;
    const rt::FlagWhile switching(g_switching);
    if (mode != 1) {
        co_await giveBack(*this, row);
        co_return;
    }
    // The summary view takes one camera: the one a move before left there goes back first.
    if (SummaryShowsCamera()) {
        if (whole(lblPrevCamSetupIndex) == row) co_return;
        co_await giveBack(*this, whole(lblPrevCamSetupIndex));
    }
    const int pos = RowOf(row).slot;
    if (pos < 1 || pos > 4) co_return;
    rt::setCaption(lblPrevCamSetupIndex, QString::number(row));
    rt::setCaption(lblPrevCamSubIndex, QString::number(pos));
    SetCamResolution(row, QStringLiteral("1"));
    const int drv = ezVidCap1[pos]->driverindex();
    const QString name = ezVidCap1[pos]->driverName();
    const BetweenViews between(pos);
    if (ezVidCap1[pos]->driverDisconnect() != 1) {
        rt::MsgBox(QStringLiteral("Bad camera return on closing. Exiting SwitchToVideo0.  SetupIndex: ") +
                       QString::number(pos),
                   rt::vbInformation);
        co_return;
    }
    const RowExchange camera(row);
    rt::setCaption(lblCurrentCamView, rt::caption(lblSensor1[row]));
    ezVidCap1[0]->show();
    // The driver needs a moment after its release before the next control can take it. A
    // disconnect meanwhile has closed the summary view; at the end nothing starts.
    const bool waited = co_await camera.pause(600);
    if (!waited || rt::QuitRequested()) co_return;
    const bool shown = co_await attachMoved(ezVidCap1[0], pos, drv, name, camera);
    if (!camera.same() || rt::QuitRequested()) {
        ezVidCap1[0]->driverDisconnect();
        co_return;
    }
    if (!shown) {
        rt::setCaption(lblCurrentCamView, QString());
        const bool back = co_await attachMoved(ezVidCap1[pos], pos, drv, name, camera);
        if (back) CameraArrived(pos, ezVidCap1[pos]);
        co_return;
    }
    ezVidCap1[0]->raise();
    frameSummaryVidContainer->hide();
    CameraArrived(pos, ezVidCap1[0]);
}

rt::Task<> CorvisentMain::cmdSnapPicture_Click() {
    ezVidCap* view = ezVidCap1[0];
    SetStillOptions(view);
    const bool taken = co_await view->captureStill();
    const bool saved = taken && view->savePicture(NewCaptureFile(QStringLiteral(".bmp")));
    view->setDisplay(true);
    if (saved)
        rt::MsgBox(QStringLiteral("File Saved.  Please go to File, Camera Capture Files to view pictures."));
    else if (!view->attached())
        rt::MsgBox(QStringLiteral("No picture was saved: no camera is shown in the summary view."), rt::vbInformation);
    else
        rt::MsgBox(taken ? QStringLiteral("No picture was saved: the file could not be written.")
                         : QStringLiteral("No picture was saved: the camera gave no picture."),
                   rt::vbInformation);
}

rt::Task<> CorvisentMain::FinishRecordings(int withinMs) {
    // Every recording is ended at once and completes within the same bound.
    for (ezVidCap* view : ezVidCap1)
        if (view && view->recording()) view->keepRecording(withinMs);
    co_await ezVidCap::AwaitRecordingsAtEnd(withinMs);
}

void CorvisentMain::cmdCameraProp_Click(int pos) {
    if (pos < 1 || pos > 4) return;
    ezVidCap1[pos]->showDriverDialog();
    rt::setWidthTwips(ezVidCap1[pos], 2400);
    rt::setHeightTwips(ezVidCap1[pos], 1800);
}

void CorvisentMain::cmdNoVideo_Click() {
    if (rt::caption(cmdNoVideo) == QLatin1String("NV")) {
        m_summaryVideo->hide();
        setMinimumWidth(0);
        resize(rt::twipsToPixels(6750), height());
        // Content scrolled to fit the screen keeps the toggle in view, to bring the video back.
        if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("rtScroll"))) {
            layout()->activate();
            scroll->ensureWidgetVisible(cmdNoVideo);
        }
        rt::setCaption(cmdNoVideo, QStringLiteral("VN"));
    } else if (rt::caption(cmdNoVideo) == QLatin1String("VN")) {
        m_summaryVideo->show();
        resize(rt::twipsToPixels(11805), height());
        rt::setCaption(cmdNoVideo, QStringLiteral("NV"));
    }
}

rt::Task<> CorvisentMain::cmdResChange_Click() {
    const std::optional<QString> answer = rt::InputBox(QStringLiteral("Please enter the camera number to change: "));
    if (!answer) co_return;
    bool ok = false;
    const int n = answer->trimmed().toInt(&ok);
    if (ok && n >= 0 && n <= 4) co_await ezVidCap1[n]->showFormatDialog();
}

void CorvisentMain::lblCamDeviceName_DblClick(int pos) {
    if (pos < 1 || pos > 4) return;
    iCamRenameIndex = pos;
    formChangeCamDriverName::instance().Form_Show();
}

rt::Task<> CorvisentMain::lblCurrentCamView_DblClick() {
    // Looked at once the moves asked before it are over, as they leave the views.
    const bool turn = co_await movesOver();
    if (!turn) co_return;
    if (rt::visible(frameSummaryVidContainer) || rt::tag(lblCurrentCamView) == QLatin1String("99")) co_return;
    co_await SwitchToVideo0(whole(lblPrevCamSetupIndex), 0);
    rt::setCaption(lblPrevCamSetupIndex, QStringLiteral("99"));
    rt::setCaption(lblPrevCamSubIndex, QStringLiteral("99"));
    rt::setTag(lblCurrentCamView, QStringLiteral("98"));
}

void CorvisentMain::wireCameraControls() {
    connect(cmdSnapPicture, &QPushButton::clicked, this, &CorvisentMain::cmdSnapPicture_Click);
    connect(cmdNoVideo, &QPushButton::clicked, this, &CorvisentMain::cmdNoVideo_Click);
    connect(cmdResChange, &QPushButton::clicked, this, &CorvisentMain::cmdResChange_Click);
    for (int pos = 1; pos <= 4; ++pos) {
        connect(cmdCameraProp[pos], &QPushButton::clicked, this, [this, pos] { cmdCameraProp_Click(pos); });
        lblCamDeviceName[pos]->installEventFilter(this);
    }
    lblCurrentCamView->installEventFilter(this);
    // Told once the view has let the camera go, outside the camera's own signal.
    for (int view = 0; view <= 4; ++view)
        connect(ezVidCap1[view], &ezVidCap::cameraLost, this,
                [view](const QString& why) { formSensorSetup::instance().CameraLost(view, why); }, Qt::QueuedConnection);
    lblCurrentCamView->setToolTip(QStringLiteral("Double Click to turn off summary view"));
}
