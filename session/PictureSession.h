#pragma once

#include "session/FileList.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

namespace lumora {

// The work a window runs on its pictures, one at a time.
enum class TWork { None, Load, Rebuild, Batch };

// What the session asks of the window that shows it.
struct TSessionHooks {
    std::function<void(TWork work)> Start; // begin the work on a worker; its end comes back as WorkEnded
    std::function<void(const QStringList& paths)> ListReplaced; // a new list was taken from paths: show it
    std::function<bool()> SourceShown;     // a source picture is there to rebuild from
};

// The pictures a window works on, without the window: the list, the shown position, which work runs, and the
// requests that wait for its end. One work runs at a time: a new list waits for the running work (the newest
// one wins), each step during a load or rebuild moves the position that is loaded once the work ends (the
// steps add up, the loads do not), a step during a batch is dropped, and a change of the options during work
// waits only when the running work's build has already read them. Every call but the position's comes from
// the user-interface thread; the list does not change while work runs, so workers read it without a lock.
class TPictureSession {
  public:
    explicit TPictureSession(TSessionHooks hooks) : FHooks(std::move(hooks)) {}

    const TFileList& Files() const { return FFiles; }
    int Current() const { return FCurrent; }
    // The position the user moved to: the shown one, or the one a step during work loads next.
    int Position() const { return FHeldPosition.value_or(FCurrent); }
    // The shown picture's path; empty when the list is.
    QString CurrentPath() const { return FFiles.PathAt(FCurrent); }
    TWork Running() const { return FRunning; }
    bool Closing() const { return FClosing; }

    // Takes the paths as the new list and loads its first picture, or holds them while work runs.
    void OpenList(const QStringList& paths);
    // Moves to the previous (-1) or next (+1) picture and loads it, or, during a load or rebuild, once that
    // has ended; dropped at either end, during a batch and while a new list waits.
    void Step(int step);
    // The options changed: the destination picture is built again, now or after the running work.
    void Rebuild();
    // Starts the batch when no work runs and mayStart agrees; asked during the batch, it is a stop request.
    enum class TGoAnswer { Started, Stopping, Ignored };
    TGoAnswer Go(const std::function<bool()>& mayStart);
    // A close request: true when the window may close now; otherwise it closes when the work ends.
    bool Close();

    // Set by a batch as it moves on to another picture.
    void ShowPosition(int index) { FCurrent = index; }
    // Set by the running work once its build has read the options, and cleared before the next build.
    void BuildOptionsTaken(bool taken) { FBuildOptionsTaken = taken; }

    // The running work ended: true when the window is to close now. Otherwise the window shows the work's
    // outcome and then calls RunHeldRequest.
    bool WorkEnded();
    // Carries out the newest list, or else the step, or else the rebuild, asked for while the work ran.
    void RunHeldRequest();

  private:
    void StartWork(TWork work);

    TSessionHooks FHooks;
    TFileList FFiles;
    std::atomic<int> FCurrent = 0;
    TWork FRunning = TWork::None;
    std::atomic<bool> FClosing = false; // read by workers
    std::atomic<bool> FBuildOptionsTaken = false;
    std::optional<QStringList> FHeldList;
    std::optional<int> FHeldPosition;
    bool FHeldRebuild = false;
};

} // namespace lumora
