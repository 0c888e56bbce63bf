// The 2D viewer's open and import commands, driven through scripted panels and alerts on
// the recording GPU device: what the window shows after each, and what it refuses.
#include "kit/ui/Alert.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/OpenPanel.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/PlanesView.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/SeriesPicker.h"
#include "viewer2d/ViewController2D.h"

#include "../loading/SeriesFixture.h"
#include "../support/BusyWorkers.h"

#include <QApplication>
#include <QResizeEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Drives the viewer's open, import and drop commands on a controller over a recording GPU device,
// with the open panel, alerts and series picker replaced by scripted answers that record what each
// one showed. A test queues panel answers in `answers` and picker answers in `pickerAnswers`, runs
// a command, then calls `settle` to spin the event loop until the load is over. It then checks the
// renderer, the labels and the recorded panels, alerts and pickers. The constructor installs the
// panel and alert scripts and starts the picker watch, and the destructor clears both scripts.
// `writeNRRD`, `kHeader`, `chooseRow`, `writeThreeStacks` and `voxels` build the files and picker
// answers the tests use.
struct ViewController2DLoadingFixture {
    // Held by pointer so a test can reset it and close the window while a load is still reading.
    std::unique_ptr<ViewController2D> controller =
        std::make_unique<ViewController2D>(std::make_shared<gpu::RecordingDevice>());
    QTemporaryDir dir;
    // With none left, the script returns a default Answer, which the open command treats as a
    // cancel.
    std::deque<kit::OpenPanel::Answer> answers;  // one per panel, in order
    std::vector<kit::OpenPanel> panels;          // as they were shown
    // Every alert shown, in order; the script always answers it with its first button.
    std::vector<kit::Alert> alerts;
    // Each series picker shown gets the next answer (none left: Escape); what each showed:
    // its rows' slice counts and the selected row when it opened.
    std::deque<std::function<void(SeriesPicker&)>> pickerAnswers;
    struct ShownPicker {
        QStringList slices;
        // Index of the current row when the picker was seen, or -1 if no row was current.
        int selected;
    };
    std::vector<ShownPicker> pickers;
    // Polls for the modal picker, because the picker blocks in its own loop and the test cannot
    // answer it directly.
    QTimer pickerWatch;

    ViewController2DLoadingFixture() {
        // The picker runs its own event loop, in which this watch answers it.
        pickerWatch.setInterval(5);
        // Fires every 5 ms and records the picker on each tick it is visible, so an answer that
        // leaves the picker open gets it recorded again and spends another answer or an Escape.
        QObject::connect(&pickerWatch, &QTimer::timeout, [this] {
            // qobject_cast yields null for any other modal widget, so only pickers are answered.
            auto* picker = qobject_cast<SeriesPicker*>(QApplication::activeModalWidget());
            if (!picker || !picker->isVisible())
                return;
            const QTreeWidget& list = *picker->list();
            ShownPicker shown{{}, list.indexOfTopLevelItem(list.currentItem())};
            for (int row = 0; row < list.topLevelItemCount(); ++row)
                shown.slices << list.topLevelItem(row)->text(4);
            // Recorded before answering, so the list still shows the selection the picker opened
            // with.
            pickers.push_back(shown);
            if (pickerAnswers.empty()) {
                QTest::keyClick(picker->list(), Qt::Key_Escape);
                return;
            }
            const auto answer = pickerAnswers.front();
            pickerAnswers.pop_front();
            answer(*picker);
        });
        pickerWatch.start();
        controller->view()->resize(800, 600);
        // A hidden widget hears of its size when shown: the window's first layout, which
        // places the slice view.
        QResizeEvent laidOut(QSize(800, 600), QSize());
        QApplication::sendEvent(controller->view(), &laidOut);
        controller->gpuView()->setPaused(true);
        // Every panel shown is recorded before its answer is taken, so a refused file still leaves
        // its panel in `panels`.
        kit::OpenPanel::setTestScript([this](const kit::OpenPanel& panel) {
            panels.push_back(panel);
            if (answers.empty())
                return kit::OpenPanel::Answer{};
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        kit::Alert::setTestScript([this](const kit::Alert& alert) {
            alerts.push_back(alert);
            return kit::Alert::FirstButtonReturn;
        });
    }
    ~ViewController2DLoadingFixture() {
        kit::OpenPanel::setTestScript(nullptr);
        kit::Alert::setTestScript(nullptr);
    }

    ViewController2D& c() { return *controller; }
    QXRenderer2D& renderer() { return *controller->renderer(); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Queues the path as the next panel answer and runs the open command. It does not wait: a
    // folder of 40 files is still loading when this returns, so callers settle when they need the
    // result.
    void open(const QString& path) {
        answers.push_back({kit::OpenPanel::OK, path});
        c().menuOpenDicomAction(nullptr);
    }
    // Runs the event loop until no load is under way and queued take-overs have run.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        // Gives a load up to 30 s, handling events in 10 ms slices while the controller reports it
        // is loading.
        while (c().isLoading() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One pass with no limit runs what the finished load posted, such as a take-over of the
        // window's contents.
        QCoreApplication::processEvents();
        // A failed assertion here only returns from `settle`, but it still fails the test.
        ASSERT_FALSE(c().isLoading());
    }
    // Writes the header under `name` and, when `dataName` is not null, the data in a file of that
    // name beside it. Passing null writes a header with no data file.
    void writeNRRD(const QString& name, const QByteArray& header, const QByteArray& data, const char* dataName) {
        QFile h(path(name));
        ASSERT_TRUE(h.open(QIODevice::WriteOnly));
        h.write(header);
        if (dataName) {
            QFile d(path(QString::fromLatin1(dataName)));
            ASSERT_TRUE(d.open(QIODevice::WriteOnly));
            d.write(data);
        }
    }
};

// A 3 x 2 x 2 volume of 16-bit voxels is 12 voxels or 24 bytes, spaced 0.5, 0.75 and 2 along x, y
// and z, with its data in a detached vol.raw.
const QByteArray kHeader =
    "NRRD0004\n"
    "type: short\n"
    "dimension: 3\n"
    "sizes: 3 2 2\n"
    "space: left-posterior-superior\n"
    "space directions: (0.5,0,0) (0,0.75,0) (0,0,2)\n"
    "encoding: raw\n"
    "endian: little\n"
    "data file: vol.raw\n";

// Answers a picker by choosing the row whose column shows `text`, then with `key`.
std::function<void(SeriesPicker&)> chooseRow(int column, const char* text, Qt::Key key = Qt::Key_Return) {
    // If no row matches, the current row stays as it was and the key is still sent. If several
    // match, the last one becomes current.
    return [column, text, key](SeriesPicker& picker) {
        QTreeWidget& list = *picker.list();
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            if (list.topLevelItem(row)->text(column) == QLatin1String(text))
                list.setCurrentItem(list.topLevelItem(row));
        QTest::keyClick(&list, key);
    };
}

// Series 1 in three slices of 4 x 3 and one of 6 x 3, series 7 in two slices of 4 x 3.
bool writeThreeStacks(const QString& folder) {
    // Fields not set keep the defaults of series::Slice, so this slice differs from the written
    // series only in its instance number and its width of 6.
    series::Slice wide;
    wide.instance = 9;
    wide.width = 6;
    series::Slice other;
    // A series UID and number of their own make these slices a second series.
    other.seriesUID = "1.2.826.0.1.3680043.10.1143.9.7";
    other.seriesNumber = "7";
    other.patientName = "Other^Series";
    if (!series::writeSeries(folder, 3) || !series::write(QDir(folder).filePath("wide.dcm"), wide))
        return false;
    for (int k = 1; k <= 2; ++k) {
        other.instance = k;
        // Slices at z = 2 and z = 4 make a stack of two.
        other.z = 2.0 * k;
        if (!series::write(QDir(folder).filePath(QStringLiteral("other%1.dcm").arg(k)), other))
            return false;
    }
    return true;
}

QByteArray voxels(int count) {
    QByteArray bytes;
    // Appends the values 0 to count - 1 in the host's byte order, which matches the header's
    // little-endian data on a little-endian machine. For example, voxels(12) gives the 24 bytes
    // kHeader needs and voxels(11) gives 22.
    for (std::int16_t v = 0; v < count; ++v)
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    return bytes;
}

}  // namespace

TEST(ViewController2DLoadingTest, AFolderOpensAsASeriesAndTheWindowShowsIt) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("study/series"), 3));
    int opened = 0;
    // Counts the menuOpenDICOM notifications posted, so the test can check the command announces
    // itself exactly once.
    const auto token = kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("menuOpenDICOM"), nullptr, [&](const kit::Notification&) { ++opened; });
    // The slices lie one folder below the one opened, so the folder is searched below its top
    // level.
    f.open(f.path("study"));
    f.settle();

    ASSERT_EQ(f.panels.size(), 1u);
    EXPECT_TRUE(f.panels[0].canChooseDirectories());
    EXPECT_TRUE(f.panels[0].allowedFileTypes().isEmpty());
    EXPECT_TRUE(f.alerts.empty());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(f.c().dicomDictionary()->count(), 3);
    // selectedZMax is the last slice index: 3 slices give 2.
    EXPECT_EQ(f.renderer().selectedZMax(), 2);
    EXPECT_EQ(f.renderer().volume().width(), 4u);
    EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name:Series Fixture"));
    EXPECT_EQ(f.c().modalityLabel()->text(), QStringLiteral("CT"));
    EXPECT_EQ(f.c().imageSizeLabel()->text(), QStringLiteral("4x3"));
    EXPECT_EQ(f.c().xfer2Label()->text(), f.c().dicomDictionary()->value("1")->xfer2());
    // With several slices, the slider stays hidden while the slice label shows, and the slider's
    // maximum still follows the volume.
    EXPECT_TRUE(f.c().selectedZslider()->isHidden());
    EXPECT_EQ(f.c().selectedZslider()->maximum(), 2);
    EXPECT_FALSE(f.c().selectedZLabel()->isHidden());
    // The slice width is the volume's width in voxels (4 here), and the cell spacing comes from
    // the series.
    EXPECT_FLOAT_EQ(f.c().annotationview()->sliceWidth(), 4.0f);
    EXPECT_FLOAT_EQ(f.c().annotationview()->cellspaceX(), 0.5f);
    EXPECT_EQ(f.c().view()->window()->windowTitle(), QStringLiteral("Series Fixture, Fixture 1 — QX viewer"));
}

TEST(ViewController2DLoadingTest, ASingleFileHidesTheSliceControlsAndShowsTheyComeBack) {
    ViewController2DLoadingFixture f;
    series::Slice seven;
    seven.instance = 7;
    ASSERT_TRUE(series::write(f.path("seven.dcm"), seven));
    f.open(f.path("seven.dcm"));
    // Checked without settle: the test expects a single file, and later a two-file folder, to be
    // shown once open returns.
    EXPECT_TRUE(f.c().selectedZLabel()->isHidden());
    EXPECT_TRUE(f.c().dicomDictionary()->value("1")) << "one file is filed under 1 whatever its number";
    EXPECT_EQ(f.renderer().selectedZMax(), 0);

    ASSERT_TRUE(series::writeSeries(f.path("two"), 2));
    f.open(f.path("two"));
    EXPECT_FALSE(f.c().selectedZLabel()->isHidden());
}

TEST(ViewController2DLoadingTest, WhatIsNotOpenedIsSaidAndChangesNothing) {
    ViewController2DLoadingFixture f;
    // A folder tree holding no files at all.
    QDir().mkpath(f.path("empty/inner"));
    for (const char* name : {"scan.zip", "notes.txt"}) {
        QFile file(f.path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    series::Slice colour;
    colour.instance = 2;
    colour.photometric = "RGB";
    // A one-slice series plus an RGB slice, which the whole series is refused for.
    ASSERT_TRUE(series::writeSeries(f.path("mixed"), 1));
    ASSERT_TRUE(series::write(f.path("mixed/rgb.dcm"), colour));

    const struct {
        const char* path;
        const char* message;
        const char* informative;  // contained in the informative text
    } cases[] = {
        {"scan.zip", "It is a .zip file", "Unzip this file before importing"},
        {"notes.txt", "It is not a DICOM file", "neither ends in .dcm nor begins as a DICOM file does"},
        {"empty", "No DICOM file in this folder", "end in .dcm"},
        {"mixed", "The series could not be opened", "rgb.dcm is RGB"},
    };
    // The shown data and dictionary are kept as pointers, to prove that no refusal replaces them.
    const auto shown = f.renderer().data();
    const auto dictionary = f.c().dicomDictionary();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        f.alerts.clear();
        f.open(f.path(QString::fromLatin1(c.path)));
        f.settle();
        ASSERT_EQ(f.alerts.size(), 1u);
        EXPECT_EQ(f.alerts[0].messageText(), QString::fromLatin1(c.message));
        EXPECT_TRUE(f.alerts[0].informativeText().contains(QString::fromLatin1(c.informative)))
            << f.alerts[0].informativeText().toStdString();
        EXPECT_EQ(f.alerts[0].buttons(), QStringList{QStringLiteral("OK")});
        EXPECT_EQ(f.renderer().data(), shown);
        EXPECT_EQ(f.c().dicomDictionary(), dictionary);
        // The label still shows the sample volume's patient, so nothing of the refused file
        // reached the window.
        EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name: BUNDLE"));
    }

    // A cancelled panel says nothing.
    f.alerts.clear();
    // No answers are queued, so the panel returns its default answer, a cancel.
    f.c().menuOpenDicomAction(nullptr);
    EXPECT_TRUE(f.alerts.empty());
    EXPECT_EQ(f.renderer().data(), shown);
}

TEST(ViewController2DLoadingTest, SkippedFilesAreToldAfterTheSeriesOpens) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("s"), 3));
    QFile junk(f.path("s/junk.dcm"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no DICOM here");
    junk.close();
    // Checked without settle: the test expects a three-slice folder to be done once open returns,
    // with its alert already shown.
    f.open(f.path("s"));
    EXPECT_EQ(f.renderer().selectedZMax(), 2);
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_TRUE(f.alerts[0].informativeText().contains(QStringLiteral("junk.dcm")));
}

TEST(ViewController2DLoadingTest, ALoadReturnsToNormalViewingWithoutAMeasurement) {
    ViewController2DLoadingFixture f;
    // The notification puts the renderer into measurement mode 1, which the load must reset.
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("1"));
    ASSERT_EQ(f.renderer().mode2dviewer(), 1);
    ASSERT_TRUE(series::writeSeries(f.path("s"), 2));
    f.open(f.path("s"));
    EXPECT_EQ(f.renderer().mode2dviewer(), 0);
    // The overlay leaves measurement mode together with the renderer.
    EXPECT_EQ(f.c().annotationview()->mode2dviewer(), 0);
}

TEST(ViewController2DLoadingTest, TheLastLoadStartedWinsOverAnEarlierOneStillReading) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("big"), 40));
    series::Slice other;
    other.patientName = "Later^Load";
    ASSERT_TRUE(series::writeSeries(f.path("small"), 3, other));
    // 40 files are read by tasks, so this load is still running when the next one starts.
    f.open(f.path("big"));
    ASSERT_TRUE(f.c().isLoading()) << "40 files are read by tasks";
    f.open(f.path("small"));
    f.settle();
    // Let the overtaken load finish and arrive.
    QElapsedTimer clock;
    clock.start();
    // Half a second more of events, so that any result of the big load can still arrive after the
    // small load is shown.
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Still the small load's 3 slices and patient: the big load's late result was dropped.
    EXPECT_EQ(f.renderer().selectedZMax(), 2);
    EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name:Later Load"));
    EXPECT_EQ(f.c().dicomDictionary()->count(), 3);
}

TEST(ViewController2DLoadingTest, ALoadArrivingAfterItsWindowClosedDoesNothing) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("big"), 40));
    f.open(f.path("big"));
    ASSERT_TRUE(f.c().isLoading());
    // Destroys the controller while its readers are still at work.
    f.controller.reset();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The test passes if the events the late load posts touch nothing that was destroyed.
    SUCCEED();
}

// The readers of a load that a newer load overtook, or whose window closed, stop between
// files: here they are still queued behind busy workers when that happens, and read nothing.
TEST(ViewController2DLoadingTest, ANewerLoadOrAClosedWindowStopsTheReadersOfAnOlderOne) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("big"), 40));
    ASSERT_TRUE(series::writeSeries(f.path("small"), 3));
    // The window-closed case comes last because it resets the controller, which the newer-load
    // case still needs.
    for (const bool closeWindow : {false, true}) {
        SCOPED_TRACE(closeWindow ? "window closed" : "newer load");
        std::shared_ptr<SeriesDictionary> overtaken;
        {
            // Occupies the workers, so the big load's readers stay queued until this scope ends.
            support::BusyWorkers busy;
            ASSERT_TRUE(busy.busy());
            f.open(f.path("big"));
            ASSERT_TRUE(f.c().isLoading());
            // Holding the dictionary keeps it alive after the controller is gone, so its count can
            // still be read.
            overtaken = f.c().dicomDictionary();
            if (closeWindow)
                f.controller.reset();
            else
                f.open(f.path("small"));
        }
        // Runs every reader still queued. Each should see that its load was given up and read
        // nothing.
        support::drainGlobalQueue();
        EXPECT_EQ(overtaken->count(), 0) << "no file was read after the load was given up";
    }
}

TEST(ViewController2DLoadingTest, AnNRRDImportAsksForItsDataFileAndShowsTheVolume) {
    ViewController2DLoadingFixture f;
    f.writeNRRD("vol.nhdr", kHeader, voxels(12), "vol.raw");
    // The first answer picks the header. The second answers the panel that asks for the data file
    // the header names.
    f.answers = {{kit::OpenPanel::OK, f.path("vol.nhdr")}, {kit::OpenPanel::OK, f.path("vol.raw")}};
    f.c().menuImportAction(nullptr);
    f.settle();

    ASSERT_EQ(f.panels.size(), 2u);
    EXPECT_TRUE(f.panels[0].allowedFileTypes().contains(QStringLiteral("nrrd")));
    EXPECT_TRUE(f.panels[0].allowedFileTypes().contains(QStringLiteral("NRRD")));
    EXPECT_TRUE(f.panels[0].allowedFileTypes().contains(QStringLiteral("nhdr")));
    // The data panel offers only .raw files, opens in the header's folder and proposes the name
    // from "data file:".
    EXPECT_EQ(f.panels[1].allowedFileTypes(), QStringList{QStringLiteral("raw")});
    EXPECT_EQ(QDir(f.panels[1].directoryURL()), QDir(f.dir.path()));
    EXPECT_EQ(f.panels[1].nameFieldStringValue(), QStringLiteral("vol.raw"));
    EXPECT_TRUE(f.alerts.empty());

    // The two slices of kHeader give a last index of 1.
    EXPECT_EQ(f.renderer().selectedZMax(), 1);
    EXPECT_EQ(f.renderer().wl(), 738);
    EXPECT_EQ(f.renderer().ww(), 1384);
    EXPECT_FLOAT_EQ(f.renderer().volume().cellspaceY(), 0.75f);
    // Without a patient, the label shows the header's base name, and modality and transfer labels
    // take NRRD values.
    EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name:vol"));
    EXPECT_EQ(f.c().modalityLabel()->text(), QStringLiteral("OT"));
    EXPECT_EQ(f.c().imageSizeLabel()->text(), QStringLiteral("3x2"));
    EXPECT_EQ(f.c().xfer2Label()->text(), QStringLiteral("NRRD raw"));
    EXPECT_FLOAT_EQ(f.c().annotationview()->sliceWidth(), 3.0f);
    EXPECT_FLOAT_EQ(f.c().annotationview()->cellspaceY(), 0.75f);
}

TEST(ViewController2DLoadingTest, AnImportThatCannotBeUsedLeavesTheVolume) {
    ViewController2DLoadingFixture f;
    const auto shown = f.renderer().data();
    // 11 voxels make 22 bytes where the header needs 24, which the first alert must state.
    f.writeNRRD("vol.nhdr", kHeader, voxels(11), "vol.raw");
    // A float header with no data file. It is refused before any data panel, so one answer is
    // enough.
    f.writeNRRD("bad.nrrd", "NRRD0004\ntype: float\nsizes: 3 2 2\nencoding: raw\ndata file: vol.raw\n", {}, nullptr);

    // The data panel cancelled: the user chose to stop, nothing is said.
    f.answers = {{kit::OpenPanel::OK, f.path("vol.nhdr")}, {kit::OpenPanel::Cancel, {}}};
    f.c().menuImportAction(nullptr);
    f.settle();
    EXPECT_TRUE(f.alerts.empty());

    // A data file of the wrong size, and a header of another voxel type: said, with why.
    f.answers = {{kit::OpenPanel::OK, f.path("vol.nhdr")}, {kit::OpenPanel::OK, f.path("vol.raw")}};
    f.c().menuImportAction(nullptr);
    f.settle();
    f.answers = {{kit::OpenPanel::OK, f.path("bad.nrrd")}};
    f.c().menuImportAction(nullptr);
    f.settle();
    // The cancel added nothing, so there are exactly the two refusals, in the order they ran.
    ASSERT_EQ(f.alerts.size(), 2u);
    EXPECT_TRUE(f.alerts[0].informativeText().contains(QStringLiteral("vol.raw"))) << f.alerts[0].informativeText().toStdString();
    EXPECT_TRUE(f.alerts[0].informativeText().contains(QStringLiteral("22"))) << f.alerts[0].informativeText().toStdString();
    EXPECT_TRUE(f.alerts[0].informativeText().contains(QStringLiteral("24"))) << f.alerts[0].informativeText().toStdString();
    EXPECT_TRUE(f.alerts[1].informativeText().contains(QStringLiteral("float"))) << f.alerts[1].informativeText().toStdString();
    EXPECT_EQ(f.renderer().data(), shown);
    EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name: BUNDLE"));
}

TEST(ViewController2DLoadingTest, OpenPathTakesAnNRRDHeaderWithTheDataBesideIt) {
    ViewController2DLoadingFixture f;
    f.writeNRRD("vol.nhdr", kHeader, voxels(12), "vol.raw");
    // openPath finds vol.raw beside the header by itself, so no panel is shown.
    f.c().openPath(f.path("vol.nhdr"));
    f.settle();
    EXPECT_TRUE(f.panels.empty());
    EXPECT_EQ(f.renderer().selectedZMax(), 1);
    EXPECT_EQ(f.renderer().volume().width(), 3u);
    EXPECT_EQ(f.c().view()->window()->windowTitle(), QStringLiteral("vol.nhdr — QX viewer"));
}

// A folder, a ".dcm" file or an NRRD header dropped on the view opens as the open commands
// open it, with the same messages for what cannot be opened.
TEST(ViewController2DLoadingTest, WhatIsDroppedOnTheViewOpens) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("s"), 3));
    ASSERT_TRUE(series::writeSeries(f.path("one"), 1));
    f.writeNRRD("vol.nhdr", kHeader, voxels(12), "vol.raw");
    QFile notes(f.path("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QWidget* view = f.c().view();
    // Sends a drag enter, which must be accepted before the drop counts, then the drop. The extra
    // event pass runs what the drop queued before `settle` waits for the load.
    const auto drop = [&](const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &dropped);
        QCoreApplication::processEvents();
        f.settle();
    };
    drop(f.path("s"));
    EXPECT_EQ(f.renderer().selectedZMax(), 2);
    // A single slice of a one-slice series brings the last slice index down to 0.
    drop(f.path("one/slice1.dcm"));
    EXPECT_EQ(f.renderer().selectedZMax(), 0);
    drop(f.path("vol.nhdr"));
    EXPECT_EQ(f.renderer().volume().width(), 3u);
    EXPECT_TRUE(f.alerts.empty());
    drop(f.path("notes.txt"));
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0].messageText(), QStringLiteral("It is not a DICOM file"));

    QMimeData text;
    text.setText(QStringLiteral("no files"));
    // A drag that carries only text, with no file URLs.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &enter);
    EXPECT_FALSE(enter.isAccepted()) << "only files are taken";
}

// A drop is taken as a copy whatever the source proposes, and refused where it offers no
// copy: after a move, a file manager may delete the user's file.
TEST(ViewController2DLoadingTest, ADropIsACopyNeverAMove) {
    struct Case {
        const char* what;
        Qt::DropActions offered;
        bool taken;
    };
    const Case cases[] = {
        {"copy or move, move proposed", Qt::CopyAction | Qt::MoveAction, true},
        {"copy only", Qt::CopyAction, true},
        {"move only", Qt::MoveAction, false},
        {"link only", Qt::LinkAction, false},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so a refused drop leaves the sample volume in place.
        ViewController2DLoadingFixture f;
        ASSERT_TRUE(series::writeSeries(f.path("s"), 3));
        QWidget* view = f.c().view();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(f.path("s"))});
        QDragEnterEvent enter(QPoint(100, 100), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken) << c.what;
        QDropEvent dropped(QPointF(100, 100), c.offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &dropped);
        EXPECT_EQ(dropped.isAccepted(), c.taken) << c.what;
        if (c.taken) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction) << c.what;
            EXPECT_EQ(dropped.dropAction(), Qt::CopyAction) << c.what;
        }
        QCoreApplication::processEvents();
        f.settle();
        // A refused drop keeps the sample volume, whose 361 slices give 360. An accepted one shows
        // the three slices, giving 2.
        EXPECT_EQ(f.renderer().selectedZMax(), c.taken ? 2 : 360) << c.what;
    }
}

// Files holding several stacks ask which one opens, the largest selected; the one chosen
// opens, whichever it is, and the others are not told again in an alert.
TEST(ViewController2DLoadingTest, SeveralStacksAskWhichOneOpens) {
    // For each answer, the volume expected to open, given by width and depth, and its patient
    // label.
    const struct Case {
        const char* what;
        std::function<void(SeriesPicker&)> answer;
        std::uint64_t width, depth;
        const char* patientName;
    } cases[] = {
        {"Enter takes the largest",
         [](SeriesPicker& picker) { QTest::keyClick(picker.list(), Qt::Key_Return); },
         4, 3, "Patient Name:Series Fixture"},
        {"the wide slice of the same series", chooseRow(5, "6 x 3"), 6, 1, "Patient Name:Series Fixture"},
        {"the other series by a double click",
         [](SeriesPicker& picker) {
             QTreeWidget& list = *picker.list();
             for (int row = 0; row < list.topLevelItemCount(); ++row)
                 if (list.topLevelItem(row)->text(4) == QLatin1String("2")) {
                     const QPoint at = list.visualItemRect(list.topLevelItem(row)).center();
                     QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
                     QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
                 }
         },
         4, 2, "Patient Name:Other Series"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so each sees exactly one picker.
        ViewController2DLoadingFixture f;
        ASSERT_TRUE(writeThreeStacks(f.path("mixed")));
        f.pickerAnswers.push_back(c.answer);
        f.open(f.path("mixed"));
        f.settle();
        ASSERT_EQ(f.pickers.size(), 1u);
        ASSERT_EQ(f.pickers[0].slices.size(), 3);
        // Whatever the answer, the row current when the picker opened is the three-slice stack.
        EXPECT_EQ(f.pickers[0].slices.value(f.pickers[0].selected), QStringLiteral("3")) << "the largest is selected";
        EXPECT_EQ(f.renderer().volume().width(), c.width);
        EXPECT_EQ(f.renderer().volume().depth(), c.depth);
        EXPECT_EQ(f.c().patientNameLabel()->text(), QString::fromLatin1(c.patientName));
        // Neither the stack that was chosen nor the others left out should raise an alert.
        EXPECT_TRUE(f.alerts.empty()) << f.alerts.front().informativeText().toStdString();
    }
}

// Escape keeps the volume shown, with its window and point, and says nothing.
TEST(ViewController2DLoadingTest, EscapeInThePickerKeepsTheVolume) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("one"), 4));
    ASSERT_TRUE(writeThreeStacks(f.path("mixed")));
    f.open(f.path("one"));
    f.settle();
    VolumeDocument& document = f.c().document();
    // The window and point are set by hand, so that any reset by the cancelled load would show.
    document.setWindow({300, 600});
    document.setPoint({1, 2, 3});
    const auto shown = f.renderer().data();
    const auto dictionary = f.c().dicomDictionary();
    const VolumePoint point = document.point();

    // Down and Escape in one answer, so the picker closes within the single tick that records it.
    f.pickerAnswers.push_back([](SeriesPicker& picker) {
        QTest::keyClick(picker.list(), Qt::Key_Down);
        QTest::keyClick(picker.list(), Qt::Key_Escape);
    });
    f.open(f.path("mixed"));
    f.settle();
    ASSERT_EQ(f.pickers.size(), 1u);
    EXPECT_TRUE(f.alerts.empty());
    EXPECT_EQ(f.renderer().data(), shown);
    EXPECT_EQ(document.volume()->data(), shown);
    EXPECT_EQ(f.c().dicomDictionary(), dictionary);
    EXPECT_EQ(document.window(), (DisplayWindow{300, 600}));
    EXPECT_EQ(document.point(), point);
    // The point's third coordinate, 3, is the slice shown, and four slices give a last index of 3.
    EXPECT_EQ(f.renderer().selectedZ(), 3);
    EXPECT_EQ(f.renderer().selectedZMax(), 3);
}

// One stack, or a series named as the command line names it, opens without asking.
TEST(ViewController2DLoadingTest, OneStackOrANamedSeriesOpensWithoutThePicker) {
    ViewController2DLoadingFixture f;
    ASSERT_TRUE(series::writeSeries(f.path("one"), 4));
    ASSERT_TRUE(writeThreeStacks(f.path("mixed")));
    f.open(f.path("one"));
    f.settle();
    EXPECT_EQ(f.renderer().selectedZMax(), 3);
    // The other series, named by its number and then by its UID, opens directly, and the open
    // command is never involved.
    for (const char* series : {"7", "1.2.826.0.1.3680043.10.1143.9.7"}) {
        SCOPED_TRACE(series);
        f.c().openPath(f.path("mixed"), QString::fromLatin1(series));
        f.settle();
        // The other series' two slices give a last index of 1.
        EXPECT_EQ(f.renderer().selectedZMax(), 1);
        EXPECT_EQ(f.c().patientNameLabel()->text(), QStringLiteral("Patient Name:Other Series"));
    }
    EXPECT_TRUE(f.pickers.empty());
}

// What is odd about the slices shows in a line under the picture, not in an alert; the next
// volume without anything odd takes the line away.
TEST(ViewController2DLoadingTest, WarningsShowInALineUnderThePicture) {
    ViewController2DLoadingFixture f;
    // Every step 2 mm along z and 1 mm along y: a tilt of about 27 degrees.
    series::Slice tilted;
    QDir().mkpath(f.path("tilted"));
    for (int k = 1; k <= 3; ++k) {
        tilted.instance = k;
        tilted.z = 2.0 * k;
        tilted.y = 1.0 * k;
        ASSERT_TRUE(series::write(f.path(QStringLiteral("tilted/s%1.dcm").arg(k)), tilted));
    }
    ASSERT_TRUE(series::writeSeries(f.path("clean"), 3));
    // The line is hidden before any odd volume has been shown.
    QLabel& line = *f.c().warningsLabel();
    EXPECT_TRUE(line.isHidden());

    f.open(f.path("tilted"));
    f.settle();
    EXPECT_TRUE(f.alerts.empty());
    EXPECT_FALSE(line.isHidden());
    EXPECT_TRUE(line.text().contains(QStringLiteral("tilted by"))) << line.text().toStdString();
    const QRect slice = f.c().gpuView()->geometry();
    EXPECT_GT(line.height(), 0);
    // The line takes the room between the bottom of the slice view and the bottom of the window.
    EXPECT_EQ(line.geometry().top(), slice.bottom() + 1) << "the line lies under the slice view";
    EXPECT_EQ(line.geometry().bottom(), f.c().view()->height() - 1);

    f.open(f.path("clean"));
    f.settle();
    EXPECT_TRUE(line.isHidden());
    EXPECT_TRUE(line.text().isEmpty());
    // Once the line is hidden, the slice view reaches the window's bottom again.
    EXPECT_EQ(f.c().gpuView()->geometry().bottom(), f.c().view()->height() - 1) << "the slice view has the room again";
}
