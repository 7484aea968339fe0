// Waiting for another program's lock in the window: the preview, the
// generation after Yes and a save each show what they wait for and who holds
// it, keep the window's events running (nothing the user does meanwhile
// changes anything, the pump ticks return at once), and end: a close
// request stops the wait with nothing to tell, a holder that keeps the lock
// for the whole wait is named in an error box, and one that lets go is
// waited for. Another program's lock is played by a FolderLock of this test.
#include <memory>
#include <string>
#include <vector>

#include "FakeView.h"
#include "config/DriverConfig.h"
#include "platform/Platform.h"
#include "support/TestSupport.h"

namespace {

enum class Work { Preview, GenerateAfterYes, Save };
enum class End { Stopped, TimedOut, LetGo };

const char* Name(Work work)
{
    return work == Work::Preview ? "preview" : work == Work::GenerateAfterYes ? "generate after Yes" : "save";
}

const char* Name(End end)
{
    return end == End::Stopped ? "stopped" : end == End::TimedOut ? "timed out" : "let go";
}

class LockWaitTest : public WindowLogicTest {
protected:
    // The folder whose lock the work waits for, and the file the wait names.
    std::string LockedFolder(Work work) const { return work == Work::Save ? ConfigFolder() : LibraryFolder(); }
    std::string Named(Work work) const { return work == Work::Save ? m_path : LibraryFolder(); }

    // Starts the work with the lock held, up to where it waits.
    void Start(Work work, FolderLock& other)
    {
        std::string error;
        switch (work) {
        case Work::Preview:
            ASSERT_TRUE(other.Acquire(LockedFolder(work), &error)) << error;
            m_controller->OnGenerateClicked();
            break;
        case Work::GenerateAfterYes:
            m_view.answers.push_back(Answer::Yes);
            m_controller->OnGenerateClicked();
            ASSERT_EQ(m_view.BoxesOf(ShownBox::Question).size(), 1u);
            ASSERT_TRUE(other.Acquire(LockedFolder(work), &error)) << error;
            Tick();
            break;
        case Work::Save:
            m_view.UserTicksRow(0, false);
            ASSERT_TRUE(other.Acquire(LockedFolder(work), &error)) << error;
            m_controller->OnSaveClicked();
            Tick();
            break;
        }
    }
};

TEST_F(LockWaitTest, EveryWaitKeepsTheWindowLiveAndEnds)
{
    for (const Work work : {Work::Preview, Work::GenerateAfterYes, Work::Save}) {
        for (const End end : {End::Stopped, End::TimedOut, End::LetGo}) {
            SCOPED_TRACE(std::string(Name(work)) + ", " + Name(end));
            // Stopped and let go end long before the wait would.
            ScopedEnv wait(LOCK_WAIT_VARIABLE, end == End::TimedOut ? "200" : "60000");
            Open();
            SetFolder(LibraryFolder());
            ASSERT_TRUE(m_view.generateEnabled);
            const std::string source = ReadFileOrDie(Source());
            const std::string config = ReadFileOrDie(m_path);
            const size_t boxesBefore = m_view.boxes.size();
            const bool checkedBefore = m_view.rows[1].checked;

            FolderLock other;
            std::vector<std::string> shownWhilePumping;
            m_view.whilePumping = [&](int run) {
                shownWhilePumping.push_back(m_view.waiting);
                EXPECT_TRUE(m_controller->Waiting());
                if (run == 1) {
                    // What the user does meanwhile changes nothing.
                    m_view.UserTicksRow(1, !checkedBefore);
                    m_controller->OnSaveClicked();
                    m_controller->OnGenerateClicked();
                    m_controller->OnAboutRequested();
                    Tick();
                }
                if (run == 3 && end == End::Stopped)
                    m_controller->OnCloseRequested();
                if (run == 3 && end == End::LetGo)
                    other.Release();
            };
            Start(work, other);
            m_view.whilePumping = nullptr;

            const std::string waitingFor = Named(work) + ": in use by " + ThisProcessAsHolder();
            ASSERT_FALSE(shownWhilePumping.empty());
            EXPECT_EQ(shownWhilePumping.front(), "Waiting for " + waitingFor + "; Escape or Close stops waiting");
            EXPECT_EQ(m_view.waitingTexts, (std::vector<std::string>{shownWhilePumping.front(), ""}));
            EXPECT_FALSE(m_controller->Waiting());
            EXPECT_FALSE(m_view.closed);
            EXPECT_EQ(m_view.rows[1].checked, checkedBefore);
            EXPECT_TRUE(m_view.BoxesOf(ShownBox::About).empty());
            if (end == End::Stopped) {
                EXPECT_EQ(m_view.pumpRuns, 3);
            }

            const std::vector<ShownBox> shown(m_view.boxes.begin() + static_cast<long>(boxesBefore), m_view.boxes.end());
            std::vector<ShownBox::Kind> kinds;
            for (const ShownBox& box : shown)
                kinds.push_back(box.kind);
            const bool asked = work == Work::GenerateAfterYes;  // the question came before the wait
            switch (end) {
            case End::Stopped:
                EXPECT_EQ(kinds.size(), asked ? 1u : 0u);
                break;
            case End::TimedOut: {
                // No question after a preview that could not be made: Yes could only wait again.
                const std::vector<ShownBox::Kind> expected =
                    asked ? std::vector<ShownBox::Kind>{ShownBox::Question, ShownBox::Error}
                          : std::vector<ShownBox::Kind>{ShownBox::Error};
                ASSERT_EQ(kinds, expected);
                const ShownBox& box = shown.back();
                const std::string cause = waitingFor + ", waited 200 ms";
                EXPECT_EQ(box.text, work == Work::Save
                                        ? "The configuration could not be saved:\n" + cause
                                        : "The driver could not be created:\n" + cause +
                                              "\n\nThe driver files are unchanged.");
                break;
            }
            case End::LetGo:
                // The work went on as without the wait.
                if (work == Work::Preview) {
                    EXPECT_EQ(m_view.BoxesOf(ShownBox::Question).size(), 1u);
                } else if (work == Work::GenerateAfterYes) {
                    EXPECT_EQ(m_view.BoxesOf(ShownBox::InfoDialog).size(), 1u);
                    EXPECT_NE(ReadFileOrDie(Source()), source);
                } else {
                    EXPECT_NE(ReadFileOrDie(m_path), config);
                    EXPECT_TRUE(m_view.BoxesOf(ShownBox::Error).empty());
                }
                break;
            }
            if (end != End::LetGo) {
                EXPECT_EQ(ReadFileOrDie(Source()), source);
                EXPECT_EQ(ReadFileOrDie(m_path), config);
            }
            other.Release();
            // The window works as before: a close request closes it (after the
            // question a changed configuration asks).
            m_view.answers.push_back(Answer::No);
            m_controller->OnCloseRequested();
            EXPECT_TRUE(m_view.closed);
        }
    }
}

}  // namespace
