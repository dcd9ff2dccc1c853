// The wizard's pages and steps: presses against the page on screen, the
// command position, the page count and the commands that ran.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "installer/install_wizard.h"
#include "support/install_script_writer.h"
#include "support/recording_wizard_view.h"

namespace {

using namespace installer;
using vorn::test::AskDirectory;
using vorn::test::Command;
using Log = std::vector<std::string>;

// Each test writes a small script, calls the button handlers directly and reads the outcome from
// the recording view and the recording commands.
class InstallWizard : public ::testing::Test {
protected:
    // Offered directories are built under HOME, so a fixed value makes them predictable: C:\VORN
    // is offered as /home/pilot/VORN whichever machine runs the test.
    void SetUp() override { setenv("HOME", "/home/pilot", 1); }

    // Ends on the choice page, where the tests begin, at position 0 and page count 0. A script
    // that does not load ends Load before that page is shown.
    void Load(std::vector<vorn::test::InstallItemDesc> items)
    {
        vorn::test::InstallScriptDesc d;
        d.items = std::move(items);
        ASSERT_TRUE(dlg_.LoadInstallScript(vorn::test::WriteInstallScript(d)));
        dlg_.ShowItemChoicePage();
    }

    // The panel controls on screen.
    std::set<int> Shown()
    {
        // Back and Next are not gathered, so the sets compared below leave them out. The option
        // buttons have consecutive ids from kIdOption0.
        std::set<int> ids;
        for (int id : {kIdTitle, kIdCopyingLabel, kIdProgress, kIdMessage, kIdGroupBox, kIdDirectoryLabel,
                       kIdDirectoryEdit, kIdBrowse, kIdDescription, kIdDirectX})
            if (view_.Visible(id)) ids.insert(id);
        for (int n = 0; n < kOptionCount; ++n)
            if (view_.Visible(kIdOption0 + n)) ids.insert(kIdOption0 + n);
        return ids;
    }
    // Which page is on screen, by what it shows.
    std::string Page()
    {
        // Each control tested here belongs to one page, so the first visible one names the page.
        // The description box would not do: the choice, directory, copying and DirectX pages share
        // it.
        if (view_.Visible(kIdGroupBox)) return "choice";
        if (view_.Visible(kIdDirectoryEdit)) return "directory " + view_.Text(kIdDirectoryLabel);
        if (view_.Visible(kIdProgress)) return "copying";
        if (view_.Visible(kIdMessage)) return "message " + view_.Text(kIdMessage);
        if (view_.Visible(kIdDirectX)) return "directx";
        return "?";
    }
    // The position is the index of the next command to run, so it is 1 while the page of command 0
    // is on screen. The page count follows the presses, up with Next and down with Back, even
    // where the page stays the same. The log is not cleared between calls, so it lists what ran
    // since the test began.
    void Expect(const std::string& page, int position, int pageCount, const Log& log)
    {
        EXPECT_EQ(Page(), page);
        EXPECT_EQ(dlg_.CommandPosition(), position);
        EXPECT_EQ(dlg_.PageCount(), pageCount);
        EXPECT_EQ(commands_.log, log);
    }

    vorn::test::RecordingWizardView view_;
    vorn::test::RecordingCommands commands_;
    // Declared after the two recorders because it is constructed from them; it is therefore also
    // destroyed before them.
    CInstallDlg dlg_{view_, commands_};
};

TEST_F(InstallWizard, PagesShowExactlyTheirControls)
{
    Load({{"A", "about A", {AskDirectory("Dir", "Where|to#go", "C:\\VORN", 2), Command(7, "@DATA"),
                            Command(6, "Done|now"), Command(4), Command(9)}},
          {"B", "about B", {}},
          {"C", "about C", {}}});
    const int o = kIdOption0;
    EXPECT_EQ(Shown(), (std::set<int>{kIdGroupBox, kIdDescription, o, o + 1, o + 2}));
    EXPECT_FALSE(view_.controls[kIdBack].enabled);
    EXPECT_EQ(view_.Text(kIdDescription), "about A");
    EXPECT_EQ(view_.Text(o + 2), "C");
    EXPECT_TRUE(view_.controls[o].checked);
    EXPECT_EQ(view_.Text(kIdBack), "< &Back");
    EXPECT_EQ(view_.Text(kIdNext), "&Next >");

    dlg_.OnNext();
    EXPECT_EQ(Shown(),
              (std::set<int>{kIdTitle, kIdDirectoryLabel, kIdDirectoryEdit, kIdBrowse, kIdDescription}));
    EXPECT_TRUE(view_.controls[kIdBack].enabled);
    EXPECT_EQ(view_.Text(kIdTitle), " ");
    // In script text | stands for a line break and # for a space.
    EXPECT_EQ(view_.Text(kIdDescription), "Where\nto go");
    EXPECT_EQ(view_.Text(kIdDirectoryEdit), "/home/pilot/VORN");
    // The 2 is the last argument of AskDirectory: the number of the variable that takes the
    // directory.
    EXPECT_EQ(dlg_.CurrentVariableNumber(), 2);

    dlg_.OnNext(); // copies, then the message page
    EXPECT_EQ(Shown(), (std::set<int>{kIdTitle, kIdMessage}));
    EXPECT_EQ(view_.Text(kIdMessage), "Done\nnow");
    EXPECT_EQ(commands_.log, Log{"copy @DATA into /home/pilot/VORN"});

    dlg_.OnNext();
    EXPECT_EQ(Shown(), (std::set<int>{kIdTitle, kIdDescription, kIdDirectX}));
    EXPECT_EQ(view_.Text(kIdDirectX), "Install DirectX");
    EXPECT_TRUE(view_.controls[kIdDirectX].checked);

    // The press that copied went straight on to the message page, so the copying page is called up
    // directly to see its controls.
    dlg_.ShowCopyingPage();
    EXPECT_EQ(Shown(), (std::set<int>{kIdTitle, kIdCopyingLabel, kIdProgress, kIdDescription}));
    EXPECT_EQ(view_.progress, 0);
}

// The press on an option and the state of the buttons are separate steps: OnOption brings up the
// description, while Choose sets the button in the view before OnNext takes the item.
TEST_F(InstallWizard, OptionsShowTheirDescriptionAndTheChoiceIsTakenAtNext)
{
    Load({{"A", "about A", {Command(6, "from A")}}, {"B", "about B", {Command(6, "from B")}}});
    dlg_.OnOption(1);
    EXPECT_EQ(view_.Text(kIdDescription), "about B");
    view_.Choose(1);
    dlg_.OnNext();
    Expect("message from B", 1, 1, {});
}

// Nine items meet seven buttons, with ids kIdOption0 to kIdOption0 + 6, so the last two items get
// no control.
TEST_F(InstallWizard, OnlySevenOfMoreItemsCanBeChosen)
{
    std::vector<vorn::test::InstallItemDesc> items;
    for (int n = 0; n < 9; ++n) items.push_back({"item " + std::to_string(n), "", {Command(9)}});
    Load(items);
    for (int n = 0; n < kOptionCount; ++n) EXPECT_TRUE(view_.Visible(kIdOption0 + n)) << n;
    EXPECT_EQ(view_.controls.count(kIdOption0 + 7), 0u);
    dlg_.OnOption(7); // no such button: nothing changes
    EXPECT_EQ(view_.Text(kIdDescription), "");
}

// Back moves between pages and leaves finished copies alone, so commands between two pages run
// once more on each way forward. Here command 0 copies, 1 asks, 2 copies and 3 shows the message,
// which gives position 2 on the directory page and 4 on the message page.
TEST_F(InstallWizard, BackReturnsToTheChoiceAndNextRunsTheItemFromItsFirstCommandAgain)
{
    Load({{"A", "", {Command(7, "one"), AskDirectory("Dir", "", "\\games\\vorn", 0), Command(7, "two"),
                     Command(6, "end")}}});
    dlg_.OnNext();
    // No directory has been entered yet, so the copy's target is empty.
    Expect("directory Dir", 2, 1, {"copy one into "});
    EXPECT_EQ(view_.Text(kIdDirectoryEdit), "/home/pilot/games/vorn");
    dlg_.OnPrev();
    Expect("choice", 0, 0, {"copy one into "});
    dlg_.OnNext(); // the copy before the first page runs again
    Expect("directory Dir", 2, 1, {"copy one into ", "copy one into "});
    dlg_.OnNext();
    Expect("message end", 4, 2, {"copy one into ", "copy one into ", "copy two into /home/pilot/games/vorn"});
    dlg_.OnPrev(); // back over the copy, which is not undone, to the page before
    Expect("directory Dir", 2, 1, {"copy one into ", "copy one into ", "copy two into /home/pilot/games/vorn"});
    dlg_.OnNext(); // never the same page twice: forward runs the copy again
    Expect("message end", 4, 2,
           {"copy one into ", "copy one into ", "copy two into /home/pilot/games/vorn",
            "copy two into /home/pilot/games/vorn"});
}

// The edit box and the variable are separate: Back refills the box with the default, and the
// variable changes only when Next stores what the box holds.
TEST_F(InstallWizard, BackToADirectoryPageOffersTheDefaultWhileTheVariableKeepsTheEnteredOne)
{
    Load({{"A", "", {AskDirectory("Dir", "", "C:\\VORN", 1), Command(6, "m"), Command(7, "x")}}});
    dlg_.OnNext();
    view_.SetText(kIdDirectoryEdit, "/opt/mine");
    dlg_.OnNext();
    EXPECT_EQ(dlg_.Variable(1), "/opt/mine");
    dlg_.OnPrev();
    Expect("directory Dir", 1, 1, {});
    EXPECT_EQ(view_.Text(kIdDirectoryEdit), "/home/pilot/VORN");
    EXPECT_EQ(dlg_.Variable(1), "/opt/mine");
    // The box was not typed in again, so the default now replaces /opt/mine.
    dlg_.OnNext();
    EXPECT_EQ(dlg_.Variable(1), "/home/pilot/VORN");
}

// The stop command is not stepped over, so the third Next leaves the position at 2 but still
// raises the count to 3. The choice page returns when the count reaches 0, which therefore takes
// three presses of Back for two pages.
TEST_F(InstallWizard, NextOnTheLastPageIsCountedAndBackNeedsOneMorePress)
{
    Load({{"A", "", {Command(6, "first"), Command(6, "last"), Command(9)}}});
    dlg_.OnNext();
    dlg_.OnNext();
    Expect("message last", 2, 2, {});
    dlg_.OnNext(); // only the stop command follows: nothing changes on screen
    Expect("message last", 2, 3, {});
    dlg_.OnPrev(); // still the page before
    Expect("message first", 1, 2, {});
    dlg_.OnPrev(); // one press more than usual, the first page stays
    Expect("message first", 0, 1, {});
    dlg_.OnPrev();
    Expect("choice", 0, 0, {});
}

// Going back looks for an earlier page command. Command 0 shows no page, so the search from
// position 2 passes commands 1 and 0 and ends at 0 with the message still on screen. From there
// Next runs commands 0 and 1 again and arrives at position 2.
TEST_F(InstallWizard, BackPastTheFirstCommandStopsThereAndNextStartsAtTheFirst)
{
    Load({{"A", "", {Command(2), Command(6, "only"), Command(9)}}});
    dlg_.OnNext();
    dlg_.OnNext();
    dlg_.OnNext();
    Expect("message only", 2, 3, {});
    dlg_.OnPrev(); // back over the message page and the first command
    Expect("message only", 0, 2, {});
    dlg_.OnPrev(); // the position stays at the first command
    Expect("message only", 0, 1, {});
    dlg_.OnNext();
    Expect("message only", 2, 2, {});
}

// Finish runs the remaining commands without showing their pages: the second directory takes its
// default, which becomes the target of the copy after it, and the message is skipped. It halts on
// the stop command at index 5. Finish adds nothing to the page count, and reaching the stop does
// not end the dialog.
TEST_F(InstallWizard, FinishOnADirectoryPageKeepsTheTypedOneAndLaterPagesTakeTheirDefaults)
{
    Load({{"A", "", {AskDirectory("First", "", "C:\\ONE", 0), Command(7, "a"), AskDirectory("Second", "", "C:\\TWO", 3),
                     Command(6, "hidden"), Command(7, "b"), Command(9), Command(7, "never")}}});
    dlg_.OnNext();
    view_.SetText(kIdDirectoryEdit, "/typed");
    dlg_.OnFinish();
    Expect("directory First", 5, 1, {"copy a into /typed", "copy b into /home/pilot/TWO"});
    EXPECT_EQ(dlg_.Variable(0), "/typed");
    EXPECT_EQ(dlg_.Variable(3), "/home/pilot/TWO");
    EXPECT_FALSE(dlg_.Ended());
}

TEST_F(InstallWizard, LeavingTheDirectXPageWithTheBoxCheckedRunsTheSetup)
{
    Load({{"A", "", {Command(4), Command(6, "after"), Command(4), Command(9)}}});
    dlg_.OnNext();
    Expect("directx", 1, 1, {});
    // The box is checked when the page opens, so it has to be cleared to leave without running the
    // setup.
    view_.SetChecked(kIdDirectX, false);
    dlg_.OnNext();
    Expect("message after", 2, 2, {});
    dlg_.OnNext();
    Expect("directx", 3, 3, {});
    view_.SetChecked(kIdDirectX, true);
    // Finish also leaves the page, so it acts on the box too; the next command is the stop, so the
    // position remains 3.
    dlg_.OnFinish();
    Expect("directx", 3, 3, {"directx"});
}

// Finish is pressed on the choice page, so the DirectX page is never shown and the state of its
// box alone decides.
TEST_F(InstallWizard, FinishPassingADirectXCommandRunsTheSetupOnlyWithTheBoxChecked)
{
    for (bool checked : {true, false}) {
        // Each pass has its own dialog and recorders, so the second log starts empty and the box
        // state does not carry over.
        vorn::test::RecordingWizardView view;
        vorn::test::RecordingCommands commands;
        CInstallDlg dlg(view, commands);
        vorn::test::InstallScriptDesc d;
        d.items = {{"A", "", {Command(4), Command(7, "x")}}};
        ASSERT_TRUE(dlg.LoadInstallScript(vorn::test::WriteInstallScript(d)));
        dlg.ShowItemChoicePage();
        view.SetChecked(kIdDirectX, checked);
        dlg.OnFinish();
        EXPECT_EQ(commands.log, (checked ? Log{"directx", "copy x into "} : Log{"copy x into "}));
    }
}

// After the run at index 0 the commands go on up to the next page, the message at index 2, and the
// wizard closes with the position at 3. The copy behind that page does not run.
TEST_F(InstallWizard, ARunByNextGoesOnToTheNextPageThenEndsTheWizard)
{
    Load({{"A", "", {Command(5, "vorngame.exe"), Command(8, "@0"), Command(6, "bye"), Command(7, "late")}}});
    dlg_.OnNext();
    Expect("message bye", 3, 1, {"run vorngame.exe", "cd @0"});
    EXPECT_TRUE(dlg_.Ended());
    EXPECT_TRUE(view_.closed);
}

// Finish skips the message and ends right after the run at index 1, so the position is 2, the
// count is still 0 and the choice page was never left.
TEST_F(InstallWizard, ARunByFinishEndsTheWizardAtOnce)
{
    Load({{"A", "", {Command(6, "first"), Command(5, "setup.exe"), Command(7, "late")}}});
    dlg_.OnFinish();
    Expect("choice", 2, 0, {"run setup.exe"});
    EXPECT_TRUE(view_.closed);
}

// Neither command has a page, so one Next runs both and halts on command 0 at index 2. The press
// is counted although the choice page stays.
TEST_F(InstallWizard, TheStartMenuAndMarkerCommandsRunInTurn)
{
    Load({{"A", "", {Command(3, "Vorn", "Play", "@0\\i.ico", "@0\\vorngame.exe"), Command(10, "v.mrk", "@0"),
                     Command(0), Command(7, "never")}}});
    dlg_.OnNext();
    Expect("choice", 2, 1, {"menu Vorn Play", "marker v.mrk @0"});
}

TEST_F(InstallWizard, BrowsePutsTheChosenFolderIntoTheEditBoxAndCancelEnds)
{
    Load({{"A", "", {AskDirectory("Dir", "", "C:\\VORN", 0)}}});
    dlg_.OnNext();
    dlg_.OnBrowse(); // cancelled
    // Browsing starts from the directory in the edit box, and a cancelled browse leaves that text
    // as it was.
    EXPECT_EQ(view_.browsedFrom, "/home/pilot/VORN");
    EXPECT_EQ(view_.Text(kIdDirectoryEdit), "/home/pilot/VORN");
    view_.browseAnswer = "/srv/games";
    dlg_.OnBrowse();
    EXPECT_EQ(view_.Text(kIdDirectoryEdit), "/srv/games");
    dlg_.OnCancel();
    EXPECT_TRUE(view_.closed);
    dlg_.OnNext(); // the dialog has ended: nothing more runs
    EXPECT_EQ(dlg_.PageCount(), 1);
}

// A drive letter or a leading backslash marks a DOS root, which is replaced by the home directory;
// backslashes become slashes and a trailing one is dropped. A bare name and a path starting with a
// slash are kept. With nothing after the root, as in C:\, the home directory itself is offered.
TEST(InstallOfferedDirectory, DriveAndRootDefaultsGoUnderHome)
{
    EXPECT_EQ(OfferedDirectory("C:\\VORN", "/home/p"), "/home/p/VORN");
    EXPECT_EQ(OfferedDirectory("d:\\Games\\Vorn\\", "/home/p/"), "/home/p/Games/Vorn");
    EXPECT_EQ(OfferedDirectory("\\vorn", "/home/p"), "/home/p/vorn");
    EXPECT_EQ(OfferedDirectory("C:\\", "/home/p"), "/home/p");
    EXPECT_EQ(OfferedDirectory("vorn", "/home/p"), "vorn");
    EXPECT_EQ(OfferedDirectory("/opt/vorn", "/home/p"), "/opt/vorn");
}

} // namespace
