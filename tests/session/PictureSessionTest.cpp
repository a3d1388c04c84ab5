#include "session/PictureSession.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::test;

namespace {

// A session whose window records what it is asked to do; work ends only when the test says so.
struct TRecordedSession {
    std::vector<TWork> Started;
    int ListsShown = 0;
    bool SourceShown = true;
    TPictureSession Session{{[this](TWork work) { Started.push_back(work); },
                             [this](const QStringList&) { ++ListsShown; }, [this] { return SourceShown; }}};

    // Ends the running work as a window's terminate handler does; true when the window is to close.
    bool EndWork() {
        if (Session.WorkEnded()) return true;
        Session.RunHeldRequest();
        return false;
    }
};

QStringList Pictures(const TTempFolder& folder, std::initializer_list<const char*> names) {
    QStringList paths;
    for (const char* name : names)
        paths.append(QString::fromStdString(folder.Write(name, {'x'})));
    return paths;
}

} // namespace

// A list is taken at once when no work runs; during work the newest list waits for its end and wins over a
// held rebuild; missing files are left out.
TEST(PictureSession, ListsWaitForRunningWorkAndTheNewestWins) {
    TTempFolder folder;
    const QStringList first = Pictures(folder, {"a.png", "b.png"});
    const QStringList second = Pictures(folder, {"c.png"});
    const QStringList third = Pictures(folder, {"d.png", "e.png", "f.png"});
    TRecordedSession recorded;
    TPictureSession& session = recorded.Session;

    session.OpenList(first + QStringList{QString::fromStdString(folder / "missing.png")});
    EXPECT_EQ(session.Files().Count(), 2);
    EXPECT_EQ(recorded.Started, std::vector<TWork>{TWork::Load});
    EXPECT_EQ(session.Running(), TWork::Load);

    session.BuildOptionsTaken(true);
    session.Rebuild();
    session.OpenList(second);
    session.OpenList(third);
    EXPECT_EQ(session.Files().Count(), 2); // unchanged under running work
    EXPECT_EQ(recorded.ListsShown, 1);

    EXPECT_FALSE(recorded.EndWork());
    EXPECT_EQ(session.Files().Count(), 3);
    EXPECT_EQ(session.CurrentPath(), third[0]);
    EXPECT_EQ(recorded.Started, (std::vector<TWork>{TWork::Load, TWork::Load}));
    EXPECT_FALSE(recorded.EndWork()); // the held rebuild went with the old list
    EXPECT_EQ(recorded.Started.size(), 2u);
}

// Each step moves one picture. When no work runs it loads at once; during a load or a rebuild the steps move
// the position that is loaded when the work ends, and only that one is loaded. Steps past either end, during
// a batch, or while a new list waits, are dropped.
TEST(PictureSession, EveryStepMovesOnePictureAndTheLoadsWaitForTheRunningWork) {
    TTempFolder folder;
    TRecordedSession recorded;
    TPictureSession& session = recorded.Session;
    session.OpenList(Pictures(folder, {"a.png", "b.png", "c.png", "d.png"}));
    enum class TDo { Next, Previous, EndWork, Rebuild, Go };
    struct TCase {
        TDo Do;
        int Current, Position;
        std::vector<TWork> Started;
    };
    const TWork L = TWork::Load;
    const TCase script[] = {
        {TDo::Next, 0, 1, {L}}, // the list's first load runs
        {TDo::Next, 0, 2, {L}},
        {TDo::Previous, 0, 1, {L}},
        {TDo::Next, 0, 2, {L}},
        {TDo::Rebuild, 0, 2, {L}},
        {TDo::EndWork, 2, 2, {L, L}}, // one load, of the last position; the rebuild goes with it
        {TDo::Next, 2, 3, {L, L}},
        {TDo::Next, 2, 3, {L, L}}, // past the end
        {TDo::Previous, 2, 2, {L, L}},
        {TDo::EndWork, 2, 2, {L, L}}, // back where it was: nothing to load
        {TDo::Previous, 1, 1, {L, L, L}},
        {TDo::Previous, 1, 0, {L, L, L}},
        {TDo::Previous, 1, 0, {L, L, L}}, // past the start
        {TDo::EndWork, 0, 0, {L, L, L, L}},
        {TDo::EndWork, 0, 0, {L, L, L, L}},
        {TDo::Go, 0, 0, {L, L, L, L, TWork::Batch}},
        {TDo::Next, 0, 0, {L, L, L, L, TWork::Batch}}, // the batch owns the position
        {TDo::EndWork, 0, 0, {L, L, L, L, TWork::Batch}},
    };
    for (size_t i = 0; i < std::size(script); ++i) {
        switch (script[i].Do) {
        case TDo::Next:
            session.Step(+1);
            break;
        case TDo::Previous:
            session.Step(-1);
            break;
        case TDo::EndWork:
            recorded.EndWork();
            break;
        case TDo::Rebuild:
            session.BuildOptionsTaken(true);
            session.Rebuild();
            break;
        case TDo::Go:
            session.Go([] { return true; });
            break;
        }
        EXPECT_EQ(session.Current(), script[i].Current) << "step " << i;
        EXPECT_EQ(session.Position(), script[i].Position) << "step " << i;
        EXPECT_EQ(recorded.Started, script[i].Started) << "step " << i;
    }

    // While a new list waits, a step of the old one is dropped.
    session.Step(+1);
    session.OpenList(Pictures(folder, {"e.png", "f.png"}));
    session.Step(+1);
    EXPECT_EQ(session.Position(), 1);
    EXPECT_EQ(recorded.Started.back(), TWork::Load);
    recorded.EndWork();
    EXPECT_EQ(session.CurrentPath(), QString::fromStdString(folder / "e.png"));
    EXPECT_EQ(session.Position(), 0);
}

// A change of the options rebuilds at once when idle; during work it waits only when the running build has
// read the options already, and never without a source picture.
TEST(PictureSession, RebuildsWaitOnlyForABuildThatReadTheOptions) {
    TTempFolder folder;
    for (const bool taken : {false, true}) {
        TRecordedSession recorded;
        TPictureSession& session = recorded.Session;
        session.OpenList(Pictures(folder, {"a.png"}));
        session.BuildOptionsTaken(taken);
        session.Rebuild();
        recorded.EndWork();
        const std::vector<TWork> expected =
            taken ? std::vector<TWork>{TWork::Load, TWork::Rebuild} : std::vector<TWork>{TWork::Load};
        EXPECT_EQ(recorded.Started, expected) << taken;
    }
    TRecordedSession recorded;
    recorded.Session.Rebuild(); // an empty list
    recorded.Session.OpenList(Pictures(folder, {"b.png"}));
    recorded.EndWork();
    recorded.SourceShown = false;
    recorded.Session.Rebuild();
    EXPECT_EQ(recorded.Started, std::vector<TWork>{TWork::Load});
}

// Go starts the batch only when no work runs and the window agrees; during the batch it asks for a stop. A
// close during work waits for the work's end.
TEST(PictureSession, GoStartsStopsOrWaitsAndCloseWaitsForTheWork) {
    TTempFolder folder;
    TRecordedSession recorded;
    TPictureSession& session = recorded.Session;
    int asked = 0;
    const auto agree = [&] { return ++asked, true; };
    session.OpenList(Pictures(folder, {"a.png"}));
    EXPECT_EQ(session.Go(agree), TPictureSession::TGoAnswer::Ignored); // the load owns the previews
    EXPECT_EQ(asked, 0);
    recorded.EndWork();

    EXPECT_EQ(session.Go([] { return false; }), TPictureSession::TGoAnswer::Ignored);
    EXPECT_EQ(session.Running(), TWork::None);
    EXPECT_EQ(session.Go(agree), TPictureSession::TGoAnswer::Started);
    EXPECT_EQ(session.Running(), TWork::Batch);
    EXPECT_EQ(session.Go(agree), TPictureSession::TGoAnswer::Stopping);
    EXPECT_EQ(asked, 1);

    EXPECT_FALSE(session.Close());
    EXPECT_TRUE(session.Closing());
    EXPECT_TRUE(recorded.EndWork());
    EXPECT_TRUE(session.Close());
}
