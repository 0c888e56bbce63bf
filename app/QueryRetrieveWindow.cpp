/*
 * A window that finds studies and series on an archive server and opens one series into the shared
 * document. The server row edits the stored server list and the calling AE title. Search builds a
 * StudyQuery from the fields; selecting a study lists its series, and Retrieve loads the selected
 * series and opens it. Each network call runs through whileBusy with an ArchiveCancellation that
 * Cancel triggers. transport_ is created by search and reused by the series and retrieve steps
 * until clearResults drops it together with both tables. Closing while a call runs only cancels
 * and hides the window; the close is repeated once the call has returned.
 */
#include "app/QueryRetrieveWindow.h"

#include "app/ArchiveServerDialog.h"
#include "app/MainMenu.h"
#include "document/VolumeDocument.h"
#include "network/ArchiveSeriesLoad.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

QPushButton* namedButton(const QString& objectName, const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setObjectName(objectName);
    return b;
}

QLineEdit* queryField(const QString& objectName, const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Starts with no rows and one column per header. Cells cannot be edited, and a click selects one
// whole row.
QTableWidget* resultTable(const QString& objectName, const QStringList& headers, QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setObjectName(objectName);
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Fills columns 0 to n-1 of an existing row, so callers set the row count first. The table takes
// ownership of each new item.
void setRow(QTableWidget& t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c)
        t.setItem(row, c, new QTableWidgetItem(cells[c]));
}

// A negative count shows as an empty cell: -1 gives "", 12 gives "12".
QString count(int n) { return n < 0 ? QString() : QString::number(n); }


}  // namespace

QueryRetrieveWindow::QueryRetrieveWindow(std::shared_ptr<VolumeDocument> document, ArchiveSettings settings,
                                         QWidget* parent)
    : QMainWindow(parent), document_(std::move(document)), settings_(std::move(settings)),
      servers_(new ArchiveServerList(keyring_, this)) {
    setWindowTitle(QStringLiteral("Query/Retrieve — QX viewer"));
    buildMainMenu(*menuBar());
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    // Must come before the next line: buildServerRow creates serverChooser_ and the row widget
    // that is its parent.
    buildServerRow(content);
    layout->addWidget(serverChooser_->parentWidget());
    secretWarning_ = new QLabel(content);
    secretWarning_->setObjectName(QStringLiteral("secretWarning"));
    secretWarning_->setWordWrap(true);
    secretWarning_->setStyleSheet(QStringLiteral("color: #b06000"));
    // Visibility is decided later, in showServers, from secretsInSettings.
    secretWarning_->setText(QStringLiteral("No desktop keyring answered: passwords and tokens are kept in plain text "
                                           "in the settings file (qxviewer/qxviewer.ini in the configuration folder)."));
    layout->addWidget(secretWarning_);

    auto* queryBox = new QWidget(content);
    auto* queryGrid = new QGridLayout(queryBox);
    queryGrid->setContentsMargins({});
    patientName_ = queryField(QStringLiteral("patientName"), QStringLiteral("DOE^J*"), queryBox);
    patientID_ = queryField(QStringLiteral("patientID"), QString(), queryBox);
    dateFrom_ = queryField(QStringLiteral("dateFrom"), QStringLiteral("YYYYMMDD"), queryBox);
    dateTo_ = queryField(QStringLiteral("dateTo"), QStringLiteral("YYYYMMDD"), queryBox);
    modality_ = queryField(QStringLiteral("modality"), QStringLiteral("CT"), queryBox);
    accessionNumber_ = queryField(QStringLiteral("accessionNumber"), QString(), queryBox);
    auto* search = namedButton(QStringLiteral("search"), QStringLiteral("Search"), queryBox);
    search->setDefault(true);
    // Six labelled fields, two per grid row. Entry i goes to row i/2, its label in column (i%2)*2
    // and the field beside it: "to:" (i = 3) lands in row 1, columns 2 and 3. Return in any field
    // searches.
    const std::array<std::pair<const char*, QLineEdit*>, 6> fields{{{"Patient name:", patientName_},
                                                                    {"Patient ID:", patientID_},
                                                                    {"Study date from:", dateFrom_},
                                                                    {"to:", dateTo_},
                                                                    {"Modality:", modality_},
                                                                    {"Accession number:", accessionNumber_}}};
    for (size_t i = 0; i < fields.size(); ++i) {
        const int row = static_cast<int>(i / 2), column = static_cast<int>(i % 2) * 2;
        queryGrid->addWidget(new QLabel(QString::fromLatin1(fields[i].first), queryBox), row, column);
        queryGrid->addWidget(fields[i].second, row, column + 1);
        connect(fields[i].second, &QLineEdit::returnPressed, this, &QueryRetrieveWindow::search);
    }
    // Row 2, to the right of the last pair, at column 4.
    queryGrid->addWidget(search, 2, 4);
    layout->addWidget(queryBox);

    auto* tables = new QSplitter(Qt::Vertical, content);
    studies_ = resultTable(QStringLiteral("studies"),
                     {QStringLiteral("Patient"), QStringLiteral("ID"), QStringLiteral("Date"),
                      QStringLiteral("Description"), QStringLiteral("Modality"), QStringLiteral("Series"),
                      QStringLiteral("Images")},
                     tables);
    series_ = resultTable(QStringLiteral("series"),
                    {QStringLiteral("Number"), QStringLiteral("Description"), QStringLiteral("Modality"),
                     QStringLiteral("Images")},
                    tables);
    tables->addWidget(studies_);
    tables->addWidget(series_);
    layout->addWidget(tables, 1);

    auto* retrieveRow = new QHBoxLayout;
    retrieve_ = namedButton(QStringLiteral("retrieve"), QStringLiteral("Retrieve and Open"), content);
    cancel_ = namedButton(QStringLiteral("cancel"), QStringLiteral("Cancel"), content);
    progress_ = new QProgressBar(content);
    progress_->setObjectName(QStringLiteral("progress"));
    progressLabel_ = new QLabel(content);
    progressLabel_->setObjectName(QStringLiteral("progressLabel"));
    retrieveRow->addWidget(retrieve_);
    retrieveRow->addWidget(progress_, 1);
    retrieveRow->addWidget(progressLabel_);
    retrieveRow->addWidget(cancel_);
    layout->addLayout(retrieveRow);
    message_ = new QLabel(content);
    message_->setObjectName(QStringLiteral("message"));
    message_->setWordWrap(true);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message_);
    setCentralWidget(content);

    // Disabled while a call runs so that no second call can start. Cancel is handled separately in
    // setBusy.
    idleOnly_ = {serverChooser_->parentWidget(), queryBox, studies_, series_, retrieve_};
    connect(search, &QPushButton::clicked, this, &QueryRetrieveWindow::search);
    connect(studies_, &QTableWidget::itemSelectionChanged, this, &QueryRetrieveWindow::showSeriesOfSelectedStudy);
    connect(series_, &QTableWidget::itemSelectionChanged, this,
            [this] { retrieve_->setEnabled(!busy_ && !series_->selectedItems().isEmpty()); });
    connect(series_, &QTableWidget::itemDoubleClicked, this, &QueryRetrieveWindow::retrieve);
    connect(retrieve_, &QPushButton::clicked, this, &QueryRetrieveWindow::retrieve);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancellation_.cancel(); });
    // Rebuilds the chooser after any change to the list and keeps the current server selected by
    // name.
    connect(servers_, &ArchiveServerList::serversChanged, this, [this] { showServers(serverChooser_->currentText()); });
    showServers({});
    // Sets the idle state: Cancel off, and Retrieve off because no series is selected yet.
    setBusy(false);
    resize(900, 640);
}

QueryRetrieveWindow::~QueryRetrieveWindow() = default;

void QueryRetrieveWindow::buildServerRow(QWidget* content) {
    auto* row = new QWidget(content);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins({});
    serverChooser_ = new QComboBox(row);
    serverChooser_->setObjectName(QStringLiteral("serverChooser"));
    serverChooser_->setMinimumContentsLength(20);
    auto* add = namedButton(QStringLiteral("addServer"), QStringLiteral("Add..."), row);
    auto* edit = namedButton(QStringLiteral("editServer"), QStringLiteral("Edit..."), row);
    auto* remove = namedButton(QStringLiteral("removeServer"), QStringLiteral("Remove"), row);
    auto* verify = namedButton(QStringLiteral("verifyServer"), QStringLiteral("Verify"), row);
    callingAETitle_ = queryField(QStringLiteral("callingAETitle"), QStringLiteral("QXVIEWER"), row);
    // A DICOM AE title holds at most 16 characters.
    callingAETitle_->setMaxLength(16);
    callingAETitle_->setText(settings_.callingAETitle);
    layout->addWidget(new QLabel(QStringLiteral("Server:"), row));
    layout->addWidget(serverChooser_, 1);
    for (QWidget* w : {add, edit, remove, verify})
        layout->addWidget(w);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("Our AE title:"), row));
    layout->addWidget(callingAETitle_);
    connect(add, &QPushButton::clicked, this, &QueryRetrieveWindow::addServer);
    connect(edit, &QPushButton::clicked, this, &QueryRetrieveWindow::editServer);
    connect(remove, &QPushButton::clicked, this, &QueryRetrieveWindow::removeServer);
    connect(verify, &QPushButton::clicked, this, &QueryRetrieveWindow::verifyServer);
    // Results from the previous server are cleared, since transport_ and the matches belong to it.
    connect(serverChooser_, &QComboBox::currentIndexChanged, this, &QueryRetrieveWindow::clearResults);
    connect(callingAETitle_, &QLineEdit::editingFinished, this, [this] {
        // A blank title is ignored and the last one stays. Otherwise it goes into this window's
        // settings, used for new transports, and is also stored through the list's static setter.
        const QString title = callingAETitle_->text().trimmed();
        if (title.isEmpty())
            return;
        settings_.callingAETitle = title;
        ArchiveServerList::setCallingAETitle(title);
    });
}

void QueryRetrieveWindow::showServers(const QString& selected) {
    // Blocking signals stops clear and addItem from calling clearResults for each change; it is
    // called once below instead.
    const QSignalBlocker quiet(serverChooser_);
    serverChooser_->clear();
    for (const ArchiveServer& s : servers_->servers())
        serverChooser_->addItem(s.name);
    // std::max turns a negative index into 0, so the first server is chosen when `selected` is not
    // in the list.
    serverChooser_->setCurrentIndex(std::max(0, servers_->indexOf(selected)));
    clearResults();
    secretWarning_->setVisible(servers_->secretsInSettings());
}

void QueryRetrieveWindow::addServer() {
    ArchiveServerDialog dialog(ArchiveServer{}, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ArchiveServer server = dialog.server();
    servers_->put(server);
    // Selects the new entry by its name.
    serverChooser_->setCurrentIndex(servers_->indexOf(server.name));
}

void QueryRetrieveWindow::editServer() {
    const int index = serverChooser_->currentIndex();
    // The index is -1 while the chooser is empty.
    if (index < 0)
        return;
    ArchiveServerDialog dialog(servers_->servers()[index], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ArchiveServer server = dialog.server();
    servers_->replace(index, server);
    serverChooser_->setCurrentIndex(servers_->indexOf(server.name));
}

void QueryRetrieveWindow::removeServer() {
    servers_->remove(serverChooser_->currentIndex());
}

std::unique_ptr<ArchiveTransport> QueryRetrieveWindow::chosenTransport() {
    const int index = serverChooser_->currentIndex();
    // The range is checked as well as the sign, because the chooser and the list are separate
    // objects.
    if (index < 0 || index >= static_cast<int>(servers_->servers().size())) {
        tell(QStringLiteral("Add a server first (Add...)."), true);
        return nullptr;
    }
    QString problem;
    // When no transport can be built, `problem` holds the reason, and it is shown as a failure.
    std::unique_ptr<ArchiveTransport> transport = servers_->servers()[index].transport(settings_, &problem);
    if (!transport)
        tell(problem, true);
    return transport;
}

void QueryRetrieveWindow::verifyServer() {
    // Uses a local transport, so verifying leaves transport_ and the tables as they are.
    const std::unique_ptr<ArchiveTransport> transport = chosenTransport();
    if (!transport)
        return;
    const ArchiveStatus status = whileBusy([&](const ArchiveCancellation& c) { return transport->verify(c); });
    if (status.ok())
        tell(QStringLiteral("%1 answers.").arg(transport->serverName()));
    else
        tell(status.failure, true);
}

StudyQuery QueryRetrieveWindow::query() const {
    const QString from = dateFrom_->text().trimmed(), to = dateTo_->text().trimmed();
    QString date;
    // One date when the two fields are equal, otherwise a range. With only "from" = 20200101 this
    // gives "20200101-", and with only "to" it gives "-20200101". With both empty the date stays
    // empty.
    if (!from.isEmpty() || !to.isEmpty())
        date = from == to ? from : from + QLatin1Char('-') + to;
    return {patientName_->text().trimmed(), patientID_->text().trimmed(), date, modality_->text().trimmed(),
            accessionNumber_->text().trimmed()};
}

void QueryRetrieveWindow::search() {
    if (busy_)
        return;
    // Clearing first means a failed search leaves no rows and no transport_, so the series and
    // retrieve steps then do nothing.
    clearResults();
    transport_ = chosenTransport();
    if (!transport_)
        return;
    const StudyQuery asked = query();
    std::vector<StudyMatch> found;
    const ArchiveStatus status =
        whileBusy([&](const ArchiveCancellation& c) { return transport_->findStudies(asked, c, &found); });
    if (!status.ok()) {
        tell(status.failure, true);
        return;
    }
    studyMatches_ = std::move(found);
    // The rows must exist before setRow can fill them. Row n shows studyMatches_[n], which the
    // selection handlers depend on.
    studies_->setRowCount(static_cast<int>(studyMatches_.size()));
    for (int row = 0; row < studies_->rowCount(); ++row) {
        const StudyMatch& m = studyMatches_[row];
        setRow(*studies_, row,
               {m.patientName, m.patientID, m.studyDate, m.description, m.modalities, count(m.seriesCount),
                count(m.images)});
    }
    tell(studyMatches_.empty() ? QStringLiteral("%1 holds no study that matches.").arg(transport_->serverName())
                               : QStringLiteral("%1 studies found on %2.")
                                     .arg(studyMatches_.size())
                                     .arg(transport_->serverName()));
}

void QueryRetrieveWindow::showSeriesOfSelectedStudy() {
    // The series table is cleared and Retrieve disabled before the checks, so a deselected study
    // leaves nothing to retrieve from.
    series_->setRowCount(0);
    seriesMatches_.clear();
    retrieve_->setEnabled(false);
    const QList<QTableWidgetItem*> selected = studies_->selectedItems();
    if (selected.isEmpty() || !transport_ || busy_)
        return;
    // The first selected cell's row indexes studyMatches_, which holds the studies in table order.
    const StudyMatch& study = studyMatches_[selected.first()->row()];
    std::vector<SeriesMatch> found;
    const ArchiveStatus status =
        whileBusy([&](const ArchiveCancellation& c) { return transport_->findSeries(study.studyUID, c, &found); });
    if (!status.ok()) {
        tell(status.failure, true);
        return;
    }
    seriesMatches_ = std::move(found);
    series_->setRowCount(static_cast<int>(seriesMatches_.size()));
    for (int row = 0; row < series_->rowCount(); ++row) {
        const SeriesMatch& m = seriesMatches_[row];
        setRow(*series_, row, {m.seriesNumber, m.description, m.modality, count(m.images)});
    }
    tell(QStringLiteral("%1 series in the study of %2.").arg(seriesMatches_.size()).arg(study.patientName));
}

void QueryRetrieveWindow::retrieve() {
    const QList<QTableWidgetItem*> studyRows = studies_->selectedItems();
    const QList<QTableWidgetItem*> seriesRows = series_->selectedItems();
    // A double click during a call, or without both selections, does nothing.
    if (busy_ || !transport_ || studyRows.isEmpty() || seriesRows.isEmpty())
        return;
    const StudyMatch& study = studyMatches_[studyRows.first()->row()];
    const SeriesMatch& series = seriesMatches_[seriesRows.first()->row()];
    // Resets the count so that the progress and the final message cover only this retrieve.
    arrived_ = {};
    progress_->setRange(0, std::max(series.images, 0));  // 0 to 0: busy, the count unknown
    progress_->setValue(0);
    progressLabel_->clear();
    ArchiveSeriesRequest request{transport_->seriesAddress(study.studyUID, series.seriesUID), study.studyUID,
                                 series.seriesUID};
    // On the network's thread: the size is read there, the count shown on the window's.
    // The window outlives the retrieve (it is deleted only once this call has returned).
    request.reuseKeptCopy = true;
    request.arrived = [this](const QString& file) {
        const qint64 bytes = QFileInfo(file).size();
        // Only the byte count crosses threads. retrieved runs later, on the window's thread.
        QMetaObject::invokeMethod(this, [this, bytes] { retrieved(bytes); }, Qt::QueuedConnection);
    };
    tell(QStringLiteral("Retrieving series %1 from %2...").arg(series.seriesNumber, transport_->serverName()));
    const VolumeLoad loaded = whileBusy(
        [&](const ArchiveCancellation& c) { return loadArchiveSeries(*transport_, request, settings_, c); });
    // The images announced while the load was stacking are counted before the outcome.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Refusals show as "headline: reason" on one line.
    if (loaded.refused()) {
        tell(loaded.refusal.messageText + QStringLiteral(": ") + loaded.refusal.informativeText, true);
        return;
    }
    // The document can still refuse the loaded volume, and then the window only shows why.
    if (const std::optional<Refusal> refusal = document_->open(loaded)) {
        tell(refusal->messageText + QStringLiteral(": ") + refusal->informativeText, true);
        return;
    }
    // The totals come from arrived_, which is complete after the posted calls were delivered
    // above.
    tell(QStringLiteral("Opened series %1 (%2 images, %3 MB).")
             .arg(series.seriesNumber)
             .arg(arrived_.images)
             .arg(arrived_.megabytes()));
}

void QueryRetrieveWindow::retrieved(qint64 bytes) {
    arrived_.add(bytes);
    // With a known count of 120, the bar stops at 120 even if more files arrive. With a maximum of
    // 0 the bar stays in its busy mode, and only the label counts.
    if (progress_->maximum() > 0)
        progress_->setValue(std::min(arrived_.images, progress_->maximum()));
    progressLabel_->setText(arrived_.text());
}

void QueryRetrieveWindow::setBusy(bool busy) {
    busy_ = busy;
    // Each call gets a fresh cancellation: one cancelled before stays cancelled.
    if (busy)
        cancellation_ = ArchiveCancellation{};
    // The close is queued so that it runs after the call that was busy has fully returned. Running
    // it here would delete the window from within that call.
    if (!busy && closeWhenIdle_)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    for (QWidget* w : idleOnly_)
        w->setEnabled(!busy);
    // Retrieve depends on the series selection as well as the busy state, so it is set apart from
    // the idle-only widgets.
    retrieve_->setEnabled(!busy && !series_->selectedItems().isEmpty());
    cancel_->setEnabled(busy);
}

void QueryRetrieveWindow::tell(const QString& message, bool failure) {
    // Failures are shown in red; other messages clear the style sheet back to the default.
    message_->setStyleSheet(failure ? QStringLiteral("color: #c00000") : QString());
    message_->setText(message);
}

void QueryRetrieveWindow::clearResults() {
    // Dropping transport_ stops the series and retrieve steps until the next search.
    transport_.reset();
    studyMatches_.clear();
    seriesMatches_.clear();
    studies_->setRowCount(0);
    series_->setRowCount(0);
}

void QueryRetrieveWindow::showEvent(QShowEvent* event) {
    // A window hidden by a deferred close and then shown again must not close when its next call
    // ends.
    closeWhenIdle_ = false;
    QMainWindow::showEvent(event);
}

void QueryRetrieveWindow::closeEvent(QCloseEvent* event) {
    if (!busy_) {
        QMainWindow::closeEvent(event);
        return;
    }
    // The call in progress runs on objects of this window: a close taken now would delete it
    // from the loop that waits for the call. A retrieve ends at once; the window hides and
    // closes once the call has returned.
    cancellation_.cancel();
    // Tells setBusy(false) to queue the close, while ignoring this event keeps the window alive
    // until then.
    closeWhenIdle_ = true;
    event->ignore();
    hide();
}
