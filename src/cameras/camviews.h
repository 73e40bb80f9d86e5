#pragma once
#include <QString>

#include "runtime/task.h"

class ezVidCap;

// Helpers shared by the camera procedures of the setup window and of the main window.
namespace modSupport {

// Attaches a capture control to a driver, looked for by its name first, and waits for its first
// picture; false when the camera did not start (the control tells why).
rt::Task<bool> AttachCamera(ezVidCap* view, int driver, const QString& driverName);
// Whether the summary view shows a camera (its cover is down).
bool SummaryShowsCamera();
// Tells the user that the named camera could not be connected, and why (nothing once the program
// is asked to end).
void ReportCameraNotStarted(const QString& camera, const QString& driverName, const QString& why);
// A new capture file in the "capturefiles" folder: the prefix of the setup window, the date-time
// stamp and the extension (".bmp", ".avi"). A name already taken gets "_1", "_2", ... so no
// earlier picture is replaced.
QString NewCaptureFile(const QString& extension);

// Sets the six capture options as a still picture wants them: only the third on.
void SetStillOptions(ezVidCap* view);
// Whether a camera move between a position and the summary view is under way or waiting its turn.
bool CameraMoveUnderWay();
// The summary tab was chosen: once the moves asked before are over, the camera last shown in the
// summary view goes there again if the view is closed.
rt::Task<> SummaryTabChosen();
// Whether the camera of position pos is between views: let go of by one and not yet taken by the
// other.
bool CameraBetweenViews(int pos);
// The view that shows the camera of position pos: the summary view while it shows that camera,
// else the position's own; nullptr while the camera is between views.
ezVidCap* ViewOfCamera(int pos);
// The camera of position pos has arrived in view: an event recording it when it left goes on
// recording there for the rest of the event's time.
void CameraArrived(int pos, ezVidCap* view);

} // namespace modSupport
