#include "esc_engine.h"

#include "engine/shared_tables.h"


namespace tarnwick {

EscEngine::~EscEngine() {
    delete[] resolutionTable_;
    // Close normally released them; an engine used without a successful Open may still hold them.
    ReleaseBuffers();
}

int EscEngine::Open() {
    if (isOpen_) return 1;
    ReleaseBuffers();
    transferBufferSize_ = kStandardBlockSize;
    if (!OpenPort()) {
        lastError_ = TARNWICK_ERROR_STATUS_REQUEST;
        return 0;
    }
    // Every way identification can fail is reported alike.
    const Identification identification = Identify();
    if (identification == Identification::kFailed) {
        lastError_ = TARNWICK_ERROR_EMPTY_LINE;
        return 0;
    }
    // The scanner can be used without its model name, but the broken reply is reported.
    if (identification == Identification::kModelReplyWithoutStx) lastError_ = TARNWICK_ERROR_STATUS_REQUEST;
    isOpen_ = true;
    return 1;
}

void EscEngine::Close() {
    if (!isOpen_) return;
    isOpen_ = false;
    ClosePort();
    ReleaseBuffers();
}

}  // namespace tarnwick
