// The editor as a user gets it: installed with cmake --install into an empty
// prefix, where it finds the game and Boxpress beside itself. It opens, tests
// a map in the installed game and locks a pack with the installed Boxpress,
// and none of them writes anything under the prefix: the test pack lies in a
// temporary folder, Boxpress runs in the pack's folder (list.txt lands there)
// and the programs' logs go to their working folders.
#include <QApplication>
#include <cstdlib>

#include "InstallFixture.h"
#include "MainForm.h"
#include "Parameters.h"

using namespace install_test;

namespace {

// Says yes to every question and saves under one file name.
class TAgreeingDialogs : public TEditorDialogs {
public:
    explicit TAgreeingDialogs(std::string fileName) : FileName(std::move(fileName)) {}
    void Error(QWidget*, const std::string& text) override { Errors.push_back(text); }
    void Information(QWidget*, const std::string&) override {}
    bool AskYesNo(QWidget*, const std::string&) override { return true; }
    bool AskOkCancel(QWidget*, const std::string&) override { return true; }
    TSaveAnswer AskSaveChanges(QWidget*, const std::string&) override { return TSaveAnswer::Discard; }
    std::optional<std::string> SaveFileName(QWidget*) override { return FileName; }

    std::string FileName;
    std::vector<std::string> Errors;
};

}  // namespace

TEST(InstalledEditor, OpensTestsAMapAndLocksAPackWithoutWritingUnderThePrefix) {
    const std::string scratch = fs::current_path().string() + "/";
    const std::string prefix = scratch + "prefix", bin = prefix + "/bin/", work = scratch + "work/";
    InstallInto(prefix);
    fs::remove_all(work);
    fs::create_directories(work);
    fs::create_directories(scratch + "home");
    const std::vector<std::string> home = {"HOME=" + scratch + "home", "XDG_DATA_HOME=" + scratch + "data"};
    const TTree before = TreeOf(prefix);

    // The installed program opens its window; its log goes to the folder it
    // was started in.
    {
        std::vector<std::string> env = home;
        env.push_back("QT_QPA_PLATFORM=offscreen");
        TChild editor = Start({bin + "mapeditor"}, work, env);
        EXPECT_TRUE(WaitUntil([&] { return ReadText(work + "mapeditor.log").find("(uses) Code1732Unit") != std::string::npos; },
                              60));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::kill(editor.Pid, SIGTERM);
        Finish(editor, 30);
    }

    // The window, with the installed programs beside it: the test play ends
    // through the game's key script, which leaves a picture of the map.
    static int argc = 1;
    static char name[] = "install_editor_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qApp) new QApplication(argc, argv);
    if (!Coder) Code1732UnitStart();
    std::ofstream(scratch + "keys.txt") << "wait 10\nshot " << scratch << "played.bmp\nquit\n";
    ::setenv("PEBBLEWICK_KEYSCRIPT", (scratch + "keys.txt").c_str(), 1);
    ::setenv("PEBBLEWICK_NOPACING", "1", 1);
    for (const std::string& e : home) ::setenv(e.substr(0, e.find('=')).c_str(), e.substr(e.find('=') + 1).c_str(), 1);

    auto form = std::make_unique<TMainForm>();
    auto dialogs = std::make_unique<TAgreeingDialogs>(work + "pub.pw");
    TAgreeingDialogs* said = dialogs.get();
    form->SetDialogs(std::move(dialogs));
    form->SetEditorFolder(bin);
    form->show();

    form->TestClick();
    EXPECT_EQ(said->Errors, std::vector<std::string>{});
    EXPECT_TRUE(WaitForFile(scratch + "played.bmp", 60)) << "the game did not play the test map";
    EXPECT_TRUE(WaitUntilGone(bin + "Pebblewick", 60));

    form->LockClick();
    EXPECT_EQ(said->Errors, std::vector<std::string>{});
    EXPECT_TRUE(WaitForFile(work + "list.txt", 60)) << "list.txt belongs beside the pack";
    EXPECT_TRUE(WaitUntilGone(bin + "Boxpress", 60));
    EXPECT_TRUE(fs::exists(work + "pub.pw.bak"));
    EXPECT_EQ(ReadText(work + "list.txt").substr(0, 3), "001");

    form.reset();
    EXPECT_EQ(Changes(before, TreeOf(prefix)), std::vector<std::string>{});
}
