#include "session/PictureSession.h"

#include <utility>

namespace lumora {

void TPictureSession::StartWork(TWork work) {
    FRunning = work;
    FHooks.Start(work);
}

void TPictureSession::OpenList(const QStringList& paths) {
    if (FRunning != TWork::None) {
        // The list may not change under running work; the newest list waits for its end.
        FHeldList = paths;
        return;
    }
    FFiles.ReplaceWithExistingFiles(paths);
    FCurrent = 0;
    FHeldPosition.reset();
    FHooks.ListReplaced(paths);
    if (!FFiles.Empty()) StartWork(TWork::Load);
}

// The shown position moves only together with a load that really starts; during a load or rebuild the
// steps move the held position, and only the last one is loaded.
void TPictureSession::Step(int step) {
    if (FRunning == TWork::Batch || FHeldList) return;
    const int target = Position() + step;
    if (target < 0 || target >= FFiles.Count()) return;
    if (FRunning != TWork::None) {
        FHeldPosition = target;
        return;
    }
    FCurrent = target;
    StartWork(TWork::Load);
}

void TPictureSession::Rebuild() {
    if (FFiles.Empty() || !FHooks.SourceShown()) return;
    if (FRunning == TWork::None) {
        StartWork(TWork::Rebuild);
        return;
    }
    // Running work that has not yet read the options for its build will use the new values itself.
    if (FBuildOptionsTaken) FHeldRebuild = true;
}

TPictureSession::TGoAnswer TPictureSession::Go(const std::function<bool()>& mayStart) {
    if (FRunning == TWork::Batch) return TGoAnswer::Stopping;
    // A load or rebuild owns the previews; the batch may not run beside it.
    if (FRunning != TWork::None || !mayStart()) return TGoAnswer::Ignored;
    StartWork(TWork::Batch);
    return TGoAnswer::Started;
}

bool TPictureSession::Close() {
    if (FRunning == TWork::None) return true;
    FClosing = true;
    return false;
}

bool TPictureSession::WorkEnded() {
    FRunning = TWork::None;
    return FClosing;
}

void TPictureSession::RunHeldRequest() {
    if (FHeldList) {
        const QStringList paths = std::move(*FHeldList);
        FHeldList.reset();
        FHeldRebuild = false; // the new list builds its own destination picture
        OpenList(paths);
        return;
    }
    const std::optional<int> position = std::exchange(FHeldPosition, std::nullopt);
    if (position && *position != FCurrent) {
        FHeldRebuild = false; // the load builds its own destination picture
        FCurrent = *position;
        StartWork(TWork::Load);
    } else if (FHeldRebuild) {
        FHeldRebuild = false;
        Rebuild();
    }
}

} // namespace lumora
