/*
 * Implements DimseAssociation on top of DcmSCU. The constructor sets up the SCU's AE titles, peer,
 * timeouts and non-blocking DIMSE. open() then sets the byte budget, proposes the contexts of one
 * purpose, installs the guarded transport layer and negotiates. echo, find, get and move each look
 * up a context that open() proposed, so open() must come first. Every bad toolkit condition goes
 * through failure(), which checks cancellation and the budget before turning the condition into a
 * message. During a C-GET the SCU subclass stores each image under a ".part" name, renames it, and
 * only then reports it.
 */
#include "network/DimseAssociation.h"

#include "loading/dicom/DecoderRegistry.h"
#include "network/ArchiveCache.h"
#include "network/GuardedTransportLayer.h"

#include <QDir>
#include <QFile>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/oflog/oflog.h>

#include <algorithm>

namespace {

// What one operation may receive before the connection is cut: responses to an echo or a
// query are small; a retrieve gets the cache's size.
constexpr std::int64_t kEchoBytes = std::int64_t{1} << 20;
// Also the budget of a C-MOVE association: its images go to the move destination's own connection,
// so only responses arrive here.
constexpr std::int64_t kFindBytes = std::int64_t{64} << 20;

// The image storage classes a retrieve accepts. With eleven contexts each (below) they fill
// the 128 contexts an association may propose, less the retrieve's own.
const char* const kImageStorageClasses[] = {
    UID_CTImageStorage,
    UID_EnhancedCTImageStorage,
    UID_MRImageStorage,
    UID_EnhancedMRImageStorage,
    UID_PositronEmissionTomographyImageStorage,
    UID_NuclearMedicineImageStorage,
    UID_ComputedRadiographyImageStorage,
    UID_DigitalXRayImageStorageForPresentation,
    UID_XRayAngiographicImageStorage,
    UID_SecondaryCaptureImageStorage,
    UID_MultiframeGrayscaleWordSecondaryCaptureImageStorage,
};

// Turns transfer syntax enums into their UID strings, in the order given, as
// addPresentationContext takes them.
OFList<OFString> syntaxes(std::initializer_list<E_TransferSyntax> list) {
    OFList<OFString> uids;
    for (const E_TransferSyntax xfer : list)
        uids.push_back(DcmXfer(xfer).getXferID());
    return uids;
}

// One context per encapsulated syntax, alone, and one of the native syntaxes: a server
// chooses the syntax within a context, and given a compressed syntax with a native one beside
// it, Orthanc chooses the native one and transcodes (or fails to, for JPEG 2000). With the
// compressed syntax alone in its context it sends each image as stored, and the native
// context stays the fallback for the images the reader could not decode as stored.
std::vector<OFList<OFString>> storageContexts() {
    std::vector<OFList<OFString>> contexts;
    for (const E_TransferSyntax xfer : decodedEncapsulatedSyntaxes())
        contexts.push_back(syntaxes({xfer}));
    contexts.push_back(syntaxes({EXS_DeflatedLittleEndianExplicit}));
    contexts.push_back(syntaxes({EXS_LittleEndianExplicit, EXS_LittleEndianImplicit}));
    return contexts;
}

// Built once on first call and shared by every context that is not a storage context.
const OFList<OFString>& nativeSyntaxes() {
    static const OFList<OFString> list = syntaxes({EXS_LittleEndianExplicit, EXS_LittleEndianImplicit});
    return list;
}

// Deletes every response that sendFINDRequest, sendCGETRequest or sendMOVERequest put into `items`
// when it goes out of scope, so each return path of find, get and move frees them.
template <typename Response>
struct ResponseList {
    OFList<Response*> items;
    ~ResponseList() {
        for (Response* r : items)
            delete r;
    }
};

// The counts the responses of a retrieve announced and how its last response ended it.
ArchiveStatus endOfRetrieve(const QString& server, const OFList<RetrieveResponse*>& responses, Uint16 warning,
                            const char* (*describe)(Uint16), DimseAssociation::RetrieveCounts* counts) {
    // Each response's four counts are summed and the largest sum is kept. For example, a pending
    // response with 3 remaining and 2 completed gives 5, and a later one with 0 remaining and 5
    // completed keeps 5. The count only grows from the value passed in.
    for (const RetrieveResponse* response : responses)
        counts->announced =
            std::max(counts->announced, response->m_numberOfRemainingSubops + response->m_numberOfCompletedSubops +
                                            response->m_numberOfFailedSubops + response->m_numberOfWarningSubops);
    // No response at all is success, and `failed` is left untouched.
    if (responses.empty())
        return {};
    const RetrieveResponse& last = *responses.back();
    // Only the last response's failed count is taken.
    counts->failed = last.m_numberOfFailedSubops;
    // The given warning status (sub-operations complete, some failed) counts as success; the
    // caller sees the failures through counts->failed.
    if (last.m_status == STATUS_Success || last.m_status == warning)
        return {};
    // The status prints as four zero-padded hex digits, so a value of 0x122 appears as 0x0122.
    return ArchiveStatus::failed(QStringLiteral("%1 ended the retrieve with status 0x%2 (%3)")
                                     .arg(server)
                                     .arg(last.m_status, 4, 16, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(describe(last.m_status))));
}

// The toolkit's network code tells every request and response at its info level, and its
// failures, on standard output: our messages say what went wrong, and --query's output
// stays ours.
void quietNetworkLog() {
    // A function-local static runs the lambda once per process, even with concurrent callers;
    // later calls do nothing.
    static const bool quiet = [] {
        OFLog::getLogger("dcmtk.dcmnet").setLogLevel(OFLogger::FATAL_LOG_LEVEL);
        return true;
    }();
    (void)quiet;
}

// Both statuses mean a match follows. The second is sent when the server ignored some optional
// keys, and such a match is still handed on.
bool isPending(Uint16 status) { return status == STATUS_Pending || status == STATUS_FIND_Pending_WarningUnsupportedOptionalKeys; }

}  // namespace

// The toolkit's SCU with the retrieve's storage: each image goes to a file of ours (never a
// name taken from the request), complete before anyone hears of it.
class DimseAssociation::SCU : public DcmSCU {
public:
    // Set by get() before the request and read by handleSTORERequestFile; `stored` counts the
    // images kept so far and numbers the next file.
    QString folder;
    std::function<void(const QString&)> arrived;
    ArchiveCancellation cancellation;
    int stored = 0;

    // The toolkit takes a transport layer only through its secure-connection hook.
    OFCondition useTransportLayer(DcmTransportLayer* layer) { return useSecureConnection(layer); }

protected:
    // The toolkit's suggested file name is ignored. The name comes from ArchiveCache::imageFile
    // with stored + 1, so the first image kept is number 1.
    OFCondition handleSTORERequestFile(T_ASC_PresentationContextID* presID, const OFString&,
                                       T_DIMSE_C_StoreRQ* request) override {
        // A bad condition here means no file is written. failure() then reports the cancellation,
        // because it checks that before the condition.
        if (cancellation.isCancelled())
            return DIMSE_READPDVFAILED;
        const QString file = ArchiveCache::imageFile(folder, stored + 1);
        const QString part = file + QStringLiteral(".part");
        const OFCondition received =
            DcmSCU::handleSTORERequestFile(presID, OFString(QFile::encodeName(part).constData()), request);
        // On a failed receive or rename the partial file is removed, and `stored` stays the same,
        // so the next image reuses that number. The toolkit's own condition is returned in
        // preference to the generic one.
        if (received.bad() || !QFile::rename(part, file)) {
            QFile::remove(part);
            return received.bad() ? received
                                  : makeOFCondition(OFM_dcmnet, 1, OF_error, "The received image could not be kept");
        }
        ++stored;
        // Called only after the rename, so a listener never sees an incomplete file.
        if (arrived)
            arrived(file);
        return received;
    }
};

// Members initialize in declaration order, so cancellation_ and budget_ exist before layer_ is
// built from them.
DimseAssociation::DimseAssociation(const ArchiveAddress& address, const ArchiveSettings& settings,
                                   ArchiveCancellation cancellation)
    : address_(address),
      settings_(settings),
      cancellation_(std::move(cancellation)),
      budget_(std::make_shared<ReceiveBudget>()),
      layer_(std::make_unique<GuardedTransportLayer>(cancellation_, budget_)),
      scu_(std::make_unique<SCU>()) {
    // Done before any network call, so the first association is already quiet.
    quietNetworkLog();
    scu_->cancellation = cancellation_;
    scu_->setAETitle(settings.callingAETitle.toStdString().c_str());
    scu_->setPeerAETitle(address.calledAETitle.toStdString().c_str());
    scu_->setPeerHostName(address.host.toStdString().c_str());
    scu_->setPeerPort(address.port);
    scu_->setConnectionTimeout(settings.connectSeconds);
    scu_->setACSETimeout(static_cast<Uint32>(settings.responseSeconds));
    // Non-blocking DIMSE with this timeout makes a silent server yield DIMSE_NODATAAVAILABLE,
    // which failure() reports as no answer within responseSeconds.
    scu_->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scu_->setDIMSETimeout(static_cast<Uint32>(settings.responseSeconds));
    scu_->setMaxReceivePDULength(ASC_MAXIMUMPDUSIZE);
    scu_->setProgressNotificationMode(OFFalse);
}

// An association still open here was not released, for example after a failed operation, so it is
// aborted without a release exchange.
DimseAssociation::~DimseAssociation() {
    if (scu_->isConnected())
        scu_->abortAssociation();
}

ArchiveStatus DimseAssociation::open(Purpose purpose) {
    // A cancelled association never connects. failure() turns the condition into the
    // cancellation's own message, because it checks that first.
    if (cancellation_.isCancelled())
        return failure(QStringLiteral("connecting"), DUL_NETWORKCLOSED);
    switch (purpose) {
    case Purpose::Verify:
        // Each purpose sets its byte budget before connecting, so the limit covers the whole
        // association.
        budget_->allow(kEchoBytes);
        scu_->addPresentationContext(UID_VerificationSOPClass, nativeSyntaxes());
        break;
    case Purpose::Find:
        budget_->allow(kFindBytes);
        scu_->addPresentationContext(UID_FINDStudyRootQueryRetrieveInformationModel, nativeSyntaxes());
        break;
    case Purpose::Move:
        budget_->allow(kFindBytes);
        scu_->addPresentationContext(UID_MOVEStudyRootQueryRetrieveInformationModel, nativeSyntaxes());
        break;
    case Purpose::Get:
        budget_->allow(settings_.cacheBytes);
        scu_->addPresentationContext(UID_GETStudyRootQueryRetrieveInformationModel, nativeSyntaxes());
        // In a C-GET the archive sends the images back as C-STORE requests on this association, so
        // every storage context is proposed with us in the SCP role.
        for (const char* sopClass : kImageStorageClasses)
            for (const OFList<OFString>& context : storageContexts())
                scu_->addPresentationContext(sopClass, context, ASC_SC_ROLE_SCP);
        break;
    }
    // Each step runs only if the one before succeeded; the first bad condition is the one
    // classified.
    OFCondition status = scu_->initNetwork();
    if (status.good())
        status = scu_->useTransportLayer(layer_.get());
    if (status.good())
        status = scu_->negotiateAssociation();
    if (status.bad())
        return failure(QStringLiteral("connecting"), status);
    return {};
}

ArchiveStatus DimseAssociation::echo() {
    // A presentation context ID of 0 lets the toolkit choose the context proposed by open(Verify).
    const OFCondition status = scu_->sendECHORequest(0);
    return status.good() ? ArchiveStatus{} : failure(QStringLiteral("the echo"), status);
}

ArchiveStatus DimseAssociation::find(DcmDataset& keys, const std::function<void(DcmDataset&)>& match) {
    // An empty transfer syntax accepts any negotiated context for the information model.
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(UID_FINDStudyRootQueryRetrieveInformationModel, "");
    ResponseList<QRResponse> responses;
    const OFCondition status = scu_->sendFINDRequest(context, &keys, &responses.items);
    if (status.bad())
        return failure(QStringLiteral("the query"), status);
    // Any response that is not a pending match overwrites `final`, so the last such status decides
    // the outcome.
    Uint16 final = STATUS_Success;
    for (QRResponse* response : responses.items) {
        if (isPending(response->m_status) && response->m_dataset)
            match(*response->m_dataset);
        else
            final = response->m_status;
    }
    if (final != STATUS_Success)
        return ArchiveStatus::failed(QStringLiteral("%1 answered the query with status 0x%2 (%3)")
                                         .arg(address_.serverName())
                                         .arg(final, 4, 16, QLatin1Char('0'))
                                         .arg(QString::fromLatin1(DU_cfindStatusString(final))));
    return {};
}

ArchiveStatus DimseAssociation::get(DcmDataset& keys, const QString& folder,
                                    const std::function<void(const QString&)>& arrived, RetrieveCounts* counts) {
    // handleSTORERequestFile reads `folder` and `arrived`. Bit-preserving mode makes the toolkit
    // store each image as a file, which goes through that override.
    scu_->folder = folder;
    scu_->arrived = arrived;
    scu_->setStorageDir(QFile::encodeName(folder).constData());
    scu_->setStorageMode(DCMSCU_STORAGE_BIT_PRESERVING);
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(UID_GETStudyRootQueryRetrieveInformationModel, "");
    ResponseList<RetrieveResponse> responses;
    const OFCondition status = scu_->sendCGETRequest(context, &keys, &responses.items);
    if (status.bad())
        return failure(QStringLiteral("the retrieve"), status);
    // The C-GET warning status is passed so that partly failed retrieves still succeed.
    return endOfRetrieve(address_.serverName(), responses.items, STATUS_GET_Warning_SubOperationsCompleteOneOrMoreFailures,
                         DU_cgetStatusString, counts);
}

// The archive sends the images to the AE title `destination`, not over this association; only the
// counting responses come back here.
ArchiveStatus DimseAssociation::move(DcmDataset& keys, const QString& destination, RetrieveCounts* counts) {
    const T_ASC_PresentationContextID context =
        scu_->findPresentationContextID(UID_MOVEStudyRootQueryRetrieveInformationModel, "");
    ResponseList<RetrieveResponse> responses;
    const OFCondition status =
        scu_->sendMOVERequest(context, destination.toStdString().c_str(), &keys, &responses.items);
    if (status.bad())
        return failure(QStringLiteral("the retrieve"), status);
    return endOfRetrieve(address_.serverName(), responses.items,
                         STATUS_MOVE_Warning_SubOperationsCompleteOneOrMoreFailures, DU_cmoveStatusString, counts);
}

// Only a connected association is released; DimseTransport calls this only after a successful
// operation.
void DimseAssociation::release() {
    if (scu_->isConnected())
        scu_->releaseAssociation();
}

ArchiveStatus DimseAssociation::failure(const QString& what, const OFCondition& condition) const {
    const QString server = address_.serverName();
    const QString detail = QString::fromLocal8Bit(condition.text());
    // Cancellation is checked first because cutting the connection produces network errors that
    // would otherwise read as the server closing it.
    if (const ArchiveStatus stopped = cancellation_.stoppedStatus(server, what, settings_.retrieveSeconds); !stopped.ok())
        return stopped;
    // A connection cut for exceeding the budget also shows up as a closed connection, so this
    // check must come before that case.
    if (budget_->exceeded())
        return ArchiveStatus::failed(QStringLiteral("%1 sent more during %2 than it can need; the connection was cut")
                                         .arg(server, what));
    if (condition == DUL_ASSOCIATIONREJECTED)
        return ArchiveStatus::failed(QStringLiteral("%1 refused the association: it does not accept %2 calling %3 "
                                                    "(is our AE title known to it, and is %3 its AE title?)")
                                         .arg(server, settings_.callingAETitle, address_.calledAETitle));
    // Matched by code alone, so any condition carrying that code matches whatever its text.
    if (condition.code() == DULC_TCPINITERROR)
        return ArchiveStatus::failed(QStringLiteral("Nothing answers at %1:%2 (%3): is the server running, and is "
                                                    "the port right?")
                                         .arg(address_.host)
                                         .arg(address_.port)
                                         .arg(detail));
    if (condition == DIMSE_NODATAAVAILABLE || condition == DUL_READTIMEOUT)
        return ArchiveStatus::failed(QStringLiteral("%1 did not answer within %2 s during %3")
                                         .arg(server)
                                         .arg(settings_.responseSeconds)
                                         .arg(what));
    if (condition == DUL_PEERABORTEDASSOCIATION || condition == DUL_NETWORKCLOSED || condition == DIMSE_READPDVFAILED ||
        condition == DUL_PEERREQUESTEDRELEASE || condition == DIMSE_RECEIVEFAILED)
        return ArchiveStatus::failed(QStringLiteral("%1 closed the connection during %2 (%3)").arg(server, what, detail));
    if (condition == NET_EC_NoAcceptablePresentationContexts)
        return ArchiveStatus::failed(
            QStringLiteral("%1 accepted none of the services proposed for %2").arg(server, what));
    // Any other condition falls back to the toolkit's own text.
    return ArchiveStatus::failed(QStringLiteral("%1 with %2 failed: %3").arg(what, server, detail));
}
