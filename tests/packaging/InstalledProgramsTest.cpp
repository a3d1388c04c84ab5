/*
 * Runs the installed lumora-batch on a sample metafile, then asks ldd which drawing module the
 * installed window would load, and requires it to be the installed one.
 */
#include "tests/packaging/InstalledTree.h"

#include <filesystem>

using namespace lumora::test;

using InstalledPrograms = TInstalledTree;

// Both programs find the drawing module where it is installed: lumora-batch loads it for a metafile, and the
// window links it.
TEST_F(InstalledPrograms, FindTheirDrawingModule) {
    // The result is written beside its source, so the sample is copied out of the samples folder
    // first.
    TTempFolder pictures;
    const std::string metafile = pictures / "ant.wmf";
    std::filesystem::copy_file(std::string(LUMORA_SAMPLES_DIR) + "/ant.wmf", metafile);
    const TProgramRun batch = RunProgram(Q(Path("bin/lumora-batch")), {Q(metafile)});
    EXPECT_EQ(batch.ExitCode, 0) << batch.Err;
    EXPECT_TRUE(std::filesystem::exists(pictures / "ant-lumora.jpg"));

    const std::filesystem::path module = Path(LUMORA_INSTALLED_DRAWING_MODULE);
    const TProgramRun libraries = RunProgram("ldd", {Q(Path("bin/Lumora"))});
    ASSERT_EQ(libraries.ExitCode, 0) << libraries.Err;
    const std::string found = module.filename().string() + " => ";
    const size_t from = libraries.Out.find(found);
    ASSERT_NE(from, std::string::npos) << libraries.Out;
    // A line of ldd reads "name => path (address)", so the path lies between the arrow and the
    // next " (".
    const size_t pathFrom = from + found.size();
    const std::string loaded = libraries.Out.substr(pathFrom, libraries.Out.find(" (", pathFrom) - pathFrom);
    EXPECT_TRUE(std::filesystem::equivalent(loaded, module)) << loaded;
}
