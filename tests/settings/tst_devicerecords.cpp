/*
 * Tests how saved device records are loaded into the setup and main forms and how they are
 * deleted. The records come either from a registry-style settings tree, which writeTree writes to
 * the current-user hive file, or from an INI file at strINIPath. Each test creates a TestEnv,
 * writes its input, then runs LoadDevicePrefs or LoadDeviceINI while a ScriptedBoxes collects the
 * prompts. It then checks widget visibility, tags and texts against the module's slot tables. init
 * calls resetRows before every test, so no test sees rows or tables left over from another.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/CorvisentMain.h"
#include "platform/mscomm.h"
#include "platform/registry.h"
#include "runtime/controls.h"
#include "runtime/msgbox.h"
#include "runtime/timer.h"
#include "settings/deviceRecords.h"
#include "settings/modPrefs.h"
#include "settings/modSupport.h"
#include "settings/rowrecord.h"
#include "setup/formSensorSetup.h"
#include "support/boxes.h"
#include "support/testenv.h"

using namespace modSupport;

namespace {

// Short accessors for the two singleton forms, so the checks stay on one line.
formSensorSetup& S() {
    return formSensorSetup::instance();
}
CorvisentMain& M() {
    return CorvisentMain::instance();
}

// The file behind the current-user hive: writeTree writes it, and the first test reads it back to
// show that loading wrote nothing.
QString hiveFile() {
    return platform::Registry::instance().filePath(platform::Hive::CurrentUser);
}

// A settings tree holding the given device records ("PortConfig\Devices\n" sections) and
// "Program Setup" values, written the way a registry export writes them.
void writeTree(const QList<QPair<int, QByteArray>>& records, const QByteArray& programSetup = QByteArray()) {
    // The Program Setup section is written even when programSetup is empty, and deletingRecords
    // relies on that key being there.
    QByteArray text = "Windows Registry Editor Version 5.00\r\n\r\n";
    const QByteArray base = "[HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\Corvisent Manager\\";
    text += base + "Program Setup]\r\n" + programSetup + "\r\n";
    // Each pair gives the row number that names its section; the values go in exactly as given, so
    // a record can be partial, like row 2 in the first test, which has no DeviceType.
    for (const auto& [row, values] : records)
        text += base + "PortConfig\\Devices\\" + QByteArray::number(row) + "]\r\n" + values + "\r\n";
    // QVERIFY in a void helper returns only from the helper, but the failure is still recorded
    // against the running test.
    QVERIFY(writeWholeFile(hiveFile(), text));
    // The registry is reloaded after the file changes; without this the loaders would read the
    // tree as it was before.
    platform::Registry::instance().reload();
}

// The slot is passed as text so tests can store bad values such as "x", or a one-figure "5" for a
// combined pair. The optional more holds further value lines, already in export form.
QByteArray rec(const char* type, const char* name, const char* slot, const QByteArray& more = QByteArray()) {
    return QByteArray("\"DeviceType\"=\"") + type + "\"\r\n\"DeviceName\"=\"" + name +
           "\"\r\n\"SubIndex\"=\"" + slot + "\"\r\n" + more;
}

// Every row empty and every table clear, as at start-up.
void resetRows() {
    LoadGuard quiet;
    for (int row = 1; row <= 10; ++row)
        MakeInvisible(0, row, typeEmpty);
    // Loading a proximity record shows one of these four frames, so they are all hidden first;
    // otherwise the visibility checks would see frames from an earlier test.
    for (int k = 1; k <= 4; ++k) {
        rt::setVisible(S().frameProxBehavior[k], false);
        rt::setVisible(S().frameCamSetupCover[k], false);
    }
    // With every tab disabled, the tabEnabled checks after loading see only the tabs that loading
    // itself turned on.
    for (int t = 1; t <= 7; ++t)
        M().setTabEnabled(t, false);
    // A known tag lets the first test see the loaded camera change it to "98".
    rt::setTag(M().lblCurrentCamView, "99");
    ClearArrays();
}

bool shown(QWidget* w) {
    return rt::visible(w);
}

} // namespace

// Each slot covers one scenario, and init resets every row and table before each one.
class TestDeviceRecords : public QObject {
    Q_OBJECT
private slots:
    void init() { resetRows(); }
    void treeListWithGapsCombinedPairAndCamera();
    void badTreeRecordsAreReportedSkippedAndKept();
    void iniListWalksEveryRowAndGivesProximityIndexes();
    void iniCountZeroAndOneFigureCombinedSlot();
    void deletingRecords();
};

void TestDeviceRecords::treeListWithGapsCombinedPairAndCamera() {
    TestEnv env;
    writeTree({{1, rec("Corvisent/T (Temperature)", "Freezer", "1",
                       "\"Port\"=\"3\"\r\n\"TabLogging\"=\"1\"\r\n\"FileLogging\"=\"0\"\r\n")},
               {2, "\"DeviceName\"=\"left over\"\r\n"},
               {3, rec("Combo Sensor (Humidity)", "Lab", "21", "\"Port\"=\"4\"\r\n")},
               {4, rec("Combo Sensor (Temperature)", "Lab", "21", "\"Port\"=\"4\"\r\n")},
               {5, rec("Corvisent/P (Proximity)", "Door", "1", "\"ProxEventIndex\"=\"2\"\r\n")},
               {6, rec("Corvisent/V (Video)", "Hall cam", "1",
                       "\"CamDriverIndex\"=\"0\"\r\n\"DriverName\"=\"Drv A\"\r\n")},
               {7, rec("Corvisent/A (2-Axis Accelerometer)", "Rack", "1",
                       "\"StartInBump\"=\"1\"\r\n\"CalibrateOnConnect\"=\"1\"\r\n")},
               {8, rec("Corvisent/D (Distance)", "Shelf", "1",
                       "\"StartInProx\"=\"1\"\r\n\"ProxEventIndex\"=\"1\"\r\n")}},
              "\"chkSendToSummary\"=\"0\"\r\n");
    const QByteArray before = readWholeFile(hiveFile());
    ScriptedBoxes script;
    // A return of 1 means every record loaded; the bad-record test below gets 0.
    QCOMPARE(LoadDevicePrefs(), short(1));
    QCOMPARE(readWholeFile(hiveFile()), before); // loading stores nothing

    auto& s = S();
    auto& m = M();
    QVERIFY(shown(s.lblDeviceType[1]) && !shown(s.lblDeviceType[2]));
    QCOMPARE(s.txtDeviceComNumber[1]->text() + m.lblTempDeviceName[1]->text(), QString("3Freezer"));
    // Two checkbox values are packed into one compare: TabLogging 1 and FileLogging 0 give 1*10+0
    // = 10.
    QCOMPARE(rt::value(s.chkTabLogging[1]) * 10 + rt::value(s.chkFileLogging[1]), 10);

    // The combined pair: humidity half on row 3 at humidity slot 1, temperature half on row 4 at
    // temperature slot 2.
    QCOMPARE(QString::number(RowOf(3).slot) + QString::number(RowOf(4).tempSlot), QString("12"));
    // The cover tags hold row numbers. SubIndex "21" puts humidity row 3 at humidity cover 1 and
    // temperature row 4 at temperature cover 2, giving "3"+"4".
    QCOMPARE(rt::tag(m.frameHCover[1]) + rt::tag(m.frameTCover[2]), QString("34"));
    QVERIFY(!shown(m.frameHCover[1]) && !shown(m.frameTCover[2]));
    QVERIFY(!shown(s.txtDeviceComNumber[3]) && !shown(s.txtDeviceComNumber[4])); // port boxes on request
    QCOMPARE(rt::tag(m.lblMeasure[3]) + rt::tag(m.lblMeasure[4]), QString("01"));
    // Only the humidity half of the pair keeps a connect button.
    QVERIFY(!shown(s.cmdConnectSensor[4]) && shown(s.cmdConnectSensor[3]));
    QCOMPARE(iTempTabSlot[0] * 100 + iTempTabSlot[1] * 10 + iTempTabSlot[2], 211);

    // Row 5 stored ProxEventIndex 2 and row 8 stored 1, which gives 2*10+1 = 21. Frame 2 is
    // therefore shown and titled with row 5's name.
    QCOMPARE(iProxSlot[5] * 10 + iProxSlot[8], 21);
    QVERIFY(shown(s.frameProxBehavior[2]) && !shown(s.frameProxBehavior[3]));
    QCOMPARE(s.frameProxBehavior[2]->title(), QString("Door"));
    QCOMPARE(RowOf(5).slot, 1);
    // StartInProx on row 8 and StartInBump on row 7 each set their table to 1, which gives 11.
    QCOMPARE(iProxMode[8] * 10 + iBumpMode[7], 11);
    QCOMPARE(RowOf(7).startMode + (RowOf(7).calibrateOnConnect ? "1" : "0"), QString("11"));

    QCOMPARE(iCamSlot[1], 0);
    QCOMPARE(rt::tag(m.Label1[1]), QString("Drv A"));
    QCOMPARE(rt::tag(m.lblCurrentCamView), QString("98"));
    QVERIFY(!shown(s.txtDeviceComNumber[6]) && shown(s.chkSendToSummary[6]) && shown(s.cambehavioral));

    // Tabs are enabled only for the kinds that were loaded; with no water record the water tab
    // stays disabled.
    for (int t : {1, 2, 3, 4, 6, 7})
        QVERIFY2(m.tabEnabled(t), qPrintable(QString::number(t)));
    QVERIFY(!m.tabEnabled(CorvisentMain::tabWater));
    CreateSetupArray();
    // After CreateSetupArray, the empty row 2 gives 0 and each half of the pair gives 7, packed as
    // 0*100+7*10+7 = 77.
    QCOMPARE(iDeviceType(2) * 100 + iDeviceType(3) * 10 + iDeviceType(4), 77);
}

void TestDeviceRecords::badTreeRecordsAreReportedSkippedAndKept() {
    TestEnv env;
    writeTree({{3, rec("Corvisent/T (Temperature)", "Bad slot", "x")},
               {4, rec("Corvisent/H (Humidity)", "Slot nine", "9")},
               {5, rec("Corvisent/W (Water)", "Basement", "1")},
               {6, rec("Corvisent/T (Temperature)", "First", "1")},
               {7, rec("Corvisent/T (Temperature)", "Same slot", "1")},
               {8, rec("Corvisent/P (Proximity)", "No index", "1")},
               {9, rec("Combo Sensor (Humidity)", "Pair", "21")},
               {10, rec("Combo Sensor (Temperature)", "Pair", "5")}},
              "\"TotalDevices\"=\"-1\"\r\n");
    ScriptedBoxes script;
    // The four prompts come in this order, and the last one shows that loading stopped at the pair
    // on rows 9 and 10.
    QCOMPARE(LoadDevicePrefs(), short(0));
    QCOMPARE(script.prompts(),
             (QStringList{"Could not load saved preferences.",
                          "The device 7 \"Same slot\" (Corvisent/T (Temperature)) was not loaded: its "
                          "Temperature slot 1 is already taken by the device 6 \"First\" "
                          "(Corvisent/T (Temperature)).",
                          "SubIndex is only one digit. Should be two digits for a Combo Device.",
                          "Device loading has stopped."}));
    auto& s = S();
    QString rows; // a sound humidity half is left out with its bad temperature half
    for (int row = 1; row <= 10; ++row) rows += shown(s.lblDeviceType[row]) ? '+' : '-';
    // Only rows 5, 6 and 8 load. Rows 3, 4 and 7 fail on a bad, out-of-range or taken slot, and
    // the pair fails as a whole.
    QCOMPARE(rows, QString("----++-+--"));
    QVERIFY(!shown(M().lblSensor1[10]));
    QCOMPARE(iHumidTabSlot[0] * 10 + iTempTabSlot[0], 1);
    QCOMPARE(rt::tag(M().frameTCover[1]), QString("6"));
    QCOMPARE(iProxSlot[8], 0); // no stored index: no event actions
    QCOMPARE(AnyProxBehaviorFrameShown(0), 0);
    // Every record is still stored; only the negative count was put right.
    for (int row = 3; row <= 10; ++row)
        QVERIFY(!modPrefs::GetPref(QString("PortConfig\\Devices\\%1").arg(row), "DeviceType").isEmpty());
    // Loading left every record in the tree; only TotalDevices changed, from -1 to 0.
    QCOMPARE(modPrefs::GetPref("Program Setup", "TotalDevices"), QString("0"));
}

// Here the INI gives the records, and the tree gives only the proximity indexes for rows 3 and 4
// and the camera driver for row 6.
void TestDeviceRecords::iniListWalksEveryRowAndGivesProximityIndexes() {
    TestEnv env;
    const QString longName = "Freezer number four, north wall, rack 12"; // 40 characters
    writeTree({{3, "\"ProxEventIndex\"=\"3\"\r\n"},
               {4, "\"ProxEventIndex\"=\"3\"\r\n"},
               {6, "\"CamDriverIndex\"=\"2\"\r\n\"DriverName\"=\"Drv B\"\r\n"}},
              "\"chkSendToSummary\"=\"1\"\r\n");
    // strINIPath is global and must be set before LoadDeviceINI reads it.
    strINIPath = env.appDir() + "/corvisent.ini";
    QVERIFY(writeWholeFile(
        strINIPath,
        "[Device Setup]\r\nTotalDevices=4\r\n"
        "[Device Setup\\1]\r\nDeviceType=Corvisent/T (Temperature)\r\nDeviceName=" +
            longName.toLatin1() +
            "\r\nPort=5\r\nSubIndex=2\r\nTabLogging=1\r\n"
            "[Device Setup\\3]\r\nDeviceType=Corvisent/P (Proximity)\r\nDeviceName=Door\r\nSubIndex=1\r\n"
            "[Device Setup\\4]\r\nDeviceType=Corvisent/D (Distance)\r\nDeviceName=Shelf\r\nSubIndex=1\r\n"
            "StartInProx=1\r\nStartInBump=0\r\nCalibrateOnConnect=0\r\n"
            "[Device Setup\\6]\r\nDeviceType=Corvisent/V2 (Single camera "
            "only)\r\nDeviceName=Cam\r\nSubIndex=3\r\n"
            "[Device Setup\\7]\r\nDeviceType=\r\n"));
    ScriptedBoxes script;
    LoadDeviceINI();
    auto& s = S();
    auto& m = M();
    // The name is indexed by temperature slot 2 (SubIndex), not by row 1, and its 40 characters
    // are kept whole.
    QCOMPARE(m.lblTempDeviceName[2]->text(), longName);
    // Row 1 stored Port 5; row 3 has no Port and shows "1", which gives "51".
    QCOMPARE(s.txtDeviceComNumber[1]->text() + s.txtDeviceComNumber[3]->text(), QString("51"));
    QCOMPARE(rt::value(s.chkTabLogging[1]) * 10 + rt::value(s.chkFileLogging[1]), 1);
    // The tree's index where it is free, else the lowest free one.
    QCOMPARE(iProxSlot[3] * 10 + iProxSlot[4], 31);
    // Row 3 keeps its stored index 3. Row 4 also asked for 3, found it taken, and got the lowest
    // free index, 1.
    QVERIFY(shown(s.frameProxBehavior[3]) && shown(s.frameProxBehavior[1]));
    QCOMPARE(RowOf(4).startMode + QString::number(iProxMode[4]), QString("11"));
    // The camera table is indexed by SubIndex 3, and it takes driver index 2 and its name from the
    // tree's row 6.
    QCOMPARE(iCamSlot[3], 2);
    QCOMPARE(rt::tag(m.Label1[3]), QString("Drv B"));
    // Row 2 has no INI section and row 7 has an empty DeviceType, so neither is shown.
    QVERIFY(!shown(s.lblDeviceType[2]) && !shown(s.lblDeviceType[7]));
    // After loading ends, the loading counter is back to 0, including on the early stop in the
    // next test.
    QCOMPARE(iInLoad(), 0);
}

void TestDeviceRecords::iniCountZeroAndOneFigureCombinedSlot() {
    TestEnv env;
    strINIPath = env.appDir() + "/corvisent.ini";
    const QByteArray devices =
        "[Device Setup\\1]\r\nDeviceType=Combo Sensor (Humidity)\r\nSubIndex=5\r\n"
        "[Device Setup\\2]\r\nDeviceType=Combo Sensor (Temperature)\r\nSubIndex=5\r\n"
        "[Device Setup\\3]\r\nDeviceType=Corvisent/W (Water)\r\nSubIndex=2\r\nDeviceName=Sump\r\n"
        "[Device Setup\\4]\r\nDeviceType=Corvisent/H (Humidity)\r\nSubIndex=one\r\n";
    QVERIFY(writeWholeFile(strINIPath, "[Device Setup]\r\nTotalDevices=0\r\n" + devices));
    ScriptedBoxes script;
    LoadDeviceINI();
    // With a count of 0, only this prompt appears and no row is loaded, even though four sections
    // follow.
    QCOMPARE(script.prompts(), QStringList{"TotalDevs = 0"});
    QVERIFY(!shown(S().lblDeviceType[3]));
    QCOMPARE(iInLoad(), 0);

    QVERIFY(writeWholeFile(strINIPath, "[Device Setup]\r\nTotalDevices=4\r\n" + devices));
    script.clear();
    LoadDeviceINI();
    // The pair is hidden and loading stops there: the rows after it are not loaded.
    QCOMPARE(script.prompts(),
             (QStringList{"SubIndex is only one digit. Should be two digits for a Combo Device.",
                          "Device loading has stopped."}));
    QVERIFY(!shown(S().lblDeviceType[1]) && !shown(S().lblDeviceType[2]) && !shown(S().lblDeviceType[4]));
    QVERIFY(!shown(S().lblDeviceType[3]) && iWaterTabSlot[2] == 0);
    // A failed load leaves the INI untouched: all four records are still in it.
    QCOMPARE(readWholeFile(strINIPath).count("DeviceType="), 4);
}

void TestDeviceRecords::deletingRecords() {
    TestEnv env;
    writeTree({{1, rec("Corvisent/T (Temperature)", "a", "1")}, {3, rec("Corvisent/W (Water)", "b", "1")}});
    // Deleting a row that is already gone is called a second time here and leaves the tree
    // unchanged.
    DeleteDeviceSettings(3);
    DeleteDeviceSettings(3);
    auto& reg = platform::Registry::instance();
    const QString devices = modPrefs::kTreeKey + "\\PortConfig\\Devices";
    QCOMPARE(reg.subKeys(platform::Hive::CurrentUser, devices), QStringList{"1"});
    // Row 0 removes the whole Devices key, but Program Setup beside it stays.
    DeleteDeviceSettings(0);
    QVERIFY(!reg.keyExists(platform::Hive::CurrentUser, devices));
    QVERIFY(reg.keyExists(platform::Hive::CurrentUser, modPrefs::kTreeKey + "\\Program Setup"));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDeviceRecords)
#include "tst_devicerecords.moc"
