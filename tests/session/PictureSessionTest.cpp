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
    for (const char* name : names) paths.append(QString::fromStdString(folder.Write(name, {'x'})));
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

// Previous and next move only together with a load that starts: not past either end, not during work.
TEST(PictureSession, NavigationIsDroppedDuringWorkAndAtTheEnds) {
    TTempFolder folder;
    TRecordedSession recorded;
    TPictureSession& session = recorded.Session;
    session.OpenList(Pictures(folder, {"a.png", "b.png"}));
    session.Step(+1);
    EXPECT_EQ(session.Current(), 0);
    recorded.EndWork();

    session.Step(-1);
    EXPECT_EQ(session.Running(), TWork::None);
    session.Step(+1);
    EXPECT_EQ(session.Current(), 1);
    recorded.EndWork();
    session.Step(+1);
    EXPECT_EQ(session.Current(), 1);
    EXPECT_EQ(recorded.Started, (std::vector<TWork>{TWork::Load, TWork::Load}));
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
