/*
 * Runs a DICOM storage service on a thread of its own for the length of one C-MOVE, writing each
 * image it receives into the folder. The constructor sets up the nested SCP from the settings,
 * start() opens the port and runs the SCP's accept loop on `thread_`, and stop() raises the
 * `stopping` flag that the loop checks after each association and each one-second connection
 * timeout, then joins the thread. The SCP counts the images it keeps in the atomic `stored`, which
 * names the next file and which stored() reads from the caller's thread.
 */
#include "network/MoveDestination.h"

#include "loading/dicom/DecoderRegistry.h"
#include "network/ArchiveCache.h"

#include <QFile>
#include <QFileInfo>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmnet/scp.h>

class MoveDestination::SCP : public DcmSCP {
public:
    QString folder;
    std::function<void(const QString&)> arrived;
    ArchiveCancellation cancellation;
    std::int64_t byteLimit = 0;
    // Set by stop() on the caller's thread and read by the accept loop on the service thread,
    // hence atomic.
    std::atomic<bool> stopping{false};
    std::atomic<int> stored{0};

protected:
    OFCondition handleIncomingCommand(T_DIMSE_Message* message, const DcmPresentationContextInfo& context) override {
        if (message->CommandField != DIMSE_C_STORE_RQ)
            return DcmSCP::handleIncomingCommand(message, context);
        // After a cancel the association is dropped before the next image is received: an
        // error ends the service's association with an abort.
        if (cancellation.isCancelled())
            return DUL_NETWORKCLOSED;
        T_DIMSE_C_StoreRQ& request = message->msg.CStoreRQ;
        // Files are numbered by the count of kept images, so a refused image leaves its number to
        // the next one: after 3 kept, the next request writes image 4, and if that one is refused
        // the request after it writes image 4 again.
        const QString file = ArchiveCache::imageFile(folder, stored + 1);
        const QString part = file + QStringLiteral(".part");
        const OFCondition received = receiveSTORERequest(request, context.presentationContextID,
                                                         OFString(QFile::encodeName(part).constData()));
        // Counts every byte received over the destination's life, refused images included, so once
        // the limit is passed every later image is refused too: with a limit of 100 MB and 40 MB
        // images, the third brings 120 MB and it and all after it are refused.
        received_ += QFileInfo(part).size();
        // What arrives past the budget, or cannot be kept, is refused, and never left behind
        // half-written.
        const bool keep = received.good() && !cancellation.isCancelled() && received_ <= byteLimit &&
                          QFile::rename(part, file);
        if (!keep)
            QFile::remove(part);
        if (keep) {
            ++stored;
            if (arrived)
                arrived(file);
        }
        // A failed receive is returned as it stands, with no response sent, so that the
        // association ends.
        if (received.bad())
            return received;
        // A refused image is answered with a failure status, so the mover counts it as failed
        // rather than sent.
        return sendSTOREResponse(context.presentationContextID, request,
                                 keep ? STATUS_Success : STATUS_STORE_Refused_OutOfResources);
    }
    // Both hooks are needed: one ends the loop while no association comes, the other once the
    // association being served ends.
    OFBool stopAfterConnectionTimeout() override { return stopping.load(); }
    OFBool stopAfterCurrentAssociation() override { return stopping.load(); }

private:
    std::int64_t received_ = 0;
};

MoveDestination::MoveDestination(const ArchiveSettings& settings, const QString& folder,
                                 std::function<void(const QString&)> arrived, ArchiveCancellation cancellation)
    : scp_(std::make_unique<SCP>()), port_(settings.movePort) {
    scp_->folder = folder;
    scp_->arrived = std::move(arrived);
    scp_->cancellation = std::move(cancellation);
    scp_->byteLimit = settings.cacheBytes;
    scp_->setPort(settings.movePort);
    scp_->setAETitle(settings.callingAETitle.toStdString().c_str());
    // Host lookup off: no name lookup is made for each incoming association.
    scp_->setHostLookupEnabled(OFFalse);
    // Polled once a second, so that stop() ends the service without a connection.
    scp_->setConnectionBlockingMode(DUL_NOBLOCK);
    scp_->setConnectionTimeout(1);
    scp_->setDIMSEBlockingMode(DIMSE_NONBLOCKING);
    scp_->setDIMSETimeout(static_cast<Uint32>(settings.responseSeconds));
    scp_->setACSETimeout(static_cast<Uint32>(settings.responseSeconds));
    scp_->setMaxReceivePDULength(ASC_MAXIMUMPDUSIZE);
    // The storage contexts accept what the reader decodes, as stored, before the native
    // syntaxes.
    OFList<OFString> syntaxes;
    for (const E_TransferSyntax xfer : decodedEncapsulatedSyntaxes())
        syntaxes.push_back(DcmXfer(xfer).getXferID());
    for (const E_TransferSyntax xfer : {EXS_DeflatedLittleEndianExplicit, EXS_LittleEndianExplicit,
                                        EXS_LittleEndianImplicit, EXS_BigEndianExplicit})
        syntaxes.push_back(DcmXfer(xfer).getXferID());
    // One context for each storage SOP class in the toolkit's list, each offering the same
    // syntaxes.
    for (int k = 0; k < numberOfDcmLongSCUStorageSOPClassUIDs; ++k)
        scp_->addPresentationContext(dcmLongSCUStorageSOPClassUIDs[k], syntaxes);
    OFList<OFString> native;
    native.push_back(UID_LittleEndianExplicitTransferSyntax);
    native.push_back(UID_LittleEndianImplicitTransferSyntax);
    // Verification is offered with the native syntaxes only, so a C-ECHO to this service can be
    // answered.
    scp_->addPresentationContext(UID_VerificationSOPClass, native);
}

// stop() must run here: `thread_` is destroyed before `scp_`, and destroying a thread that is
// still joinable terminates the program.
MoveDestination::~MoveDestination() { stop(); }

ArchiveStatus MoveDestination::start() {
    const OFCondition opened = scp_->openListenPort();
    if (opened.bad())
        return ArchiveStatus::failed(QStringLiteral("Our storage service for the retrieve could not listen on port %1 "
                                                    "(%2): is another program using it?")
                                         .arg(port_)
                                         .arg(QString::fromLocal8Bit(opened.text())));
    // The thread holds the SCP by raw pointer; it outlives the thread because the destructor joins
    // before `scp_` goes.
    thread_ = std::thread([scp = scp_.get()] { scp->acceptAssociations(); });
    return {};
}

void MoveDestination::stop() {
    // Safe to call before start() or twice: the thread is joined only while it is joinable.
    scp_->stopping = true;
    if (thread_.joinable())
        thread_.join();
}

int MoveDestination::stored() const { return scp_->stored.load(); }
