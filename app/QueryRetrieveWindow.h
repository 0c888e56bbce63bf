#pragma once

#include "app/ArchiveServerList.h"
#include "app/Keyring.h"
#include "app/OffGuiThread.h"
#include "app/RetrievedCount.h"
#include "network/ArchiveCancellation.h"
#include "network/ArchiveQuery.h"
#include "network/ArchiveSettings.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class VolumeDocument;

// File > Query/Retrieve: the user's archive servers (added, edited, removed, verified),
// a study query, the studies found and the series of the one selected, and the retrieve
// of a series into the document, with its progress in images and megabytes and a cancel
// that ends the association at once. Every network call runs on a thread of its own while
// the window's events go on; a failure is told in the window and the document keeps its
// volume.
class QueryRetrieveWindow : public QMainWindow {
    Q_OBJECT

public:
    QueryRetrieveWindow(std::shared_ptr<VolumeDocument> document, ArchiveSettings settings,
                        QWidget* parent = nullptr);
    ~QueryRetrieveWindow() override;

    ArchiveServerList& servers() { return *servers_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Shown again (the menu command) before a pending close: it stays open.
    void showEvent(QShowEvent* event) override;

private:
    void buildServerRow(QWidget* content);
    void showServers(const QString& selected);
    void addServer();
    void editServer();
    void removeServer();
    void verifyServer();
    void search();
    void showSeriesOfSelectedStudy();
    void retrieve();
    void retrieved(qint64 bytes);

    // The transport to the chosen server, or nothing with the reason shown.
    std::unique_ptr<ArchiveTransport> chosenTransport();
    StudyQuery query() const;
    void setBusy(bool busy);
    // Runs one archive call (given the call's cancellation) off the GUI thread, the window
    // busy meanwhile with only Cancel to press, and gives its result.
    template <typename Call>
    auto whileBusy(Call call) {
        setBusy(true);
        auto result = offGuiThread([&] { return call(cancellation_); });
        setBusy(false);
        return result;
    }
    void tell(const QString& message, bool failure = false);
    void clearResults();

    std::shared_ptr<VolumeDocument> document_;
    ArchiveSettings settings_;
    Keyring keyring_;
    ArchiveServerList* servers_;

    QComboBox* serverChooser_;
    QLineEdit* callingAETitle_;
    QLabel* secretWarning_;
    QLineEdit* patientName_;
    QLineEdit* patientID_;
    QLineEdit* dateFrom_;
    QLineEdit* dateTo_;
    QLineEdit* modality_;
    QLineEdit* accessionNumber_;
    QTableWidget* studies_;
    QTableWidget* series_;
    QPushButton* retrieve_;
    QPushButton* cancel_;
    QProgressBar* progress_;
    QLabel* progressLabel_;
    QLabel* message_;
    QList<QWidget*> idleOnly_;

    // The server the tables came from, and what they show.
    std::unique_ptr<ArchiveTransport> transport_;
    std::vector<StudyMatch> studyMatches_;
    std::vector<SeriesMatch> seriesMatches_;
    ArchiveCancellation cancellation_;
    RetrievedCount arrived_;
    bool busy_ = false;
    bool closeWhenIdle_ = false;
};
